#include "TestMain.h"

#include "Comum/PFuncoes.h"
#include "customers/FSenha.h"
#include "framework/DImagem.h"
#include "framework/DialogService.h"
#include "shell/DControleAcesso2.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {

constexpr int Pessoa = 1234;

void preencher(QLineEdit *caixa, const QString &texto)
{
    caixa->clear();
    QTest::keyClicks(caixa, texto);
}

} // namespace

class TestSenha : public QObject
{
    Q_OBJECT

private slots:
    // Without a stored password the window creates one: no current-password box, and the new one is
    // enciphered exactly as the login checks it.
    void criacaoDeSenha()
    {
        TDmImagem imagens;
        DialogRecorder dialogos;
        TFrmSenha janela;
        janela.IdPessoa = Pessoa;
        janela.Preparar();
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QCOMPARE(janela.windowTitle(), QStringLiteral("Senha"));
        QCOMPARE(janela.PageControlSenha->tabText(0), QStringLiteral("Criação de senha"));
        QVERIFY(!janela.edtSenhaAtual->isVisible());
        QVERIFY(!janela.lblSenhaAtual->isVisible());
        QCOMPARE(QApplication::focusWidget(), janela.edtNovaSenha);
        QCOMPARE(janela.edtNovaSenha->echoMode(), QLineEdit::Password);
        QCOMPARE(janela.actConfirmar->text(), QStringLiteral("F5-Confirmar"));
        QCOMPARE(janela.actCancelar->text(), QStringLiteral("F6-Cancelar"));
        testlib::salvarCaptura(janela.grab(), QStringLiteral("valtrix-senha-criacao.png"));

        QTest::keyClicks(janela.edtNovaSenha, QStringLiteral("nova1"));
        QTest::keyClick(janela.edtNovaSenha, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), janela.edtNovaSenhaConfirmacao);
        QTest::keyClicks(janela.edtNovaSenhaConfirmacao, QStringLiteral("nova1"));
        QTest::keyClick(janela.edtNovaSenhaConfirmacao, Qt::Key_Return);
        QCOMPARE(dialogos.count(), 0);
        QCOMPARE(janela.result(), int(QDialog::Accepted));
        QCOMPARE(janela.NovaSenhaCodificada, Codificar(QStringLiteral("nova1"), QStringLiteral("1234"), 10));
        QVERIFY(TDmControleAcesso2::SenhaConfere(QStringLiteral("nova1"), QStringLiteral("1234"),
                                                 janela.NovaSenhaCodificada));
    }

    // The three checks in their order; each refusal shows its message and keeps the window open.
    void verificacoes_data()
    {
        QTest::addColumn<bool>("possuiSenha");
        QTest::addColumn<QString>("atual");
        QTest::addColumn<QString>("nova");
        QTest::addColumn<QString>("confirmacao");
        QTest::addColumn<QString>("mensagem");

        const QString naoConfirmada = QStringLiteral("A nova senha não foi confirmada corretamente.");
        const QString naoPreenchida = QStringLiteral("A nova senha não foi preenchida.");
        const QString atualIncorreta = QStringLiteral("A senha atual não foi informada corretamente.");
        QTest::newRow("diferentes antes de tudo") << true << "errada"
                                                  << ""
                                                  << "x" << naoConfirmada;
        QTest::newRow("diferentes") << true << "velha"
                                    << "abc"
                                    << "abd" << naoConfirmada;
        QTest::newRow("vazia antes da atual") << true << "errada"
                                              << ""
                                              << "" << naoPreenchida;
        QTest::newRow("atual errada") << true << "velho"
                                      << "abc"
                                      << "abc" << atualIncorreta;
        QTest::newRow("atual vazia") << true << ""
                                     << "abc"
                                     << "abc" << atualIncorreta;
        QTest::newRow("troca aceita") << true << "velha"
                                      << "abc"
                                      << "abc" << QString();
        QTest::newRow("criacao vazia") << false << ""
                                       << ""
                                       << "" << naoPreenchida;
        QTest::newRow("criacao aceita") << false << ""
                                        << "0123456789"
                                        << "0123456789" << QString();
    }

    void verificacoes()
    {
        QFETCH(bool, possuiSenha);
        QFETCH(QString, atual);
        QFETCH(QString, nova);
        QFETCH(QString, confirmacao);
        QFETCH(QString, mensagem);

        DialogRecorder dialogos;
        TFrmSenha janela;
        janela.IdPessoa = Pessoa;
        janela.SenhaAtualCodificada =
            possuiSenha ? TFrmSenha::Codificar(QStringLiteral("velha"), Pessoa) : QString();
        janela.Preparar();
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QCOMPARE(janela.PageControlSenha->tabText(0),
                 possuiSenha ? QStringLiteral("Alteração de senha") : QStringLiteral("Criação de senha"));
        if (possuiSenha) {
            QCOMPARE(QApplication::focusWidget(), janela.edtSenhaAtual);
            preencher(janela.edtSenhaAtual, atual);
        }
        preencher(janela.edtNovaSenha, nova);
        preencher(janela.edtNovaSenhaConfirmacao, confirmacao);
        QTest::keyClick(janela.edtNovaSenha, Qt::Key_F5);

        if (mensagem.isEmpty()) {
            QCOMPARE(dialogos.count(), 0);
            QCOMPARE(janela.result(), int(QDialog::Accepted));
            QCOMPARE(janela.NovaSenhaCodificada, TFrmSenha::Codificar(nova, Pessoa));
        } else {
            QCOMPARE(dialogos.texts(), QStringList{mensagem});
            QVERIFY(janela.isVisible());
            QVERIFY(janela.NovaSenhaCodificada.isEmpty());
        }
    }

    // F6 and Escape cancel; nothing comes out. Preparar clears what an earlier use left.
    void cancelamento_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::newRow("F6") << int(Qt::Key_F6);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }

    void cancelamento()
    {
        QFETCH(int, tecla);
        DialogRecorder dialogos;
        TFrmSenha janela;
        janela.IdPessoa = Pessoa;
        janela.SenhaAtualCodificada = TFrmSenha::Codificar(QStringLiteral("velha"), Pessoa);
        janela.edtNovaSenha->setText(QStringLiteral("resto"));
        janela.Preparar();
        QVERIFY(janela.edtNovaSenha->text().isEmpty());
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        testlib::salvarCaptura(janela.grab(), QStringLiteral("valtrix-senha-alteracao.png"));
        preencher(janela.edtSenhaAtual, QStringLiteral("velha"));
        preencher(janela.edtNovaSenha, QStringLiteral("abc"));
        preencher(janela.edtNovaSenhaConfirmacao, QStringLiteral("abc"));
        QTest::keyClick(janela.edtNovaSenhaConfirmacao, Qt::Key(tecla));
        QVERIFY(!janela.isVisible());
        QCOMPARE(janela.result(), int(QDialog::Rejected));
        QVERIFY(janela.NovaSenhaCodificada.isEmpty());
        QCOMPARE(dialogos.count(), 0);
    }
};

VALTRIX_TEST(TestSenha)
#include "tst_Senha.moc"
