#include "TestMain.h"

#include "ProgramaDemo.h"

#include "Comum/DataPacket.h"
#include "framework/DialogService.h"
#include "platform/AppContext.h"
#include "shell/DConfig.h"
#include "shell/FMenuPrincipal.h"
#include "shell/RegistroTelas.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

using Ambiente = testlib::ProgramaDemo;

namespace {

// A screen standing in for one that is built elsewhere: a grid of five rows.
class TelaTeste : public QWidget
{
public:
    explicit TelaTeste(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("TelaTeste"));
        setWindowTitle(QStringLiteral("Tela de teste"));
        auto *layout = new QVBoxLayout(this);
        grade = new QTableView(this);
        auto *modelo = new QStandardItemModel(5, 2, grade);
        for (int i = 0; i < 5; ++i)
            modelo->setItem(i, 0, new QStandardItem(QStringLiteral("Linha %1").arg(i)));
        grade->setModel(modelo);
        grade->setCurrentIndex(modelo->index(0, 0));
        layout->addWidget(grade);
        resize(320, 240);
    }
    QTableView *grade = nullptr;
    // Unsaved work: the screen refuses to close.
    bool pendente = false;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (pendente)
            event->ignore();
        else
            QWidget::closeEvent(event);
    }
};

const QStringList TelasTeste = {
    QStringLiteral("TFrmCaixa"),       QStringLiteral("TFrmCliente"),
    QStringLiteral("TFrmAuditoria"),   QStringLiteral("TProdutoRequisicaoForm"),
    QStringLiteral("TFrmVendaDireta"), QStringLiteral("TFrmProdutoMovimentacaoEntrada")};

QStringList nomesVisiveis(const QHash<QString, bool> &v)
{
    QStringList nomes;
    for (auto it = v.cbegin(); it != v.cend(); ++it) {
        if (it.value())
            nomes << it.key();
    }
    nomes.sort();
    return nomes;
}

// The entries an operator sees in a menu, as captions.
QStringList itens(const QMenu *menu)
{
    QStringList r;
    for (const QAction *a : menu->actions()) {
        if (!a->isSeparator() && a->isVisible())
            r << a->text();
    }
    return r;
}

QStringList botoes(const QToolBar *barra)
{
    QStringList r;
    for (const QAction *a : barra->actions()) {
        if (a->isVisible())
            r << (a->isSeparator() ? QStringLiteral("|") : a->text());
    }
    return r;
}

} // namespace

class TestMenuPrincipal : public QObject
{
    Q_OBJECT

    std::unique_ptr<Ambiente> m_ambiente;
    std::unique_ptr<TFrmMenuPrincipal> m_janela;

    // The demo school with an operator logged in and the test screens registered.
    bool entrar(const QString &modulo, const QString &login = QStringLiteral("admin"), int cantina = 1)
    {
        m_ambiente = std::make_unique<Ambiente>();
        const QString falha = m_ambiente->abrir();
        if (!falha.isEmpty()) {
            QTest::qFail(qPrintable(falha), __FILE__, __LINE__);
            return false;
        }
        m_ambiente->entrar(login, cantina, modulo);
        return true;
    }

    TFrmMenuPrincipal *mostrar()
    {
        m_janela = std::make_unique<TFrmMenuPrincipal>();
        m_janela->show();
        return m_janela.get();
    }

    void abrirCaixa(int idUsuario, int idCaixa)
    {
        m_ambiente->executar(
            QStringLiteral("INSERT INTO TbCaixaAbertura (IdCaixa, IdUsuarioAbertura) VALUES (%1, %2)")
                .arg(idCaixa)
                .arg(idUsuario));
    }

private slots:
    void init()
    {
        for (const QString &classe : TelasTeste)
            TRegistroTelas::Registrar(classe, [](QWidget *dono) { return new TelaTeste(dono); });
    }

    void cleanup()
    {
        m_janela.reset();
        m_ambiente.reset();
        TRegistroTelas::Restaurar();
    }

    // The rule alone: module, levels, login and canteen decide; "visible" means allowed to show.
    void regraDeVisibilidade_data()
    {
        QTest::addColumn<QString>("modulo");
        QTest::addColumn<QList<int>>("funcionalidades");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("sigla");
        QTest::addColumn<QStringList>("visiveis");
        QTest::addColumn<QStringList>("ocultos");

        QList<int> todas;
        for (int f = 1; f <= 56; ++f)
            todas << f;
        QList<int> semTabelas = todas;
        for (int f : {18, 22, 28, 13, 14, 20, 21})
            semTabelas.removeAll(f);
        const QStringList vendas = {"actMovimentacaoCaixa",
                                    "actMovimentacaoVendaDireta",
                                    "actMovimentacaoEntregaProduto",
                                    "actMovimentacaoVinculoCartaoRotativo",
                                    "actMovimentacaoAdicionarCredito",
                                    "actMovimentacaoRefeicaoPreparar",
                                    "mnuMovimentarCredito",
                                    "mnuRefeicao"};

        QTest::newRow("vda, todas") << "vda" << todas << "admin"
                                    << "CENTRAL"
                                    << (vendas +
                                        QStringList{"actArquivoTabelasCantina", "actUtilitariosAuditoria",
                                                    "actMovimentacaoDevolucaoProduto", "mnuUtilitarios",
                                                    "mnuMovimentarProduto", "sepFuncionarios"})
                                    << QStringList{"actMovimentacaoVendaPedidos", "actProdutoRequisicao"};
        QTest::newRow("vda, LUMIRAX") << "vda" << QList<int>{43} << "caixa"
                                      << "LUMIRAX" << QStringList{"actMovimentacaoVendaPedidos"}
                                      << QStringList{"actMovimentacaoCaixa", "mnuMovimentarProduto"};
        QTest::newRow("fdt é de vendas") << "fdt" << todas << "admin"
                                         << "CENTRAL" << vendas << QStringList{"actProdutoRequisicao"};
        QTest::newRow("amx, todas") << "amx" << todas << "admin"
                                    << "LUMIRAX"
                                    << QStringList{"actProdutoRequisicao", "mnuMovimentarProduto",
                                                   "actArquivoCliente", "actUtilitariosAuditoria"}
                                    << (vendas + QStringList{"actMovimentacaoDevolucaoProduto",
                                                             "actMovimentacaoVendaPedidos",
                                                             "actMovimentacaoTransferirCredito",
                                                             "actMovimentacaoRefeicaoTransformar"});
        QTest::newRow("req, todas") << "req" << todas << "requisitante"
                                    << "CENTRAL"
                                    << QStringList{"actProdutoRequisicao", "mnuMovimentarProduto",
                                                   "actMovimentacaoDevolucaoProduto", "actAjudaSobre"}
                                    << (vendas + QStringList{"mnuUtilitarios", "actUtilitariosAuditoria",
                                                             "actUtilitariosParametroGlobal",
                                                             "actUtilitariosTesteImpressora",
                                                             "actUtilitariosControleAcesso",
                                                             "actAjudaControleVersao", "sepFuncionarios"});
        QTest::newRow("sem tabelas de vendas")
            << "vda" << semTabelas << "admin"
            << "CENTRAL" << QStringList{"actArquivoCliente"} << QStringList{"actArquivoTabelasCantina"};
        QTest::newRow("só cartão rotativo") << "vda" << QList<int>{20} << "admin"
                                            << "CENTRAL" << QStringList{"actArquivoTabelasCantina"}
                                            << QStringList{"actArquivoCliente", "sepFuncionarios"};
        QTest::newRow("suporte sem controle de acesso")
            << "vda" << QList<int>{} << "Suporte"
            << "CENTRAL" << QStringList{"actUtilitariosControleAcesso"}
            << QStringList{"actUtilitariosAuditoria"};
        QTest::newRow("só transferir crédito") << "vda" << QList<int>{46} << "caixa"
                                               << "CENTRAL" << QStringList{"actMovimentacaoTransferirCredito"}
                                               << QStringList{"mnuMovimentarCredito"};
        QTest::newRow("só exportar saldo")
            << "vda" << QList<int>{54} << "admin"
            << "CENTRAL" << QStringList{"actFuncionarioExportarSaldo", "sepFuncionarios"}
            << QStringList{"actFuncionarioImportarCredito"};
    }

    void regraDeVisibilidade()
    {
        QFETCH(QString, modulo);
        QFETCH(QList<int>, funcionalidades);
        QFETCH(QString, login);
        QFETCH(QString, sigla);
        QFETCH(QStringList, visiveis);
        QFETCH(QStringList, ocultos);
        TContextoMenu contexto;
        contexto.Modulo = modulo;
        contexto.TipoAcesso = [funcionalidades](int f) { return funcionalidades.contains(f) ? 1 : 0; };
        contexto.Login = login;
        contexto.SiglaCantina = sigla;
        const QHash<QString, bool> v = MenuPrincipal::Visibilidade(contexto);
        for (const QString &nome : visiveis)
            QVERIFY2(v.value(nome), qPrintable(nome));
        for (const QString &nome : ocultos) {
            QVERIFY2(v.contains(nome), qPrintable(nome));
            QVERIFY2(!v.value(nome), qPrintable(nome));
        }
    }

    // Without any level only what every operator may use is allowed.
    void semNenhumNivel()
    {
        TContextoMenu contexto;
        contexto.TipoAcesso = [](int) { return 0; };
        QCOMPARE(nomesVisiveis(MenuPrincipal::Visibilidade(contexto)),
                 (QStringList{"actAjudaControleVersao", "actAjudaSobre", "actAjudaSuporteTecnico",
                              "actUtilitariosParametroGlobal", "mnuUtilitarios"}));
    }

    void intervaloDaProtecao_data()
    {
        QTest::addColumn<int>("minutos");
        QTest::addColumn<int>("intervalo");
        QTest::newRow("desligada") << 0 << 0;
        QTest::newRow("negativo") << -3 << 0;
        QTest::newRow("um minuto") << 1 << 60000;
        QTest::newRow("uma hora") << 60 << 3600000;
    }

    void intervaloDaProtecao()
    {
        QFETCH(int, minutos);
        QFETCH(int, intervalo);
        QCOMPARE(MenuPrincipal::IntervaloProtecaoTela(minutos), intervalo);
    }

    // The window shows what exists and is allowed, with the captions of the module.
    void menusPorModulo_data()
    {
        QTest::addColumn<QString>("modulo");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QStringList>("arquivo");
        QTest::addColumn<QStringList>("movimentacao");
        QTest::addColumn<QStringList>("barra");
        QTest::addColumn<bool>("utilitarios");

        QTest::newRow("vda, administrador")
            << "vda"
            << "admin" << QStringList{"Produto", "Clientes", "&Sair"}
            << QStringList{"Venda direta", "Venda com cartão", "Movimentar produto", "Caixa", "Movimentar crédito",
                           "Vínculo de cartão rotativo"}
            << QStringList{"Clientes", "Produto", "|", "Caixa", "Adicionar crédito", "|", "Venda direta",
                           "Venda com cartão", "|", "Operador", "&Sair"}
            << true;
        QTest::newRow("vda, caixa sem auditoria")
            << "vda"
            << "caixa" << QStringList{"Clientes", "&Sair"}
            << QStringList{"Venda direta", "Venda com cartão", "Caixa", "Movimentar crédito",
                           "Vínculo de cartão rotativo"}
            << QStringList{"Clientes", "|", "Caixa", "Adicionar crédito", "|", "Venda direta", "Venda com cartão",
                           "|", "Operador", "&Sair"}
            << false;
        QTest::newRow("amx") << "amx"
                             << "admin" << QStringList{"Material", "Requisitantes", "&Sair"}
                             << QStringList{"Movimentar materiais"}
                             << QStringList{"Requisitantes", "Material", "|", "Operador", "&Sair"} << true;
    }

    void menusPorModulo()
    {
        QFETCH(QString, modulo);
        QFETCH(QString, login);
        QFETCH(QStringList, arquivo);
        QFETCH(QStringList, movimentacao);
        QFETCH(QStringList, barra);
        QFETCH(bool, utilitarios);
        if (!entrar(modulo, login))
            return;
        TFrmMenuPrincipal *janela = mostrar();
        QCOMPARE(janela->ModuloVendas(), modulo != QLatin1String("amx"));
        QCOMPARE(itens(janela->mnuArquivo), arquivo);
        QCOMPARE(itens(janela->mnuMovimentacao), movimentacao);
        QCOMPARE(botoes(janela->ToolBarPrincipal), barra);
        QCOMPARE(janela->mnuUtilitarios->menuAction()->isVisible(), utilitarios);
        if (utilitarios)
            QCOMPARE(itens(janela->mnuUtilitarios),
                     (QStringList{"Teste da impressora de comprovantes", "Auditoria"}));
        // Nothing is offered whose screen does not exist.
        QVERIFY(!janela->Acao(QStringLiteral("actArquivoFornecedor"))->isVisible());
        QVERIFY(!janela->mnuAjuda->menuAction()->isVisible());
        QVERIFY(!janela->mniLogoff->isVisible());
        QVERIFY(!janela->actMovimentacaoVenda->isVisible());
        if (janela->ModuloVendas())
            QCOMPARE(itens(janela->mnuMovimentarCredito),
                     (QStringList{"Adicionar crédito", "Devolver crédito", "Transferir crédito",
                                  "Estornar crédito"}));
    }

    // In req the utilities are gone and the requisition screen opens by itself.
    void requisicaoAbreSozinha()
    {
        if (!entrar(QStringLiteral("req"), QStringLiteral("requisitante")))
            return;
        m_ambiente->acesso->NomeCliente = QStringLiteral("Secretaria Geral");
        m_ambiente->acesso->NomeClienteTipo = QStringLiteral("Secretaria");
        TFrmMenuPrincipal *janela = mostrar();
        QVERIFY(!janela->mnuUtilitarios->menuAction()->isVisible());
        QVERIFY(janela->Tela(QStringLiteral("TProdutoRequisicaoForm")));
        QCOMPARE(janela->MDIArea->subWindowList().size(), 1);
        QCOMPARE(janela->pnlUsuario->text(), QStringLiteral("Secretaria Geral (Secretaria)"));
    }

    // Canteen, operator and date; red for a connection that is not the local database.
    void barraDeStatus()
    {
        if (!entrar(QStringLiteral("vda"), QStringLiteral("caixa"), 2))
            return;
        platform::AppContext::setNow(QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
        ArquivoConexao::gravarConexao(m_ambiente->pasta->filePath(QStringLiteral("Conexao.xml")),
                                      QStringLiteral("servidor"), QStringLiteral("Escola"),
                                      QStringLiteral("sa"), QStringLiteral("x"), false);
        TDmConfig config;
        TFrmMenuPrincipal *janela = mostrar();
        QCOMPARE(janela->windowTitle(), QApplication::applicationName());
        QVERIFY(janela->windowState() & Qt::WindowMaximized);
        QCOMPARE(janela->pnlCantina->text(), QStringLiteral("Lanchonete do Ginásio"));
        QCOMPARE(janela->pnlUsuario->text(), QStringLiteral("Operador de Caixa"));
        QCOMPARE(janela->pnlData->text(), QStringLiteral("09/03/2026"));
        QCOMPARE(janela->statusBar()->palette().color(QPalette::Window), QColor(255, 0, 0));
        m_janela.reset();
        platform::AppContext::setNow(QDateTime());
    }

    // One window per class: the second call brings the open one to the front.
    void abrirTelaUmaVez()
    {
        if (!entrar(QStringLiteral("vda")))
            return;
        TFrmMenuPrincipal *janela = mostrar();
        QWidget *caixa = janela->AbrirTela(QStringLiteral("TFrmCaixa"));
        QVERIFY(caixa);
        // At the size the screen gave itself, larger than its layout's hint.
        QVERIFY2(caixa->width() >= 320 && caixa->height() >= 240,
                 qPrintable(QStringLiteral("%1x%2").arg(caixa->width()).arg(caixa->height())));
        QWidget *cliente = janela->AbrirTela(QStringLiteral("TFrmCliente"));
        QCOMPARE(janela->MDIArea->activeSubWindow()->widget(), cliente);
        QCOMPARE(janela->AbrirTela(QStringLiteral("TFrmCaixa")), caixa);
        QCOMPARE(janela->MDIArea->subWindowList().size(), 2);
        QCOMPARE(janela->MDIArea->activeSubWindow()->widget(), caixa);
        QCOMPARE(caixa->parentWidget()->parentWidget()->parentWidget(), janela->MDIArea);

        // The menu opens the same way.
        janela->Acao(QStringLiteral("actArquivoCliente"))->trigger();
        QCOMPARE(janela->MDIArea->subWindowList().size(), 2);
        QCOMPARE(janela->MDIArea->activeSubWindow()->widget(), cliente);

        // A screen that closes itself takes its frame along; the next call opens a new one.
        QPointer<QWidget> fechada = caixa;
        caixa->close();
        QTRY_VERIFY(!fechada);
        QCOMPARE(janela->MDIArea->subWindowList().size(), 1);
        QVERIFY(!janela->Tela(QStringLiteral("TFrmCaixa")));
        QWidget *nova = janela->AbrirTela(QStringLiteral("TFrmCaixa"));
        QVERIFY(nova);
        QCOMPARE(janela->MDIArea->subWindowList().size(), 2);
        QVERIFY(!janela->AbrirTela(QStringLiteral("TFrmFornecedor")));
    }

    // A window that runs modally gets the mode of the entry that opens it; nothing stays open.
    void telaModalComModo()
    {
        QStringList modos;
        TRegistroTelas::RegistrarExecucao(QStringLiteral("TFrmFuncionarioExportarImportar"),
                                          [&modos](QWidget *dono, const QString &modo) {
                                              QVERIFY(qobject_cast<TFrmMenuPrincipal *>(dono));
                                              modos << modo;
                                          });
        if (!entrar(QStringLiteral("vda")))
            return;
        TFrmMenuPrincipal *janela = mostrar();
        QVERIFY(janela->Acao(QStringLiteral("actFuncionarioExportarSaldo"))->isVisible());
        QCOMPARE(janela->Acao(QStringLiteral("actFuncionarioImportarCredito"))->text(),
                 QStringLiteral("Importar crédito para os funcionários"));
        janela->Acao(QStringLiteral("actFuncionarioExportarSaldo"))->trigger();
        janela->Acao(QStringLiteral("actFuncionarioImportarCredito"))->trigger();
        QCOMPARE(modos, (QStringList{QStringLiteral("E"), QStringLiteral("I")}));
        QVERIFY(janela->MDIArea->subWindowList().isEmpty());
        QCOMPARE(itens(janela->mnuUtilitarios),
                 (QStringList{"Teste da impressora de comprovantes", "Auditoria",
                              "Exportar saldo dos funcionários", "Importar crédito para os funcionários"}));
    }

    // The wheel over a grid moves its current row, one row per notch.
    void rodaMoveALinha()
    {
        if (!entrar(QStringLiteral("vda")))
            return;
        TFrmMenuPrincipal *janela = mostrar();
        QVERIFY(janela->MonitorInstalado());
        auto *tela = static_cast<TelaTeste *>(janela->AbrirTela(QStringLiteral("TFrmCaixa")));
        QVERIFY(QTest::qWaitForWindowExposed(janela));
        QWidget *area = tela->grade->viewport();
        const auto rodar = [area](int delta) {
            const QPointF p(10, 10);
            QWheelEvent roda(p, area->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton,
                             Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(area, &roda);
        };
        rodar(-120);
        QCOMPARE(tela->grade->currentIndex().row(), 1);
        rodar(-240);
        QCOMPARE(tela->grade->currentIndex().row(), 3);
        rodar(60); // half a notch: nothing yet
        QCOMPARE(tela->grade->currentIndex().row(), 3);
        rodar(60);
        QCOMPARE(tela->grade->currentIndex().row(), 2);
    }

    // The lock timer follows the operator's minutes; 0 switches it off.
    void temporizadorDaProtecao()
    {
        if (!entrar(QStringLiteral("vda")))
            return;
        TFrmMenuPrincipal *janela = mostrar();
        QVERIFY(janela->TimerProtecaoTela->isActive());
        QCOMPARE(janela->TimerProtecaoTela->interval(), 5 * 60000);

        // A key or a mouse move anywhere starts the count again.
        const auto reinicia = [janela](QEvent *evento) {
            QTest::qWait(200);
            const int antes = janela->TimerProtecaoTela->remainingTime();
            QApplication::sendEvent(janela->MDIArea->viewport(), evento);
            return janela->TimerProtecaoTela->remainingTime() > antes;
        };
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QVERIFY(reinicia(&tecla));
        QMouseEvent movimento(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                              Qt::NoModifier);
        QVERIFY(reinicia(&movimento));

        // Expiry shows the lock window; unlocked, the timer runs again with the operator's minutes,
        // which the lock window may have changed.
        DialogRecorder dialogos;
        dialogos.responder(DialogAnswer::clicar(3));
        m_ambiente->acesso->TempoProtecaoTela = 0;
        QMetaObject::invokeMethod(janela->TimerProtecaoTela, "timeout");
        QCOMPARE(dialogos.count(), 1);
        QCOMPARE(dialogos.last().window, QStringLiteral("FrmProtecaoTela"));
        QVERIFY(!janela->TimerProtecaoTela->isActive());
        QVERIFY(janela->MonitorInstalado());
        QVERIFY(janela->isVisible());

        m_ambiente->acesso->TempoProtecaoTela = 2;
        janela->AplicarConfiguracaoOperador();
        QCOMPARE(janela->TimerProtecaoTela->interval(), 2 * 60000);
        QVERIFY(janela->TimerProtecaoTela->isActive());
        // "Operador" locks at once.
        dialogos.responder(DialogAnswer::clicar(3));
        janela->actOperador->trigger();
        QCOMPARE(dialogos.count(), 2);
        QCOMPARE(dialogos.last().window, QStringLiteral("FrmProtecaoTela"));
        QVERIFY(janela->TimerProtecaoTela->isActive());
    }

    // Closing goes through the logout dialog: cancel keeps the window, "Fechar o sistema" closes it
    // and every screen.
    void fecharPeloDialogo()
    {
        if (!entrar(QStringLiteral("vda")))
            return;
        TFrmMenuPrincipal *janela = mostrar();
        QSignalSpy fechada(janela, &T_FrmModeloPrincipal::fechada);
        janela->AbrirTela(QStringLiteral("TFrmCaixa"));
        janela->AbrirTela(QStringLiteral("TFrmCliente"));
        DialogRecorder dialogos;
        dialogos.clicar(QStringLiteral("Cancelar"));
        QVERIFY(!janela->close());
        QCOMPARE(dialogos.count(), 1);
        QCOMPARE(dialogos.last().window, QStringLiteral("FrmLogOut"));
        QVERIFY(janela->isVisible());
        QVERIFY(janela->MonitorInstalado());
        QVERIFY(janela->TimerProtecaoTela->isActive());
        QCOMPARE(janela->MDIArea->subWindowList().size(), 2);

        dialogos.clicar(QStringLiteral("Fechar o sistema"));
        QVERIFY(janela->close());
        QVERIFY(!janela->isVisible());
        QCOMPARE(fechada.count(), 1);
        QCOMPARE(janela->MDIArea->subWindowList().size(), 0);
        QVERIFY(!janela->MonitorInstalado());
        QCOMPARE(dialogos.count(), 2);
    }

    // Log off: every screen closes, the window hides while somebody else logs in, and comes back
    // with that operator's menus and name.
    void trocaDeOperador()
    {
        if (!entrar(QStringLiteral("vda")))
            return;
        TFrmMenuPrincipal *janela = mostrar();
        janela->AbrirTela(QStringLiteral("TFrmAuditoria"));
        QVERIFY(janela->Acao(QStringLiteral("actUtilitariosAuditoria"))->isVisible());
        bool escondidaNoLogin = false;
        int telasNoLogin = -1;
        janela->NovoLogin = [&] {
            escondidaNoLogin = !janela->isVisible();
            telasNoLogin = int(janela->MDIArea->subWindowList().size());
            m_ambiente->acesso->EfetuarLogin(QStringLiteral("caixa"), QStringLiteral("caixa"), 0, 2);
            return true;
        };
        DialogRecorder dialogos;
        dialogos.clicar(QStringLiteral("Efetuar logoff"));
        QVERIFY(!janela->close());
        QVERIFY(escondidaNoLogin);
        QCOMPARE(telasNoLogin, 0);
        QVERIFY(janela->isVisible());
        QCOMPARE(janela->pnlUsuario->text(), QStringLiteral("Operador de Caixa"));
        QCOMPARE(janela->pnlCantina->text(), QStringLiteral("Lanchonete do Ginásio"));
        QVERIFY(!janela->Acao(QStringLiteral("actUtilitariosAuditoria"))->isVisible());
        QVERIFY(!janela->mnuUtilitarios->menuAction()->isVisible());
        // The new operator's minutes: 0 leaves the lock off.
        QVERIFY(!janela->TimerProtecaoTela->isActive());
        QVERIFY(janela->MonitorInstalado());

        // A login given up ends the program.
        QSignalSpy fechada(janela, &T_FrmModeloPrincipal::fechada);
        janela->NovoLogin = [] { return false; };
        dialogos.responder(DialogAnswer::clicar(1));
        janela->actOperador->trigger();
        QCOMPARE(fechada.count(), 1);
        QVERIFY(!janela->isVisible());
    }

    // A screen that keeps unsaved work stops the log off and the close: nothing is lost.
    void telaComAlteracoesPendentes()
    {
        if (!entrar(QStringLiteral("vda")))
            return;
        TFrmMenuPrincipal *janela = mostrar();
        janela->AbrirTela(QStringLiteral("TFrmCliente"));
        auto *pendente = static_cast<TelaTeste *>(janela->AbrirTela(QStringLiteral("TFrmCaixa")));
        pendente->pendente = true;
        bool pediuLogin = false;
        janela->NovoLogin = [&pediuLogin] {
            pediuLogin = true;
            return true;
        };
        DialogRecorder dialogos;
        dialogos.clicar(QStringLiteral("Efetuar logoff"));
        dialogos.clicar(QStringLiteral("Fechar o sistema"));
        QVERIFY(!janela->close());
        QVERIFY(!janela->close());
        QCOMPARE(dialogos.count(), 2);
        QVERIFY(!pediuLogin);
        QVERIFY(janela->isVisible());
        QVERIFY(janela->Tela(QStringLiteral("TFrmCaixa")));
        // The screens opened before it were left alone too.
        QVERIFY(janela->Tela(QStringLiteral("TFrmCliente")));
        QVERIFY(janela->MonitorInstalado());

        // From the lock window the workstation stays locked until it is unlocked.
        dialogos.clear();
        dialogos.clicar(QStringLiteral("Finalizar a sessão"));
        dialogos.clicar(QStringLiteral("Encerrar sistema"));
        dialogos.clicar(QStringLiteral("Desbloquear"));
        janela->actOperador->trigger();
        QCOMPARE(dialogos.count(), 3);
        QCOMPARE(dialogos.last().window, QStringLiteral("FrmProtecaoTela"));
        QVERIFY(!pediuLogin);
        QVERIFY(janela->isVisible());

        pendente->pendente = false;
        dialogos.clicar(QStringLiteral("Fechar o sistema"));
        QVERIFY(janela->close());
    }

    // An operator with a cash register open is warned; "Não" from the logout dialog opens the cash
    // screen, from the lock window shows the lock again.
    void caixaAberto()
    {
        if (!entrar(QStringLiteral("vda")))
            return;
        TFrmMenuPrincipal *janela = mostrar();
        QVERIFY(!janela->PossuiCaixaAberto());
        abrirCaixa(3, 2); // another canteen's register does not count
        QVERIFY(!janela->PossuiCaixaAberto());
        abrirCaixa(3, 1);
        QVERIFY(janela->PossuiCaixaAberto());

        DialogRecorder dialogos;
        dialogos.clicar(QStringLiteral("Fechar o sistema"));
        dialogos.clicar(QStringLiteral("Não"));
        QVERIFY(!janela->close());
        QCOMPARE(dialogos.count(), 2);
        const DialogRequest aviso = dialogos.last();
        QCOMPARE(aviso.text,
                 QStringLiteral("Seu usuário possui um caixa aberto. Gostaria sair do sistema mesmo assim?"));
        QCOMPARE(aviso.title, janela->windowTitle());
        QCOMPARE(aviso.tipo, TipoMensagem::Aviso);
        QCOMPARE(aviso.buttons, (QStringList{"Sim", "Não"}));
        QVERIFY(janela->isVisible());
        QVERIFY(janela->Tela(QStringLiteral("TFrmCaixa")));
        QVERIFY(janela->TimerProtecaoTela->isActive());

        // The lock window: "Não" brings it back; unlocked it goes.
        dialogos.clear();
        dialogos.clicar(QStringLiteral("Encerrar sistema"));
        dialogos.clicar(QStringLiteral("Não"));
        dialogos.clicar(QStringLiteral("Desbloquear"));
        janela->actOperador->trigger();
        QCOMPARE(dialogos.count(), 3);
        QCOMPARE(dialogos.requests().at(2).window, QStringLiteral("FrmProtecaoTela"));
        QVERIFY(janela->isVisible());

        // "Sim" closes.
        dialogos.clicar(QStringLiteral("Fechar o sistema"));
        dialogos.clicar(QStringLiteral("Sim"));
        QVERIFY(janela->close());
        QVERIFY(!janela->isVisible());
    }
};

VALTRIX_TEST(TestMenuPrincipal)
#include "tst_MenuPrincipal.moc"
