#pragma once
// The :Name parameters of the program's SQL texts. Outside string literals ('...' and "..."),
// bracketed identifiers and comments, each :Name becomes one ? marker; markers lists the name of
// each marker in order (the same name may stand for several markers). "::" is left as it is.

#include <QString>
#include <QStringList>

namespace db {

struct ParsedSql
{
    QString text;        // the SQL with ? markers
    QStringList markers; // one name per marker, in order
    QStringList names;   // distinct names in order of first use (letter case of the first use)
};

ParsedSql parseSqlParameters(const QString &sql);

} // namespace db
