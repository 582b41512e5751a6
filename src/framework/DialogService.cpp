/*
 * DialogService sends each dialog request (message box, custom dialog, text entry, list choice,
 * file and folder pickers, caller-built windows) through perguntar. If an answerer is installed,
 * perguntar gives it the request; otherwise it shows the real Qt window. The public helpers build
 * a DialogRequest, call perguntar and turn the DialogAnswer back into a modal result, an index, a
 * flag or a path. The answerer is one process-wide function held in a static. DialogRecorder
 * installs itself as that answerer for its lifetime, records every request, answers from its
 * script or with the defaults, and restores the previous answerer on destruction.
 */
#include "framework/DialogService.h"

#include "framework/FDialogoPersonalizado.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The function-local static is created on first use. An empty std::function means no answerer is
// installed, so the real windows are shown.
DialogAnswerer &answerer()
{
    static DialogAnswerer current;
    return current;
}

// Prefers the active modal widget, so a dialog opened from inside another modal dialog is parented
// to it. Otherwise it falls back to the active window, which may be null.
QWidget *janelaPai()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QMessageBox::Icon iconeMensagem(TipoMensagem tipo)
{
    switch (tipo) {
    case TipoMensagem::Aviso:
        return QMessageBox::Warning;
    case TipoMensagem::Erro:
        return QMessageBox::Critical;
    case TipoMensagem::Informacao:
        return QMessageBox::Information;
    case TipoMensagem::Confirmacao:
        return QMessageBox::Question;
    case TipoMensagem::Personalizada:
        break;
    }
    return QMessageBox::NoIcon;
}

// Gives the integer icon code that TFrmDialogoPersonalizado receives. personalizada maps 0 to 3
// back to the same types, and any other code to Personalizada, which in turn maps to 4.
int tipoIcone(TipoMensagem tipo)
{
    switch (tipo) {
    case TipoMensagem::Aviso:
        return 0;
    case TipoMensagem::Erro:
        return 1;
    case TipoMensagem::Informacao:
        return 2;
    case TipoMensagem::Confirmacao:
        return 3;
    case TipoMensagem::Personalizada:
        break;
    }
    return 4;
}

// Adds one push button per caption and gives each a Qt role from its modal result. Results not
// listed below, such as mrRetry and mrIgnore, keep ActionRole. The answer is the index of the
// clicked button in r.buttons.
DialogAnswer mostrarMensagem(const DialogRequest &r)
{
    QMessageBox box(iconeMensagem(r.tipo), r.title, r.text, QMessageBox::NoButton, janelaPai());
    QList<QAbstractButton *> botoes;
    for (int i = 0; i < r.buttons.size(); ++i) {
        const int resultado = r.resultOf(i);
        QMessageBox::ButtonRole papel = QMessageBox::ActionRole;
        if (resultado == mrOk || resultado == mrYes || resultado == mrYesToAll || resultado == mrAll)
            papel = QMessageBox::AcceptRole;
        else if (resultado == mrNo || resultado == mrNoToAll)
            papel = QMessageBox::NoRole;
        else if (resultado == mrCancel || resultado == mrAbort)
            papel = QMessageBox::RejectRole;
        QPushButton *botao = box.addButton(r.buttons.at(i), papel);
        botoes.append(botao);
        if (i == r.defaultButton)
            box.setDefaultButton(botao);
    }
    // botoes.value returns null for an out-of-range cancelButton such as -1, and then no escape
    // button is set.
    if (QAbstractButton *escape = botoes.value(r.cancelButton))
        box.setEscapeButton(escape);
    if (!r.detail.isEmpty())
        box.setDetailedText(r.detail);
    box.exec();
    // If the box closes with no recorded button, clickedButton is null and indexOf yields -1.
    // mensagem turns that into mrCancel.
    return DialogAnswer::clicar(int(botoes.indexOf(box.clickedButton())));
}

// The first two captions of r.buttons label OK and Cancel, defaulting to "OK" and "Cancelar" when
// missing. The editor is multi-line only when r.multiLine is set, and is prefilled with
// initialText.
DialogAnswer mostrarEntrada(const DialogRequest &r)
{
    QDialog dialogo(janelaPai());
    dialogo.setObjectName(QStringLiteral("FrmEntradaTexto"));
    dialogo.setWindowTitle(r.title);
    auto *layout = new QVBoxLayout(&dialogo);
    auto *rotulo = new QLabel(r.text, &dialogo);
    rotulo->setObjectName(QStringLiteral("lblMensagem"));
    rotulo->setWordWrap(true);
    layout->addWidget(rotulo);
    QPlainTextEdit *memo = nullptr;
    QLineEdit *linha = nullptr;
    if (r.multiLine) {
        memo = new QPlainTextEdit(r.initialText, &dialogo);
        memo->setObjectName(QStringLiteral("mmoTexto"));
        // Tab moves focus to the buttons instead of inserting a tab character in the text.
        memo->setTabChangesFocus(true);
        layout->addWidget(memo);
    } else {
        linha = new QLineEdit(r.initialText, &dialogo);
        linha->setObjectName(QStringLiteral("edtTexto"));
        layout->addWidget(linha);
    }
    auto *botoes = new QDialogButtonBox(&dialogo);
    QPushButton *ok =
        botoes->addButton(r.buttons.value(0, QStringLiteral("OK")), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QPushButton *cancelar =
        botoes->addButton(r.buttons.value(1, QStringLiteral("Cancelar")), QDialogButtonBox::RejectRole);
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    QObject::connect(botoes, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    layout->addWidget(botoes);
    // Keeps the hinted height and widens the dialog to at least 360 pixels.
    dialogo.resize(qMax(dialogo.sizeHint().width(), 360), dialogo.sizeHint().height());
    // Any close other than OK answers fechar. Only acceptance returns the typed text.
    if (dialogo.exec() != QDialog::Accepted)
        return DialogAnswer::fechar();
    return DialogAnswer::digitar(memo ? memo->toPlainText() : linha->text());
}

// Works like mostrarEntrada, but with a combo box of r.items starting at initialItem. It answers
// with the chosen index.
DialogAnswer mostrarEscolha(const DialogRequest &r)
{
    QDialog dialogo(janelaPai());
    dialogo.setObjectName(QStringLiteral("FrmEntradaLista"));
    dialogo.setWindowTitle(r.title);
    auto *layout = new QVBoxLayout(&dialogo);
    auto *rotulo = new QLabel(r.text, &dialogo);
    rotulo->setObjectName(QStringLiteral("lblMensagem"));
    rotulo->setWordWrap(true);
    layout->addWidget(rotulo);
    auto *lista = new QComboBox(&dialogo);
    lista->setObjectName(QStringLiteral("cmbLista"));
    lista->addItems(r.items);
    lista->setCurrentIndex(r.initialItem);
    layout->addWidget(lista);
    auto *botoes = new QDialogButtonBox(&dialogo);
    QPushButton *ok =
        botoes->addButton(r.buttons.value(0, QStringLiteral("OK")), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    botoes->addButton(r.buttons.value(1, QStringLiteral("Cancelar")), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnCancelar"));
    QObject::connect(botoes, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    layout->addWidget(botoes);
    dialogo.resize(qMax(dialogo.sizeHint().width(), 340), dialogo.sizeHint().height());
    // An accepted dialog with an empty list (currentIndex -1) still counts as closed.
    if (dialogo.exec() != QDialog::Accepted || lista->currentIndex() < 0)
        return DialogAnswer::fechar();
    return DialogAnswer::escolher(lista->currentIndex());
}

// The real windows.
DialogAnswer mostrar(const DialogRequest &pedido)
{
    // Works on a copy, so converting CRLF to LF does not change the caller's request.
    DialogRequest r = pedido;
    r.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    switch (r.kind) {
    case DialogRequest::Kind::Message:
        return mostrarMensagem(r);
    case DialogRequest::Kind::Custom: {
        TFrmDialogoPersonalizado dialogo(r.title, r.text, tipoIcone(r.tipo), r.focusPanel, r.defaultButton,
                                         r.cancelButton, r.buttons, janelaPai());
        return DialogAnswer::clicar(dialogo.executar());
    }
    case DialogRequest::Kind::Input:
        return mostrarEntrada(r);
    case DialogRequest::Kind::Choice:
        return mostrarEscolha(r);
    case DialogRequest::Kind::OpenFile: {
        const QString arquivo = QFileDialog::getOpenFileName(janelaPai(), r.title, r.initialText, r.filter);
        return arquivo.isEmpty() ? DialogAnswer::fechar() : DialogAnswer::arquivo(arquivo);
    }
    case DialogRequest::Kind::SaveFile: {
        QFileDialog dialogo(janelaPai(), r.title, r.initialText, r.filter);
        dialogo.setAcceptMode(QFileDialog::AcceptSave);
        dialogo.setDefaultSuffix(r.defaultSuffix);
        if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
            return DialogAnswer::fechar();
        return DialogAnswer::arquivo(dialogo.selectedFiles().constFirst());
    }
    // A Window request has no built-in window here and ends in fechar. executarJanela supplies its
    // own closure for this case.
    case DialogRequest::Kind::Window:
        break;
    case DialogRequest::Kind::Folder: {
        const QString pasta = QFileDialog::getExistingDirectory(janelaPai(), r.title, r.initialText);
        return pasta.isEmpty() ? DialogAnswer::fechar() : DialogAnswer::arquivo(pasta);
    }
    }
    return DialogAnswer::fechar();
}

// The order of this table fixes the button order. For example, mbNo|mbYes still shows "Sim" before
// "Não".
const struct
{
    BotaoMensagem botao;
    int resultado;
} kBotoes[] = {
    {mbYes, mrYes},           {mbNo, mrNo},       {mbOK, mrOk},
    {mbCancel, mrCancel},     {mbAbort, mrAbort}, {mbRetry, mrRetry},
    {mbIgnore, mrIgnore},     {mbAll, mrAll},     {mbNoToAll, mrNoToAll},
    {mbYesToAll, mrYesToAll},
};

} // namespace

// When an answerer is installed it takes every request and no window opens.
DialogAnswer DialogService::perguntar(const DialogRequest &request)
{
    if (answerer())
        return answerer()(request);
    return mostrar(request);
}

// For callers that show their own window. The answerer still wins. The closure runs only when no
// answerer is installed, and a null closure answers fechar.
DialogAnswer DialogService::perguntar(const DialogRequest &request,
                                      const std::function<DialogAnswer()> &janela)
{
    if (answerer())
        return answerer()(request);
    return janela ? janela() : DialogAnswer::fechar();
}

// The result is reset to Rejected first, and the return value is the dialog's own result, not the
// answer. So when an answerer handles the request and exec never runs, the return value stays
// Rejected.
int DialogService::executarJanela(QDialog *janela, DialogRequest pedido)
{
    pedido.kind = DialogRequest::Kind::Window;
    // Fills in the window name and title from the dialog when the caller left them empty, so the
    // answerer sees them in the request.
    if (pedido.window.isEmpty())
        pedido.window = janela->objectName();
    if (pedido.title.isEmpty())
        pedido.title = janela->windowTitle();
    janela->setResult(QDialog::Rejected);
    perguntar(pedido, [janela] {
        DialogAnswer a;
        a.button = janela->exec() == QDialog::Accepted ? 0 : 1;
        return a;
    });
    return janela->result();
}

bool DialogService::respondedorInstalado()
{
    return bool(answerer());
}

// Swaps in the new answerer and returns the old one so the caller can restore it, as
// DialogRecorder's destructor does. Passing an empty function uninstalls the answerer.
DialogAnswerer DialogService::setAnswerer(DialogAnswerer novo)
{
    DialogAnswerer anterior = std::move(answerer());
    answerer() = std::move(novo);
    return anterior;
}

// Values that are not known modal results give an empty caption.
QString DialogService::legenda(int resultadoModal)
{
    switch (resultadoModal) {
    case mrOk:
        return QStringLiteral("Ok");
    case mrCancel:
        return QStringLiteral("Cancelar");
    case mrAbort:
        return QStringLiteral("Abortar");
    case mrRetry:
        return QStringLiteral("Repetir");
    case mrIgnore:
        return QStringLiteral("Ignorar");
    case mrYes:
        return QStringLiteral("Sim");
    case mrNo:
        return QStringLiteral("Não");
    case mrAll:
        return QStringLiteral("Todos");
    case mrNoToAll:
        return QStringLiteral("Não p/todos");
    case mrYesToAll:
        return QStringLiteral("Sim p/todos");
    default:
        return {};
    }
}

// Trace with mbYes|mbNo and botaoPadrao mrYes: buttons become ["Sim","Não"], results become
// [mrYes,mrNo], defaultButton is 0 and cancelButton is 1. An answer outside the buttons, such as
// -1, returns mrCancel.
int DialogService::mensagem(const QString &text, const QString &title, TipoMensagem tipo,
                            BotoesMensagem botoes, int botaoPadrao)
{
    // An empty flag set shows a single OK button.
    if (!botoes)
        botoes = mbOK;
    DialogRequest r;
    r.kind = DialogRequest::Kind::Message;
    r.tipo = tipo;
    r.title = title;
    r.text = text;
    for (const auto &b : kBotoes) {
        if (botoes.testFlag(b.botao)) {
            r.buttons.append(legenda(b.resultado));
            r.results.append(b.resultado);
        }
    }
    // A botaoPadrao that matches none of the shown buttons falls back to the first button.
    r.defaultButton = r.results.indexOf(botaoPadrao);
    if (r.defaultButton < 0)
        r.defaultButton = 0;
    // Escape answers "Cancelar", else "Não", else the only button.
    for (int escape : {int(mrCancel), int(mrNo), int(mrOk)}) {
        // With a set such as mbYes|mbRetry none of the three is found, cancelButton ends at -1 and
        // Escape is left unbound.
        r.cancelButton = r.results.indexOf(escape);
        if (r.cancelButton >= 0)
            break;
    }
    const DialogAnswer a = perguntar(r);
    if (a.button < 0 || a.button >= r.results.size())
        return mrCancel;
    return r.results.at(a.button);
}

void DialogService::aviso(const QString &text, const QString &title)
{
    mensagem(text, title, TipoMensagem::Aviso);
}

void DialogService::erro(const QString &text, const QString &title)
{
    mensagem(text, title, TipoMensagem::Erro);
}

void DialogService::informacao(const QString &text, const QString &title)
{
    mensagem(text, title, TipoMensagem::Informacao);
}

// Only an explicit Sim returns true. Não, Escape and a box closed with no button give mrNo or
// mrCancel.
bool DialogService::confirmar(const QString &text, const QString &title)
{
    return mensagem(text, title, TipoMensagem::Confirmacao, mbYes | mbNo, mrYes) == mrYes;
}

// The integer icon code is mapped back to a TipoMensagem. An answer index outside the captions
// returns -1.
int DialogService::personalizada(const QString &caption, const QString &text, int tipoIcone, bool focarPainel,
                                 int botaoPadrao, int botaoCancelar, const QStringList &botoes)
{
    DialogRequest r;
    r.kind = DialogRequest::Kind::Custom;
    switch (tipoIcone) {
    case 0:
        r.tipo = TipoMensagem::Aviso;
        break;
    case 1:
        r.tipo = TipoMensagem::Erro;
        break;
    case 2:
        r.tipo = TipoMensagem::Informacao;
        break;
    case 3:
        r.tipo = TipoMensagem::Confirmacao;
        break;
    default:
        r.tipo = TipoMensagem::Personalizada;
        break;
    }
    r.title = caption;
    r.text = text;
    r.buttons = botoes;
    r.defaultButton = botaoPadrao;
    r.cancelButton = botaoCancelar;
    r.focusPanel = focarPainel;
    const DialogAnswer a = perguntar(r);
    return a.button >= 0 && a.button < botoes.size() ? a.button : -1;
}

// text is both input and output. It prefills the editor and is overwritten only when button 0 (OK)
// answers. On any other answer it is left unchanged and false is returned.
bool DialogService::entrada(const QString &title, const QString &prompt, QString &text, bool multiLinha)
{
    DialogRequest r;
    r.kind = DialogRequest::Kind::Input;
    r.title = title;
    r.text = prompt;
    r.buttons = {QStringLiteral("OK"), QStringLiteral("Cancelar")};
    r.defaultButton = 0;
    r.cancelButton = 1;
    r.multiLine = multiLinha;
    r.initialText = text;
    const DialogAnswer a = perguntar(r);
    if (a.button != 0)
        return false;
    text = a.text;
    return true;
}

// Returns -1 on cancel, and also for an item index outside items, so an answerer's reply cannot
// produce an invalid index.
int DialogService::escolha(const QString &title, const QString &prompt, const QStringList &items,
                           int initialItem)
{
    DialogRequest r;
    r.kind = DialogRequest::Kind::Choice;
    r.title = title;
    r.text = prompt;
    r.buttons = {QStringLiteral("OK"), QStringLiteral("Cancelar")};
    r.defaultButton = 0;
    r.cancelButton = 1;
    r.items = items;
    r.initialItem = initialItem;
    const DialogAnswer a = perguntar(r);
    if (a.button != 0 || a.item < 0 || a.item >= items.size())
        return -1;
    return a.item;
}

// Shared by the three pickers. An empty string means cancelled. The path is a.text, and it is used
// only when the answer is button 0.
static QString arquivoOuPasta(DialogRequest::Kind kind, const QString &title, const QString &start,
                              const QString &filter, const QString &suffix)
{
    DialogRequest r;
    r.kind = kind;
    r.title = title;
    r.initialText = start;
    r.filter = filter;
    r.defaultSuffix = suffix;
    r.buttons = {QStringLiteral("OK"), QStringLiteral("Cancelar")};
    r.defaultButton = 0;
    r.cancelButton = 1;
    const DialogAnswer a = DialogService::perguntar(r);
    return a.button == 0 ? a.text : QString();
}

QString DialogService::abrirArquivo(const QString &title, const QString &start, const QString &filter)
{
    return arquivoOuPasta(DialogRequest::Kind::OpenFile, title, start, filter, {});
}

QString DialogService::salvarArquivo(const QString &title, const QString &start, const QString &filter,
                                     const QString &defaultSuffix)
{
    return arquivoOuPasta(DialogRequest::Kind::SaveFile, title, start, filter, defaultSuffix);
}

QString DialogService::pasta(const QString &title, const QString &start)
{
    return arquivoOuPasta(DialogRequest::Kind::Folder, title, start, {}, {});
}

// Free-function form of mensagem that keeps the service's default button.
int DialogoMensagem(const QString &mensagem, const QString &legenda, TipoMensagem tipo, BotoesMensagem botoes)
{
    return DialogService::mensagem(mensagem, legenda, tipo, botoes);
}

// ---------------------------------------------------------------------------------------------------

DialogRecorder::DialogRecorder()
{
    // Keeps the previous answerer for the destructor. With an empty script it accepts the
    // defaults: the initial text, the initial item, or the default button clamped from -1 to 0. A
    // scripted entry with a null caption is returned as is. Otherwise the button with that caption
    // is clicked, and a missing caption warns and clicks -1, which mensagem reads as mrCancel.
    m_previous = DialogService::setAnswerer([this](const DialogRequest &request) {
        m_requests.append(request);
        if (m_script.isEmpty()) {
            if (request.kind == DialogRequest::Kind::Input)
                return DialogAnswer::digitar(request.initialText);
            if (request.kind == DialogRequest::Kind::Choice)
                return DialogAnswer::escolher(request.initialItem);
            return DialogAnswer::clicar(qMax(0, request.defaultButton));
        }
        // Each request consumes one script entry in order, whether or not the entry fits that
        // dialog.
        const Scripted s = m_script.takeFirst();
        if (s.caption.isNull())
            return s.answer;
        const int index = request.indexOf(s.caption);
        if (index < 0)
            qWarning("DialogRecorder: no button \"%s\" in \"%s\"", qPrintable(s.caption),
                     qPrintable(request.text));
        return DialogAnswer::clicar(index);
    });
}

// Nested recorders restore correctly only when destroyed in reverse order of creation, since each
// one holds the answerer that was installed before it.
DialogRecorder::~DialogRecorder()
{
    DialogService::setAnswerer(std::move(m_previous));
}

void DialogRecorder::responder(const DialogAnswer &answer)
{
    // The null QString marks a ready answer. clicar stores a caption instead, which the answerer
    // matches against the request's buttons.
    m_script.append({answer, QString()});
}

void DialogRecorder::clicar(const QString &caption)
{
    m_script.append({DialogAnswer(), caption});
}

// Lists the texts of all recorded requests, in the order they were asked.
QStringList DialogRecorder::texts() const
{
    QStringList result;
    for (const DialogRequest &r : m_requests)
        result.append(r.text);
    return result;
}
