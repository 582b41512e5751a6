-- Adjustment ('AJU': adds the value to the origin type), withdrawal ('RET': takes it out of the
-- origin type) and transfer ('TRF': moves it from the origin to the destination type, the cheque
-- data going with the destination) as one new movement of an open opening of the acting operator.
-- The destination is ignored except for the transfer. A withdrawal or transfer may not take more
-- than the origin type holds.
CREATE PROCEDURE dbo.spAjustarSaldo
    @IdCaixaAbertura INT,
    @CdCaixaTipoLancamento CHAR(3),
    @CdTipoRecebimentoOrigem CHAR(3),
    @CdTipoRecebimentoDestino CHAR(3),
    @Observacao VARCHAR(255),
    @ValorAjuste DECIMAL(12, 2),
    @CHQ_CodigoBanco VARCHAR(3),
    @CHQ_NumeroCheque VARCHAR(10),
    @CHQ_SerieCheque VARCHAR(5),
    @CHQ_DataParaDeposito DATETIME,
    @CHQ_NomeTitular VARCHAR(50),
    @CHQ_TelefoneTitular VARCHAR(20),
    @CHQ_CPFCNPJTitular VARCHAR(18),
    @IdCaixaMovimentacao INT OUTPUT
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @Propria BIT
    DECLARE @Erro VARCHAR(255)
    DECLARE @IdUsuario INT
    DECLARE @IdUsuarioAbertura INT
    DECLARE @DataHoraFechamento DATETIME
    DECLARE @Saldo DECIMAL(12, 2)
    DECLARE @NomeOrigem VARCHAR(20)
    DECLARE @NomeDestino VARCHAR(20)
    DECLARE @StCheque BIT

    SET @Propria = 0
    IF @@TRANCOUNT = 0
    BEGIN
        BEGIN TRANSACTION
        SET @Propria = 1
    END

    IF OBJECT_ID('tempdb..#TempTable') IS NOT NULL
        SELECT @IdUsuario = MAX(IdUsuario) FROM #TempTable

    -- Writing the opening's row first makes bookings on it wait for each other, so the balance
    -- read below is still the balance when the entries land.
    UPDATE dbo.TbCaixaAbertura
    SET DataHoraFechamento = DataHoraFechamento
    WHERE IdCaixaAbertura = @IdCaixaAbertura

    SELECT @IdUsuarioAbertura = IdUsuarioAbertura, @DataHoraFechamento = DataHoraFechamento
    FROM dbo.TbCaixaAbertura
    WHERE IdCaixaAbertura = @IdCaixaAbertura

    SELECT @NomeOrigem = NomeTipoRecebimento
    FROM dbo.TbCaixaTipoRecebimento
    WHERE CdTipoRecebimento = @CdTipoRecebimentoOrigem

    SELECT @NomeDestino = NomeTipoRecebimento
    FROM dbo.TbCaixaTipoRecebimento
    WHERE CdTipoRecebimento = @CdTipoRecebimentoDestino

    SELECT @Saldo = SaldoAtual
    FROM dbo.VwCaixaSaldo
    WHERE IdCaixaAbertura = @IdCaixaAbertura AND CdTipoRecebimento = @CdTipoRecebimentoOrigem

    SET @Saldo = ISNULL(@Saldo, 0)

    IF @IdUsuarioAbertura IS NULL
        SET @Erro = 'Necessário fazer uma abertura de caixa para continuar o processamento.'
    ELSE IF @DataHoraFechamento IS NOT NULL
        SET @Erro = 'A abertura de caixa ' + CAST(@IdCaixaAbertura AS VARCHAR(10))
            + ' já foi fechada. Abra o caixa novamente para continuar.'
    ELSE IF ISNULL(@IdUsuario, -1) <> @IdUsuarioAbertura
        SET @Erro = 'Somente o usuário que abriu o caixa pode ajustar o saldo, retirar ou transferir valores.'
    ELSE IF ISNULL(@CdCaixaTipoLancamento, '') NOT IN ('AJU', 'RET', 'TRF')
        SET @Erro = 'Tipo de lançamento inválido para o ajuste de saldo: '
            + ISNULL(@CdCaixaTipoLancamento, '(nenhum)') + '.'
    ELSE IF @NomeOrigem IS NULL
        SET @Erro = 'O tipo de recebimento ' + ISNULL(@CdTipoRecebimentoOrigem, '(nenhum)') + ' não existe.'
    ELSE IF ISNULL(@ValorAjuste, 0) <= 0
        SET @Erro = 'O valor deve ser maior que zero.'
    ELSE IF @CdCaixaTipoLancamento = 'TRF' AND @NomeDestino IS NULL
        SET @Erro = 'O tipo de recebimento destino ' + ISNULL(@CdTipoRecebimentoDestino, '(nenhum)')
            + ' não existe.'
    ELSE IF @CdCaixaTipoLancamento = 'TRF' AND @CdTipoRecebimentoDestino = @CdTipoRecebimentoOrigem
        SET @Erro = 'O tipo de recebimento destino deve ser diferente do tipo de origem.'
    ELSE IF @CdCaixaTipoLancamento IN ('RET', 'TRF') AND @ValorAjuste > @Saldo
        SET @Erro = 'O valor de R$ ' + REPLACE(CAST(@ValorAjuste AS VARCHAR(20)), '.', ',')
            + ' é maior que o saldo de R$ ' + REPLACE(CAST(@Saldo AS VARCHAR(20)), '.', ',')
            + ' do tipo de recebimento ' + @NomeOrigem + '.'

    IF @Erro IS NOT NULL
    BEGIN
        IF @Propria = 1
            ROLLBACK TRANSACTION
        RAISERROR ('%s', 16, 1, @Erro)
        RETURN 1
    END

    INSERT INTO dbo.TbCaixaMovimentacao (IdCaixaAbertura, DataHoraMovimentacao, Observacao)
    VALUES (@IdCaixaAbertura, GETDATE(), ISNULL(@Observacao, ''))

    SET @IdCaixaMovimentacao = SCOPE_IDENTITY()

    INSERT INTO dbo.TbCaixaLancamento (IdCaixaMovimentacao, CdCaixaTipoLancamento, CdTipoRecebimento, Valor)
    VALUES (
        @IdCaixaMovimentacao, @CdCaixaTipoLancamento, @CdTipoRecebimentoOrigem,
        CASE WHEN @CdCaixaTipoLancamento = 'AJU' THEN @ValorAjuste ELSE -@ValorAjuste END
    )

    IF @CdCaixaTipoLancamento = 'TRF'
    BEGIN
        SET @StCheque = CASE WHEN @CdTipoRecebimentoDestino IN ('CHQ', 'CHP') THEN 1 ELSE 0 END

        INSERT INTO dbo.TbCaixaLancamento (
            IdCaixaMovimentacao, CdCaixaTipoLancamento, CdTipoRecebimento, Valor,
            CHQ_CodigoBanco, CHQ_NumeroCheque, CHQ_SerieCheque, CHQ_DataParaDeposito,
            CHQ_NomeTitular, CHQ_TelefoneTitular, CHQ_CPFCNPJTitular
        )
        VALUES (
            @IdCaixaMovimentacao, 'TRF', @CdTipoRecebimentoDestino, @ValorAjuste,
            CASE WHEN @StCheque = 1 THEN @CHQ_CodigoBanco END,
            CASE WHEN @StCheque = 1 THEN @CHQ_NumeroCheque END,
            CASE WHEN @StCheque = 1 THEN @CHQ_SerieCheque END,
            CASE WHEN @StCheque = 1 THEN @CHQ_DataParaDeposito END,
            CASE WHEN @StCheque = 1 THEN @CHQ_NomeTitular END,
            CASE WHEN @StCheque = 1 THEN @CHQ_TelefoneTitular END,
            CASE WHEN @StCheque = 1 THEN @CHQ_CPFCNPJTitular END
        )
    END

    IF @Propria = 1
        COMMIT TRANSACTION
    RETURN 0
END
GO
