#include "admin/FAuditoria.h"

#include "admin/DAuditoria.h"
#include "admin/UPaginaAuditoria.h"
#include "db/DataSource.h"
#include "framework/DialogService.h"
#include "framework/FModeloCadastroToolbar.h"
#include "platform/AppContext.h"
#include "widgets/DbGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmAuditoria::TFrmAuditoria(QWidget *parent, T_DmModeloConexao *conexao) : T_FrmModeloCadastro(parent)
{
    setObjectName(QStringLiteral("FrmAuditoria"));
    setWindowTitle(QStringLiteral("Auditoria"));
    resize(780, 560);
    DmAuditoria = new TDmAuditoria(this, conexao);

    TabAuditoria = new QWidget;
    TabAuditoria->setObjectName(QStringLiteral("TabAuditoria"));
    PageControlCadastro->addTab(TabAuditoria, QStringLiteral("Auditoria do sistema"));
    // Filters.
    auto *filtros = new QGroupBox(QStringLiteral("Filtros"), TabAuditoria);
    filtros->setObjectName(QStringLiteral("GroupBoxFiltros"));
    chkPeriodo = new QCheckBox(QStringLiteral("Período da data de operação"), filtros);
    chkPeriodo->setObjectName(QStringLiteral("chkPeriodo"));
    edtDataInicial = new QDateEdit(filtros);
    edtDataInicial->setObjectName(QStringLiteral("edtDataInicial"));
    edtDataFinal = new QDateEdit(filtros);
    edtDataFinal->setObjectName(QStringLiteral("edtDataFinal"));
    for (QDateEdit *data : {edtDataInicial, edtDataFinal}) {
        data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        data->setCalendarPopup(true);
    }
    auto *lblAte = new QLabel(QStringLiteral("até"), filtros);
    chkTabela = new QCheckBox(QStringLiteral("Tabela"), filtros);
    chkTabela->setObjectName(QStringLiteral("chkTabela"));
    cbxTabela = new QComboBox(filtros);
    cbxTabela->setObjectName(QStringLiteral("cbxTabela"));
    chkUsuario = new QCheckBox(QStringLiteral("Usuário"), filtros);
    chkUsuario->setObjectName(QStringLiteral("chkUsuario"));
    cbxUsuario = new QComboBox(filtros);
    cbxUsuario->setObjectName(QStringLiteral("cbxUsuario"));
    chkTexto = new QCheckBox(QStringLiteral("Expressão (texto)"), filtros);
    chkTexto->setObjectName(QStringLiteral("chkTexto"));
    edtTexto = new QLineEdit(filtros);
    edtTexto->setObjectName(QStringLiteral("edtTexto"));

    auto *grade = new QGridLayout(filtros);
    grade->addWidget(chkPeriodo, 0, 0);
    auto *periodo = new QHBoxLayout;
    periodo->addWidget(edtDataInicial);
    periodo->addWidget(lblAte);
    periodo->addWidget(edtDataFinal);
    periodo->addStretch(1);
    grade->addLayout(periodo, 0, 1);
    grade->addWidget(chkTabela, 1, 0);
    grade->addWidget(cbxTabela, 1, 1);
    grade->addWidget(chkUsuario, 2, 0);
    grade->addWidget(cbxUsuario, 2, 1);
    grade->addWidget(chkTexto, 3, 0);
    grade->addWidget(edtTexto, 3, 1, 1, 2);
    for (QComboBox *c : {cbxTabela, cbxUsuario})
        c->setMinimumWidth(260);
    grade->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding), 0, 2);
    grade->setColumnStretch(2, 1);

    // Results.
    const TPaginaAuditoria pagina = MontarPaginaAuditoria(
        TabAuditoria, this, DmAuditoria->dtsAuditoriaDescricao, QStringLiteral("dsAuditoriaDescricao"),
        QStringLiteral("Operações efetuadas"), 80, filtros);
    ToolbarAuditoria = pagina.toolbar;
    dsAuditoriaDescricao = pagina.fonte;
    lblOperacoes = pagina.lblOperacoes;
    grdAuditoria = pagina.grade;
    lblDescricaoOperacao = pagina.lblDescricao;
    memDescricaoOperacao = pagina.descricao;
    // Full dates and the operation's caption fit in the font the grid has.
    const QFontMetrics metricas = grdAuditoria->fontMetrics();
    const int larguraData = metricas.horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) + 16;
    const int larguraOperacao = qMax(metricas.horizontalAdvance(QStringLiteral("Operação")),
                                     metricas.horizontalAdvance(QStringLiteral("Alteração"))) +
                                24;
    grdAuditoria->setColumns({{QStringLiteral("DataHora"), QString(), larguraData},
                              {QStringLiteral("Tabela"), QString(), 130},
                              {QStringLiteral("_Usuario"), QString(), 110},
                              {QStringLiteral("_Operacao"), QString(), larguraOperacao},
                              {QStringLiteral("ChaveDescricao"), QString(), 240}});
    ToolbarAuditoria->Inicializar(Funcionalidade, DmAuditoria->dtsAuditoriaDescricao, grdAuditoria);

    // "F8-Atualizar" re-opens the list: the filter of the inputs goes in before, the limit is told after.
    DmAuditoria->dtsAuditoriaDescricao->beforeOpen = [this](db::DataSet &) { aplicarFiltro(); };
    DmAuditoria->dtsAuditoriaDescricao->afterOpen = [this](db::DataSet &) { verificarLimite(); };

    const QDate hoje = platform::AppContext::today();
    edtDataInicial->setDate(hoje);
    edtDataFinal->setDate(hoje);
    carregarListas();
    chkPeriodo->setChecked(true);
    chkTabela->setChecked(false);
    chkUsuario->setChecked(false);
    chkTexto->setChecked(false);
    habilitarFiltros();

    for (QCheckBox *c : {chkPeriodo, chkTabela, chkUsuario, chkTexto})
        connect(c, &QCheckBox::toggled, this, [this] {
            habilitarFiltros();
            filtroAlterado();
        });
    for (QDateEdit *d : {edtDataInicial, edtDataFinal})
        connect(d, &QDateEdit::dateChanged, this, &TFrmAuditoria::filtroAlterado);
    for (QComboBox *c : {cbxTabela, cbxUsuario})
        connect(c, &QComboBox::currentIndexChanged, this, &TFrmAuditoria::filtroAlterado);
    connect(edtTexto, &QLineEdit::textChanged, this, &TFrmAuditoria::filtroAlterado);

    Criar();
}

TFrmAuditoria::~TFrmAuditoria()
{
    DmAuditoria->dtsAuditoriaDescricao->beforeOpen = nullptr;
    DmAuditoria->dtsAuditoriaDescricao->afterOpen = nullptr;
}

void TFrmAuditoria::carregarListas()
{
    db::DataSet *tabelas = DmAuditoria->dtsTabela;
    tabelas->close();
    tabelas->open();
    cbxTabela->clear();
    for (tabelas->first(); !tabelas->eof(); tabelas->next())
        cbxTabela->addItem(tabelas->fieldByName(QStringLiteral("Tabela"))->asString());
    tabelas->first();
    cbxTabela->setCurrentIndex(cbxTabela->count() > 0 ? 0 : -1);

    db::DataSet *usuarios = DmAuditoria->dtsUsuario;
    usuarios->close();
    usuarios->open();
    cbxUsuario->clear();
    for (usuarios->first(); !usuarios->eof(); usuarios->next())
        cbxUsuario->addItem(usuarios->fieldByName(QStringLiteral("Usuario"))->asString(),
                            usuarios->fieldByName(QStringLiteral("IdUsuario"))->asInteger());
    usuarios->first();
    cbxUsuario->setCurrentIndex(cbxUsuario->count() > 0 ? 0 : -1);
}

void TFrmAuditoria::habilitarFiltros()
{
    edtDataInicial->setEnabled(chkPeriodo->isChecked());
    edtDataFinal->setEnabled(chkPeriodo->isChecked());
    cbxTabela->setEnabled(chkTabela->isChecked());
    cbxUsuario->setEnabled(chkUsuario->isChecked());
    edtTexto->setEnabled(chkTexto->isChecked());
}

void TFrmAuditoria::filtroAlterado()
{
    DmAuditoria->dtsAuditoriaDescricao->close();
}

void TFrmAuditoria::aplicarFiltro()
{
    DmAuditoria->FiltrarPesquisaAuditoria(
        chkPeriodo->isChecked(), edtDataInicial->date(), edtDataFinal->date(), chkTabela->isChecked(),
        cbxTabela->currentText(), chkUsuario->isChecked(), cbxUsuario->currentData().toInt(),
        chkTexto->isChecked(), edtTexto->text());
}

void TFrmAuditoria::verificarLimite()
{
    if (DmAuditoria->dtsAuditoriaDescricao->recordCount() < TDmAuditoria::LimitePesquisa)
        return;
    DialogService::mensagem(
        QStringLiteral("Foram exibidos apenas os primeiros ") +
            QString::number(TDmAuditoria::LimitePesquisa) +
            QStringLiteral(" registros. Efetue uma pesquisa com filtros mais restritivos."),
        windowTitle(), TipoMensagem::Informacao);
}
