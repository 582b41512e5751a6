#pragma once
// The application's error handler: rolls back a pending transaction, turns the common server messages
// into Portuguese sentences and shows the error window. Also the program's small dialogs.

#include "widgets/Controles.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <functional>

class QAbstractItemModel;
class QWidget;

class TTratamentoErro : public QObject
{
    Q_OBJECT

public:
    explicit TTratamentoErro(QObject *parent = nullptr);
    ~TTratamentoErro() override;

    // The handler operation: never raises, always ends with the error window.
    void TratarExcecao(QObject *sender, const std::exception &error);
    // `detalhe` goes to the error window's details; a driver text that is translated goes there too.
    void TratarMensagem(const QString &mensagem, const QString &detalhe = QString());

    // The text shown for an error message; `conexaoPerdida` tells that the connection is gone.
    QString TraduzirMensagem(const QString &mensagem, bool *conexaoPerdida = nullptr);

    // Module-specific adjustment of a message no rule translated.
    virtual void TratarMensagemModulo(QString &mensagem) = 0;

    // Makes TratarExcecao the application's exception handler (until this object is freed).
    void Instalar();

    // What rolls back a pending transaction; the connection installs it when it is created.
    static void setDesfazerTransacaoPendente(std::function<void()> desfazer);
    // What ends the program after a lost connection (by default the application is told to end).
    static void setEncerrarPrograma(std::function<void()> encerrar);

    static const QString MensagemConexaoPerdida;
};

// What kind of failure a driver reports when a database cannot be reached, opened or logged into.
enum class TFalhaConexao { Nenhuma, Rede, Tempo, Login, BancoDados, Driver };

// Classifies a driver's text (and, when known, its SQLSTATE and native error number).
TFalhaConexao ClassificarFalhaConexao(const QString &mensagem, const QString &sqlState = QString(),
                                      int erroNativo = 0);
// The Portuguese sentence for such a failure without naming server or database; empty when the text
// is none of these.
QString TraduzirFalhaConexao(const QString &mensagem);

class TTratamentoErroModuloAtual : public TTratamentoErro
{
    Q_OBJECT

public:
    using TTratamentoErro::TTratamentoErro;
    void TratarMensagemModulo(QString &mensagem) override;
};

enum class TipoMensagem;

// A standard message box whose detail (a driver's own text) is shown only on request: "Sim" and
// "Não" when it asks, otherwise "Ok". Returns the modal result of the button, mrCancel when closed.
int MensagemDetalhada(const QString &texto, const QString &titulo, TipoMensagem tipo, bool pergunta,
                      const QString &detalhe);

// The message dialog with free button captions. Icon kinds: 0 warning, 1 error, 2 information,
// 3 question, 4 none. Returns the number of the chosen button, or -1 when closed without one.
int MensagemPersonalizada(const QString &caption, const QString &texto, int tipoIcone, bool focarPainel,
                          int botaoPadrao, int botaoCancelar, const QStringList &botoes);

// A multi-line input box; the typed text on OK, empty otherwise.
QString EntradaTexto(const QString &caption, const QString &prompt, const QString &textoInicial);

// Choice of one row of a model: shows the display column, returns the key column's value of the
// chosen row (an invalid QVariant when cancelled). The row whose key equals `chaveAtual` is preselected.
QVariant EntradaLista(const QString &caption, const QString &prompt, const QAbstractItemModel *model,
                      int colunaExibicao, int colunaChave, const QVariant &chaveAtual = QVariant());

// The program's folder with a trailing separator.
QString PastaPrograma();

// Opens a file (a program, a document, an address) with parameters; returns the shell's result code
// (above 32 on success).
int Executar(const QString &arquivo, const QString &parametros, const QString &pasta, int modoExibicao = 1);
