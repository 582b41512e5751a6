#pragma once
// ALTER TABLE ... ALTER COLUMN: a new type or nullability for a column, done in place.

#include "tsql/Compiler.h"

struct sqlite3;

namespace tsql {

// Changes column `def.name` of `table` (its catalog entry updated in place) on the open transaction of
// `db`: the rows are checked against the new definition, rescaled where the stored form changes, and the
// table's SQLite definition rewritten. Changes the server refuses get its errors; changes it accepts
// but the engine does not make are refused as unsupported.
void alterColumn(sqlite3 *db, const Catalog &catalog, TableInfo *table, const ColumnDef &def,
                 const QString &databaseName, int line);

} // namespace tsql
