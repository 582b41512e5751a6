-- Rows every installation needs: the global parameters, the typed placeholder row,
-- the payment types the program relies on and the customer types it knows by key.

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
