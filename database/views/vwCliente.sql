-- Customers as the program sees them, in one shape for two sources:
-- - customers registered here (TbClienteNaoIntegrado), keyed 'R' followed by the local number;
-- - in integrated mode (TbParametroGlobal.NomeViewIntegracao set), the people of the academic
--   integration view as dbo.SpCliente last copied them, keyed by the academic key; a person who is
--   no customer yet has IdCliente NULL.
CREATE VIEW dbo.vwCliente
AS
SELECT
    c.IdCliente,
    ChaveCliente = CAST('R' + CAST(cni.ChaveCliente AS VARCHAR(20)) AS VARCHAR(21)),
    c.IdClienteTipo,
    ct.NomeClienteTipo,
    cni.NomeCliente,
    cni.Login,
    cni.Senha,
    cni.Sexo,
    cni.DataNascimento,
    cni.RG,
    cni.Email,
    cni.Fone,
    cni.Celular,
    cni.Logradouro,
    cni.Complemento,
    cni.Bairro,
    cni.Cidade,
    cni.UF,
    cni.Cep,
    c.ValorMaximoConsumoDiario,
    c.ValorMaximoNegativoPermitido,
    c.NumeroCartaoPermanente,
    c.PercentualDescontoAutomatico,
    c.Observacoes,
    c.CampoAgrupamento1,
    c.CampoAgrupamento2,
    c.CampoAgrupamento3,
    c.CampoAgrupamento4,
    c.CampoAgrupamento5,
    ClienteTipo_StPermiteSaldoNegativo = CASE WHEN ct.ValorMaximoNegativoPermitido > 0 THEN 1 ELSE 0 END,
    ClienteTipo_ValorMaximoConsumoDiario = ct.ValorMaximoConsumoDiario,
    ClienteTipo_ValorMaximoNegativoPermitido = ct.ValorMaximoNegativoPermitido,
    c.StAtivo,
    cni.Foto
FROM dbo.TbClienteNaoIntegrado AS cni
INNER JOIN dbo.TbCliente AS c ON c.IdCliente = cni.IdCliente
LEFT JOIN dbo.TbClienteTipo AS ct ON ct.IdClienteTipo = c.IdClienteTipo

UNION ALL

SELECT
    c.IdCliente,
    ChaveCliente = CAST(ci.ChaveCliente AS VARCHAR(21)),
    c.IdClienteTipo,
    ct.NomeClienteTipo,
    ci.NomeCliente,
    ci.Login,
    ci.Senha,
    ci.Sexo,
    ci.DataNascimento,
    ci.RG,
    ci.Email,
    ci.Fone,
    ci.Celular,
    ci.Logradouro,
    ci.Complemento,
    ci.Bairro,
    ci.Cidade,
    ci.UF,
    ci.Cep,
    c.ValorMaximoConsumoDiario,
    c.ValorMaximoNegativoPermitido,
    c.NumeroCartaoPermanente,
    c.PercentualDescontoAutomatico,
    c.Observacoes,
    CampoAgrupamento1 = ISNULL(c.CampoAgrupamento1, ci.CampoAgrupamento1),
    CampoAgrupamento2 = ISNULL(c.CampoAgrupamento2, ci.CampoAgrupamento2),
    CampoAgrupamento3 = ISNULL(c.CampoAgrupamento3, ci.CampoAgrupamento3),
    CampoAgrupamento4 = ISNULL(c.CampoAgrupamento4, ci.CampoAgrupamento4),
    CampoAgrupamento5 = ISNULL(c.CampoAgrupamento5, ci.CampoAgrupamento5),
    ClienteTipo_StPermiteSaldoNegativo = CASE WHEN ct.ValorMaximoNegativoPermitido > 0 THEN 1 ELSE 0 END,
    ClienteTipo_ValorMaximoConsumoDiario = ct.ValorMaximoConsumoDiario,
    ClienteTipo_ValorMaximoNegativoPermitido = ct.ValorMaximoNegativoPermitido,
    c.StAtivo,
    Foto = CAST(NULL AS VARBINARY(MAX))
FROM dbo.TbClienteIntegracao AS ci
LEFT JOIN dbo.TbCliente AS c ON c.ChaveCliente = ci.ChaveCliente
LEFT JOIN dbo.TbClienteTipo AS ct ON ct.IdClienteTipo = c.IdClienteTipo
WHERE EXISTS (
    SELECT 1 FROM dbo.TbParametroGlobal AS pg WHERE LTRIM(RTRIM(ISNULL(pg.NomeViewIntegracao, ''))) <> ''
)
GO
