-- Rules the server keeps on its own for parameters, reports and rotating cards.

-- The program reads and updates the global parameters without a key: exactly one row.
CREATE TRIGGER dbo.TgParametroGlobal_LinhaUnica ON dbo.TbParametroGlobal
AFTER INSERT, DELETE
AS
BEGIN
    SET NOCOUNT ON

    IF (SELECT COUNT(*) FROM dbo.TbParametroGlobal) <> 1
    BEGIN
        RAISERROR ('A tabela de parâmetros globais deve conter exatamente um registro.', 16, 1)
        ROLLBACK TRANSACTION
        RETURN
    END
END
GO

-- A report inserted without a code gets one; the program reads it back.
CREATE TRIGGER dbo.TgRelatorio_CdRelatorio ON dbo.TbRelatorio
AFTER INSERT
AS
BEGIN
    SET NOCOUNT ON

    IF EXISTS (SELECT 1 FROM inserted WHERE ISNULL(CdRelatorio, '') = '')
        UPDATE r
        SET CdRelatorio = 'Relatorio' + CAST(r.IdRelatorio AS VARCHAR(10))
        FROM dbo.TbRelatorio AS r
        INNER JOIN inserted AS i ON i.IdRelatorio = r.IdRelatorio
        WHERE ISNULL(i.CdRelatorio, '') = ''
END
GO

-- Card 0 stands for the sale without a card; the direct sale creates it when missing and
-- needs its account at once.
CREATE TRIGGER dbo.TgCartaoRotativo_ContaVendaDireta ON dbo.TbCartaoRotativo
AFTER INSERT
AS
BEGIN
    SET NOCOUNT ON

    IF EXISTS (SELECT 1 FROM inserted WHERE NumeroCartaoRotativo = 0)
        AND NOT EXISTS (SELECT 1 FROM dbo.TbConta WHERE NumeroCartaoRotativo = 0)
        INSERT INTO dbo.TbConta (IdCliente, NumeroCartaoRotativo, SaldoAtual) VALUES (NULL, 0, 0)
END
GO
