-- Suppliers, products, stock per canteen, recipes and stock movements.

CREATE TABLE dbo.TbFornecedor (
    IdFornecedor INT NOT NULL,
    NomeFornecedor VARCHAR(100) NOT NULL,
    Logradouro VARCHAR(80) NULL,
    Numero VARCHAR(15) NULL,
    Complemento VARCHAR(15) NULL,
    Bairro VARCHAR(40) NULL,
    Cidade VARCHAR(40) NULL,
    Estado CHAR(2) NULL,
    CEP VARCHAR(9) NULL,
    Telefone VARCHAR(20) NULL,
    Fax VARCHAR(20) NULL,
    CPFCNPJ VARCHAR(18) NULL,
    InscricaoEstadual VARCHAR(20) NULL,
    Contato VARCHAR(200) NULL,
    Email VARCHAR(100) NULL,
    Celular VARCHAR(20) NULL,
    CONSTRAINT PK_TbFornecedor PRIMARY KEY (IdFornecedor)
)
GO

CREATE TABLE dbo.TbProdutoGrupo (
    IdProdutoGrupo INT NOT NULL,
    NomeProdutoGrupo VARCHAR(40) NULL,
    CONSTRAINT PK_TbProdutoGrupo PRIMARY KEY (IdProdutoGrupo)
)
GO

-- TipoProduto: ING ingredient, FIN final, PRE prepared in the canteen, COM combo.
CREATE TABLE dbo.TbProduto (
    IdProduto INT IDENTITY (1, 1) NOT NULL,
    CodigoProduto VARCHAR(15) NULL,
    NomeProduto VARCHAR(50) NOT NULL,
    TipoProduto CHAR(3) NOT NULL,
    ValorPrecoVenda DECIMAL(12, 2) NULL CONSTRAINT DF_TbProduto_ValorPrecoVenda DEFAULT (0),
    DescricaoUnidade VARCHAR(50) NULL,
    DescricaoPreparoReceita VARCHAR(MAX) NULL,
    StAtivo BIT NOT NULL CONSTRAINT DF_TbProduto_StAtivo DEFAULT (1),
    StProdutoRefeicao BIT NOT NULL CONSTRAINT DF_TbProduto_StProdutoRefeicao DEFAULT (0),
    StExibirAutoAtendimento BIT NOT NULL CONSTRAINT DF_TbProduto_StExibirAutoAtendimento DEFAULT (0),
    IdProdutoGrupo INT NULL,
    IdFornecedor INT NULL,
    CONSTRAINT PK_TbProduto PRIMARY KEY (IdProduto),
    CONSTRAINT FK_TbProduto_TbProdutoGrupo FOREIGN KEY (IdProdutoGrupo)
        REFERENCES dbo.TbProdutoGrupo (IdProdutoGrupo),
    CONSTRAINT FK_TbProduto_TbFornecedor FOREIGN KEY (IdFornecedor)
        REFERENCES dbo.TbFornecedor (IdFornecedor),
    CONSTRAINT CK_TbProduto_TipoProduto CHECK (TipoProduto IN ('ING', 'FIN', 'PRE', 'COM'))
)
GO

CREATE INDEX IX_TbProduto_CodigoProduto ON dbo.TbProduto (CodigoProduto)
GO

CREATE INDEX IX_TbProduto_NomeProduto ON dbo.TbProduto (NomeProduto)
GO

-- Stock rows are created by the server when stock first moves.
CREATE TABLE dbo.TbProdutoEstoque (
    IdProduto INT NOT NULL,
    IdCantina INT NOT NULL,
    QtdeEstoque DECIMAL(18, 4) NOT NULL CONSTRAINT DF_TbProdutoEstoque_QtdeEstoque DEFAULT (0),
    QtdeEstoqueMinimo DECIMAL(18, 4) NULL,
    CONSTRAINT PK_TbProdutoEstoque PRIMARY KEY (IdProduto, IdCantina),
    CONSTRAINT FK_TbProdutoEstoque_TbProduto FOREIGN KEY (IdProduto) REFERENCES dbo.TbProduto (IdProduto),
    CONSTRAINT FK_TbProdutoEstoque_TbCantina FOREIGN KEY (IdCantina) REFERENCES dbo.TbCantina (IdCantina)
)
GO

CREATE INDEX IX_TbProdutoEstoque_IdCantina ON dbo.TbProdutoEstoque (IdCantina)
GO

-- One line per ingredient (IdProduto) of a prepared product (IdProdutoPreparado).
CREATE TABLE dbo.TbProdutoReceita (
    IdProdutoPreparado INT NOT NULL,
    IdProduto INT NOT NULL,
    QtdeUtilizada DECIMAL(18, 4) NOT NULL,
    Comentario VARCHAR(500) NULL,
    CONSTRAINT PK_TbProdutoReceita PRIMARY KEY (IdProdutoPreparado, IdProduto),
    CONSTRAINT FK_TbProdutoReceita_TbProduto FOREIGN KEY (IdProduto) REFERENCES dbo.TbProduto (IdProduto),
    CONSTRAINT FK_TbProdutoReceita_TbProdutoPreparado FOREIGN KEY (IdProdutoPreparado)
        REFERENCES dbo.TbProduto (IdProduto)
)
GO

CREATE INDEX IX_TbProdutoReceita_IdProduto ON dbo.TbProdutoReceita (IdProduto)
GO

CREATE TABLE dbo.TbTipoAjusteEstoque (
    IdTipoAjusteEstoque INT NOT NULL,
    Descricao VARCHAR(40) NOT NULL,
    CONSTRAINT PK_TbTipoAjusteEstoque PRIMARY KEY (IdTipoAjusteEstoque)
)
GO

-- TipoMovimentacao: ENT entry (needs the supplier), TRF transfer (needs the destination),
-- AJU adjustment, DEV return.
CREATE TABLE dbo.TbProdutoMovimentacao (
    IdProdutoMovimentacao INT NOT NULL,
    IdCantina INT NOT NULL,
    Datahora DATETIME NOT NULL CONSTRAINT DF_TbProdutoMovimentacao_Datahora DEFAULT (GETDATE()),
    IdUsuario INT NOT NULL,
    Comentario VARCHAR(250) NULL,
    StMovimentacaoConcluida BIT NOT NULL
        CONSTRAINT DF_TbProdutoMovimentacao_StMovimentacaoConcluida DEFAULT (0),
    TipoMovimentacao CHAR(3) NOT NULL,
    Entrada_IdFornecedor INT NULL,
    Transf_IdCantinaDestino INT NULL,
    IdCaixaMovimentacao INT NULL,
    Observacoes VARCHAR(3000) NULL,
    DataNotaFiscal DATETIME NULL,
    CONSTRAINT PK_TbProdutoMovimentacao PRIMARY KEY (IdProdutoMovimentacao),
    CONSTRAINT FK_TbProdutoMovimentacao_TbCantina FOREIGN KEY (IdCantina)
        REFERENCES dbo.TbCantina (IdCantina),
    CONSTRAINT FK_TbProdutoMovimentacao_TbUsuario FOREIGN KEY (IdUsuario)
        REFERENCES dbo.TbUsuario (IdUsuario),
    CONSTRAINT FK_TbProdutoMovimentacao_TbFornecedor FOREIGN KEY (Entrada_IdFornecedor)
        REFERENCES dbo.TbFornecedor (IdFornecedor),
    CONSTRAINT FK_TbProdutoMovimentacao_TbCantinaDestino FOREIGN KEY (Transf_IdCantinaDestino)
        REFERENCES dbo.TbCantina (IdCantina),
    CONSTRAINT FK_TbProdutoMovimentacao_TbCaixaMovimentacao FOREIGN KEY (IdCaixaMovimentacao)
        REFERENCES dbo.TbCaixaMovimentacao (IdCaixaMovimentacao),
    CONSTRAINT CK_TbProdutoMovimentacao_TipoMovimentacao CHECK (
        TipoMovimentacao IN ('ENT', 'TRF', 'AJU', 'DEV')
        AND (TipoMovimentacao <> 'ENT' OR Entrada_IdFornecedor IS NOT NULL)
        AND (TipoMovimentacao <> 'TRF' OR Transf_IdCantinaDestino IS NOT NULL)
    )
)
GO

CREATE INDEX IX_TbProdutoMovimentacao_IdCantina ON dbo.TbProdutoMovimentacao (IdCantina, Datahora)
GO

-- Quantidade is signed for adjustments.
CREATE TABLE dbo.TbProdutoMovimentacaoItem (
    IdProdutoMovimentacaoItem INT NOT NULL,
    IdProdutoMovimentacao INT NOT NULL,
    IdProduto INT NOT NULL,
    Quantidade DECIMAL(18, 4) NOT NULL,
    Entrada_Devolucao_ValorUnitario DECIMAL(18, 4) NULL,
    Ajuste_IdTipoAjusteEstoque INT NULL,
    CONSTRAINT PK_TbProdutoMovimentacaoItem PRIMARY KEY (IdProdutoMovimentacaoItem),
    CONSTRAINT FK_TbProdutoMovimentacaoItem_TbProdutoMovimentacao FOREIGN KEY (IdProdutoMovimentacao)
        REFERENCES dbo.TbProdutoMovimentacao (IdProdutoMovimentacao),
    CONSTRAINT FK_TbProdutoMovimentacaoItem_TbProduto FOREIGN KEY (IdProduto)
        REFERENCES dbo.TbProduto (IdProduto),
    CONSTRAINT FK_TbProdutoMovimentacaoItem_TbTipoAjusteEstoque FOREIGN KEY (Ajuste_IdTipoAjusteEstoque)
        REFERENCES dbo.TbTipoAjusteEstoque (IdTipoAjusteEstoque)
)
GO

CREATE INDEX IX_TbProdutoMovimentacaoItem_IdProdutoMovimentacao
ON dbo.TbProdutoMovimentacaoItem (IdProdutoMovimentacao)
GO

CREATE INDEX IX_TbProdutoMovimentacaoItem_IdProduto ON dbo.TbProdutoMovimentacaoItem (IdProduto)
GO
