-- Runs right after every connection (no operator yet) and, with @StAtualizaClienteOrbe = 1,
-- from the customer register to refresh the customer integration.
-- Customers registered here need no work. In integrated mode (TbParametroGlobal.NomeViewIntegracao
-- set) the refresh copies the people of the integration view into TbClienteIntegracao, which
-- vwCliente reads, and brings the academic grouping of the integrated customers up to date.
-- The integration view presents ChaveCliente, NomeCliente, Login, Senha, Sexo, DataNascimento, RG,
-- Email, Fone, Celular, Logradouro, Complemento, Bairro, Cidade, UF, Cep and CampoAgrupamento1 ... 5.
CREATE PROCEDURE dbo.SpCliente
    @StAtualizaClienteOrbe BIT = 0
AS
BEGIN
    SET NOCOUNT ON
    SET XACT_ABORT ON

    DECLARE @NomeViewIntegracao VARCHAR(100)
    DECLARE @Sql VARCHAR(4000)

    IF ISNULL(@StAtualizaClienteOrbe, 0) = 0
        RETURN 0

    SELECT @NomeViewIntegracao = LTRIM(RTRIM(ISNULL(NomeViewIntegracao, '')))
    FROM dbo.TbParametroGlobal

    IF ISNULL(@NomeViewIntegracao, '') = ''
        RETURN 0

    -- The name goes into the statement below: only a plain (schema.)name is accepted.
    IF PATINDEX('%[^A-Za-z0-9_.]%', @NomeViewIntegracao) > 0 OR LEFT(@NomeViewIntegracao, 1) = '.'
    BEGIN
        RAISERROR ('O nome da view de integração de clientes "%s" não é válido.', 16, 1, @NomeViewIntegracao)
        RETURN 1
    END

    IF OBJECT_ID(@NomeViewIntegracao) IS NULL
    BEGIN
        RAISERROR ('A view de integração de clientes "%s" não existe no banco de dados.', 16, 1, @NomeViewIntegracao)
        RETURN 1
    END

    SET @Sql = 'INSERT INTO dbo.TbClienteIntegracao ('
        + ' ChaveCliente, NomeCliente, Login, Senha, Sexo, DataNascimento, RG, Email, Fone, Celular,'
        + ' Logradouro, Complemento, Bairro, Cidade, UF, Cep, CampoAgrupamento1, CampoAgrupamento2,'
        + ' CampoAgrupamento3, CampoAgrupamento4, CampoAgrupamento5 )'
        + ' SELECT LTRIM(RTRIM(CAST(vi.ChaveCliente AS VARCHAR(20)))), LEFT(vi.NomeCliente, 50), LEFT(vi.Login, 15),'
        + ' LEFT(vi.Senha, 32), LEFT(vi.Sexo, 1), vi.DataNascimento, LEFT(vi.RG, 20), LEFT(vi.Email, 40),'
        + ' LEFT(vi.Fone, 20), LEFT(vi.Celular, 20), LEFT(vi.Logradouro, 50), LEFT(vi.Complemento, 30),'
        + ' LEFT(vi.Bairro, 40), LEFT(vi.Cidade, 40), LEFT(vi.UF, 2), LEFT(vi.Cep, 9),'
        + ' LEFT(vi.CampoAgrupamento1, 100), LEFT(vi.CampoAgrupamento2, 100), LEFT(vi.CampoAgrupamento3, 100),'
        + ' LEFT(vi.CampoAgrupamento4, 100), LEFT(vi.CampoAgrupamento5, 100)'
        + ' FROM ' + @NomeViewIntegracao + ' AS vi'
        + ' WHERE vi.ChaveCliente IS NOT NULL AND vi.NomeCliente IS NOT NULL'

    BEGIN TRANSACTION

    DELETE FROM dbo.TbClienteIntegracao

    EXEC (@Sql)

    UPDATE c
    SET
        CampoAgrupamento1 = ci.CampoAgrupamento1,
        CampoAgrupamento2 = ci.CampoAgrupamento2,
        CampoAgrupamento3 = ci.CampoAgrupamento3,
        CampoAgrupamento4 = ci.CampoAgrupamento4,
        CampoAgrupamento5 = ci.CampoAgrupamento5
    FROM dbo.TbCliente AS c
    INNER JOIN dbo.TbClienteIntegracao AS ci ON ci.ChaveCliente = c.ChaveCliente

    COMMIT TRANSACTION

    RETURN 0
END
GO
