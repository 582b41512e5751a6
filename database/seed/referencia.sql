-- Rows every installation needs: the global parameters, the typed placeholder row,
-- the payment types the program relies on, the customer types it knows by key and the model
-- texts that come with the product.

-- Database version 1.001.544: the program refuses a database outside its version line 1001.
INSERT INTO dbo.TbParametroGlobal (
    AtualizadorVersaoBD, AtualizadorArquivoRemotoVersao, AtualizadorArquivoRemotoURL,
    TituloCampoClienteAgrupamento1, TituloCampoClienteAgrupamento2, TituloCampoClienteAgrupamento3,
    TituloCampoClienteAgrupamento4, TituloCampoClienteAgrupamento5,
    StImprimirComprovantePosEntregaProduto, StAtualizarValorProduto,
    QtdMinutosAtualizar, EnviarSolicitacaoAlmox,
    StPermiteCadastroProdutoExistente, StDevolucaoProdutosDinheiro, StDevolucaoCreditoSaldoNegativo,
    StPermiteEstoqueNegativo
)
VALUES (
    1001544, 1001544, NULL,
    'Segmento', 'Série', 'Turma',
    'Turno', 'Unidade',
    0, 0,
    5, 2,
    0, 0, 0,
    0
)
GO

INSERT INTO dbo.TbCache (CampoVarchar50, CampoBit) VALUES (NULL, NULL)
GO

-- DIN cash, CHQ cheque, CHP post-dated cheque; VOU is booked by the employee credit import.
INSERT INTO dbo.TbCaixaTipoRecebimento (CdTipoRecebimento, NomeTipoRecebimento, StAtivo)
VALUES
('DIN', 'Dinheiro', 1),
('CHQ', 'Cheque', 1),
('CHP', 'Cheque pré-datado', 1),
('VOU', 'Vale funcionário', 1)
GO

-- Type 3 is the employees' type (the employee balance export and credit import look for it).
INSERT INTO dbo.TbClienteTipo (
    IdClienteTipo, NomeClienteTipo, ValorMaximoConsumoDiario, ValorMaximoNegativoPermitido
)
VALUES
(1, 'Aluno', 0, 0),
(2, 'Responsável', 0, 0),
(3, 'Funcionário', 0, 0)
GO

-- Model texts that come with the product (RTF); they can only be switched on or off.
INSERT INTO dbo.TbTextoPersonalizado (
    IdTextoPersonalizado, TipoTexto, Titulo, Conteudo, Descricao, IdCantina, StModelo, StAtivo
)
VALUES (
    1, 'CARTA_COBRANCA', 'Carta de cobrança (modelo)',
    '{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss Arial;}}\f0\fs22'
    + ' Prezado(a) respons\''e1vel,\par\par'
    + ' Informamos que o saldo da conta da cantina do(a) aluno(a) est\''e1 negativo.'
    + ' Pedimos a gentileza de regularizar o saldo na secretaria ou no caixa da cantina.\par\par'
    + ' Caso o pagamento j\''e1 tenha sido efetuado, por favor desconsidere este aviso.\par\par'
    + ' Atenciosamente,\par\par A administra\''e7\''e3o\par}',
    'Modelo de carta de cobrança de saldo negativo', NULL, 1, 1
)
GO

INSERT INTO dbo.TbTextoPersonalizado (
    IdTextoPersonalizado, TipoTexto, Titulo, Conteudo, Descricao, IdCantina, StModelo, StAtivo
)
VALUES (
    2, 'CARTA_COBRANCA_ETIQUETA', 'Carta de cobrança - etiqueta (modelo)',
    '{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss Arial;}}\f0\fs20'
    + ' Ao respons\''e1vel pelo(a) aluno(a)\par Aviso de saldo negativo na cantina\par}',
    'Modelo de etiqueta da carta de cobrança', NULL, 1, 1
)
GO
