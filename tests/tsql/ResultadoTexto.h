#pragma once
// Result sets and errors of a session as short texts, for comparing in tests:
// cells joined by ",", rows by ";", "<none>" when the batch returned no result set.

#include "tsql/Engine.h"

#include <QStringList>
#include <QVariant>

#include <functional>

namespace testlib {

inline QString textoValor(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("NULL") : v.toString();
}

inline QString textoLinhas(const tsql::ResultSet &rs,
                           const std::function<QString(const QVariant &)> &mostrar = textoValor)
{
    QStringList rows;
    for (const auto &row : rs.rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << mostrar(v);
        rows << cells.join(QLatin1Char(','));
    }
    return rows.join(QLatin1Char(';'));
}

// The text of the batch's last result set (or of result set `set` when not negative).
inline QString textoResultado(tsql::Session &s, const QString &batch, int set = -1,
                              const std::function<QString(const QVariant &)> &mostrar = textoValor)
{
    const tsql::ExecResult r = s.execute(batch);
    if (r.resultSets.isEmpty())
        return QStringLiteral("<none>");
    return textoLinhas(set < 0 ? r.resultSets.last() : r.resultSets[set], mostrar);
}

// The error the batch raises, or number 0 with "<no error>".
inline tsql::Error erroDe(tsql::Session &s, const QString &batch)
{
    try {
        s.execute(batch);
    } catch (const tsql::Error &e) {
        return e;
    }
    return tsql::Error(0, 0, 0, QStringLiteral("<no error>"));
}

} // namespace testlib
