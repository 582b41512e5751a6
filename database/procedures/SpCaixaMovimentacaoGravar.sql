-- A new cash movement of an open opening; its entries follow through
-- SpCaixaMovimentacaoGravarTipoRecebimento in the same transaction. An opening that does not exist
-- is refused by FK_TbCaixaMovimentacao_TbCaixaAbertura.
CREATE PROCEDURE dbo.SpCaixaMovimentacaoGravar
    @IdCaixaAbertura INT,
    @Observacao VARCHAR(255),
    @IdCaixaMovimentacao INT OUTPUT
AS
BEGIN
    SET NOCOUNT ON

    -- Writing the opening's row first keeps a closing from slipping in before the caller commits.
    UPDATE dbo.TbCaixaAbertura
    SET DataHoraFechamento = DataHoraFechamento
    WHERE IdCaixaAbertura = @IdCaixaAbertura

    IF EXISTS (
        SELECT 1 FROM dbo.TbCaixaAbertura
        WHERE IdCaixaAbertura = @IdCaixaAbertura AND DataHoraFechamento IS NOT NULL
    )
    BEGIN
        RAISERROR ('A abertura de caixa %d já foi fechada. Abra o caixa novamente para continuar.', 16, 1, @IdCaixaAbertura)
        RETURN 1
    END

    -- An empty observation, never NULL, so that text searches on it behave.
    INSERT INTO dbo.TbCaixaMovimentacao (IdCaixaAbertura, DataHoraMovimentacao, Observacao)
    VALUES (@IdCaixaAbertura, GETDATE(), ISNULL(@Observacao, ''))

    SET @IdCaixaMovimentacao = SCOPE_IDENTITY()
    RETURN 0
END
GO
