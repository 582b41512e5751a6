-- Customers, customer types, rotating cards and prepaid accounts.

CREATE TABLE dbo.TbClienteTipo (
    IdClienteTipo INT NOT NULL,
    NomeClienteTipo VARCHAR(30) NOT NULL,
    ValorMaximoConsumoDiario DECIMAL(12, 2) NOT NULL
        CONSTRAINT DF_TbClienteTipo_ValorMaximoConsumoDiario DEFAULT (0),
    ValorMaximoNegativoPermitido DECIMAL(12, 2) NOT NULL
        CONSTRAINT DF_TbClienteTipo_ValorMaximoNegativoPermitido DEFAULT (0),
    CONSTRAINT PK_TbClienteTipo PRIMARY KEY (IdClienteTipo),
    CONSTRAINT CK_TbClienteTipo_ValorMaximoNegativoPermitido CHECK (ValorMaximoNegativoPermitido >= 0)
)
GO

-- Customer-level data of every customer, registered here or integrated.
-- ChaveCliente is the key vwCliente shows: 'R' + TbClienteNaoIntegrado.ChaveCliente for
-- customers registered here, the academic system's key for integrated ones.
CREATE TABLE dbo.TbCliente (
    IdCliente INT IDENTITY (1, 1) NOT NULL,
    ChaveCliente VARCHAR(21) NULL,
    IdClienteTipo INT NULL,
    ValorMaximoConsumoDiario DECIMAL(12, 2) NULL,
    ValorMaximoNegativoPermitido DECIMAL(12, 2) NULL,
    NumeroCartaoPermanente INT NULL,
    PercentualDescontoAutomatico DECIMAL(5, 2) NULL,
    Observacoes VARCHAR(MAX) NULL,
    CampoAgrupamento1 VARCHAR(100) NULL,
    CampoAgrupamento2 VARCHAR(100) NULL,
    CampoAgrupamento3 VARCHAR(100) NULL,
    CampoAgrupamento4 VARCHAR(100) NULL,
    CampoAgrupamento5 VARCHAR(100) NULL,
    StAtivo BIT NOT NULL CONSTRAINT DF_TbCliente_StAtivo DEFAULT (1),
    CONSTRAINT PK_TbCliente PRIMARY KEY (IdCliente),
    CONSTRAINT FK_TbCliente_TbClienteTipo FOREIGN KEY (IdClienteTipo)
        REFERENCES dbo.TbClienteTipo (IdClienteTipo),
    CONSTRAINT CK_TbCliente_PercentualDescontoAutomatico
        CHECK (PercentualDescontoAutomatico BETWEEN 0 AND 100)
)
GO

CREATE INDEX IX_TbCliente_ChaveCliente ON dbo.TbCliente (ChaveCliente)
GO

CREATE INDEX IX_TbCliente_NumeroCartaoPermanente ON dbo.TbCliente (NumeroCartaoPermanente)
GO

-- Personal data and photo of the customers registered here (not integrated).
-- Senha holds the program's cipher (20 hexadecimal digits) or the kiosk's MD5 form (32).
CREATE TABLE dbo.TbClienteNaoIntegrado (
    ChaveCliente INT IDENTITY (1, 1) NOT NULL,
    IdCliente INT NOT NULL,
    NomeCliente VARCHAR(50) NOT NULL,
    Login VARCHAR(15) NULL,
    Senha VARCHAR(32) NULL,
    Sexo CHAR(1) NULL,
    DataNascimento DATETIME NULL,
    RG VARCHAR(20) NULL,
    Email VARCHAR(40) NULL,
    Fone VARCHAR(20) NULL,
    Celular VARCHAR(20) NULL,
    Logradouro VARCHAR(50) NULL,
    Complemento VARCHAR(30) NULL,
    Bairro VARCHAR(40) NULL,
    Cidade VARCHAR(40) NULL,
    UF CHAR(2) NULL,
    Cep VARCHAR(9) NULL,
    Foto VARBINARY(MAX) NULL,
    CONSTRAINT PK_TbClienteNaoIntegrado PRIMARY KEY (ChaveCliente),
    CONSTRAINT UQ_TbClienteNaoIntegrado_IdCliente UNIQUE (IdCliente),
    CONSTRAINT FK_TbClienteNaoIntegrado_TbCliente FOREIGN KEY (IdCliente)
        REFERENCES dbo.TbCliente (IdCliente)
)
GO

CREATE INDEX IX_TbClienteNaoIntegrado_Login ON dbo.TbClienteNaoIntegrado (Login)
GO

-- Card 0 stands for the sale without a card.
CREATE TABLE dbo.TbCartaoRotativo (
    NumeroCartaoRotativo INT NOT NULL,
    IdClienteVinculado INT NULL,
    CONSTRAINT PK_TbCartaoRotativo PRIMARY KEY (NumeroCartaoRotativo),
    CONSTRAINT FK_TbCartaoRotativo_TbCliente FOREIGN KEY (IdClienteVinculado)
        REFERENCES dbo.TbCliente (IdCliente)
)
GO

CREATE INDEX IX_TbCartaoRotativo_IdClienteVinculado ON dbo.TbCartaoRotativo (IdClienteVinculado)
GO

-- Prepaid accounts: one per customer, or one of a rotating card (card 0: direct sale).
-- Balances change only through the server's procedures.
CREATE TABLE dbo.TbConta (
    IdConta INT IDENTITY (1, 1) NOT NULL,
    IdCliente INT NULL,
    NumeroCartaoRotativo INT NULL,
    SaldoAtual DECIMAL(12, 2) NOT NULL CONSTRAINT DF_TbConta_SaldoAtual DEFAULT (0),
    CONSTRAINT PK_TbConta PRIMARY KEY (IdConta),
    CONSTRAINT FK_TbConta_TbCliente FOREIGN KEY (IdCliente) REFERENCES dbo.TbCliente (IdCliente),
    CONSTRAINT FK_TbConta_TbCartaoRotativo FOREIGN KEY (NumeroCartaoRotativo)
        REFERENCES dbo.TbCartaoRotativo (NumeroCartaoRotativo)
)
GO

CREATE INDEX IX_TbConta_IdCliente ON dbo.TbConta (IdCliente)
GO

CREATE INDEX IX_TbConta_NumeroCartaoRotativo ON dbo.TbConta (NumeroCartaoRotativo)
GO

-- The people of the academic integration view, as dbo.SpCliente @StAtualizaClienteOrbe = 1 last
-- copied them (the view's name is a parameter, so vwCliente reads this copy).
CREATE TABLE dbo.TbClienteIntegracao (
    ChaveCliente VARCHAR(20) NOT NULL,
    NomeCliente VARCHAR(50) NOT NULL,
    Login VARCHAR(15) NULL,
    Senha VARCHAR(32) NULL,
    Sexo CHAR(1) NULL,
    DataNascimento DATETIME NULL,
    RG VARCHAR(20) NULL,
    Email VARCHAR(40) NULL,
    Fone VARCHAR(20) NULL,
    Celular VARCHAR(20) NULL,
    Logradouro VARCHAR(50) NULL,
    Complemento VARCHAR(30) NULL,
    Bairro VARCHAR(40) NULL,
    Cidade VARCHAR(40) NULL,
    UF CHAR(2) NULL,
    Cep VARCHAR(9) NULL,
    CampoAgrupamento1 VARCHAR(100) NULL,
    CampoAgrupamento2 VARCHAR(100) NULL,
    CampoAgrupamento3 VARCHAR(100) NULL,
    CampoAgrupamento4 VARCHAR(100) NULL,
    CampoAgrupamento5 VARCHAR(100) NULL,
    CONSTRAINT PK_TbClienteIntegracao PRIMARY KEY (ChaveCliente)
)
GO
