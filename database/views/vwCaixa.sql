-- Cash registers with their last opening (the open one while the register is open).
CREATE VIEW dbo.vwCaixa
AS
SELECT
    c.IdCaixa,
    c.IdCantina,
    c.NomeCaixa,
    c.StAtivo,
    ca.IdCaixaAbertura,
    ca.DataHoraAbertura,
    ca.DataHoraFechamento,
    ca.IdUsuarioAbertura,
    u.NomeUsuario,
    StCaixaAberto = CASE
        WHEN ca.IdCaixaAbertura IS NOT NULL AND ca.DataHoraFechamento IS NULL THEN 1
        ELSE 0
    END
FROM dbo.TbCaixa AS c
LEFT JOIN dbo.TbCaixaAbertura AS ca
    ON ca.IdCaixaAbertura = (
        SELECT MAX(ult.IdCaixaAbertura)
        FROM dbo.TbCaixaAbertura AS ult
        WHERE ult.IdCaixa = c.IdCaixa
    )
LEFT JOIN dbo.TbUsuario AS u ON u.IdUsuario = ca.IdUsuarioAbertura
GO
