-- Sales (consumption records) with their account, stock place, serving operator and totals.
-- ValorTotal is the sum of the items before the discount; QtdeItens the number of item lines.
-- ContaDescricao names the customer of the account (or of the rotating card it belongs to);
-- other accounts are named after their card.
CREATE VIEW dbo.vwLancamentoConsumo
AS
SELECT
    lc.IdLancamentoConsumo,
    lc.IdConta,
    lc.DataHoraConsumo,
    lc.IdCantina,
    lc.NumeroCartaoUtilizado,
    lc.IdUsuarioAtendente,
    ContaDescricao = CAST(
        CASE
            WHEN lc.IdConta IS NULL THEN 'Venda de pedidos'
            WHEN cli.NomeCliente IS NOT NULL THEN cli.NomeCliente
            WHEN vinc.NomeCliente IS NOT NULL THEN vinc.NomeCliente
            WHEN ct.NumeroCartaoRotativo = 0 THEN 'Venda sem cartão'
            ELSE 'Cartão rotativo ' + CAST(ct.NumeroCartaoRotativo AS VARCHAR(12))
        END AS VARCHAR(50)
    ),
    c.NomeCantina,
    u.NomeUsuario,
    lc.IdCaixaMovimentacao,
    ValorTotal = CAST(ISNULL((
        SELECT SUM(lci.Quantidade * lci.PrecoUnitario)
        FROM dbo.TbLancamentoConsumoItem AS lci
        WHERE lci.IdLancamentoConsumo = lc.IdLancamentoConsumo
    ), 0) AS DECIMAL(32, 6)),
    QtdeItens = ISNULL((
        SELECT COUNT(*)
        FROM dbo.TbLancamentoConsumoItem AS lci
        WHERE lci.IdLancamentoConsumo = lc.IdLancamentoConsumo
    ), 0),
    lc.ValorDesconto,
    DataHoraConsumoTrunc = dbo.FnDateTrunc(lc.DataHoraConsumo),
    NumeroCartao = ISNULL(tc.NumeroCartaoPermanente, ct.NumeroCartaoRotativo),
    lc.Observacao,
    ct.SaldoAtual
FROM dbo.TbLancamentoConsumo AS lc
INNER JOIN dbo.TbCantina AS c ON c.IdCantina = lc.IdCantina
LEFT JOIN dbo.TbUsuario AS u ON u.IdUsuario = lc.IdUsuarioAtendente
LEFT JOIN dbo.TbConta AS ct ON ct.IdConta = lc.IdConta
LEFT JOIN dbo.TbCliente AS tc ON tc.IdCliente = ct.IdCliente
LEFT JOIN dbo.vwCliente AS cli ON cli.IdCliente = ct.IdCliente
LEFT JOIN dbo.TbCartaoRotativo AS cr ON cr.NumeroCartaoRotativo = ct.NumeroCartaoRotativo
LEFT JOIN dbo.vwCliente AS vinc ON vinc.IdCliente = cr.IdClienteVinculado
GO
