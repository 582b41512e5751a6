-- A customer holds at most one rotating card, whichever statement links it.
CREATE TRIGGER dbo.TgCartaoRotativo_UmPorCliente ON dbo.TbCartaoRotativo
AFTER INSERT, UPDATE
AS
BEGIN
    SET NOCOUNT ON

    IF EXISTS (
        SELECT 1
        FROM dbo.TbCartaoRotativo AS cr
        INNER JOIN inserted AS i ON i.IdClienteVinculado = cr.IdClienteVinculado
        GROUP BY cr.IdClienteVinculado
        HAVING COUNT(DISTINCT cr.NumeroCartaoRotativo) > 1
    )
    BEGIN
        RAISERROR ('O cliente já está vinculado a outro cartão rotativo. Desvincule-o antes.', 16, 1)
        ROLLBACK TRANSACTION
        RETURN
    END
END
GO
