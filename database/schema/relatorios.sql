-- Stored reports, their links to the program's screens, and custom texts.

-- CdRelatorio is assigned by the server when a report is inserted without one.
CREATE TABLE dbo.TbRelatorio (
    IdRelatorio INT NOT NULL,
    CdRelatorio VARCHAR(40) NULL,
    NomeRelatorio VARCHAR(100) NULL,
    Formato CHAR(3) NULL,
    Conteudo VARBINARY(MAX) NULL,
    StModelo BIT NOT NULL CONSTRAINT DF_TbRelatorio_StModelo DEFAULT (0),
    Modulo CHAR(3) NULL,
    Versao CHAR(7) NULL,
    ListaUnidadeVisivel VARCHAR(1000) NULL,
    ListaUnidadeNaoVisivel VARCHAR(1000) NULL,
    ListaCategoria VARCHAR(1000) NULL,
    DataRelatorio DATETIME NULL CONSTRAINT DF_TbRelatorio_DataRelatorio DEFAULT (GETDATE()),
    CONSTRAINT PK_TbRelatorio PRIMARY KEY (IdRelatorio),
    CONSTRAINT UQ_TbRelatorio_CdRelatorio UNIQUE (CdRelatorio)
)
GO

-- IdFuncionalidade is a number of the program's own list.
CREATE TABLE dbo.TbRelatorioFuncionalidade (
    IdRelatorio INT NOT NULL,
    IdFuncionalidade INT NOT NULL,
    CONSTRAINT PK_TbRelatorioFuncionalidade PRIMARY KEY (IdRelatorio, IdFuncionalidade),
    CONSTRAINT FK_TbRelatorioFuncionalidade_TbRelatorio FOREIGN KEY (IdRelatorio)
        REFERENCES dbo.TbRelatorio (IdRelatorio)
)
GO

-- IdCantina NULL: the text belongs to every canteen.
CREATE TABLE dbo.TbTextoPersonalizado (
    IdTextoPersonalizado INT NOT NULL,
    TipoTexto VARCHAR(30) NOT NULL,
    Titulo VARCHAR(100) NOT NULL,
    Conteudo VARCHAR(MAX) NOT NULL,
    Descricao VARCHAR(100) NULL,
    IdCantina INT NULL,
    StModelo BIT NOT NULL CONSTRAINT DF_TbTextoPersonalizado_StModelo DEFAULT (0),
    StAtivo BIT NOT NULL CONSTRAINT DF_TbTextoPersonalizado_StAtivo DEFAULT (1),
    CONSTRAINT PK_TbTextoPersonalizado PRIMARY KEY (IdTextoPersonalizado),
    CONSTRAINT FK_TbTextoPersonalizado_TbCantina FOREIGN KEY (IdCantina)
        REFERENCES dbo.TbCantina (IdCantina)
)
GO
