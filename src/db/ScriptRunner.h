#pragma once
// Installs the T-SQL scripts of database/ on a connection, the same way for the embedded engine and
// for a real server: the manifest gives the order, scripts split at GO lines as sqlcmd does.

#include "db/BatchExecutor.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <stdexcept>

namespace db {

struct ScriptBatch
{
    QString text;
    int firstLine = 1; // line of the script where the batch starts
    int repeat = 1;    // "GO n"
};

// A failed installation step, with the script and the line in its message.
class ScriptError : public std::exception
{
public:
    explicit ScriptError(const QString &message) : m_message(message), m_utf8(message.toUtf8()) {}
    const char *what() const noexcept override { return m_utf8.constData(); }
    const QString &message() const { return m_message; }

private:
    QString m_message;
    QByteArray m_utf8;
};

class ScriptRunner
{
public:
    explicit ScriptRunner(BatchExecutor &executor) : m_executor(executor) {}

    // Splits a script into batches at lines holding only GO (optionally "GO n"), outside block comments.
    static QVector<ScriptBatch> splitBatches(const QString &script);
    // The scripts of the manifest, relative to the database folder; the [demo] section only with demo.
    static QStringList manifest(const QString &databaseDir, bool demo);

    // Installation settings handed to the scripts in #Instalacao (name, value).
    void setSettings(const QVector<QPair<QString, QString>> &settings) { m_settings = settings; }

    // Creates #Instalacao, then runs every script of the manifest, all in one transaction: on the first
    // failing batch everything is rolled back and ScriptError names the script and the line.
    void install(const QString &databaseDir, bool demo);
    // Runs one script file (name used in messages).
    void runScript(const QString &path, const QString &name);
    // Runs a script text.
    void runText(const QString &text, const QString &name);

private:
    BatchExecutor &m_executor;
    QVector<QPair<QString, QString>> m_settings;
};

} // namespace db
