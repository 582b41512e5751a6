-- A school at full size, for the benchmarks: runs only when the installation asks for a size
-- (valtrix-db create --demo --tamanho N, setting 'Tamanho'). N pupils and staff with cards,
-- accounts and balances; two credit purchases each, paid at the registers over three months of
-- closed cash openings; every credit a cash movement with its entry. Everything set-based.

-- 1 .. N; empty without the setting, so every statement below then inserts nothing.
CREATE TABLE #Numero (N INT NOT NULL PRIMARY KEY)
GO

DECLARE @Tamanho INT
DECLARE @Feitos INT
SELECT @Tamanho = CAST(Valor AS INT) FROM #Instalacao WHERE Nome = 'Tamanho'
IF ISNULL(@Tamanho, 0) > 0
BEGIN
    -- Doubling: each pass adds as many numbers as there are.
    INSERT INTO #Numero (N) VALUES (1)
    SET @Feitos = 1
    WHILE @Feitos < @Tamanho
    BEGIN
        INSERT INTO #Numero (N) SELECT N + @Feitos FROM #Numero WHERE N + @Feitos <= @Tamanho
        SET @Feitos = @Feitos * 2
    END
END
GO

CREATE TABLE #PrimeiroNome (I INT NOT NULL PRIMARY KEY, Nome VARCHAR(20) NOT NULL, Sexo CHAR(1) NOT NULL)
INSERT INTO #PrimeiroNome (I, Nome, Sexo)
VALUES
(0, 'Ana', 'F'), (1, 'João', 'M'), (2, 'Maria', 'F'), (3, 'Pedro', 'M'), (4, 'Júlia', 'F'),
(5, 'Lucas', 'M'), (6, 'Beatriz', 'F'), (7, 'Gabriel', 'M'), (8, 'Larissa', 'F'), (9, 'Rafael', 'M'),
(10, 'Camila', 'F'), (11, 'Matheus', 'M'), (12, 'Fernanda', 'F'), (13, 'Gustavo', 'M'),
(14, 'Letícia', 'F'), (15, 'Felipe', 'M'), (16, 'Amanda', 'F'), (17, 'Thiago', 'M'),
(18, 'Isabela', 'F'), (19, 'Bruno', 'M'), (20, 'Mariana', 'F'), (21, 'Enzo', 'M'),
(22, 'Sofia', 'F'), (23, 'Davi', 'M'), (24, 'Helena', 'F'), (25, 'Arthur', 'M'),
(26, 'Valentina', 'F'), (27, 'Heitor', 'M'), (28, 'Laura', 'F'), (29, 'Miguel', 'M')

CREATE TABLE #Sobrenome (I INT NOT NULL PRIMARY KEY, Nome VARCHAR(20) NOT NULL)
INSERT INTO #Sobrenome (I, Nome)
VALUES
(0, 'Silva'), (1, 'Santos'), (2, 'Oliveira'), (3, 'Souza'), (4, 'Rodrigues'), (5, 'Ferreira'),
(6, 'Alves'), (7, 'Pereira'), (8, 'Lima'), (9, 'Gomes'), (10, 'Costa'), (11, 'Ribeiro'),
(12, 'Martins'), (13, 'Carvalho'), (14, 'Almeida'), (15, 'Lopes'), (16, 'Soares'),
(17, 'Fernandes'), (18, 'Vieira'), (19, 'Barbosa'), (20, 'Rocha'), (21, 'Dias'),
(22, 'Nascimento'), (23, 'Andrade'), (24, 'Moreira'), (25, 'Nunes'), (26, 'Marques'),
(27, 'Machado'), (28, 'Mendes'), (29, 'Freitas')
GO

-- Customers: pupils of ten grades, one in fifty an employee; permanent card 200000 + N.
INSERT INTO dbo.TbCliente (
    IdClienteTipo, NumeroCartaoPermanente, PercentualDescontoAutomatico,
    CampoAgrupamento1, CampoAgrupamento2, CampoAgrupamento3, CampoAgrupamento4, StAtivo
)
SELECT
    CASE WHEN n.N % 50 = 0 THEN 3 ELSE 1 END,
    200000 + n.N,
    0,
    CASE WHEN n.N % 10 < 5 THEN 'Fundamental I' WHEN n.N % 10 < 9 THEN 'Fundamental II' ELSE 'Médio' END,
    CAST(n.N % 10 + 1 AS VARCHAR(2)) + 'º ano',
    CHAR(65 + n.N % 4),
    CASE WHEN n.N % 3 = 0 THEN 'Tarde' ELSE 'Manhã' END,
    CASE WHEN n.N % 97 = 0 THEN 0 ELSE 1 END
FROM #Numero AS n
ORDER BY n.N
GO

-- Names from thirty first names and thirty surnames; one customer has a rare name.
INSERT INTO dbo.TbClienteNaoIntegrado (IdCliente, NomeCliente, Sexo, DataNascimento, Cidade, UF)
SELECT
    c.IdCliente,
    CASE WHEN n.N = 1 + (SELECT COUNT(*) FROM #Numero) / 2 THEN 'Eufrosina Quaresma Valadares'
        ELSE p.Nome + ' ' + s1.Nome + ' ' + s2.Nome END,
    p.Sexo,
    DATEADD(DAY, -(n.N % 4380), CAST('20200101' AS DATETIME)),
    'São Paulo',
    'SP'
FROM #Numero AS n
INNER JOIN dbo.TbCliente AS c ON c.NumeroCartaoPermanente = 200000 + n.N
INNER JOIN #PrimeiroNome AS p ON p.I = n.N % 30
INNER JOIN #Sobrenome AS s1 ON s1.I = (n.N / 30) % 30
INNER JOIN #Sobrenome AS s2 ON s2.I = (n.N / 900) % 30
ORDER BY n.N
GO

-- Three months of closed openings: one a school day per register, chained per register.
CREATE TABLE #Abertura (A INT NOT NULL PRIMARY KEY, IdCaixa INT NOT NULL, Dia INT NOT NULL)
INSERT INTO #Abertura (A, IdCaixa, Dia)
SELECT n.N, CASE WHEN n.N <= 65 THEN 1 ELSE 2 END, (n.N - 1) % 65
FROM #Numero AS n
WHERE n.N <= 130
GO

DECLARE @Base INT
SELECT @Base = ISNULL(MAX(IdCaixaAbertura), 0) FROM dbo.TbCaixaAbertura
IF @Base > 0 AND EXISTS (SELECT 1 FROM #Abertura)
    RAISERROR ('O banco já tem aberturas de caixa.', 16, 1)

INSERT INTO dbo.TbCaixaAbertura (
    IdCaixa, DataHoraAbertura, IdUsuarioAbertura, DataHoraFechamento, IdCaixaAberturaAnterior
)
SELECT
    a.IdCaixa,
    DATEADD(HOUR, 7, DATEADD(DAY, a.Dia + a.Dia / 5 * 2, CAST('20260803' AS DATETIME))),
    4,
    DATEADD(HOUR, 18, DATEADD(DAY, a.Dia + a.Dia / 5 * 2, CAST('20260803' AS DATETIME))),
    CASE WHEN a.Dia = 0 THEN NULL ELSE a.A - 1 END
FROM #Abertura AS a
ORDER BY a.A
GO

-- Two credits a customer (k = 1 .. 2N), each a cash movement in the openings in turn.
CREATE TABLE #Credito (
    K INT NOT NULL PRIMARY KEY, N INT NOT NULL, A INT NOT NULL, CdTipoRecebimento CHAR(3) NOT NULL,
    Valor DECIMAL(12, 2) NOT NULL
)
INSERT INTO #Credito (K, N, A, CdTipoRecebimento, Valor)
SELECT
    r.R * t.Total + n.N,
    n.N,
    ((r.R * t.Total + n.N - 1) * 130) / (2 * t.Total) + 1,
    CASE WHEN n.N % 5 = 0 THEN 'CDB' WHEN n.N % 3 = 0 THEN 'PIX' ELSE 'DIN' END,
    20 + (n.N % 8) * 5
FROM #Numero AS n
CROSS JOIN (SELECT R = 0 UNION ALL SELECT 1) AS r
CROSS JOIN (SELECT Total = COUNT(*) FROM #Numero) AS t
GO

DECLARE @Base INT
SELECT @Base = ISNULL(MAX(IdCaixaMovimentacao), 0) FROM dbo.TbCaixaMovimentacao

INSERT INTO dbo.TbCaixaMovimentacao (IdCaixaAbertura, DataHoraMovimentacao, Observacao)
SELECT
    a.IdCaixaAbertura,
    DATEADD(SECOND, 60 + (k.K % 600) * 60, a.DataHoraAbertura),
    'Crédito'
FROM #Credito AS k
INNER JOIN dbo.TbCaixaAbertura AS a ON a.IdCaixaAbertura = k.A
ORDER BY k.K

INSERT INTO dbo.TbCaixaLancamento (IdCaixaMovimentacao, CdCaixaTipoLancamento, CdTipoRecebimento, Valor)
SELECT @Base + k.K, 'REC', k.CdTipoRecebimento, k.Valor
FROM #Credito AS k
ORDER BY k.K
GO

-- Accounts with the balance of their credits; the credit entries.
INSERT INTO dbo.TbConta (IdCliente, NumeroCartaoRotativo, SaldoAtual)
SELECT c.IdCliente, NULL, SUM(k.Valor)
FROM #Numero AS n
INNER JOIN dbo.TbCliente AS c ON c.NumeroCartaoPermanente = 200000 + n.N
INNER JOIN #Credito AS k ON k.N = n.N
GROUP BY c.IdCliente, n.N
ORDER BY n.N
GO

DECLARE @Base INT
SELECT @Base = ISNULL(MAX(IdCaixaMovimentacao), 0) - 2 * (SELECT COUNT(*) FROM #Numero)
FROM dbo.TbCaixaMovimentacao

INSERT INTO dbo.TbLancamentoCredito (IdConta, IdCaixaMovimentacao, Valor, Observacao, DataHoraLancamento)
SELECT ct.IdConta, m.IdCaixaMovimentacao, k.Valor, 'Crédito no caixa', m.DataHoraMovimentacao
FROM #Credito AS k
INNER JOIN dbo.TbCliente AS c ON c.NumeroCartaoPermanente = 200000 + k.N
INNER JOIN dbo.TbConta AS ct ON ct.IdCliente = c.IdCliente
INNER JOIN dbo.TbCaixaMovimentacao AS m ON m.IdCaixaMovimentacao = @Base + k.K
ORDER BY k.K
GO

DROP TABLE #Credito
DROP TABLE #Abertura
DROP TABLE #Sobrenome
DROP TABLE #PrimeiroNome
DROP TABLE #Numero
GO
