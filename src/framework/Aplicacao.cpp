/*
 * Routes exceptions thrown while Qt delivers events, or passed in from any thread, to one
 * installed handler, or to an error dialog when none is installed. It also lets the program ask
 * the event loops to end. notify wraps every delivery in entregar, which catches and reports
 * errors and then checks for an end request. terminar only sets the shared flags, and the exit
 * happens once the next event has been delivered. reiniciarTermino clears those flags so that
 * executar can run a loop again.
 */
#include "framework/Aplicacao.h"

#include "Comum/ErroDetalhado.h"
#include "framework/DialogService.h"

#include <QPointer>
#include <QThread>

namespace {

// A function-local static, so the setter and every reader share one handler object.
Aplicacao::TratadorExcecao &tratadorInstalado()
{
    static Aplicacao::TratadorExcecao tratador;
    return tratador;
}

bool g_terminado = false;
// Set once QCoreApplication::exit has been called for the current request, so exit is not repeated
// after every later event.
bool g_lacosEncerrados = false;
int g_codigoSaida = 0;

// Once told to end, the loops end after the event being delivered (so the handler's windows are seen).
void encerrarLacosSePedido()
{
    if (g_terminado && !g_lacosEncerrados) {
        g_lacosEncerrados = true;
        QCoreApplication::exit(g_codigoSaida);
    }
}

QString mensagemDe(const std::exception &error)
{
    if (const auto *e = dynamic_cast<const Exception *>(&error))
        return e->message();
    return QString::fromUtf8(error.what());
}

void entregarAoTratador(QObject *sender, std::exception_ptr error)
{
    try {
        // Rethrowing lets the catch clauses sort the error by type; EAbortSilencioso is dropped
        // without any message.
        std::rethrow_exception(error);
    } catch (const EAbortSilencioso &) {
        // the user already said no: nothing to show
    } catch (const std::exception &e) {
        if (tratadorInstalado()) {
            tratadorInstalado()(sender, e);
        } else {
            const QString mensagem = mensagemDe(e);
            // An empty message shows no dialog.
            if (!mensagem.isEmpty()) {
                // A driver's own text stays behind "details".
                DialogRequest r;
                r.kind = DialogRequest::Kind::Message;
                r.tipo = TipoMensagem::Erro;
                r.title = QApplication::applicationName();
                r.text = mensagem;
                r.detail = DetalheDoErro(e);
                r.buttons = {DialogService::legenda(mrOk)};
                r.results = {mrOk};
                r.defaultButton = 0;
                r.cancelButton = 0;
                DialogService::perguntar(r);
            }
        }
    } catch (...) {
        // Exceptions not derived from std::exception reach the handler as a generic Exception.
        const Exception desconhecido(QStringLiteral("Erro inesperado no processamento."));
        if (tratadorInstalado())
            tratadorInstalado()(sender, desconhecido);
        else
            DialogService::mensagem(desconhecido.message(), QApplication::applicationName(),
                                    TipoMensagem::Erro);
    }
}

} // namespace

Aplicacao::Aplicacao(int &argc, char **argv) : QApplication(argc, argv)
{}

Aplicacao::~Aplicacao() = default;

bool Aplicacao::notify(QObject *receiver, QEvent *event)
{
    return entregar(receiver, event);
}

bool Aplicacao::entregar(QObject *receiver, QEvent *event)
{
    // The base QApplication::notify does the delivery; the catch around it keeps an exception from
    // leaving notify.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    bool resultado = false;
    try {
        resultado = app->QApplication::notify(receiver, event);
    } catch (...) {
        // The handler must not throw either; whatever it lets through is dropped here.
        try {
            entregarAoTratador(receiver, std::current_exception());
        } catch (...) {
        }
    }
    // Checked after every delivery, whether it threw or not, so a terminar called inside a handler
    // takes effect once that event is done.
    encerrarLacosSePedido();
    return resultado;
}

void Aplicacao::setTratadorExcecao(TratadorExcecao tratador)
{
    tratadorInstalado() = std::move(tratador);
}

bool Aplicacao::temTratadorExcecao()
{
    return bool(tratadorInstalado());
}

void Aplicacao::tratarExcecao(QObject *sender, std::exception_ptr error)
{
    QCoreApplication *app = QCoreApplication::instance();
    // With no application, or on its thread, the error is reported at once.
    if (!app || QThread::currentThread() == app->thread()) {
        entregarAoTratador(sender, error);
        return;
    }
    // The sender may be deleted before the queued call runs; the QPointer then yields null.
    QPointer<QObject> remetente(sender);
    QMetaObject::invokeMethod(
        app,
        [remetente, error] {
            try {
                entregarAoTratador(remetente.data(), error);
            } catch (...) {
            }
        },
        Qt::QueuedConnection);
}

void Aplicacao::terminar(int codigo)
{
    g_terminado = true;
    g_codigoSaida = codigo;
}

bool Aplicacao::terminado()
{
    return g_terminado;
}

int Aplicacao::executar()
{
    // An end requested before the loop starts returns its code without running the loop.
    if (g_terminado)
        return g_codigoSaida;
    const int codigo = QApplication::exec();
    // The code given to terminar wins over the one exec returns.
    return g_terminado ? g_codigoSaida : codigo;
}

void Aplicacao::reiniciarTermino()
{
    g_terminado = false;
    g_lacosEncerrados = false;
    g_codigoSaida = 0;
}
