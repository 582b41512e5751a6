-- Prepaid accounts: a customer's (reached by the permanent card) or a rotating card's own
-- (reached by the card's number; card 0 is the sale without a card).
-- The customer's name comes from the same two sources vwCliente presents, joined by key (a join to
-- that UNION view would read every customer for each account).
CREATE VIEW dbo.vwConta
AS
SELECT
    ct.IdConta,
    ct.IdCliente,
    ct.NumeroCartaoRotativo,
    ct.SaldoAtual,
    NumeroCartao = CASE WHEN ct.IdCliente IS NOT NULL THEN c.NumeroCartaoPermanente ELSE ct.NumeroCartaoRotativo END,
    ContaDescricao = CAST(
        CASE
            WHEN ct.IdCliente IS NOT NULL
                THEN ISNULL(ISNULL(cni.NomeCliente, ci.NomeCliente), 'Cliente ' + CAST(ct.IdCliente AS VARCHAR(12)))
            WHEN ct.NumeroCartaoRotativo = 0 THEN 'Venda sem cartão'
            ELSE 'Cartão rotativo ' + CAST(ct.NumeroCartaoRotativo AS VARCHAR(12))
        END AS VARCHAR(50)),
    Cliente_Observacoes = c.Observacoes,
    c.PercentualDescontoAutomatico
FROM dbo.TbConta AS ct
LEFT JOIN dbo.TbCliente AS c ON c.IdCliente = ct.IdCliente
LEFT JOIN dbo.TbClienteNaoIntegrado AS cni ON cni.IdCliente = ct.IdCliente
LEFT JOIN dbo.TbClienteIntegracao AS ci
    ON cni.IdCliente IS NULL
    AND ci.ChaveCliente = c.ChaveCliente
    AND EXISTS (
        SELECT 1 FROM dbo.TbParametroGlobal AS pg WHERE LTRIM(RTRIM(ISNULL(pg.NomeViewIntegracao, ''))) <> ''
    )
GO
