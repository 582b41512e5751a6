-- Material requisitions to the warehouse.

-- Situacao: ABE open, PEN sent (numbered by the server), CAN cancelled, ENT delivered, CON concluded.
CREATE TABLE dbo.TbRequisicao (
    IdRequisicao INT NOT NULL,
    NumeroRequisicao INT NULL,
    DataHoraRequisicao DATETIME NOT NULL CONSTRAINT DF_TbRequisicao_DataHoraRequisicao DEFAULT (GETDATE()),
    IdClienteRequisitante INT NOT NULL,
    IdSetorRequisitante INT NOT NULL,
    Justificativa VARCHAR(500) NULL,
    IdClienteRecebimento INT NULL,
    DataHoraRecebimento DATETIME NULL,
    Situacao CHAR(3) NOT NULL CONSTRAINT DF_TbRequisicao_Situacao DEFAULT ('ABE'),
    IdUsuarioAtivo INT NULL,
    IdUsuario_ConclusaoRequisicao INT NULL,
    CONSTRAINT PK_TbRequisicao PRIMARY KEY (IdRequisicao),
    CONSTRAINT FK_TbRequisicao_TbClienteRequisitante FOREIGN KEY (IdClienteRequisitante)
        REFERENCES dbo.TbCliente (IdCliente),
    CONSTRAINT FK_TbRequisicao_TbClienteTipo FOREIGN KEY (IdSetorRequisitante)
        REFERENCES dbo.TbClienteTipo (IdClienteTipo),
    CONSTRAINT FK_TbRequisicao_TbClienteRecebimento FOREIGN KEY (IdClienteRecebimento)
        REFERENCES dbo.TbCliente (IdCliente),
    CONSTRAINT FK_TbRequisicao_TbUsuarioAtivo FOREIGN KEY (IdUsuarioAtivo)
        REFERENCES dbo.TbUsuario (IdUsuario),
    CONSTRAINT FK_TbRequisicao_TbUsuarioConclusao FOREIGN KEY (IdUsuario_ConclusaoRequisicao)
        REFERENCES dbo.TbUsuario (IdUsuario),
    CONSTRAINT CK_TbRequisicao_Situacao CHECK (Situacao IN ('ABE', 'PEN', 'CAN', 'ENT', 'CON'))
)
GO

CREATE INDEX IX_TbRequisicao_NumeroRequisicao ON dbo.TbRequisicao (NumeroRequisicao)
GO

CREATE TABLE dbo.TbRequisicaoItem (
    IdRequisicaoItem INT NOT NULL,
    IdRequisicao INT NOT NULL,
    IdProduto INT NOT NULL,
    QuantidadeSolicitada DECIMAL(18, 4) NOT NULL,
    QuantidadeAtendida DECIMAL(18, 4) NULL,
    ValorProduto DECIMAL(12, 2) NULL,
    IdCantina INT NULL,
    CONSTRAINT PK_TbRequisicaoItem PRIMARY KEY (IdRequisicaoItem),
    CONSTRAINT FK_TbRequisicaoItem_TbRequisicao FOREIGN KEY (IdRequisicao)
        REFERENCES dbo.TbRequisicao (IdRequisicao),
    CONSTRAINT FK_TbRequisicaoItem_TbProduto FOREIGN KEY (IdProduto) REFERENCES dbo.TbProduto (IdProduto),
    CONSTRAINT FK_TbRequisicaoItem_TbCantina FOREIGN KEY (IdCantina) REFERENCES dbo.TbCantina (IdCantina),
    CONSTRAINT CK_TbRequisicaoItem_QuantidadeSolicitada CHECK (QuantidadeSolicitada >= 0)
)
GO

CREATE INDEX IX_TbRequisicaoItem_IdRequisicao ON dbo.TbRequisicaoItem (IdRequisicao)
GO

CREATE INDEX IX_TbRequisicaoItem_IdProduto ON dbo.TbRequisicaoItem (IdProduto)
GO
