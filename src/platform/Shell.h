#pragma once
// Starting other programs and opening files, with exactly the arguments given.

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

class Shell
{
public:
    // Result codes of executar(): above 32 means started.
    static constexpr int Sucesso = 42;
    static constexpr int ArquivoNaoEncontrado = 2;
    static constexpr int CaminhoNaoEncontrado = 3;
    static constexpr int AcessoNegado = 5;
    static constexpr int SemAssociacao = 31;

    // Starts a program detached with exactly these arguments; false when it could not be started.
    static bool iniciar(const QString &programa, const QStringList &argumentos,
                        const QString &pasta = QString(), qint64 *pid = nullptr);

    // Opens a file as the desktop would: a program is started with the parameters (split like a
    // command line), anything else (document, folder, address) goes to the desktop's opener.
    // `modoExibicao` is the window state asked for (kept for callers; the desktop decides).
    static int executar(const QString &arquivo, const QString &parametros, const QString &pasta,
                        int modoExibicao = 1);

    // Tests replace the starting of programs; an empty function restores it.
    using Iniciador =
        std::function<bool(const QString &programa, const QStringList &argumentos, const QString &pasta)>;
    static void setIniciador(Iniciador iniciador);
};

} // namespace platform
