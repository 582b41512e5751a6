/*
 * Drives the authorisation window T_FrmModeloAutorizarOperacao against a demo database logged in
 * as "caixa", both by calling Confirmar directly on a window and through a screen that opens it
 * modally. Modal calls block, so each one is preceded by a zero-delay QTimer callback that fills
 * or inspects the open window and then closes it. Before every test, init rebuilds the environment
 * and adds an operator with a valid password but no group, and cleanup closes it, so no test sees
 * another's data.
 */
#include "TestMain.h"

#include "ProgramaDemo.h"
#include "Comum/Excecoes.h"
#include "framework/FModeloAutorizarOperacao.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

using testlib::mensagemDe;

// A small screen that asks for an authorisation, as the money screens will.
class TelaQuePedeAutorizacao : public QWidget
{
public:
    // Outputs of pedir: the result of Autorizar, the authoriser's id it writes back, and the
    // justification, which Autorizar takes by reference and replaces with what was typed
    // ("Autorizado pela coordenação" is expected afterwards).
    bool autorizado = false;
    int autorizador = 0;
    QString justificativa = QStringLiteral("Cliente sem saldo");

    void pedir(int funcionalidade)
    {
        // The screen is the window's parent so that the test's timer callbacks can reach it with
        // findChild while Autorizar blocks.
        T_FrmModeloAutorizarOperacao janela(this);
        autorizado = janela.Autorizar(funcionalidade, QStringLiteral("Saldo insuficiente."), justificativa, autorizador);
    }
};

class TestAutorizarOperacao : public QObject
{
    Q_OBJECT

    testlib::ProgramaDemo m_amb;

private slots:
    void init()
    {
        DEMO_OU_FALHAR(m_amb.abrir());
        m_amb.entrar(QStringLiteral("caixa"));
        m_amb.prepararTelas();
        // an operator in no group: right password, no access
        m_amb.criarOperador(50, QStringLiteral("semgrupo"), QStringLiteral("abc"), true, {1});
    }
    void cleanup() { m_amb.fechar(); }

    void confirmar_data()
    {
        QTest::addColumn<QString>("justificativa");
        QTest::addColumn<QString>("operador");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("erro"); // empty: authorised
        QTest::newRow("no justification") << "  " << "admin" << "admin"
                                          << "Informe a justificativa para autorizar esta operação.";
        // "*" accepts any non-empty message, so the wording for a bad password or an unknown login
        // is not pinned.
        QTest::newRow("wrong password") << "ok" << "admin" << "x" << "*";
        QTest::newRow("unknown login") << "ok" << "ninguem" << "x" << "*";
        // Operator 50 from init has the right password "abc" but belongs to no group, so only the
        // access check can refuse it.
        QTest::newRow("no access to the functionality")
            << "ok" << "semgrupo" << "abc" << "O operador 'semgrupo' não tem permissão para autorizar empréstimos com impedimentos.";
        QTest::newRow("supervisor") << "ok" << "admin" << "admin" << "";
    }

    void confirmar()
    {
        QFETCH(QString, justificativa);
        QFETCH(QString, operador);
        QFETCH(QString, senha);
        QFETCH(QString, erro);
        T_FrmModeloAutorizarOperacao janela;
        QString j = justificativa;
        int id = 0;
        // the window opens with the current operator and an empty password
        QTimer::singleShot(0, &janela, [&] {
            QCOMPARE(janela.EditOperador->text(), QStringLiteral("caixa"));
            QVERIFY(janela.MskEditSenha->text().isEmpty());
            janela.reject();
        });
        // The timer above runs once Autorizar's modal loop starts. It checks the defaults and
        // rejects, so Autorizar returns false. The same window, now hidden, is then filled and
        // Confirmar is called on it directly.
        QVERIFY(!janela.Autorizar(16, QStringLiteral("Saldo insuficiente."), j, id));
        janela.MemoJustificativa->setPlainText(justificativa);
        janela.EditOperador->setText(operador);
        janela.MskEditSenha->setText(senha);
        // mensagemDe returns the text of the message Confirmar shows, or an empty string when none
        // is shown.
        const QString msg = mensagemDe([&] { janela.Confirmar(); });
        if (erro == QLatin1String("*"))
            QVERIFY(!msg.isEmpty());
        else
            QCOMPARE(msg, erro);
        // Only a successful row stores the authoriser, which is admin's IdUsuario as read from
        // TbUsuario; every refusal leaves 0.
        if (erro.isEmpty())
            QCOMPARE(janela.IdUsuarioAutorizador(),
                     m_amb.valor(QStringLiteral("SELECT IdUsuario FROM TbUsuario WHERE Login = 'admin'")).toInt());
        else
            QCOMPARE(janela.IdUsuarioAutorizador(), 0);
    }

    void telaPedeEAutoriza()
    {
        TelaQuePedeAutorizacao tela;
        QTimer::singleShot(0, [&] {
            auto *janela = tela.findChild<T_FrmModeloAutorizarOperacao *>();
            QVERIFY(janela);
            QCOMPARE(janela->MemoMensagemErro->toPlainText(), QStringLiteral("Saldo insuficiente."));
            janela->MemoJustificativa->setPlainText(QStringLiteral("Autorizado pela coordenação"));
            janela->EditOperador->setText(QStringLiteral("admin"));
            janela->MskEditSenha->setText(QStringLiteral("admin"));
            janela->btnConfirmar->click();
        });
        // pedir blocks in Autorizar until the callback's valid confirmation closes the window.
        tela.pedir(16);
        QVERIFY(tela.autorizado);
        QVERIFY(tela.autorizador > 0);
        QCOMPARE(tela.justificativa, QStringLiteral("Autorizado pela coordenação"));

        // a wrong password keeps the window open with a message; cancel gives false
        QTimer::singleShot(0, [&] {
            auto *janela = tela.findChild<T_FrmModeloAutorizarOperacao *>();
            janela->EditOperador->setText(QStringLiteral("admin"));
            janela->MskEditSenha->setText(QStringLiteral("errada"));
            janela->btnConfirmar->click();
            // The wrong password was refused without closing the window, so it is still visible
            // here; cancelling then ends pedir with false.
            QVERIFY(janela->isVisible());
            janela->btnCancelar->click();
        });
        tela.pedir(16);
        QVERIFY(!tela.autorizado);
        // The refusal was recorded as an error dialog by the environment's recorder.
        QCOMPARE(m_amb.dialogos->last().tipo, TipoMensagem::Erro);
    }
};

VALTRIX_TEST(TestAutorizarOperacao)

#include "tst_AutorizarOperacao.moc"
