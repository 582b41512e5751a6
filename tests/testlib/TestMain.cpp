#include "TestMain.h"

#include "platform/AppContext.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace testlib {

namespace {

struct Entry
{
    const char *name;
    Factory factory;
};

std::vector<Entry> &registry()
{
    static std::vector<Entry> entries;
    return entries;
}

} // namespace

int registerTest(const char *name, Factory factory)
{
    registry().push_back({name, std::move(factory)});
    return static_cast<int>(registry().size());
}

QString databaseDir()
{
    const QByteArray env = qgetenv("VALTRIX_DATABASE_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
#ifdef VALTRIX_DATABASE_DIR
    return QStringLiteral(VALTRIX_DATABASE_DIR);
#else
    return QDir::current().absoluteFilePath(QStringLiteral("database"));
#endif
}

QString salvarCaptura(const QPixmap &imagem, const QString &nome)
{
    static QTemporaryDir temporaria(QDir::temp().filePath(QStringLiteral("valtrix-capturas-XXXXXX")));
    QString pasta = qEnvironmentVariable("VALTRIX_SCREENSHOTS");
    if (pasta.isEmpty())
        pasta = temporaria.path();
    if (pasta.isEmpty() || !QDir().mkpath(pasta))
        return {};
    const QString caminho = QDir(pasta).filePath(nome);
    return imagem.save(caminho) ? caminho : QString();
}

} // namespace testlib

int main(int argc, char **argv)
{
    // Tests never need a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // "-class Name" picks one class, "-except A,B" leaves classes out; the remaining arguments go to
    // QTest (test function names, -v2 ...).
    QStringList args = app.arguments();
    QString onlyClass;
    const qsizetype classArg = args.indexOf(QStringLiteral("-class"));
    if (classArg > 0 && classArg + 1 < args.size()) {
        onlyClass = args.at(classArg + 1);
        args.remove(classArg, 2);
    }
    QStringList except;
    const qsizetype exceptArg = args.indexOf(QStringLiteral("-except"));
    if (exceptArg > 0 && exceptArg + 1 < args.size()) {
        except = args.at(exceptArg + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        args.remove(exceptArg, 2);
    }

    int failed = 0;
    int ran = 0;
    for (const auto &entry : testlib::registry()) {
        if (!onlyClass.isEmpty() && onlyClass != QLatin1String(entry.name))
            continue;
        if (except.contains(QLatin1String(entry.name)))
            continue;
        // The program's folder (ORBE.INI, Conexao.xml, window positions) is a fresh temporary one for
        // every class, unless the class sets its own.
        QTemporaryDir pastaPrograma;
        platform::AppContext::setProgramFolder(pastaPrograma.path());
        std::unique_ptr<QObject> test = entry.factory();
        failed += QTest::qExec(test.get(), args);
        ++ran;
    }
    if (ran == 0 && !onlyClass.isEmpty()) {
        std::fprintf(stderr, "No test class named %s\n", qPrintable(onlyClass));
        return 1;
    }
    return failed == 0 ? 0 : 1;
}
