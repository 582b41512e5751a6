-- Audit of the tables whose changes the program shows per record: one row in TbAuditoria per
-- changed row, with the acting operator of the connection (#TempTable; none when it is
-- missing or empty, i.e. the change came from outside the program), the record's keys in
-- the positions the program searches, and a readable description of the record as it was
-- at that moment (ChaveDescricao), so that deleted records stay readable.

CREATE TRIGGER dbo.TgCliente_Auditoria ON dbo.TbCliente
AFTER INSERT, UPDATE, DELETE
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @IdUsuario INT
    DECLARE @Operacao CHAR(1)
    DECLARE @Descricao VARCHAR(30)

    IF EXISTS (SELECT 1 FROM deleted)
        SELECT @Operacao = 'U', @Descricao = 'Registro alterado.'
    ELSE
        SELECT @Operacao = 'I', @Descricao = 'Registro incluído.'

    IF OBJECT_ID('tempdb..#TempTable') IS NOT NULL
        SELECT @IdUsuario = MAX(IdUsuario) FROM #TempTable

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbCliente', @IdUsuario, @Operacao, CAST(i.IdCliente AS VARCHAR(50)),
        @Descricao
        + ' ' + 'Ativo: ' + CAST(i.StAtivo AS VARCHAR(1)) + ISNULL(', cartão: ' + CAST(i.NumeroCartaoPermanente AS VARCHAR(20)), ''),
        CAST(
            'Cliente ' + CAST(i.IdCliente AS VARCHAR(50))
            + ISNULL(' - ' + (SELECT cni.NomeCliente FROM dbo.TbClienteNaoIntegrado AS cni WHERE cni.IdCliente = i.IdCliente), '')
            AS VARCHAR(299)
        )
    FROM inserted AS i

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbCliente', @IdUsuario, 'D', CAST(d.IdCliente AS VARCHAR(50)),
        'Registro excluído.'
        + ' ' + 'Ativo: ' + CAST(d.StAtivo AS VARCHAR(1)) + ISNULL(', cartão: ' + CAST(d.NumeroCartaoPermanente AS VARCHAR(20)), ''),
        CAST(
            'Cliente ' + CAST(d.IdCliente AS VARCHAR(50))
            + ISNULL(' - ' + (SELECT cni.NomeCliente FROM dbo.TbClienteNaoIntegrado AS cni WHERE cni.IdCliente = d.IdCliente), '')
            AS VARCHAR(299)
        )
    FROM deleted AS d
    WHERE NOT EXISTS (SELECT 1 FROM inserted)
END
GO

CREATE TRIGGER dbo.TgClienteNaoIntegrado_Auditoria ON dbo.TbClienteNaoIntegrado
AFTER INSERT, UPDATE, DELETE
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @IdUsuario INT
    DECLARE @Operacao CHAR(1)
    DECLARE @Descricao VARCHAR(30)

    IF EXISTS (SELECT 1 FROM deleted)
        SELECT @Operacao = 'U', @Descricao = 'Registro alterado.'
    ELSE
        SELECT @Operacao = 'I', @Descricao = 'Registro incluído.'

    IF OBJECT_ID('tempdb..#TempTable') IS NOT NULL
        SELECT @IdUsuario = MAX(IdUsuario) FROM #TempTable

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbClienteNaoIntegrado', @IdUsuario, @Operacao, CAST(i.IdCliente AS VARCHAR(50)),
        @Descricao,
        CAST(
            'Cliente ' + CAST(i.IdCliente AS VARCHAR(50))
            + ISNULL(' - ' + i.NomeCliente, '')
            AS VARCHAR(299)
        )
    FROM inserted AS i

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbClienteNaoIntegrado', @IdUsuario, 'D', CAST(d.IdCliente AS VARCHAR(50)),
        'Registro excluído.',
        CAST(
            'Cliente ' + CAST(d.IdCliente AS VARCHAR(50))
            + ISNULL(' - ' + d.NomeCliente, '')
            AS VARCHAR(299)
        )
    FROM deleted AS d
    WHERE NOT EXISTS (SELECT 1 FROM inserted)
END
GO

CREATE TRIGGER dbo.TgProduto_Auditoria ON dbo.TbProduto
AFTER INSERT, UPDATE, DELETE
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @IdUsuario INT
    DECLARE @Operacao CHAR(1)
    DECLARE @Descricao VARCHAR(30)

    IF EXISTS (SELECT 1 FROM deleted)
        SELECT @Operacao = 'U', @Descricao = 'Registro alterado.'
    ELSE
        SELECT @Operacao = 'I', @Descricao = 'Registro incluído.'

    IF OBJECT_ID('tempdb..#TempTable') IS NOT NULL
        SELECT @IdUsuario = MAX(IdUsuario) FROM #TempTable

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbProduto', @IdUsuario, @Operacao, CAST(i.IdProduto AS VARCHAR(50)),
        @Descricao
        + ' ' + 'Preço de venda: ' + ISNULL(CAST(i.ValorPrecoVenda AS VARCHAR(20)), '') + ', ativo: ' + CAST(i.StAtivo AS VARCHAR(1)),
        CAST(
            'Produto ' + CAST(i.IdProduto AS VARCHAR(50))
            + ISNULL(' - ' + i.NomeProduto, '')
            AS VARCHAR(299)
        )
    FROM inserted AS i

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbProduto', @IdUsuario, 'D', CAST(d.IdProduto AS VARCHAR(50)),
        'Registro excluído.'
        + ' ' + 'Preço de venda: ' + ISNULL(CAST(d.ValorPrecoVenda AS VARCHAR(20)), '') + ', ativo: ' + CAST(d.StAtivo AS VARCHAR(1)),
        CAST(
            'Produto ' + CAST(d.IdProduto AS VARCHAR(50))
            + ISNULL(' - ' + d.NomeProduto, '')
            AS VARCHAR(299)
        )
    FROM deleted AS d
    WHERE NOT EXISTS (SELECT 1 FROM inserted)
END
GO

CREATE TRIGGER dbo.TgProdutoEstoque_Auditoria ON dbo.TbProdutoEstoque
AFTER INSERT, UPDATE, DELETE
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @IdUsuario INT
    DECLARE @Operacao CHAR(1)
    DECLARE @Descricao VARCHAR(30)

    IF EXISTS (SELECT 1 FROM deleted)
        SELECT @Operacao = 'U', @Descricao = 'Registro alterado.'
    ELSE
        SELECT @Operacao = 'I', @Descricao = 'Registro incluído.'

    IF OBJECT_ID('tempdb..#TempTable') IS NOT NULL
        SELECT @IdUsuario = MAX(IdUsuario) FROM #TempTable

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, ValorChave2, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbProdutoEstoque', @IdUsuario, @Operacao, CAST(i.IdCantina AS VARCHAR(50)), CAST(i.IdProduto AS VARCHAR(50)),
        @Descricao
        + ' ' + 'Quantidade: ' + CAST(i.QtdeEstoque AS VARCHAR(40)) + ISNULL(', mínimo: ' + CAST(i.QtdeEstoqueMinimo AS VARCHAR(40)), ''),
        CAST(
            'Saldo em estoque ' + CAST(i.IdCantina AS VARCHAR(50)) + ' / ' + CAST(i.IdProduto AS VARCHAR(50))
            + ISNULL(' - ' + (SELECT p.NomeProduto FROM dbo.TbProduto AS p WHERE p.IdProduto = i.IdProduto) + ' em ' + (SELECT c.NomeCantina FROM dbo.TbCantina AS c WHERE c.IdCantina = i.IdCantina), '')
            AS VARCHAR(299)
        )
    FROM inserted AS i

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, ValorChave2, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbProdutoEstoque', @IdUsuario, 'D', CAST(d.IdCantina AS VARCHAR(50)), CAST(d.IdProduto AS VARCHAR(50)),
        'Registro excluído.'
        + ' ' + 'Quantidade: ' + CAST(d.QtdeEstoque AS VARCHAR(40)) + ISNULL(', mínimo: ' + CAST(d.QtdeEstoqueMinimo AS VARCHAR(40)), ''),
        CAST(
            'Saldo em estoque ' + CAST(d.IdCantina AS VARCHAR(50)) + ' / ' + CAST(d.IdProduto AS VARCHAR(50))
            + ISNULL(' - ' + (SELECT p.NomeProduto FROM dbo.TbProduto AS p WHERE p.IdProduto = d.IdProduto) + ' em ' + (SELECT c.NomeCantina FROM dbo.TbCantina AS c WHERE c.IdCantina = d.IdCantina), '')
            AS VARCHAR(299)
        )
    FROM deleted AS d
    WHERE NOT EXISTS (SELECT 1 FROM inserted)
END
GO

CREATE TRIGGER dbo.TgProdutoMovimentacao_Auditoria ON dbo.TbProdutoMovimentacao
AFTER INSERT, UPDATE, DELETE
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @IdUsuario INT
    DECLARE @Operacao CHAR(1)
    DECLARE @Descricao VARCHAR(30)

    IF EXISTS (SELECT 1 FROM deleted)
        SELECT @Operacao = 'U', @Descricao = 'Registro alterado.'
    ELSE
        SELECT @Operacao = 'I', @Descricao = 'Registro incluído.'

    IF OBJECT_ID('tempdb..#TempTable') IS NOT NULL
        SELECT @IdUsuario = MAX(IdUsuario) FROM #TempTable

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbProdutoMovimentacao', @IdUsuario, @Operacao, CAST(i.IdProdutoMovimentacao AS VARCHAR(50)),
        @Descricao
        + ' ' + 'Concluída: ' + CAST(i.StMovimentacaoConcluida AS VARCHAR(1)),
        CAST(
            'Movimentação de produtos ' + CAST(i.IdProdutoMovimentacao AS VARCHAR(50))
            + ISNULL(' - ' + i.TipoMovimentacao + ' em ' + (SELECT c.NomeCantina FROM dbo.TbCantina AS c WHERE c.IdCantina = i.IdCantina), '')
            AS VARCHAR(299)
        )
    FROM inserted AS i

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbProdutoMovimentacao', @IdUsuario, 'D', CAST(d.IdProdutoMovimentacao AS VARCHAR(50)),
        'Registro excluído.'
        + ' ' + 'Concluída: ' + CAST(d.StMovimentacaoConcluida AS VARCHAR(1)),
        CAST(
            'Movimentação de produtos ' + CAST(d.IdProdutoMovimentacao AS VARCHAR(50))
            + ISNULL(' - ' + d.TipoMovimentacao + ' em ' + (SELECT c.NomeCantina FROM dbo.TbCantina AS c WHERE c.IdCantina = d.IdCantina), '')
            AS VARCHAR(299)
        )
    FROM deleted AS d
    WHERE NOT EXISTS (SELECT 1 FROM inserted)
END
GO

CREATE TRIGGER dbo.TgProdutoMovimentacaoItem_Auditoria ON dbo.TbProdutoMovimentacaoItem
AFTER INSERT, UPDATE, DELETE
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @IdUsuario INT
    DECLARE @Operacao CHAR(1)
    DECLARE @Descricao VARCHAR(30)

    IF EXISTS (SELECT 1 FROM deleted)
        SELECT @Operacao = 'U', @Descricao = 'Registro alterado.'
    ELSE
        SELECT @Operacao = 'I', @Descricao = 'Registro incluído.'

    IF OBJECT_ID('tempdb..#TempTable') IS NOT NULL
        SELECT @IdUsuario = MAX(IdUsuario) FROM #TempTable

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbProdutoMovimentacaoItem', @IdUsuario, @Operacao, CAST(i.IdProdutoMovimentacaoItem AS VARCHAR(50)),
        @Descricao
        + ' ' + 'Quantidade: ' + CAST(i.Quantidade AS VARCHAR(40)),
        CAST(
            'Item de movimentação de produtos ' + CAST(i.IdProdutoMovimentacaoItem AS VARCHAR(50))
            + ISNULL(' - ' + 'movimentação ' + CAST(i.IdProdutoMovimentacao AS VARCHAR(20)) + ', produto ' + (SELECT p.NomeProduto FROM dbo.TbProduto AS p WHERE p.IdProduto = i.IdProduto), '')
            AS VARCHAR(299)
        )
    FROM inserted AS i

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbProdutoMovimentacaoItem', @IdUsuario, 'D', CAST(d.IdProdutoMovimentacaoItem AS VARCHAR(50)),
        'Registro excluído.'
        + ' ' + 'Quantidade: ' + CAST(d.Quantidade AS VARCHAR(40)),
        CAST(
            'Item de movimentação de produtos ' + CAST(d.IdProdutoMovimentacaoItem AS VARCHAR(50))
            + ISNULL(' - ' + 'movimentação ' + CAST(d.IdProdutoMovimentacao AS VARCHAR(20)) + ', produto ' + (SELECT p.NomeProduto FROM dbo.TbProduto AS p WHERE p.IdProduto = d.IdProduto), '')
            AS VARCHAR(299)
        )
    FROM deleted AS d
    WHERE NOT EXISTS (SELECT 1 FROM inserted)
END
GO

CREATE TRIGGER dbo.TgProdutoReceita_Auditoria ON dbo.TbProdutoReceita
AFTER INSERT, UPDATE, DELETE
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @IdUsuario INT
    DECLARE @Operacao CHAR(1)
    DECLARE @Descricao VARCHAR(30)

    IF EXISTS (SELECT 1 FROM deleted)
        SELECT @Operacao = 'U', @Descricao = 'Registro alterado.'
    ELSE
        SELECT @Operacao = 'I', @Descricao = 'Registro incluído.'

    IF OBJECT_ID('tempdb..#TempTable') IS NOT NULL
        SELECT @IdUsuario = MAX(IdUsuario) FROM #TempTable

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, ValorChave2, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbProdutoReceita', @IdUsuario, @Operacao, CAST(i.IdProduto AS VARCHAR(50)), CAST(i.IdProdutoPreparado AS VARCHAR(50)),
        @Descricao,
        CAST(
            'Receita ' + CAST(i.IdProduto AS VARCHAR(50)) + ' / ' + CAST(i.IdProdutoPreparado AS VARCHAR(50))
            + ISNULL(' - ' + (SELECT p.NomeProduto FROM dbo.TbProduto AS p WHERE p.IdProduto = i.IdProdutoPreparado) + ', ingrediente ' + (SELECT p.NomeProduto FROM dbo.TbProduto AS p WHERE p.IdProduto = i.IdProduto), '')
            AS VARCHAR(299)
        )
    FROM inserted AS i

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, ValorChave2, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbProdutoReceita', @IdUsuario, 'D', CAST(d.IdProduto AS VARCHAR(50)), CAST(d.IdProdutoPreparado AS VARCHAR(50)),
        'Registro excluído.',
        CAST(
            'Receita ' + CAST(d.IdProduto AS VARCHAR(50)) + ' / ' + CAST(d.IdProdutoPreparado AS VARCHAR(50))
            + ISNULL(' - ' + (SELECT p.NomeProduto FROM dbo.TbProduto AS p WHERE p.IdProduto = d.IdProdutoPreparado) + ', ingrediente ' + (SELECT p.NomeProduto FROM dbo.TbProduto AS p WHERE p.IdProduto = d.IdProduto), '')
            AS VARCHAR(299)
        )
    FROM deleted AS d
    WHERE NOT EXISTS (SELECT 1 FROM inserted)
END
GO

CREATE TRIGGER dbo.TgFornecedor_Auditoria ON dbo.TbFornecedor
AFTER INSERT, UPDATE, DELETE
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @IdUsuario INT
    DECLARE @Operacao CHAR(1)
    DECLARE @Descricao VARCHAR(30)

    IF EXISTS (SELECT 1 FROM deleted)
        SELECT @Operacao = 'U', @Descricao = 'Registro alterado.'
    ELSE
        SELECT @Operacao = 'I', @Descricao = 'Registro incluído.'

    IF OBJECT_ID('tempdb..#TempTable') IS NOT NULL
        SELECT @IdUsuario = MAX(IdUsuario) FROM #TempTable

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbFornecedor', @IdUsuario, @Operacao, CAST(i.IdFornecedor AS VARCHAR(50)),
        @Descricao,
        CAST(
            'Fornecedor ' + CAST(i.IdFornecedor AS VARCHAR(50))
            + ISNULL(' - ' + i.NomeFornecedor, '')
            AS VARCHAR(299)
        )
    FROM inserted AS i

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbFornecedor', @IdUsuario, 'D', CAST(d.IdFornecedor AS VARCHAR(50)),
        'Registro excluído.',
        CAST(
            'Fornecedor ' + CAST(d.IdFornecedor AS VARCHAR(50))
            + ISNULL(' - ' + d.NomeFornecedor, '')
            AS VARCHAR(299)
        )
    FROM deleted AS d
    WHERE NOT EXISTS (SELECT 1 FROM inserted)
END
GO

CREATE TRIGGER dbo.TgUsuario_Auditoria ON dbo.TbUsuario
AFTER INSERT, UPDATE, DELETE
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @IdUsuario INT
    DECLARE @Operacao CHAR(1)
    DECLARE @Descricao VARCHAR(30)

    IF EXISTS (SELECT 1 FROM deleted)
        SELECT @Operacao = 'U', @Descricao = 'Registro alterado.'
    ELSE
        SELECT @Operacao = 'I', @Descricao = 'Registro incluído.'

    IF OBJECT_ID('tempdb..#TempTable') IS NOT NULL
        SELECT @IdUsuario = MAX(IdUsuario) FROM #TempTable

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbUsuario', @IdUsuario, @Operacao, CAST(i.IdUsuario AS VARCHAR(50)),
        @Descricao
        + ' ' + 'Ativo: ' + CAST(i.StAtivo AS VARCHAR(1)),
        CAST(
            'Operador ' + CAST(i.IdUsuario AS VARCHAR(50))
            + ISNULL(' - ' + i.NomeUsuario + ' (' + i.Login + ')', '')
            AS VARCHAR(299)
        )
    FROM inserted AS i

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbUsuario', @IdUsuario, 'D', CAST(d.IdUsuario AS VARCHAR(50)),
        'Registro excluído.'
        + ' ' + 'Ativo: ' + CAST(d.StAtivo AS VARCHAR(1)),
        CAST(
            'Operador ' + CAST(d.IdUsuario AS VARCHAR(50))
            + ISNULL(' - ' + d.NomeUsuario + ' (' + d.Login + ')', '')
            AS VARCHAR(299)
        )
    FROM deleted AS d
    WHERE NOT EXISTS (SELECT 1 FROM inserted)
END
GO

CREATE TRIGGER dbo.TgGrupo_Auditoria ON dbo.TbGrupo
AFTER INSERT, UPDATE, DELETE
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @IdUsuario INT
    DECLARE @Operacao CHAR(1)
    DECLARE @Descricao VARCHAR(30)

    IF EXISTS (SELECT 1 FROM deleted)
        SELECT @Operacao = 'U', @Descricao = 'Registro alterado.'
    ELSE
        SELECT @Operacao = 'I', @Descricao = 'Registro incluído.'

    IF OBJECT_ID('tempdb..#TempTable') IS NOT NULL
        SELECT @IdUsuario = MAX(IdUsuario) FROM #TempTable

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbGrupo', @IdUsuario, @Operacao, CAST(i.IdGrupo AS VARCHAR(50)),
        @Descricao,
        CAST(
            'Grupo de operadores ' + CAST(i.IdGrupo AS VARCHAR(50))
            + ISNULL(' - ' + i.NomeGrupo, '')
            AS VARCHAR(299)
        )
    FROM inserted AS i

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbGrupo', @IdUsuario, 'D', CAST(d.IdGrupo AS VARCHAR(50)),
        'Registro excluído.',
        CAST(
            'Grupo de operadores ' + CAST(d.IdGrupo AS VARCHAR(50))
            + ISNULL(' - ' + d.NomeGrupo, '')
            AS VARCHAR(299)
        )
    FROM deleted AS d
    WHERE NOT EXISTS (SELECT 1 FROM inserted)
END
GO

CREATE TRIGGER dbo.TgParametroGlobal_Auditoria ON dbo.TbParametroGlobal
AFTER INSERT, UPDATE, DELETE
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @IdUsuario INT
    DECLARE @Operacao CHAR(1)
    DECLARE @Descricao VARCHAR(30)

    IF EXISTS (SELECT 1 FROM deleted)
        SELECT @Operacao = 'U', @Descricao = 'Registro alterado.'
    ELSE
        SELECT @Operacao = 'I', @Descricao = 'Registro incluído.'

    IF OBJECT_ID('tempdb..#TempTable') IS NOT NULL
        SELECT @IdUsuario = MAX(IdUsuario) FROM #TempTable

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbParametroGlobal', @IdUsuario, @Operacao,
        @Descricao,
        CAST(
            'Parâmetros globais'
            AS VARCHAR(299)
        )
    FROM inserted AS i

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbParametroGlobal', @IdUsuario, 'D',
        'Registro excluído.',
        CAST(
            'Parâmetros globais'
            AS VARCHAR(299)
        )
    FROM deleted AS d
    WHERE NOT EXISTS (SELECT 1 FROM inserted)
END
GO

CREATE TRIGGER dbo.TgCantina_Auditoria ON dbo.TbCantina
AFTER INSERT, UPDATE, DELETE
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @IdUsuario INT
    DECLARE @Operacao CHAR(1)
    DECLARE @Descricao VARCHAR(30)

    IF EXISTS (SELECT 1 FROM deleted)
        SELECT @Operacao = 'U', @Descricao = 'Registro alterado.'
    ELSE
        SELECT @Operacao = 'I', @Descricao = 'Registro incluído.'

    IF OBJECT_ID('tempdb..#TempTable') IS NOT NULL
        SELECT @IdUsuario = MAX(IdUsuario) FROM #TempTable

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbCantina', @IdUsuario, @Operacao, CAST(i.IdCantina AS VARCHAR(50)),
        @Descricao,
        CAST(
            'Estoque ' + CAST(i.IdCantina AS VARCHAR(50))
            + ISNULL(' - ' + i.NomeCantina, '')
            AS VARCHAR(299)
        )
    FROM inserted AS i

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbCantina', @IdUsuario, 'D', CAST(d.IdCantina AS VARCHAR(50)),
        'Registro excluído.',
        CAST(
            'Estoque ' + CAST(d.IdCantina AS VARCHAR(50))
            + ISNULL(' - ' + d.NomeCantina, '')
            AS VARCHAR(299)
        )
    FROM deleted AS d
    WHERE NOT EXISTS (SELECT 1 FROM inserted)
END
GO

CREATE TRIGGER dbo.TgProdutoGrupo_Auditoria ON dbo.TbProdutoGrupo
AFTER INSERT, UPDATE, DELETE
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @IdUsuario INT
    DECLARE @Operacao CHAR(1)
    DECLARE @Descricao VARCHAR(30)

    IF EXISTS (SELECT 1 FROM deleted)
        SELECT @Operacao = 'U', @Descricao = 'Registro alterado.'
    ELSE
        SELECT @Operacao = 'I', @Descricao = 'Registro incluído.'

    IF OBJECT_ID('tempdb..#TempTable') IS NOT NULL
        SELECT @IdUsuario = MAX(IdUsuario) FROM #TempTable

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbProdutoGrupo', @IdUsuario, @Operacao, CAST(i.IdProdutoGrupo AS VARCHAR(50)),
        @Descricao,
        CAST(
            'Grupo de produtos ' + CAST(i.IdProdutoGrupo AS VARCHAR(50))
            + ISNULL(' - ' + i.NomeProdutoGrupo, '')
            AS VARCHAR(299)
        )
    FROM inserted AS i

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbProdutoGrupo', @IdUsuario, 'D', CAST(d.IdProdutoGrupo AS VARCHAR(50)),
        'Registro excluído.',
        CAST(
            'Grupo de produtos ' + CAST(d.IdProdutoGrupo AS VARCHAR(50))
            + ISNULL(' - ' + d.NomeProdutoGrupo, '')
            AS VARCHAR(299)
        )
    FROM deleted AS d
    WHERE NOT EXISTS (SELECT 1 FROM inserted)
END
GO

CREATE TRIGGER dbo.TgCartaoRotativo_Auditoria ON dbo.TbCartaoRotativo
AFTER INSERT, UPDATE, DELETE
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @IdUsuario INT
    DECLARE @Operacao CHAR(1)
    DECLARE @Descricao VARCHAR(30)

    IF EXISTS (SELECT 1 FROM deleted)
        SELECT @Operacao = 'U', @Descricao = 'Registro alterado.'
    ELSE
        SELECT @Operacao = 'I', @Descricao = 'Registro incluído.'

    IF OBJECT_ID('tempdb..#TempTable') IS NOT NULL
        SELECT @IdUsuario = MAX(IdUsuario) FROM #TempTable

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbCartaoRotativo', @IdUsuario, @Operacao, CAST(i.NumeroCartaoRotativo AS VARCHAR(50)),
        @Descricao,
        CAST(
            'Cartão rotativo ' + CAST(i.NumeroCartaoRotativo AS VARCHAR(50))
            + ISNULL(' - ' + 'cliente vinculado ' + CAST(i.IdClienteVinculado AS VARCHAR(20)), '')
            AS VARCHAR(299)
        )
    FROM inserted AS i

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbCartaoRotativo', @IdUsuario, 'D', CAST(d.NumeroCartaoRotativo AS VARCHAR(50)),
        'Registro excluído.',
        CAST(
            'Cartão rotativo ' + CAST(d.NumeroCartaoRotativo AS VARCHAR(50))
            + ISNULL(' - ' + 'cliente vinculado ' + CAST(d.IdClienteVinculado AS VARCHAR(20)), '')
            AS VARCHAR(299)
        )
    FROM deleted AS d
    WHERE NOT EXISTS (SELECT 1 FROM inserted)
END
GO

CREATE TRIGGER dbo.TgCaixa_Auditoria ON dbo.TbCaixa
AFTER INSERT, UPDATE, DELETE
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @IdUsuario INT
    DECLARE @Operacao CHAR(1)
    DECLARE @Descricao VARCHAR(30)

    IF EXISTS (SELECT 1 FROM deleted)
        SELECT @Operacao = 'U', @Descricao = 'Registro alterado.'
    ELSE
        SELECT @Operacao = 'I', @Descricao = 'Registro incluído.'

    IF OBJECT_ID('tempdb..#TempTable') IS NOT NULL
        SELECT @IdUsuario = MAX(IdUsuario) FROM #TempTable

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbCaixa', @IdUsuario, @Operacao, CAST(i.IdCaixa AS VARCHAR(50)),
        @Descricao,
        CAST(
            'Caixa ' + CAST(i.IdCaixa AS VARCHAR(50))
            + ISNULL(' - ' + i.NomeCaixa, '')
            AS VARCHAR(299)
        )
    FROM inserted AS i

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbCaixa', @IdUsuario, 'D', CAST(d.IdCaixa AS VARCHAR(50)),
        'Registro excluído.',
        CAST(
            'Caixa ' + CAST(d.IdCaixa AS VARCHAR(50))
            + ISNULL(' - ' + d.NomeCaixa, '')
            AS VARCHAR(299)
        )
    FROM deleted AS d
    WHERE NOT EXISTS (SELECT 1 FROM inserted)
END
GO

CREATE TRIGGER dbo.TgCaixaUsuario_Auditoria ON dbo.TbCaixaUsuario
AFTER INSERT, UPDATE, DELETE
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @IdUsuario INT
    DECLARE @Operacao CHAR(1)
    DECLARE @Descricao VARCHAR(30)

    IF EXISTS (SELECT 1 FROM deleted)
        SELECT @Operacao = 'U', @Descricao = 'Registro alterado.'
    ELSE
        SELECT @Operacao = 'I', @Descricao = 'Registro incluído.'

    IF OBJECT_ID('tempdb..#TempTable') IS NOT NULL
        SELECT @IdUsuario = MAX(IdUsuario) FROM #TempTable

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, ValorChave2, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbCaixaUsuario', @IdUsuario, @Operacao, CAST(i.IdCaixa AS VARCHAR(50)), CAST(i.IdUsuario AS VARCHAR(50)),
        @Descricao,
        CAST(
            'Operador do caixa ' + CAST(i.IdCaixa AS VARCHAR(50)) + ' / ' + CAST(i.IdUsuario AS VARCHAR(50))
            + ISNULL(' - ' + (SELECT cx.NomeCaixa FROM dbo.TbCaixa AS cx WHERE cx.IdCaixa = i.IdCaixa) + ', ' + (SELECT u.NomeUsuario FROM dbo.TbUsuario AS u WHERE u.IdUsuario = i.IdUsuario), '')
            AS VARCHAR(299)
        )
    FROM inserted AS i

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, ValorChave2, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbCaixaUsuario', @IdUsuario, 'D', CAST(d.IdCaixa AS VARCHAR(50)), CAST(d.IdUsuario AS VARCHAR(50)),
        'Registro excluído.',
        CAST(
            'Operador do caixa ' + CAST(d.IdCaixa AS VARCHAR(50)) + ' / ' + CAST(d.IdUsuario AS VARCHAR(50))
            + ISNULL(' - ' + (SELECT cx.NomeCaixa FROM dbo.TbCaixa AS cx WHERE cx.IdCaixa = d.IdCaixa) + ', ' + (SELECT u.NomeUsuario FROM dbo.TbUsuario AS u WHERE u.IdUsuario = d.IdUsuario), '')
            AS VARCHAR(299)
        )
    FROM deleted AS d
    WHERE NOT EXISTS (SELECT 1 FROM inserted)
END
GO

CREATE TRIGGER dbo.TgCaixaTipoRecebimento_Auditoria ON dbo.TbCaixaTipoRecebimento
AFTER INSERT, UPDATE, DELETE
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @IdUsuario INT
    DECLARE @Operacao CHAR(1)
    DECLARE @Descricao VARCHAR(30)

    IF EXISTS (SELECT 1 FROM deleted)
        SELECT @Operacao = 'U', @Descricao = 'Registro alterado.'
    ELSE
        SELECT @Operacao = 'I', @Descricao = 'Registro incluído.'

    IF OBJECT_ID('tempdb..#TempTable') IS NOT NULL
        SELECT @IdUsuario = MAX(IdUsuario) FROM #TempTable

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbCaixaTipoRecebimento', @IdUsuario, @Operacao, CAST(i.CdTipoRecebimento AS VARCHAR(50)),
        @Descricao,
        CAST(
            'Tipo de recebimento ' + CAST(i.CdTipoRecebimento AS VARCHAR(50))
            + ISNULL(' - ' + i.NomeTipoRecebimento, '')
            AS VARCHAR(299)
        )
    FROM inserted AS i

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbCaixaTipoRecebimento', @IdUsuario, 'D', CAST(d.CdTipoRecebimento AS VARCHAR(50)),
        'Registro excluído.',
        CAST(
            'Tipo de recebimento ' + CAST(d.CdTipoRecebimento AS VARCHAR(50))
            + ISNULL(' - ' + d.NomeTipoRecebimento, '')
            AS VARCHAR(299)
        )
    FROM deleted AS d
    WHERE NOT EXISTS (SELECT 1 FROM inserted)
END
GO

CREATE TRIGGER dbo.TgClienteTipo_Auditoria ON dbo.TbClienteTipo
AFTER INSERT, UPDATE, DELETE
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @IdUsuario INT
    DECLARE @Operacao CHAR(1)
    DECLARE @Descricao VARCHAR(30)

    IF EXISTS (SELECT 1 FROM deleted)
        SELECT @Operacao = 'U', @Descricao = 'Registro alterado.'
    ELSE
        SELECT @Operacao = 'I', @Descricao = 'Registro incluído.'

    IF OBJECT_ID('tempdb..#TempTable') IS NOT NULL
        SELECT @IdUsuario = MAX(IdUsuario) FROM #TempTable

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbClienteTipo', @IdUsuario, @Operacao, CAST(i.IdClienteTipo AS VARCHAR(50)),
        @Descricao
        + ' ' + 'Consumo diário: ' + CAST(i.ValorMaximoConsumoDiario AS VARCHAR(20)) + ', saldo negativo: ' + CAST(i.ValorMaximoNegativoPermitido AS VARCHAR(20)),
        CAST(
            'Tipo de cliente ' + CAST(i.IdClienteTipo AS VARCHAR(50))
            + ISNULL(' - ' + i.NomeClienteTipo, '')
            AS VARCHAR(299)
        )
    FROM inserted AS i

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbClienteTipo', @IdUsuario, 'D', CAST(d.IdClienteTipo AS VARCHAR(50)),
        'Registro excluído.'
        + ' ' + 'Consumo diário: ' + CAST(d.ValorMaximoConsumoDiario AS VARCHAR(20)) + ', saldo negativo: ' + CAST(d.ValorMaximoNegativoPermitido AS VARCHAR(20)),
        CAST(
            'Tipo de cliente ' + CAST(d.IdClienteTipo AS VARCHAR(50))
            + ISNULL(' - ' + d.NomeClienteTipo, '')
            AS VARCHAR(299)
        )
    FROM deleted AS d
    WHERE NOT EXISTS (SELECT 1 FROM inserted)
END
GO

CREATE TRIGGER dbo.TgTipoAjusteEstoque_Auditoria ON dbo.TbTipoAjusteEstoque
AFTER INSERT, UPDATE, DELETE
AS
BEGIN
    SET NOCOUNT ON

    DECLARE @IdUsuario INT
    DECLARE @Operacao CHAR(1)
    DECLARE @Descricao VARCHAR(30)

    IF EXISTS (SELECT 1 FROM deleted)
        SELECT @Operacao = 'U', @Descricao = 'Registro alterado.'
    ELSE
        SELECT @Operacao = 'I', @Descricao = 'Registro incluído.'

    IF OBJECT_ID('tempdb..#TempTable') IS NOT NULL
        SELECT @IdUsuario = MAX(IdUsuario) FROM #TempTable

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbTipoAjusteEstoque', @IdUsuario, @Operacao, CAST(i.IdTipoAjusteEstoque AS VARCHAR(50)),
        @Descricao,
        CAST(
            'Tipo de ajuste de estoque ' + CAST(i.IdTipoAjusteEstoque AS VARCHAR(50))
            + ISNULL(' - ' + i.Descricao, '')
            AS VARCHAR(299)
        )
    FROM inserted AS i

    INSERT INTO dbo.TbAuditoria (Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao, ChaveDescricao)
    SELECT 'TbTipoAjusteEstoque', @IdUsuario, 'D', CAST(d.IdTipoAjusteEstoque AS VARCHAR(50)),
        'Registro excluído.',
        CAST(
            'Tipo de ajuste de estoque ' + CAST(d.IdTipoAjusteEstoque AS VARCHAR(50))
            + ISNULL(' - ' + d.Descricao, '')
            AS VARCHAR(299)
        )
    FROM deleted AS d
    WHERE NOT EXISTS (SELECT 1 FROM inserted)
END
GO
