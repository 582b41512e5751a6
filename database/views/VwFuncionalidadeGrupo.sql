-- Permissions of the groups. The names of the functionalities live in the program, which
-- fills in the name of every functionality it knows; rows left without a name are dropped by it.
CREATE VIEW dbo.VwFuncionalidadeGrupo
AS
SELECT
    fg.IdFuncionalidade,
    fg.IdGrupo,
    NomeFuncionalidade = CAST('' AS VARCHAR(300)),
    fg.TipoAcesso
FROM dbo.TbFuncionalidadeGrupo AS fg
GO
