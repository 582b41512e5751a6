-- Canteens, operators, groups and permissions.

CREATE TABLE dbo.TbCantina (
    IdCantina INT NOT NULL,
    NomeCantina VARCHAR(50) NOT NULL,
    StAtivo BIT NOT NULL CONSTRAINT DF_TbCantina_StAtivo DEFAULT (1),
    SiglaCantina VARCHAR(10) NULL,
    CONSTRAINT PK_TbCantina PRIMARY KEY (IdCantina)
)
GO

-- Senha: the program's cipher of the password padded to 10 characters,
-- keyed by IdUsuario (20 upper-case hexadecimal digits).
CREATE TABLE dbo.TbUsuario (
    IdUsuario INT NOT NULL,
    Login VARCHAR(50) NOT NULL,
    Senha CHAR(20) NOT NULL,
    NomeUsuario VARCHAR(40) NOT NULL,
    TempoProtecaoTela TINYINT NOT NULL CONSTRAINT DF_TbUsuario_TempoProtecaoTela DEFAULT (5),
    StAtivo BIT NOT NULL CONSTRAINT DF_TbUsuario_StAtivo DEFAULT (1),
    CONSTRAINT PK_TbUsuario PRIMARY KEY (IdUsuario),
    CONSTRAINT UQ_TbUsuario_Login UNIQUE (Login)
)
GO

CREATE TABLE dbo.TbGrupo (
    IdGrupo INT NOT NULL,
    NomeGrupo VARCHAR(50) NOT NULL,
    CONSTRAINT PK_TbGrupo PRIMARY KEY (IdGrupo)
)
GO

CREATE TABLE dbo.TbUsuarioGrupo (
    IdUsuario INT NOT NULL,
    IdGrupo INT NOT NULL,
    CONSTRAINT PK_TbUsuarioGrupo PRIMARY KEY (IdUsuario, IdGrupo),
    CONSTRAINT FK_TbUsuarioGrupo_TbUsuario FOREIGN KEY (IdUsuario) REFERENCES dbo.TbUsuario (IdUsuario),
    CONSTRAINT FK_TbUsuarioGrupo_TbGrupo FOREIGN KEY (IdGrupo) REFERENCES dbo.TbGrupo (IdGrupo)
)
GO

CREATE INDEX IX_TbUsuarioGrupo_IdGrupo ON dbo.TbUsuarioGrupo (IdGrupo)
GO

CREATE TABLE dbo.TbUsuarioCantina (
    IdUsuario INT NOT NULL,
    IdCantina INT NOT NULL,
    CONSTRAINT PK_TbUsuarioCantina PRIMARY KEY (IdUsuario, IdCantina),
    CONSTRAINT FK_TbUsuarioCantina_TbUsuario FOREIGN KEY (IdUsuario) REFERENCES dbo.TbUsuario (IdUsuario),
    CONSTRAINT FK_TbUsuarioCantina_TbCantina FOREIGN KEY (IdCantina) REFERENCES dbo.TbCantina (IdCantina)
)
GO

CREATE INDEX IX_TbUsuarioCantina_IdCantina ON dbo.TbUsuarioCantina (IdCantina)
GO

-- IdFuncionalidade is a number of the program's own list, so it has no parent table.
CREATE TABLE dbo.TbFuncionalidadeGrupo (
    IdFuncionalidade INT NOT NULL,
    IdGrupo INT NOT NULL,
    TipoAcesso SMALLINT NOT NULL,
    CONSTRAINT PK_TbFuncionalidadeGrupo PRIMARY KEY (IdFuncionalidade, IdGrupo),
    CONSTRAINT FK_TbFuncionalidadeGrupo_TbGrupo FOREIGN KEY (IdGrupo) REFERENCES dbo.TbGrupo (IdGrupo),
    CONSTRAINT CK_TbFuncionalidadeGrupo_TipoAcesso CHECK (TipoAcesso BETWEEN 0 AND 2)
)
GO

CREATE INDEX IX_TbFuncionalidadeGrupo_IdGrupo ON dbo.TbFuncionalidadeGrupo (IdGrupo)
GO
