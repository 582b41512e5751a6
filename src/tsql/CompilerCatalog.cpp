#include "tsql/CompilerInternal.h"

namespace tsql {

using namespace compilation;

// ---------------------------------------------------------------- catalog

int TableInfo::columnIndex(const QString &column) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TableInfo::identityColumn() const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].identity)
            return i;
    return -1;
}

QString TableInfo::sqlName() const
{
    return temp ? QStringLiteral("temp.") + q(name) : q(name);
}

QJsonObject TableInfo::toJson() const
{
    QJsonObject o;
    o[QStringLiteral("name")] = name;
    o[QStringLiteral("view")] = view;
    o[QStringLiteral("id")] = objectId;
    QJsonArray cols;
    for (const ColumnInfo &c : columns) {
        QJsonObject j;
        j[QStringLiteral("name")] = c.name;
        j[QStringLiteral("type")] = c.type.toString();
        j[QStringLiteral("t")] = int(c.type.type);
        j[QStringLiteral("size")] = c.type.size;
        j[QStringLiteral("p")] = c.type.precision;
        j[QStringLiteral("s")] = c.type.scale;
        j[QStringLiteral("null")] = c.nullable;
        if (c.identity) {
            j[QStringLiteral("identity")] = true;
            j[QStringLiteral("seed")] = c.seed;
            j[QStringLiteral("incr")] = c.increment;
        }
        if (!c.defaultName.isEmpty())
            j[QStringLiteral("defaultName")] = c.defaultName;
        if (!c.defaultSql.isEmpty())
            j[QStringLiteral("default")] = c.defaultSql;
        if (c.defaultAdded)
            j[QStringLiteral("defaultAdded")] = true;
        cols.append(j);
    }
    o[QStringLiteral("columns")] = cols;
    QJsonArray keysJ;
    for (const KeyInfo &k : keys) {
        QJsonObject j;
        j[QStringLiteral("name")] = k.name;
        j[QStringLiteral("kind")] = int(k.kind);
        j[QStringLiteral("columns")] = QJsonArray::fromStringList(k.columns);
        keysJ.append(j);
    }
    o[QStringLiteral("keys")] = keysJ;
    QJsonArray fks;
    for (const ForeignKeyInfo &f : foreignKeys) {
        QJsonObject j;
        j[QStringLiteral("name")] = f.name;
        j[QStringLiteral("columns")] = QJsonArray::fromStringList(f.columns);
        j[QStringLiteral("refTable")] = f.refTable;
        j[QStringLiteral("refColumns")] = QJsonArray::fromStringList(f.refColumns);
        j[QStringLiteral("onDelete")] = f.onDelete;
        j[QStringLiteral("onUpdate")] = f.onUpdate;
        fks.append(j);
    }
    o[QStringLiteral("foreignKeys")] = fks;
    QJsonArray checksJ;
    for (const CheckInfo &c : checks) {
        QJsonObject j;
        j[QStringLiteral("name")] = c.name;
        j[QStringLiteral("column")] = c.column;
        checksJ.append(j);
    }
    o[QStringLiteral("checks")] = checksJ;
    return o;
}

TableInfo TableInfo::fromJson(const QJsonObject &o)
{
    TableInfo t;
    t.name = o[QStringLiteral("name")].toString();
    t.view = o[QStringLiteral("view")].toBool();
    t.objectId = o[QStringLiteral("id")].toInteger();
    auto strings = [](const QJsonValue &v) {
        QStringList l;
        for (const QJsonValue &x : v.toArray())
            l << x.toString();
        return l;
    };
    for (const QJsonValue &v : o[QStringLiteral("columns")].toArray()) {
        const QJsonObject j = v.toObject();
        ColumnInfo c;
        c.name = j[QStringLiteral("name")].toString();
        c.type = TypeInfo::of(Type(j[QStringLiteral("t")].toInt()), j[QStringLiteral("size")].toInt(),
                              j[QStringLiteral("p")].toInt(), j[QStringLiteral("s")].toInt());
        c.nullable = j[QStringLiteral("null")].toBool();
        c.identity = j[QStringLiteral("identity")].toBool();
        c.seed = j[QStringLiteral("seed")].toInteger(1);
        c.increment = j[QStringLiteral("incr")].toInteger(1);
        c.defaultName = j[QStringLiteral("defaultName")].toString();
        c.defaultSql = j[QStringLiteral("default")].toString();
        c.defaultAdded = j[QStringLiteral("defaultAdded")].toBool();
        t.columns.append(c);
    }
    for (const QJsonValue &v : o[QStringLiteral("keys")].toArray()) {
        const QJsonObject j = v.toObject();
        KeyInfo k;
        k.name = j[QStringLiteral("name")].toString();
        k.kind = KeyInfo::Kind(j[QStringLiteral("kind")].toInt());
        k.columns = strings(j[QStringLiteral("columns")]);
        t.keys.append(k);
    }
    for (const QJsonValue &v : o[QStringLiteral("foreignKeys")].toArray()) {
        const QJsonObject j = v.toObject();
        ForeignKeyInfo f;
        f.name = j[QStringLiteral("name")].toString();
        f.columns = strings(j[QStringLiteral("columns")]);
        f.refTable = j[QStringLiteral("refTable")].toString();
        f.refColumns = strings(j[QStringLiteral("refColumns")]);
        f.onDelete = j[QStringLiteral("onDelete")].toString();
        f.onUpdate = j[QStringLiteral("onUpdate")].toString();
        t.foreignKeys.append(f);
    }
    for (const QJsonValue &v : o[QStringLiteral("checks")].toArray()) {
        const QJsonObject j = v.toObject();
        t.checks.append({j[QStringLiteral("name")].toString(), j[QStringLiteral("column")].toString()});
    }
    return t;
}

TableInfo *Catalog::findTable(const QString &name)
{
    if (!pseudoTables.isEmpty()) {
        auto p = pseudoTables.find(name.toLower());
        if (p != pseudoTables.end())
            return &p.value();
    }
    auto it = tables.find(name.toLower());
    return it == tables.end() ? nullptr : &it.value();
}

const TableInfo *Catalog::findTable(const QString &name) const
{
    if (!pseudoTables.isEmpty()) {
        auto p = pseudoTables.find(name.toLower());
        if (p != pseudoTables.end())
            return &p.value();
    }
    auto it = tables.find(name.toLower());
    return it == tables.end() ? nullptr : &it.value();
}

} // namespace tsql
