/*
 * Drives the screen-lock window against a demo database that has an operator of the test's own. It
 * checks what the window shows, which passwords unlock it, how a changed idle time is confirmed
 * and stored, what exec() returns for each button, that no close path gets past it, and the
 * password-change path. Each test builds a fresh environment with ENTRAR and a DialogRecorder,
 * which takes the message boxes the window asks for and answers them from whatever was queued with
 * clicar, so nothing modal blocks the run. Checks read back both the TbUsuario row and the session
 * fields in acesso, since the window must keep the two alike.
 */
#include "TestMain.h"

#include "ProgramaDemo.h"

#include "customers/FSenha.h"
#include "framework/DImagem.h"
#include "framework/DialogService.h"
#include "shell/FLogOut.h"
#include "shell/FProtecaoTela.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>

using Ambiente = testlib::ProgramaDemo;

namespace {

// Must match the IdUsuario = 50 written into the SQL strings below; changing one without the
// others makes those queries read another row or none.
constexpr int Operador = 50;
// Expected title of the lock window and of every message box it raises.
const QString Titulo = QStringLiteral("Proteção do Sistema");

// The demo school with an operator of the test's own logged in (7 idle minutes).
#define ENTRAR(ambiente)                                                                                     \
    do {                                                                                                     \
        DEMO_OU_FALHAR((ambiente).abrir());                                                                  \
        (ambiente).criarOperador(Operador, QStringLiteral("vigia"), QStringLiteral("segredo"), true, {1});   \
        (ambiente).acesso->EfetuarLogin(QStringLiteral("vigia"), QStringLiteral("segredo"), 7, 1);           \
    } while (false)

// Clearing first keeps an earlier attempt from joining the new text; Return is what submits the
// password, which every caller relies on.
void digitarSenha(TFrmProtecaoTela &janela, const QString &senha)
{
    janela.edtSenha->clear();
    QTest::keyClicks(janela.edtSenha, senha);
    QTest::keyClick(janela.edtSenha, Qt::Key_Return);
}

// Reads the idle minutes stored for the test operator; if no row comes back, toInt on the empty
// QVariant gives 0.
int tempoGravado(const Ambiente &a)
{
    return a.valor(QStringLiteral("SELECT TempoProtecaoTela FROM TbUsuario WHERE IdUsuario = 50")).toInt();
}

} // namespace

// Every slot builds its own environment, recorder and window, so none of them is shared between
// tests.
class TestProtecaoTela : public QObject
{
    Q_OBJECT

private slots:
    // On show: the operator, the current minutes, the short form. A wrong password never unlocks:
    // the message, an empty box, and the right one unlocks without any question.
    void senhaIncorretaNaoDesbloqueia()
    {
        Ambiente a;
        ENTRAR(a);
        TDmImagem imagens;
        DialogRecorder dialogos;
        TFrmProtecaoTela janela;
        janela.show();
        // Waits until the window is mapped so focus checks and grab() see the real widget.
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QCOMPARE(janela.windowTitle(), Titulo);
        QCOMPARE(janela.edtUsuario->text(), QStringLiteral("Operador vigia"));
        QVERIFY(janela.edtUsuario->isReadOnly());
        // The slider starts at the 7 minutes given at login, and the form opens collapsed with the
        // password box focused.
        QCOMPARE(janela.TrackBarTempo->value(), 7);
        QVERIFY(!janela.FormaExpandida());
        QCOMPARE(QApplication::focusWidget(), janela.edtSenha);
        testlib::salvarCaptura(janela.grab(), QStringLiteral("valtrix-protecao.png"));

        digitarSenha(janela, QStringLiteral("errada"));
        // Exactly one message: the wrong password is reported, and no confirmation follows it.
        QCOMPARE(dialogos.count(), 1);
        QCOMPARE(dialogos.last().text, QStringLiteral("Senha do usuário ativo informada incorretamente."));
        QCOMPARE(dialogos.last().title, Titulo);
        QCOMPARE(dialogos.last().tipo, TipoMensagem::Informacao);
        QCOMPARE(dialogos.last().buttons, QStringList{QStringLiteral("Ok")});
        QVERIFY(janela.isVisible());
        // The box is emptied and keeps focus, so the next attempt starts clean.
        QVERIFY(janela.edtSenha->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), janela.edtSenha);

        // Trailing blanks up to the stored width are the same password, as at login.
        digitarSenha(janela, QStringLiteral("segredo  "));
        // The count stays at 1: the right password with an untouched slider asks no question.
        QCOMPARE(dialogos.count(), 1);
        QCOMPARE(janela.result(), int(TFrmProtecaoTela::Desbloqueado));
        QVERIFY(!janela.isVisible());
        // Unlocking without moving the slider leaves the stored minutes at 7.
        QCOMPARE(tempoGravado(a), 7);
    }

    // A moved slider asks before the minutes are stored (0 switches the lock off); "Não" unlocks
    // without storing them.
    void tempoComConfirmacao_data()
    {
        QTest::addColumn<int>("minutos");
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<QString>("pergunta");
        QTest::addColumn<int>("gravado");
        // Columns: the slider value, the answer queued for the question, the question expected,
        // and the minutes expected in the database afterwards.
        QTest::newRow("desativar") << 0 << "Sim"
                                   << "Confirma que deseja desativar a proteção de tela?" << 0;
        QTest::newRow("15 minutos") << 15 << "Sim"
                                    << "A proteção de tela está configurada para bloquear o sistema após 15 "
                                       "minuto(s) de inatividade. "
                                       "Confirma?"
                                    << 15;
        // Refused: the lock still opens, but the stored value stays at the login's 7.
        QTest::newRow("recusado") << 0 << "Não"
                                  << "Confirma que deseja desativar a proteção de tela?" << 7;
    }

    void tempoComConfirmacao()
    {
        QFETCH(int, minutos);
        QFETCH(QString, resposta);
        QFETCH(QString, pergunta);
        QFETCH(int, gravado);
        Ambiente a;
        ENTRAR(a);
        TDmImagem imagens;
        DialogRecorder dialogos;
        // Queues the answer the recorder gives to the confirmation raised on unlock.
        dialogos.clicar(resposta);
        TFrmProtecaoTela janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        // The configure button expands the form and hands focus to the slider, which the next two
        // checks pin down.
        QTest::mouseClick(janela.btnConfigurar, Qt::LeftButton);
        QVERIFY(janela.FormaExpandida());
        QCOMPARE(QApplication::focusWidget(), janela.TrackBarTempo);
        janela.TrackBarTempo->setValue(minutos);
        if (minutos == 15)
            testlib::salvarCaptura(janela.grab(), QStringLiteral("valtrix-protecao-configurar.png"));
        digitarSenha(janela, QStringLiteral("segredo"));

        // Exactly one question, the one for this row: 0 gets the disable wording, and any other
        // value gets the wording with its minutes, e.g. 15.
        QCOMPARE(dialogos.texts(), QStringList{pergunta});
        QCOMPARE(dialogos.last().title, Titulo);
        QCOMPARE(dialogos.last().buttons, (QStringList{QStringLiteral("Sim"), QStringLiteral("Não")}));
        // The window unlocks whatever the answer, so a refusal only skips the storing.
        QCOMPARE(janela.result(), int(TFrmProtecaoTela::Desbloqueado));
        QCOMPARE(tempoGravado(a), gravado);
        // The session value follows the database: 0 or 15 after Sim, still 7 after Não.
        QCOMPARE(a.acesso->TempoProtecaoTela, gravado);
        // The password stays as it was.
        QCOMPARE(
            a.valor(QStringLiteral("SELECT Senha FROM TbUsuario WHERE IdUsuario = 50")).toString().trimmed(),
            a.acesso->SenhaUsuario);

        // Shown again: the short form and the new minutes, the slider untouched asks nothing.
        dialogos.clear();
        // The same window object is shown again: it must collapse the form and load the slider
        // from what was stored.
        janela.show();
        QVERIFY(!janela.FormaExpandida());
        QCOMPARE(janela.TrackBarTempo->value(), gravado);
        digitarSenha(janela, QStringLiteral("segredo"));
        // The slider was not moved, so no question at all.
        QCOMPARE(dialogos.count(), 0);
    }

    // An operator removed meanwhile: the minutes cannot be stored and the window stays locked.
    void operadorRemovido()
    {
        Ambiente a;
        ENTRAR(a);
        // The operator's rows are removed while its session stays logged in, so storing new
        // minutes finds no user.
        a.executar(QStringLiteral("DELETE FROM TbUsuarioCantina WHERE IdUsuario = 50"));
        a.executar(QStringLiteral("DELETE FROM TbUsuario WHERE IdUsuario = 50"));
        DialogRecorder dialogos;
        dialogos.clicar(QStringLiteral("Sim"));
        TFrmProtecaoTela janela;
        janela.show();
        // The form is not expanded here, yet the slider still counts as moved, so the confirmation
        // comes first.
        janela.TrackBarTempo->setValue(30);
        digitarSenha(janela, QStringLiteral("segredo"));
        // Message 0 is the confirmation answered Sim; message 1 is the failure. value(1) yields an
        // empty string if it is missing, so the check fails instead of reading past the list.
        QCOMPARE(dialogos.texts().value(1), QStringLiteral("Usuário não encontrado."));
        // The lock stays up and the session keeps 7 minutes.
        QVERIFY(janela.isVisible());
        QCOMPARE(a.acesso->TempoProtecaoTela, 7);
    }

    // exec() gives 1 to log off, 2 to close the program, 3 when unlocked.
    void resultados_data()
    {
        QTest::addColumn<QString>("botao");
        QTest::addColumn<int>("resultado");
        QTest::newRow("Finalizar a sessão") << "btnFinalizarSessao" << 1;
        QTest::newRow("Encerrar sistema") << "btnEncerrarSistema" << 2;
        QTest::newRow("Desbloquear") << "btnDesbloquear" << 3;
    }

    void resultados()
    {
        QFETCH(QString, botao);
        QFETCH(int, resultado);
        Ambiente a;
        ENTRAR(a);
        DialogRecorder dialogos;
        TFrmProtecaoTela janela;
        // The single-shot runs inside exec()'s own loop, fills in the password and presses the
        // named button. If the press leaves the window open, done(-1) ends the loop, so a wrong
        // button fails the compare instead of hanging the test.
        QTimer::singleShot(0, &janela, [&] {
            janela.edtSenha->setText(QStringLiteral("segredo"));
            QTest::mouseClick(janela.findChild<QPushButton *>(botao), Qt::LeftButton);
            if (janela.isVisible())
                janela.done(-1);
        });
        QCOMPARE(janela.exec(), resultado);
        // None of these buttons raises a message, including the two that leave the session.
        QCOMPARE(dialogos.count(), 0);
    }

    // Alt+F4, Escape and any other close leave the window locked.
    void naoFechaSemResultado()
    {
        Ambiente a;
        ENTRAR(a);
        DialogRecorder dialogos;
        // The main window closes with Alt+F4; not while it is locked.
        QWidget principal;
        QAction sair(QStringLiteral("Sair"));
        sair.setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
        sair.setShortcutContext(Qt::ApplicationShortcut);
        principal.addAction(&sair);
        principal.show();
        QSignalSpy sairAcionado(&sair, &QAction::triggered);
        TFrmProtecaoTela janela(&principal);
        janela.show();
        // Key events go to the active window, so the lock must be active before the keys are sent.
        QApplication::setActiveWindow(&janela);
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        QTest::keyClick(janela.edtSenha, Qt::Key_F4, Qt::AltModifier);
        QVERIFY(janela.isVisible());
        // The parent's action never fired, so the lock swallowed Alt+F4.
        QCOMPARE(sairAcionado.count(), 0);
        QTest::keyClick(janela.edtSenha, Qt::Key_Escape);
        QVERIFY(janela.isVisible());
        // close() returns false when the window refuses the close.
        QVERIFY(!janela.close());
        janela.reject();
        QVERIFY(janela.isVisible());
        QCOMPARE(dialogos.count(), 0);
        // Result 0: none of these paths set a result.
        QCOMPARE(janela.result(), 0);
    }

    // "Alterar senha" asks the current password in the password window, stores the new one and unlocks.
    void alterarSenha()
    {
        Ambiente a;
        ENTRAR(a);
        DialogRecorder dialogos;
        TFrmProtecaoTela janela;
        janela.show();
        int idPessoa = 0;
        bool atualVisivel = false;
        // Queued before the click, because the click opens the password window modally and this
        // runs inside that window's event loop, where activeModalWidget is that window. If another
        // widget is active it returns early, and the idPessoa check below fails.
        QTimer::singleShot(0, &janela, [&] {
            auto *senha = qobject_cast<TFrmSenha *>(QApplication::activeModalWidget());
            if (!senha)
                return;
            idPessoa = senha->IdPessoa;
            atualVisivel = senha->edtSenhaAtual->isVisible();
            senha->edtSenhaAtual->setText(QStringLiteral("segredo"));
            senha->edtNovaSenha->setText(QStringLiteral("outra"));
            senha->edtNovaSenhaConfirmacao->setText(QStringLiteral("outra"));
            // F5 on the confirmation box makes the password window store the change, as the checks
            // after the click show; reject only runs if the window stayed open, and it ends that
            // window's loop.
            QTest::keyClick(senha->edtNovaSenhaConfirmacao, Qt::Key_F5);
            if (senha->isVisible())
                senha->reject();
        });
        QTest::mouseClick(janela.btnAlterarSenha, Qt::LeftButton);
        // The password window was opened for the logged-in operator, with the current-password
        // field shown.
        QCOMPARE(idPessoa, Operador);
        QVERIFY(atualVisivel);
        QCOMPARE(dialogos.count(), 0);
        QCOMPARE(janela.result(), int(TFrmProtecaoTela::Desbloqueado));
        // Codificar with the operator's id gives the stored form, which both the session and the
        // trimmed column must now hold.
        const QString nova = TFrmSenha::Codificar(QStringLiteral("outra"), Operador);
        QCOMPARE(a.acesso->SenhaUsuario, nova);
        QCOMPARE(
            a.valor(QStringLiteral("SELECT Senha FROM TbUsuario WHERE IdUsuario = 50")).toString().trimmed(),
            nova);

        // The next lock takes the new password only.
        TFrmProtecaoTela outra;
        outra.show();
        // The old password no longer unlocks; the window stays up.
        digitarSenha(outra, QStringLiteral("segredo"));
        QVERIFY(outra.isVisible());
        digitarSenha(outra, QStringLiteral("outra"));
        QCOMPARE(outra.result(), int(TFrmProtecaoTela::Desbloqueado));
    }
};

VALTRIX_TEST(TestProtecaoTela)
#include "tst_ProtecaoTela.moc"
