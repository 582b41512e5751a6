#pragma once
// Every message box, confirmation, input box, list choice and file dialog of the program goes through
// here. The real answerer shows a modal window; tests install a DialogAnswerer that records each
// request (kind, title, exact text, buttons) and answers from a script, so no test ever blocks.

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;

class QWidget;

// The kind of a message (its icon).
enum class TipoMensagem { Aviso, Erro, Informacao, Confirmacao, Personalizada };

// Results of the standard dialogs, numbered as the program always numbered them.
enum ResultadoModal : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

// The buttons of a standard dialog; they are shown in this order, left to right.
enum BotaoMensagem : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
};
Q_DECLARE_FLAGS(BotoesMensagem, BotaoMensagem)
Q_DECLARE_OPERATORS_FOR_FLAGS(BotoesMensagem)

// One request to the user, as the answerer sees it.
struct DialogRequest
{
    enum class Kind {
        Message,  // standard message box: buttons carry modal results
        Custom,   // the program's dialog with free button captions
        Input,    // input box; buttons "OK", "Cancelar"
        Choice,   // choice from a list; buttons "OK", "Cancelar"
        OpenFile, // file to open
        SaveFile, // file to save
        Folder,   // folder
        Window,   // a window of the program shown modally (`window` names it)
    };

    Kind kind = Kind::Message;
    TipoMensagem tipo = TipoMensagem::Informacao; // Message and Custom: the icon
    QString title;
    QString text;            // the message, or the prompt of an input box or list
    QStringList buttons;     // captions as shown, left to right
    QList<int> results;      // Message: the modal result of each button
    int defaultButton = -1;  // index into buttons
    int cancelButton = -1;   // index into buttons; answers Escape
    bool focusPanel = false; // Custom: the text panel takes the focus instead of a button
    bool multiLine = false;  // Input: a multi-line box
    QString initialText;     // Input: the text already in the box; files: start folder or file name
    QStringList items;       // Choice: the texts of the list
    int initialItem = -1;    // Choice: the preselected item
    QString filter;          // files: "Descrição (*.ext)" entries separated by ";;"
    QString defaultSuffix;   // SaveFile: added when the typed name has none
    QString window;          // Window: the objectName of the window
    QString detail;          // Window: a second text (the error window's details)

    // The modal result of button `index` (Message), or mrNone.
    int resultOf(int index) const { return results.value(index, mrNone); }
    // The index of the button with this caption, or -1.
    int indexOf(const QString &caption) const { return buttons.indexOf(caption); }
};

// What the user did.
struct DialogAnswer
{
    int button = -1; // index into DialogRequest::buttons; -1: closed without a button
    QString text;    // Input: the typed text; files and folder: the chosen path
    int item = -1;   // Choice: the chosen item

    static DialogAnswer clicar(int index)
    {
        DialogAnswer a;
        a.button = index;
        return a;
    }
    static DialogAnswer fechar() { return {}; }
    static DialogAnswer digitar(const QString &text)
    {
        DialogAnswer a;
        a.button = 0;
        a.text = text;
        return a;
    }
    static DialogAnswer escolher(int item)
    {
        DialogAnswer a;
        a.button = 0;
        a.item = item;
        return a;
    }
    static DialogAnswer arquivo(const QString &path) { return digitar(path); }
};

using DialogAnswerer = std::function<DialogAnswer(const DialogRequest &)>;

class DialogService
{
public:
    // Standard message box with the Portuguese captions; returns the modal result of the button
    // (mrCancel when closed without one). No buttons means "Ok".
    static int mensagem(const QString &text, const QString &title, TipoMensagem tipo,
                        BotoesMensagem botoes = mbOK, int botaoPadrao = mrNone);
    static void aviso(const QString &text, const QString &title);
    static void erro(const QString &text, const QString &title);
    static void informacao(const QString &text, const QString &title);
    // "Sim" / "Não"; true on "Sim".
    static bool confirmar(const QString &text,
                          const QString &title = QStringLiteral("Mensagem de confirmação"));

    // The dialog with free button captions. Icon kinds: 0 warning, 1 error, 2 information,
    // 3 question, 4 none. Returns the chosen button's number, or -1 when closed without one.
    static int personalizada(const QString &caption, const QString &text, int tipoIcone, bool focarPainel,
                             int botaoPadrao, int botaoCancelar, const QStringList &botoes);

    // Input box; false when cancelled. `text` holds the initial text and receives the typed one.
    static bool entrada(const QString &title, const QString &prompt, QString &text, bool multiLinha = false);

    // Choice from a list; the chosen index, or -1 when cancelled.
    static int escolha(const QString &title, const QString &prompt, const QStringList &items,
                       int initialItem = -1);

    // File and folder dialogs; an empty text when cancelled.
    static QString abrirArquivo(const QString &title, const QString &start, const QString &filter);
    static QString salvarArquivo(const QString &title, const QString &start, const QString &filter,
                                 const QString &defaultSuffix = QString());
    static QString pasta(const QString &title, const QString &start);

    // Sends a request to the installed answerer (or to the real windows).
    static DialogAnswer perguntar(const DialogRequest &request);
    // For a window of the program: the answerer gets the request; without one the window is shown.
    static DialogAnswer perguntar(const DialogRequest &request, const std::function<DialogAnswer()> &janela);
    // Runs a window of the program modally and returns its result (QDialog::Accepted or Rejected).
    // An installed answerer gets a Window request (the window's name and title filled in) in place
    // of the run and works the live window, whose own buttons decide the result.
    static int executarJanela(QDialog *janela, DialogRequest pedido = DialogRequest());
    // True while tests answer in place of the user.
    static bool respondedorInstalado();

    // Installs an answerer; an empty one restores the real windows. Returns the previous one.
    static DialogAnswerer setAnswerer(DialogAnswerer answerer);

    // The Portuguese caption of a modal result ("Sim", "Não p/todos" ...).
    static QString legenda(int resultadoModal);
};

// The standard message dialog of the utilities: message, window caption, kind and buttons; returns
// the modal result of the chosen button.
int DialogoMensagem(const QString &mensagem, const QString &legenda, TipoMensagem tipo,
                    BotoesMensagem botoes);

// For tests: while alive, answers every dialog from a script and records every request.
// Requests without a scripted answer get the default button (or OK with the initial text).
class DialogRecorder
{
public:
    DialogRecorder();
    ~DialogRecorder();
    DialogRecorder(const DialogRecorder &) = delete;
    DialogRecorder &operator=(const DialogRecorder &) = delete;

    // Scripted answers, used in order.
    void responder(const DialogAnswer &answer);
    // Clicks the button with this caption ("Sim", "Não", "Continuar" ...).
    void clicar(const QString &caption);
    void digitar(const QString &text) { responder(DialogAnswer::digitar(text)); }
    void cancelar() { responder(DialogAnswer::fechar()); }

    const QList<DialogRequest> &requests() const { return m_requests; }
    const DialogRequest &last() const { return m_requests.constLast(); }
    int count() const { return int(m_requests.size()); }
    // The texts shown, in order.
    QStringList texts() const;
    void clear() { m_requests.clear(); }

private:
    struct Scripted
    {
        DialogAnswer answer;
        QString caption; // when set: click the button with this caption
    };
    QList<Scripted> m_script;
    QList<DialogRequest> m_requests;
    DialogAnswerer m_previous;
};
