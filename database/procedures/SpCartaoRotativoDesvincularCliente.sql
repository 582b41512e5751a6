-- Returns a rotating card to the pool. The balance stays in the customer's account; the card's own
-- account (a visitor's) is not touched.
CREATE PROCEDURE dbo.SpCartaoRotativoDesvincularCliente
    @NumeroCartaoRotativo INT
AS
BEGIN
    SET NOCOUNT ON

    UPDATE dbo.TbCartaoRotativo
    SET IdClienteVinculado = NULL
    WHERE NumeroCartaoRotativo = @NumeroCartaoRotativo

    RETURN 0
END
GO
