/*
 * Builds the register window for customer types, or for sectors when the current working module is
 * "amx". A single tab holds a toolbar, a read-only grid and a group of edit fields. All of them
 * are bound to one data source over DmClienteTipo->dts, so selecting a grid row changes what the
 * fields show. In sector mode the grid shows only the name and the negative-balance flag, and the
 * two limit fields are hidden. The toolbar's audit action opens the audit of the current row. The
 * constructor ends by clearing the filter, opening the dataset and calling Criar.
 */
#include "customers/FClienteTipo.h"

#include "customers/DClienteTipo.h"
#include "db/DataSource.h"
#include "framework/FModeloCadastroToolbar.h"
#include "framework/UContextoTrabalho.h"
#include "widgets/DbEdit.h"
#include "widgets/DbGrid.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

// If dono is not a QWidget, qobject_cast yields null and the window is created without a parent.
TFrmClienteTipo::TFrmClienteTipo(QObject *dono) : T_FrmModeloCadastro(qobject_cast<QWidget *>(dono))
{
    const TContextoTrabalho *acesso = ContextoTrabalho();
    // A null working context counts as not "amx", so the title falls back to "Tipos de cliente".
    const bool setores = acesso && acesso->ModuloAtual == QLatin1String("amx");
    const QString titulo = setores ? QStringLiteral("Setores") : QStringLiteral("Tipos de cliente");
    setObjectName(QStringLiteral("FrmClienteTipo"));
    setWindowTitle(titulo);
    resize(800, 460);
    DmClienteTipo = new TDmClienteTipo(this);

    TabTiposCliente = new QWidget;
    TabTiposCliente->setObjectName(TDmClienteTipo::NomeTabSheetInsercao);
    PageControlCadastro->addTab(TabTiposCliente, titulo);
    ToolbarClienteTipo = new T_FrmModeloCadastroToolbar(TabTiposCliente);
    ToolbarClienteTipo->setObjectName(QStringLiteral("ToolbarClienteTipo"));
    dsClienteTipo = new db::DataSource(DmClienteTipo->dts, this);
    dsClienteTipo->setObjectName(QStringLiteral("dsClienteTipo"));

    lblTiposCliente = new QLabel(titulo, TabTiposCliente);
    lblTiposCliente->setObjectName(QStringLiteral("lblTiposCliente"));
    grdClienteTipo = new widgets::DbGrid(dsClienteTipo, TabTiposCliente);
    grdClienteTipo->setObjectName(QStringLiteral("grdClienteTipo"));
    // The grid is only for browsing and choosing a row; values are edited in the fields below it.
    grdClienteTipo->setReadOnly(true);
    grdClienteTipo->setRowSelect(true);
    // Sectors show no limits.
    if (setores)
        grdClienteTipo->setColumns({{QStringLiteral("NomeClienteTipo"), QStringLiteral("Nome do setor"), 220},
                                    {QStringLiteral("_StPermiteSaldoNegativo"), QString(), 140}});
    else
        grdClienteTipo->setColumns({{QStringLiteral("NomeClienteTipo"), QString(), 180},
                                    {QStringLiteral("ValorMaximoConsumoDiario"), QString(), 205},
                                    {QStringLiteral("ValorMaximoNegativoPermitido"), QString(), 220},
                                    {QStringLiteral("_StPermiteSaldoNegativo"), QString(), 140}});
    lblTiposCliente->setBuddy(grdClienteTipo);

    auto *dados = new QGroupBox(TabTiposCliente);
    dados->setObjectName(QStringLiteral("GroupBoxDados"));
    lblNomeClienteTipo = new QLabel(
        setores ? QStringLiteral("Nome do setor") : QStringLiteral("Nome do tipo de cliente"), dados);
    lblNomeClienteTipo->setObjectName(QStringLiteral("lblNomeClienteTipo"));
    edtNomeClienteTipo = new widgets::DbEdit(dsClienteTipo, QStringLiteral("NomeClienteTipo"), dados);
    edtNomeClienteTipo->setObjectName(QStringLiteral("edtNomeClienteTipo"));
    edtNomeClienteTipo->setMinimumWidth(260);
    lblValorMaximoConsumoDiario = new QLabel(QStringLiteral("Valor máximo de consumo diário"), dados);
    lblValorMaximoConsumoDiario->setObjectName(QStringLiteral("lblValorMaximoConsumoDiario"));
    edtValorMaximoConsumoDiario =
        new widgets::DbEdit(dsClienteTipo, QStringLiteral("ValorMaximoConsumoDiario"), dados);
    edtValorMaximoConsumoDiario->setObjectName(QStringLiteral("edtValorMaximoConsumoDiario"));
    lblValorMaximoNegativoPermitido = new QLabel(QStringLiteral("Valor máximo para saldo negativo"), dados);
    lblValorMaximoNegativoPermitido->setObjectName(QStringLiteral("lblValorMaximoNegativoPermitido"));
    edtValorMaximoNegativoPermitido =
        new widgets::DbEdit(dsClienteTipo, QStringLiteral("ValorMaximoNegativoPermitido"), dados);
    edtValorMaximoNegativoPermitido->setObjectName(QStringLiteral("edtValorMaximoNegativoPermitido"));
    for (widgets::DbEdit *valor : {edtValorMaximoConsumoDiario, edtValorMaximoNegativoPermitido})
        valor->setFixedWidth(150);
    lblNomeClienteTipo->setBuddy(edtNomeClienteTipo);
    lblValorMaximoConsumoDiario->setBuddy(edtValorMaximoConsumoDiario);
    lblValorMaximoNegativoPermitido->setBuddy(edtValorMaximoNegativoPermitido);

    // The name spans two columns on rows 0 and 1, and each limit label sits above its edit on rows
    // 2 and 3. Column 2 stretches, so extra width goes to the right and the fixed 150-pixel fields
    // keep their size.
    auto *campos = new QGridLayout(dados);
    campos->addWidget(lblNomeClienteTipo, 0, 0, 1, 2);
    campos->addWidget(edtNomeClienteTipo, 1, 0, 1, 2);
    campos->addWidget(lblValorMaximoConsumoDiario, 2, 0);
    campos->addWidget(lblValorMaximoNegativoPermitido, 2, 1);
    campos->addWidget(edtValorMaximoConsumoDiario, 3, 0);
    campos->addWidget(edtValorMaximoNegativoPermitido, 3, 1);
    campos->setColumnStretch(2, 1);

    auto *pagina = new QVBoxLayout(TabTiposCliente);
    pagina->addWidget(ToolbarClienteTipo);
    pagina->addWidget(lblTiposCliente);
    pagina->addWidget(grdClienteTipo, 1);
    pagina->addWidget(dados);

    if (setores) {
        // Sectors only have a name.
        for (QWidget *w : {static_cast<QWidget *>(lblValorMaximoConsumoDiario),
                           static_cast<QWidget *>(lblValorMaximoNegativoPermitido),
                           static_cast<QWidget *>(edtValorMaximoConsumoDiario),
                           static_cast<QWidget *>(edtValorMaximoNegativoPermitido)})
            w->setVisible(false);
    }

    ToolbarClienteTipo->Inicializar(Funcionalidade, DmClienteTipo->dts, edtNomeClienteTipo);
    // The audit action is shown after Inicializar, so this visibility setting is the last one
    // applied.
    ToolbarClienteTipo->actAuditoria->setVisible(true);
    connect(ToolbarClienteTipo->actAuditoria, &QAction::triggered, this, &TFrmClienteTipo::abrirAuditoria);

    // The empty filter is set before the dataset opens, so the first open loads the unfiltered
    // list. Criar runs last, once every widget exists.
    DmClienteTipo->Filtrar(QString());
    DmClienteTipo->dts->open();
    Criar();
}

TFrmClienteTipo::~TFrmClienteTipo() = default;

void TFrmClienteTipo::abrirAuditoria()
{
    db::DataSet *d = DmClienteTipo->dts;
    // A closed or empty dataset has no current row to audit, so nothing is opened.
    if (!d->isActive() || d->isEmpty())
        return;
    // The audit is titled with the type's name and covers table TbClienteTipo for that row's
    // IdClienteTipo, passed as text.
    AbrirAuditoria(d->fieldByName(QStringLiteral("NomeClienteTipo"))->asString(),
                   {QStringLiteral("TbClienteTipo")},
                   {d->fieldByName(QStringLiteral("IdClienteTipo"))->asString()});
}
