#include "framework/FModeloCadastroRelacionamento.h"

#include "Comum/Excecoes.h"
#include "db/DataSet.h"
#include "db/DataSource.h"
#include "framework/DModeloDataset.h"
#include "framework/DialogService.h"
#include "framework/FModeloCadastroToolbar.h"
#include "widgets/Controles.h"
#include "widgets/DbGrid.h"
#include "widgets/EspecialHint.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

T_FrmModeloCadastroRelacionamento::T_FrmModeloCadastroRelacionamento(QWidget *parent)
    : T_FrmModeloCadastro(parent)
{
    setObjectName(QStringLiteral("_FrmModeloCadastroRelacionamento"));
    resize(640, 460);

    TabSheetRelacionamento = new QWidget;
    TabSheetRelacionamento->setObjectName(QStringLiteral("TabSheetRelacionamento"));
    PageControlCadastro->addTab(TabSheetRelacionamento, QStringLiteral("Relacionamento"));

    ToolbarRelacionamento = new T_FrmModeloCadastroToolbar(TabSheetRelacionamento);
    ToolbarRelacionamento->setObjectName(QStringLiteral("ToolbarRelacionamento"));
    // New participants come from "-->", and "<--" removes them.
    ToolbarRelacionamento->actDataSetInsert->setVisible(false);
    ToolbarRelacionamento->actDataSetDelete->setVisible(false);

    auto *lblNaoParticipante = new QLabel(QStringLiteral("Não participantes"), TabSheetRelacionamento);
    lblNaoParticipante->setObjectName(QStringLiteral("LabelNaoParticipante"));
    ListBoxNaoParticipante = new QListWidget(TabSheetRelacionamento);
    ListBoxNaoParticipante->setObjectName(QStringLiteral("ListBoxNaoParticipante"));
    lblNaoParticipante->setBuddy(ListBoxNaoParticipante);
    auto *lblParticipantes = new QLabel(QStringLiteral("Participantes"), TabSheetRelacionamento);
    lblParticipantes->setObjectName(QStringLiteral("LabelParticipantes"));
    DataSourceRelacionamento = new db::DataSource(this);
    DataSourceRelacionamento->setObjectName(QStringLiteral("DataSourceRelacionamento"));
    DBGridParticipantes = new widgets::DbGrid(DataSourceRelacionamento, TabSheetRelacionamento);
    DBGridParticipantes->setObjectName(QStringLiteral("DBGridParticipantes"));
    DBGridParticipantes->setReadOnly(true);
    DBGridParticipantes->setRowSelect(true);
    DBGridParticipantes->horizontalHeader()->setStretchLastSection(true);
    lblParticipantes->setBuddy(DBGridParticipantes);

    btnAdicionar = new QPushButton(QStringLiteral("-->"), TabSheetRelacionamento);
    btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
    btnRemover = new QPushButton(QStringLiteral("<--"), TabSheetRelacionamento);
    btnRemover->setObjectName(QStringLiteral("btnRemover"));
    for (QPushButton *b : {btnAdicionar, btnRemover}) {
        b->setFixedWidth(48);
        b->setAutoDefault(false);
    }

    GroupBoxPropriedades = new QGroupBox(QStringLiteral("Propriedades"), TabSheetRelacionamento);
    GroupBoxPropriedades->setObjectName(QStringLiteral("GroupBoxPropriedades"));
    GroupBoxPropriedades->setVisible(false);

    HintNaoParticipante = new TEspecialHint(ListBoxNaoParticipante, TempoDica);
    HintNaoParticipante->setObjectName(QStringLiteral("HintNaoParticipante"));
    HintParticipante = new TEspecialHint(DBGridParticipantes, TempoDica);
    HintParticipante->setObjectName(QStringLiteral("HintParticipante"));

    auto *setas = new QVBoxLayout;
    setas->addStretch(1);
    setas->addWidget(btnAdicionar);
    setas->addWidget(btnRemover);
    setas->addStretch(1);
    auto *listas = new QGridLayout;
    listas->addWidget(lblNaoParticipante, 0, 0);
    listas->addWidget(lblParticipantes, 0, 2);
    listas->addWidget(ListBoxNaoParticipante, 1, 0);
    listas->addLayout(setas, 1, 1);
    listas->addWidget(DBGridParticipantes, 1, 2);
    listas->setColumnStretch(0, 1);
    listas->setColumnStretch(2, 1);
    auto *pagina = new QVBoxLayout(TabSheetRelacionamento);
    pagina->addWidget(ToolbarRelacionamento);
    pagina->addLayout(listas, 1);
    pagina->addWidget(GroupBoxPropriedades);

    connect(btnAdicionar, &QPushButton::clicked, this, &T_FrmModeloCadastroRelacionamento::Adicionar);
    connect(btnRemover, &QPushButton::clicked, this, &T_FrmModeloCadastroRelacionamento::Remover);
    connect(ListBoxNaoParticipante, &QListWidget::itemDoubleClicked, this, [this] {
        if (btnAdicionar->isEnabled() && btnAdicionar->isVisibleTo(this))
            Adicionar();
    });
    connect(DBGridParticipantes, &QAbstractItemView::doubleClicked, this, [this] {
        if (btnRemover->isEnabled() && btnRemover->isVisibleTo(this))
            Remover();
    });
    connect(ListBoxNaoParticipante, &QListWidget::itemClicked, this,
            &T_FrmModeloCadastroRelacionamento::exibirDicaLista);
    connect(DBGridParticipantes, &QAbstractItemView::clicked, this,
            &T_FrmModeloCadastroRelacionamento::exibirDicaGrade);
    connect(DataSourceRelacionamento, &db::DataSource::stateChanged, this,
            &T_FrmModeloCadastroRelacionamento::atualizarEstado);
    // After the toolbar's own work (connected first): the lists follow what was saved or undone.
    for (QAction *acao : {ToolbarRelacionamento->actAtualizar, ToolbarRelacionamento->actDataSetPost,
                          ToolbarRelacionamento->actDataSetCancel})
        connect(acao, &QAction::triggered, this, &T_FrmModeloCadastroRelacionamento::PreencherListas);
}

T_FrmModeloCadastroRelacionamento::~T_FrmModeloCadastroRelacionamento()
{
    if (db::DataSet *d = dts())
        d->beforeInsert = m_antesInserir;
}

db::DataSet *T_FrmModeloCadastroRelacionamento::dts() const
{
    return m_modulo ? m_modulo->dts : nullptr;
}

void T_FrmModeloCadastroRelacionamento::Vincular(const QString &legenda, T_DmModeloDataset *modulo,
                                                 int idFuncionalidade, const QString &campoChave1,
                                                 const QString &campoChave2, const QString &campoChave3,
                                                 const QString &campoParticipa, const QString &campoDescricao)
{
    if (!modulo)
        throw Exception(QStringLiteral("O módulo de dados do relacionamento não foi informado."));
    if (db::DataSet *anterior = dts())
        anterior->beforeInsert = m_antesInserir;
    m_modulo = modulo;
    m_camposChave = {campoChave1, campoChave2, campoChave3};
    m_campoParticipa = campoParticipa;
    m_campoDescricao = campoDescricao;
    db::DataSet *d = modulo->dts;
    // Fails here, with the field's name, when the module lacks one.
    d->fieldByName(campoParticipa);
    d->fieldByName(campoDescricao);
    for (const QString &campo : std::as_const(m_camposChave)) {
        if (!campo.isEmpty())
            d->fieldByName(campo);
    }
    // A participant is only ever started by "-->": an edit with none to edit would start an empty one.
    m_antesInserir = d->beforeInsert;
    d->beforeInsert = [this](db::DataSet &dataSet) {
        if (!m_adicionando)
            throw Exception(
                QStringLiteral("É preciso incluir um participante antes de alterar suas propriedades."));
        if (m_antesInserir)
            m_antesInserir(dataSet);
    };

    setWindowTitle(legenda);
    DataSourceRelacionamento->setDataSet(d);
    ToolbarRelacionamento->Inicializar(idFuncionalidade, d, DBGridParticipantes);
    Criar();
    m_setasPermitidas =
        idFuncionalidade == -1 || TServicosFormulario::atual().tipoAcesso(idFuncionalidade) > 1;
    btnAdicionar->setVisible(m_setasPermitidas);
    btnRemover->setVisible(m_setasPermitidas);

    for (db::Field *campo : d->fields())
        campo->setVisible(campo->name().compare(campoDescricao, Qt::CaseInsensitive) == 0);
    PreencherListas();
    atualizarEstado();
}

int T_FrmModeloCadastroRelacionamento::Exibir(const QString &legenda, T_DmModeloDataset *modulo,
                                              int idFuncionalidade, const QString &campoChave1,
                                              const QString &campoChave2, const QString &campoChave3,
                                              const QString &campoParticipa, const QString &campoDescricao)
{
    Vincular(legenda, modulo, idFuncionalidade, campoChave1, campoChave2, campoChave3, campoParticipa,
             campoDescricao);
    setModal(true);
    return DialogService::executarJanela(this) == QDialog::Accepted ? mrOk : mrCancel;
}

void T_FrmModeloCadastroRelacionamento::PreencherListas()
{
    db::DataSet *d = dts();
    if (!d)
        return;
    m_itens.clear();
    ListBoxNaoParticipante->clear();
    d->setFiltered(false);
    d->setFilter(QString());
    if (d->isActive())
        m_modulo->Atualizar();
    else
        d->open();

    const int flag = d->fieldByName(m_campoParticipa)->index();
    const int descricao = d->fieldByName(m_campoDescricao)->index();
    QList<int> chaves;
    for (const QString &campo : std::as_const(m_camposChave))
        chaves << (campo.isEmpty() ? -1 : d->fieldByName(campo)->index());
    for (int linha = 0; linha < d->recordCount(); ++linha) {
        if (d->valueAt(linha, flag).toString() != QLatin1String("F"))
            continue;
        TItemRelacionamento item;
        item.Descricao = d->valueAt(linha, descricao).toString();
        item.ValorChave1 = chaves[0] < 0 ? QVariant() : d->valueAt(linha, chaves[0]);
        item.ValorChave2 = chaves[1] < 0 ? QVariant() : d->valueAt(linha, chaves[1]);
        item.ValorChave3 = chaves[2] < 0 ? QVariant() : d->valueAt(linha, chaves[2]);
        m_itens.append(item);
        ListBoxNaoParticipante->addItem(item.Descricao);
    }
    d->setFilter(m_campoParticipa + QStringLiteral(" = 'V'"));
    d->setFiltered(true);
    d->first();
}

void T_FrmModeloCadastroRelacionamento::Adicionar()
{
    db::DataSet *d = dts();
    const int indice = ListBoxNaoParticipante->currentRow();
    if (!d || indice < 0 || indice >= m_itens.size())
        return;
    const TItemRelacionamento item = m_itens.at(indice);
    m_adicionando = true;
    try {
        d->append();
    } catch (...) {
        m_adicionando = false;
        throw;
    }
    m_adicionando = false;
    d->fieldByName(m_campoDescricao)->setValue(item.Descricao);
    const QVariant valores[] = {item.ValorChave1, item.ValorChave2, item.ValorChave3};
    for (int i = 0; i < 3; ++i) {
        if (!m_camposChave.at(i).isEmpty())
            d->fieldByName(m_camposChave.at(i))->setValue(valores[i]);
    }
    // The new row stays among the participants the grid shows.
    d->fieldByName(m_campoParticipa)->setValue(QStringLiteral("V"));
    m_itens.removeAt(indice);
    delete ListBoxNaoParticipante->takeItem(indice);
    DBGridParticipantes->setFocus();
}

void T_FrmModeloCadastroRelacionamento::Remover()
{
    db::DataSet *d = dts();
    if (!d || !d->isActive() || d->isEmpty())
        return;
    ToolbarRelacionamento->actDataSetDelete->trigger();
    PreencherListas();
}

void T_FrmModeloCadastroRelacionamento::atualizarEstado()
{
    db::DataSet *d = dts();
    const bool editando = d && d->isEditing();
    HabilitarControles(GroupBoxPropriedades, editando);
    btnAdicionar->setEnabled(!editando);
    btnRemover->setEnabled(!editando);
}

void T_FrmModeloCadastroRelacionamento::showEvent(QShowEvent *event)
{
    T_FrmModeloCadastro::showEvent(event);
    atualizarEstado();
    ListBoxNaoParticipante->setFocus();
}

void T_FrmModeloCadastroRelacionamento::exibirDicaLista()
{
    QListWidgetItem *item = ListBoxNaoParticipante->currentItem();
    if (!item)
        return;
    const QRect area = ListBoxNaoParticipante->visualItemRect(item);
    const QPoint canto = ListBoxNaoParticipante->viewport()->mapToGlobal(area.bottomLeft());
    HintNaoParticipante->ExibirDica(item->text(), canto.y() + 2, ListBoxNaoParticipante->width(), canto.x());
}

void T_FrmModeloCadastroRelacionamento::exibirDicaGrade()
{
    const QModelIndex celula = DBGridParticipantes->currentIndex();
    if (!celula.isValid())
        return;
    const QRect area = DBGridParticipantes->visualRect(celula);
    const QPoint canto = DBGridParticipantes->viewport()->mapToGlobal(area.bottomLeft());
    HintParticipante->ExibirDica(celula.data(Qt::DisplayRole).toString(), canto.y() + 2,
                                 DBGridParticipantes->width(), canto.x());
}
