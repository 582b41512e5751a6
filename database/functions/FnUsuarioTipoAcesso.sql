-- The access level (0 none, 1 read, 2 write or execute) an operator holds on a functionality
-- through his groups: the highest level among them.
CREATE FUNCTION dbo.FnUsuarioTipoAcesso (@IdUsuario INT, @IdFuncionalidade INT)
RETURNS INT
AS
BEGIN
    DECLARE @TipoAcesso INT

    SELECT @TipoAcesso = MAX(fg.TipoAcesso)
    FROM dbo.TbUsuarioGrupo AS ug
    INNER JOIN dbo.TbFuncionalidadeGrupo AS fg ON fg.IdGrupo = ug.IdGrupo
    WHERE ug.IdUsuario = @IdUsuario
      AND fg.IdFuncionalidade = @IdFuncionalidade

    RETURN ISNULL(@TipoAcesso, 0)
END
GO
