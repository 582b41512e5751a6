-- One cash entry of a movement. The cheque data are kept only for money received ('REC') in
-- cheque ('CHQ') or post-dated cheque ('CHP'). @StLancamentoTroco marks the change given back.
CREATE PROCEDURE dbo.SpCaixaMovimentacaoGravarTipoRecebimento
    @IdCaixaMovimentacao INT,
    @CdTipoRecebimento CHAR(3),
    @CdCaixaTipoLancamento CHAR(3),
    @Valor DECIMAL(12, 2),
    @CHQ_CodigoBanco VARCHAR(3),
    @CHQ_NumeroCheque VARCHAR(10),
    @CHQ_SerieCheque VARCHAR(5),
    @CHQ_DataParaDeposito DATETIME,
    @CHQ_NomeTitular VARCHAR(50),
    @CHQ_TelefoneTitular VARCHAR(20),
    @CHQ_CPFCNPJTitular VARCHAR(18),
    @StLancamentoTroco BIT
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @IdCaixaAbertura INT
    DECLARE @DataHoraFechamento DATETIME
    DECLARE @StCheque BIT

    SELECT @IdCaixaAbertura = ca.IdCaixaAbertura, @DataHoraFechamento = ca.DataHoraFechamento
    FROM dbo.TbCaixaMovimentacao AS cm
    INNER JOIN dbo.TbCaixaAbertura AS ca ON ca.IdCaixaAbertura = cm.IdCaixaAbertura
    WHERE cm.IdCaixaMovimentacao = @IdCaixaMovimentacao

    IF @IdCaixaAbertura IS NULL
    BEGIN
        RAISERROR ('A movimentação de caixa %d não existe.', 16, 1, @IdCaixaMovimentacao)
        RETURN 1
    END

    IF @DataHoraFechamento IS NOT NULL
    BEGIN
        RAISERROR ('A abertura de caixa %d já foi fechada. Abra o caixa novamente para continuar.', 16, 1, @IdCaixaAbertura)
        RETURN 1
    END

    SET @StCheque = CASE WHEN @CdCaixaTipoLancamento = 'REC' AND @CdTipoRecebimento IN ('CHQ', 'CHP') THEN 1 ELSE 0 END

    INSERT INTO dbo.TbCaixaLancamento (
        IdCaixaMovimentacao, CdCaixaTipoLancamento, CdTipoRecebimento, Valor, StLancamentoTroco,
        CHQ_CodigoBanco, CHQ_NumeroCheque, CHQ_SerieCheque, CHQ_DataParaDeposito,
        CHQ_NomeTitular, CHQ_TelefoneTitular, CHQ_CPFCNPJTitular
    )
    VALUES (
        @IdCaixaMovimentacao, @CdCaixaTipoLancamento, @CdTipoRecebimento, ISNULL(@Valor, 0),
        ISNULL(@StLancamentoTroco, 0),
        CASE WHEN @StCheque = 1 THEN @CHQ_CodigoBanco END,
        CASE WHEN @StCheque = 1 THEN @CHQ_NumeroCheque END,
        CASE WHEN @StCheque = 1 THEN @CHQ_SerieCheque END,
        CASE WHEN @StCheque = 1 THEN @CHQ_DataParaDeposito END,
        CASE WHEN @StCheque = 1 THEN @CHQ_NomeTitular END,
        CASE WHEN @StCheque = 1 THEN @CHQ_TelefoneTitular END,
        CASE WHEN @StCheque = 1 THEN @CHQ_CPFCNPJTitular END
    )

    RETURN 0
END
GO
