-- Customers as the program sees them. This first form presents the customers registered here
-- (TbClienteNaoIntegrado); their key is 'R' followed by the local number.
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
GO
