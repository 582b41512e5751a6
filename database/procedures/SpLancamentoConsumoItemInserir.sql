-- Adds an item to a sale and lowers the stock of the sale's stock place by its quantity.
-- Unless TbParametroGlobal.StPermiteEstoqueNegativo is set, an item that would leave the stock
-- below zero is refused before anything is written. @IdPedido below 1 means no order.
CREATE PROCEDURE dbo.SpLancamentoConsumoItemInserir
    @IdLancamentoConsumo INT,
    @IdProduto INT,
    @Quantidade DECIMAL(18, 4),
    @PrecoUnitario DECIMAL(12, 2),
    @IdLancamentoConsumoItem INT OUTPUT,
    @IdPedido INT = NULL
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @IdCantina INT
    DECLARE @NomeProduto VARCHAR(50)
    DECLARE @QtdeEstoque DECIMAL(18, 4)
    DECLARE @StPermiteEstoqueNegativo BIT

    SELECT @IdCantina = IdCantina
    FROM dbo.TbLancamentoConsumo
    WHERE IdLancamentoConsumo = @IdLancamentoConsumo

    IF @IdCantina IS NULL
    BEGIN
        RAISERROR ('Venda %d não encontrada. Não foi possível gravar o item.', 16, 1, @IdLancamentoConsumo)
        RETURN 1
    END

    SELECT @NomeProduto = NomeProduto FROM dbo.TbProduto WHERE IdProduto = @IdProduto

    IF @NomeProduto IS NULL
    BEGIN
        RAISERROR ('Produto %d não encontrado. Não foi possível gravar o item.', 16, 1, @IdProduto)
        RETURN 1
    END

    IF @Quantidade IS NULL OR @Quantidade <= 0
    BEGIN
        RAISERROR ('A quantidade do produto "%s" deve ser maior que zero.', 16, 1, @NomeProduto)
        RETURN 1
    END

    IF ISNULL(@PrecoUnitario, 0) < 0
    BEGIN
        RAISERROR ('O preço do produto "%s" não pode ser negativo.', 16, 1, @NomeProduto)
        RETURN 1
    END

    SELECT @StPermiteEstoqueNegativo = ISNULL(MAX(CAST(StPermiteEstoqueNegativo AS INT)), 0)
    FROM dbo.TbParametroGlobal

    IF @StPermiteEstoqueNegativo = 0
    BEGIN
        SELECT @QtdeEstoque = QtdeEstoque
        FROM dbo.TbProdutoEstoque
        WHERE IdProduto = @IdProduto AND IdCantina = @IdCantina

        IF ISNULL(@QtdeEstoque, 0) - @Quantidade < 0
        BEGIN
            RAISERROR ('O produto "%s" não pode ficar com o estoque negativo. Não foi possível gravar o item.',
                16, 1, @NomeProduto)
            RETURN 1
        END
    END

    INSERT INTO dbo.TbLancamentoConsumoItem (IdLancamentoConsumo, IdProduto, Quantidade, PrecoUnitario, IdPedido)
    VALUES (
        @IdLancamentoConsumo, @IdProduto, @Quantidade, ISNULL(@PrecoUnitario, 0),
        CASE WHEN @IdPedido > 0 THEN @IdPedido END
    )

    SET @IdLancamentoConsumoItem = SCOPE_IDENTITY()

    EXEC dbo.SpProdutoEstoqueMovimentar @IdCantina, @IdProduto, @Quantidade

    RETURN 0
END
GO
