-- Guards of the stock movements. The supplier and product merges disable these two by name
-- while they repoint concluded movements.

-- A concluded movement has moved stock: it can no longer change nor be deleted.
CREATE TRIGGER dbo.TgProdutoMovimentacao_Validar ON dbo.TbProdutoMovimentacao
AFTER INSERT, UPDATE, DELETE
AS
BEGIN
    SET NOCOUNT ON

    IF EXISTS (SELECT 1 FROM deleted WHERE StMovimentacaoConcluida = 1)
    BEGIN
        RAISERROR ('Não é permitido alterar ou excluir uma movimentação de produtos já concluída.', 16, 1)
        ROLLBACK TRANSACTION
        RETURN
    END

    IF EXISTS (
        SELECT 1 FROM inserted
        WHERE TipoMovimentacao = 'TRF' AND Transf_IdCantinaDestino = IdCantina
    )
    BEGIN
        RAISERROR ('O estoque destino da transferência deve ser diferente do estoque de origem.', 16, 1)
        ROLLBACK TRANSACTION
        RETURN
    END
END
GO

-- The items of a concluded movement cannot be added, changed or removed.
CREATE TRIGGER dbo.TgProdutoMovimentacaoItem_VerificarMovimentacaoConcluida
ON dbo.TbProdutoMovimentacaoItem
AFTER INSERT, UPDATE, DELETE
AS
BEGIN
    SET NOCOUNT ON

    IF EXISTS (
        SELECT 1
        FROM inserted AS i
        INNER JOIN dbo.TbProdutoMovimentacao AS pm ON pm.IdProdutoMovimentacao = i.IdProdutoMovimentacao
        WHERE pm.StMovimentacaoConcluida = 1
    )
    OR EXISTS (
        SELECT 1
        FROM deleted AS d
        INNER JOIN dbo.TbProdutoMovimentacao AS pm ON pm.IdProdutoMovimentacao = d.IdProdutoMovimentacao
        WHERE pm.StMovimentacaoConcluida = 1
    )
    BEGIN
        RAISERROR ('Não é permitido alterar os itens de uma movimentação de produtos já concluída.', 16, 1)
        ROLLBACK TRANSACTION
        RETURN
    END
END
GO
