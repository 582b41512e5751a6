/*
 * Installs a database by running T-SQL scripts through a BatchExecutor. manifest gives the ordered
 * script list, splitBatches cuts each script text at GO lines into batches that remember their
 * first line, and runText sends each batch to the executor as many times as its GO count says.
 * install first checks that every listed file exists. Then, in one transaction, it fills the
 * #Instalacao table from m_settings, runs the scripts in order and commits, rolling back on any
 * exception.
 */
#include "db/ScriptRunner.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace db {

QVector<ScriptBatch> ScriptRunner::splitBatches(const QString &script)
{
    // Matches a line holding only GO in any letter case, optionally followed by a repeat count and
    // a trailing -- comment; capture 1 is the count, so "GO 3" gives repeat 3 and "go -- end"
    // gives 1.
    static const QRegularExpression goLine(QStringLiteral("^\\s*GO(?:\\s+(\\d+))?\\s*(?:--.*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    QVector<ScriptBatch> out;
    const QStringList lines = script.split(QLatin1Char('\n'));
    ScriptBatch current;
    current.firstLine = 1;
    QStringList body;
    bool inComment = false;
    // Only batches with non-blank text are kept, so consecutive GO lines or a final GO add no
    // empty batch; body is cleared either way.
    auto flush = [&](int repeat) {
        const QString text = body.join(QLatin1Char('\n'));
        if (!text.trimmed().isEmpty()) {
            current.text = text;
            current.repeat = repeat;
            out.append(current);
        }
        body.clear();
    };
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!inComment) {
            const auto m = goLine.match(line);
            if (m.hasMatch()) {
                flush(m.captured(1).isEmpty() ? 1 : m.captured(1).toInt());
                current = ScriptBatch();
                // The GO sits on line i + 1 counting from 1, so the next batch starts at i + 2: a
                // GO on the fifth line gives firstLine 6.
                current.firstLine = i + 2;
                continue;
            }
        }
        // Track block comments so that a GO inside one stays text.
        for (int k = 0; k + 1 < line.size(); ++k) {
            if (!inComment && line[k] == QLatin1Char('-') && line[k + 1] == QLatin1Char('-'))
                break;
            if (!inComment && line[k] == QLatin1Char('/') && line[k + 1] == QLatin1Char('*')) {
                inComment = true;
                ++k;
            } else if (inComment && line[k] == QLatin1Char('*') && line[k + 1] == QLatin1Char('/')) {
                inComment = false;
                ++k;
            }
        }
        if (body.isEmpty() && line.trimmed().isEmpty() && out.isEmpty() == false) {
            // keep line numbers right: leading blank lines still count
        }
        body << line;
    }
    flush(1);
    return out;
}

QStringList ScriptRunner::manifest(const QString &databaseDir, bool demo)
{
    QFile f(QDir(databaseDir).filePath(QStringLiteral("manifest.txt")));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw ScriptError(QStringLiteral("Não foi possível ler o manifesto %1.").arg(f.fileName()));
    QStringList scripts;
    bool inDemo = false;
    for (const QString &raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        QString line = raw;
        const int hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line = line.left(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        // Every entry after the [demo] line belongs to the demo section and is kept only when demo
        // is true.
        if (line.compare(QLatin1String("[demo]"), Qt::CaseInsensitive) == 0) {
            inDemo = true;
            continue;
        }
        if (inDemo && !demo)
            continue;
        scripts << line;
    }
    return scripts;
}

void ScriptRunner::runText(const QString &text, const QString &name)
{
    for (const ScriptBatch &b : splitBatches(text)) {
        for (int r = 0; r < b.repeat; ++r) {
            try {
                m_executor.executeBatch(b.text);
            } catch (const BatchError &e) {
                const int line = b.firstLine + std::max(e.line(), 1) - 1;
                throw ScriptError(QStringLiteral("%1, linha %2: %3").arg(name).arg(line).arg(e.message()));
            }
        }
    }
}

void ScriptRunner::runScript(const QString &path, const QString &name)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ScriptError(QStringLiteral("Não foi possível ler o script %1.").arg(path));
    QString text = QString::fromUtf8(f.readAll());
    // A UTF-8 byte order mark would otherwise become part of the first batch's text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    runText(text, name);
}

void ScriptRunner::install(const QString &databaseDir, bool demo)
{
    const QStringList scripts = manifest(databaseDir, demo);
    // Every file is checked before the transaction starts, so a missing script fails before
    // anything runs on the connection.
    for (const QString &s : scripts)
        if (!QFile::exists(QDir(databaseDir).filePath(s)))
            throw ScriptError(QStringLiteral("O script %1 do manifesto não existe.").arg(s));
    m_executor.beginTransaction();
    try {
        try {
            m_executor.executeBatch(
                QStringLiteral("CREATE TABLE #Instalacao (Nome VARCHAR(50) NOT NULL PRIMARY KEY, "
                               "Valor NVARCHAR(400) NULL)"));
            for (const auto &setting : m_settings)
                m_executor.executeBatch(QStringLiteral("INSERT INTO #Instalacao (Nome, Valor) VALUES (?, ?)"),
                                        {setting.first, setting.second});
        } catch (const BatchError &e) {
            throw ScriptError(QStringLiteral("Preparação da instalação: %1").arg(e.message()));
        }
        for (const QString &s : scripts)
            runScript(QDir(databaseDir).filePath(s), s);
        m_executor.executeBatch(QStringLiteral("DROP TABLE #Instalacao"));
        m_executor.commitTransaction();
    } catch (...) {
        // Rollback errors are swallowed so that the original exception, not the rollback's,
        // reaches the caller.
        try {
            m_executor.rollbackTransaction();
        } catch (...) {
        }
        throw;
    }
}

} // namespace db
