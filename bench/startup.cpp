// Start-up of the program to its login window, headless, without the splash screen's pauses: a child
// process (this program with --inicio) runs the program's own start-up on a demo installation and
// says when the login window shows; the figure is the best wall time from starting the process.

#include "Bench.h"
#include "framework/Aplicacao.h"
#include "platform/AppContext.h"
#include "shell/FLogin.h"
#include "shell/FSplash.h"
#include "shell/UInicializacao.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

namespace bench {

int startupChild(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Aplicacao app(argc, argv);
    platform::AppContext::setProgramFolder(QString::fromLocal8Bit(argv[2]) + QLatin1Char('/'));
    platform::AppContext::setArguments({QStringLiteral("valtrix")});
    TFrmSplash::setEspera(0);
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && qobject_cast<TFrmLogin *>(w)) {
                std::printf("login\n");
                std::fflush(stdout);
                std::_Exit(0);
            }
    });
    vigia.start(1);
    return Inicializacao::Executar();
}

namespace {

void startup(Context &context)
{
    const QString pasta = QDir(context.tempDir).filePath(QStringLiteral("inicio"));
    QDir().mkpath(pasta);
    const QString banco = QDir(pasta).filePath(QStringLiteral("escola.db"));
    const QString ferramenta = QDir(context.binDir).filePath(QStringLiteral("valtrix-db"));
    for (const QStringList &args :
         {QStringList{QStringLiteral("create"), banco, QStringLiteral("--demo"), QStringLiteral("--database-dir"),
                      context.databaseDir},
          QStringList{QStringLiteral("conexao"), banco, QStringLiteral("--arquivo"),
                      QDir(pasta).filePath(QStringLiteral("Conexao.xml"))}}) {
        QProcess p;
        p.start(ferramenta, args);
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            throw std::runtime_error("start-up: valtrix-db " + args.first().toStdString() + " failed");
    }
    const QString self = QCoreApplication::applicationFilePath();
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < 5; ++i) {
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(self, {QStringLiteral("--inicio"), pasta});
        if (!p.waitForFinished(60000) || !p.readAllStandardOutput().startsWith("login"))
            throw std::runtime_error("start-up: the login window did not show");
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    context.add({QStringLiteral("start-up to the login window"), best, std::numeric_limits<double>::quiet_NaN(),
                 QStringLiteral("ms"), 0, 250,
                 QStringLiteral("process start to the login window shown, splash pauses left out, offscreen")});
}

const Register registered(90, "startup", startup);

} // namespace

} // namespace bench
