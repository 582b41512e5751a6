-- Creates a sale (consumption record) and returns its key in @IdLancamentoConsumo. The items
-- follow through SpLancamentoConsumoItemInserir, in the caller's transaction.
-- @IdCaixaMovimentacao 0 means no cash movement paid the sale; an account below 1 (the order
-- sale sends -1) is a sale without an account.
CREATE PROCEDURE dbo.SpLancamentoConsumoInserir
    @IdCantina INT,
    @IdUsuarioAtendente INT,
    @IdConta INT,
    @NumeroCartaoUtilizado INT,
    @IdCaixaMovimentacao INT,
    @ValorDesconto DECIMAL(12, 2),
    @Observacao VARCHAR(8000),
    @IdLancamentoConsumo INT OUTPUT
AS
BEGIN
    SET NOCOUNT ON

    IF NOT EXISTS (SELECT 1 FROM dbo.TbCantina WHERE IdCantina = @IdCantina)
    BEGIN
        RAISERROR ('Estoque %d não encontrado. Não foi possível gravar a venda.', 16, 1, @IdCantina)
        RETURN 1
    END

    IF ISNULL(@ValorDesconto, 0) < 0
    BEGIN
        RAISERROR ('O valor do desconto não pode ser negativo.', 16, 1)
        RETURN 1
    END

    INSERT INTO dbo.TbLancamentoConsumo (
        IdConta, DataHoraConsumo, IdCantina, NumeroCartaoUtilizado, IdUsuarioAtendente,
        IdCaixaMovimentacao, ValorDesconto, Observacao
    )
    VALUES (
        CASE WHEN @IdConta > 0 THEN @IdConta END,
        GETDATE(),
        @IdCantina,
        ISNULL(@NumeroCartaoUtilizado, 0),
        CASE WHEN @IdUsuarioAtendente > 0 THEN @IdUsuarioAtendente END,
        CASE WHEN @IdCaixaMovimentacao > 0 THEN @IdCaixaMovimentacao END,
        ISNULL(@ValorDesconto, 0),
        @Observacao
    )

    SET @IdLancamentoConsumo = SCOPE_IDENTITY()
    RETURN 0
END
GO
