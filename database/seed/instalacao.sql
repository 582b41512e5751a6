-- The first stock place and the first administrator of a new installation, so that somebody can
-- log in. The installing tool puts them in #Instalacao (see acesso.sql):
--   NomeLocal           name of the first stock place (IdCantina 1).
--   LoginAdministrador  login of the first administrator (IdUsuario 3, group Administradores).
--   SenhaAdministrador  his password in stored form, keyed by '3'.
-- The demo installation brings its own places and operators and gives none of them.

DECLARE @NomeLocal NVARCHAR(400), @Login NVARCHAR(400), @Senha NVARCHAR(400)
IF OBJECT_ID('tempdb..#Instalacao') IS NOT NULL
BEGIN
    SELECT @NomeLocal = Valor FROM #Instalacao WHERE Nome = 'NomeLocal'
    SELECT @Login = Valor FROM #Instalacao WHERE Nome = 'LoginAdministrador'
    SELECT @Senha = Valor FROM #Instalacao WHERE Nome = 'SenhaAdministrador'
END
IF @NomeLocal IS NOT NULL OR @Login IS NOT NULL OR @Senha IS NOT NULL
BEGIN
    IF LEN(ISNULL(@NomeLocal, '')) = 0 OR LEN(ISNULL(@Login, '')) = 0 OR LEN(ISNULL(@Senha, '')) <> 20
        RAISERROR ('O local de estoque e o administrador da instalação não foram informados por completo.', 16, 1)
    ELSE
    BEGIN
        INSERT INTO dbo.TbCantina (IdCantina, NomeCantina, StAtivo) VALUES (1, @NomeLocal, 1)

        INSERT INTO dbo.TbUsuario (IdUsuario, Login, Senha, NomeUsuario, TempoProtecaoTela, StAtivo)
        VALUES (3, LOWER(@Login), @Senha, 'Administrador', 5, 1)

        INSERT INTO dbo.TbUsuarioGrupo (IdUsuario, IdGrupo) VALUES (3, 2)

        -- Every operator there is (the requisitioner, the support user, the administrator) works
        -- in the first place.
        INSERT INTO dbo.TbUsuarioCantina (IdUsuario, IdCantina)
        SELECT IdUsuario, 1 FROM dbo.TbUsuario
    END
END
GO
