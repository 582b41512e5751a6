-- Lowers the stock of a product in a stock place by @Quantidade (a negative quantity raises it).
-- The stock row is created when the product first moves there.
CREATE PROCEDURE dbo.SpProdutoEstoqueMovimentar
    @IdCantina INT,
    @IdProduto INT,
    @Quantidade DECIMAL(18, 4)
AS
BEGIN
    SET NOCOUNT ON

    IF ISNULL(@Quantidade, 0) = 0
        RETURN 0

    UPDATE dbo.TbProdutoEstoque
    SET QtdeEstoque = QtdeEstoque - @Quantidade
    WHERE IdProduto = @IdProduto AND IdCantina = @IdCantina

    IF @@ROWCOUNT = 0
        INSERT INTO dbo.TbProdutoEstoque (IdProduto, IdCantina, QtdeEstoque, QtdeEstoqueMinimo)
        VALUES (@IdProduto, @IdCantina, -@Quantidade, NULL)

    RETURN 0
END
GO
