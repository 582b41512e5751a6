#include "platform/SystemTextPrinter.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

namespace {

QString &programaAtual()
{
    static QString programa;
    return programa;
}

constexpr int EsperaMs = 30000;

} // namespace

void SystemTextPrinter::setProgram(const QString &program)
{
    programaAtual() = program;
}

QString SystemTextPrinter::program()
{
    return programaAtual().isEmpty() ? QStringLiteral("lp") : programaAtual();
}

bool SystemTextPrinter::print(const QString &file, const QString &printer, QString *error, QString *output)
{
    const auto falha = [error](const QString &motivo) {
        if (error)
            *error = motivo;
        return false;
    };
    if (!QFileInfo(file).isFile())
        return falha(QStringLiteral("O arquivo %1 não existe.").arg(file));
    QString programa = program();
    if (!programa.contains(QLatin1Char('/'))) {
        const QString encontrado = QStandardPaths::findExecutable(programa);
        if (encontrado.isEmpty())
            return falha(QStringLiteral("O programa de impressão \"%1\" não está instalado.").arg(programa));
        programa = encontrado;
    }
    QStringList argumentos;
    if (!printer.trimmed().isEmpty())
        argumentos << QStringLiteral("-d") << printer.trimmed();
    // "--" keeps a file name that starts with "-" from being read as an option.
    argumentos << QStringLiteral("--") << file;

    QProcess processo;
    processo.setProgram(programa);
    processo.setArguments(argumentos);
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start();
    if (!processo.waitForStarted(EsperaMs))
        return falha(
            QStringLiteral("Não foi possível iniciar o programa de impressão \"%1\".").arg(programa));
    if (!processo.waitForFinished(EsperaMs)) {
        processo.kill();
        processo.waitForFinished(1000);
        return falha(QStringLiteral("O programa de impressão não respondeu."));
    }
    const QString saida = QString::fromLocal8Bit(processo.readAll()).trimmed();
    if (output)
        *output = saida;
    if (processo.exitStatus() != QProcess::NormalExit || processo.exitCode() != 0) {
        if (printer.trimmed().isEmpty())
            return falha(QStringLiteral("O sistema recusou a impressão."));
        return falha(
            QStringLiteral("O sistema recusou a impressão na impressora \"%1\".").arg(printer.trimmed()));
    }
    return true;
}

} // namespace platform
