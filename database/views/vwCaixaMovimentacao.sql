-- Cash movements. SitEstorno > 0: the movement was reversed; IdCaixaMovimentacaoEstornada is set
-- on the compensating movement and names the one it reverses.
CREATE VIEW dbo.vwCaixaMovimentacao
AS
SELECT
    cm.IdCaixaMovimentacao,
    cm.IdCaixaAbertura,
    cm.DataHoraMovimentacao,
    cm.IdCaixaMovimentacaoEstornada,
    cm.IdUsuarioEstorno,
    cm.IdUsuarioAutorizacaoEstorno,
    cm.SitEstorno,
    cm.Observacao
FROM dbo.TbCaixaMovimentacao AS cm
GO
