-- The audit trail as written, by the program and by the audit triggers.
CREATE VIEW dbo.VwAuditoria
AS
SELECT
    a.IdAuditoria,
    a.Tabela,
    a.IdUsuario,
    a.Operacao,
    a.DataHora,
    a.ValorChave1,
    a.ValorChave2,
    a.ValorChave3,
    a.ValorChave4,
    a.ValorChave5,
    a.DescricaoOperacao
FROM dbo.TbAuditoria AS a
GO
