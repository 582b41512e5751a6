// ALTER TABLE ... ALTER COLUMN. SQLite cannot change a column, but a change that leaves every stored
// value readable (a wider type, another length, nullability) only needs the table's definition text
// rewritten, which SQLite allows under writable_schema; values whose stored form changes (a decimal's
// scale) are rescaled by an UPDATE afterwards.

#include "tsql/AlterColumn.h"

#include "tsql/Runtime.h"

#include <sqlite3.h>

namespace tsql {

namespace {

Error err(int number, const QString &message, int line)
{
    return Error(number, 16, 1, message, line);
}

QString q(const QString &identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

void exec(sqlite3 *db, const QString &sql, int line)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        QString text = QString::fromUtf8(message ? message : "");
        sqlite3_free(message);
        int number = 0, severity = 16;
        QString decoded;
        if (decodeError(text, &number, &severity, &decoded))
            throw Error(number, severity, 1, decoded, line);
        throw err(50000, text, line);
    }
}

// The first column of the first row, or an invalid QVariant when there is none.
QVariant first(sqlite3 *db, const QString &sql, int line)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        throw err(50000, QString::fromUtf8(sqlite3_errmsg(db)), line);
    QVariant v;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        v = sqlite3_column_type(st, 0) == SQLITE_NULL
                ? QVariant(QString())
                : QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw err(50000, QString::fromUtf8(sqlite3_errmsg(db)), line);
    return v;
}

// The parts of a CREATE TABLE's column list, split at its top-level commas.
QStringList topLevelParts(const QString &body)
{
    QStringList parts;
    QString current;
    int depth = 0;
    QChar quote;
    for (QChar ch : body) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
        } else if (ch == QLatin1Char('(')) {
            ++depth;
        } else if (ch == QLatin1Char(')')) {
            --depth;
        } else if (ch == QLatin1Char(',') && depth == 0) {
            parts << current.trimmed();
            current.clear();
            continue;
        }
        current += ch;
    }
    if (!current.trimmed().isEmpty())
        parts << current.trimmed();
    return parts;
}

QString typeText(const TypeInfo &t)
{
    return t.toString().toLower();
}

} // namespace

void alterColumn(sqlite3 *db, const Catalog &catalog, TableInfo *table, const ColumnDef &def,
                 const QString &databaseName, int line)
{
    const int index = table->columnIndex(def.name);
    if (index < 0)
        throw err(
            4924,
            QStringLiteral("ALTER TABLE ALTER COLUMN failed because column '%1' does not exist in table "
                           "'%2'.")
                .arg(def.name, table->name),
            line);
    ColumnInfo &column = table->columns[index];
    const TypeInfo from = column.type;
    TypeInfo to = def.type;
    if ((to.isString() || to.isBinary()) && to.size == 0)
        to.size = 1;
    if (to.type == Type::Decimal && to.precision == 0)
        to.precision = 18;
    if (to.type == Type::Money)
        to = TypeInfo::of(Type::Money, 0, 19, 4);
    if (to.type == Type::SmallMoney)
        to = TypeInfo::of(Type::SmallMoney, 0, 10, 4);
    const QString name = column.name;
    const bool sameType = from.type == to.type;

    // what depends on the column
    auto dependent = [&](const QString &object) {
        return err(4922,
                   QStringLiteral("The object '%1' is dependent on column '%2'. ALTER TABLE ALTER COLUMN %2 "
                                  "failed because one or more objects access this column.")
                       .arg(object, name),
                   line);
    };
    const bool widerVariable =
        sameType && (to.type == Type::VarChar || to.type == Type::NVarChar || to.type == Type::VarBinary) &&
        (to.size < 0 || (from.size >= 0 && to.size >= from.size)) && def.nullable == column.nullable;
    for (const KeyInfo &k : table->keys)
        if (k.columns.contains(name, Qt::CaseInsensitive) &&
            (k.kind == KeyInfo::PrimaryKey || !widerVariable))
            throw dependent(k.name);
    for (const ForeignKeyInfo &fk : table->foreignKeys)
        if (fk.columns.contains(name, Qt::CaseInsensitive))
            throw dependent(fk.name);
    for (const TableInfo &other : catalog.tables)
        for (const ForeignKeyInfo &fk : other.foreignKeys)
            if (fk.refTable.compare(table->name, Qt::CaseInsensitive) == 0 &&
                fk.refColumns.contains(name, Qt::CaseInsensitive))
                throw dependent(fk.name);
    for (const CheckInfo &c : table->checks)
        if (c.column.compare(name, Qt::CaseInsensitive) == 0)
            throw dependent(c.name);
    if (!column.defaultName.isEmpty() && !sameType)
        throw dependent(column.defaultName);
    if (column.identity)
        throw unsupported(QStringLiteral("ALTER COLUMN de uma coluna IDENTITY ('%1')").arg(name), line);

    // the stored form: what must be checked or rewritten in the rows
    const QString col = q(name);
    const QString tableSql = table->sqlName();
    QString rescale; // an UPDATE turning the old stored values into the new
    auto refuse = [&]() {
        return unsupported(QStringLiteral("ALTER COLUMN de %1 para %2").arg(typeText(from), typeText(to)),
                           line);
    };
    if (from.isInteger() && to.isInteger() && from.type != Type::Bit && to.type != Type::Bit) {
        if (intPrecision(to.type) < intPrecision(from.type)) {
            const QString type = typeName(to.type).toLower();
            const QString range = to.type == Type::TinyInt    ? QStringLiteral("0 AND 255")
                                  : to.type == Type::SmallInt ? QStringLiteral("-32768 AND 32767")
                                                              : QStringLiteral("-2147483648 AND 2147483647");
            const QVariant v = first(
                db,
                QStringLiteral("SELECT %1 FROM %2 WHERE %1 NOT BETWEEN %3 LIMIT 1").arg(col, tableSql, range),
                line);
            if (v.isValid())
                throw err(220,
                          QStringLiteral("Arithmetic overflow error for data type %1, value = %2.")
                              .arg(type, v.toString()),
                          line);
        }
    } else if (from.type == Type::Bit && to.type == Type::Bit) {
        // nullability only
    } else if (from.isString() && to.isString() && from.type != Type::Text && from.type != Type::NText &&
               to.type != Type::Text && to.type != Type::NText && from.type != Type::UniqueIdentifier &&
               to.type != Type::UniqueIdentifier) {
        if (from.isUnicode() && !to.isUnicode())
            throw refuse();
        if (to.size > 0 && (from.size < 0 || from.size > to.size)) {
            // trailing blanks of CHAR values do not count, as the server cuts them
            const QVariant v =
                first(db,
                      QStringLiteral("SELECT 1 FROM %1 WHERE length(rtrim(%2, ' ')) > %3 LIMIT 1")
                          .arg(tableSql, col, QString::number(to.size)),
                      line);
            if (v.isValid())
                throw err(8152, QStringLiteral("String or binary data would be truncated."), line);
        }
        if ((to.type == Type::Char || to.type == Type::NChar) && to.size > 0)
            rescale =
                QStringLiteral("UPDATE %1 SET %2 = tsql_pad(substr(%2, 1, %3), %3) WHERE %2 IS NOT NULL")
                    .arg(tableSql, col, QString::number(to.size));
        else if ((from.type == Type::Char || from.type == Type::NChar) && to.size > 0 && from.size > to.size)
            rescale = QStringLiteral("UPDATE %1 SET %2 = substr(%2, 1, %3) WHERE %2 IS NOT NULL")
                          .arg(tableSql, col, QString::number(to.size));
    } else if ((from.type == Type::Decimal || from.isInteger()) && to.type == Type::Decimal &&
               from.type != Type::Bit) {
        const int fromScale = from.type == Type::Decimal ? from.scale : 0;
        const int fromWhole =
            from.type == Type::Decimal ? from.precision - from.scale : intPrecision(from.type);
        if (to.precision > 18)
            throw unsupported(QStringLiteral("ALTER COLUMN para DECIMAL com mais de 18 dígitos"), line);
        if (to.scale < fromScale || to.precision - to.scale < fromWhole)
            throw refuse(); // the server rounds or checks each value: not done here
        if (to.scale > fromScale) {
            if (!column.defaultName.isEmpty() || !column.defaultSql.isEmpty())
                throw unsupported(
                    QStringLiteral("ALTER COLUMN que muda a escala de uma coluna com DEFAULT ('%1')")
                        .arg(name),
                    line);
            rescale = QStringLiteral("UPDATE %1 SET %2 = %2 * %3 WHERE %2 IS NOT NULL")
                          .arg(tableSql, col, QString::number(pow10(to.scale - fromScale)));
        }
    } else if (!(from == to)) {
        throw refuse();
    }
    if (!rescale.isEmpty() && to.type == Type::Decimal) {
        // checks and views were compiled against the old scale
        for (const CheckInfo &c : table->checks)
            if (c.column.isEmpty())
                throw unsupported(
                    QStringLiteral("ALTER COLUMN que muda a escala de '%1' numa tabela com CHECK ('%2')")
                        .arg(name, c.name),
                    line);
        const QVariant view =
            first(db,
                  QStringLiteral(
                      "SELECT name FROM main.sqlite_schema WHERE type = 'view' AND instr(lower(sql), %1) > 0")
                      .arg(Compiler::quote(table->name.toLower())),
                  line);
        if (view.isValid())
            throw unsupported(QStringLiteral("ALTER COLUMN que muda a escala de '%1', lida pela view '%2'")
                                  .arg(name, view.toString()),
                              line);
    }
    if (!def.nullable && column.nullable) {
        const QVariant v =
            first(db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NULL LIMIT 1").arg(tableSql, col), line);
        if (v.isValid())
            throw Error(
                515, 16, 2,
                QStringLiteral("Cannot insert the value NULL into column '%1', table '%2.dbo.%3'; column "
                               "does not allow nulls. UPDATE fails.")
                    .arg(name, databaseName, table->name),
                line);
    }

    // the new definition text
    const QString schema = table->temp ? QStringLiteral("temp") : QStringLiteral("main");
    const QString physical = table->sqlName().section(QLatin1Char('.'), -1);
    const QString bare =
        physical.mid(1, physical.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    const QVariant old =
        first(db,
              QStringLiteral("SELECT sql FROM %1.sqlite_schema WHERE type = 'table' AND name = %2")
                  .arg(schema, Compiler::quote(bare)),
              line);
    const QString oldSql = old.toString();
    const qsizetype open = oldSql.indexOf(QLatin1Char('('));
    const qsizetype close = oldSql.lastIndexOf(QLatin1Char(')'));
    if (!old.isValid() || open < 0 || close < open)
        throw unsupported(QStringLiteral("ALTER COLUMN na tabela '%1'").arg(table->name), line);
    ColumnInfo next = column;
    next.type = to;
    next.nullable = def.nullable;
    ColumnInfo written = next;
    if (written.defaultAdded)
        written.defaultSql.clear(); // a default added later is the engine's, not SQLite's
    QStringList newChecks;
    const QString definition = Compiler::columnDefinition(written, &newChecks);
    QStringList parts = topLevelParts(oldSql.mid(open + 1, close - open - 1));
    bool replaced = false;
    for (int i = parts.size() - 1; i >= 0; --i) {
        const QString &p = parts[i];
        if (p.startsWith(col + QLatin1Char(' '))) {
            if (p.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive))
                throw unsupported(QStringLiteral("ALTER COLUMN da chave '%1'").arg(name), line);
            parts[i] = definition;
            replaced = true;
        } else {
            for (const char *prefix : {"__len_", "__ovf_", "__int_"})
                if (p.startsWith(QStringLiteral("CONSTRAINT ") + q(QLatin1String(prefix) + name) +
                                 QLatin1Char(' '))) {
                    parts.removeAt(i);
                    break;
                }
        }
    }
    if (!replaced)
        throw unsupported(QStringLiteral("ALTER COLUMN na tabela '%1'").arg(table->name), line);
    parts << newChecks;
    const QString newSql = oldSql.left(open + 1) + parts.join(QStringLiteral(", ")) + oldSql.mid(close);
    const qint64 version =
        first(db, QStringLiteral("PRAGMA %1.schema_version").arg(schema), line).toLongLong();
    exec(db, QStringLiteral("PRAGMA writable_schema = ON"), line);
    try {
        exec(db,
             QStringLiteral("UPDATE %1.sqlite_schema SET sql = %2 WHERE type = 'table' AND name = %3")
                 .arg(schema, Compiler::quote(newSql), Compiler::quote(bare)),
             line);
        exec(db, QStringLiteral("PRAGMA %1.schema_version = %2").arg(schema).arg(version + 1), line);
    } catch (...) {
        exec(db, QStringLiteral("PRAGMA writable_schema = OFF"), line);
        throw;
    }
    exec(db, QStringLiteral("PRAGMA writable_schema = OFF"), line);
    if (!rescale.isEmpty())
        exec(db, rescale, line);
    column = next;
}

} // namespace tsql
