#include "shell/FMenuPrincipal.h"

#include "framework/Aplicacao.h"
#include "framework/DImagem.h"
#include "framework/DModeloConexao.h"
#include "framework/DialogService.h"
#include "platform/AppContext.h"
#include "shell/DConexao.h"
#include "shell/DConfig.h"
#include "shell/DControleAcesso2.h"
#include "shell/FLogOut.h"
#include "shell/FModeloLogin.h"
#include "shell/FProtecaoTela.h"
#include "shell/RegistroTelas.h"
#include "shell/UInicializacao.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>

namespace {

QPointer<TFrmMenuPrincipal> g_instancia;

// The screen classes, by the action that opens them.
struct TelaAcao
{
    const char *acao;
    const char *legenda;
    const char *tela;
    const char *argumento;
};

const TelaAcao Acoes[] = {
    {"actArquivoProduto", "Produtos", "TFrmProduto", nullptr},
    {"actArquivoCliente", "Clientes", "TFrmCliente", nullptr},
    {"actArquivoFornecedor", "Fornecedores", "TFrmFornecedor", nullptr},
    {"actArquivoTabelasCantina", "Tabelas de vendas", "TFrmTabelasCantina", nullptr},
    {"actMovimentacaoVendaDireta", "Venda direta", "TFrmVendaDireta", nullptr},
    {"actMovimentacaoEntregaProduto", "Entrega de produto", "TFrmEntregaProduto", nullptr},
    {"actMovimentacaoVendaPedidos", "Venda de livros", "TFrmVendaPedidos", nullptr},
    {"actMovimentacaoDevolucaoProduto", "Devolução de produtos", "TFrmDevolucaoProduto", nullptr},
    {"actMovimentacaoPedidoAutoatendimento", "Pedidos do autoatendimento", "TFrmPedidoAutoatendimento",
     nullptr},
    {"actMovimentacaoProdutoEntrada", "Entrada de produtos", "TFrmProdutoMovimentacaoEntrada", nullptr},
    {"actMovimentacaoProdutoTransferencia", "Transferência de produtos",
     "TFrmProdutoMovimentacaoTransferencia", nullptr},
    {"actMovimentacaoProdutoAjuste", "Ajuste de estoque", "TFrmProdutoMovimentacaoAjuste", nullptr},
    {"actProdutoRequisicao", "Requisição de material", "TProdutoRequisicaoForm", nullptr},
    {"actMovimentacaoCaixa", "Caixa", "TFrmCaixa", nullptr},
    {"actMovimentacaoAdicionarCredito", "Adicionar crédito", "TFrmCreditoAdicionar", nullptr},
    {"actMovimentacaoDevolverCredito", "Devolver crédito", "TFrmCreditoDevolver", nullptr},
    {"actMovimentacaoTransferirCredito", "Transferir crédito", "TFrmCreditoTransferir", nullptr},
    {"actMovimentacaoEstornarCredito", "Estornar crédito", "TFrmCreditoEstornar", nullptr},
    {"actMovimentacaoVinculoCartaoRotativo", "Vínculo de cartão rotativo", "TFrmCartaoRotativoVinculo",
     nullptr},
    {"actMovimentacaoRefeicaoPreparar", "Preparar refeição", "TFrmRefeicaoPreparar", nullptr},
    {"actMovimentacaoRefeicaoTransformar", "Transformar refeição em sobra", "TFrmRefeicaoTransformarSobra",
     nullptr},
    {"actUtilitariosRelatorio", "Relatórios", "TFrmRelatorioGeral", nullptr},
    {"actTabelaSistema", "Tabelas do sistema", "TFrmTabelaSis2", nullptr},
    {"actUtilitariosParametroGlobal", "Parâmetros globais", "TFrmParametroGlobal", nullptr},
    {"actUtilitariosTesteImpressora", "Teste da impressora de comprovantes", "TImpressoraMatricialTeste",
     nullptr},
    {"actUtilitariosControleAcesso", "Controle de acesso", "TFrmUsuario", nullptr},
    {"actUtilitariosAuditoria", "Auditoria", "TFrmAuditoria", nullptr},
    {"actFuncionarioExportarSaldo", "Exportar saldo dos funcionários", "TFrmFuncionarioExportarImportar",
     "E"},
    {"actFuncionarioImportarCredito", "Importar crédito para os funcionários",
     "TFrmFuncionarioExportarImportar", "I"},
    {"actUtilitariosImportacaoDadosCliente", "Importação de dados dos clientes",
     "TFrmAssistenteImportacaoAcademica", nullptr},
    {"actUtilitariosImportacaoFotosCliente", "Importação de fotos dos clientes", "TFrmClienteImportarFoto",
     nullptr},
    {"actTransformarClientes", "Transformar alunos/responsáveis em clientes em lote", "TClientesEmLoteForm",
     nullptr},
    {"actUtilitariosBackup", "Backup", "TFrmBackup", nullptr},
    // The full history; the show of the window passes "N" for the notes not seen yet.
    {"actAjudaControleVersao", "&Histórico de atualizações", "TFrmControleVersao", "T"},
    {"actAjudaSuporteTecnico", "Suporte técnico", "TFrmSuporteRemoto", nullptr},
    {"actAjudaSobre", "Sobre", "TFrmSobre", nullptr},
};

// Entries only the sales modules show (their menu items, submenus and toolbar buttons are hidden
// elsewhere).
const char *const SomenteVendas[] = {
    "actMovimentacaoCaixa",
    "actMovimentacaoVendaDireta",
    "actMovimentacaoEntregaProduto",
    "actMovimentacaoVendaPedidos",
    "actMovimentacaoVinculoCartaoRotativo",
    "actMovimentacaoAdicionarCredito",
    "actMovimentacaoDevolverCredito",
    "actMovimentacaoTransferirCredito",
    "actMovimentacaoEstornarCredito",
    "actMovimentacaoRefeicaoPreparar",
    "actMovimentacaoRefeicaoTransformar",
};

// Closes a child window's frame when the screen inside closes itself (Escape, "Fechar").
class FechamentoTela : public QObject
{
public:
    FechamentoTela(QWidget *tela, QMdiSubWindow *moldura) : QObject(tela), m_moldura(moldura)
    {
        tela->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && !event->spontaneous() && m_moldura &&
            static_cast<QWidget *>(watched)->isHidden() && !m_moldura->isMinimized() &&
            !m_moldura->isShaded()) {
            QPointer<QMdiSubWindow> moldura = m_moldura;
            QMetaObject::invokeMethod(
                moldura,
                [moldura] {
                    if (moldura && moldura->isVisible())
                        moldura->close();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QPointer<QMdiSubWindow> m_moldura;
};

class CursorEspera
{
public:
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    CursorEspera(const CursorEspera &) = delete;
    CursorEspera &operator=(const CursorEspera &) = delete;
};

} // namespace

// --- the rule ------------------------------------------------------------------------------------------

namespace MenuPrincipal {

bool ModuloVendas(const QString &modulo)
{
    return modulo == QLatin1String("vda") || modulo == QLatin1String("fdt");
}

int IntervaloProtecaoTela(int minutos)
{
    return minutos > 0 ? minutos * 60000 : 0;
}

QHash<QString, bool> Visibilidade(const TContextoMenu &contexto)
{
    const auto nivel = [&contexto](int funcionalidade) {
        return contexto.TipoAcesso ? contexto.TipoAcesso(funcionalidade) : 0;
    };
    const auto acesso = [&nivel](int funcionalidade) { return nivel(funcionalidade) > 0; };
    const QString &modulo = contexto.Modulo;
    const bool vendas = ModuloVendas(modulo);

    QHash<QString, bool> v;
    v[QStringLiteral("actArquivoProduto")] = acesso(17);
    v[QStringLiteral("actArquivoCliente")] = acesso(16);
    v[QStringLiteral("actArquivoFornecedor")] = acesso(15);
    v[QStringLiteral("actArquivoTabelasCantina")] =
        acesso(18) || acesso(22) || acesso(28) || acesso(13) || acesso(14) || acesso(20) || acesso(21);
    v[QStringLiteral("actMovimentacaoVendaDireta")] = acesso(31);
    v[QStringLiteral("actMovimentacaoEntregaProduto")] = acesso(29);
    v[QStringLiteral("actMovimentacaoVendaPedidos")] =
        acesso(43) && contexto.SiglaCantina == QLatin1String("LUMIRAX");
    v[QStringLiteral("actMovimentacaoDevolucaoProduto")] = acesso(32) && modulo != QLatin1String("amx");
    v[QStringLiteral("actMovimentacaoPedidoAutoatendimento")] = acesso(53);
    v[QStringLiteral("actMovimentacaoProdutoEntrada")] = acesso(30);
    v[QStringLiteral("actMovimentacaoProdutoTransferencia")] = acesso(30);
    v[QStringLiteral("actMovimentacaoProdutoAjuste")] = acesso(30);
    v[QStringLiteral("actProdutoRequisicao")] =
        (modulo == QLatin1String("amx") || modulo == QLatin1String("req")) && acesso(44);
    v[QStringLiteral("actMovimentacaoCaixa")] = acesso(23);
    v[QStringLiteral("actMovimentacaoAdicionarCredito")] = acesso(36);
    v[QStringLiteral("actMovimentacaoDevolverCredito")] = acesso(37);
    v[QStringLiteral("actMovimentacaoTransferirCredito")] = acesso(46);
    v[QStringLiteral("actMovimentacaoEstornarCredito")] = acesso(52);
    v[QStringLiteral("actMovimentacaoVinculoCartaoRotativo")] = acesso(33);
    v[QStringLiteral("actMovimentacaoRefeicaoPreparar")] = acesso(38);
    v[QStringLiteral("actMovimentacaoRefeicaoTransformar")] = acesso(38);

    const bool utilitarios = modulo != QLatin1String("req");
    v[QStringLiteral("mnuUtilitarios")] = utilitarios;
    v[QStringLiteral("actUtilitariosRelatorio")] = utilitarios && acesso(2);
    v[QStringLiteral("actTabelaSistema")] = utilitarios && acesso(12);
    v[QStringLiteral("actUtilitariosParametroGlobal")] = utilitarios;
    // The receipt printer's test page belongs to the global parameters' functionality.
    v[QStringLiteral("actUtilitariosTesteImpressora")] = utilitarios && acesso(11);
    v[QStringLiteral("actUtilitariosControleAcesso")] =
        utilitarios &&
        (acesso(1) || contexto.Login.compare(QLatin1String("suporte"), Qt::CaseInsensitive) == 0);
    v[QStringLiteral("actUtilitariosAuditoria")] = utilitarios && acesso(10);
    v[QStringLiteral("actFuncionarioExportarSaldo")] = utilitarios && acesso(54);
    v[QStringLiteral("actFuncionarioImportarCredito")] = utilitarios && acesso(55);
    v[QStringLiteral("actUtilitariosImportacaoDadosCliente")] = utilitarios && acesso(34);
    v[QStringLiteral("actUtilitariosImportacaoFotosCliente")] = utilitarios && acesso(35);
    v[QStringLiteral("actTransformarClientes")] = utilitarios && acesso(45);
    v[QStringLiteral("actUtilitariosBackup")] = utilitarios && acesso(8);

    v[QStringLiteral("actAjudaControleVersao")] = modulo != QLatin1String("req");
    v[QStringLiteral("actAjudaSuporteTecnico")] = true;
    v[QStringLiteral("actAjudaSobre")] = true;

    if (!vendas) {
        for (const char *nome : SomenteVendas)
            v[QLatin1String(nome)] = false;
    }

    v[QStringLiteral("mnuMovimentarProduto")] =
        v.value(QStringLiteral("actMovimentacaoProdutoEntrada")) ||
        v.value(QStringLiteral("actMovimentacaoProdutoTransferencia")) ||
        v.value(QStringLiteral("actMovimentacaoProdutoAjuste")) ||
        v.value(QStringLiteral("actProdutoRequisicao"));
    v[QStringLiteral("mnuMovimentarCredito")] =
        vendas && (v.value(QStringLiteral("actMovimentacaoAdicionarCredito")) ||
                   v.value(QStringLiteral("actMovimentacaoDevolverCredito")));
    v[QStringLiteral("mnuRefeicao")] = vendas && v.value(QStringLiteral("actMovimentacaoRefeicaoPreparar"));
    v[QStringLiteral("sepFuncionarios")] = v.value(QStringLiteral("actFuncionarioExportarSaldo")) ||
                                           v.value(QStringLiteral("actFuncionarioImportarCredito"));
    return v;
}

} // namespace MenuPrincipal

// --- the window ----------------------------------------------------------------------------------------

TFrmMenuPrincipal::TFrmMenuPrincipal(QWidget *parent) : T_FrmModeloPrincipal(parent)
{
    setObjectName(QStringLiteral("FrmMenuPrincipal"));
    g_instancia = this;

    // 1. Caption and the lock timer, off until the operator's settings apply.
    setWindowTitle(QApplication::applicationName());
    setWindowIcon(IconePrograma());
    TimerProtecaoTela = new QTimer(this);
    TimerProtecaoTela->setObjectName(QStringLiteral("TimerProtecaoTela"));
    TimerProtecaoTela->setSingleShot(true);
    TimerProtecaoTela->setTimerType(Qt::PreciseTimer);
    connect(TimerProtecaoTela, &QTimer::timeout, this,
            [this] { ExecutarEncerramento(TDialogoEncerramento::ProtecaoTela); });

    imgLogotipo1 = new QLabel(this);
    imgLogotipo1->setObjectName(QStringLiteral("imgLogotipo1"));
    imgLogotipo1->setPixmap(Logotipo(1));
    imgLogotipo1->hide();
    imgLogotipo2 = new QLabel(this);
    imgLogotipo2->setObjectName(QStringLiteral("imgLogotipo2"));
    imgLogotipo2->setPixmap(Logotipo(2));
    imgLogotipo2->hide();
    TFrmLogOut::DefinirFonteLogotipo(&TFrmMenuPrincipal::Logotipo);

    pnlCantina = new QLabel(QStringLiteral("Cantina"), this);
    pnlCantina->setObjectName(QStringLiteral("pnlCantina"));
    pnlUsuario = new QLabel(QStringLiteral("Nome do Usuário"), this);
    pnlUsuario->setObjectName(QStringLiteral("pnlUsuario"));
    pnlData = new QLabel(QStringLiteral("Data"), this);
    pnlData->setObjectName(QStringLiteral("pnlData"));
    for (QLabel *painel : {pnlCantina, pnlUsuario, pnlData}) {
        painel->setContentsMargins(6, 0, 6, 0);
        painel->setMinimumWidth(painel == pnlData ? 110 : 260);
    }
    pnlData->setAlignment(Qt::AlignCenter);
    statusBar()->addWidget(pnlCantina);
    statusBar()->addWidget(pnlUsuario, 1);
    statusBar()->addPermanentWidget(pnlData);

    criarAcoes();
    criarMenus();
    criarToolBar();

    // 2-3. Sales module and the captions of the module.
    const TDmControleAcesso2 *acesso = TDmControleAcesso2::instancia();
    const QString modulo = acesso ? acesso->ModuloAtual : Inicializacao::ModuloAtual();
    m_moduloVendas = MenuPrincipal::ModuloVendas(modulo);
    DefinirMarcaDagua(Logotipo(m_moduloVendas ? 1 : 2), windowTitle());
    aplicarModulo();
    aplicarVisibilidade();
}

TFrmMenuPrincipal::~TFrmMenuPrincipal()
{
    removerMonitor();
    TFrmLogOut::DefinirFonteLogotipo({});
}

TFrmMenuPrincipal *TFrmMenuPrincipal::instancia()
{
    return g_instancia.data();
}

QPixmap TFrmMenuPrincipal::Logotipo(int indice)
{
    return T_FrmModeloLogin::Logotipo(indice == 2 ? 2 : 1);
}

QIcon TFrmMenuPrincipal::IconePrograma()
{
    const QPixmap logo = Logotipo(1);
    const qreal escala = logo.devicePixelRatio();
    QPixmap marca =
        logo.copy(QRect(qRound(4 * escala), qRound(12 * escala), qRound(54 * escala), qRound(54 * escala)));
    marca.setDevicePixelRatio(1);
    return QIcon(marca);
}

QAction *TFrmMenuPrincipal::novaAcao(const QString &nome, const QString &legenda, int icone)
{
    auto *acao = new QAction(legenda, this);
    acao->setObjectName(nome);
    if (icone >= 0) {
        if (const TDmImagem *imagens = TDmImagem::instancia())
            acao->setIcon(imagens->imlCadastro->icone(icone));
    }
    m_acoes.insert(nome, acao);
    return acao;
}

void TFrmMenuPrincipal::criarAcoes()
{
    const QHash<QString, int> icones = {
        {QStringLiteral("actArquivoCliente"), TDmImagem::imgUsuario},
        {QStringLiteral("actArquivoProduto"), TDmImagem::imgEstoque},
        {QStringLiteral("actMovimentacaoCaixa"), TDmImagem::imgDinheiro},
        {QStringLiteral("actMovimentacaoAdicionarCredito"), TDmImagem::imgImportar},
        {QStringLiteral("actMovimentacaoVendaDireta"), TDmImagem::imgDinheiro},
        {QStringLiteral("actMovimentacaoEntregaProduto"), TDmImagem::imgCartao},
        {QStringLiteral("actMovimentacaoVendaPedidos"), TDmImagem::imgRelatorios},
        {QStringLiteral("actUtilitariosRelatorio"), TDmImagem::imgRelatorios},
        {QStringLiteral("actUtilitariosAuditoria"), TDmImagem::imgAuditoria},
        {QStringLiteral("actUtilitariosParametroGlobal"), TDmImagem::imgConfigurar},
        {QStringLiteral("actUtilitariosTesteImpressora"), TDmImagem::imgImprimir},
        {QStringLiteral("actAjudaSobre"), TDmImagem::imgAjuda},
    };
    for (const TelaAcao &t : Acoes) {
        const QString nome = QLatin1String(t.acao);
        QAction *acao = novaAcao(nome, QString::fromUtf8(t.legenda), icones.value(nome, -1));
        m_telaDaAcao.insert(nome, QLatin1String(t.tela));
        if (t.argumento)
            m_argumentoDaAcao.insert(nome, QLatin1String(t.argumento));
        connect(acao, &QAction::triggered, this, [this, nome] { acaoDisparada(nome); });
    }
    // "Venda" does nothing; "Receitas" has no handler and no menu entry.
    actMovimentacaoVenda = novaAcao(QStringLiteral("actMovimentacaoVenda"), QStringLiteral("Venda"));
    actMovimentacaoVenda->setVisible(false);
    actArquivoProdutoReceita =
        novaAcao(QStringLiteral("actArquivoProdutoReceita"), QStringLiteral("Receitas"));

    actOperador = novaAcao(QStringLiteral("actOperador"), QStringLiteral("Operador"), TDmImagem::imgUsuario);
    actOperador->setToolTip(QStringLiteral("Fechar a sessão do usuário"));
    actOperador->setStatusTip(QStringLiteral("Fechar a sessão do usuário"));
    connect(actOperador, &QAction::triggered, this,
            [this] { ExecutarEncerramento(TDialogoEncerramento::ProtecaoTela); });

    if (const TDmImagem *imagens = TDmImagem::instancia())
        actSair->setIcon(imagens->imlCadastro->icone(TDmImagem::imgFechar));
}

void TFrmMenuPrincipal::criarMenus()
{
    const auto acao = [this](const char *nome) { return m_acoes.value(QLatin1String(nome)); };

    // "&Arquivo": the base's "Logoff" and "&Sair" stay at the end.
    mnuArquivo->insertActions(
        mniLogoff, {acao("actArquivoProduto"), acao("actArquivoCliente"), acao("actArquivoFornecedor")});
    mnuArquivo->insertSeparator(mniLogoff);
    mnuArquivo->insertAction(mniLogoff, acao("actArquivoTabelasCantina"));
    mnuArquivo->insertSeparator(mniLogoff);
    mniLogoff->setText(QStringLiteral("Log off"));

    mnuMovimentacao = menuBar()->addMenu(QStringLiteral("Movimentação"));
    mnuMovimentacao->setObjectName(QStringLiteral("mnuMovimentacao"));
    mnuMovimentacao->addAction(acao("actMovimentacaoVendaDireta"));
    mnuMovimentacao->addAction(acao("actMovimentacaoEntregaProduto"));
    mnuMovimentacao->addAction(acao("actMovimentacaoVendaPedidos"));
    mnuMovimentacao->addAction(acao("actMovimentacaoDevolucaoProduto"));
    mnuMovimentacao->addSeparator();
    mnuMovimentacao->addAction(acao("actMovimentacaoPedidoAutoatendimento"));
    mnuMovimentacao->addSeparator();
    mnuMovimentarProduto = mnuMovimentacao->addMenu(QStringLiteral("Movimentar produto"));
    mnuMovimentarProduto->setObjectName(QStringLiteral("mnuMovimentarProduto"));
    m_menuMovimentarProduto = mnuMovimentarProduto->menuAction();
    mnuMovimentarProduto->addAction(acao("actMovimentacaoProdutoEntrada"));
    mnuMovimentarProduto->addAction(acao("actMovimentacaoProdutoTransferencia"));
    mnuMovimentarProduto->addAction(acao("actMovimentacaoProdutoAjuste"));
    mnuMovimentarProduto->addAction(acao("actProdutoRequisicao"));
    mnuMovimentacao->addSeparator();
    mnuMovimentacao->addAction(acao("actMovimentacaoCaixa"));
    mnuMovimentarCredito = mnuMovimentacao->addMenu(QStringLiteral("Movimentar crédito"));
    mnuMovimentarCredito->setObjectName(QStringLiteral("mnuMovimentarCredito"));
    m_menuMovimentarCredito = mnuMovimentarCredito->menuAction();
    mnuMovimentarCredito->addAction(acao("actMovimentacaoAdicionarCredito"));
    mnuMovimentarCredito->addAction(acao("actMovimentacaoDevolverCredito"));
    mnuMovimentarCredito->addAction(acao("actMovimentacaoTransferirCredito"));
    mnuMovimentarCredito->addAction(acao("actMovimentacaoEstornarCredito"));
    mnuMovimentacao->addSeparator();
    mnuMovimentacao->addAction(acao("actMovimentacaoVinculoCartaoRotativo"));
    mnuMovimentacao->addSeparator();
    mnuRefeicao = mnuMovimentacao->addMenu(QStringLiteral("Refeição"));
    mnuRefeicao->setObjectName(QStringLiteral("mnuRefeicao"));
    m_menuRefeicao = mnuRefeicao->menuAction();
    mnuRefeicao->addAction(acao("actMovimentacaoRefeicaoPreparar"));
    mnuRefeicao->addAction(acao("actMovimentacaoRefeicaoTransformar"));

    mnuUtilitarios = menuBar()->addMenu(QStringLiteral("Utilitários"));
    mnuUtilitarios->setObjectName(QStringLiteral("mnuUtilitarios"));
    mnuUtilitarios->addAction(acao("actUtilitariosRelatorio"));
    mnuUtilitarios->addSeparator();
    mnuUtilitarios->addAction(acao("actTabelaSistema"));
    mnuUtilitarios->addAction(acao("actUtilitariosParametroGlobal"));
    mnuUtilitarios->addAction(acao("actUtilitariosTesteImpressora"));
    mnuUtilitarios->addAction(acao("actUtilitariosControleAcesso"));
    mnuUtilitarios->addAction(acao("actUtilitariosAuditoria"));
    m_sepFuncionarios = mnuUtilitarios->addSeparator();
    m_sepFuncionarios->setObjectName(QStringLiteral("sepFuncionarios"));
    mnuUtilitarios->addAction(acao("actFuncionarioExportarSaldo"));
    mnuUtilitarios->addAction(acao("actFuncionarioImportarCredito"));
    mnuUtilitarios->addSeparator();
    mnuUtilitarios->addAction(acao("actUtilitariosImportacaoDadosCliente"));
    mnuUtilitarios->addAction(acao("actUtilitariosImportacaoFotosCliente"));
    mnuUtilitarios->addAction(acao("actTransformarClientes"));
    mnuUtilitarios->addAction(acao("actUtilitariosBackup"));

    mnuAjuda = menuBar()->addMenu(QStringLiteral("Ajuda"));
    mnuAjuda->setObjectName(QStringLiteral("mnuAjuda"));
    mnuAjuda->addAction(acao("actAjudaControleVersao"));
    mnuAjuda->addAction(acao("actAjudaSuporteTecnico"));
    mnuAjuda->addSeparator();
    mnuAjuda->addAction(acao("actAjudaSobre"));
}

void TFrmMenuPrincipal::criarToolBar()
{
    const auto acao = [this](const char *nome) { return m_acoes.value(QLatin1String(nome)); };
    ToolBarPrincipal->setIconSize(QSize(24, 24));
    ToolBarPrincipal->addAction(acao("actArquivoCliente"));
    ToolBarPrincipal->addAction(acao("actArquivoProduto"));
    // From the first separator through "Venda de livros": the sales modules only.
    m_toolbarVendas << ToolBarPrincipal->addSeparator();
    ToolBarPrincipal->addAction(acao("actMovimentacaoCaixa"));
    ToolBarPrincipal->addAction(acao("actMovimentacaoAdicionarCredito"));
    m_toolbarVendas << ToolBarPrincipal->addSeparator();
    ToolBarPrincipal->addAction(acao("actMovimentacaoVendaDireta"));
    ToolBarPrincipal->addAction(acao("actMovimentacaoEntregaProduto"));
    ToolBarPrincipal->addAction(acao("actMovimentacaoVendaPedidos"));
    ToolBarPrincipal->addSeparator();
    ToolBarPrincipal->addAction(actOperador);
    ToolBarPrincipal->addAction(actSair);
    for (QAction *a : ToolBarPrincipal->actions()) {
        if (QWidget *botao = ToolBarPrincipal->widgetForAction(a)) {
            if (!a->isSeparator())
                botao->setMinimumWidth(72);
        }
    }
}

void TFrmMenuPrincipal::aplicarModulo()
{
    const TDmControleAcesso2 *acesso = TDmControleAcesso2::instancia();
    const QString modulo = acesso ? acesso->ModuloAtual : Inicializacao::ModuloAtual();
    const auto legenda = [this](const char *nome, const QString &texto) {
        m_acoes.value(QLatin1String(nome))->setText(texto);
    };
    if (modulo == QLatin1String("amx")) {
        legenda("actArquivoCliente", QStringLiteral("Requisitantes"));
        legenda("actArquivoProduto", QStringLiteral("Material"));
        legenda("actArquivoTabelasCantina", QStringLiteral("Tabelas do almoxarifado"));
        legenda("actMovimentacaoProdutoTransferencia", QStringLiteral("Transferência de materiais"));
        legenda("actMovimentacaoProdutoEntrada", QStringLiteral("Entrada de materiais"));
        legenda("actMovimentacaoDevolucaoProduto", QStringLiteral("Devolução de materiais"));
        legenda("actMovimentacaoEntregaProduto", QStringLiteral("Entrega de material"));
        mnuMovimentarProduto->setTitle(QStringLiteral("Movimentar materiais"));
    } else if (modulo != QLatin1String("req")) {
        legenda("actArquivoCliente", QStringLiteral("Clientes"));
        legenda("actArquivoProduto", QStringLiteral("Produto"));
        legenda("actArquivoTabelasCantina", QStringLiteral("Tabelas de venda"));
        legenda("actMovimentacaoProdutoTransferencia", QStringLiteral("Transferência de produtos"));
        legenda("actMovimentacaoProdutoEntrada", QStringLiteral("Entrada de produtos"));
        legenda("actMovimentacaoDevolucaoProduto", QStringLiteral("Devolução de produtos"));
        // The card sale, as its window is called, in the menu and on the toolbar.
        legenda("actMovimentacaoEntregaProduto",
                m_moduloVendas ? QStringLiteral("Venda com cartão") : QStringLiteral("Entrega de produto"));
        mnuMovimentarProduto->setTitle(QStringLiteral("Movimentar produto"));
    }
}

void TFrmMenuPrincipal::aplicarVisibilidade()
{
    const TDmControleAcesso2 *acesso = TDmControleAcesso2::instancia();
    TContextoMenu contexto;
    if (acesso) {
        contexto.Modulo = acesso->ModuloAtual;
        contexto.TipoAcesso = [acesso](int f) { return acesso->TipoAcesso(f); };
        contexto.Login = acesso->Login;
        contexto.SiglaCantina = acesso->SiglaCantina;
    } else {
        contexto.Modulo = Inicializacao::ModuloAtual();
    }
    const QHash<QString, bool> regra = MenuPrincipal::Visibilidade(contexto);

    // An entry shows when the rule allows it and its screen exists.
    for (auto it = m_telaDaAcao.cbegin(); it != m_telaDaAcao.cend(); ++it)
        m_acoes.value(it.key())->setVisible(regra.value(it.key()) && TRegistroTelas::Existe(it.value()));

    const auto algumVisivel = [](const QMenu *menu) {
        for (const QAction *a : menu->actions()) {
            if (!a->isSeparator() && a->isVisible())
                return true;
        }
        return false;
    };
    m_menuMovimentarProduto->setVisible(regra.value(QStringLiteral("mnuMovimentarProduto")) &&
                                        algumVisivel(mnuMovimentarProduto));
    m_menuMovimentarCredito->setVisible(regra.value(QStringLiteral("mnuMovimentarCredito")) &&
                                        algumVisivel(mnuMovimentarCredito));
    m_menuRefeicao->setVisible(regra.value(QStringLiteral("mnuRefeicao")) && algumVisivel(mnuRefeicao));
    m_sepFuncionarios->setVisible(regra.value(QStringLiteral("sepFuncionarios")));
    // A menu with nothing in it is not shown.
    mnuMovimentacao->menuAction()->setVisible(algumVisivel(mnuMovimentacao));
    mnuUtilitarios->menuAction()->setVisible(regra.value(QStringLiteral("mnuUtilitarios")) &&
                                             algumVisivel(mnuUtilitarios));
    mnuAjuda->menuAction()->setVisible(algumVisivel(mnuAjuda));

    // Toolbar separators only between visible groups of buttons.
    QAction *separadorPendente = nullptr;
    bool botaoAntes = false;
    for (QAction *a : ToolBarPrincipal->actions()) {
        if (a->isSeparator()) {
            const bool permitido = !m_toolbarVendas.contains(a) || m_moduloVendas;
            a->setVisible(false);
            if (permitido && botaoAntes && !separadorPendente)
                separadorPendente = a;
        } else if (a->isVisible()) {
            if (separadorPendente)
                separadorPendente->setVisible(true);
            separadorPendente = nullptr;
            botaoAntes = true;
        }
    }
}

QAction *TFrmMenuPrincipal::Acao(const QString &nome) const
{
    return m_acoes.value(nome);
}

QString TFrmMenuPrincipal::TelaDaAcao(const QString &nome) const
{
    return m_telaDaAcao.value(nome);
}

void TFrmMenuPrincipal::acaoDisparada(const QString &nome)
{
    AbrirTela(m_telaDaAcao.value(nome), m_argumentoDaAcao.value(nome));
}

QWidget *TFrmMenuPrincipal::Tela(const QString &classe) const
{
    QWidget *tela = m_telas.value(classe).data();
    if (!tela)
        return nullptr;
    auto *moldura = qobject_cast<QMdiSubWindow *>(tela->parentWidget());
    if (!moldura || !MDIArea->subWindowList().contains(moldura))
        return nullptr;
    return tela;
}

QWidget *TFrmMenuPrincipal::AbrirTela(const QString &classe, const QString &argumento)
{
    CursorEspera espera;
    if (TRegistroTelas::Modal(classe)) {
        TRegistroTelas::Executar(classe, this, argumento);
        return nullptr;
    }
    if (QWidget *aberta = Tela(classe)) {
        auto *moldura = static_cast<QMdiSubWindow *>(aberta->parentWidget());
        if (moldura->isMinimized())
            moldura->showNormal();
        moldura->show();
        moldura->raise();
        MDIArea->setActiveSubWindow(moldura);
        return aberta;
    }
    QWidget *tela = TRegistroTelas::Criar(classe, this);
    if (!tela)
        return nullptr;
    m_telas.insert(classe, tela);
    // A screen opens at least at the size it gave itself, its layout's hint may be smaller.
    const QSize pedido = tela->testAttribute(Qt::WA_Resized) ? tela->size() : QSize();
    QMdiSubWindow *moldura = MDIArea->addSubWindow(tela);
    moldura->setAttribute(Qt::WA_DeleteOnClose);
    moldura->setWindowIcon(windowIcon());
    new FechamentoTela(tela, moldura);
    moldura->adjustSize();
    if (pedido.isValid())
        moldura->resize(moldura->size().expandedTo(pedido + (moldura->size() - tela->size())));
    moldura->show();
    MDIArea->setActiveSubWindow(moldura);
    return tela;
}

// --- operator settings and the idle watch ------------------------------------------------------------

void TFrmMenuPrincipal::AplicarConfiguracaoOperador()
{
    iniciarProtecaoTela();
    instalarMonitor();
    aplicarVisibilidade();
    const TDmControleAcesso2 *acesso = TDmControleAcesso2::instancia();
    if (acesso && acesso->ModuloAtual == QLatin1String("req") &&
        TRegistroTelas::Existe(TelaDaAcao(QStringLiteral("actProdutoRequisicao"))))
        AbrirTela(TelaDaAcao(QStringLiteral("actProdutoRequisicao")));
}

void TFrmMenuPrincipal::iniciarProtecaoTela()
{
    const TDmControleAcesso2 *acesso = TDmControleAcesso2::instancia();
    const int intervalo = MenuPrincipal::IntervaloProtecaoTela(acesso ? acesso->TempoProtecaoTela : 0);
    TimerProtecaoTela->stop();
    TimerProtecaoTela->setInterval(intervalo);
    if (intervalo > 0)
        TimerProtecaoTela->start();
}

void TFrmMenuPrincipal::instalarMonitor()
{
    if (m_monitorInstalado)
        return;
    qApp->installEventFilter(this);
    m_monitorInstalado = true;
}

void TFrmMenuPrincipal::removerMonitor()
{
    if (!m_monitorInstalado)
        return;
    qApp->removeEventFilter(this);
    m_monitorInstalado = false;
}

bool TFrmMenuPrincipal::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_monitorInstalado)
        return T_FrmModeloPrincipal::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::KeyPress:
        if (TimerProtecaoTela->interval() > 0 && TimerProtecaoTela->isActive())
            TimerProtecaoTela->start();
        break;
    case QEvent::Wheel:
        // The wheel moves grids by rows: each notch becomes an Up or Down key on the widget under
        // the mouse.
        if (watched->isWidgetType()) {
            auto *roda = static_cast<QWheelEvent *>(event);
            const int delta = roda->angleDelta().y();
            if (delta == 0)
                break;
            if ((m_rodaAcumulada > 0) != (delta > 0))
                m_rodaAcumulada = 0;
            m_rodaAcumulada += delta;
            QPointer<QObject> alvo = watched;
            while (alvo && qAbs(m_rodaAcumulada) >= QWheelEvent::DefaultDeltasPerStep) {
                const bool paraBaixo = m_rodaAcumulada < 0;
                m_rodaAcumulada +=
                    paraBaixo ? QWheelEvent::DefaultDeltasPerStep : -QWheelEvent::DefaultDeltasPerStep;
                const Qt::Key tecla = paraBaixo ? Qt::Key_Down : Qt::Key_Up;
                QKeyEvent pressionar(QEvent::KeyPress, tecla, Qt::NoModifier);
                QCoreApplication::sendEvent(alvo, &pressionar);
                if (!alvo)
                    break;
                QKeyEvent soltar(QEvent::KeyRelease, tecla, Qt::NoModifier);
                QCoreApplication::sendEvent(alvo, &soltar);
            }
            return true;
        }
        break;
    default:
        break;
    }
    return T_FrmModeloPrincipal::eventFilter(watched, event);
}

// --- show, status bar ----------------------------------------------------------------------------------

void TFrmMenuPrincipal::showEvent(QShowEvent *event)
{
    T_FrmModeloPrincipal::showEvent(event);
    if (event->spontaneous())
        return;
    setWindowState(windowState() | Qt::WindowMaximized);
    atualizarStatus();
    AplicarConfiguracaoOperador();
    const TDmControleAcesso2 *acesso = TDmControleAcesso2::instancia();
    if (acesso && acesso->ModuloAtual != QLatin1String("req") &&
        TRegistroTelas::Modal(QStringLiteral("TFrmControleVersao"))) {
        const QString classe = QStringLiteral("TFrmControleVersao");
        QTimer::singleShot(0, this, [this, classe] {
            if (isVisible())
                TRegistroTelas::Executar(classe, this, QStringLiteral("N"));
        });
    }
}

void TFrmMenuPrincipal::atualizarStatus()
{
    const TDmControleAcesso2 *acesso = TDmControleAcesso2::instancia();
    if (acesso) {
        pnlCantina->setText(acesso->NomeCantina);
        if (acesso->ModuloAtual == QLatin1String("req"))
            pnlUsuario->setText(acesso->NomeCliente + QStringLiteral(" (") + acesso->NomeClienteTipo +
                                QStringLiteral(")"));
        else
            pnlUsuario->setText(acesso->NomeUsuario);
    }
    pnlData->setText(platform::AppContext::today().toString(QStringLiteral("dd/MM/yyyy")));

    // A connection that is not the local database shows in red.
    bool local = true;
    const TDmConfig *config = TDmConfig::instancia();
    if (config && config->cdsConexao) {
        const QVariant valor = TDmConfig::valor(config->cdsConexao, ArquivoConexao::coluna::StBDLocal);
        local = !valor.isValid() || valor.isNull() || valor.toBool();
    }
    statusBar()->setProperty("ConexaoRemota", !local);
    statusBar()->setAutoFillBackground(!local);
    QPalette paleta = statusBar()->palette();
    if (!local) {
        paleta.setColor(QPalette::Window, QColor(255, 0, 0));
        paleta.setColor(QPalette::WindowText, Qt::white);
    } else {
        paleta = QPalette();
    }
    statusBar()->setPalette(paleta);
    for (QLabel *painel : {pnlCantina, pnlUsuario, pnlData})
        painel->setPalette(paleta);
}

// --- log off, lock and close ---------------------------------------------------------------------------

bool TFrmMenuPrincipal::PossuiCaixaAberto() const
{
    const TDmControleAcesso2 *acesso = TDmControleAcesso2::instancia();
    T_DmModeloConexao *conexao = DmConexao();
    if (!acesso || !conexao || !conexao->Conexao || !conexao->Conexao->isOpen())
        return false;
    return conexao->ExisteRegistro(
        QStringLiteral("SELECT\t* FROM\tTbCaixaAbertura ca INNER JOIN TbCaixa c ON c.IdCaixa = ca.IdCaixa "
                       "WHERE\tca.DataHoraFechamento IS NULL AND        c.IdCantina = ") +
        QString::number(acesso->IdCantina) + QStringLiteral(" AND ") +
        QStringLiteral("       ca.IdUsuarioAbertura = ") + QString::number(acesso->IdUsuario));
}

int TFrmMenuPrincipal::executarDialogo(TDialogoEncerramento dialogo)
{
    DialogRequest pedido;
    pedido.kind = DialogRequest::Kind::Window;
    // Button i answers result i.
    if (dialogo == TDialogoEncerramento::LogOut) {
        pedido.window = QStringLiteral("FrmLogOut");
        pedido.title = QStringLiteral("Encerrar o sistema");
        pedido.buttons = {QStringLiteral("Cancelar"), QStringLiteral("Efetuar logoff"),
                          QStringLiteral("Fechar o sistema")};
        pedido.defaultButton = 2;
        pedido.cancelButton = 0;
    } else {
        pedido.window = QStringLiteral("FrmProtecaoTela");
        pedido.title = QStringLiteral("Proteção do Sistema");
        pedido.buttons = {QString(), QStringLiteral("Finalizar a sessão"), QStringLiteral("Encerrar sistema"),
                          QStringLiteral("Desbloquear")};
        pedido.defaultButton = 3;
    }
    const DialogAnswer resposta = DialogService::perguntar(pedido, [this, dialogo] {
        if (dialogo == TDialogoEncerramento::LogOut) {
            TFrmLogOut janela(this);
            return DialogAnswer::clicar(janela.exec());
        }
        TFrmProtecaoTela janela(this);
        return DialogAnswer::clicar(janela.exec());
    });
    return resposta.button;
}

bool TFrmMenuPrincipal::efetuarLogoff()
{
    if (!FecharTelas())
        return false;
    hide();
    bool ok = false;
    try {
        ok = NovoLogin ? NovoLogin() : Inicializacao::EfetuarLogin();
    } catch (...) {
        // Nobody is logged in and the window must not come back without a login: the program ends.
        Aplicacao::tratarExcecao(this, std::current_exception());
    }
    if (!ok) {
        FecharSemConfirmar();
        return true;
    }
    show();
    return true;
}

void TFrmMenuPrincipal::ExecutarEncerramento(TDialogoEncerramento dialogo)
{
    if (m_encerrando)
        return;
    m_encerrando = true;
    const bool monitor = m_monitorInstalado;
    removerMonitor();
    TimerProtecaoTela->stop();

    // However it ends (an error too), the window in use gets its watch and its timer back.
    struct Restauracao
    {
        TFrmMenuPrincipal *janela;
        bool monitor;
        ~Restauracao()
        {
            janela->m_encerrando = false;
            if (janela->FechamentoConfirmado)
                return;
            if (monitor)
                janela->instalarMonitor();
            janela->iniciarProtecaoTela();
        }
    } restauracao{this, monitor};

    const bool protecao = dialogo == TDialogoEncerramento::ProtecaoTela;
    while (!Aplicacao::terminado()) {
        int resultado = executarDialogo(dialogo);
        if (resultado == 1 || resultado == 2) {
            bool caixaAberto = false;
            try {
                caixaAberto = PossuiCaixaAberto();
            } catch (...) {
                // An error never unlocks the workstation: it is shown and the lock comes back.
                if (!protecao)
                    throw;
                Aplicacao::tratarExcecao(this, std::current_exception());
                continue;
            }
            if (caixaAberto &&
                DialogService::mensagem(
                    QStringLiteral(
                        "Seu usuário possui um caixa aberto. Gostaria sair do sistema mesmo assim?"),
                    windowTitle(), TipoMensagem::Aviso, mbYes | mbNo) != mrYes) {
                if (!protecao) {
                    if (TRegistroTelas::Existe(TelaDaAcao(QStringLiteral("actMovimentacaoCaixa"))))
                        AbrirTela(TelaDaAcao(QStringLiteral("actMovimentacaoCaixa")));
                    break;
                }
                resultado = 0;
            }
        }
        // A screen that keeps unsaved work stops the log off and the close; a locked workstation
        // stays locked then.
        if (resultado == 1) {
            if (!efetuarLogoff() && protecao)
                continue;
            break;
        }
        if (resultado == 2) {
            if (FecharTelas())
                FecharSemConfirmar();
            else if (protecao)
                continue;
            break;
        }
        // The lock window is left only unlocked, by log off or by closing.
        if (resultado == 0 && protecao)
            continue;
        break;
    }
}

bool TFrmMenuPrincipal::ConfirmarFechamento()
{
    if (!m_encerrando)
        ExecutarEncerramento(TDialogoEncerramento::LogOut);
    return FechamentoConfirmado;
}
