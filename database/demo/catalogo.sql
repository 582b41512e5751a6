-- The canteen catalogue of the demo school: product families, each sold in several flavours or
-- sizes, with stock in the two canteens that sell. Built set-wise, so the demo stays quick to
-- create. Codes continue the numbering of the first products (0014 onwards).

INSERT INTO dbo.TbProdutoGrupo (IdProdutoGrupo, NomeProdutoGrupo)
VALUES
(7, 'Sorvetes'),
(8, 'Frutas e naturais'),
(9, 'Biscoitos e snacks'),
(10, 'Laticínios'),
(11, 'Cafeteria')
GO

CREATE TABLE #Familia (
    IdFamilia INT NOT NULL PRIMARY KEY,
    Prefixo VARCHAR(30) NOT NULL,
    IdProdutoGrupo INT NOT NULL,
    TipoProduto CHAR(3) NOT NULL,
    Preco DECIMAL(12, 2) NOT NULL,
    Unidade VARCHAR(30) NOT NULL,
    StExibirAutoAtendimento BIT NOT NULL
)

INSERT INTO #Familia (IdFamilia, Prefixo, IdProdutoGrupo, TipoProduto, Preco, Unidade, StExibirAutoAtendimento)
VALUES
(1, 'Suco natural de', 2, 'PRE', 5.50, 'COPO 300 ML', 1),
(2, 'Suco natural 500 ml de', 2, 'PRE', 7.50, 'COPO 500 ML', 1),
(3, 'Refrigerante lata', 2, 'FIN', 5.50, 'LATA 350 ML', 1),
(4, 'Refrigerante 600 ml', 2, 'FIN', 7.00, 'GARRAFA 600 ML', 1),
(5, 'Chá gelado', 2, 'FIN', 5.00, 'GARRAFA 450 ML', 1),
(6, 'Água', 2, 'FIN', 2.50, 'GARRAFA', 1),
(7, 'Achocolatado', 2, 'FIN', 3.50, 'CAIXA 200 ML', 1),
(8, 'Coxinha de', 1, 'PRE', 5.00, 'UN', 1),
(9, 'Pastel de', 1, 'PRE', 6.00, 'UN', 1),
(10, 'Esfiha de', 1, 'PRE', 4.50, 'UN', 1),
(11, 'Empada de', 1, 'PRE', 5.50, 'UN', 1),
(12, 'Pão de queijo', 1, 'PRE', 3.50, 'PORÇÃO', 1),
(13, 'Misto quente', 1, 'PRE', 7.00, 'UN', 1),
(14, 'Sanduíche natural de', 8, 'PRE', 9.00, 'UN', 1),
(15, 'Wrap de', 8, 'PRE', 11.00, 'UN', 1),
(16, 'Salada de frutas', 8, 'PRE', 6.50, 'POTE', 1),
(17, 'Fruta', 8, 'FIN', 2.00, 'UN', 1),
(18, 'Bolo de', 3, 'PRE', 5.00, 'FATIA', 1),
(19, 'Brigadeiro', 3, 'PRE', 2.50, 'UN', 1),
(20, 'Chocolate', 3, 'FIN', 4.00, 'BARRA 25 G', 1),
(21, 'Bala', 3, 'FIN', 0.25, 'UN', 0),
(22, 'Pirulito', 3, 'FIN', 0.75, 'UN', 0),
(23, 'Picolé de', 7, 'FIN', 4.00, 'UN', 1),
(24, 'Sorvete de massa', 7, 'FIN', 7.50, 'POTE 200 ML', 1),
(25, 'Biscoito recheado', 9, 'FIN', 3.00, 'PACOTE 120 G', 1),
(26, 'Salgadinho', 9, 'FIN', 4.50, 'PACOTE 50 G', 1),
(27, 'Barra de cereal', 9, 'FIN', 2.50, 'UN', 1),
(28, 'Pipoca', 9, 'PRE', 3.00, 'SAQUINHO', 1),
(29, 'Iogurte', 10, 'FIN', 3.80, 'GARRAFA 170 G', 1),
(30, 'Queijo', 10, 'ING', 42.00, 'KG', 0),
(31, 'Café', 11, 'PRE', 3.00, 'XÍCARA', 1),
(32, 'Prato do dia:', 4, 'PRE', 21.00, 'PRATO', 0),
(33, 'Combo', 4, 'COM', 14.00, 'UN', 1),
(34, 'Farinha', 6, 'ING', 6.00, 'KG', 0),
(35, 'Polpa de fruta', 6, 'ING', 12.00, 'KG', 0),
(36, 'Tapioca de', 1, 'PRE', 8.00, 'UN', 1),
(37, 'Cookie de', 3, 'PRE', 4.00, 'UN', 1),
(38, 'Muffin de', 3, 'PRE', 5.00, 'UN', 1),
(39, 'Caderno', 5, 'FIN', 18.00, 'UN', 0),
(40, 'Casquinha de', 7, 'FIN', 3.50, 'UN', 1),
(41, 'Pão', 1, 'PRE', 1.00, 'UN', 1),
(42, 'Torta de', 1, 'PRE', 7.00, 'FATIA', 1),
(43, 'Lápis', 5, 'FIN', 1.50, 'UN', 0),
(44, 'Vitamina de', 2, 'PRE', 8.00, 'COPO 400 ML', 1),
(45, 'Açaí', 7, 'PRE', 10.00, 'COPO', 1)

CREATE TABLE #Variante (
    IdFamilia INT NOT NULL,
    Nome VARCHAR(30) NOT NULL,
    Acrescimo DECIMAL(12, 2) NOT NULL
)

INSERT INTO #Variante (IdFamilia, Nome, Acrescimo)
VALUES
(1, 'laranja', 0), (1, 'uva', 0.50), (1, 'abacaxi', 0), (1, 'maracujá', 0.50), (1, 'limão', 0),
(1, 'acerola', 0), (1, 'manga', 0.50), (1, 'morango', 1.00), (1, 'melancia', 0), (1, 'goiaba', 0),
(1, 'caju', 0), (1, 'abacaxi com hortelã', 0.50),
(2, 'laranja', 0), (2, 'uva', 0.50), (2, 'abacaxi', 0), (2, 'maracujá', 0.50), (2, 'limão', 0),
(2, 'acerola', 0), (2, 'manga', 0.50), (2, 'morango', 1.00), (2, 'melancia', 0), (2, 'goiaba', 0),
(3, 'cola', 0), (3, 'cola zero', 0), (3, 'guaraná', 0), (3, 'guaraná zero', 0), (3, 'laranja', 0),
(3, 'limão', 0), (3, 'uva', 0), (3, 'tônica', 0.50),
(4, 'cola', 0), (4, 'cola zero', 0), (4, 'guaraná', 0), (4, 'guaraná zero', 0), (4, 'laranja', 0),
(4, 'limão', 0),
(5, 'pêssego', 0), (5, 'limão', 0), (5, 'mate', 0), (5, 'frutas vermelhas', 0.50),
(6, 'sem gás 500 ml', 0), (6, 'com gás 500 ml', 0.50), (6, 'sem gás 1,5 l', 2.00), (6, 'de coco 330 ml', 3.50),
(7, 'tradicional', 0), (7, 'zero açúcar', 0.50), (7, 'com morango', 0.30),
(8, 'frango', 0), (8, 'frango com catupiry', 0.50), (8, 'carne seca', 1.00), (8, 'queijo', 0),
(8, 'palmito', 0.50),
(9, 'carne', 0), (9, 'queijo', 0), (9, 'frango', 0), (9, 'pizza', 0.50), (9, 'palmito', 0.50),
(9, 'carne com queijo', 1.00), (9, 'banana com canela', 0),
(10, 'carne', 0), (10, 'queijo', 0), (10, 'frango', 0), (10, 'escarola', 0), (10, 'calabresa', 0),
(11, 'frango', 0), (11, 'palmito', 0.50), (11, 'camarão', 2.00), (11, 'queijo', 0),
(12, 'tradicional', 0), (12, 'recheado com presunto', 1.50), (12, 'recheado com requeijão', 1.50),
(13, 'tradicional', 0), (13, 'com ovo', 1.50), (13, 'integral', 1.00),
(14, 'frango', 0), (14, 'atum', 1.00), (14, 'peito de peru', 1.00), (14, 'ricota', 0), (14, 'queijo branco', 0),
(15, 'frango', 0), (15, 'atum', 1.00), (15, 'legumes', -1.00), (15, 'carne', 1.00),
(16, 'tradicional', 0), (16, 'com granola', 1.00), (16, 'com iogurte', 1.50),
(17, 'banana', 0), (17, 'maçã', 0.50), (17, 'pera', 1.00), (17, 'tangerina', 0.50), (17, 'uva (cacho pequeno)', 2.00),
(18, 'cenoura com chocolate', 0), (18, 'chocolate', 0), (18, 'laranja', 0), (18, 'fubá', -0.50),
(18, 'milho', 0), (18, 'banana', 0), (18, 'coco', 0), (18, 'limão', 0),
(19, 'tradicional', 0), (19, 'branco', 0), (19, 'de morango', 0.50), (19, 'de paçoca', 0.50),
(20, 'ao leite', 0), (20, 'meio amargo', 0.50), (20, 'branco', 0), (20, 'com amendoim', 0.50),
(20, 'com biscoito', 0.50), (20, 'crocante', 0.50),
(21, 'de menta', 0), (21, 'de morango', 0), (21, 'de goma', 0), (21, 'de hortelã', 0), (21, 'de banana', 0),
(22, 'de morango', 0), (22, 'de uva', 0), (22, 'de cereja', 0), (22, 'de chocolate', 0.25),
(23, 'limão', 0), (23, 'morango', 0), (23, 'uva', 0), (23, 'coco', 0), (23, 'chocolate', 0.50),
(23, 'milho verde', 0), (23, 'abacaxi', 0), (23, 'maracujá', 0), (23, 'leite condensado', 1.00),
(24, 'chocolate', 0), (24, 'creme', 0), (24, 'morango', 0), (24, 'flocos', 0), (24, 'napolitano', 0),
(25, 'chocolate', 0), (25, 'morango', 0), (25, 'baunilha', 0), (25, 'limão', 0), (25, 'doce de leite', 0),
(26, 'queijo', 0), (26, 'presunto', 0), (26, 'cebola e salsa', 0), (26, 'pimenta', 0), (26, 'original', 0),
(27, 'banana', 0), (27, 'morango', 0), (27, 'castanhas', 0.50), (27, 'chocolate', 0), (27, 'coco', 0),
(28, 'salgada', 0), (28, 'doce', 0), (28, 'de chocolate', 1.00),
(29, 'morango', 0), (29, 'coco', 0), (29, 'natural', 0), (29, 'ameixa', 0), (29, 'pêssego', 0),
(29, 'frutas vermelhas', 0.20),
(30, 'muçarela fatiado', 0), (30, 'prato fatiado', 4.00), (30, 'minas frescal', -6.00),
(31, 'expresso', 0), (31, 'com leite', 1.00), (31, 'cappuccino', 2.50), (31, 'chocolate quente', 2.00),
(32, 'frango grelhado', 0), (32, 'bife acebolado', 3.00), (32, 'peixe assado', 4.00), (32, 'vegetariano', -2.00),
(32, 'feijoada (sexta)', 4.00), (32, 'massa ao sugo', -1.00),
(33, 'salgado + suco', 0), (33, 'salgado + refrigerante', 0.50), (33, 'sanduíche + suco', 2.00),
(33, 'bolo + café', -3.00),
(34, 'de trigo', 0), (34, 'de mandioca', 1.00), (34, 'de milho', 0.50),
(35, 'de acerola', 0), (35, 'de maracujá', 2.00), (35, 'de morango', 3.00), (35, 'de goiaba', 0),
(35, 'de cajá', 1.00), (35, 'de caju', 0),
(36, 'queijo', 0), (36, 'frango com requeijão', 2.00), (36, 'coco com leite condensado', 1.00),
(36, 'presunto e queijo', 1.50), (36, 'banana com canela', 0), (36, 'carne seca', 3.00),
(37, 'gotas de chocolate', 0), (37, 'aveia e mel', 0), (37, 'chocolate branco', 0.50), (37, 'castanha', 0.50),
(38, 'chocolate', 0), (38, 'blueberry', 1.00), (38, 'banana', 0), (38, 'cenoura', 0),
(39, '10 matérias', 0), (39, '1 matéria', -8.00), (39, 'brochura', -10.00), (39, 'de desenho', -4.00),
(40, 'baunilha', 0), (40, 'chocolate', 0), (40, 'misto', 0), (40, 'morango', 0),
(41, 'francês', 0), (41, 'doce', 1.50), (41, 'de milho', 1.00), (41, 'integral', 1.50), (41, 'de leite', 1.00),
(41, 'sírio', 1.00),
(42, 'frango', 0), (42, 'palmito', 0.50), (42, 'legumes', 0), (42, 'atum', 1.00), (42, 'limão', 0),
(42, 'morango', 1.00), (42, 'holandesa', 1.50),
(43, 'preto nº 2', 0), (43, 'de cor (caixa com 12)', 10.00), (43, 'grafite 0,5 mm', 3.00),
(44, 'banana', 0), (44, 'morango', 1.00), (44, 'abacate', 0.50), (44, 'mamão', 0), (44, 'frutas vermelhas', 1.50),
(45, '300 ml', 0), (45, '500 ml', 5.00), (45, 'com granola 300 ml', 2.00), (45, 'com banana 300 ml', 2.00)

-- The baked snacks, sandwiches and cakes also come in a mini size at half the price.
INSERT INTO #Variante (IdFamilia, Nome, Acrescimo)
SELECT v.IdFamilia, v.Nome + ' (mini)', -ROUND(f.Preco / 2, 1)
FROM #Variante AS v
INNER JOIN #Familia AS f ON f.IdFamilia = v.IdFamilia
WHERE f.IdFamilia IN (8, 9, 10, 11, 14, 18, 42)

INSERT INTO dbo.TbProduto (
    CodigoProduto, NomeProduto, TipoProduto, ValorPrecoVenda, DescricaoUnidade,
    StAtivo, StProdutoRefeicao, StExibirAutoAtendimento, IdProdutoGrupo, IdFornecedor
)
SELECT
    RIGHT('0000' + CAST(13 + ROW_NUMBER() OVER (ORDER BY f.IdFamilia, v.Nome) AS VARCHAR(10)), 4),
    CAST(f.Prefixo + ' ' + v.Nome AS VARCHAR(50)),
    f.TipoProduto,
    f.Preco + v.Acrescimo,
    f.Unidade,
    1,
    CASE WHEN f.IdFamilia = 32 THEN 1 ELSE 0 END,
    f.StExibirAutoAtendimento,
    f.IdProdutoGrupo,
    CASE WHEN f.TipoProduto IN ('FIN', 'ING') THEN 1 END
FROM #Variante AS v
INNER JOIN #Familia AS f ON f.IdFamilia = v.IdFamilia

DROP TABLE #Variante
DROP TABLE #Familia
GO

-- Stock of the new products: both canteens sell what is not an ingredient; the gym's snack bar
-- keeps a shorter list. The quantities vary with the product so the lists look lived in.
INSERT INTO dbo.TbProdutoEstoque (IdProduto, IdCantina, QtdeEstoque, QtdeEstoqueMinimo)
SELECT p.IdProduto, 1, (p.IdProduto * 37) % 90 + 4, 10
FROM dbo.TbProduto AS p
WHERE p.CodigoProduto >= '0014' AND p.TipoProduto <> 'ING'

INSERT INTO dbo.TbProdutoEstoque (IdProduto, IdCantina, QtdeEstoque, QtdeEstoqueMinimo)
SELECT p.IdProduto, 2, (p.IdProduto * 53) % 45 + 2, 5
FROM dbo.TbProduto AS p
WHERE p.CodigoProduto >= '0014' AND p.TipoProduto <> 'ING' AND p.IdProduto % 3 <> 0

INSERT INTO dbo.TbProdutoEstoque (IdProduto, IdCantina, QtdeEstoque, QtdeEstoqueMinimo)
SELECT p.IdProduto, 3, (p.IdProduto * 11) % 30 + 10, 5
FROM dbo.TbProduto AS p
WHERE p.CodigoProduto >= '0014' AND p.TipoProduto = 'ING'
GO
