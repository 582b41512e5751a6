/*
 * Rewrites a SQL text with :Name parameters into one with ? markers in a single left-to-right
 * scan. Quoted strings, bracketed names and comments are copied unchanged, so a colon inside them
 * never starts a parameter. Each parameter name becomes ? and is recorded in markers, and also in
 * names once per name, ignoring letter case.
 */
#include "db/SqlText.h"

namespace db {

namespace {

bool isNameChar(QChar c)
{
    // Accented letters count, so :Ação is one parameter name.
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

ParsedSql parseSqlParameters(const QString &sql)
{
    ParsedSql result;
    result.text.reserve(sql.size());
    const int n = static_cast<int>(sql.size());
    int i = 0;
    auto copyQuoted = [&](QChar close) {
        // From the opening character up to the closing one; a doubled closing character is part of
        // the text. An unclosed quote runs to the end.
        result.text += sql[i++];
        while (i < n) {
            const QChar c = sql[i];
            result.text += c;
            ++i;
            if (c == close) {
                if (i < n && sql[i] == close) {
                    result.text += sql[i++];
                    continue;
                }
                return;
            }
        }
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            copyQuoted(c);
        } else if (c == QLatin1Char('[')) {
            copyQuoted(QLatin1Char(']'));
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // The comment is copied up to but not including the newline; the main loop copies the
            // newline itself.
            const int end = sql.indexOf(QLatin1Char('\n'), i);
            const int stop = end < 0 ? n : end;
            result.text += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            // T-SQL block comments nest.
            int depth = 0;
            const int start = i;
            while (i < n) {
                if (sql[i] == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
                    ++depth;
                    i += 2;
                } else if (sql[i] == QLatin1Char('*') && i + 1 < n && sql[i + 1] == QLatin1Char('/')) {
                    i += 2;
                    if (--depth == 0)
                        break;
                } else {
                    ++i;
                }
            }
            result.text += QStringView(sql).mid(start, i - start);
        } else if (c == QLatin1Char(':') && i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
            // Copied as a pair so that the second colon is not taken as the start of a parameter,
            // as in "x::Name".
            result.text += QLatin1String("::");
            i += 2;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameChar(sql[i + 1]) &&
                   (i == 0 || !isNameChar(sql[i - 1]))) {
            // A colon right after a letter, digit or underscore, as in "a:b", stays text.
            int j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            result.markers << name;
            bool known = false;
            for (const QString &existing : std::as_const(result.names)) {
                // Names are matched ignoring letter case: ":Id = :ID" gives markers [Id, ID] and
                // names [Id].
                if (existing.compare(name, Qt::CaseInsensitive) == 0) {
                    known = true;
                    break;
                }
            }
            if (!known)
                result.names << name;
            result.text += QLatin1Char('?');
            i = j;
        } else {
            result.text += c;
            ++i;
        }
    }
    return result;
}

} // namespace db
