-- Reverses the credit operation of a cash movement of an opening: a compensating movement takes
-- back every cash entry (opposite value) and every credit entry (opposite value, the balances
-- moved back), with the justification. The reversed movement's observation is marked
-- "Estornada ..." so it leaves the list of reversible credits, and SitEstorno = 1. Refused for a
-- movement of another opening, of a closed opening or of an opening of another day, for a
-- movement already reversed or that is itself a reversal, for a movement without credit entries
-- and for sales (credit entries tied to a consumption record or a stock movement).
CREATE PROCEDURE dbo.SpLancamentoCreditoEstornar
    @IdCaixaAbertura INT,
    @IdCaixaMovimentacaoOrigem INT,
    @IdUsuarioEstornou INT,
    @IdUsuarioAutorizou INT,
    @Justificativa VARCHAR(MAX)
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @Propria BIT
    DECLARE @Erro VARCHAR(255)
    DECLARE @IdAberturaMovimentacao INT
    DECLARE @DataHoraAbertura DATETIME
    DECLARE @DataHoraFechamento DATETIME
    DECLARE @SitEstorno INT
    DECLARE @IdEstornada INT
    DECLARE @Observacao VARCHAR(255)
    DECLARE @IdCompensacao INT
    DECLARE @Numero VARCHAR(10)

    SET @Numero = ISNULL(CAST(@IdCaixaMovimentacaoOrigem AS VARCHAR(10)), '(nenhuma)')
    SET @Propria = 0
    IF @@TRANCOUNT = 0
    BEGIN
        BEGIN TRANSACTION
        SET @Propria = 1
    END

    -- Writing the opening's row first makes two reversals of one movement wait for each other.
    UPDATE dbo.TbCaixaAbertura
    SET DataHoraFechamento = DataHoraFechamento
    WHERE IdCaixaAbertura = @IdCaixaAbertura

    SELECT @IdAberturaMovimentacao = cm.IdCaixaAbertura, @DataHoraAbertura = ca.DataHoraAbertura,
        @DataHoraFechamento = ca.DataHoraFechamento, @SitEstorno = cm.SitEstorno,
        @IdEstornada = cm.IdCaixaMovimentacaoEstornada, @Observacao = cm.Observacao
    FROM dbo.TbCaixaMovimentacao AS cm
    INNER JOIN dbo.TbCaixaAbertura AS ca ON ca.IdCaixaAbertura = cm.IdCaixaAbertura
    WHERE cm.IdCaixaMovimentacao = @IdCaixaMovimentacaoOrigem

    IF @IdAberturaMovimentacao IS NULL OR @IdAberturaMovimentacao <> ISNULL(@IdCaixaAbertura, -1)
        SET @Erro = 'A movimentação ' + @Numero + ' não pertence à abertura de caixa informada.'
    ELSE IF @DataHoraFechamento IS NOT NULL
        SET @Erro = 'A abertura de caixa da movimentação ' + @Numero + ' já foi fechada.'
    ELSE IF dbo.FnDateTrunc(@DataHoraAbertura) <> dbo.FnDateTrunc(GETDATE())
        SET @Erro = 'Só é possível estornar créditos da abertura de caixa de hoje.'
    ELSE IF @SitEstorno > 0 OR CHARINDEX('Estorn', ISNULL(@Observacao, '')) > 0
        SET @Erro = 'A movimentação ' + @Numero + ' já foi estornada.'
    ELSE IF @IdEstornada IS NOT NULL
        SET @Erro = 'A movimentação ' + @Numero + ' é um estorno e não pode ser estornada.'
    ELSE IF NOT EXISTS (SELECT 1 FROM dbo.TbLancamentoCredito WHERE IdCaixaMovimentacao = @IdCaixaMovimentacaoOrigem)
        SET @Erro = 'A movimentação ' + @Numero + ' não possui lançamento de crédito.'
    ELSE IF EXISTS (
        SELECT 1 FROM dbo.TbLancamentoCredito
        WHERE IdCaixaMovimentacao = @IdCaixaMovimentacaoOrigem
            AND (IdLancamentoConsumo IS NOT NULL OR IdProdutoMovimentacao IS NOT NULL)
    )
        SET @Erro = 'A movimentação ' + @Numero + ' é uma venda ou devolução de produtos e não pode ser estornada aqui.'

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
        @IdCaixaAbertura, GETDATE(), 'Estorno de crédito da movimentação ' + @Numero + '.',
        @IdCaixaMovimentacaoOrigem, @IdUsuarioEstornou, @IdUsuarioAutorizou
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
    WHERE IdCaixaMovimentacao = @IdCaixaMovimentacaoOrigem
    ORDER BY IdCaixaLancamento

    INSERT INTO dbo.TbLancamentoCredito (
        IdConta, IdCaixaMovimentacao, Valor, Observacao, IdUsuarioDevolucaoCredito, DataHoraLancamento
    )
    SELECT IdConta, @IdCompensacao, -Valor, @Justificativa, @IdUsuarioAutorizou, GETDATE()
    FROM dbo.TbLancamentoCredito
    WHERE IdCaixaMovimentacao = @IdCaixaMovimentacaoOrigem
    ORDER BY IdLancamentoCredito

    UPDATE ct
    SET SaldoAtual = ct.SaldoAtual - x.Valor
    FROM dbo.TbConta AS ct
    INNER JOIN (
        SELECT IdConta, Valor = SUM(Valor)
        FROM dbo.TbLancamentoCredito
        WHERE IdCaixaMovimentacao = @IdCaixaMovimentacaoOrigem
        GROUP BY IdConta
    ) AS x ON x.IdConta = ct.IdConta

    UPDATE dbo.TbCaixaMovimentacao
    SET SitEstorno = 1,
        IdUsuarioEstorno = @IdUsuarioEstornou,
        IdUsuarioAutorizacaoEstorno = @IdUsuarioAutorizou,
        Observacao = LEFT('Estornada pela movimentação ' + CAST(@IdCompensacao AS VARCHAR(10)) + '. '
            + ISNULL(Observacao, ''), 255)
    WHERE IdCaixaMovimentacao = @IdCaixaMovimentacaoOrigem

    IF @Propria = 1
        COMMIT TRANSACTION
    RETURN 0
END
GO
