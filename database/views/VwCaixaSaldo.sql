-- Balances of every opening per payment type: what the opening started with, the sum of its cash
-- entries and the two together. Every active type has a row; an inactive one only while it holds
-- money in the opening. Computed from the entries each time, so concurrent bookings never make
-- it drift.
CREATE VIEW dbo.VwCaixaSaldo
AS
SELECT
    s.IdCaixaAbertura,
    s.CdTipoRecebimento,
    s.NomeTipoRecebimento,
    s.SaldoInicial,
    s.TotalMovimentado,
    SaldoAtual = CAST(s.SaldoInicial + s.TotalMovimentado AS DECIMAL(12, 2))
FROM (
    SELECT
        ca.IdCaixaAbertura,
        tr.CdTipoRecebimento,
        tr.NomeTipoRecebimento,
        tr.StAtivo,
        SaldoInicial = CAST(ISNULL(si.SaldoInicial, 0) AS DECIMAL(12, 2)),
        TotalMovimentado = CAST(ISNULL((
            SELECT SUM(cl.Valor)
            FROM dbo.TbCaixaMovimentacao AS cm
            INNER JOIN dbo.TbCaixaLancamento AS cl ON cl.IdCaixaMovimentacao = cm.IdCaixaMovimentacao
            WHERE cm.IdCaixaAbertura = ca.IdCaixaAbertura
              AND cl.CdTipoRecebimento = tr.CdTipoRecebimento
        ), 0) AS DECIMAL(12, 2))
    FROM dbo.TbCaixaAbertura AS ca
    CROSS JOIN dbo.TbCaixaTipoRecebimento AS tr
    LEFT JOIN dbo.TbCaixaAberturaSaldo AS si
        ON si.IdCaixaAbertura = ca.IdCaixaAbertura
        AND si.CdTipoRecebimento = tr.CdTipoRecebimento
) AS s
WHERE s.StAtivo = 1 OR s.SaldoInicial <> 0 OR s.TotalMovimentado <> 0
GO
