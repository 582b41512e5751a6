#include "TestMain.h"

#include "Comum/DataPacket.h"
#include "Comum/ErroDetalhado.h"
#include "Comum/IniArquivo.h"
#include "Comum/PFuncoes.h"
#include "db/DataSet.h"
#include "framework/DialogService.h"
#include "platform/AppContext.h"
#include "platform/ClientAliases.h"
#include "shell/DConfig.h"
#include "shell/FConfig.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

namespace {

void escrever(const QString &caminho, const QByteArray &conteudo)
{
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

// Types into a box as a user would (QTest types ASCII only; other texts are inserted at the cursor,
// which the box reports as an edit all the same).
void digitar(QLineEdit *caixa, const QString &texto)
{
    bool ascii = true;
    for (const QChar c : texto)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        QTest::keyClicks(caixa, texto);
    else
        caixa->insert(texto);
}

QString mensagem(const std::function<void()> &acao)
{
    try {
        acao();
    } catch (const Exception &e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestFrmConfig : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TDmConfig> m_dm;
    std::unique_ptr<TFrmConfig> m_frm;

    template <typename T> T *w(const char *nome) const
    {
        T *x = m_frm->findChild<T *>(QLatin1String(nome));
        if (!x)
            qFatal("no widget %s", nome);
        return x;
    }
    QAction *acao(const char *nome) const { return w<QAction>(nome); }
    db::DataSet *tabela() const { return m_dm->cdsConexao; }
    DataPacket conexoes() const { return DataPacket::carregar(m_dm->ArquivoConexao()); }

    // What a user does: F2, type the boxes, F5.
    void digitarConexao(const QString &servidor, const QString &banco, const QString &usuario,
                        const QString &senha, const QString &endereco = QString(), int porta = 0)
    {
        acao("actInserir")->trigger();
        digitar(w<QLineEdit>("edtNomeServidor"), servidor);
        digitar(w<QLineEdit>("edtBancoDados"), banco);
        digitar(w<QLineEdit>("edtUsuarioBD"), usuario);
        digitar(w<QLineEdit>("edtSenhaBD"), senha);
        digitar(w<QLineEdit>("edtEndereco"), endereco);
        w<QSpinBox>("edtPorta")->setValue(porta);
        acao("actGravar")->trigger();
    }

    void novaEstacao()
    {
        m_frm.reset();
        m_dm.reset();
        m_dir = std::make_unique<QTemporaryDir>();
        platform::AppContext::setProgramFolder(m_dir->path());
        m_dm = std::make_unique<TDmConfig>();
        m_frm = std::make_unique<TFrmConfig>(m_dm.get());
    }

private slots:
    void init()
    {
        // No database connection module here: "Testar" must say so.
        TFrmConfig::setTestadorConexao({});
        platform::AppContext::setArguments({QStringLiteral("valtrix")});
        novaEstacao();
    }
    void cleanup()
    {
        TFrmConfig::setTestadorConexao({});
        m_frm.reset();
        m_dm.reset();
        m_dir.reset();
        platform::AppContext::reset();
    }

    void acoesEteclas_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("legenda");
        QTest::addColumn<QKeySequence>("tecla");
        QTest::newRow("inserir") << "actInserir"
                                 << "F2-Inserir" << QKeySequence(Qt::Key_F2);
        QTest::newRow("apagar") << "actApagar"
                                << "F3-Apagar" << QKeySequence(Qt::Key_F3);
        QTest::newRow("alterar") << "actAlterar"
                                 << "F4-Alterar" << QKeySequence(Qt::Key_F4);
        QTest::newRow("gravar") << "actGravar"
                                << "F5-Gravar" << QKeySequence(Qt::Key_F5);
        QTest::newRow("cancelar") << "actCancelar"
                                  << "F6-Cancelar" << QKeySequence(Qt::Key_F6);
        QTest::newRow("selecionar") << "actSelecionar"
                                    << "F9-Selecionar" << QKeySequence(Qt::Key_F9);
        QTest::newRow("procurar") << "actProcurar"
                                  << "F10-Procurar" << QKeySequence(Qt::Key_F10);
    }

    void acoesEteclas()
    {
        QFETCH(QString, nome);
        QFETCH(QString, legenda);
        QFETCH(QKeySequence, tecla);
        QAction *a = acao(qPrintable(nome));
        QCOMPARE(a->text(), legenda);
        QCOMPARE(a->shortcut(), tecla);
    }

    void tela()
    {
        QCOMPARE(m_frm->windowTitle(), QStringLiteral("Configuração de acesso ao sistema"));
        QCOMPARE(w<QTabWidget>("pgcConfig")->tabText(0), QStringLiteral("Banco de dados"));
        QCOMPARE(w<QTabWidget>("pgcConfig")->count(), 1);
        QCOMPARE(w<QPushButton>("btnTestar")->text(), QStringLiteral("Testar"));
        QCOMPARE(w<QPushButton>("btnImportar")->text(), QStringLiteral("Importar"));
        QCOMPARE(w<QPushButton>("btnExportar")->text(), QStringLiteral("Exportar"));
        QCOMPARE(w<QLineEdit>("edtSenhaBD")->echoMode(), QLineEdit::Password);
        QCOMPARE(w<QComboBox>("cmbStBDLocal")->itemText(0), QStringLiteral("Sim"));
        QCOMPARE(w<QComboBox>("cmbStBDLocal")->itemText(1), QStringLiteral("Não"));
        auto *grade = w<QTableView>("grdConexao");
        QCOMPARE(grade->model()->columnCount(), 3);
        QCOMPARE(grade->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Nome do servidor"));

        // Empty table: only insert (and search) make sense.
        QVERIFY(acao("actInserir")->isEnabled());
        QVERIFY(!acao("actSelecionar")->isEnabled());
        QVERIFY(!acao("actAlterar")->isEnabled());
        QVERIFY(!acao("actGravar")->isEnabled());
    }

    // Look at it: an orderly form with two connections, one of them not local.
    void retrato()
    {
        digitarConexao(QStringLiteral("SRVESCOLA\\SQL2012"), QStringLiteral("Cantina"), QStringLiteral("sa"),
                       QStringLiteral("segredo"), QStringLiteral("192.168.0.10"), 1433);
        digitarConexao(QStringLiteral("NUVEM01"), QStringLiteral("Almoxarifado"), QStringLiteral("valtrix"),
                       QStringLiteral("x"));
        tabela()->edit();
        tabela()->fieldByName(QStringLiteral("StBDLocal"))->setValue(false);
        tabela()->post();
        tabela()->setRecNo(2);
        m_frm->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frm.get()));
        QVERIFY(!testlib::salvarCaptura(m_frm->grab(), QStringLiteral("FrmConfig.png")).isEmpty());
        auto *grade = w<QTableView>("grdConexao");
        QCOMPARE(grade->model()->data(grade->model()->index(0, 0), Qt::ForegroundRole).value<QColor>(),
                 QColor(Qt::red));
        QVERIFY(!grade->model()->data(grade->model()->index(1, 0), Qt::ForegroundRole).isValid());
        QCOMPARE(grade->selectionModel()->selectedRows().value(0).row(), 1);
        QCOMPARE(w<QLineEdit>("edtEndereco")->text(), QStringLiteral("192.168.0.10"));
        QCOMPARE(w<QSpinBox>("edtPorta")->value(), 1433);
    }

    void insereConexaoComAlias()
    {
        digitarConexao(QStringLiteral("ESCOLA"), QStringLiteral("Cantina"), QStringLiteral("sa"),
                       QStringLiteral("0123456789"), QStringLiteral("10.0.0.5"), 1433);
        const DataPacket p = conexoes();
        QCOMPARE(p.linhas().size(), 1);
        const LinhaPacote l = p.linhas().constFirst();
        QCOMPARE(l.at(1).toString(), QStringLiteral("ESCOLA"));
        QCOMPARE(l.at(4).toString(),
                 Codificar(QStringLiteral("0123456789"), QStringLiteral("19B15C06A"), 10));
        QCOMPARE(l.at(5), QVariant(true));
        QCOMPARE(platform::ClientAliases::value(QStringLiteral("ESCOLA")),
                 QStringLiteral("DBMSSOCN,10.0.0.5,1433"));
        QCOMPARE(w<QLineEdit>("edtSenhaBD")->text(), l.at(4).toString());
        QCOMPARE(w<QComboBox>("cmbStBDLocal")->currentText(), QStringLiteral("Sim"));

        // Typing in the address box edits the record; a bad address is refused before the post.
        QTest::keyClicks(w<QLineEdit>("edtEndereco"), QStringLiteral(",1"));
        QVERIFY(tabela()->isEditing());
        QCOMPARE(mensagem([this] { m_frm->Gravar(); }), QStringLiteral("Endereço do servidor inválido."));
        acao("actCancelar")->trigger();
        QCOMPARE(w<QLineEdit>("edtEndereco")->text(), QStringLiteral("10.0.0.5"));
    }

    void gravarValidaEnderecoEPorta_data()
    {
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<int>("porta");
        QTest::addColumn<QString>("erro");
        QTest::newRow("virgula") << "10.0.0.1,1433" << 1433 << "Endereço do servidor inválido.";
        QTest::newRow("sem porta") << "10.0.0.1" << 0 << "Porta do servidor inválida.";
        QTest::newRow("sem endereco") << "" << 0 << "";
    }

    void gravarValidaEnderecoEPorta()
    {
        QFETCH(QString, endereco);
        QFETCH(int, porta);
        QFETCH(QString, erro);
        QCOMPARE(mensagem([&] {
                     digitarConexao(QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("u"),
                                    QStringLiteral("p"), endereco, porta);
                 }),
                 erro);
        QCOMPARE(conexoes().linhas().size(), erro.isEmpty() ? 1 : 0);
        QVERIFY(platform::ClientAliases::value(QStringLiteral("S")).isEmpty());
    }

    void procuraEmFrenteEdaVolta()
    {
        for (const char *b : {"Alfa", "Beta", "Cantina", "Delta"})
            digitarConexao(QStringLiteral("srv-") + QLatin1String(b), QLatin1String(b), QStringLiteral("u"),
                           QStringLiteral("p"));
        tabela()->setRecNo(2);
        DialogRecorder dialogos;
        dialogos.digitar(QStringLiteral("a"));
        acao("actProcurar")->trigger();
        QCOMPARE(dialogos.last().title, QStringLiteral("Procurar"));
        QCOMPARE(dialogos.last().text, QStringLiteral("Informe texto"));
        QCOMPARE(tabela()->recNo() - 1, 2);

        // The last text is offered again; from the last record the search starts at the first.
        tabela()->setRecNo(4);
        dialogos.digitar(QStringLiteral("BETA"));
        acao("actProcurar")->trigger();
        QCOMPARE(dialogos.last().initialText, QStringLiteral("a"));
        QCOMPARE(tabela()->recNo() - 1, 1);

        // Not found after the current one: the search starts over at the first.
        tabela()->setRecNo(3);
        dialogos.digitar(QStringLiteral("srv-alfa"));
        acao("actProcurar")->trigger();
        QCOMPARE(tabela()->recNo() - 1, 0);
    }

    void gradeMoveORegistro()
    {
        for (const char *b : {"Alfa", "Beta", "Gama"})
            digitarConexao(QLatin1String(b), QLatin1String(b), QStringLiteral("u"), QStringLiteral("p"));
        auto *grade = w<QTableView>("grdConexao");
        tabela()->setRecNo(1);
        QTest::keyClick(grade, Qt::Key_Down);
        QCOMPARE(tabela()->recNo() - 1, 1);
        QCOMPARE(w<QLineEdit>("edtBancoDados")->text(), QStringLiteral("Beta"));

        // Leaving a record that cannot be posted keeps it current, still being edited.
        w<QLineEdit>("edtBancoDados")->selectAll();
        QTest::keyClick(w<QLineEdit>("edtBancoDados"), Qt::Key_Backspace);
        QVERIFY(tabela()->isEditing());
        QCOMPARE(mensagem([&] { grade->setCurrentIndex(grade->model()->index(2, 0)); }),
                 QStringLiteral("É necessário informar todos os campos."));
        QCoreApplication::processEvents();
        QVERIFY(tabela()->isEditing());
        QCOMPARE(tabela()->recNo() - 1, 1);
        QCOMPARE(grade->currentIndex().row(), 1);
    }

    void selecionarFechaComOk()
    {
        digitarConexao(QStringLiteral("A"), QStringLiteral("Um"), QStringLiteral("u"), QStringLiteral("p"));
        digitarConexao(QStringLiteral("B"), QStringLiteral("Dois"), QStringLiteral("u"), QStringLiteral("p"));
        tabela()->setRecNo(2);
        acao("actSelecionar")->trigger();
        QCOMPARE(m_frm->result(), int(QDialog::Accepted));
        const DataPacket p = conexoes();
        QCOMPARE(p.linhas().at(1).at(1).toString(), QStringLiteral("A"));
        QCOMPARE(p.linhas().at(1).at(6), QVariant(true));
        QVERIFY(!p.linhas().at(0).at(6).toBool());
    }

    // After a failed "Testar", F9 asks first; a test that passes, or an edit, lifts the question.
    void selecionarDepoisDeFalharPergunta()
    {
        digitarConexao(QStringLiteral("A"), QStringLiteral("Um"), QStringLiteral("u"), QStringLiteral("p"));
        bool recusar = true;
        TFrmConfig::setTestadorConexao([&](const ParametrosTesteConexao &) {
            if (recusar)
                throw EErroDetalhado(QStringLiteral("O servidor recusou."), QStringLiteral("Login failed."));
        });
        try {
            w<QPushButton>("btnTestar")->click();
            QFAIL("the test passed");
        } catch (const EErroDetalhado &e) {
            QCOMPARE(e.message(), QStringLiteral("Conexão falhou.\n\nO servidor recusou."));
            QCOMPARE(e.detalhe(), QStringLiteral("Login failed."));
        }
        const QString pergunta = QStringLiteral(
            "A última tentativa de conexão com este servidor falhou. Deseja selecioná-lo mesmo assim?");
        DialogRecorder dialogos;
        dialogos.clicar(QStringLiteral("Não"));
        acao("actSelecionar")->trigger();
        QCOMPARE(dialogos.texts(), QStringList{pergunta});
        QCOMPARE(dialogos.last().title, QStringLiteral("Configuração de acesso ao sistema"));
        QCOMPARE(m_frm->result(), 0);
        QVERIFY(!conexoes().linhas().at(0).at(6).toBool());

        recusar = false;
        w<QPushButton>("btnTestar")->click();
        dialogos.clear();
        acao("actSelecionar")->trigger();
        QCOMPARE(dialogos.texts(), QStringList{}); // no question after a test that passed
        QCOMPARE(m_frm->result(), int(QDialog::Accepted));

        m_frm->setResult(0);
        m_frm->RegistrarFalha(TDmConfig::valor(tabela(), QStringLiteral("IdConexao")).toInt());
        dialogos.clicar(QStringLiteral("Sim"));
        acao("actSelecionar")->trigger();
        QCOMPARE(dialogos.texts(), QStringList{pergunta});
        QCOMPARE(m_frm->result(), int(QDialog::Accepted));
    }

    void escapeDescartaEdicao()
    {
        digitarConexao(QStringLiteral("A"), QStringLiteral("Um"), QStringLiteral("u"), QStringLiteral("p"));
        m_frm->show();
        acao("actInserir")->trigger();
        QTest::keyClicks(w<QLineEdit>("edtNomeServidor"), QStringLiteral("meio digitado"));
        QTest::keyClick(m_frm.get(), Qt::Key_Escape);
        QCOMPARE(m_frm->result(), int(QDialog::Rejected));
        QVERIFY(!tabela()->isEditing());
        QCOMPARE(tabela()->recordCount(), 1);
        QCOMPARE(TDmConfig::valor(tabela(), QStringLiteral("NomeServidor")).toString(), QStringLiteral("A"));
    }

    void testar_data()
    {
        QTest::addColumn<bool>("instalado");
        QTest::addColumn<QString>("falha");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("erro");
        QTest::newRow("sucesso") << true << ""
                                 << "Conexão realizada com sucesso."
                                 << "";
        QTest::newRow("falha") << true << "Login failed for user 'sa'."
                               << ""
                               << "Conexão falhou.\n\nLogin failed for user 'sa'.";
        QTest::newRow("ainda sem conexao")
            << false << ""
            << "O teste da conexão ainda não está disponível nesta versão do sistema. "
               "A configuração foi mantida sem ser testada."
            << "";
    }

    void testar()
    {
        QFETCH(bool, instalado);
        QFETCH(QString, falha);
        QFETCH(QString, mensagem);
        QFETCH(QString, erro);
        digitarConexao(QStringLiteral("ESCOLA"), QStringLiteral("Cantina"), QStringLiteral("sa"),
                       QStringLiteral("segredo"), QStringLiteral("10.0.0.5"), 1433);
        ParametrosTesteConexao recebido;
        if (instalado) {
            TFrmConfig::setTestadorConexao([&](const ParametrosTesteConexao &p) {
                recebido = p;
                if (!falha.isEmpty())
                    throw Exception(falha);
            });
        }
        DialogRecorder dialogos;
        QCOMPARE(::mensagem([this] { w<QPushButton>("btnTestar")->click(); }), erro);
        QCOMPARE(dialogos.texts(), mensagem.isEmpty() ? QStringList() : QStringList({mensagem}));
        if (instalado) {
            QCOMPARE(recebido.servidor, QStringLiteral("ESCOLA"));
            QCOMPARE(recebido.senha, QStringLiteral("segredo"));
            QCOMPARE(recebido.bancoDados, QStringLiteral("Cantina"));
            QCOMPARE(recebido.usuario, QStringLiteral("sa"));
            QCOMPARE(recebido.aplicacao, QStringLiteral("ADO_") + QCoreApplication::applicationName());
        }
    }

    // Export on one workstation, import on another: the same connection, in use there.
    void exportaEImporta()
    {
        {
            // An empty table has nothing to export.
            DialogRecorder vazio;
            w<QPushButton>("btnExportar")->click();
            QCOMPARE(vazio.count(), 0);
        }
        digitarConexao(QStringLiteral("A"), QStringLiteral("Outra"), QStringLiteral("u"),
                       QStringLiteral("p"));
        digitarConexao(QStringLiteral("SRVESCOLA"), QStringLiteral("Cantina São José"), QStringLiteral("sa"),
                       QStringLiteral("segredo"), QStringLiteral("10.0.0.5"), 1433);
        const LinhaPacote exportada = conexoes().linhas().at(0);
        QCOMPARE(exportada.at(0), QVariant(2));
        QTemporaryDir pasta;
        const QString dat = pasta.filePath(QStringLiteral("escola.dat"));

        DialogRecorder dialogos;
        dialogos.responder(DialogAnswer::arquivo(dat));
        w<QPushButton>("btnExportar")->click();
        QCOMPARE(dialogos.last().kind, DialogRequest::Kind::SaveFile);
        QCOMPARE(dialogos.last().filter, QStringLiteral("Arquivo de configuração (*.dat)"));
        QCOMPARE(dialogos.last().defaultSuffix, QStringLiteral("dat"));
        const IniArquivo ini(dat);
        const QString s = QStringLiteral("ConfiguracaoAcesso");
        QCOMPARE(ini.lerTexto(s, QStringLiteral("Numero"), {}), QStringLiteral("2"));
        QCOMPARE(ini.lerTexto(s, QStringLiteral("Servidor"), {}), QStringLiteral("SRVESCOLA"));
        QCOMPARE(ini.lerTexto(s, QStringLiteral("Endereco"), {}), QStringLiteral("10.0.0.5"));
        QCOMPARE(ini.lerTexto(s, QStringLiteral("Porta"), {}), QStringLiteral("1433"));
        QCOMPARE(ini.lerTexto(s, QStringLiteral("BancoDados"), {}), QStringLiteral("Cantina São José"));
        QCOMPARE(ini.lerTexto(s, QStringLiteral("Usuario"), {}), QStringLiteral("sa"));
        QCOMPARE(ini.lerTexto(s, QStringLiteral("Senha"), {}), exportada.at(4).toString());

        novaEstacao();
        digitarConexao(QStringLiteral("LOCAL"), QStringLiteral("Teste"), QStringLiteral("u"),
                       QStringLiteral("p"));
        tabela()->edit();
        tabela()->fieldByName(QStringLiteral("StConexaoAtiva"))->setValue(true);
        tabela()->post();
        dialogos.clear();
        dialogos.responder(DialogAnswer::arquivo(dat));
        w<QPushButton>("btnImportar")->click();
        QCOMPARE(dialogos.requests().at(0).kind, DialogRequest::Kind::OpenFile);
        // The test step says it could not run; it never claims success.
        QCOMPARE(dialogos.count(), 2);
        QVERIFY(dialogos.last().text.contains(QStringLiteral("ainda não está disponível")));

        const DataPacket p = conexoes();
        QCOMPARE(p.linhas().size(), 2);
        const LinhaPacote importada = p.linhas().at(0);
        QCOMPARE(importada.mid(0, 6), exportada.mid(0, 6));
        QCOMPARE(importada.at(6), QVariant(true));
        QCOMPARE(p.linhas().at(1).at(6), QVariant(false));
        QCOMPARE(m_dm->SenhaDescriptografada(), QStringLiteral("segredo"));
        QCOMPARE(platform::ClientAliases::value(QStringLiteral("SRVESCOLA")),
                 QStringLiteral("DBMSSOCN,10.0.0.5,1433"));
        QCOMPARE(w<QLineEdit>("edtBancoDados")->text(), QStringLiteral("Cantina São José"));
    }

    void importaArquivoInvalido_data()
    {
        QTest::addColumn<QByteArray>("conteudo");
        const QByteArray senha = Codificar(QStringLiteral("abc"), QStringLiteral("59B15C06A"), 3).toLatin1();
        const QByteArray resto = "Servidor=S\r\nBancoDados=B\r\nUsuario=U\r\nSenha=" + senha + "\r\n";
        QTest::newRow("porta com letras")
            << QByteArray("[ConfiguracaoAcesso]\r\nNumero=5\r\nPorta=14x\r\n" + resto);
        QTest::newRow("porta negativa")
            << QByteArray("[ConfiguracaoAcesso]\r\nNumero=5\r\nPorta=-1\r\n" + resto);
        QTest::newRow("numero zero") << QByteArray("[ConfiguracaoAcesso]\r\nNumero=0\r\n" + resto);
        QTest::newRow("numero texto") << QByteArray("[ConfiguracaoAcesso]\r\nNumero=um\r\n" + resto);
        QTest::newRow("sem numero") << QByteArray("[ConfiguracaoAcesso]\r\n" + resto);
        QTest::newRow("sem servidor")
            << QByteArray("[ConfiguracaoAcesso]\r\nNumero=5\r\nBancoDados=B\r\nUsuario=U\r\nSenha=" + senha);
        QTest::newRow("sem senha") << QByteArray(
            "[ConfiguracaoAcesso]\r\nNumero=5\r\nServidor=S\r\nBancoDados=B\r\nUsuario=U\r\n");
        QTest::newRow("senha nao hexadecimal")
            << QByteArray("[ConfiguracaoAcesso]\r\nNumero=5\r\nServidor=S\r\nBancoDados=B\r\nUsuario=U\r\n"
                          "Senha=XYZ1\r\n");
        QTest::newRow("outra secao") << QByteArray("[Config]\r\nNumero=5\r\n" + resto);
        QTest::newRow("arquivo de dados") << QByteArray("\x00\x01\x02\xFF", 4);
    }

    void importaArquivoInvalido()
    {
        QFETCH(QByteArray, conteudo);
        const QString dat = m_dir->filePath(QStringLiteral("ruim.dat"));
        escrever(dat, conteudo);
        DialogRecorder dialogos;
        dialogos.responder(DialogAnswer::arquivo(dat));
        QCOMPARE(mensagem([this] { w<QPushButton>("btnImportar")->click(); }),
                 QStringLiteral("Arquivo inválido."));
        QVERIFY(!tabela()->isEditing());
        QVERIFY(conexoes().linhas().isEmpty());
        QVERIFY(platform::ClientAliases::value(QStringLiteral("S")).isEmpty());
    }

    void importaPortaZeroSemAlias()
    {
        const QString dat = m_dir->filePath(QStringLiteral("p.dat"));
        escrever(dat, "[ConfiguracaoAcesso]\r\nNumero=3\r\nServidor=S\r\nEndereco=10.1.1.1\r\nPorta=0\r\n"
                      "BancoDados=B\r\nUsuario=U\r\nSenha=" +
                          Codificar(QStringLiteral("pw"), QStringLiteral("39B15C06A"), 2).toLatin1() +
                          "\r\n");
        DialogRecorder dialogos;
        dialogos.responder(DialogAnswer::arquivo(dat));
        m_frm->Importar();
        QCOMPARE(conexoes().linhas().size(), 1);
        QVERIFY(platform::ClientAliases::value(QStringLiteral("S")).isEmpty());
        QCOMPARE(m_dm->SenhaDescriptografada(), QStringLiteral("pw"));
    }

    void importarCancelado()
    {
        DialogRecorder dialogos;
        dialogos.cancelar();
        QCOMPARE(mensagem([this] { m_frm->Importar(); }), QStringLiteral("Operação cancelada."));
    }

    // The start operation: which argument shows the window, offers the import, and what it returns.
    void iniciar_data()
    {
        QTest::addColumn<QString>("argumento");
        QTest::addColumn<bool>("comConexao");
        QTest::addColumn<QString>("resposta"); // to "Deseja importar..."; empty: not asked
        QTest::addColumn<QString>("arquivo");  // "bom", "ruim" or "" (dialog cancelled)
        QTest::addColumn<bool>("janela");      // the window was shown
        QTest::addColumn<int>("resultado");
        QTest::addColumn<QString>("mensagem"); // plain message box after a failed import

        QTest::newRow("CONFIG2 com conexao") << "CONFIG2" << true << ""
                                             << "" << true << int(mrOk) << "";
        QTest::newRow("CONFIG com conexao nao") << "CONFIG" << true << "Não"
                                                << "" << true << int(mrOk) << "";
        QTest::newRow("sem conexao nao") << "CONFIG2" << false << "Não"
                                         << "" << true << int(mrCancel) << "";
        QTest::newRow("sem conexao importa") << "" << false << "Sim"
                                             << "bom" << false << int(mrOk) << "";
        QTest::newRow("importa arquivo ruim") << "CONFIG" << true << "Sim"
                                              << "ruim" << false << int(mrCancel) << "Arquivo inválido.";
        QTest::newRow("importa cancelado") << "CONFIG" << false << "Sim"
                                           << "" << false << int(mrCancel) << "Operação cancelada.";
    }

    void iniciar()
    {
        QFETCH(QString, argumento);
        QFETCH(bool, comConexao);
        QFETCH(QString, resposta);
        QFETCH(QString, arquivo);
        QFETCH(bool, janela);
        QFETCH(int, resultado);
        QFETCH(QString, mensagem);
        if (comConexao)
            digitarConexao(QStringLiteral("A"), QStringLiteral("Um"), QStringLiteral("u"),
                           QStringLiteral("p"));

        const QString dat = m_dir->filePath(QStringLiteral("c.dat"));
        if (arquivo == QLatin1String("bom"))
            escrever(dat,
                     "[ConfiguracaoAcesso]\r\nNumero=1\r\nServidor=S\r\nBancoDados=B\r\nUsuario=U\r\nSenha=" +
                         Codificar(QStringLiteral("pw"), QStringLiteral("19B15C06A"), 2).toLatin1() + "\r\n");
        else if (arquivo == QLatin1String("ruim"))
            escrever(dat, "[ConfiguracaoAcesso]\r\nNumero=-1\r\n");

        DialogRecorder dialogos;
        if (!resposta.isEmpty())
            dialogos.clicar(resposta);
        if (resposta == QLatin1String("Sim"))
            dialogos.responder(DialogAnswer::arquivo(arquivo.isEmpty() ? QString() : dat));

        // A shown window is closed by F9 when it has a connection, else by Escape.
        bool mostrada = false;
        QTimer fechar;
        fechar.setInterval(0);
        connect(&fechar, &QTimer::timeout, this, [&] {
            if (QApplication::activeModalWidget() != m_frm.get())
                return;
            mostrada = true;
            if (acao("actSelecionar")->isEnabled())
                QTest::keyClick(m_frm.get(), Qt::Key_F9);
            else
                QTest::keyClick(m_frm.get(), Qt::Key_Escape);
        });
        fechar.start();
        const int r = m_frm->Iniciar(argumento);
        fechar.stop();

        QCOMPARE(mostrada, janela);
        QCOMPARE(r, resultado);
        if (!resposta.isEmpty()) {
            const DialogRequest &pergunta = dialogos.requests().at(0);
            QCOMPARE(pergunta.text, QStringLiteral("Deseja importar um arquivo de configuração?"));
            QCOMPARE(pergunta.title, QStringLiteral("Configuração"));
            QCOMPARE(pergunta.tipo, TipoMensagem::Confirmacao);
        } else {
            QCOMPARE(dialogos.count(), 0);
        }
        if (!mensagem.isEmpty()) {
            QCOMPARE(dialogos.last().text, mensagem);
            QCOMPARE(dialogos.last().tipo, TipoMensagem::Personalizada);
        }
        if (arquivo == QLatin1String("bom")) {
            QCOMPARE(TDmConfig::valor(m_dm->cdsConexao, QStringLiteral("NomeServidor")).toString(),
                     QStringLiteral("S"));
            QCOMPARE(TDmConfig::valor(m_dm->cdsConexao, QStringLiteral("StConexaoAtiva")), QVariant(true));
        }
    }
};

VALTRIX_TEST(TestFrmConfig)
#include "tst_ConfigJanela.moc"
