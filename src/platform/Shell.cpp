#include "platform/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace platform {

namespace {

Shell::Iniciador &iniciadorAtual()
{
    static Shell::Iniciador iniciador;
    return iniciador;
}

bool ehEndereco(const QString &arquivo)
{
    const QUrl url(arquivo, QUrl::StrictMode);
    return url.isValid() && url.scheme().size() > 1 && !url.host().isEmpty();
}

} // namespace

bool Shell::iniciar(const QString &programa, const QStringList &argumentos, const QString &pasta, qint64 *pid)
{
    if (iniciadorAtual())
        return iniciadorAtual()(programa, argumentos, pasta);
    QProcess processo;
    processo.setProgram(programa);
    processo.setArguments(argumentos);
    if (!pasta.isEmpty())
        processo.setWorkingDirectory(pasta);
    return processo.startDetached(pid);
}

int Shell::executar(const QString &arquivo, const QString &parametros, const QString &pasta, int modoExibicao)
{
    Q_UNUSED(modoExibicao)
    if (arquivo.isEmpty())
        return ArquivoNaoEncontrado;
    if (!pasta.isEmpty() && !QFileInfo(pasta).isDir())
        return CaminhoNaoEncontrado;

    const QStringList argumentos = QProcess::splitCommand(parametros);
    if (ehEndereco(arquivo))
        return iniciar(QStringLiteral("xdg-open"), {arquivo}, pasta) ? Sucesso : SemAssociacao;

    QFileInfo info(arquivo);
    if (info.isRelative() && !pasta.isEmpty())
        info.setFile(QDir(pasta).filePath(arquivo));
    QString programa;
    if (info.exists()) {
        programa = info.absoluteFilePath();
    } else if (!arquivo.contains(QLatin1Char('/')) && !arquivo.contains(QLatin1Char('\\'))) {
        // a bare program name is looked up on the search path, as the shell does
        programa = QStandardPaths::findExecutable(arquivo);
        if (programa.isEmpty())
            return ArquivoNaoEncontrado;
    } else {
        return ArquivoNaoEncontrado;
    }

    QFileInfo destino(programa);
    if (destino.isFile() && destino.isExecutable())
        return iniciar(programa, argumentos, pasta) ? Sucesso : AcessoNegado;
    if (!destino.isReadable())
        return AcessoNegado;
    return iniciar(QStringLiteral("xdg-open"), {programa}, pasta) ? Sucesso : SemAssociacao;
}

void Shell::setIniciador(Iniciador iniciador)
{
    iniciadorAtual() = std::move(iniciador);
}

} // namespace platform
