-- Cash registers, openings, movements and their entries.

CREATE TABLE dbo.TbCaixaTipoRecebimento (
    CdTipoRecebimento CHAR(3) NOT NULL,
    NomeTipoRecebimento VARCHAR(20) NOT NULL,
    StAtivo BIT NOT NULL CONSTRAINT DF_TbCaixaTipoRecebimento_StAtivo DEFAULT (1),
    CONSTRAINT PK_TbCaixaTipoRecebimento PRIMARY KEY (CdTipoRecebimento)
)
GO

CREATE TABLE dbo.TbCaixa (
    IdCaixa INT NOT NULL,
    IdCantina INT NOT NULL,
    NomeCaixa VARCHAR(30) NOT NULL,
    StAtivo BIT NOT NULL CONSTRAINT DF_TbCaixa_StAtivo DEFAULT (1),
    CONSTRAINT PK_TbCaixa PRIMARY KEY (IdCaixa),
    CONSTRAINT FK_TbCaixa_TbCantina FOREIGN KEY (IdCantina) REFERENCES dbo.TbCantina (IdCantina)
)
GO

-- Operators allowed to open a register.
CREATE TABLE dbo.TbCaixaUsuario (
    IdCaixa INT NOT NULL,
    IdUsuario INT NOT NULL,
    CONSTRAINT PK_TbCaixaUsuario PRIMARY KEY (IdCaixa, IdUsuario),
    CONSTRAINT FK_TbCaixaUsuario_TbCaixa FOREIGN KEY (IdCaixa) REFERENCES dbo.TbCaixa (IdCaixa),
    CONSTRAINT FK_TbCaixaUsuario_TbUsuario FOREIGN KEY (IdUsuario) REFERENCES dbo.TbUsuario (IdUsuario)
)
GO

CREATE TABLE dbo.TbCaixaAbertura (
    IdCaixaAbertura INT IDENTITY (1, 1) NOT NULL,
    IdCaixa INT NOT NULL,
    DataHoraAbertura DATETIME NOT NULL CONSTRAINT DF_TbCaixaAbertura_DataHoraAbertura DEFAULT (GETDATE()),
    IdUsuarioAbertura INT NULL,
    DataHoraFechamento DATETIME NULL,
    -- The opening this one follows; unique per register, so two workstations opening the same
    -- register at once cannot both succeed.
    IdCaixaAberturaAnterior INT NULL,
    CONSTRAINT PK_TbCaixaAbertura PRIMARY KEY (IdCaixaAbertura),
    CONSTRAINT UQ_TbCaixaAbertura_IdCaixaAberturaAnterior UNIQUE (IdCaixa, IdCaixaAberturaAnterior),
    CONSTRAINT FK_TbCaixaAbertura_TbCaixa FOREIGN KEY (IdCaixa) REFERENCES dbo.TbCaixa (IdCaixa),
    CONSTRAINT FK_TbCaixaAbertura_TbUsuario FOREIGN KEY (IdUsuarioAbertura)
        REFERENCES dbo.TbUsuario (IdUsuario)
)
GO

CREATE INDEX IX_TbCaixaAbertura_IdCaixa ON dbo.TbCaixaAbertura (IdCaixa, DataHoraFechamento)
GO

-- SitEstorno > 0: the movement was reversed by IdCaixaMovimentacaoEstornada's counterpart.
CREATE TABLE dbo.TbCaixaMovimentacao (
    IdCaixaMovimentacao INT IDENTITY (1, 1) NOT NULL,
    IdCaixaAbertura INT NOT NULL,
    DataHoraMovimentacao DATETIME NOT NULL
        CONSTRAINT DF_TbCaixaMovimentacao_DataHoraMovimentacao DEFAULT (GETDATE()),
    Observacao VARCHAR(255) NULL,
    IdCaixaMovimentacaoEstornada INT NULL,
    IdUsuarioEstorno INT NULL,
    IdUsuarioAutorizacaoEstorno INT NULL,
    SitEstorno INT NOT NULL CONSTRAINT DF_TbCaixaMovimentacao_SitEstorno DEFAULT (0),
    CONSTRAINT PK_TbCaixaMovimentacao PRIMARY KEY (IdCaixaMovimentacao),
    CONSTRAINT FK_TbCaixaMovimentacao_TbCaixaAbertura FOREIGN KEY (IdCaixaAbertura)
        REFERENCES dbo.TbCaixaAbertura (IdCaixaAbertura),
    CONSTRAINT FK_TbCaixaMovimentacao_TbCaixaMovimentacao FOREIGN KEY (IdCaixaMovimentacaoEstornada)
        REFERENCES dbo.TbCaixaMovimentacao (IdCaixaMovimentacao),
    CONSTRAINT FK_TbCaixaMovimentacao_TbUsuarioEstorno FOREIGN KEY (IdUsuarioEstorno)
        REFERENCES dbo.TbUsuario (IdUsuario),
    CONSTRAINT FK_TbCaixaMovimentacao_TbUsuarioAutorizacaoEstorno FOREIGN KEY (IdUsuarioAutorizacaoEstorno)
        REFERENCES dbo.TbUsuario (IdUsuario)
)
GO

CREATE INDEX IX_TbCaixaMovimentacao_IdCaixaAbertura ON dbo.TbCaixaMovimentacao (IdCaixaAbertura)
GO

-- Valor is signed: money in positive, change and money paid back negative.
CREATE TABLE dbo.TbCaixaLancamento (
    IdCaixaLancamento INT IDENTITY (1, 1) NOT NULL,
    IdCaixaMovimentacao INT NOT NULL,
    CdCaixaTipoLancamento CHAR(3) NOT NULL,
    CdTipoRecebimento CHAR(3) NOT NULL,
    Valor DECIMAL(12, 2) NOT NULL CONSTRAINT DF_TbCaixaLancamento_Valor DEFAULT (0),
    StLancamentoTroco BIT NOT NULL CONSTRAINT DF_TbCaixaLancamento_StLancamentoTroco DEFAULT (0),
    CHQ_CodigoBanco VARCHAR(3) NULL,
    CHQ_NumeroCheque VARCHAR(10) NULL,
    CHQ_SerieCheque VARCHAR(5) NULL,
    CHQ_DataParaDeposito DATETIME NULL,
    CHQ_NomeTitular VARCHAR(50) NULL,
    CHQ_TelefoneTitular VARCHAR(20) NULL,
    CHQ_CPFCNPJTitular VARCHAR(18) NULL,
    CONSTRAINT PK_TbCaixaLancamento PRIMARY KEY (IdCaixaLancamento),
    CONSTRAINT FK_TbCaixaLancamento_TbCaixaMovimentacao FOREIGN KEY (IdCaixaMovimentacao)
        REFERENCES dbo.TbCaixaMovimentacao (IdCaixaMovimentacao),
    CONSTRAINT FK_TbCaixaLancamento_TbCaixaTipoRecebimento FOREIGN KEY (CdTipoRecebimento)
        REFERENCES dbo.TbCaixaTipoRecebimento (CdTipoRecebimento),
    CONSTRAINT CK_TbCaixaLancamento_CdCaixaTipoLancamento
        CHECK (CdCaixaTipoLancamento IN ('REC', 'RET', 'TRO', 'AJU', 'TRF', 'DEV'))
)
GO

CREATE INDEX IX_TbCaixaLancamento_IdCaixaMovimentacao ON dbo.TbCaixaLancamento (IdCaixaMovimentacao)
GO

-- Balances an opening starts with, per payment type: the closing balances of the register's
-- previous opening, written by SpCaixaEfetuarAbertura. Types without a row start at zero.
CREATE TABLE dbo.TbCaixaAberturaSaldo (
    IdCaixaAbertura INT NOT NULL,
    CdTipoRecebimento CHAR(3) NOT NULL,
    SaldoInicial DECIMAL(12, 2) NOT NULL,
    CONSTRAINT PK_TbCaixaAberturaSaldo PRIMARY KEY (IdCaixaAbertura, CdTipoRecebimento),
    CONSTRAINT FK_TbCaixaAberturaSaldo_TbCaixaAbertura FOREIGN KEY (IdCaixaAbertura)
        REFERENCES dbo.TbCaixaAbertura (IdCaixaAbertura),
    CONSTRAINT FK_TbCaixaAberturaSaldo_TbCaixaTipoRecebimento FOREIGN KEY (CdTipoRecebimento)
        REFERENCES dbo.TbCaixaTipoRecebimento (CdTipoRecebimento)
)
GO
