#include "admin/FAuditoriaTabela.h"

#include "admin/DAuditoria.h"
#include "admin/UPaginaAuditoria.h"
#include "framework/DialogService.h"
#include "framework/FModeloCadastroToolbar.h"
#include "widgets/DbGrid.h"

#include <QTabWidget>

#include <memory>

TFrmAuditoriaTabela::TFrmAuditoriaTabela(QWidget *parent, T_DmModeloConexao *conexao)
    : T_FrmModeloCadastro(parent)
{
    setObjectName(QStringLiteral("FrmAuditoriaTabela"));
    setWindowTitle(QStringLiteral("Auditoria"));
    resize(640, 440);
    DmAuditoria = new TDmAuditoria(this, conexao);

    TabAuditoria = new QWidget;
    TabAuditoria->setObjectName(QStringLiteral("TabAuditoria"));
    PageControlCadastro->addTab(TabAuditoria, QStringLiteral("Auditoria"));
    const TPaginaAuditoria pagina =
        MontarPaginaAuditoria(TabAuditoria, this, DmAuditoria->dts, QStringLiteral("dsAuditoria"),
                              QStringLiteral("Operações realizadas"), 90);
    ToolbarAuditoria = pagina.toolbar;
    dsAuditoria = pagina.fonte;
    lblOperacoes = pagina.lblOperacoes;
    grdAuditoria = pagina.grade;
    lblDescricaoOperacao = pagina.lblDescricao;
    memDescricaoOperacao = pagina.descricao;
    grdAuditoria->setColumns({{QStringLiteral("DataHora"), QString(), 130},
                              {QStringLiteral("_Operacao"), QString(), 90},
                              {QStringLiteral("_Usuario"), QString(), 160}});
    ToolbarAuditoria->Inicializar(-1, DmAuditoria->dts, grdAuditoria);
    Criar();
}

TFrmAuditoriaTabela::~TFrmAuditoriaTabela() = default;

void TFrmAuditoriaTabela::Preparar(const QString &descricao, const QStringList &tabelas,
                                   const QStringList &chaves)
{
    setWindowTitle(QStringLiteral("Auditoria") + QStringLiteral(" - ") + descricao);
    DmAuditoria->FiltrarAuditoriaDoRegistro(tabelas, chaves);
    DmAuditoria->dts->open();
    grdAuditoria->resetColumnWidths();
}

void TFrmAuditoriaTabela::Exibir(const QString &descricao, const QStringList &tabelas,
                                 const QStringList &chaves)
{
    Preparar(descricao, tabelas, chaves);
    setModal(true);
    DialogService::executarJanela(this);
}

void TFrmAuditoriaTabela::AbrirAuditoria(QWidget *dono, const QString &descricao, const QStringList &tabelas,
                                         const QStringList &chaves)
{
    auto janela = std::make_unique<TFrmAuditoriaTabela>(dono);
    janela->Exibir(descricao, tabelas, chaves);
}
