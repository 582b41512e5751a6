#pragma once
// Table-driven engine cases: each row is a script and the answer SQL Server gives for it.
// The script's batches are split at GO lines; the earlier ones run first (an error there only ends
// that batch, as a client running the script sees it), the last one's answer is compared: its last result set as text (cells ",", rows ";", "<none>"), or
// "erro N" when it raises error N.

#include "ResultadoTexto.h"
#include "tsql/Engine.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace testlib {

inline QString respostaDe(tsql::Session &s, const QString &script)
{
    const QStringList batches = script.split(QRegularExpression(QStringLiteral("\\n[ \\t]*GO[ \\t]*\\n")));
    for (int i = 0; i + 1 < batches.size(); ++i) {
        try {
            s.execute(batches[i]);
        } catch (const tsql::Error &) {
        }
    }
    try {
        return textoResultado(s, batches.last());
    } catch (const tsql::Error &e) {
        return QStringLiteral("erro %1").arg(e.number());
    }
}

// The two columns of a case table, and one of its rows.
inline void colunasDeCaso()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
}

inline void caso(const char *nome, const char *sql, const char *esperado)
{
    QTest::newRow(nome) << QString::fromUtf8(sql) << QString::fromUtf8(esperado);
}

// A new empty database for each test function, all in one temporary folder.
class SessoesDeCaso
{
public:
    std::unique_ptr<tsql::Session> nova()
    {
        return tsql::Session::create(m_pasta.filePath(QStringLiteral("caso%1.db").arg(++m_quantas)),
                                     QStringLiteral("dono"), QStringLiteral("x"));
    }

private:
    QTemporaryDir m_pasta;
    int m_quantas = 0;
};

} // namespace testlib
