#include "admin/FAuditoriaTabela.h"

#include "admin/DAuditoria.h"
#include "db/DataSource.h"
#include "framework/DialogService.h"
#include "framework/FModeloCadastroToolbar.h"
#include "widgets/DbGrid.h"
#include "widgets/DbMemo.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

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
    ToolbarAuditoria = new T_FrmModeloCadastroToolbar(TabAuditoria);
    ToolbarAuditoria->setObjectName(QStringLiteral("ToolbarAuditoria"));
    dsAuditoria = new db::DataSource(DmAuditoria->dts, this);
    dsAuditoria->setObjectName(QStringLiteral("dsAuditoria"));
    dsAuditoria->setAutoEdit(false);

    lblOperacoes = new QLabel(QStringLiteral("Operações realizadas"), TabAuditoria);
    lblOperacoes->setObjectName(QStringLiteral("lblOperacoes"));
    grdAuditoria = new widgets::DbGrid(dsAuditoria, TabAuditoria);
    grdAuditoria->setObjectName(QStringLiteral("grdAuditoria"));
    grdAuditoria->setReadOnly(true);
    grdAuditoria->setRowSelect(true);
    grdAuditoria->setColumns({{QStringLiteral("DataHora"), QString(), 130},
                              {QStringLiteral("_Operacao"), QString(), 90},
                              {QStringLiteral("_Usuario"), QString(), 160}});
    lblOperacoes->setBuddy(grdAuditoria);
    lblDescricaoOperacao = new QLabel(QStringLiteral("Descrição da operação"), TabAuditoria);
    lblDescricaoOperacao->setObjectName(QStringLiteral("lblDescricaoOperacao"));
    memDescricaoOperacao =
        new widgets::DbMemo(dsAuditoria, QStringLiteral("DescricaoOperacao"), TabAuditoria);
    memDescricaoOperacao->setObjectName(QStringLiteral("memDescricaoOperacao"));
    memDescricaoOperacao->setDataReadOnly(true);
    memDescricaoOperacao->setReadOnly(true);
    memDescricaoOperacao->setFixedHeight(90);

    auto *pagina = new QVBoxLayout(TabAuditoria);
    pagina->addWidget(ToolbarAuditoria);
    pagina->addWidget(lblOperacoes);
    pagina->addWidget(grdAuditoria, 1);
    pagina->addWidget(lblDescricaoOperacao);
    pagina->addWidget(memDescricaoOperacao);

    // Only looking: no command of the toolbar changes the trail.
    for (QAction *a : {ToolbarAuditoria->actDataSetInsert, ToolbarAuditoria->actDataSetDelete,
                       ToolbarAuditoria->actDataSetEdit, ToolbarAuditoria->actDataSetPost,
                       ToolbarAuditoria->actDataSetCancel})
        a->setVisible(false);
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
