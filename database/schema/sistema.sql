-- Installation-wide parameters, audit trail, logs, version notes and backup schedule.

-- Exactly one row (written by the seed); the program reads it without a key.
CREATE TABLE dbo.TbParametroGlobal (
    AtualizadorVersaoBD INT NULL,
    AtualizadorArquivoRemotoVersao INT NULL,
    AtualizadorArquivoRemotoURL VARCHAR(250) NULL,
    AtualizadorProxyServidor VARCHAR(100) NULL,
    AtualizadorProxyPorta INT NULL,
    AtualizadorProxyUserName VARCHAR(20) NULL,
    AtualizadorProxySenha VARCHAR(20) NULL,
    NomeViewIntegracao VARCHAR(100) NULL,
    TituloCampoClienteAgrupamento1 VARCHAR(20) NULL,
    TituloCampoClienteAgrupamento2 VARCHAR(20) NULL,
    TituloCampoClienteAgrupamento3 VARCHAR(20) NULL,
    TituloCampoClienteAgrupamento4 VARCHAR(20) NULL,
    TituloCampoClienteAgrupamento5 VARCHAR(20) NULL,
    ValtBackup_ArquivoRemotoVersao INT NULL,
    ValtBackup_ArquivoRemotoURL VARCHAR(250) NULL,
    ValtBackup_PastaDestinoBackup VARCHAR(250) NULL,
    CabecalhoPersonalizado VARCHAR(MAX) NULL,
    LogotipoEsquerda VARBINARY(MAX) NULL,
    LogotipoDireita VARBINARY(MAX) NULL,
    StImprimirComprovantePosEntregaProduto BIT NOT NULL
        CONSTRAINT DF_TbParametroGlobal_StImprimirComprovantePosEntregaProduto DEFAULT (0),
    StAtualizarValorProduto BIT NOT NULL CONSTRAINT DF_TbParametroGlobal_StAtualizarValorProduto DEFAULT (0),
    FormulaCodigoProduto VARCHAR(100) NULL,
    MensagemComprovanteCaixa VARCHAR(250) NULL,
    QtdMinutosAtualizar INT NOT NULL CONSTRAINT DF_TbParametroGlobal_QtdMinutosAtualizar DEFAULT (5),
    EnviarSolicitacaoAlmox INT NOT NULL CONSTRAINT DF_TbParametroGlobal_EnviarSolicitacaoAlmox DEFAULT (2),
    StPermiteCadastroProdutoExistente BIT NOT NULL
        CONSTRAINT DF_TbParametroGlobal_StPermiteCadastroProdutoExistente DEFAULT (0),
    StDevolucaoProdutosDinheiro BIT NOT NULL
        CONSTRAINT DF_TbParametroGlobal_StDevolucaoProdutosDinheiro DEFAULT (0),
    StDevolucaoCreditoSaldoNegativo BIT NOT NULL
        CONSTRAINT DF_TbParametroGlobal_StDevolucaoCreditoSaldoNegativo DEFAULT (0),
    StPermiteEstoqueNegativo BIT NOT NULL CONSTRAINT DF_TbParametroGlobal_StPermiteEstoqueNegativo DEFAULT (0),
    CONSTRAINT CK_TbParametroGlobalQtdMinutosAtualizar CHECK (QtdMinutosAtualizar BETWEEN 0 AND 60),
    CONSTRAINT CK_TbParametroGlobal_EnviarSolicitacaoAlmox CHECK (EnviarSolicitacaoAlmox IN (0, 1, 2))
)
GO

-- Operacao: I insertion, U update, D deletion. IdUsuario NULL: a change made outside the
-- program; it has no foreign key so that rows of deleted operators stay. ChaveDescricao: the
-- audit triggers' readable description of the record at the moment of the change.
CREATE TABLE dbo.TbAuditoria (
    IdAuditoria INT IDENTITY (1, 1) NOT NULL,
    Tabela VARCHAR(50) NOT NULL,
    IdUsuario INT NULL,
    Operacao CHAR(1) NOT NULL,
    ValorChave1 VARCHAR(50) NULL,
    ValorChave2 VARCHAR(50) NULL,
    ValorChave3 VARCHAR(50) NULL,
    ValorChave4 VARCHAR(50) NULL,
    ValorChave5 VARCHAR(50) NULL,
    DescricaoOperacao VARCHAR(MAX) NULL,
    ChaveDescricao VARCHAR(299) NULL,
    DataHora DATETIME NOT NULL CONSTRAINT DF_TbAuditoria_DataHora DEFAULT (GETDATE()),
    CONSTRAINT PK_TbAuditoria PRIMARY KEY (IdAuditoria),
    CONSTRAINT CK_TbAuditoria_Operacao CHECK (Operacao IN ('I', 'U', 'D'))
)
GO

CREATE INDEX IX_TbAuditoria_Tabela ON dbo.TbAuditoria (Tabela, ValorChave1)
GO

CREATE INDEX IX_TbAuditoria_DataHora ON dbo.TbAuditoria (DataHora)
GO

-- Rows with Tabela 'ControleVersao2' mark the version notes an operator has seen
-- (TextoLog holds the version number, digits only).
CREATE TABLE dbo.TbLog (
    IdLog INT IDENTITY (1, 1) NOT NULL,
    IdUsuario INT NULL,
    Tabela VARCHAR(50) NULL,
    TextoLog VARCHAR(1000) NULL,
    StExcluido BIT NOT NULL CONSTRAINT DF_TbLog_StExcluido DEFAULT (0),
    DataHora DATETIME NOT NULL CONSTRAINT DF_TbLog_DataHora DEFAULT (GETDATE()),
    CONSTRAINT PK_TbLog PRIMARY KEY (IdLog)
)
GO

CREATE INDEX IX_TbLog_IdUsuario ON dbo.TbLog (IdUsuario, Tabela)
GO

-- One row; only gives typed columns to a left join of the credit-entry list.
CREATE TABLE dbo.TbCache (
    CampoVarchar50 VARCHAR(50) NULL,
    CampoBit BIT NULL
)
GO

-- Version notes, written outside the program; several rows per version.
CREATE TABLE dbo.TbControleVersao2 (
    IdControleVersao2 INT IDENTITY (1, 1) NOT NULL,
    NumeroVersao INT NOT NULL,
    DataLiberacao DATETIME NULL,
    Modulo VARCHAR(10) NULL,
    StVisivelApenasSuporte BIT NOT NULL CONSTRAINT DF_TbControleVersao2_StVisivelApenasSuporte DEFAULT (0),
    ListaUnidadeVisivel VARCHAR(255) NULL,
    ListaUnidadeNaoVisivel VARCHAR(255) NULL,
    Descricao VARCHAR(MAX) NULL,
    CONSTRAINT PK_TbControleVersao2 PRIMARY KEY (IdControleVersao2)
)
GO

CREATE INDEX IX_TbControleVersao2_NumeroVersao ON dbo.TbControleVersao2 (NumeroVersao)
GO

-- Hora: time of day in minutes. Tipo: C complete, I incremental.
CREATE TABLE dbo.TbBackupAgendamento (
    IdBackupAgendamento INT NOT NULL,
    Hora INT NOT NULL,
    Tipo CHAR(1) NOT NULL CONSTRAINT DF_TbBackupAgendamento_Tipo DEFAULT ('C'),
    StDiaSEG BIT NOT NULL CONSTRAINT DF_TbBackupAgendamento_StDiaSEG DEFAULT (0),
    StDiaTER BIT NOT NULL CONSTRAINT DF_TbBackupAgendamento_StDiaTER DEFAULT (0),
    StDiaQUA BIT NOT NULL CONSTRAINT DF_TbBackupAgendamento_StDiaQUA DEFAULT (0),
    StDiaQUI BIT NOT NULL CONSTRAINT DF_TbBackupAgendamento_StDiaQUI DEFAULT (0),
    StDiaSEX BIT NOT NULL CONSTRAINT DF_TbBackupAgendamento_StDiaSEX DEFAULT (0),
    StDiaSAB BIT NOT NULL CONSTRAINT DF_TbBackupAgendamento_StDiaSAB DEFAULT (0),
    StDiaDOM BIT NOT NULL CONSTRAINT DF_TbBackupAgendamento_StDiaDOM DEFAULT (0),
    CONSTRAINT PK_TbBackupAgendamento PRIMARY KEY (IdBackupAgendamento),
    CONSTRAINT CK_TbBackupAgendamento_Tipo CHECK (Tipo IN ('C', 'I'))
)
GO
