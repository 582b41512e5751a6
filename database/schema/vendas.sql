-- Sales, credit entries, customer orders and kiosk orders.

-- IdCaixaMovimentacao is NULL when no cash movement paid the sale.
CREATE TABLE dbo.TbLancamentoConsumo (
    IdLancamentoConsumo INT IDENTITY (1, 1) NOT NULL,
    IdConta INT NULL,
    DataHoraConsumo DATETIME NOT NULL CONSTRAINT DF_TbLancamentoConsumo_DataHoraConsumo DEFAULT (GETDATE()),
    IdCantina INT NOT NULL,
    NumeroCartaoUtilizado INT NULL,
    IdUsuarioAtendente INT NULL,
    IdCaixaMovimentacao INT NULL,
    ValorDesconto DECIMAL(12, 2) NOT NULL CONSTRAINT DF_TbLancamentoConsumo_ValorDesconto DEFAULT (0),
    Observacao VARCHAR(8000) NULL,
    CONSTRAINT PK_TbLancamentoConsumo PRIMARY KEY (IdLancamentoConsumo),
    CONSTRAINT FK_TbLancamentoConsumo_TbConta FOREIGN KEY (IdConta) REFERENCES dbo.TbConta (IdConta),
    CONSTRAINT FK_TbLancamentoConsumo_TbCantina FOREIGN KEY (IdCantina) REFERENCES dbo.TbCantina (IdCantina),
    CONSTRAINT FK_TbLancamentoConsumo_TbUsuario FOREIGN KEY (IdUsuarioAtendente)
        REFERENCES dbo.TbUsuario (IdUsuario),
    CONSTRAINT FK_TbLancamentoConsumo_TbCaixaMovimentacao FOREIGN KEY (IdCaixaMovimentacao)
        REFERENCES dbo.TbCaixaMovimentacao (IdCaixaMovimentacao)
)
GO

CREATE INDEX IX_TbLancamentoConsumo_IdConta ON dbo.TbLancamentoConsumo (IdConta)
GO

CREATE INDEX IX_TbLancamentoConsumo_IdCaixaMovimentacao ON dbo.TbLancamentoConsumo (IdCaixaMovimentacao)
GO

CREATE INDEX IX_TbLancamentoConsumo_IdCantina ON dbo.TbLancamentoConsumo (IdCantina, DataHoraConsumo)
GO

-- IdPedido: the customer order (TbPedido) this item delivered.
CREATE TABLE dbo.TbLancamentoConsumoItem (
    IdLancamentoConsumoItem INT IDENTITY (1, 1) NOT NULL,
    IdLancamentoConsumo INT NOT NULL,
    IdProduto INT NOT NULL,
    Quantidade DECIMAL(18, 4) NOT NULL,
    PrecoUnitario DECIMAL(12, 2) NULL,
    IdPedido INT NULL,
    CONSTRAINT PK_TbLancamentoConsumoItem PRIMARY KEY (IdLancamentoConsumoItem),
    CONSTRAINT FK_TbLancamentoConsumoItem_TbLancamentoConsumo FOREIGN KEY (IdLancamentoConsumo)
        REFERENCES dbo.TbLancamentoConsumo (IdLancamentoConsumo),
    CONSTRAINT FK_TbLancamentoConsumoItem_TbProduto FOREIGN KEY (IdProduto)
        REFERENCES dbo.TbProduto (IdProduto)
)
GO

CREATE INDEX IX_TbLancamentoConsumoItem_IdLancamentoConsumo
ON dbo.TbLancamentoConsumoItem (IdLancamentoConsumo)
GO

CREATE INDEX IX_TbLancamentoConsumoItem_IdProduto ON dbo.TbLancamentoConsumoItem (IdProduto)
GO

-- Valor is signed: credit > 0, debit < 0.
CREATE TABLE dbo.TbLancamentoCredito (
    IdLancamentoCredito INT IDENTITY (1, 1) NOT NULL,
    IdConta INT NOT NULL,
    IdCaixaMovimentacao INT NULL,
    IdLancamentoConsumo INT NULL,
    IdProdutoMovimentacao INT NULL,
    IdUsuarioDevolucaoCredito INT NULL,
    Valor DECIMAL(12, 2) NOT NULL,
    Observacao VARCHAR(MAX) NULL,
    DataHoraLancamento DATETIME NOT NULL
        CONSTRAINT DF_TbLancamentoCredito_DataHoraLancamento DEFAULT (GETDATE()),
    CONSTRAINT PK_TbLancamentoCredito PRIMARY KEY (IdLancamentoCredito),
    CONSTRAINT FK_TbLancamentoCredito_TbConta FOREIGN KEY (IdConta) REFERENCES dbo.TbConta (IdConta),
    CONSTRAINT FK_TbLancamentoCredito_TbCaixaMovimentacao FOREIGN KEY (IdCaixaMovimentacao)
        REFERENCES dbo.TbCaixaMovimentacao (IdCaixaMovimentacao),
    CONSTRAINT FK_TbLancamentoCredito_TbLancamentoConsumo FOREIGN KEY (IdLancamentoConsumo)
        REFERENCES dbo.TbLancamentoConsumo (IdLancamentoConsumo),
    CONSTRAINT FK_TbLancamentoCredito_TbProdutoMovimentacao FOREIGN KEY (IdProdutoMovimentacao)
        REFERENCES dbo.TbProdutoMovimentacao (IdProdutoMovimentacao),
    CONSTRAINT FK_TbLancamentoCredito_TbUsuario FOREIGN KEY (IdUsuarioDevolucaoCredito)
        REFERENCES dbo.TbUsuario (IdUsuario)
)
GO

CREATE INDEX IX_TbLancamentoCredito_IdConta ON dbo.TbLancamentoCredito (IdConta)
GO

CREATE INDEX IX_TbLancamentoCredito_IdCaixaMovimentacao ON dbo.TbLancamentoCredito (IdCaixaMovimentacao)
GO

CREATE INDEX IX_TbLancamentoCredito_IdLancamentoConsumo ON dbo.TbLancamentoCredito (IdLancamentoConsumo)
GO

-- One row per order and product; IdPedido is shared by the rows of one order.
CREATE TABLE dbo.TbPedido (
    IdPedido INT NOT NULL,
    IdCliente INT NOT NULL,
    IdProduto INT NOT NULL,
    QuantidadeSolicitada DECIMAL(18, 4) NOT NULL,
    StEntregue BIT NOT NULL CONSTRAINT DF_TbPedido_StEntregue DEFAULT (0),
    CONSTRAINT PK_TbPedido PRIMARY KEY (IdPedido, IdProduto),
    CONSTRAINT FK_TbPedido_TbCliente FOREIGN KEY (IdCliente) REFERENCES dbo.TbCliente (IdCliente),
    CONSTRAINT FK_TbPedido_TbProduto FOREIGN KEY (IdProduto) REFERENCES dbo.TbProduto (IdProduto)
)
GO

CREATE INDEX IX_TbPedido_IdCliente ON dbo.TbPedido (IdCliente, StEntregue)
GO

CREATE INDEX IX_TbPedido_IdProduto ON dbo.TbPedido (IdProduto)
GO

-- Situacao: P pending (set at creation), E delivered, C cancelled.
CREATE TABLE dbo.TbPedidoAutoatendimento (
    IdPedidoAutoatendimento INT IDENTITY (1, 1) NOT NULL,
    DataHora DATETIME NOT NULL CONSTRAINT DF_TbPedidoAutoatendimento_DataHora DEFAULT (GETDATE()),
    IdCliente INT NOT NULL,
    Situacao CHAR(1) NOT NULL CONSTRAINT DF_TbPedidoAutoatendimento_Situacao DEFAULT ('P'),
    MotivoReimpressao VARCHAR(8000) NULL,
    MotivoCancelamento VARCHAR(8000) NULL,
    DataHoraEntrega DATETIME NULL,
    NumeroCartaoUtilizado INT NULL,
    ValorDesconto DECIMAL(12, 2) NOT NULL CONSTRAINT DF_TbPedidoAutoatendimento_ValorDesconto DEFAULT (0),
    Observacao VARCHAR(8000) NULL,
    CONSTRAINT PK_TbPedidoAutoatendimento PRIMARY KEY (IdPedidoAutoatendimento),
    CONSTRAINT FK_TbPedidoAutoatendimento_TbCliente FOREIGN KEY (IdCliente)
        REFERENCES dbo.TbCliente (IdCliente),
    CONSTRAINT CK_TbPedidoAutoatendimento_Situacao CHECK (Situacao IN ('P', 'E', 'C'))
)
GO

CREATE INDEX IX_TbPedidoAutoatendimento_DataHora ON dbo.TbPedidoAutoatendimento (DataHora)
GO

CREATE TABLE dbo.TbPedidoAutoatendimentoProduto (
    IdPedidoAutoatendimentoProduto INT IDENTITY (1, 1) NOT NULL,
    IdPedidoAutoatendimento INT NOT NULL,
    IdProduto INT NOT NULL,
    Quantidade DECIMAL(18, 4) NOT NULL,
    PrecoUnitario DECIMAL(12, 2) NOT NULL,
    CONSTRAINT PK_TbPedidoAutoatendimentoProduto PRIMARY KEY (IdPedidoAutoatendimentoProduto),
    CONSTRAINT FK_TbPedidoAutoatendimentoProduto_TbPedidoAutoatendimento FOREIGN KEY (IdPedidoAutoatendimento)
        REFERENCES dbo.TbPedidoAutoatendimento (IdPedidoAutoatendimento),
    CONSTRAINT FK_TbPedidoAutoatendimentoProduto_TbProduto FOREIGN KEY (IdProduto)
        REFERENCES dbo.TbProduto (IdProduto)
)
GO

CREATE INDEX IX_TbPedidoAutoatendimentoProduto_IdPedidoAutoatendimento
ON dbo.TbPedidoAutoatendimentoProduto (IdPedidoAutoatendimento)
GO
