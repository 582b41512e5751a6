#pragma once
// Runs valtrix-db (built next to the tests) as a separate process and keeps what it printed.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace tooltest {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

inline QString tool()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/valtrix-db");
}

// The environment of the tests without the settings a developer's shell may hold.
inline QProcessEnvironment cleanEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"VALTRIX_DB_LOGIN", "VALTRIX_DB_SENHA", "VALTRIX_SENHA_REQUISITANTE"})
        env.remove(QString::fromLatin1(name));
    return env;
}

inline Run run(const QString &program, const QStringList &args, const QByteArray &input = QByteArray(),
               const QProcessEnvironment &env = cleanEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForStarted();
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(300000);
    Run r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline Run run(const QStringList &args, const QByteArray &input = QByteArray(),
               const QProcessEnvironment &env = cleanEnvironment())
{
    return run(tool(), args, input, env);
}

inline void writeFile(const QString &path, const QByteArray &contents)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(contents);
}

} // namespace tooltest
