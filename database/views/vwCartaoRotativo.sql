-- Rotating cards with their state: linked to a customer (whose balance they show), a visitor's
-- (not linked, with a balance of its own; card 0 is the sale without a card) or free.
CREATE VIEW dbo.vwCartaoRotativo
AS
SELECT
    x.NumeroCartaoRotativo,
    x.IdClienteVinculado,
    x.NomeCliente,
    x.SaldoAtual,
    x.StClienteVinculado,
    StClienteNaoVinculado = CAST(CASE WHEN x.StClienteVinculado = 0 AND x.StClienteVisitante = 0 THEN 1 ELSE 0 END AS BIT),
    x.StClienteVisitante,
    NomeCartaoRotativoAmigavel = CAST(
        CASE
            WHEN x.StClienteVinculado = 1 THEN x.NomeCliente
            WHEN x.NumeroCartaoRotativo = 0 THEN 'Venda sem cartão'
            WHEN x.StClienteVisitante = 1
                THEN 'Visitante (cartão ' + CAST(x.NumeroCartaoRotativo AS VARCHAR(12)) + ')'
            ELSE 'Cartão rotativo ' + CAST(x.NumeroCartaoRotativo AS VARCHAR(12)) + ' (livre)'
        END AS VARCHAR(50))
FROM (
    SELECT
        cr.NumeroCartaoRotativo,
        cr.IdClienteVinculado,
        NomeCliente = CAST(vc.NomeCliente AS VARCHAR(50)),
        SaldoAtual = CAST(
            CASE
                WHEN cr.IdClienteVinculado IS NOT NULL THEN ISNULL(ccl.SaldoAtual, 0)
                ELSE ISNULL(ccr.SaldoAtual, 0)
            END AS DECIMAL(12, 2)),
        StClienteVinculado = CAST(CASE WHEN cr.IdClienteVinculado IS NOT NULL THEN 1 ELSE 0 END AS BIT),
        StClienteVisitante = CAST(
            CASE
                WHEN cr.IdClienteVinculado IS NOT NULL THEN 0
                WHEN cr.NumeroCartaoRotativo = 0 THEN 1
                WHEN ISNULL(ccr.SaldoAtual, 0) <> 0 THEN 1
                ELSE 0
            END AS BIT)
    FROM dbo.TbCartaoRotativo AS cr
    LEFT JOIN dbo.vwCliente AS vc ON vc.IdCliente = cr.IdClienteVinculado
    LEFT JOIN dbo.TbConta AS ccl ON ccl.IdCliente = cr.IdClienteVinculado
    LEFT JOIN dbo.TbConta AS ccr ON ccr.NumeroCartaoRotativo = cr.NumeroCartaoRotativo AND ccr.IdCliente IS NULL
) AS x
GO
