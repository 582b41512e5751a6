/*
 * Implements the multi-choice search window and its registry of entities. A function-level static
 * hash maps upper-cased entity names to module classes, and PesquisarMultiplo shows a window for a
 * registered entity and returns the chosen keys as text. Exibir creates two instances of the
 * module class: one instance's `dtsPesquisa` holds the search result (left grid), the other's
 * holds the selection (right grid). Adicionar copies the current result row into the selection,
 * Remover deletes the selection's current row, and left rows already selected are drawn in
 * italics. Confirmar turns the selection's keys into m_resultado before accepting.
 */
#include "framework/FModeloPesquisaMultipla.h"

#include "Comum/Excecoes.h"
#include "db/DataSet.h"
#include "db/DataSetModel.h"
#include "db/DataSource.h"
#include "framework/DModeloDatasetPesquisa.h"
#include "framework/DialogService.h"
#include "framework/PLista.h"
#include "widgets/Controles.h"
#include "widgets/DbGrid.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

QHash<QString, const QMetaObject *> &entidades()
{
    // Created on first use and shared by every window in the program; keys are stored upper-cased.
    static QHash<QString, const QMetaObject *> registro;
    return registro;
}

QString nomeClasse(const QMetaObject *classe)
{
    return QString::fromLatin1(classe->className());
}

// The values of a row that decide whether two rows are the same: every data field.
bool linhasIguais(const db::DataSet &a, int linhaA, const db::DataSet &b, int linhaB)
{
    // Loops over the fields of `a` only, skipping calculated ones, and matches each one by name in
    // `b`.
    for (int i = 0; i < a.fieldCount(); ++i) {
        const db::Field *campo = a.field(i);
        if (campo->isCalculated())
            continue;
        const db::Field *outro = b.findField(campo->name());
        // A field of `a` missing from `b` makes the rows differ. Fields present only in `b` are
        // never examined.
        if (!outro)
            return false;
        const QVariant va = a.valueAt(linhaA, i);
        const QVariant vb = b.valueAt(linhaB, outro->index());
        // An invalid value and a null value count as the same. Null against a value differs, and
        // two values are compared with QVariant equality.
        const bool nulaA = !va.isValid() || va.isNull();
        const bool nulaB = !vb.isValid() || vb.isNull();
        if (nulaA != nulaB || (!nulaA && va != vb))
            return false;
    }
    return true;
}

} // namespace

T_FrmModeloPesquisaMultipla::T_FrmModeloPesquisaMultipla(QWidget *parent)
    : T_FrmModelo(parent ? parent : QApplication::activeWindow())
{
    setObjectName(QStringLiteral("_FrmModeloPesquisaMultipla"));
    setWindowTitle(QStringLiteral("Pesquisa múltipla"));
    resize(820, 440);

    PageControlPesquisa = new QTabWidget(this);
    PageControlPesquisa->setObjectName(QStringLiteral("PageControlPesquisa"));
    TabSheetPesquisar = new QWidget;
    TabSheetPesquisar->setObjectName(QStringLiteral("TabSheetPesquisar"));
    PageControlPesquisa->addTab(TabSheetPesquisar, QStringLiteral("Pesquisar"));

    lblPesquisa = new QLabel(TabSheetPesquisar);
    lblPesquisa->setObjectName(QStringLiteral("lblPesquisa"));
    edtPesquisa = new QLineEdit(TabSheetPesquisar);
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    lblPesquisa->setBuddy(edtPesquisa);
    btnPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), TabSheetPesquisar);
    btnPesquisar->setObjectName(QStringLiteral("btnPesquisar"));

    m_fontePesquisa = new db::DataSource(this);
    m_fontePesquisa->setObjectName(QStringLiteral("dsPesquisa"));
    m_fonteSelecionado = new db::DataSource(this);
    m_fonteSelecionado->setObjectName(QStringLiteral("dsSelecionado"));
    grdPesquisa = new widgets::DbGrid(TabSheetPesquisar);
    grdPesquisa->setObjectName(QStringLiteral("grdPesquisa"));
    grdSelecionado = new widgets::DbGrid(TabSheetPesquisar);
    grdSelecionado->setObjectName(QStringLiteral("grdSelecionado"));
    for (widgets::DbGrid *grade : {grdPesquisa, grdSelecionado}) {
        grade->setReadOnly(true);
        grade->setRowSelect(true);
    }
    btnAdicionar = new QPushButton(QStringLiteral("-->"), TabSheetPesquisar);
    btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
    btnRemover = new QPushButton(QStringLiteral("<--"), TabSheetPesquisar);
    btnRemover->setObjectName(QStringLiteral("btnRemover"));
    for (QPushButton *b : {btnAdicionar, btnRemover})
        b->setFixedWidth(48);

    auto *linhaPesquisa = new QHBoxLayout;
    linhaPesquisa->addWidget(edtPesquisa, 1);
    linhaPesquisa->addWidget(btnPesquisar);
    auto *setas = new QVBoxLayout;
    setas->addStretch(1);
    setas->addWidget(btnAdicionar);
    setas->addWidget(btnRemover);
    setas->addStretch(1);
    auto *pagina = new QGridLayout(TabSheetPesquisar);
    pagina->addWidget(lblPesquisa, 0, 0);
    pagina->addLayout(linhaPesquisa, 1, 0);
    pagina->addWidget(grdPesquisa, 2, 0);
    pagina->addLayout(setas, 2, 1);
    pagina->addWidget(grdSelecionado, 2, 2);
    pagina->setColumnStretch(0, 1);
    pagina->setColumnStretch(2, 1);
    pagina->setRowStretch(2, 1);

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    for (QPushButton *b : {btnPesquisar, btnAdicionar, btnRemover, btnOK, btnCancelar})
        b->setAutoDefault(false);
    // Enter reaches Pesquisar through the key preview, wherever the focus is.
    btnPesquisar->setDefault(true);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnOK);
    botoes->addWidget(btnCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControlPesquisa, 1);
    layout->addLayout(botoes);

    connect(btnPesquisar, &QPushButton::clicked, this, &T_FrmModeloPesquisaMultipla::Pesquisar);
    connect(btnAdicionar, &QPushButton::clicked, this, &T_FrmModeloPesquisaMultipla::Adicionar);
    connect(grdPesquisa, &QAbstractItemView::doubleClicked, this, &T_FrmModeloPesquisaMultipla::Adicionar);
    connect(btnRemover, &QPushButton::clicked, this, &T_FrmModeloPesquisaMultipla::Remover);
    connect(btnOK, &QPushButton::clicked, this, &T_FrmModeloPesquisaMultipla::Confirmar);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

T_FrmModeloPesquisaMultipla::~T_FrmModeloPesquisaMultipla() = default;

// --- entities ----------------------------------------------------------------------------------------

void T_FrmModeloPesquisaMultipla::RegistrarEntidade(const QString &entidade, const QMetaObject *classeModulo)
{
    // Names are case-insensitive, so registering "Cliente" after "CLIENTE" replaces the earlier
    // class.
    entidades().insert(entidade.toUpper(), classeModulo);
}

void T_FrmModeloPesquisaMultipla::RemoverEntidade(const QString &entidade)
{
    entidades().remove(entidade.toUpper());
}

const QMetaObject *T_FrmModeloPesquisaMultipla::ClasseEntidade(const QString &entidade)
{
    // Yields null for a name never registered.
    return entidades().value(entidade.toUpper());
}

QString T_FrmModeloPesquisaMultipla::PesquisarMultiplo(const QString &entidade, QWidget *dono)
{
    // An unknown entity returns an empty string without showing anything. A cancelled window also
    // returns empty, because Exibir clears the result.
    const QMetaObject *classe = ClasseEntidade(entidade);
    if (!classe)
        return QString();
    T_FrmModeloPesquisaMultipla janela(dono);
    janela.Exibir(classe);
    return janela.Resultado();
}

// --- showing -----------------------------------------------------------------------------------------

T_DmModeloDatasetPesquisa *T_FrmModeloPesquisaMultipla::criarModulo(const QMetaObject *classeModulo)
{
    // The module is created with this window as its owner argument. If any check or
    // PrepararPesquisaMultipla raises, the unique_ptr deletes it; release hands it to the caller
    // only on success.
    std::unique_ptr<QObject> objeto(classeModulo->newInstance(Q_ARG(QObject *, this)));
    auto *modulo = qobject_cast<T_DmModeloDatasetPesquisa *>(objeto.get());
    if (!modulo)
        throw Exception(QStringLiteral("A classe ") + nomeClasse(classeModulo) +
                        QStringLiteral(" não é um módulo de dados pesquisável."));
    auto *multipla = dynamic_cast<IPesquisaMultipla *>(modulo);
    if (!multipla)
        throw Exception(QStringLiteral("A classe ") + nomeClasse(classeModulo) +
                        QStringLiteral(" não herda a interface IPesquisaMultipla."));
    if (!dynamic_cast<IPesquisaRapida *>(modulo))
        throw Exception(QStringLiteral("A classe ") + nomeClasse(classeModulo) +
                        QStringLiteral(" não implementa a interface IPesquisaRapida."));
    multipla->PrepararPesquisaMultipla();
    objeto.release();
    return modulo;
}

int T_FrmModeloPesquisaMultipla::Exibir(const QMetaObject *classeModulo)
{
    if (!classeModulo)
        throw Exception(QStringLiteral("A classe do módulo de dados não foi informada."));
    // Lets Exibir run again on the same window. The pointers are nulled first, so if the second
    // creation raises, m_pesquisa is set and m_selecionado stays null.
    delete m_pesquisa;
    delete m_selecionado;
    m_pesquisa = m_selecionado = nullptr;
    m_pesquisa = criarModulo(classeModulo);
    m_selecionado = criarModulo(classeModulo);

    // The dataset never writes to the server by itself, so the selection's local posts stay here.
    m_pesquisa->dtsPesquisa->open();
    m_selecionado->dtsPesquisa->open();
    m_fontePesquisa->setDataSet(m_pesquisa->dtsPesquisa);
    m_fonteSelecionado->setDataSet(m_selecionado->dtsPesquisa);
    grdPesquisa->setDataSource(m_fontePesquisa);
    grdSelecionado->setDataSource(m_fonteSelecionado);
    // Only the font role is answered, with the grid's font in italics for rows found in the
    // selection. Every other role gets an empty QVariant.
    grdPesquisa->dataModel()->setStyleFunction(
        [this](const db::DataSet &, int linha, const db::Field *, int papel) -> QVariant {
            if (papel != Qt::FontRole || !LinhaSelecionada(linha))
                return QVariant();
            QFont fonte = grdPesquisa->font();
            fonte.setItalic(true);
            return fonte;
        });
    // Any layout change of the selection, such as an append or removal, repaints the left grid so
    // the italics follow it.
    connect(m_selecionado->dtsPesquisa, &db::DataSet::layoutChanged, grdPesquisa->viewport(),
            qOverload<>(&QWidget::update));
    AjustarColunasGrade(grdPesquisa);
    AjustarColunasGrade(grdSelecionado);

    lblPesquisa->setText(QStringLiteral("Informe ") + m_pesquisa->CampoPesquisa() + QStringLiteral(" (F9)"));
    if (!m_pesquisa->TituloPesquisa().isEmpty())
        setWindowTitle(m_pesquisa->TituloPesquisa());
    // Cleared before the window runs, so a result from an earlier Exibir is never returned.
    m_resultado.clear();
    edtPesquisa->setFocus();

    DialogRequest pedido;
    pedido.buttons = {btnOK->text(), btnCancelar->text()};
    pedido.cancelButton = 1;
    // Only the window's own "&OK" accepts: it builds the result first.
    if (DialogService::executarJanela(this, pedido) != QDialog::Accepted)
        m_resultado.clear();
    // The outcome comes from the dialog's own result(), the one Confirmar's accept sets.
    return result() == QDialog::Accepted ? mrOk : mrCancel;
}

// --- commands ----------------------------------------------------------------------------------------

void T_FrmModeloPesquisaMultipla::Pesquisar()
{
    if (!m_pesquisa)
        return;
    const QString texto = edtPesquisa->text();
    // The text is not trimmed, so spaces alone still search. An empty box shows a message and
    // leaves the previous result list as it was.
    if (texto.isEmpty()) {
        DialogService::mensagem(QStringLiteral("Informe ") + m_pesquisa->CampoPesquisa() + QLatin1Char('.'),
                                QGuiApplication::applicationDisplayName(), TipoMensagem::Personalizada);
        return;
    }
    // The cast always succeeds here, because criarModulo refuses modules without IPesquisaRapida.
    dynamic_cast<IPesquisaRapida *>(m_pesquisa)->FiltrarPesquisa(texto);
    m_pesquisa->dtsPesquisa->open();
    AjustarColunasGrade(grdPesquisa);
}

bool T_FrmModeloPesquisaMultipla::LinhaSelecionada(int linha) const
{
    if (!m_pesquisa || !m_selecionado)
        return false;
    const db::DataSet &resultado = *m_pesquisa->dtsPesquisa;
    const db::DataSet &selecao = *m_selecionado->dtsPesquisa;
    // Rows are 0-based here; a closed dataset or an out-of-range row counts as not selected.
    if (!resultado.isActive() || !selecao.isActive() || linha < 0 || linha >= resultado.recordCount())
        return false;
    // Each call compares the row against every selected row, using all non-calculated fields.
    for (int s = 0; s < selecao.recordCount(); ++s) {
        if (linhasIguais(resultado, linha, selecao, s))
            return true;
    }
    return false;
}

void T_FrmModeloPesquisaMultipla::Adicionar()
{
    if (!m_pesquisa)
        return;
    db::DataSet *resultado = m_pesquisa->dtsPesquisa;
    db::DataSet *selecao = m_selecionado->dtsPesquisa;
    if (!resultado->isActive() || resultado->isEmpty())
        return;
    // recNo is 1-based, hence the −1. A row already selected is not appended again, but the cursor
    // still moves on.
    if (!LinhaSelecionada(resultado->recNo() - 1)) {
        selecao->append();
        // Fields are copied by name; calculated fields and fields missing from the selection are
        // skipped.
        for (db::Field *campo : resultado->fields()) {
            if (campo->isCalculated())
                continue;
            db::Field *destino = selecao->findField(campo->name());
            if (!destino)
                continue;
            // A copy made here: read-only fields take their values too.
            const bool somenteLeitura = destino->isReadOnly();
            destino->setReadOnly(false);
            destino->setValue(campo->value());
            destino->setReadOnly(somenteLeitura);
        }
        selecao->post();
        grdPesquisa->viewport()->update();
        // Columns are fitted when the first row arrives, when there are values to size them by.
        if (selecao->recordCount() == 1)
            AjustarColunasGrade(grdSelecionado);
    }
    // Moving on lets repeated "-->" presses or double-clicks walk down the result list.
    resultado->next();
    grdPesquisa->setFocus();
}

void T_FrmModeloPesquisaMultipla::Remover()
{
    if (!m_selecionado)
        return;
    db::DataSet *selecao = m_selecionado->dtsPesquisa;
    if (selecao->isActive() && !selecao->isEmpty()) {
        // Removes only the current row of the selection grid.
        selecao->remove();
        grdPesquisa->viewport()->update();
    }
}

void T_FrmModeloPesquisaMultipla::Confirmar()
{
    const db::DataSet *selecao = m_selecionado ? m_selecionado->dtsPesquisa : nullptr;
    if (!selecao || !selecao->isActive() || selecao->isEmpty())
        throw Exception(QStringLiteral("Não há nenhum registro selecionado."));
    // The column of the key field in the selection, found through the name of dtsPesquisaCampoID.
    const int chave = selecao->fieldByName(m_selecionado->dtsPesquisaCampoID()->name())->index();
    // Keyed by the key itself: two selected records that share a description are both kept.
    TLista lista;
    for (int linha = 0; linha < selecao->recordCount(); ++linha) {
        const QVariant valor = selecao->valueAt(linha, chave);
        // Rows with a null or invalid key contribute nothing to the result.
        if (!valor.isValid() || valor.isNull())
            continue;
        const QString texto = valor.toString();
        // Each key goes in as both the name and the value of its entry.
        lista.Adicionar(texto, texto);
    }
    // The result is set before accept, so Exibir keeps it; an empty selection raised above and
    // kept the window open.
    m_resultado = lista.ValoresSeparados(false);
    accept();
}

bool T_FrmModeloPesquisaMultipla::TeclaPressionada(QKeyEvent *evento)
{
    switch (evento->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Any modifier other than the keypad's, such as Ctrl+Enter, goes to the base handling.
        // Plain Enter and keypad Enter search.
        if (evento->modifiers() & ~Qt::KeypadModifier)
            break;
        Pesquisar();
        return true;
    case Qt::Key_F9:
        // The whole text is selected, so the next key replaces it.
        edtPesquisa->setFocus();
        edtPesquisa->selectAll();
        return true;
    default:
        break;
    }
    return T_FrmModelo::TeclaPressionada(evento);
}
