#pragma once
// The program's application object. Every exception thrown in an event handler is caught here, once,
// and handed to the installed handler (the error handler); a silent abort shows nothing.

#include <QApplication>

#include <exception>
#include <functional>

class Aplicacao : public QApplication
{
    Q_OBJECT

public:
    using TratadorExcecao = std::function<void(QObject *sender, const std::exception &error)>;

    Aplicacao(int &argc, char **argv);
    ~Aplicacao() override;

    bool notify(QObject *receiver, QEvent *event) override;

    // Delivers an event through the application's normal path and hands any exception to the handler.
    static bool entregar(QObject *receiver, QEvent *event);

    // The application's exception handler; an empty one restores the default (a plain message box).
    static void setTratadorExcecao(TratadorExcecao tratador);
    static bool temTratadorExcecao();
    // Hands an error to the handler: on the window thread at once, from another thread queued to it.
    static void tratarExcecao(QObject *sender, std::exception_ptr error);

    // Asks the program to end with this exit code: once the event being delivered is done, every running
    // event loop returns (and one started afterwards returns at once).
    static void terminar(int codigo = 0);
    static bool terminado();
    // Runs the message loop unless the program was already told to end.
    static int executar();
    // For tests.
    static void reiniciarTermino();
};
