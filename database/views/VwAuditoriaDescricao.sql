-- The audit trail with the operator's login and name and a readable description of the changed
-- record. The audit triggers store that description as the record was; rows the program writes
-- itself (credit operations on customers, card sales) get one here.
CREATE VIEW dbo.VwAuditoriaDescricao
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
    a.DescricaoOperacao,
    u.Login,
    u.NomeUsuario,
    ChaveDescricao = CAST(
        CASE
            WHEN a.ChaveDescricao IS NOT NULL THEN a.ChaveDescricao
            WHEN a.Tabela = 'TbCliente' THEN
                'Cliente ' + ISNULL(a.ValorChave1, '')
                + ISNULL(' - ' + (
                    SELECT cni.NomeCliente FROM dbo.TbClienteNaoIntegrado AS cni
                    WHERE CAST(cni.IdCliente AS VARCHAR(50)) = a.ValorChave1
                ), '')
            WHEN a.Tabela = 'TbLancamentoConsumo' THEN 'Venda ' + ISNULL(a.ValorChave1, '')
            ELSE a.Tabela + ISNULL(' ' + a.ValorChave1, '') + ISNULL(' / ' + a.ValorChave2, '')
        END AS VARCHAR(299)
    )
FROM dbo.TbAuditoria AS a
LEFT JOIN dbo.TbUsuario AS u ON u.IdUsuario = a.IdUsuario
GO
