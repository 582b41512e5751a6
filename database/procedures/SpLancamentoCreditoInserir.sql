-- Records a credit entry (a credit when @Valor > 0, a debit when below) and moves the account's
-- balance by exactly @Valor, in the caller's transaction (its own when there is none). Ids below 1
-- are none; a blank observation is none. Money paid out of the account (a credit return or a
-- transfer's origin: @IdUsuarioDevolucaoCredito given, negative value) may not take the balance
-- below zero.
CREATE PROCEDURE dbo.SpLancamentoCreditoInserir
    @IdConta INT,
    @IdLancamentoConsumo INT = NULL,
    @IdCaixaMovimentacao INT = NULL,
    @IdProdutoMovimentacao INT = NULL,
    @IdUsuarioDevolucaoCredito INT = NULL,
    @Observacao VARCHAR(MAX) = NULL,
    @Valor DECIMAL(12, 2)
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @Propria BIT
    DECLARE @Saldo DECIMAL(12, 2)

    IF @Valor IS NULL
    BEGIN
        RAISERROR ('Informe o valor do lançamento de crédito.', 16, 1)
        RETURN 1
    END

    SET @Propria = 0
    IF @@TRANCOUNT = 0
    BEGIN
        BEGIN TRANSACTION
        SET @Propria = 1
    END

    -- The balance moves first: the row stays locked until the caller commits, so two
    -- workstations charging one account never lose each other's change.
    UPDATE dbo.TbConta
    SET SaldoAtual = SaldoAtual + @Valor
    WHERE IdConta = @IdConta

    IF @@ROWCOUNT = 0
    BEGIN
        IF @Propria = 1
            ROLLBACK TRANSACTION
        RAISERROR ('Conta %d não encontrada. Não foi possível gravar o lançamento de crédito.', 16, 1, @IdConta)
        RETURN 1
    END

    SELECT @Saldo = SaldoAtual FROM dbo.TbConta WHERE IdConta = @IdConta
    IF ISNULL(@IdUsuarioDevolucaoCredito, 0) > 0 AND @Valor < 0 AND @Saldo < 0
    BEGIN
        IF @Propria = 1
            ROLLBACK TRANSACTION
        ELSE
            UPDATE dbo.TbConta SET SaldoAtual = SaldoAtual - @Valor WHERE IdConta = @IdConta
        RAISERROR ('O saldo da conta não é suficiente para retirar este valor.', 16, 1)
        RETURN 1
    END

    INSERT INTO dbo.TbLancamentoCredito (
        IdConta, IdCaixaMovimentacao, IdLancamentoConsumo, IdProdutoMovimentacao, IdUsuarioDevolucaoCredito,
        Valor, Observacao, DataHoraLancamento
    )
    VALUES (
        @IdConta,
        CASE WHEN @IdCaixaMovimentacao > 0 THEN @IdCaixaMovimentacao END,
        CASE WHEN @IdLancamentoConsumo > 0 THEN @IdLancamentoConsumo END,
        CASE WHEN @IdProdutoMovimentacao > 0 THEN @IdProdutoMovimentacao END,
        CASE WHEN @IdUsuarioDevolucaoCredito > 0 THEN @IdUsuarioDevolucaoCredito END,
        @Valor,
        CASE WHEN LTRIM(RTRIM(ISNULL(@Observacao, ''))) <> '' THEN @Observacao END,
        GETDATE()
    )

    IF @Propria = 1
        COMMIT TRANSACTION
    RETURN 0
END
GO
