-- Reverses a cash movement: a compensating movement in the same opening takes every entry back
-- (same type and code, opposite value, cheque data kept), so the opening's balances return to
-- what they were before it; the reversed movement is marked (SitEstorno = 1) with who reversed
-- and who authorised it. Refused for a movement already reversed, for a compensating movement,
-- for sales, credit and returns (entries 'REC' or 'DEV', reversed by their own operations), in a
-- closed opening, and when the authorising operator is not a cash supervisor (functionality 24)
-- nor the operator who opened the register.
CREATE PROCEDURE dbo.SpCaixaMovimentacaoEstornar
    @IdCaixaMovimentacao INT,
    @IdUsuarioEstorno INT,
    @IdUsuarioAutorizacaoEstorno INT
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @Propria BIT
    DECLARE @Erro VARCHAR(255)
    DECLARE @IdCaixaAbertura INT
    DECLARE @IdUsuarioAbertura INT
    DECLARE @DataHoraFechamento DATETIME
    DECLARE @SitEstorno INT
    DECLARE @IdEstornada INT
    DECLARE @IdCompensacao INT

    SET @Propria = 0
    IF @@TRANCOUNT = 0
    BEGIN
        BEGIN TRANSACTION
        SET @Propria = 1
    END

    SELECT @IdCaixaAbertura = IdCaixaAbertura
    FROM dbo.TbCaixaMovimentacao
    WHERE IdCaixaMovimentacao = @IdCaixaMovimentacao

    -- Writing the opening's row first makes two reversals of one movement wait for each other.
    UPDATE dbo.TbCaixaAbertura
    SET DataHoraFechamento = DataHoraFechamento
    WHERE IdCaixaAbertura = @IdCaixaAbertura

    SELECT @IdUsuarioAbertura = ca.IdUsuarioAbertura, @DataHoraFechamento = ca.DataHoraFechamento,
        @SitEstorno = cm.SitEstorno, @IdEstornada = cm.IdCaixaMovimentacaoEstornada
    FROM dbo.TbCaixaMovimentacao AS cm
    INNER JOIN dbo.TbCaixaAbertura AS ca ON ca.IdCaixaAbertura = cm.IdCaixaAbertura
    WHERE cm.IdCaixaMovimentacao = @IdCaixaMovimentacao

    IF @IdCaixaAbertura IS NULL
        SET @Erro = 'A movimentação de caixa ' + ISNULL(CAST(@IdCaixaMovimentacao AS VARCHAR(10)), '(nenhuma)')
            + ' não existe.'
    ELSE IF @SitEstorno > 0
        SET @Erro = 'A movimentação ' + CAST(@IdCaixaMovimentacao AS VARCHAR(10)) + ' já foi estornada.'
    ELSE IF @IdEstornada IS NOT NULL
        SET @Erro = 'A movimentação ' + CAST(@IdCaixaMovimentacao AS VARCHAR(10))
            + ' é o estorno da movimentação ' + CAST(@IdEstornada AS VARCHAR(10)) + ' e não pode ser estornada.'
    ELSE IF EXISTS (
        SELECT 1 FROM dbo.TbCaixaLancamento
        WHERE IdCaixaMovimentacao = @IdCaixaMovimentacao AND CdCaixaTipoLancamento IN ('REC', 'DEV')
    )
        SET @Erro = 'Não é permitido o estorno de movimentação de venda, adição de crédito e devoluções. '
            + 'Entre em contato com o suporte técnico.'
    ELSE IF @DataHoraFechamento IS NOT NULL
        SET @Erro = 'A abertura de caixa da movimentação ' + CAST(@IdCaixaMovimentacao AS VARCHAR(10))
            + ' já foi fechada.'
    ELSE IF ISNULL(@IdUsuarioAutorizacaoEstorno, -1) <> @IdUsuarioAbertura
        AND dbo.FnUsuarioTipoAcesso(ISNULL(@IdUsuarioAutorizacaoEstorno, 0), 24) < 2
        SET @Erro = 'O estorno precisa ser autorizado por um supervisor de caixa.'

    IF @Erro IS NOT NULL
    BEGIN
        IF @Propria = 1
            ROLLBACK TRANSACTION
        RAISERROR ('%s', 16, 1, @Erro)
        RETURN 1
    END

    INSERT INTO dbo.TbCaixaMovimentacao (
        IdCaixaAbertura, DataHoraMovimentacao, Observacao, IdCaixaMovimentacaoEstornada,
        IdUsuarioEstorno, IdUsuarioAutorizacaoEstorno
    )
    VALUES (
        @IdCaixaAbertura, GETDATE(),
        'Estorno da movimentação ' + CAST(@IdCaixaMovimentacao AS VARCHAR(10)) + '.',
        @IdCaixaMovimentacao, @IdUsuarioEstorno, @IdUsuarioAutorizacaoEstorno
    )

    SET @IdCompensacao = SCOPE_IDENTITY()

    INSERT INTO dbo.TbCaixaLancamento (
        IdCaixaMovimentacao, CdCaixaTipoLancamento, CdTipoRecebimento, Valor, StLancamentoTroco,
        CHQ_CodigoBanco, CHQ_NumeroCheque, CHQ_SerieCheque, CHQ_DataParaDeposito,
        CHQ_NomeTitular, CHQ_TelefoneTitular, CHQ_CPFCNPJTitular
    )
    SELECT @IdCompensacao, CdCaixaTipoLancamento, CdTipoRecebimento, -Valor, StLancamentoTroco,
        CHQ_CodigoBanco, CHQ_NumeroCheque, CHQ_SerieCheque, CHQ_DataParaDeposito,
        CHQ_NomeTitular, CHQ_TelefoneTitular, CHQ_CPFCNPJTitular
    FROM dbo.TbCaixaLancamento
    WHERE IdCaixaMovimentacao = @IdCaixaMovimentacao
    ORDER BY IdCaixaLancamento

    UPDATE dbo.TbCaixaMovimentacao
    SET SitEstorno = 1,
        IdUsuarioEstorno = @IdUsuarioEstorno,
        IdUsuarioAutorizacaoEstorno = @IdUsuarioAutorizacaoEstorno
    WHERE IdCaixaMovimentacao = @IdCaixaMovimentacao

    IF @Propria = 1
        COMMIT TRANSACTION
    RETURN 0
END
GO
