#include "tsql/CompilerInternal.h"

namespace tsql {

using namespace compilation;

// ---------------------------------------------------------------- DDL

namespace {

QString checkName(const QString &table, const QString &column, const QString &prefix)
{
    return QStringLiteral("%1__%2__%3").arg(prefix, table.left(9), column.left(5));
}

} // namespace

QStringList Compiler::foreignKeyTriggers(const TableInfo &child, const ForeignKeyInfo &fk)
{
    QStringList out;
    const TableInfo *parent = m_env.catalog->findTable(fk.refTable);
    if (!parent)
        throw err(
            1767,
            QStringLiteral("Foreign key '%1' references invalid table '%2'.").arg(fk.name, fk.refTable));
    QStringList refCols = fk.refColumns;
    if (refCols.isEmpty()) {
        for (const KeyInfo &k : parent->keys)
            if (k.kind == KeyInfo::PrimaryKey)
                refCols = k.columns;
    }
    if (refCols.size() != fk.columns.size())
        throw err(1770,
                  QStringLiteral("Foreign key '%1' references invalid column(s) in referenced table '%2'.")
                      .arg(fk.name, parent->name));
    QStringList childCols, parentCols;
    for (const QString &c : fk.columns) {
        const int i = child.columnIndex(c);
        if (i < 0)
            throw err(1769, QStringLiteral(
                                "Foreign key '%1' references invalid column '%2' in referencing table '%3'.")
                                .arg(fk.name, c, child.name));
        childCols << child.columns[i].name;
    }
    for (const QString &c : refCols) {
        const int i = parent->columnIndex(c);
        if (i < 0)
            throw err(1770, QStringLiteral(
                                "Foreign key '%1' references invalid column '%2' in referenced table '%3'.")
                                .arg(fk.name, c, parent->name));
        parentCols << parent->columns[i].name;
    }
    auto match = [&](const QString &childPrefix, const QString &parentPrefix) {
        QStringList conds;
        for (int i = 0; i < childCols.size(); ++i)
            conds << QStringLiteral("%1%2 = %3%4")
                         .arg(childPrefix, q(childCols[i]), parentPrefix, q(parentCols[i]));
        return conds.join(QStringLiteral(" AND "));
    };
    QStringList notNull, changed, parentChanged;
    for (const QString &c : childCols) {
        notNull << QStringLiteral("NEW.%1 IS NOT NULL").arg(q(c));
        changed << QStringLiteral("NEW.%1 IS NOT OLD.%1").arg(q(c));
    }
    for (const QString &c : parentCols)
        parentChanged << QStringLiteral("NEW.%1 IS NOT OLD.%1").arg(q(c));
    const QString columnPart = childCols.size() == 1 ? QStringLiteral(", column '%1'") : QString();
    auto conflict = [&](const QString &verb) {
        return quote(encodeError(
            547, 16,
            QStringLiteral("The %1 statement conflicted with the FOREIGN KEY constraint \"%2\". The "
                           "conflict occurred in database \"%3\", table \"dbo.%4\"%5.")
                .arg(verb, fk.name, m_env.databaseName, parent->name, columnPart.arg(parentCols.value(0)))));
    };
    auto reference = [&](const QString &verb) {
        return quote(encodeError(
            547, 16,
            QStringLiteral("The %1 statement conflicted with the REFERENCE constraint \"%2\". The "
                           "conflict occurred in database \"%3\", table \"dbo.%4\"%5.")
                .arg(verb, fk.name, m_env.databaseName, child.name, columnPart.arg(childCols.value(0)))));
    };
    const QString base = q(QStringLiteral("__fk_%1").arg(fk.name));
    auto trig = [&](const QString &suffix) { return q(QStringLiteral("__fk_%1_%2").arg(fk.name, suffix)); };
    Q_UNUSED(base);
    QStringList colList;
    for (const QString &c : childCols)
        colList << q(c);
    QStringList parentColList;
    for (const QString &c : parentCols)
        parentColList << q(c);
    out << QStringLiteral(
               "CREATE TRIGGER %1 BEFORE INSERT ON %2 WHEN %3 AND NOT EXISTS (SELECT 1 FROM %4 WHERE %5) "
               "BEGIN SELECT RAISE(ABORT, %6); END")
               .arg(trig(QStringLiteral("i")), q(child.name), notNull.join(QStringLiteral(" AND ")),
                    q(parent->name), match(QStringLiteral("NEW."), q(parent->name) + QLatin1Char('.')),
                    conflict(QStringLiteral("INSERT")));
    out << QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 WHEN %4 AND (%5) AND NOT EXISTS "
                          "(SELECT 1 FROM %6 "
                          "WHERE %7) BEGIN SELECT RAISE(ABORT, %8); END")
               .arg(trig(QStringLiteral("u")), colList.join(QStringLiteral(", ")), q(child.name),
                    notNull.join(QStringLiteral(" AND ")), changed.join(QStringLiteral(" OR ")),
                    q(parent->name), match(QStringLiteral("NEW."), q(parent->name) + QLatin1Char('.')),
                    conflict(QStringLiteral("UPDATE")));
    const QString childRef = match(q(child.name) + QLatin1Char('.'), QStringLiteral("OLD."));
    if (fk.onDelete == QLatin1String("CASCADE")) {
        out << QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN DELETE FROM %3 WHERE %4; END")
                   .arg(trig(QStringLiteral("d")), q(parent->name), q(child.name), childRef);
    } else if (fk.onDelete == QLatin1String("SET NULL")) {
        QStringList sets;
        for (const QString &c : childCols)
            sets << q(c) + QStringLiteral(" = NULL");
        out << QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN UPDATE %3 SET %4 WHERE %5; END")
                   .arg(trig(QStringLiteral("d")), q(parent->name), q(child.name),
                        sets.join(QStringLiteral(", ")), childRef);
    } else {
        out << QStringLiteral(
                   "CREATE TRIGGER %1 BEFORE DELETE ON %2 WHEN EXISTS (SELECT 1 FROM %3 WHERE %4) BEGIN "
                   "SELECT RAISE(ABORT, %5); END")
                   .arg(trig(QStringLiteral("d")), q(parent->name), q(child.name), childRef,
                        reference(QStringLiteral("DELETE")));
    }
    if (fk.onUpdate == QLatin1String("CASCADE")) {
        QStringList sets;
        for (int i = 0; i < childCols.size(); ++i)
            sets << QStringLiteral("%1 = NEW.%2").arg(q(childCols[i]), q(parentCols[i]));
        out << QStringLiteral(
                   "CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 BEGIN UPDATE %4 SET %5 WHERE %6; END")
                   .arg(trig(QStringLiteral("pu")), parentColList.join(QStringLiteral(", ")), q(parent->name),
                        q(child.name), sets.join(QStringLiteral(", ")), childRef);
    } else {
        out << QStringLiteral(
                   "CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 WHEN (%4) AND EXISTS (SELECT 1 FROM %5 WHERE "
                   "%6) BEGIN SELECT RAISE(ABORT, %7); END")
                   .arg(trig(QStringLiteral("pu")), parentColList.join(QStringLiteral(", ")), q(parent->name),
                        parentChanged.join(QStringLiteral(" OR ")), q(child.name), childRef,
                        reference(QStringLiteral("UPDATE")));
    }
    return out;
}

namespace {

// Column definition text of a table column and its engine checks.
QString columnSql(const ColumnInfo &c, bool rowidKey, QStringList *checks, const QString &table)
{
    QString sql = q(c.name) + QLatin1Char(' ');
    if (rowidKey) {
        sql += QStringLiteral("INTEGER PRIMARY KEY");
        if (c.identity)
            sql += QStringLiteral(" AUTOINCREMENT");
    } else {
        sql += storageType(c.type);
        if (c.type.isString())
            sql += QStringLiteral(" COLLATE TSQL");
    }
    if (!c.nullable)
        sql += QStringLiteral(" NOT NULL");
    if (!c.defaultSql.isEmpty())
        sql += QStringLiteral(" DEFAULT (%1)").arg(c.defaultSql);
    if (c.type.isString() && c.type.size > 0)
        *checks << QStringLiteral("CONSTRAINT %1 CHECK (length(%2) <= %3)")
                       .arg(q(QStringLiteral("__len_") + c.name), q(c.name), QString::number(c.type.size));
    if (c.type.isBinary() && c.type.size > 0)
        *checks << QStringLiteral("CONSTRAINT %1 CHECK (length(%2) <= %3)")
                       .arg(q(QStringLiteral("__len_") + c.name), q(c.name), QString::number(c.type.size));
    if (c.type.isDecimal() && c.type.precision < 19) {
        const qint64 lim = pow10(c.type.precision);
        *checks << QStringLiteral("CONSTRAINT %1 CHECK (%2 > -%3 AND %2 < %3)")
                       .arg(q(QStringLiteral("__ovf_") + c.name), q(c.name), QString::number(lim));
    }
    const qint64 ranges[][2] = {{0, 255}, {-32768, 32767}, {INT32_MIN, INT32_MAX}};
    int r = c.type.type == Type::TinyInt    ? 0
            : c.type.type == Type::SmallInt ? 1
            : c.type.type == Type::Int      ? 2
                                            : -1;
    if (r >= 0 && !rowidKey)
        *checks << QStringLiteral("CONSTRAINT %1 CHECK (%2 BETWEEN %3 AND %4)")
                       .arg(q(QStringLiteral("__int_") + c.name), q(c.name), QString::number(ranges[r][0]),
                            QString::number(ranges[r][1]));
    Q_UNUSED(table);
    return sql;
}

} // namespace

QString Compiler::columnDefinition(const ColumnInfo &c, QStringList *checks)
{
    return columnSql(c, false, checks, QString());
}

QStringList Compiler::createTableFromColumns(const QString &name, const QVector<ColumnInfo> &columns,
                                             TableInfo *out)
{
    Statement s;
    s.target = QStringList{name};
    for (const ColumnInfo &c : columns) {
        ColumnDef d;
        d.name = c.name;
        d.type = c.type;
        d.nullable = true;
        d.identity = c.identity;
        s.columnDefs.push_back(d);
    }
    return createTable(s, out);
}

QStringList Compiler::createTable(const Statement &s, TableInfo *out)
{
    const QString name = s.target.last();
    TableInfo t;
    t.name = name;
    t.temp = name.startsWith(QLatin1Char('#')) || name.startsWith(QLatin1Char('@'));
    if (m_env.catalog->findTable(name))
        throw err(2714, QStringLiteral("There is already an object named '%1' in the database.").arg(name),
                  s.line);
    Impl impl(m_env);
    QSet<QString> seen;
    for (const ColumnDef &d : s.columnDefs) {
        if (seen.contains(d.name.toLower()))
            throw err(
                2705,
                QStringLiteral("Column names in each table must be unique. Column name '%1' in table '%2' is "
                               "specified more than once.")
                    .arg(d.name, name),
                s.line);
        seen.insert(d.name.toLower());
        if (d.computed)
            throw unsupported(QStringLiteral("A coluna calculada '%1'").arg(d.name), s.line);
        ColumnInfo c;
        c.name = d.name;
        c.type = d.type;
        if (c.type.isDecimal() && c.type.precision > 18)
            c.type.precision = 18;
        c.nullable = d.nullable && !d.identity;
        c.identity = d.identity;
        c.seed = d.identitySeed;
        c.increment = d.identityIncrement;
        if (d.defaultExpr) {
            Impl di(m_env);
            CExpr v = di.valueExpr(d.defaultExpr, nullptr);
            c.defaultSql = di.convert(v, c.type, false, -1, s.line).sql;
            c.defaultName =
                d.defaultName.isEmpty()
                    ? QStringLiteral("DF__%1__%2__%3")
                          .arg(name.left(9), d.name.left(5), QString::number(m_env.catalog->nextObjectId, 16))
                          .toUpper()
                    : d.defaultName;
        }
        t.columns.append(c);
    }
    // Constraints.
    QStringList constraintSql;
    QString rowidColumn;
    for (const ConstraintDef &k : s.constraints) {
        if (k.kind == ConstraintDef::PrimaryKey || k.kind == ConstraintDef::Unique) {
            KeyInfo key;
            key.kind = k.kind == ConstraintDef::PrimaryKey ? KeyInfo::PrimaryKey : KeyInfo::Unique;
            key.columns = k.columns;
            key.name = k.name.isEmpty() ? QStringLiteral("%1__%2__%3")
                                              .arg(k.kind == ConstraintDef::PrimaryKey ? QStringLiteral("PK")
                                                                                       : QStringLiteral("UQ"),
                                                   name.left(8),
                                                   QString::number(m_env.catalog->nextObjectId++, 16)
                                                       .rightJustified(16, QLatin1Char('0')))
                                              .toUpper()
                                        : k.name;
            for (const QString &c : k.columns) {
                const int i = t.columnIndex(c);
                if (i < 0)
                    throw err(
                        1911,
                        QStringLiteral("Column name '%1' does not exist in the target table or view.").arg(c),
                        s.line);
                if (key.kind == KeyInfo::PrimaryKey) {
                    if (t.columns[i].nullable && s.columnDefs[size_t(i)].explicitNull)
                        throw err(
                            8111,
                            QStringLiteral(
                                "Cannot define PRIMARY KEY constraint on nullable column in table '%1'.")
                                .arg(name),
                            s.line);
                    t.columns[i].nullable = false;
                }
            }
            for (const KeyInfo &other : t.keys)
                if (other.kind == KeyInfo::PrimaryKey && key.kind == KeyInfo::PrimaryKey)
                    throw err(8110,
                              QStringLiteral("Cannot add multiple PRIMARY KEY constraints to table '%1'.")
                                  .arg(name),
                              s.line);
            if (key.kind == KeyInfo::PrimaryKey && key.columns.size() == 1) {
                const ColumnInfo &c = t.columns[t.columnIndex(key.columns[0])];
                if (c.type.isInteger() && c.type.type != Type::Bit)
                    rowidColumn = c.name;
            }
            QStringList cols;
            for (const QString &c : key.columns)
                cols << q(t.columns[t.columnIndex(c)].name);
            if (rowidColumn.isEmpty() || key.kind != KeyInfo::PrimaryKey)
                constraintSql << QStringLiteral("CONSTRAINT %1 %2 (%3)")
                                     .arg(q(key.name),
                                          key.kind == KeyInfo::PrimaryKey ? QStringLiteral("PRIMARY KEY")
                                                                          : QStringLiteral("UNIQUE"),
                                          cols.join(QStringLiteral(", ")));
            t.keys.append(key);
        } else if (k.kind == ConstraintDef::Check) {
            CheckInfo ci;
            ci.name = k.name.isEmpty() ? checkName(name, k.column, QStringLiteral("CK")) +
                                             QStringLiteral("__%1")
                                                 .arg(m_env.catalog->nextObjectId++, 16, 16, QLatin1Char('0'))
                                                 .toUpper()
                                       : k.name;
            ci.column = k.column;
            Impl ck(m_env);
            Scope scope;
            Source src;
            src.key = name.toLower();
            src.sqlAlias = q(name);
            src.columns = t.columns;
            for (const ColumnInfo &col : t.columns)
                src.sqlColumns << q(col.name);
            scope.sources.append(src);
            // Inside a table definition columns are referenced unqualified.
            src.sqlAlias.clear();
            CExpr c = ck.boolExpr(k.check, &scope);
            if (!ck.m_bindings.isEmpty())
                throw err(8116, QStringLiteral("Variables are not allowed in the CHECK constraint."), s.line);
            QString sql = c.sql;
            sql.replace(q(name) + QLatin1Char('.'), QString());
            constraintSql << QStringLiteral("CONSTRAINT %1 CHECK (%2)").arg(q(ci.name), sql);
            t.checks.append(ci);
        } else if (k.kind == ConstraintDef::ForeignKey) {
            ForeignKeyInfo f;
            f.name = k.name.isEmpty() ? QStringLiteral("FK__%1__%2__%3")
                                            .arg(name.left(9), k.columns.value(0).left(5),
                                                 QString::number(m_env.catalog->nextObjectId++, 16)
                                                     .rightJustified(16, QLatin1Char('0')))
                                            .toUpper()
                                      : k.name;
            f.columns = k.columns;
            f.refTable = k.refTable.last();
            f.refColumns = k.refColumns;
            f.onDelete = k.onDelete;
            f.onUpdate = k.onUpdate;
            if (!t.temp)
                t.foreignKeys.append(f);
        }
    }
    int identity = t.identityColumn();
    if (identity >= 0 && t.columns[identity].name.compare(rowidColumn, Qt::CaseInsensitive) != 0) {
        // An identity column that is not the single-column key becomes the row id anyway, with a unique key.
        if (rowidColumn.isEmpty()) {
            rowidColumn = t.columns[identity].name;
        } else {
            throw err(50000,
                      QStringLiteral("IDENTITY is supported only on the primary key column (table '%1').")
                          .arg(name),
                      s.line);
        }
    }
    if (identity >= 0 && t.columns[identity].increment == 0)
        throw unsupported(QStringLiteral("IDENTITY com incremento zero (tabela '%1')").arg(name), s.line);
    if (!t.temp) {
        // constraints are objects of the database: their names are unique in it
        const auto namesOf = [](const TableInfo &table) {
            QStringList names;
            for (const KeyInfo &k : table.keys)
                if (k.kind == KeyInfo::PrimaryKey || k.kind == KeyInfo::Unique)
                    names << k.name;
            for (const ForeignKeyInfo &f : table.foreignKeys)
                names << f.name;
            for (const CheckInfo &c : table.checks)
                names << c.name;
            for (const ColumnInfo &c : table.columns)
                if (!c.defaultName.isEmpty())
                    names << c.defaultName;
            return names;
        };
        QSet<QString> taken;
        for (const TableInfo &other : std::as_const(m_env.catalog->tables)) {
            if (other.temp)
                continue;
            taken.insert(other.name.toLower());
            for (const QString &n : namesOf(other))
                taken.insert(n.toLower());
        }
        for (const ObjectInfo &o : std::as_const(m_env.catalog->objects))
            taken.insert(o.name.toLower());
        for (const QString &n : namesOf(t)) {
            if (taken.contains(n.toLower()) || n.compare(name, Qt::CaseInsensitive) == 0)
                throw err(2714,
                          QStringLiteral("There is already an object named '%1' in the database.").arg(n),
                          s.line);
            taken.insert(n.toLower());
        }
    }
    QStringList columnDefs, checks;
    for (const ColumnInfo &c : t.columns)
        columnDefs << columnSql(c, c.name.compare(rowidColumn, Qt::CaseInsensitive) == 0, &checks, name);
    QStringList all = columnDefs + constraintSql + checks;
    QStringList sql;
    sql << QStringLiteral("CREATE %1TABLE %2 (%3)")
               .arg(t.temp ? QStringLiteral("TEMP ") : QString(), q(name), all.join(QStringLiteral(", ")));
    if (identity >= 0 && (t.columns[identity].seed != 1 || t.columns[identity].increment != 1))
        sql << QStringLiteral("INSERT INTO %1sqlite_sequence (name, seq) VALUES (%2, %3)")
                   .arg(t.temp ? QStringLiteral("temp.") : QString(), quote(name),
                        QString::number(t.columns[identity].seed - t.columns[identity].increment));
    // Foreign keys need the table in the catalog first (self references).
    t.objectId = m_env.catalog->nextObjectId++;
    *out = t;
    if (!t.foreignKeys.isEmpty()) {
        const bool had = m_env.catalog->tables.contains(name.toLower());
        m_env.catalog->tables.insert(name.toLower(), t);
        try {
            for (const ForeignKeyInfo &f : t.foreignKeys)
                sql << foreignKeyTriggers(t, f);
        } catch (...) {
            if (!had)
                m_env.catalog->tables.remove(name.toLower());
            throw;
        }
        if (!had)
            m_env.catalog->tables.remove(name.toLower());
    }
    return sql;
}

QStringList Compiler::createIndex(const Statement &s, TableInfo *table)
{
    QStringList cols;
    for (int i = 0; i < s.columns.size(); ++i) {
        const int ci = table->columnIndex(s.columns[i]);
        if (ci < 0)
            throw err(1911,
                      QStringLiteral("Column name '%1' does not exist in the target table or view.")
                          .arg(s.columns[i]),
                      s.line);
        cols << q(table->columns[ci].name) + (s.columnDesc[size_t(i)] ? QStringLiteral(" DESC") : QString());
    }
    for (const KeyInfo &k : table->keys)
        if (k.name.compare(s.name, Qt::CaseInsensitive) == 0)
            throw err(
                1913,
                QStringLiteral("The operation failed because an index or statistics with name '%1' already "
                               "exists on table '%2'.")
                    .arg(s.name, table->name),
                s.line);
    QString where;
    if (s.indexWhere) {
        Impl impl(m_env);
        Scope scope;
        Source src;
        src.key = table->name.toLower();
        src.sqlAlias = q(table->name);
        src.columns = table->columns;
        for (const ColumnInfo &col : table->columns)
            src.sqlColumns << q(col.name);
        scope.sources.append(src);
        where = impl.boolExpr(s.indexWhere, &scope).sql;
        where.replace(q(table->name) + QLatin1Char('.'), QString());
        where = QStringLiteral(" WHERE ") + where;
    }
    KeyInfo k;
    k.name = s.name;
    k.kind = s.unique ? KeyInfo::UniqueIndex : KeyInfo::Index;
    k.columns = s.columns;
    table->keys.append(k);
    return {QStringLiteral("CREATE %1INDEX %2%3 ON %4 (%5)%6")
                .arg(s.unique ? QStringLiteral("UNIQUE ") : QString(),
                     table->temp ? QStringLiteral("temp.") : QString(),
                     q(table->name + QLatin1Char('$') + s.name), q(table->name),
                     cols.join(QStringLiteral(", ")), where)};
}

QStringList Compiler::createView(const Statement &s, TableInfo *out)
{
    const QString name = s.target.last();
    if (!s.orAlter && m_env.catalog->findTable(name))
        throw err(2714, QStringLiteral("There is already an object named '%1' in the database.").arg(name),
                  s.line);
    Impl impl(m_env);
    Impl::checkNoOrderBy(*s.select, s.line);
    CompiledQuery c = impl.selectQuery(*s.select, nullptr, nullptr);
    if (!impl.m_bindings.isEmpty())
        throw err(4104, QStringLiteral("Views or functions cannot reference variables or parameters."),
                  s.line);
    if (!impl.m_tableCalls.isEmpty())
        throw unsupported(QStringLiteral("Uma view sobre função de tabela com várias instruções"), s.line);
    TableInfo t;
    t.name = name;
    t.view = true;
    QStringList names;
    QSet<QString> seen;
    for (int i = 0; i < c.names.size(); ++i) {
        if (c.names[i].isEmpty())
            throw err(
                4511,
                QStringLiteral(
                    "Create View or Function failed because no column name was specified for column %1.")
                    .arg(i + 1),
                s.line);
        if (seen.contains(c.names[i].toLower()))
            throw err(
                4506,
                QStringLiteral("Column names in each view or function must be unique. Column name '%1' in "
                               "view or function '%2' is specified more than once.")
                    .arg(c.names[i], name),
                s.line);
        seen.insert(c.names[i].toLower());
        ColumnInfo ci;
        ci.name = c.names[i];
        ci.type = c.types[i];
        ci.nullable = c.nullable.value(i, true);
        t.columns.append(ci);
        names << q(c.names[i]);
    }
    const TableInfo *old = m_env.catalog->findTable(name);
    t.objectId = old ? old->objectId : m_env.catalog->nextObjectId++;
    *out = t;
    QStringList sql;
    if (old)
        sql << QStringLiteral("DROP VIEW IF EXISTS %1").arg(q(name));
    sql << QStringLiteral("CREATE VIEW %1 (%2) AS %3").arg(q(name), names.join(QStringLiteral(", ")), c.sql);
    return sql;
}

QStringList Compiler::alterTable(const Statement &s, TableInfo *table)
{
    QStringList sql;
    if (s.alterAction == QLatin1String("ADD")) {
        for (const ColumnDef &d : s.columnDefs) {
            if (d.computed)
                throw unsupported(QStringLiteral("A coluna calculada '%1'").arg(d.name), s.line);
            if (table->columnIndex(d.name) >= 0)
                throw err(2705,
                          QStringLiteral(
                              "Column names in each table must be unique. Column name '%1' in table '%2' "
                              "is specified more than once.")
                              .arg(d.name, table->name),
                          s.line);
            ColumnInfo c;
            c.name = d.name;
            c.type = d.type;
            c.nullable = d.nullable;
            if (d.identity)
                throw unsupported(QStringLiteral("Acrescentar uma coluna IDENTITY"), s.line);
            if (d.defaultExpr) {
                Impl di(m_env);
                CExpr v = di.valueExpr(d.defaultExpr, nullptr);
                c.defaultSql = di.convert(v, c.type, false, -1, s.line).sql;
                c.defaultName = d.defaultName;
            } else if (!c.nullable) {
                throw err(4901,
                          QStringLiteral(
                              "ALTER TABLE only allows columns to be added that can contain nulls, or have "
                              "a DEFAULT definition specified, or the column being added is an identity or "
                              "timestamp column, or alternatively if none of the previous conditions are "
                              "satisfied the table must be empty to allow addition of this column. Column "
                              "'%1' cannot be added to non-empty table '%2' because it does not satisfy "
                              "these conditions.")
                              .arg(c.name, table->name),
                          s.line);
            }
            QStringList checks;
            QString def = columnSql(c, false, &checks, table->name);
            sql << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table->sqlName(), def);
            table->columns.append(c);
        }
        for (const ConstraintDef &k : s.constraints) {
            if (k.kind == ConstraintDef::ForeignKey) {
                ForeignKeyInfo f;
                f.name = k.name;
                f.columns = k.columns.isEmpty() ? QStringList{k.column} : k.columns;
                f.refTable = k.refTable.last();
                f.refColumns = k.refColumns;
                f.onDelete = k.onDelete;
                f.onUpdate = k.onUpdate;
                sql << foreignKeyTriggers(*table, f);
                table->foreignKeys.append(f);
            } else if (k.kind == ConstraintDef::PrimaryKey || k.kind == ConstraintDef::Unique) {
                QStringList cols;
                for (const QString &c : k.columns)
                    cols << q(c);
                sql << QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                           .arg(q(table->name + QLatin1Char('$') + k.name), table->sqlName(),
                                cols.join(QStringLiteral(", ")));
                KeyInfo key;
                key.name = k.name;
                key.kind = k.kind == ConstraintDef::PrimaryKey ? KeyInfo::PrimaryKey : KeyInfo::Unique;
                key.columns = k.columns;
                table->keys.append(key);
            } else if (k.kind == ConstraintDef::Check) {
                Impl ck(m_env);
                Scope scope;
                Source src;
                src.key = table->name.toLower();
                src.sqlAlias = QStringLiteral("NEW");
                src.columns = table->columns;
                for (const ColumnInfo &col : table->columns)
                    src.sqlColumns << q(col.name);
                scope.sources.append(src);
                const QString cond = ck.boolExpr(k.check, &scope).sql;
                const QString msg = QStringLiteral(
                    "The %1 statement conflicted with the CHECK constraint \"%2\". The conflict "
                    "occurred in database \"%3\", table \"dbo.%4\".");
                for (const QString &verb : {QStringLiteral("INSERT"), QStringLiteral("UPDATE")})
                    sql << QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 WHEN NOT (%4) BEGIN SELECT "
                                          "RAISE(ABORT, %5); END")
                               .arg(q(QStringLiteral("__ck_%1_%2").arg(k.name, verb.left(1))), verb,
                                    table->sqlName(), cond,
                                    quote(encodeError(
                                        547, 16, msg.arg(verb, k.name, m_env.databaseName, table->name))));
                table->checks.append({k.name, QString()});
            } else if (k.kind == ConstraintDef::Default) {
                const int ci = table->columnIndex(k.column);
                if (ci < 0)
                    throw err(1752,
                              QStringLiteral(
                                  "Column '%1' in table '%2' is invalid for creating a default constraint.")
                                  .arg(k.column, table->name),
                              s.line);
                Impl di(m_env);
                CExpr v = di.valueExpr(k.defaultExpr, nullptr);
                table->columns[ci].defaultSql = di.convert(v, table->columns[ci].type, false, -1, s.line).sql;
                table->columns[ci].defaultName = k.name;
                // SQLite cannot change a column default in place: the INSERT compiler writes it out.
                table->columns[ci].defaultAdded = true;
                sql << QStringLiteral("SELECT 1");
            }
        }
        return sql;
    }
    if (s.alterAction == QLatin1String("DROP CONSTRAINT")) {
        for (const QString &n : s.dropNames) {
            bool found = false;
            for (int i = 0; i < table->foreignKeys.size(); ++i) {
                if (table->foreignKeys[i].name.compare(n, Qt::CaseInsensitive) == 0) {
                    for (const char *suffix : {"i", "u", "d", "pu"})
                        sql << QStringLiteral("DROP TRIGGER IF EXISTS %1")
                                   .arg(q(QStringLiteral("__fk_%1_%2")
                                              .arg(table->foreignKeys[i].name, QLatin1String(suffix))));
                    table->foreignKeys.removeAt(i);
                    found = true;
                    break;
                }
            }
            for (int i = 0; !found && i < table->checks.size(); ++i) {
                if (table->checks[i].name.compare(n, Qt::CaseInsensitive) == 0) {
                    sql << QStringLiteral("DROP TRIGGER IF EXISTS %1")
                               .arg(q(QStringLiteral("__ck_%1_I").arg(n)));
                    sql << QStringLiteral("DROP TRIGGER IF EXISTS %1")
                               .arg(q(QStringLiteral("__ck_%1_U").arg(n)));
                    table->checks.removeAt(i);
                    found = true;
                }
            }
            for (ColumnInfo &c : table->columns) {
                if (!found && c.defaultName.compare(n, Qt::CaseInsensitive) == 0) {
                    c.defaultName.clear();
                    c.defaultSql.clear();
                    found = true;
                }
            }
            if (!found)
                throw err(3728, QStringLiteral("'%1' is not a constraint.").arg(n), s.line);
        }
        if (sql.isEmpty())
            sql << QStringLiteral("SELECT 1");
        return sql;
    }
    if (s.alterAction == QLatin1String("NOCHECK") || s.alterAction == QLatin1String("CHECK") ||
        s.alterAction.endsWith(QLatin1String("TRIGGER"))) {
        return {QStringLiteral("SELECT 1")};
    }
    throw unsupported(QStringLiteral("ALTER TABLE %1").arg(s.alterAction), s.line);
}

} // namespace tsql
