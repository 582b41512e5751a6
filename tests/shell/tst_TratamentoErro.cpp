/*
 * Checks the error-handling chain that turns database and driver texts into Portuguese messages
 * and shows them, along with the message, text-input, list-choice and focus helpers beside it.
 * Translation is checked by calling TraduzirMensagem directly. Display is checked through
 * TratarExcecao or Aplicacao::tratarExcecao with a DialogRecorder in place, which records each
 * request's kind, text, detail and buttons and answers from a queue. The rollback and shutdown
 * steps are static hooks set per test and reset in cleanup, while the error window and
 * MensagemPersonalizada without a responder are also driven as real widgets.
 */
#include "TestMain.h"

#include "Comum/ErroDetalhado.h"
#include "Comum/Excecoes.h"
#include "framework/Aplicacao.h"
#include "framework/DialogService.h"
#include "shell/FMensagemErro.h"
#include "shell/UTratamentoErro.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Expected texts shared by several rows below.
const QString Abertura =
    QStringLiteral("Necessário fazer uma abertura de caixa para continuar o processamento.");
const QString Timeout =
    QStringLiteral("A consulta ao banco de dados demorou mais que o permitido (timeout expired).");
const QString ChaveUnica = QStringLiteral("Não foi possível efetuar a operação por existir uma ou mais "
                                          "informações duplicadas (chave única duplicada).");
const QString ChavePrimaria = QStringLiteral("Não foi possível efetuar a operação por existir uma ou mais "
                                             "informações duplicadas (chave primária duplicada).");
const QString ClienteTipo = QStringLiteral("Não foi possível gravar a informação, o Valor máximo para saldo "
                                           "negativo não pode ser menor que zero.");

// Builds the dependent-record message for a table name. In the rows below, the expected name is
// the part of the constraint between FK_Tb and the next underscore, e.g. FK_TbConta_TbCliente
// gives Conta and FK_TbCaixaMovimentacao_TbCaixa gives CaixaMovimentacao.
QString dependente(const QString &tabela)
{
    return QStringLiteral(
               "Não foi possível excluir o registro por existir informação dependente na tabela \"") +
           tabela + QStringLiteral("\".");
}

// A module that marks what reaches its hook.
class TratamentoMarcado : public TTratamentoErro
{
public:
    // Wraps whatever reaches the hook in brackets, so ganchoDoModulo can tell which texts went
    // through it.
    void TratarMensagemModulo(QString &mensagem) override { mensagem = QStringLiteral("[") + mensagem + "]"; }
};

} // namespace

// Each test makes its own handler, recorder and windows; only the static hooks outlive a test,
// hence cleanup.
class TestTratamentoErro : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test. The hooks hold lambdas that capture a test's locals by reference, so
    // leaving them installed would let a later error call into a finished test's stack.
    void cleanup()
    {
        TTratamentoErro::setDesfazerTransacaoPendente({});
        TTratamentoErro::setEncerrarPrograma({});
        Aplicacao::setTratadorExcecao({});
    }

    // Rows that no rule of the chain takes still pass through the module's hook, which marks them here
    // with brackets; the first group's texts are among them.
    void tabelaDeMensagens_data()
    {
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("esperado");

        QTest::newRow("movimentacao sem fornecedor")
            << QStringLiteral("The INSERT statement conflicted with the CHECK constraint "
                              "\"CK_TbProdutoMovimentacao_TipoMovimentacao\".")
            << QStringLiteral(
                   "Não foi possível gravar a informação, verifique os campos para os seguintes casos: "
                   "\r\n\r\nEntrada de produtos/materiais: \r\nO campo \"Fornecedor\" deve ser "
                   "preenchido. \r\n\r\nTransferência de produtos/materiais:  \r\nO campo \"Estoque "
                   "destino da transferência\" deve ser preenchido.");
        QTest::newRow("tipo de cliente")
            << QStringLiteral("CHECK constraint \"CK_TbClienteTipo_ValorMaximoNegativoPermitido\"")
            << ClienteTipo;
        QTest::newRow("minutos")
            << QStringLiteral(
                   "conflicted with the CHECK constraint \"CK_TbParametroGlobalQtdMinutosAtualizar\"")
            << QStringLiteral(
                   "Não foi possível gravar a informação, pois o campo quantidade de minutos tem que "
                   "está no intervalo entre 0 e 60.");
        QTest::newRow("sem abertura de caixa")
            << QStringLiteral("The INSERT statement conflicted with the FOREIGN KEY constraint "
                              "\"FK_TbCaixaMovimentacao_TbCaixaAbertura\".")
            << Abertura;
        // With both first-group texts present the result is Abertura, not ClienteTipo.
        QTest::newRow("primeiro grupo: o último vence")
            << QStringLiteral(
                   "FK_TbCaixaMovimentacao_TbCaixaAbertura CK_TbClienteTipo_ValorMaximoNegativoPermitido")
            << Abertura;
        // A timeout takes precedence over a first-group text in the same message.
        QTest::newRow("timeout vence o primeiro grupo")
            << QStringLiteral("CK_TbClienteTipo_ValorMaximoNegativoPermitido Timeout expired") << Timeout;
        QTest::newRow("tabela dependente")
            << QStringLiteral(
                   "The DELETE statement conflicted with the REFERENCE constraint "
                   "\"FK_TbCaixaMovimentacao_TbCaixa\". The conflict occurred in database \"Valtrix\", "
                   "table \"dbo.TbCaixaMovimentacao\", column 'IdCaixa'.")
            << dependente(QStringLiteral("CaixaMovimentacao"));
        // This row and the next have no table clause, so the name can only come from the
        // constraint.
        QTest::newRow("tabela dependente, column reference")
            << QStringLiteral(
                   "DELETE statement conflicted with COLUMN REFERENCE constraint 'FK_TbConta_TbCliente'")
            << dependente(QStringLiteral("Conta"));
        QTest::newRow("tabela dependente, table reference")
            << QStringLiteral(
                   "DELETE statement conflicted with TABLE REFERENCE constraint 'FK_TbItem_TbVenda'")
            << dependente(QStringLiteral("Item"));
        // A DELETE against the opening's key gives the dependent-table message, not Abertura: the
        // reference rule takes it first.
        QTest::newRow("exclusão com a chave da abertura")
            << QStringLiteral("The DELETE statement conflicted with the REFERENCE constraint "
                              "\"FK_TbCaixaMovimentacao_TbCaixaAbertura\".")
            << dependente(QStringLiteral("CaixaMovimentacao"));
        QTest::newRow("chave única")
            << QStringLiteral(
                   "Violation of UNIQUE KEY constraint 'UQ_TbCliente'. Cannot insert duplicate key.")
            << ChaveUnica;
        QTest::newRow("índice único")
            << QStringLiteral("Cannot insert duplicate key row in object 'dbo.TbCliente' with unique index "
                              "'IX_TbCliente_Nome'.")
            << ChaveUnica;
        QTest::newRow("chave primária")
            << QStringLiteral("Violation of PRIMARY KEY constraint 'PK_TbCliente'.") << ChavePrimaria;
        // A text naming both a primary key and a unique index yields the unique-key message.
        QTest::newRow("única antes de primária")
            << QStringLiteral("Violation of PRIMARY KEY constraint 'PK_X' with unique index 'IX'")
            << ChaveUnica;
        // Each "General SQL error." line goes together with the line break after it, leaving the
        // lines between.
        QTest::newRow("General SQL error removido")
            << QStringLiteral("General SQL error.\r\nSaldo insuficiente.\r\nGeneral SQL error.\r\nFim")
            << QStringLiteral("Saldo insuficiente.\r\nFim");
        // Only the first À becomes an apostrophe; the second stays.
        QTest::newRow("primeira crase vira apóstrofo")
            << QStringLiteral("Nome Àinválido À") << QStringLiteral("Nome 'inválido À");
        // A text that no rule takes comes back unchanged.
        QTest::newRow("mensagem comum")
            << QStringLiteral("Registro não encontrado") << QStringLiteral("Registro não encontrado");
    }

    void tabelaDeMensagens()
    {
        QFETCH(QString, servidor);
        QFETCH(QString, esperado);
        TTratamentoErroModuloAtual tratamento;
        // Starts true, so the check proves TraduzirMensagem cleared it: none of these rows counts
        // as a lost connection.
        bool perdida = true;
        QCOMPARE(tratamento.TraduzirMensagem(servidor, &perdida), esperado);
        QVERIFY(!perdida);
    }

    // What no rule of the chain takes passes through the module's hook (the first group's texts too).
    void ganchoDoModulo()
    {
        TratamentoMarcado tratamento;
        // The General SQL error line is stripped before the hook sees the rest.
        QCOMPARE(tratamento.TraduzirMensagem(QStringLiteral("General SQL error.\r\nSaldo insuficiente.")),
                 QStringLiteral("[Saldo insuficiente.]"));
        // A first-group text is translated and then still goes through the hook.
        QCOMPARE(tratamento.TraduzirMensagem(QStringLiteral("FK_TbCaixaMovimentacao_TbCaixaAbertura")),
                 QLatin1Char('[') + Abertura + QLatin1Char(']'));
        // A chain rule's text does not reach the hook, so it gets no brackets.
        QCOMPARE(tratamento.TraduzirMensagem(QStringLiteral("Violation of PRIMARY KEY constraint 'PK_X'")),
                 ChavePrimaria);
    }

    void desfazTransacaoAntesDeMostrar()
    {
        QStringList passos;
        DialogRecorder dialogos;
        // Records how many dialogs existed when the rollback ran, then throws, to show that a
        // failing rollback still lets the message through.
        TTratamentoErro::setDesfazerTransacaoPendente([&] {
            passos << QStringLiteral("rollback:%1").arg(dialogos.count());
            throw Exception(QStringLiteral("sem conexão"));
        });
        TTratamentoErroModuloAtual tratamento;
        tratamento.TratarExcecao(nullptr,
                                 Exception(QStringLiteral("Violation of PRIMARY KEY constraint 'PK'")));
        // Zero dialogs at rollback time and a single entry: the transaction is undone once, before
        // the window appears.
        QCOMPARE(passos, QStringList{QStringLiteral("rollback:0")});
        QCOMPARE(dialogos.count(), 1);
        QCOMPARE(dialogos.last().kind, DialogRequest::Kind::Window);
        QCOMPARE(dialogos.last().window, QStringLiteral("FrmMensagemErro"));
        QCOMPARE(dialogos.last().title, QStringLiteral("Mensagem do sistema"));
        QCOMPARE(dialogos.last().text, ChavePrimaria);
        // The translated message here carries no detail.
        QVERIFY(dialogos.last().detail.isEmpty());
    }

    void conexaoPerdidaEncerraDepoisDeDuasJanelas_data()
    {
        QTest::addColumn<QString>("servidor");
        QTest::newRow("network") << QStringLiteral("[DBNETLIB]General network error. Check your network.");
        QTest::newRow("falha") << QStringLiteral("Falha de conexão com o servidor Àremoto");
        // This row also contains Timeout expired, yet it is treated as a lost connection rather
        // than a timeout.
        QTest::newRow("rede") << QStringLiteral("Erro geral de rede. Timeout expired");
    }

    void conexaoPerdidaEncerraDepoisDeDuasJanelas()
    {
        QFETCH(QString, servidor);
        DialogRecorder dialogos;
        int janelasAoEncerrar = -1;
        // Records how many windows had been raised when the program is told to end.
        TTratamentoErro::setEncerrarPrograma([&] { janelasAoEncerrar = dialogos.count(); });
        TTratamentoErroModuloAtual tratamento;
        tratamento.TratarExcecao(nullptr, Exception(servidor));

        // One window in Portuguese; the driver's text only in its details.
        QCOMPARE(dialogos.texts(), QStringList{TTratamentoErro::MensagemConexaoPerdida});
        QCOMPARE(dialogos.last().detail, servidor);
        // Shutdown is asked for after the single window, not before it.
        QCOMPARE(janelasAoEncerrar, 1);
    }

    // Failures to reach or open a database never show the driver's English in front.
    void falhasDeConexaoEmPortugues_data()
    {
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("login") << QStringLiteral("Login failed for user 'valtrix'.")
                               << QStringLiteral(
                                      "O servidor do banco de dados recusou o usuário ou a senha da "
                                      "conexão.");
        QTest::newRow("banco") << QStringLiteral(
                                      "Cannot open database \"Escola\" requested by the login. The "
                                      "login failed.")
                               << QStringLiteral(
                                      "O banco de dados não foi encontrado, ou o usuário da conexão "
                                      "não tem acesso a ele.");
        QTest::newRow("servidor") << QStringLiteral(
                                         "Unable to connect: Adaptive Server is unavailable or does "
                                         "not exist")
                                  << QStringLiteral(
                                         "Não foi possível conectar ao servidor do banco de dados: o "
                                         "servidor não foi encontrado, está desligado ou recusou a "
                                         "conexão.");
        // A login timeout gets the general timeout text.
        QTest::newRow("tempo") << QStringLiteral("Login timeout expired") << Timeout;
    }

    void falhasDeConexaoEmPortugues()
    {
        QFETCH(QString, servidor);
        QFETCH(QString, esperado);
        DialogRecorder dialogos;
        TTratamentoErroModuloAtual tratamento;
        tratamento.TratarExcecao(nullptr, Exception(servidor));
        QCOMPARE(dialogos.texts(), QStringList{esperado});
        // The driver's own text is kept, untouched, as the detail behind the Portuguese message.
        QCOMPARE(dialogos.last().detail, servidor);
        // A detail the error brings is kept as it is.
        tratamento.TratarExcecao(nullptr,
                                 EErroDetalhado(QStringLiteral("Conexão falhou."), QStringLiteral("x")));
        QCOMPARE(dialogos.last().text, QStringLiteral("Conexão falhou."));
        QCOMPARE(dialogos.last().detail, QStringLiteral("x"));
    }

    void abortoSilenciosoNaoMostraNada()
    {
        DialogRecorder dialogos;
        TTratamentoErroModuloAtual tratamento;
        // After Instalar, exceptions passed to Aplicacao::tratarExcecao reach this handler, which
        // the next checks rely on; cleanup clears it through setTratadorExcecao.
        tratamento.Instalar();
        // A silent abort raises no window at all.
        Aplicacao::tratarExcecao(nullptr, std::make_exception_ptr(EAbortSilencioso()));
        QCOMPARE(dialogos.count(), 0);
        // A not-found error shows its own text as it is.
        Aplicacao::tratarExcecao(nullptr, std::make_exception_ptr(ERegistroNaoEncontrado(
                                              QStringLiteral("Registro não encontrado"))));
        QCOMPARE(dialogos.texts(), QStringList{QStringLiteral("Registro não encontrado")});
    }

    void janelaDeErroAlternaDetalhes()
    {
        TFrmMensagemErro janela;
        janela.Preparar(QStringLiteral("Linha 1\r\nLinha 2"), QStringLiteral("detalhe técnico"));
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        // Preparar turns CRLF line breaks into plain newlines in the memo.
        QCOMPARE(janela.MemoErro->toPlainText(), QStringLiteral("Linha 1\nLinha 2"));
        QCOMPARE(janela.MemoDetalhe->toPlainText(), QStringLiteral("detalhe técnico"));
        QVERIFY(janela.chkExibirDetalhes->isVisible());
        // 188 is the collapsed height; checking the box grows the window to 307 and shows the
        // detail memo, and unchecking it returns to 188.
        QCOMPARE(janela.height(), 188);
        testlib::salvarCaptura(janela.grab(), QStringLiteral("valtrix-erro-fechado.png"));

        QTest::mouseClick(janela.chkExibirDetalhes, Qt::LeftButton, {}, QPoint(5, 8));
        QCOMPARE(janela.height(), 307);
        QVERIFY(janela.MemoDetalhe->isVisible());
        testlib::salvarCaptura(janela.grab(), QStringLiteral("valtrix-erro-aberto.png"));
        janela.chkExibirDetalhes->setChecked(false);
        QCOMPARE(janela.height(), 188);

        // The same window, prepared again without detail, hides the checkbox and stays collapsed.
        janela.Preparar(QStringLiteral("Sem detalhe"), QString());
        QVERIFY(!janela.chkExibirDetalhes->isVisible());
        QCOMPARE(janela.height(), 188);
        QCOMPARE(janela.windowTitle(), QStringLiteral("Mensagem do sistema"));
        // btnContinuar is the default button, so Enter presses it, and the error text cannot be
        // edited.
        QVERIFY(janela.findChild<QPushButton *>(QStringLiteral("btnContinuar"))->isDefault());
        QVERIFY(janela.findChild<QPlainTextEdit *>(QStringLiteral("MemoErro"))->isReadOnly());
    }

    // The real window: Escape answers the cancel button, the close button gives -1.
    void mensagemPersonalizadaEscapeEFechar_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<int>("esperado");
        // Escape returns the cancel index 2; closing the window returns -1.
        QTest::newRow("Escape") << true << 2;
        QTest::newRow("fechar") << false << -1;
    }

    void mensagemPersonalizadaEscapeEFechar()
    {
        QFETCH(bool, escape);
        QFETCH(int, esperado);
        // No responder may be installed here, or the real window would never open.
        QVERIFY(!DialogService::respondedorInstalado());
        QStringList botoes;
        // Runs inside the message's own modal loop: it reads the three buttons by their Botao_n
        // names, then leaves by Escape or by closing the window.
        QTimer::singleShot(0, [&] {
            QWidget *janela = QApplication::activeModalWidget();
            QVERIFY(janela);
            for (int n = 0; n < 3; ++n)
                botoes << janela->findChild<QPushButton *>(QStringLiteral("Botao_%1").arg(n))->text();
            if (escape)
                QTest::keyClick(janela, Qt::Key_Escape);
            else
                janela->close();
        });
        // The 0 and 2 before the button list are the default and cancel indices, the same values
        // the service test reads back as defaultButton and cancelButton.
        QCOMPARE(MensagemPersonalizada(
                     QStringLiteral("Entrega em lote"), QStringLiteral("O que fazer?"), 3, false, 0, 2,
                     {QStringLiteral("Vender"), QStringLiteral("Pular"), QStringLiteral("Parar")}),
                 esperado);
        QCOMPARE(botoes,
                 (QStringList{QStringLiteral("Vender"), QStringLiteral("Pular"), QStringLiteral("Parar")}));
    }

    void mensagemPersonalizadaPeloServico()
    {
        DialogRecorder dialogos;
        // Queued answers are used in order: the first call clicks Pular, and the second cancels.
        dialogos.clicar(QStringLiteral("Pular"));
        dialogos.cancelar();
        const QStringList botoes{QStringLiteral("Vender"), QStringLiteral("Pular"), QStringLiteral("Parar")};
        QCOMPARE(
            MensagemPersonalizada(QStringLiteral("Lote"), QStringLiteral("Texto"), 1, true, 0, 2, botoes), 1);
        QCOMPARE(
            MensagemPersonalizada(QStringLiteral("Lote"), QStringLiteral("Texto"), 1, true, 0, 2, botoes),
            -1);
        const DialogRequest &r = dialogos.last();
        QCOMPARE(r.kind, DialogRequest::Kind::Custom);
        QCOMPARE(r.tipo, TipoMensagem::Erro);
        QCOMPARE(r.buttons, botoes);
        QCOMPARE(r.defaultButton, 0);
        QCOMPARE(r.cancelButton, 2);
        QVERIFY(r.focusPanel);
    }

    void entradaTextoEEntradaLista()
    {
        DialogRecorder dialogos;
        // digitar supplies the text for the first call; the second call is cancelled and yields an
        // empty string.
        dialogos.digitar(QStringLiteral("linha 1\nlinha 2"));
        dialogos.cancelar();
        QCOMPARE(EntradaTexto(QStringLiteral("Observação"), QStringLiteral("Digite:"), QStringLiteral("a")),
                 QStringLiteral("linha 1\nlinha 2"));
        QVERIFY(dialogos.last().multiLine);
        QCOMPARE(dialogos.last().initialText, QStringLiteral("a"));
        QCOMPARE(dialogos.last().buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancelar")}));
        QCOMPARE(EntradaTexto(QStringLiteral("Observação"), QStringLiteral("Digite:"), QStringLiteral("a")),
                 QString());

        QStandardItemModel cantinas;
        // Column 0 holds the key and column 1 the name; appendRow hands the items over to the
        // model.
        for (const auto &[id, nome] : {std::pair{7, "Cantina Norte"}, {9, "Cantina Sul"}, {12, "Loja"}}) {
            auto *chave = new QStandardItem;
            chave->setData(id, Qt::EditRole);
            cantinas.appendRow({chave, new QStandardItem(QString::fromUtf8(nome))});
        }
        dialogos.responder(DialogAnswer::escolher(2));
        // Names come from column 1 and keys from column 0. The initial key 9 sits in row 1, so
        // initialItem is 1, and choosing row 2 returns its key, 12.
        QCOMPARE(EntradaLista(QStringLiteral("Cantina"), QStringLiteral("Escolha a cantina"), &cantinas, 1, 0,
                              QVariant(9)),
                 QVariant(12));
        QCOMPARE(dialogos.last().items, (QStringList{QStringLiteral("Cantina Norte"),
                                                     QStringLiteral("Cantina Sul"), QStringLiteral("Loja")}));
        QCOMPARE(dialogos.last().initialItem, 1);
        dialogos.cancelar();
        // A cancelled choice returns an invalid QVariant.
        QVERIFY(
            !EntradaLista(QStringLiteral("Cantina"), QStringLiteral("Escolha"), &cantinas, 1, 0).isValid());
    }

    void focarPoeOCursorNoFim()
    {
        QWidget janela;
        auto *edit = new QLineEdit(QStringLiteral("abcdef"), &janela);
        auto *desabilitado = new QLineEdit(&janela);
        desabilitado->setEnabled(false);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        // Selects two characters and puts the cursor inside them, so the next checks show that
        // Focar undid both.
        edit->setSelection(1, 2);
        edit->setCursorPosition(2);
        Focar(edit);
        // The cursor is at 6, the end of "abcdef", and the selection is dropped.
        QCOMPARE(edit->cursorPosition(), 6);
        QVERIFY(!edit->hasSelectedText());
        Focar(desabilitado);
        Focar(nullptr);
        // The disabled field does not take focus, and the null pointer is accepted.
        QVERIFY(!desabilitado->hasFocus());
    }
};

VALTRIX_TEST(TestTratamentoErro)
#include "tst_TratamentoErro.moc"
