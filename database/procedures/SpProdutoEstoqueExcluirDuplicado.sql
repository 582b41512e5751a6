-- First step of the product merge: the stock rows of the removed product (@IdProdutoOLD) join
-- those of the kept one (@IdProdutoNEW). Where both have a row the quantities add up and the
-- kept product's minimum stays (the removed one's when it has none); the removed rows go.
CREATE PROCEDURE dbo.SpProdutoEstoqueExcluirDuplicado
    @IdProdutoNEW INT,
    @IdProdutoOLD INT
AS
BEGIN
    SET NOCOUNT ON

    IF @IdProdutoNEW = @IdProdutoOLD
    BEGIN
        RAISERROR ('Não é possível excluir pois os dois registros são iguais.', 16, 1)
        RETURN 1
    END

    UPDATE pn
    SET QtdeEstoque = pn.QtdeEstoque + po.QtdeEstoque,
        QtdeEstoqueMinimo = ISNULL(pn.QtdeEstoqueMinimo, po.QtdeEstoqueMinimo)
    FROM dbo.TbProdutoEstoque AS pn
    INNER JOIN dbo.TbProdutoEstoque AS po ON po.IdCantina = pn.IdCantina AND po.IdProduto = @IdProdutoOLD
    WHERE pn.IdProduto = @IdProdutoNEW

    INSERT INTO dbo.TbProdutoEstoque (IdProduto, IdCantina, QtdeEstoque, QtdeEstoqueMinimo)
    SELECT @IdProdutoNEW, po.IdCantina, po.QtdeEstoque, po.QtdeEstoqueMinimo
    FROM dbo.TbProdutoEstoque AS po
    WHERE po.IdProduto = @IdProdutoOLD
        AND NOT EXISTS (
            SELECT 1 FROM dbo.TbProdutoEstoque AS pn
            WHERE pn.IdProduto = @IdProdutoNEW AND pn.IdCantina = po.IdCantina
        )

    DELETE FROM dbo.TbProdutoEstoque WHERE IdProduto = @IdProdutoOLD

    RETURN 0
END
GO
