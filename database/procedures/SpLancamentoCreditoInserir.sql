-- Records a credit entry (a credit when @Valor > 0, a debit when below) and moves the account's
-- balance by exactly @Valor, in the caller's transaction. Ids below 1 are none; a blank observation
-- is none.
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

    IF @Valor IS NULL
    BEGIN
        RAISERROR ('Informe o valor do lançamento de crédito.', 16, 1)
        RETURN 1
    END

    -- The balance moves first: the row stays locked until the caller commits, so two
    -- workstations charging one account never lose each other's change.
    UPDATE dbo.TbConta
    SET SaldoAtual = SaldoAtual + @Valor
    WHERE IdConta = @IdConta

    IF @@ROWCOUNT = 0
    BEGIN
        RAISERROR ('Conta %d não encontrada. Não foi possível gravar o lançamento de crédito.', 16, 1, @IdConta)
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

    RETURN 0
END
GO
