/*
 * Tests DialogService and the custom dialog TFrmDialogoPersonalizado in two ways. While a
 * DialogRecorder is alive, dialog calls are answered by scripted replies (clicar, digitar,
 * responder, cancelar) and recorded, so captions, button order, results and default answers are
 * checked without any window. Without one, real modal windows open. A zero-delay QTimer callback,
 * queued before the blocking call, finds the active modal widget, drives it by caption or object
 * name and closes it. The custom dialog is shown with open() and checked for focus, Escape, close
 * and button layout.
 */
#include "TestMain.h"

#include "framework/DialogService.h"
#include "framework/FDialogoPersonalizado.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Clicks a button of the next modal window by its caption, so a real window never waits for a user.
void clicarNaProximaJanela(const QString &legenda, QStringList *legendas = nullptr)
{
    // The callback runs after the blocking call has started its modal loop. It records every
    // button caption when asked, clicks the one that matches, and closes the window when none
    // does, so a wrong caption ends the call instead of hanging. If no modal window is open yet,
    // it does nothing.
    QTimer::singleShot(0, [legenda, legendas] {
        QWidget *janela = QApplication::activeModalWidget();
        if (!janela)
            return;
        QPushButton *alvo = nullptr;
        for (QPushButton *botao : janela->findChildren<QPushButton *>()) {
            if (legendas)
                legendas->append(botao->text());
            if (botao->text() == legenda)
                alvo = botao;
        }
        if (alvo)
            alvo->click();
        else
            janela->close();
    });
}

} // namespace

class TestDialogService : public QObject
{
    Q_OBJECT

private slots:
    void legendasPortuguesas_data()
    {
        QTest::addColumn<int>("resultado");
        QTest::addColumn<QString>("legenda");
        const char *legendas[] = {"Ok",  "Cancelar", "Abortar", "Repetir",     "Ignorar",
                                  "Sim", "Não",      "Todos",   "Não p/todos", "Sim p/todos"};
        for (int i = 0; i < 10; ++i)
            QTest::newRow(legendas[i]) << i + 1 << QString::fromUtf8(legendas[i]);
    }

    void legendasPortuguesas()
    {
        QFETCH(int, resultado);
        QFETCH(QString, legenda);
        QCOMPARE(DialogService::legenda(resultado), legenda);
    }

    void dialogoMensagemPeloServico()
    {
        DialogRecorder dialogos;
        // The recorder answers the next dialog with the button whose caption matches.
        dialogos.clicar(QStringLiteral("Não p/todos"));
        const int resultado =
            DialogoMensagem(QStringLiteral("Saldo negativo.\r\nDeseja realmente finalizar a venda?"),
                            QStringLiteral("Entrega em lote"), TipoMensagem::Confirmacao,
                            mbYesToAll | mbNo | mbYes | mbNoToAll);
        QCOMPARE(resultado, int(mrNoToAll));
        const DialogRequest &r = dialogos.last();
        QCOMPARE(r.kind, DialogRequest::Kind::Message);
        QCOMPARE(r.tipo, TipoMensagem::Confirmacao);
        QCOMPARE(r.title, QStringLiteral("Entrega em lote"));
        QCOMPARE(r.text, QStringLiteral("Saldo negativo.\r\nDeseja realmente finalizar a venda?"));
        // always in the standard order, whatever order the caller wrote
        QCOMPARE(r.buttons, (QStringList{QStringLiteral("Sim"), QStringLiteral("Não"),
                                         QStringLiteral("Não p/todos"), QStringLiteral("Sim p/todos")}));
        // Each result sits at the same index as its caption in buttons.
        QCOMPARE(r.results, (QList<int>{mrYes, mrNo, mrNoToAll, mrYesToAll}));
    }

    void confirmacaoESemResposta()
    {
        DialogRecorder dialogos;
        dialogos.clicar(QStringLiteral("Não"));
        // confirmar returns true only for "Sim". Its title and the Sim/Não pair come from the
        // service.
        QVERIFY(!DialogService::confirmar(QStringLiteral("Confirma a exclusão?")));
        QCOMPARE(dialogos.last().title, QStringLiteral("Mensagem de confirmação"));
        QCOMPARE(dialogos.last().buttons, (QStringList{QStringLiteral("Sim"), QStringLiteral("Não")}));
        // unscripted: the default button ("Sim")
        QVERIFY(DialogService::confirmar(QStringLiteral("Confirma a exclusão?")));
        // closed without a button: Cancel
        dialogos.cancelar();
        // After cancelar the dialog counts as closed without a button, so mensagem returns
        // mrCancel.
        QCOMPARE(DialogService::mensagem(QStringLiteral("x"), QStringLiteral("t"), TipoMensagem::Aviso,
                                         mbOK | mbCancel),
                 int(mrCancel));
        DialogService::erro(QStringLiteral("Falhou."), QStringLiteral("Erro"));
        QCOMPARE(dialogos.last().buttons, QStringList{QStringLiteral("Ok")});
        QCOMPARE(dialogos.last().tipo, TipoMensagem::Erro);
        // Every call is recorded, scripted or not, which gives four dialogs in this test.
        QCOMPARE(dialogos.count(), 4);
    }

    void entradaEscolhaEArquivos()
    {
        DialogRecorder dialogos;
        QString texto = QStringLiteral("10,00");
        // digitar supplies the text the input dialog returns, and the recorder also keeps the text
        // the dialog started with.
        dialogos.digitar(QStringLiteral("12,50"));
        QVERIFY(DialogService::entrada(QStringLiteral("Conceder desconto"),
                                       QStringLiteral("Valor do desconto"), texto));
        QCOMPARE(texto, QStringLiteral("12,50"));
        QCOMPARE(dialogos.last().initialText, QStringLiteral("10,00"));
        dialogos.cancelar();
        // A cancelled input returns false and leaves the caller's text unchanged.
        QVERIFY(!DialogService::entrada(QStringLiteral("Conceder desconto"), QStringLiteral("Valor"), texto));
        QCOMPARE(texto, QStringLiteral("12,50"));

        dialogos.responder(DialogAnswer::escolher(1));
        QCOMPARE(DialogService::escolha(QStringLiteral("Cantina"), QStringLiteral("Escolha"),
                                        {QStringLiteral("A"), QStringLiteral("B")}),
                 1);
        // An answer index outside the list (5 in a one-item list) gives -1.
        dialogos.responder(DialogAnswer::escolher(5));
        QCOMPARE(DialogService::escolha(QStringLiteral("Cantina"), QStringLiteral("Escolha"),
                                        {QStringLiteral("A")}),
                 -1);

        dialogos.responder(DialogAnswer::arquivo(QStringLiteral("/tmp/conexao.dat")));
        QCOMPARE(DialogService::salvarArquivo(QStringLiteral("Exportar"), QString(),
                                              QStringLiteral("Configuração (*.dat)"), QStringLiteral("dat")),
                 QStringLiteral("/tmp/conexao.dat"));
        QCOMPARE(dialogos.last().kind, DialogRequest::Kind::SaveFile);
        QCOMPARE(dialogos.last().filter, QStringLiteral("Configuração (*.dat)"));
        dialogos.cancelar();
        // Cancelling a file dialog yields an empty path.
        QVERIFY(DialogService::abrirArquivo(QStringLiteral("Importar"), QString(), QString()).isEmpty());
        dialogos.responder(DialogAnswer::arquivo(QStringLiteral("/tmp")));
        QCOMPARE(DialogService::pasta(QStringLiteral("Fotos"), QString()), QStringLiteral("/tmp"));
    }

    void recorderRestauraOAnterior()
    {
        DialogRecorder externo;
        {
            // While the inner recorder exists it takes every dialog. Once it is destroyed the
            // outer one receives them again, so "dentro" never reaches the outer recorder.
            DialogRecorder interno;
            DialogService::informacao(QStringLiteral("dentro"), QStringLiteral("t"));
            QCOMPARE(interno.count(), 1);
        }
        DialogService::informacao(QStringLiteral("fora"), QStringLiteral("t"));
        QCOMPARE(externo.texts(), QStringList{QStringLiteral("fora")});
    }

    void caixaRealTemAsLegendas()
    {
        // No responder is installed here, so the message box below is a real window.
        QVERIFY(!DialogService::respondedorInstalado());
        QStringList legendas;
        clicarNaProximaJanela(QStringLiteral("Sim p/todos"), &legendas);
        const int resultado =
            DialogoMensagem(QStringLiteral("Continuar?"), QStringLiteral("Teste"), TipoMensagem::Confirmacao,
                            mbYes | mbNo | mbNoToAll | mbYesToAll);
        QCOMPARE(resultado, int(mrYesToAll));
        // The real box shows the same Portuguese captions the recorder reports.
        for (const char *legenda : {"Sim", "Não", "Não p/todos", "Sim p/todos"})
            QVERIFY2(legendas.contains(QString::fromUtf8(legenda)), legenda);
    }

    // The real input and list windows, driven by their object names.
    void entradaEEscolhaReais()
    {
        // Drives the real multiline input window through its mmoTexto memo and btnOK button; the
        // initial text is already in the memo.
        QTimer::singleShot(0, [] {
            QWidget *janela = QApplication::activeModalWidget();
            testlib::salvarCaptura(janela->grab(), QStringLiteral("valtrix-entrada.png"));
            auto *memo = janela->findChild<QPlainTextEdit *>(QStringLiteral("mmoTexto"));
            memo->setPlainText(memo->toPlainText() + QStringLiteral("\nsegunda linha"));
            janela->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        });
        QString texto = QStringLiteral("primeira");
        // The fourth argument asks for the multiline input, and the appended line comes back
        // through texto.
        QVERIFY(DialogService::entrada(QStringLiteral("Observação"),
                                       QStringLiteral("Digite a observação do pedido:"), texto, true));
        QCOMPARE(texto, QStringLiteral("primeira\nsegunda linha"));

        QTimer::singleShot(0, [] {
            QWidget *janela = QApplication::activeModalWidget();
            auto *lista = janela->findChild<QComboBox *>(QStringLiteral("cmbLista"));
            QCOMPARE(lista->currentIndex(), 1);
            testlib::salvarCaptura(janela->grab(), QStringLiteral("valtrix-lista.png"));
            lista->setCurrentIndex(2);
            janela->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        });
        // The last argument preselects index 1, which the callback checks before choosing 2; the
        // call returns the chosen index.
        QCOMPARE(DialogService::escolha(
                     QStringLiteral("Cantina"), QStringLiteral("Escolha a cantina:"),
                     {QStringLiteral("Norte"), QStringLiteral("Sul"), QStringLiteral("Loja")}, 1),
                 2);

        QTimer::singleShot(0, [] {
            QWidget *janela = QApplication::activeModalWidget();
            testlib::salvarCaptura(janela->grab(), QStringLiteral("valtrix-mensagem.png"));
            // Escape on the real confirmation window answers no, so confirmar returns false.
            QTest::keyClick(janela, Qt::Key_Escape);
        });
        QVERIFY(!DialogService::confirmar(QStringLiteral("Confirma a exclusão?")));
    }

    void dialogoPersonalizadoEscapeEFechar()
    {
        const QStringList botoes{QStringLiteral("Imprimir"), QStringLiteral("Visualizar"),
                                 QStringLiteral("Sair")};
        {
            // This dialog opens with the focus on button 0, and Escape picks button 2, the sixth
            // argument.
            TFrmDialogoPersonalizado dialogo(QStringLiteral("Relatório"),
                                             QStringLiteral("O que deseja fazer?"), 3, false, 0, 2, botoes);
            dialogo.open();
            QVERIFY(QTest::qWaitForWindowExposed(&dialogo));
            QCOMPARE(QApplication::focusWidget(), dialogo.botao(0));
            QTest::keyClick(&dialogo, Qt::Key_Escape);
            QVERIFY(!dialogo.isVisible());
            QCOMPARE(dialogo.botaoEscolhido(), 2);
        }
        {
            TFrmDialogoPersonalizado dialogo(QStringLiteral("Relatório"),
                                             QStringLiteral("O que deseja fazer?"), 3, false, 0, 2, botoes);
            dialogo.open();
            QVERIFY(QTest::qWaitForWindowExposed(&dialogo));
            // Closing without a button leaves botaoEscolhido at -1.
            dialogo.close();
            QCOMPARE(dialogo.botaoEscolhido(), -1);
        }
        {
            TFrmDialogoPersonalizado dialogo(QStringLiteral("Relatório"),
                                             QStringLiteral("O que deseja fazer?"), 3, true, 0, 2, botoes);
            dialogo.open();
            QVERIFY(QTest::qWaitForWindowExposed(&dialogo));
            // With the fourth argument true, no button takes the focus when the dialog opens.
            QVERIFY(!QApplication::focusWidget() ||
                    !qobject_cast<QPushButton *>(QApplication::focusWidget()));
            QTest::keyClick(&dialogo, Qt::Key_Escape); // the panel has the focus; Escape still cancels
            QCOMPARE(dialogo.botaoEscolhido(), 2);
        }
    }

    void dialogoPersonalizadoLayout()
    {
        const QStringList botoes{QStringLiteral("Sim"), QStringLiteral("Não, manter o registro atual"),
                                 QStringLiteral("Cancelar")};
        TFrmDialogoPersonalizado dialogo(QStringLiteral("Mesclar"),
                                         QStringLiteral("Deseja mesclar os registros?"), 0, false, 1, -1,
                                         botoes);
        dialogo.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialogo));
        testlib::salvarCaptura(dialogo.grab(), QStringLiteral("valtrix-dialogo-personalizado.png"));
        QCOMPARE(dialogo.windowTitle(), QStringLiteral("Mesclar"));
        for (int n = 0; n < 3; ++n) {
            // Buttons are named Botao_0, Botao_1 and so on, in caption order.
            QPushButton *botao = dialogo.findChild<QPushButton *>(QStringLiteral("Botao_%1").arg(n));
            QVERIFY(botao);
            QCOMPARE(botao->text(), botoes.at(n));
            // All buttons share one width, wide enough for each caption plus 8 pixels, and all lie
            // inside the dialog.
            QCOMPARE(botao->width(), dialogo.botao(1)->width());
            QVERIFY(botao->width() >= botao->fontMetrics().horizontalAdvance(botoes.at(n)) + 8);
            QVERIFY(dialogo.rect().contains(botao->geometry()));
        }
        QVERIFY(dialogo.botao(0)->x() < dialogo.botao(1)->x());
        // centred at the bottom
        const int esquerda = dialogo.botao(0)->x();
        // The right margin is measured from the last button's right edge, so margins equal within
        // 1 pixel mean the row is centred.
        const int direita = dialogo.width() - dialogo.botao(2)->geometry().right() - 1;
        QVERIFY(qAbs(esquerda - direita) <= 1);
        // without a cancel button Escape closes like the close button
        QTest::keyClick(&dialogo, Qt::Key_Escape);
        QCOMPARE(dialogo.botaoEscolhido(), -1);

        TFrmDialogoPersonalizado outro(QStringLiteral("Mesclar"), QStringLiteral("Texto"), 4, false, 1, -1,
                                       botoes);
        outro.open();
        QTest::mouseClick(outro.botao(1), Qt::LeftButton);
        // A click ends the dialog with 100 plus the button index, here 101, and botaoEscolhido
        // gives the index itself.
        QCOMPARE(outro.result(), 101);
        QCOMPARE(outro.botaoEscolhido(), 1);
    }
};

VALTRIX_TEST(TestDialogService)
#include "tst_DialogService.moc"
