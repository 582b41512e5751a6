-- A small demo school: three stock places, operators with known passwords (listed in
-- database/README.md), customers with cards and balances, products with stock, two cash
-- registers. Runs only on a new database, right after the seed.

-- Canteens (stock places). SiglaCantina 'LUMIRAX' switches on customer orders.
INSERT INTO dbo.TbCantina (IdCantina, NomeCantina, StAtivo, SiglaCantina)
VALUES
(1, 'Cantina Central', 1, 'CENTRAL'),
(2, 'Lanchonete do Ginásio', 1, 'LUMIRAX'),
(3, 'Almoxarifado', 1, 'ALMOX')
GO

UPDATE dbo.TbParametroGlobal
SET MensagemComprovanteCaixa = 'Obrigado pela preferência!',
    CabecalhoPersonalizado = 'Colégio Demonstração - Rua das Acácias, 100 - Centro'
GO

-- Operators. Senha: the program's cipher of the password padded to 10 characters, keyed by
-- IdUsuario. Passwords: suporte/suporte, admin/admin, caixa/caixa, almox/almox.
IF NOT EXISTS (SELECT 1 FROM dbo.TbUsuario WHERE IdUsuario = 2)
BEGIN
    INSERT INTO dbo.TbUsuario (IdUsuario, Login, Senha, NomeUsuario, TempoProtecaoTela, StAtivo)
    VALUES (2, 'suporte', '4147425D404657121212', 'Suporte técnico', 5, 1)

    INSERT INTO dbo.TbUsuarioGrupo (IdUsuario, IdGrupo) VALUES (2, 2)
END
GO

INSERT INTO dbo.TbUsuario (IdUsuario, Login, Senha, NomeUsuario, TempoProtecaoTela, StAtivo)
VALUES
(3, 'admin', '52575E5A5D1313131313', 'Administrador', 5, 1),
(4, 'caixa', '57555D4C551414141414', 'Operador de Caixa', 5, 1),
(5, 'almox', '5459585A4D1515151515', 'Almoxarife', 5, 1)
GO

INSERT INTO dbo.TbGrupo (IdGrupo, NomeGrupo)
VALUES
(3, 'Operadores de caixa'),
(4, 'Almoxarifado')
GO

-- Cashiers: customers (read), cash, sales, returns, cards, credit (returning, transferring and
-- reversing it open the screens, a supervisor authorises), orders, kiosk orders, reports.
INSERT INTO dbo.TbFuncionalidadeGrupo (IdFuncionalidade, IdGrupo, TipoAcesso)
VALUES
(2, 3, 1), (16, 3, 1), (20, 3, 1), (23, 3, 2), (29, 3, 2), (31, 3, 2), (32, 3, 2), (33, 3, 2),
(36, 3, 2), (37, 3, 1), (42, 3, 2), (43, 3, 2), (46, 3, 1), (51, 3, 2), (52, 3, 1), (53, 3, 2)
GO

-- Warehouse: suppliers, products, recipes, stock movements, meals, groups, adjustment
-- types, requisitions, reports.
INSERT INTO dbo.TbFuncionalidadeGrupo (IdFuncionalidade, IdGrupo, TipoAcesso)
VALUES
(2, 4, 1), (14, 4, 2), (15, 4, 2), (17, 4, 2), (18, 4, 1), (19, 4, 2), (30, 4, 2), (38, 4, 2),
(39, 4, 2), (44, 4, 2)
GO

INSERT INTO dbo.TbUsuarioGrupo (IdUsuario, IdGrupo)
VALUES
(3, 2),
(4, 3),
(5, 4)
GO

-- The requisitioner account must be linked to the canteen chosen at login.
INSERT INTO dbo.TbUsuarioCantina (IdUsuario, IdCantina)
VALUES
(1, 1), (1, 2), (1, 3),
(2, 1), (2, 2), (2, 3),
(3, 1), (3, 2), (3, 3),
(4, 1), (4, 2),
(5, 3)
GO

-- Cash registers and their operators; payment types beyond the required ones.
INSERT INTO dbo.TbCaixa (IdCaixa, IdCantina, NomeCaixa, StAtivo)
VALUES
(1, 1, 'Caixa 01', 1),
(2, 2, 'Caixa 02', 1)
GO

INSERT INTO dbo.TbCaixaUsuario (IdCaixa, IdUsuario)
VALUES
(1, 3), (1, 4),
(2, 3), (2, 4)
GO

INSERT INTO dbo.TbCaixaTipoRecebimento (CdTipoRecebimento, NomeTipoRecebimento, StAtivo)
VALUES
('CDB', 'Cartão de débito', 1),
('CCR', 'Cartão de crédito', 1),
('PIX', 'Pix', 1)
GO

-- Cashiers also adjust, withdraw and transfer in the registers they open (not supervisors).
INSERT INTO dbo.TbFuncionalidadeGrupo (IdFuncionalidade, IdGrupo, TipoAcesso)
VALUES
(25, 3, 2), (26, 3, 2), (27, 3, 2)
GO

-- Customer types: limits of the seed's types, and two sectors that requisition material.
UPDATE dbo.TbClienteTipo SET ValorMaximoConsumoDiario = 30.00 WHERE IdClienteTipo = 1
GO

UPDATE dbo.TbClienteTipo SET ValorMaximoConsumoDiario = 100.00 WHERE IdClienteTipo = 2
GO

UPDATE dbo.TbClienteTipo
SET ValorMaximoConsumoDiario = 100.00, ValorMaximoNegativoPermitido = 50.00
WHERE IdClienteTipo = 3
GO

INSERT INTO dbo.TbClienteTipo (
    IdClienteTipo, NomeClienteTipo, ValorMaximoConsumoDiario, ValorMaximoNegativoPermitido
)
VALUES
(4, 'Secretaria', 0, 0),
(5, 'Coordenação pedagógica', 0, 0)
GO

-- Customers registered here, each with an account. Local keys follow the insertion order
-- (R1 ... R7) and the passwords below are enciphered with them, so the database must be new.
-- Pupils, the employee and the parent use the kiosk's key rule (the digits of the key); the
-- sector staff, who log in to the requisitions, the requisitioner login's (the whole key).
-- Every customer password is 1234.

DECLARE @IdCliente INT
INSERT INTO dbo.TbCliente (
    IdClienteTipo, NumeroCartaoPermanente, PercentualDescontoAutomatico,
    CampoAgrupamento1, CampoAgrupamento2, CampoAgrupamento3, CampoAgrupamento4, StAtivo
)
VALUES (1, 1001, 0, 'Fundamental II', '7º ano', 'A', 'Manhã', 1)
SET @IdCliente = SCOPE_IDENTITY()
INSERT INTO dbo.TbClienteNaoIntegrado (
    IdCliente, NomeCliente, Login, Senha, Sexo, DataNascimento, Email, Celular, Cidade, UF
)
VALUES (
    @IdCliente, 'Ana Beatriz Souza', '1001', '00030205111111111111', 'F', '20130314', NULL,
    '(11) 90000-0001', 'São Paulo', 'SP'
)
IF SCOPE_IDENTITY() <> 1
    RAISERROR ('Os dados de demonstração precisam de um banco de dados novo.', 16, 1)
ELSE
BEGIN
    UPDATE dbo.TbCliente SET ChaveCliente = 'R1' WHERE IdCliente = @IdCliente
    INSERT INTO dbo.TbConta (IdCliente, NumeroCartaoRotativo, SaldoAtual) VALUES (@IdCliente, NULL, 45.50)
    INSERT INTO dbo.TbLancamentoCredito (IdConta, Valor, Observacao)
    VALUES (SCOPE_IDENTITY(), 45.50, 'Saldo inicial da demonstração.')
END
GO

DECLARE @IdCliente INT
INSERT INTO dbo.TbCliente (
    IdClienteTipo, NumeroCartaoPermanente, PercentualDescontoAutomatico,
    CampoAgrupamento1, CampoAgrupamento2, CampoAgrupamento3, CampoAgrupamento4, StAtivo
)
VALUES (1, 1002, 0, 'Fundamental II', '7º ano', 'B', 'Manhã', 1)
SET @IdCliente = SCOPE_IDENTITY()
INSERT INTO dbo.TbClienteNaoIntegrado (
    IdCliente, NomeCliente, Login, Senha, Sexo, DataNascimento, Email, Celular, Cidade, UF
)
VALUES (
    @IdCliente, 'Bruno Henrique Lima', '1002', '03000106121212121212', 'M', '20130722', NULL,
    '(11) 90000-0002', 'São Paulo', 'SP'
)
IF SCOPE_IDENTITY() <> 2
    RAISERROR ('Os dados de demonstração precisam de um banco de dados novo.', 16, 1)
ELSE
BEGIN
    UPDATE dbo.TbCliente SET ChaveCliente = 'R2' WHERE IdCliente = @IdCliente
    INSERT INTO dbo.TbConta (IdCliente, NumeroCartaoRotativo, SaldoAtual) VALUES (@IdCliente, NULL, 12.00)
    INSERT INTO dbo.TbLancamentoCredito (IdConta, Valor, Observacao)
    VALUES (SCOPE_IDENTITY(), 12.00, 'Saldo inicial da demonstração.')
END
GO

DECLARE @IdCliente INT
INSERT INTO dbo.TbCliente (
    IdClienteTipo, NumeroCartaoPermanente, PercentualDescontoAutomatico,
    CampoAgrupamento1, CampoAgrupamento2, CampoAgrupamento3, CampoAgrupamento4, StAtivo
)
VALUES (1, 1003, 0, 'Fundamental II', '8º ano', 'A', 'Manhã', 0)
SET @IdCliente = SCOPE_IDENTITY()
INSERT INTO dbo.TbClienteNaoIntegrado (
    IdCliente, NomeCliente, Login, Senha, Sexo, DataNascimento, Email, Celular, Cidade, UF
)
VALUES (
    @IdCliente, 'Carla Mendes Oliveira', '1003', '02010007131313131313', 'F', '20120905', NULL,
    '(11) 90000-0003', 'São Paulo', 'SP'
)
IF SCOPE_IDENTITY() <> 3
    RAISERROR ('Os dados de demonstração precisam de um banco de dados novo.', 16, 1)
ELSE
BEGIN
    UPDATE dbo.TbCliente SET ChaveCliente = 'R3' WHERE IdCliente = @IdCliente
    INSERT INTO dbo.TbConta (IdCliente, NumeroCartaoRotativo, SaldoAtual) VALUES (@IdCliente, NULL, 0)
END
GO

DECLARE @IdCliente INT
INSERT INTO dbo.TbCliente (
    IdClienteTipo, NumeroCartaoPermanente, PercentualDescontoAutomatico,
    CampoAgrupamento1, CampoAgrupamento2, CampoAgrupamento3, CampoAgrupamento4, StAtivo
)
VALUES (3, 2001, 10.00, NULL, NULL, NULL, NULL, 1)
SET @IdCliente = SCOPE_IDENTITY()
INSERT INTO dbo.TbClienteNaoIntegrado (
    IdCliente, NomeCliente, Login, Senha, Sexo, DataNascimento, Email, Celular, Cidade, UF
)
VALUES (
    @IdCliente, 'Daniel Costa Ferreira', '2001', '05060700141414141414', 'M', '19850117', 'daniel@escola.exemplo',
    '(11) 90000-0004', 'São Paulo', 'SP'
)
IF SCOPE_IDENTITY() <> 4
    RAISERROR ('Os dados de demonstração precisam de um banco de dados novo.', 16, 1)
ELSE
BEGIN
    UPDATE dbo.TbCliente SET ChaveCliente = 'R4' WHERE IdCliente = @IdCliente
    INSERT INTO dbo.TbConta (IdCliente, NumeroCartaoRotativo, SaldoAtual) VALUES (@IdCliente, NULL, -15.00)
    INSERT INTO dbo.TbLancamentoCredito (IdConta, Valor, Observacao)
    VALUES (SCOPE_IDENTITY(), -15.00, 'Saldo inicial da demonstração.')
END
GO

DECLARE @IdCliente INT
INSERT INTO dbo.TbCliente (
    IdClienteTipo, NumeroCartaoPermanente, PercentualDescontoAutomatico,
    CampoAgrupamento1, CampoAgrupamento2, CampoAgrupamento3, CampoAgrupamento4, StAtivo
)
VALUES (2, 3001, 0, NULL, NULL, NULL, NULL, 1)
SET @IdCliente = SCOPE_IDENTITY()
INSERT INTO dbo.TbClienteNaoIntegrado (
    IdCliente, NomeCliente, Login, Senha, Sexo, DataNascimento, Email, Celular, Cidade, UF
)
VALUES (
    @IdCliente, 'Elisa Rocha Martins', '3001', '04070601151515151515', 'F', '19820430', 'elisa@familia.exemplo',
    '(11) 90000-0005', 'São Paulo', 'SP'
)
IF SCOPE_IDENTITY() <> 5
    RAISERROR ('Os dados de demonstração precisam de um banco de dados novo.', 16, 1)
ELSE
BEGIN
    UPDATE dbo.TbCliente SET ChaveCliente = 'R5' WHERE IdCliente = @IdCliente
    INSERT INTO dbo.TbConta (IdCliente, NumeroCartaoRotativo, SaldoAtual) VALUES (@IdCliente, NULL, 100.00)
    INSERT INTO dbo.TbLancamentoCredito (IdConta, Valor, Observacao)
    VALUES (SCOPE_IDENTITY(), 100.00, 'Saldo inicial da demonstração.')
END
GO

DECLARE @IdCliente INT
INSERT INTO dbo.TbCliente (
    IdClienteTipo, NumeroCartaoPermanente, PercentualDescontoAutomatico,
    CampoAgrupamento1, CampoAgrupamento2, CampoAgrupamento3, CampoAgrupamento4, StAtivo
)
VALUES (4, NULL, 0, NULL, NULL, NULL, NULL, 1)
SET @IdCliente = SCOPE_IDENTITY()
INSERT INTO dbo.TbClienteNaoIntegrado (
    IdCliente, NomeCliente, Login, Senha, Sexo, DataNascimento, Email, Celular, Cidade, UF
)
VALUES (
    @IdCliente, 'Fernanda Alves Ribeiro', 'secretaria', '63046102721672167216', 'F', '19900611', 'secretaria@escola.exemplo',
    '(11) 90000-0006', 'São Paulo', 'SP'
)
IF SCOPE_IDENTITY() <> 6
    RAISERROR ('Os dados de demonstração precisam de um banco de dados novo.', 16, 1)
ELSE
BEGIN
    UPDATE dbo.TbCliente SET ChaveCliente = 'R6' WHERE IdCliente = @IdCliente
    INSERT INTO dbo.TbConta (IdCliente, NumeroCartaoRotativo, SaldoAtual) VALUES (@IdCliente, NULL, 0)
END
GO

DECLARE @IdCliente INT
INSERT INTO dbo.TbCliente (
    IdClienteTipo, NumeroCartaoPermanente, PercentualDescontoAutomatico,
    CampoAgrupamento1, CampoAgrupamento2, CampoAgrupamento3, CampoAgrupamento4, StAtivo
)
VALUES (5, NULL, 0, NULL, NULL, NULL, NULL, 1)
SET @IdCliente = SCOPE_IDENTITY()
INSERT INTO dbo.TbClienteNaoIntegrado (
    IdCliente, NomeCliente, Login, Senha, Sexo, DataNascimento, Email, Celular, Cidade, UF
)
VALUES (
    @IdCliente, 'Gustavo Pereira Nunes', 'coordenacao', '63056103721772177217', 'M', '19781223', 'coordenacao@escola.exemplo',
    '(11) 90000-0007', 'São Paulo', 'SP'
)
IF SCOPE_IDENTITY() <> 7
    RAISERROR ('Os dados de demonstração precisam de um banco de dados novo.', 16, 1)
ELSE
BEGIN
    UPDATE dbo.TbCliente SET ChaveCliente = 'R7' WHERE IdCliente = @IdCliente
    INSERT INTO dbo.TbConta (IdCliente, NumeroCartaoRotativo, SaldoAtual) VALUES (@IdCliente, NULL, 0)
END
GO

-- Rotating cards: 0 is the sale without a card (its account comes with it), 9001 a visitor's
-- card with an account of its own, 9002 free, 9003 linked to Bruno.
INSERT INTO dbo.TbCartaoRotativo (NumeroCartaoRotativo, IdClienteVinculado)
VALUES
(0, NULL),
(9001, NULL),
(9002, NULL)
GO

INSERT INTO dbo.TbCartaoRotativo (NumeroCartaoRotativo, IdClienteVinculado)
SELECT 9003, c.IdCliente FROM dbo.TbCliente AS c WHERE c.ChaveCliente = 'R2'
GO

-- The account of card 0 comes from the card's trigger; make sure of it all the same.
IF NOT EXISTS (SELECT 1 FROM dbo.TbConta WHERE NumeroCartaoRotativo = 0)
    INSERT INTO dbo.TbConta (IdCliente, NumeroCartaoRotativo, SaldoAtual) VALUES (NULL, 0, 0)
GO

INSERT INTO dbo.TbConta (IdCliente, NumeroCartaoRotativo, SaldoAtual) VALUES (NULL, 9001, 20.00)
GO

INSERT INTO dbo.TbLancamentoCredito (IdConta, Valor, Observacao)
SELECT ct.IdConta, 20.00, 'Saldo inicial da demonstração.'
FROM dbo.TbConta AS ct
WHERE ct.NumeroCartaoRotativo = 9001
GO

-- Suppliers, product groups and stock adjustment reasons.
INSERT INTO dbo.TbFornecedor (
    IdFornecedor, NomeFornecedor, Logradouro, Numero, Bairro, Cidade, Estado, CEP, Telefone,
    CPFCNPJ, Contato, Email
)
VALUES
(1, 'Distribuidora Bom Sabor Ltda', 'Avenida das Indústrias', '1500', 'Distrito Industrial',
 'São Paulo', 'SP', '04000-000', '(11) 3000-1000', '12.345.678/0001-95', 'Marcos', 'vendas@bomsabor.exemplo'),
(2, 'Papelaria Escolar Ltda', 'Rua do Comércio', '45', 'Centro',
 'São Paulo', 'SP', '01000-000', '(11) 3000-2000', '98.765.432/0001-98', 'Patrícia', 'contato@papelaria.exemplo')
GO

INSERT INTO dbo.TbProdutoGrupo (IdProdutoGrupo, NomeProdutoGrupo)
VALUES
(1, 'Salgados'),
(2, 'Bebidas'),
(3, 'Doces'),
(4, 'Refeições'),
(5, 'Material de escritório'),
(6, 'Ingredientes')
GO

INSERT INTO dbo.TbTipoAjusteEstoque (IdTipoAjusteEstoque, Descricao)
VALUES
(1, 'Perda'),
(2, 'Vencimento'),
(3, 'Inventário'),
(4, 'Consumo interno')
GO

-- Products: FIN final, PRE prepared in the canteen, ING ingredient, COM combo.
INSERT INTO dbo.TbProduto (
    CodigoProduto, NomeProduto, TipoProduto, ValorPrecoVenda, DescricaoUnidade,
    StAtivo, StProdutoRefeicao, StExibirAutoAtendimento, IdProdutoGrupo, IdFornecedor
)
VALUES
('0001', 'Coxinha assada', 'FIN', 5.00, 'UN', 1, 0, 1, 1, 1),
('0002', 'Pão de queijo', 'FIN', 3.50, 'UN', 1, 0, 1, 1, 1),
('0003', 'Suco natural de laranja', 'FIN', 6.00, 'COPO 300 ML', 1, 0, 1, 2, NULL),
('0004', 'Refrigerante lata', 'FIN', 5.50, 'LATA 350 ML', 1, 0, 1, 2, 1),
('0005', 'Água mineral', 'FIN', 2.50, 'GARRAFA 500 ML', 1, 0, 1, 2, 1),
('0006', 'Barra de chocolate', 'FIN', 4.00, 'UN', 1, 0, 1, 3, 1),
('0007', 'Almoço executivo', 'PRE', 22.00, 'PRATO', 1, 1, 0, 4, NULL),
('0008', 'Sanduíche natural', 'PRE', 9.00, 'UN', 1, 0, 1, 1, NULL),
('0009', 'Pão de forma', 'ING', 8.00, 'PACOTE', 1, 0, 0, 6, 1),
('0010', 'Queijo muçarela', 'ING', 45.00, 'KG', 1, 0, 0, 6, 1),
('0011', 'Papel A4 (resma)', 'FIN', 28.00, 'RESMA', 1, 0, 0, 5, 2),
('0012', 'Caneta esferográfica azul', 'FIN', 1.80, 'UN', 1, 0, 0, 5, 2),
('0013', 'Combo lanche', 'COM', 10.00, 'UN', 1, 0, 1, 1, NULL)
GO

-- Recipes: the sandwich and the combo.
INSERT INTO dbo.TbProdutoReceita (IdProdutoPreparado, IdProduto, QtdeUtilizada, Comentario)
SELECT pp.IdProduto, p.IdProduto, 0.1000, '2 fatias'
FROM dbo.TbProduto AS pp, dbo.TbProduto AS p
WHERE pp.CodigoProduto = '0008' AND p.CodigoProduto = '0009'
GO

INSERT INTO dbo.TbProdutoReceita (IdProdutoPreparado, IdProduto, QtdeUtilizada, Comentario)
SELECT pp.IdProduto, p.IdProduto, 0.0500, NULL
FROM dbo.TbProduto AS pp, dbo.TbProduto AS p
WHERE pp.CodigoProduto = '0008' AND p.CodigoProduto = '0010'
GO

INSERT INTO dbo.TbProdutoReceita (IdProdutoPreparado, IdProduto, QtdeUtilizada, Comentario)
SELECT pp.IdProduto, p.IdProduto, 1, NULL
FROM dbo.TbProduto AS pp, dbo.TbProduto AS p
WHERE pp.CodigoProduto = '0013' AND p.CodigoProduto IN ('0001', '0003')
GO

-- Stock: the two canteens sell, the warehouse keeps office material and ingredients.
INSERT INTO dbo.TbProdutoEstoque (IdProduto, IdCantina, QtdeEstoque, QtdeEstoqueMinimo)
SELECT p.IdProduto, 1,
    CASE p.CodigoProduto
        WHEN '0001' THEN 40 WHEN '0002' THEN 60 WHEN '0003' THEN 25 WHEN '0004' THEN 48
        WHEN '0005' THEN 72 WHEN '0006' THEN 30 WHEN '0007' THEN 20 WHEN '0008' THEN 15
        ELSE 10
    END,
    10
FROM dbo.TbProduto AS p
WHERE p.CodigoProduto IN ('0001', '0002', '0003', '0004', '0005', '0006', '0007', '0008', '0009', '0010')
GO

INSERT INTO dbo.TbProdutoEstoque (IdProduto, IdCantina, QtdeEstoque, QtdeEstoqueMinimo)
SELECT p.IdProduto, 2,
    CASE p.CodigoProduto WHEN '0004' THEN 24 WHEN '0005' THEN 36 ELSE 12 END,
    5
FROM dbo.TbProduto AS p
WHERE p.CodigoProduto IN ('0001', '0002', '0004', '0005', '0006')
GO

INSERT INTO dbo.TbProdutoEstoque (IdProduto, IdCantina, QtdeEstoque, QtdeEstoqueMinimo)
SELECT p.IdProduto, 3,
    CASE p.CodigoProduto WHEN '0011' THEN 50 WHEN '0012' THEN 200 WHEN '0009' THEN 20 ELSE 8 END,
    CASE p.CodigoProduto WHEN '0011' THEN 10 WHEN '0012' THEN 50 ELSE NULL END
FROM dbo.TbProduto AS p
WHERE p.CodigoProduto IN ('0009', '0010', '0011', '0012')
GO

-- A pending order of Ana at the canteen with orders.
INSERT INTO dbo.TbPedido (IdPedido, IdCliente, IdProduto, QuantidadeSolicitada, StEntregue)
SELECT 1, c.IdCliente, p.IdProduto, CASE p.CodigoProduto WHEN '0001' THEN 2 ELSE 1 END, 0
FROM dbo.TbCliente AS c, dbo.TbProduto AS p
WHERE c.ChaveCliente = 'R1' AND p.CodigoProduto IN ('0001', '0003')
GO
