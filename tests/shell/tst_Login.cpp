#include "TestMain.h"

#include "ProgramaDemo.h"

#include "Comum/PFuncoes.h"
#include "db/DataSet.h"
#include "framework/Aplicacao.h"
#include "framework/DialogService.h"
#include "platform/AppContext.h"
#include "shell/FLogin.h"
#include "shell/FLoginRequisitante.h"
#include "shell/UTratamentoErro.h"
#include "stock/DCantina.h"
#include "widgets/DbLookupComboBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using Ambiente = testlib::ProgramaDemo;

namespace {

QLineEdit *caixa(QWidget *janela, const char *nome)
{
    return janela->findChild<QLineEdit *>(QLatin1String(nome));
}

void clicarEntrar(QWidget *janela)
{
    QTest::mouseClick(janela->findChild<QPushButton *>(QStringLiteral("btnEntrar")), Qt::LeftButton);
}

int cantinaIni()
{
    return LerIniInteiro(QStringLiteral("Login"), QStringLiteral("Cantina"), 0);
}

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    // The demo operator logs in to a canteen; the window closes with OK and the context is set.
    void operadorEntraNaCantina()
    {
        Ambiente a;
        DEMO_OU_FALHAR(a.abrir());
        DialogRecorder dialogos;
        TFrmLogin janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QCOMPARE(janela.windowTitle(), QStringLiteral("Login no sistema"));
        QCOMPARE(janela.size(), QSize(468, 368));
        QCOMPARE(janela.RxDBLookupComboCantina->count(), 3);
        QCOMPARE(janela.RxDBLookupComboCantina->currentText(), QStringLiteral("Cantina Central"));
        QVERIFY(janela.findChild<QLabel *>(QStringLiteral("lblVersaoAplicativo"))
                    ->text()
                    .startsWith(QStringLiteral("Versão do aplicativo cliente: 1.001.544")));
        QTest::keyClicks(caixa(&janela, "MaskEditUser"), QStringLiteral("admin"));
        QTest::keyClicks(caixa(&janela, "MaskEditPassWord"), QStringLiteral("admin"));
        QCOMPARE(caixa(&janela, "MaskEditPassWord")->echoMode(), QLineEdit::Password);
        testlib::salvarCaptura(janela.grab(), QStringLiteral("valtrix-login.png"));

        janela.SelecionarCantina(2);
        QCOMPARE(janela.RxDBLookupComboCantina->currentText(), QStringLiteral("Lanchonete do Ginásio"));
        clicarEntrar(&janela);
        QCOMPARE(dialogos.count(), 0);
        QCOMPARE(janela.result(), int(QDialog::Accepted));
        QVERIFY(!janela.isVisible());
        QCOMPARE(a.acesso->IdUsuario, 3);
        QCOMPARE(a.acesso->IdCantina, 2);
        QCOMPARE(a.acesso->NomeCantina, QStringLiteral("Lanchonete do Ginásio"));
        QCOMPARE(a.acesso->TempoProtecaoTela, 5);
        QCOMPARE(cantinaIni(), 2);

        // The next login window preselects the canteen of the last login.
        TFrmLogin outra;
        QCOMPARE(outra.IdCantinaSelecionada(), 2);
    }

    // A wrong password goes to the error window and the login window stays for another try.
    void senhaIncorretaNaJanelaDeErro()
    {
        Ambiente a;
        DEMO_OU_FALHAR(a.abrir());
        DialogRecorder dialogos;
        TTratamentoErroModuloAtual tratamento;
        tratamento.Instalar();
        TFrmLogin janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        caixa(&janela, "MaskEditUser")->setText(QStringLiteral("admin"));
        caixa(&janela, "MaskEditPassWord")->setText(QStringLiteral("errada"));
        clicarEntrar(&janela);
        QCOMPARE(dialogos.count(), 1);
        QCOMPARE(dialogos.last().window, QStringLiteral("FrmMensagemErro"));
        QCOMPARE(dialogos.last().text, QStringLiteral("Senha incorreta."));
        QVERIFY(janela.isVisible());
        QCOMPARE(janela.result(), 0);
        QCOMPARE(a.acesso->IdUsuario, 0);

        caixa(&janela, "MaskEditPassWord")->setText(QStringLiteral("admin"));
        clicarEntrar(&janela);
        QCOMPARE(dialogos.count(), 1);
        QCOMPARE(janela.result(), int(QDialog::Accepted));
    }

    // A canteen the operator has no link to: the warning, no login, and ORBE.INI keeps its canteen.
    void cantinaSemVinculoMantemIni()
    {
        Ambiente a;
        DEMO_OU_FALHAR(a.abrir());
        GravarIniInteiro(QStringLiteral("Login"), QStringLiteral("Cantina"), 1);
        DialogRecorder dialogos;
        TFrmLogin janela;
        QCOMPARE(janela.IdCantinaSelecionada(), 1);
        janela.show();
        caixa(&janela, "MaskEditUser")->setText(QStringLiteral("caixa"));
        caixa(&janela, "MaskEditPassWord")->setText(QStringLiteral("caixa"));
        janela.SelecionarCantina(3);
        clicarEntrar(&janela);
        QCOMPARE(dialogos.count(), 1);
        QCOMPARE(dialogos.last().text,
                 QStringLiteral("Esse usuário não tem permissão de acesso a esta unidade."));
        QCOMPARE(dialogos.last().title, QStringLiteral("Atenção"));
        QCOMPARE(dialogos.last().tipo, TipoMensagem::Aviso);
        QVERIFY(janela.isVisible());
        QCOMPARE(cantinaIni(), 1);
        QCOMPARE(a.acesso->IdUsuario, 0);
    }

    void preenchimentoPelaLinhaDeComando_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("senha");
        QTest::newRow("login e senha") << QStringList{"valtrix", "caixa", "segredo"} << "caixa"
                                       << "segredo";
        QTest::newRow("suporte") << QStringList{"valtrix", "vda", "SUPORTE", "x"} << "suporte"
                                 << "";
        QTest::newRow("senha do requisitante") << QStringList{"valtrix", "amx", "r", "x"} << ""
                                               << "R";
        QTest::newRow("uma palavra") << QStringList{"valtrix", "fulano"} << ""
                                     << "";
    }

    void preenchimentoPelaLinhaDeComando()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, usuario);
        QFETCH(QString, senha);
        Ambiente a;
        DEMO_OU_FALHAR(a.abrir(argumentos));
        TFrmLogin janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QCOMPARE(caixa(&janela, "MaskEditUser")->text(), usuario);
        QCOMPARE(caixa(&janela, "MaskEditPassWord")->text(), senha);
        QVERIFY(!janela.InicializarRequisitante());
    }

    // An operator login of up to 3 characters shows padded with zeros once logged in.
    void loginCurtoPreenchidoComZeros()
    {
        Ambiente a;
        DEMO_OU_FALHAR(a.abrir());
        a.criarOperador(70, QStringLiteral("ab"), QStringLiteral("xy"), true, {1});
        TFrmLogin janela;
        janela.show();
        caixa(&janela, "MaskEditUser")->setText(QStringLiteral("ab"));
        caixa(&janela, "MaskEditPassWord")->setText(QStringLiteral("xy"));
        clicarEntrar(&janela);
        QCOMPARE(janela.result(), int(QDialog::Accepted));
        QCOMPARE(caixa(&janela, "MaskEditUser")->text(), QStringLiteral("00ab"));
        QCOMPARE(a.acesso->Login, QStringLiteral("ab"));
        QCOMPARE(a.acesso->TempoProtecaoTela, 7);
    }

    // "req" on the command line: the requisitioner account logs in by itself, then the customer.
    void requisitante()
    {
        Ambiente a;
        DEMO_OU_FALHAR(a.abrir(QStringList{QStringLiteral("valtrix"), QStringLiteral("req")}));
        a.acesso->ModuloAtual = QStringLiteral("req");
        DialogRecorder dialogos;
        TFrmLogin operador;
        QVERIFY(operador.InicializarRequisitante());
        QCOMPARE(operador.exec(), int(QDialog::Accepted));
        QCOMPARE(dialogos.count(), 0);
        QCOMPARE(a.acesso->Login, QStringLiteral("requisitante"));
        QVERIFY(a.acesso->PossuiAcesso(44));

        TFrmLoginRequisitante janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QCOMPARE(janela.lblUsuario->text(), QStringLiteral("Login"));
        QCOMPARE(caixa(&janela, "MaskEditUser")->maxLength(), 15);
        QVERIFY(!janela.findChild<QWidget *>(QStringLiteral("RxDBLookupComboCantina")));
        testlib::salvarCaptura(janela.grab(), QStringLiteral("valtrix-login-requisitante.png"));
        QTest::keyClicks(caixa(&janela, "MaskEditUser"), QStringLiteral("secretaria"));
        QTest::keyClicks(caixa(&janela, "MaskEditPassWord"), QStringLiteral("1234"));
        clicarEntrar(&janela);
        QCOMPARE(janela.result(), int(QDialog::Accepted));
        QCOMPARE(a.acesso->NomeCliente, QStringLiteral("Fernanda Alves Ribeiro"));
    }

    void sairCancela()
    {
        Ambiente a;
        DEMO_OU_FALHAR(a.abrir());
        TFrmLogin janela;
        janela.show();
        QTest::mouseClick(janela.btnSair, Qt::LeftButton);
        QCOMPARE(janela.result(), int(QDialog::Rejected));
        QCOMPARE(a.acesso->IdUsuario, 0);
    }
};

VALTRIX_TEST(TestLogin)
#include "tst_Login.moc"
