-- Operator groups with their permissions, and the requisitioner account.
--
-- The installation's settings come in #Instalacao (Nome, Valor), created and filled by the
-- installing tool on this connection before the first script:
--   SenhaRequisitante  required. The stored form of the password of the operator
--                      'requisitante' (IdUsuario 1): 20 upper-case hexadecimal digits, the
--                      program's password cipher of the password padded with blanks to 10
--                      characters, keyed by '1' (the IdUsuario repeated to 10 characters).
--   SenhaSuporte       optional. Same form for the technical-support operator 'suporte'
--                      (IdUsuario 2, key '2'); without it no such operator is created here.
-- The seed writes no password of its own: only the demo school has known passwords.

-- Functionality numbers are the program's own list (1 to 56 without 4, 5 and 9).
INSERT INTO dbo.TbGrupo (IdGrupo, NomeGrupo)
VALUES
(1, 'Requisitantes'),
(2, 'Administradores')
GO

-- Requisitioners use only "Movimentação / Requisição de material".
INSERT INTO dbo.TbFuncionalidadeGrupo (IdFuncionalidade, IdGrupo, TipoAcesso) VALUES (44, 1, 2)
GO

INSERT INTO dbo.TbFuncionalidadeGrupo (IdFuncionalidade, IdGrupo, TipoAcesso)
VALUES
(1, 2, 2), (2, 2, 2), (3, 2, 2), (6, 2, 2), (7, 2, 2), (8, 2, 2), (10, 2, 2), (11, 2, 2),
(12, 2, 2), (13, 2, 2), (14, 2, 2), (15, 2, 2), (16, 2, 2), (17, 2, 2), (18, 2, 2), (19, 2, 2),
(20, 2, 2), (21, 2, 2), (22, 2, 2), (23, 2, 2), (24, 2, 2), (25, 2, 2), (26, 2, 2), (27, 2, 2),
(28, 2, 2), (29, 2, 2), (30, 2, 2), (31, 2, 2), (32, 2, 2), (33, 2, 2), (34, 2, 2), (35, 2, 2),
(36, 2, 2), (37, 2, 2), (38, 2, 2), (39, 2, 2), (40, 2, 2), (41, 2, 2), (42, 2, 2), (43, 2, 2),
(44, 2, 2), (45, 2, 2), (46, 2, 2), (47, 2, 2), (48, 2, 2), (49, 2, 2), (50, 2, 2), (51, 2, 2),
(52, 2, 2), (53, 2, 2), (54, 2, 2), (55, 2, 2), (56, 2, 2)
GO

DECLARE @Senha NVARCHAR(400)
IF OBJECT_ID('tempdb..#Instalacao') IS NOT NULL
    SELECT @Senha = Valor FROM #Instalacao WHERE Nome = 'SenhaRequisitante'
IF @Senha IS NULL OR LEN(@Senha) <> 20
    RAISERROR ('A senha do usuário requisitante não foi informada na instalação (SenhaRequisitante).', 16, 1)
ELSE
BEGIN
    -- The requisition terminal logs this account in by itself: no screen lock.
    INSERT INTO dbo.TbUsuario (IdUsuario, Login, Senha, NomeUsuario, TempoProtecaoTela, StAtivo)
    VALUES (1, 'requisitante', @Senha, 'Requisitante', 0, 1)

    INSERT INTO dbo.TbUsuarioGrupo (IdUsuario, IdGrupo) VALUES (1, 1)
END
GO

DECLARE @Senha NVARCHAR(400)
IF OBJECT_ID('tempdb..#Instalacao') IS NOT NULL
    SELECT @Senha = Valor FROM #Instalacao WHERE Nome = 'SenhaSuporte'
IF @Senha IS NOT NULL AND LEN(@Senha) = 20
BEGIN
    INSERT INTO dbo.TbUsuario (IdUsuario, Login, Senha, NomeUsuario, TempoProtecaoTela, StAtivo)
    VALUES (2, 'suporte', @Senha, 'Suporte técnico', 5, 1)

    INSERT INTO dbo.TbUsuarioGrupo (IdUsuario, IdGrupo) VALUES (2, 2)
END
GO
