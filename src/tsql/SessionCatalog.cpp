#include "tsql/SessionInternal.h"

namespace tsql {

void SessionPrivate::loadCatalog()
{
    catalog.tables.clear();
    catalog.objects.clear();
    sqlite3_stmt *st =
        prepare(QStringLiteral("SELECT name, kind, id, meta FROM __tsql_catalog"), nullptr, 0);
    Stmt guard{st};
    qint64 maxId = 1000;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString kind =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
        const qint64 id = sqlite3_column_int64(st, 2);
        const QByteArray meta(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)),
                              sqlite3_column_bytes(st, 3));
        maxId = std::max(maxId, id);
        const QJsonObject o = QJsonDocument::fromJson(meta).object();
        if (kind == QLatin1String("U") || kind == QLatin1String("V")) {
            TableInfo t = TableInfo::fromJson(o);
            t.objectId = id;
            catalog.tables.insert(t.name.toLower(), t);
        } else {
            ObjectInfo oi;
            oi.name = o[QStringLiteral("name")].toString();
            oi.kind = kind;
            oi.objectId = id;
            oi.definition = o[QStringLiteral("definition")].toString();
            oi.parentTable = o[QStringLiteral("parent")].toString();
            oi.disabled = o[QStringLiteral("disabled")].toBool();
            catalog.objects.insert(oi.name.toLower(), oi);
        }
    }
    catalog.nextObjectId = std::max(catalog.nextObjectId, maxId + 1);
    ++catalog.version;
}

void SessionPrivate::saveTable(const TableInfo &t)
{
    if (t.temp)
        return;
    const QByteArray json = QJsonDocument(t.toJson()).toJson(QJsonDocument::Compact);
    writeCatalogEntry(t.name, QByteArray(t.view ? "V" : "U"), t.objectId, json);
}

void SessionPrivate::saveObject(const ObjectInfo &o)
{
    QJsonObject j;
    j[QStringLiteral("name")] = o.name;
    j[QStringLiteral("definition")] = o.definition;
    j[QStringLiteral("parent")] = o.parentTable;
    j[QStringLiteral("disabled")] = o.disabled;
    const QByteArray json = QJsonDocument(j).toJson(QJsonDocument::Compact);
    writeCatalogEntry(o.name, o.kind.toUtf8(), o.objectId, json);
}

void SessionPrivate::writeCatalogEntry(const QString &nameIn, const QByteArray &kind, qint64 id,
                                       const QByteArray &json)
{
    sqlite3_stmt *st =
        prepare(QStringLiteral(
                    "INSERT OR REPLACE INTO __tsql_catalog (name, kind, id, meta) VALUES (?, ?, ?, ?)"),
                nullptr, 0);
    Stmt guard{st};
    const QByteArray name = nameIn.toLower().toUtf8();
    sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, kind.constData(), int(kind.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 3, id);
    sqlite3_bind_text(st, 4, json.constData(), int(json.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE)
        throwSqlite(rc, nullptr, 0);
}

void SessionPrivate::deleteCatalogEntry(const QString &name)
{
    sqlite3_stmt *st = prepare(QStringLiteral("DELETE FROM __tsql_catalog WHERE name = ?"), nullptr, 0);
    Stmt guard{st};
    const QByteArray n = name.toLower().toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    sqlite3_step(st);
}

void SessionPrivate::schemaChanged()
{
    ++catalog.version;
    if (current)
        current->valid = false;
}

CompileEnv SessionPrivate::env()
{
    CompileEnv e;
    e.catalog = &catalog;
    for (auto it = vars.begin(); it != vars.end(); ++it)
        e.variables.insert(it.key(), it->type);
    e.paramTypes = paramTypes;
    e.concatNullYieldsNull = concatNullYieldsNull;
    e.dateFormat = dateFormatValue;
    e.databaseName = dbName;
    e.identityInsertTables = identityInsert;
    e.userFunction = [this](const QString &name) { return userFunction(name); };
    e.triggerTable = triggerTable;
    return e;
}

// Reloads the persistent catalog, keeping the temporary tables that still exist.
void SessionPrivate::reloadCatalog()
{
    {
        QMap<QString, TableInfo> temps;
        for (auto it = catalog.tables.begin(); it != catalog.tables.end(); ++it)
            if (it->temp)
                temps.insert(it.key(), it.value());
        loadCatalog();
        for (auto it = temps.begin(); it != temps.end(); ++it) {
            sqlite3_stmt *st = prepare(
                QStringLiteral("SELECT 1 FROM sqlite_temp_master WHERE type = 'table' AND name = ?"),
                nullptr, 0);
            Stmt guard{st};
            const QByteArray n = it->name.toUtf8();
            sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW)
                catalog.tables.insert(it.key(), it.value());
        }
        schemaChanged();
    }
}

Flow SessionPrivate::execDrop(const Statement &s)
{
    for (const QString &full : s.dropNames) {
        const QString name = full.section(QLatin1Char('.'), -1);
        if (s.objectKind == QLatin1String("TABLE") || s.objectKind == QLatin1String("VIEW")) {
            TableInfo *t = catalog.findTable(name);
            const bool wantView = s.objectKind == QLatin1String("VIEW");
            if (!t || t->view != wantView)
                throw Error(3701, 11, 5,
                            QStringLiteral("Cannot drop the %1 '%2', because it does not exist or you do "
                                           "not have permission.")
                                .arg(s.objectKind.toLower(), full),
                            s.line);
            QStringList sql;
            if (!wantView) {
                for (const TableInfo &other : catalog.tables) {
                    if (other.name.compare(t->name, Qt::CaseInsensitive) == 0)
                        continue;
                    for (const ForeignKeyInfo &fk : other.foreignKeys)
                        if (fk.refTable.compare(t->name, Qt::CaseInsensitive) == 0)
                            throw Error(3726, 16, 1,
                                        QStringLiteral("Could not drop object '%1' because it is "
                                                       "referenced by a FOREIGN KEY constraint.")
                                            .arg(full),
                                        s.line);
                }
                for (const ForeignKeyInfo &fk : t->foreignKeys)
                    for (const char *suffix : {"d", "pu"})
                        sql << QStringLiteral("DROP TRIGGER IF EXISTS \"__fk_%1_%2\"")
                                   .arg(fk.name, QLatin1String(suffix));
            }
            sql << QStringLiteral("DROP %1 %2")
                       .arg(wantView ? QStringLiteral("VIEW") : QStringLiteral("TABLE"), t->sqlName());
            const QString key = t->name.toLower();
            const bool temp = t->temp;
            // the table's triggers go with it
            QStringList triggers;
            for (const ObjectInfo &o : std::as_const(catalog.objects))
                if (o.kind == QLatin1String("TR") &&
                    o.parentTable.compare(t->name, Qt::CaseInsensitive) == 0)
                    triggers << o.name.toLower();
            writing(
                [&] {
                    for (const QString &x : sql)
                        execRaw(x, s.line);
                    if (!temp) {
                        deleteCatalogEntry(key);
                        for (const QString &tr : std::as_const(triggers))
                            deleteCatalogEntry(tr);
                    }
                    return 0;
                },
                temp);
            catalog.tables.remove(key);
            for (const QString &tr : std::as_const(triggers))
                catalog.objects.remove(tr);
            identityInsert.remove(key);
        } else if (s.objectKind == QLatin1String("INDEX")) {
            QString table = s.target.isEmpty() ? full.section(QLatin1Char('.'), -2, -2) : s.target.last();
            QString index = name;
            TableInfo *t = catalog.findTable(table);
            int found = -1;
            for (int i = 0; t && i < t->keys.size(); ++i)
                if (t->keys[i].name.compare(index, Qt::CaseInsensitive) == 0 &&
                    (t->keys[i].kind == KeyInfo::Index || t->keys[i].kind == KeyInfo::UniqueIndex))
                    found = i;
            if (found < 0)
                throw Error(3701, 11, 7,
                            QStringLiteral("Cannot drop the index '%1', because it does not exist or you "
                                           "do not have permission.")
                                .arg(full),
                            s.line);
            TableInfo copy = *t;
            const QString sqlName = copy.name + QLatin1Char('$') + copy.keys[found].name;
            copy.keys.removeAt(found);
            writing([&] {
                execRaw(QStringLiteral("DROP INDEX %1\"%2\"")
                            .arg(copy.temp ? QStringLiteral("temp.") : QString(), sqlName),
                        s.line);
                saveTable(copy);
                return 0;
            });
            *t = copy;
        } else if (s.objectKind == QLatin1String("TYPE")) {
            auto it = catalog.objects.find(typeKey(name));
            if (it == catalog.objects.end())
                throw Error(
                    218, 16, 1,
                    QStringLiteral("Cannot find the type '%1', because it does not exist or you do not "
                                   "have permission.")
                        .arg(full),
                    s.line);
            writing([&] {
                deleteCatalogEntry(it->name);
                return 0;
            });
            catalog.objects.erase(it);
        } else {
            auto it = catalog.objects.find(name.toLower());
            const QString kind = s.objectKind == QLatin1String("PROCEDURE") ? QStringLiteral("P")
                                 : s.objectKind == QLatin1String("TRIGGER") ? QStringLiteral("TR")
                                                                            : QStringLiteral("FN");
            if (it == catalog.objects.end() ||
                (it->kind != kind && !(kind == QLatin1String("FN") && (it->kind == QLatin1String("IF") ||
                                                                       it->kind == QLatin1String("TF")))))
                throw Error(3701, 11, 5,
                            QStringLiteral("Cannot drop the %1 '%2', because it does not exist or you do "
                                           "not have permission.")
                                .arg(s.objectKind.toLower(), full),
                            s.line);
            writing([&] {
                deleteCatalogEntry(name);
                return 0;
            });
            catalog.objects.erase(it);
        }
    }
    schemaChanged();
    return Flow::Normal;
}

Flow SessionPrivate::execCreateType(const Statement &s)
{
    const QString name = s.target.last();
    if (catalog.objects.contains(typeKey(name)))
        throw Error(
            219, 16, 1,
            QStringLiteral("The type '%1' already exists, or you do not have permission to create it.")
                .arg(s.target.join(QLatin1Char('.'))),
            s.line);
    ObjectInfo o;
    o.name = QStringLiteral("type:") + name;
    o.kind = QStringLiteral("TT");
    o.objectId = catalog.nextObjectId++;
    o.definition = s.definition;
    writing([&] {
        saveObject(o);
        return 0;
    });
    catalog.objects.insert(typeKey(name), o);
    schemaChanged();
    return Flow::Normal;
}

// The CREATE TYPE of a table type, for a table variable declared with it.
std::shared_ptr<Statement> SessionPrivate::tableType(const QStringList &name, int line)
{
    auto it = catalog.objects.find(typeKey(name.last()));
    if (it == catalog.objects.end() || it->kind != QLatin1String("TT"))
        throw Error(2715, 16, 3,
                    QStringLiteral("Column, parameter, or variable #1: Cannot find data type %1.")
                        .arg(name.join(QLatin1Char('.'))),
                    line);
    const Batch b = parseBatch(it->definition, ParseOptions());
    if (b.statements.empty() || !b.statements.front() || b.statements.front()->kind != SK::CreateType)
        throw Error(50000, 16, 1, QStringLiteral("The table type '%1' is damaged.").arg(name.last()),
                    line);
    return b.statements.front();
}

Flow SessionPrivate::execCreateObject(const Statement &s)
{
    const QString name = s.kind == SK::CreateTrigger ? s.name : s.procName.last();
    const QString kind = s.kind == SK::CreateProcedure ? QStringLiteral("P")
                         : s.kind == SK::CreateTrigger ? QStringLiteral("TR")
                         : !s.returnVar.isEmpty()      ? QStringLiteral("TF")
                         : s.returnsTable              ? QStringLiteral("IF")
                                                       : QStringLiteral("FN");
    auto it = catalog.objects.find(name.toLower());
    if (!s.orAlter && (it != catalog.objects.end() || catalog.findTable(name)))
        throw Error(2714, 16, 3,
                    QStringLiteral("There is already an object named '%1' in the database.").arg(name),
                    s.line);
    // ALTER needs the object; CREATE OR ALTER makes it when missing
    if (s.orAlter && it == catalog.objects.end() &&
        s.definition.startsWith(QLatin1String("ALTER"), Qt::CaseInsensitive))
        throw Error(208, 16, 6, QStringLiteral("Invalid object name '%1'.").arg(name), s.line);
    if (s.kind == SK::CreateTrigger && s.triggerTiming != QLatin1String("AFTER"))
        throw unsupported(QStringLiteral("Gatilho INSTEAD OF"), s.line);
    if (s.kind == SK::CreateTrigger && catalog.findTable(s.target.last()) &&
        catalog.findTable(s.target.last())->temp)
        throw Error(8197, 16, 6,
                    QStringLiteral("The object '%1' does not exist or is invalid for this operation.")
                        .arg(s.target.join(QLatin1Char('.'))),
                    s.line);
    if (s.kind == SK::CreateTrigger && !catalog.findTable(s.target.last()))
        throw Error(8197, 16, 4,
                    QStringLiteral("The object '%1' does not exist or is invalid for this operation.")
                        .arg(s.target.join(QLatin1Char('.'))),
                    s.line);
    ObjectInfo o;
    o.name = name;
    o.kind = kind;
    o.objectId = it != catalog.objects.end() ? it->objectId : catalog.nextObjectId++;
    o.definition = s.definition;
    o.parentTable = s.kind == SK::CreateTrigger ? s.target.last() : QString();
    writing([&] {
        saveObject(o);
        return 0;
    });
    catalog.objects.insert(name.toLower(), o);
    schemaChanged();
    return Flow::Normal;
}

} // namespace tsql
