#pragma once
// The catalogue views a query may read: sys.objects, sys.tables, sys.views, sys.procedures,
// sys.columns, sys.indexes, sys.foreign_keys, sys.triggers and INFORMATION_SCHEMA.TABLES, COLUMNS,
// ROUTINES, VIEWS.

#include "tsql/Compiler.h"
#include "tsql/Runtime.h"

#include <QVariant>

namespace tsql {

struct CatalogView
{
    QVector<ColumnInfo> columns;
    QVector<QVector<QVariant>> rows; // stored values
};

// [database.]sys.x or [database.]INFORMATION_SCHEMA.x
bool isCatalogViewName(const QStringList &name);
// The rows of such a view now; a view the engine does not offer is refused.
void catalogView(const Catalog &c, const QStringList &name, const QString &database, CatalogView *out, int line);

} // namespace tsql
