/*
 * Implements the single-choice search window for a T_DmModeloDatasetPesquisa. The grid shows the
 * module's `dtsPesquisa` through a DataSource, and each user edit restarts a 500 ms single-shot
 * timer. ExecutarPesquisa seeds the text (or hides the box when ListarTodos) and runs the window
 * through DialogService; showEvent then focuses a control and runs the first search. Pesquisar
 * closes the dataset, applies the filter through IPesquisaRapida and reopens it. Selecionar
 * accepts only when a row is available, and Inserir opens the module's register form for a quick
 * insert and selects the returned record.
 */
#include "framework/FModeloPesquisa.h"

#include "Comum/Excecoes.h"
#include "db/DataSet.h"
#include "db/DataSource.h"
#include "framework/DialogService.h"
#include "framework/FModeloCadastro.h"
#include "widgets/Controles.h"
#include "widgets/DbGrid.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

// The program's search window unless a module names its own.
const bool padraoRegistrado = [] {
    // Runs once at static initialisation: this becomes the window that modules without their own
    // search class create through the Q_INVOKABLE constructor.
    T_DmModeloDatasetPesquisa::ClasseFormPesquisaPadrao = &T_FrmModeloPesquisa::staticMetaObject;
    return true;
}();

} // namespace

// The parent is `dono` when it is a widget, otherwise the active window. A null or non-searchable
// owner leaves m_modulo null and raises below.
T_FrmModeloPesquisa::T_FrmModeloPesquisa(QObject *dono)
    : T_FrmModelo(qobject_cast<QWidget *>(dono) ? qobject_cast<QWidget *>(dono)
                                                : QApplication::activeWindow()),
      m_modulo(qobject_cast<T_DmModeloDatasetPesquisa *>(dono))
{
    if (!m_modulo)
        throw Exception(QStringLiteral("A janela de pesquisa precisa de um módulo de dados pesquisável."));
    setObjectName(QStringLiteral("_FrmModeloPesquisa"));
    setWindowTitle(QStringLiteral("Pesquisa"));
    resize(560, 380);

    PageControlPesquisa = new QTabWidget(this);
    PageControlPesquisa->setObjectName(QStringLiteral("PageControlPesquisa"));
    TabSheetPesquisar = new QWidget;
    TabSheetPesquisar->setObjectName(QStringLiteral("TabSheetPesquisar"));
    PageControlPesquisa->addTab(TabSheetPesquisar, QStringLiteral("Pesquisar"));

    lblPesquisa = new QLabel(TabSheetPesquisar);
    lblPesquisa->setObjectName(QStringLiteral("lblPesquisa"));
    edtPesquisa = new QLineEdit(TabSheetPesquisar);
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    // Lets eventFilter intercept the text box's focus-in and keep the seeded text unselected.
    edtPesquisa->installEventFilter(this);
    lblPesquisa->setBuddy(edtPesquisa);
    // This member is the grid's DataSource; the dataset itself stays the module's `dtsPesquisa`.
    dtsPesquisa = new db::DataSource(m_modulo->dtsPesquisa, this);
    dtsPesquisa->setObjectName(QStringLiteral("dtsPesquisa"));
    grdPesquisa = new widgets::DbGrid(TabSheetPesquisar);
    grdPesquisa->setObjectName(QStringLiteral("grdPesquisa"));
    grdPesquisa->setReadOnly(true);
    grdPesquisa->setRowSelect(true);
    auto *pagina = new QVBoxLayout(TabSheetPesquisar);
    pagina->addWidget(lblPesquisa);
    pagina->addWidget(edtPesquisa);
    pagina->addWidget(grdPesquisa, 1);

    btnSelecionar = new QPushButton(QStringLiteral("&Selecionar"), this);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    btnInserir = new QPushButton(QStringLiteral("&Inserir"), this);
    btnInserir->setObjectName(QStringLiteral("btnInserir"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    for (QPushButton *b : {btnSelecionar, btnInserir, btnCancelar})
        b->setAutoDefault(false);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnSelecionar);
    botoes->addWidget(btnInserir);
    botoes->addWidget(btnCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControlPesquisa, 1);
    layout->addLayout(botoes);

    TimerPesquisa = new QTimer(this);
    TimerPesquisa->setObjectName(QStringLiteral("TimerPesquisa"));
    TimerPesquisa->setSingleShot(true);
    TimerPesquisa->setInterval(500);
    connect(TimerPesquisa, &QTimer::timeout, this, &T_FrmModeloPesquisa::TimerPesquisaTimer);
    // textEdited fires only on user edits, not on setText, so seeding the text starts no timer.
    // Each key restarts the 500 ms countdown, and only a pause of half a second searches.
    connect(edtPesquisa, &QLineEdit::textEdited, TimerPesquisa, qOverload<>(&QTimer::start));
    connect(btnSelecionar, &QPushButton::clicked, this, &T_FrmModeloPesquisa::Selecionar);
    connect(grdPesquisa, &QAbstractItemView::doubleClicked, this, &T_FrmModeloPesquisa::Selecionar);
    connect(btnInserir, &QPushButton::clicked, this, &T_FrmModeloPesquisa::Inserir);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // Creation.
    m_modulo->dtsPesquisa->close();
    grdPesquisa->setDataSource(dtsPesquisa);
    lblPesquisa->setText(QStringLiteral("Informe ") + m_modulo->CampoPesquisa() + QStringLiteral(" (F9)"));
    if (m_modulo->PermiteInsercaoRapida()) {
        const QString texto = m_modulo->TextoBotaoInsercao();
        if (texto.isEmpty()) {
            btnInserir->setText(QStringLiteral("&Inserir"));
            // The default caption gets at least 65 px.
            btnInserir->setFixedWidth(std::max(65, btnInserir->sizeHint().width()));
        } else {
            btnInserir->setText(texto);
            // A custom caption is sized to its text plus 25 px: a caption 80 px wide gives a 105
            // px button.
            btnInserir->setFixedWidth(btnInserir->fontMetrics().horizontalAdvance(texto) + 25);
        }
    } else {
        // "Cancelar" takes the place of the hidden button.
        btnInserir->setVisible(false);
    }
    if (!m_modulo->TituloPesquisa().isEmpty())
        setWindowTitle(m_modulo->TituloPesquisa());
}

T_FrmModeloPesquisa::~T_FrmModeloPesquisa() = default;

int T_FrmModeloPesquisa::ExecutarPesquisa(const QString &texto)
{
    // In list-all mode the text box and label are hidden, so no typed text reaches the filter.
    // Otherwise m_continuarDigitacao is set only when there is seeded text to protect.
    if (m_modulo->ListarTodos()) {
        edtPesquisa->clear();
        edtPesquisa->setVisible(false);
        lblPesquisa->setVisible(false);
    } else {
        edtPesquisa->setText(texto);
        m_continuarDigitacao = !texto.isEmpty();
    }
    // Centred on the opener's window: its geometry centre minus this window's rect centre.
    if (QWidget *principal = parentWidget() ? parentWidget()->window() : nullptr)
        move(principal->geometry().center() - rect().center());
    DialogRequest pedido;
    // The seeded text goes into the request; button 1 ("Cancelar") is the cancel answer.
    pedido.initialText = texto;
    pedido.buttons = {btnSelecionar->text(), btnCancelar->text()};
    pedido.cancelButton = 1;
    // Only the window's own selection accepts it.
    return DialogService::executarJanela(this, pedido) == QDialog::Accepted ? mrOk : mrCancel;
}

bool T_FrmModeloPesquisa::eventFilter(QObject *watched, QEvent *event)
{
    // A dialog being shown gives its focus widget a tab-like focus, which selects a line edit's text.
    if (watched == edtPesquisa && event->type() == QEvent::FocusIn && m_continuarDigitacao &&
        static_cast<QFocusEvent *>(event)->reason() == Qt::TabFocusReason) {
        // Handled only once: the flag is cleared, a substitute focus-in with a non-tab reason is
        // sent, the cursor goes to the end without selecting, and the original event is swallowed.
        m_continuarDigitacao = false;
        QFocusEvent semSelecao(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(edtPesquisa, &semSelecao);
        edtPesquisa->end(false);
        return true;
    }
    return T_FrmModelo::eventFilter(watched, event);
}

void T_FrmModeloPesquisa::showEvent(QShowEvent *event)
{
    // The base class runs first. The focus is placed before the search, and a new search runs on
    // every show.
    T_FrmModelo::showEvent(event);
    if (m_modulo->ListarTodos())
        grdPesquisa->setFocus();
    else
        edtPesquisa->setFocus();
    Pesquisar();
}

void T_FrmModeloPesquisa::Pesquisar()
{
    // Stopped so that a pending countdown does not repeat a search that is already running now.
    TimerPesquisa->stop();
    db::DataSet *d = m_modulo->dtsPesquisa;
    d->close();
    // The interface is checked on every search, not at construction, so the dataset is already
    // closed when this raises.
    auto *pesquisa = dynamic_cast<IPesquisaRapida *>(m_modulo);
    if (!pesquisa)
        throw Exception(QStringLiteral("A classe ") +
                        QString::fromLatin1(m_modulo->metaObject()->className()) +
                        QStringLiteral(" não implementa a interface IPesquisaRapida."));
    const QString texto = edtPesquisa->text().trimmed();
    // The text is trimmed: "  ab " filters with "ab". An empty text filters with "%" unless
    // ListarTodos, which passes the empty text as it is.
    if (!texto.isEmpty() || m_modulo->ListarTodos())
        pesquisa->FiltrarPesquisa(texto);
    else
        pesquisa->FiltrarPesquisa(QStringLiteral("%"));
    d->open();
    // Columns are refitted after every reopen, since the rows change.
    AjustarColunasGrade(grdPesquisa);
}

void T_FrmModeloPesquisa::TimerPesquisaTimer()
{
    Pesquisar();
}

void T_FrmModeloPesquisa::Selecionar()
{
    db::DataSet *d = m_modulo->dtsPesquisa;
    // Accepts only when there is a current row to choose. An empty or closed dataset keeps the
    // window open.
    if (d->isActive() && !d->isEmpty())
        accept();
}

void T_FrmModeloPesquisa::mover(int linhas)
{
    db::DataSet *d = m_modulo->dtsPesquisa;
    if (!d->isActive() || d->isEmpty())
        return;
    // Record numbers start at 1 and are clamped to the list. At row 5 of 8, PageDown gives 15 → 8;
    // at row 3, PageUp gives −7 → 1.
    d->setRecNo(std::clamp(d->recNo() + linhas, 1, d->recordCount()));
}

bool T_FrmModeloPesquisa::TeclaPressionada(QKeyEvent *evento)
{
    switch (evento->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter during the countdown searches at once and chooses the result only when exactly one
        // row came back; otherwise Enter chooses the current row. The key is consumed either way.
        if (TimerPesquisa->isActive()) {
            Pesquisar();
            if (m_modulo->dtsPesquisa->recordCount() == 1)
                Selecionar();
        } else {
            Selecionar();
        }
        return true;
    case Qt::Key_PageUp:
        mover(-10);
        return true;
    case Qt::Key_PageDown:
        mover(10);
        return true;
    case Qt::Key_Up:
        mover(-1);
        return true;
    case Qt::Key_Down:
        mover(1);
        return true;
    case Qt::Key_F9:
        // F9 is consumed even when the text box is hidden in list-all mode.
        if (edtPesquisa->isVisible())
            edtPesquisa->setFocus();
        return true;
    default:
        // Other keys go to the base window's handling.
        return T_FrmModelo::TeclaPressionada(evento);
    }
}

void T_FrmModeloPesquisa::Inserir()
{
    if (!m_modulo->PermiteInsercaoRapida())
        throw Exception(QStringLiteral(
            "Datamodule não permite inserção rápida. Entre em contato com o suporte técnico."));
    // A lone "%" counts as nothing typed, so the register form does not receive it.
    QString texto = edtPesquisa->text();
    if (texto == QLatin1String("%"))
        texto.clear();
    const QMetaObject *classe = m_modulo->ClasseFormInsercao();
    // The register form is created with this window as its owner argument, and it is deleted right
    // after IniciarInsercaoRapida returns.
    std::unique_ptr<QObject> janela(classe->newInstance(Q_ARG(QObject *, this)));
    auto *form = qobject_cast<T_FrmModeloCadastro *>(janela.get());
    if (!form)
        throw Exception(QStringLiteral("A classe ") + QString::fromLatin1(classe->className()) +
                        QStringLiteral(" não é uma janela de cadastro."));
    // A non-zero result is taken as the key of the inserted record; 0 means nothing was inserted
    // and the window stays as it was.
    const QVariant resultado = form->IniciarInsercaoRapida(m_modulo->NomeTabSheetInsercao(), texto);
    janela.reset();
    if (resultado.toInt() != 0) {
        // LocalizarInserido runs only for modules implementing IInsercaoRapida. The reopened
        // dataset is then offered to Selecionar, which accepts if it has a row.
        auto *insercao = dynamic_cast<IInsercaoRapida *>(m_modulo);
        if (insercao)
            insercao->LocalizarInserido(resultado.toInt());
        m_modulo->dtsPesquisa->open();
        Selecionar();
    }
}
