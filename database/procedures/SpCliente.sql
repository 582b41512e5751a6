-- Runs right after every connection (no operator yet) and, with @StAtualizaClienteOrbe = 1,
-- from the customer register to refresh the customer integration.
-- Customers registered here need no work. In integrated mode (TbParametroGlobal.NomeViewIntegracao
-- set) the refresh checks that the integration view exists, so the register gets a clear error.
CREATE PROCEDURE dbo.SpCliente
    @StAtualizaClienteOrbe BIT = 0
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @NomeViewIntegracao VARCHAR(100)

    IF ISNULL(@StAtualizaClienteOrbe, 0) = 0
        RETURN 0

    SELECT @NomeViewIntegracao = LTRIM(RTRIM(ISNULL(NomeViewIntegracao, '')))
    FROM dbo.TbParametroGlobal

    IF ISNULL(@NomeViewIntegracao, '') = ''
        RETURN 0

    IF OBJECT_ID(@NomeViewIntegracao) IS NULL
    BEGIN
        RAISERROR ('A view de integração de clientes "%s" não existe no banco de dados.', 16, 1, @NomeViewIntegracao)
        RETURN 1
    END

    RETURN 0
END
GO
