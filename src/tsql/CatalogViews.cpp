// The catalogue views (sys.objects ... INFORMATION_SCHEMA.VIEWS): read-only rows made from the catalog,
// with the server's column names and values for the columns offered.

#include "tsql/CatalogViews.h"

#include <QRegularExpression>

namespace tsql {

namespace {

class Builder
{
public:
    explicit Builder(CatalogView *out) : m_out(out) {}

    Builder &column(const char *name, const TypeInfo &type)
    {
        ColumnInfo c;
        c.name = QLatin1String(name);
        c.type = type;
        m_out->columns.append(c);
        return *this;
    }
    void row(const QVector<QVariant> &values) { m_out->rows.append(values); }

private:
    CatalogView *m_out;
};

const TypeInfo kSysname = TypeInfo::of(Type::NVarChar, 128);
const TypeInfo kInt = TypeInfo::of(Type::Int);
const TypeInfo kTinyInt = TypeInfo::of(Type::TinyInt);
const TypeInfo kSmallInt = TypeInfo::of(Type::SmallInt);
const TypeInfo kBit = TypeInfo::of(Type::Bit);
const TypeInfo kType = TypeInfo::of(Type::Char, 2);
const TypeInfo kDesc = TypeInfo::of(Type::NVarChar, 60);

QVariant none()
{
    return QVariant();
}

QVariant text(const QString &s)
{
    return s;
}

QVariant number(qint64 n)
{
    return qlonglong(n);
}

struct ObjectRow
{
    QString name;
    qint64 id = 0;
    qint64 parent = 0;
    QString type; // two characters
    QString desc;
};

QVector<ObjectRow> objects(const Catalog &c)
{
    QVector<ObjectRow> out;
    for (const TableInfo &t : c.tables) {
        if (t.temp || t.name.startsWith(QLatin1Char('#')) || t.name.startsWith(QLatin1Char('@')))
            continue;
        out.append({t.name, t.objectId, 0, t.view ? QStringLiteral("V ") : QStringLiteral("U "),
                    t.view ? QStringLiteral("VIEW") : QStringLiteral("USER_TABLE")});
    }
    for (const ObjectInfo &o : c.objects) {
        ObjectRow r{o.name, o.objectId, 0, o.kind.leftJustified(2, QLatin1Char(' ')), QString()};
        if (o.kind == QLatin1String("P"))
            r.desc = QStringLiteral("SQL_STORED_PROCEDURE");
        else if (o.kind == QLatin1String("FN"))
            r.desc = QStringLiteral("SQL_SCALAR_FUNCTION");
        else if (o.kind == QLatin1String("IF"))
            r.desc = QStringLiteral("SQL_INLINE_TABLE_VALUED_FUNCTION");
        else if (o.kind == QLatin1String("TF"))
            r.desc = QStringLiteral("SQL_TABLE_VALUED_FUNCTION");
        else if (o.kind == QLatin1String("TR"))
            r.desc = QStringLiteral("SQL_TRIGGER");
        else
            continue;
        if (o.kind == QLatin1String("TR"))
            if (const TableInfo *t = c.findTable(o.parentTable))
                r.parent = t->objectId;
        out.append(r);
    }
    std::sort(out.begin(), out.end(), [](const ObjectRow &a, const ObjectRow &b) { return a.id < b.id; });
    return out;
}

void objectColumns(Builder &b)
{
    b.column("name", kSysname)
        .column("object_id", kInt)
        .column("principal_id", kInt)
        .column("schema_id", kInt)
        .column("parent_object_id", kInt)
        .column("type", kType)
        .column("type_desc", kDesc)
        .column("is_ms_shipped", kBit);
}

void objectRows(Builder &b, const Catalog &c, const QString &onlyType)
{
    for (const ObjectRow &o : objects(c))
        if (onlyType.isEmpty() || o.type == onlyType)
            b.row({text(o.name), number(o.id), none(), number(1), number(o.parent), text(o.type), text(o.desc),
                   number(0)});
}

// system_type_id, max_length, precision, scale of a column's type as the server reports them
struct TypeFacts
{
    int id;
    int maxLength;
    int precision;
    int scale;
};

TypeFacts facts(const TypeInfo &t)
{
    auto decimalBytes = [](int p) { return p <= 9 ? 5 : p <= 19 ? 9 : p <= 28 ? 13 : 17; };
    const int n = t.size;
    switch (t.type) {
    case Type::Bit:
        return {104, 1, 1, 0};
    case Type::TinyInt:
        return {48, 1, 3, 0};
    case Type::SmallInt:
        return {52, 2, 5, 0};
    case Type::Int:
        return {56, 4, 10, 0};
    case Type::BigInt:
        return {127, 8, 19, 0};
    case Type::Decimal: {
        const int p = t.precision ? t.precision : 18;
        return {106, decimalBytes(p), p, t.scale};
    }
    case Type::Money:
        return {60, 8, 19, 4};
    case Type::SmallMoney:
        return {122, 4, 10, 4};
    case Type::Float:
        return {62, 8, 53, 0};
    case Type::Real:
        return {59, 4, 24, 0};
    case Type::Char:
        return {175, n, 0, 0};
    case Type::VarChar:
        return {167, n < 0 ? -1 : n, 0, 0};
    case Type::NChar:
        return {239, n * 2, 0, 0};
    case Type::NVarChar:
        return {231, n < 0 ? -1 : n * 2, 0, 0};
    case Type::Text:
        return {35, 16, 0, 0};
    case Type::NText:
        return {99, 16, 0, 0};
    case Type::Binary:
        return {173, n, 0, 0};
    case Type::VarBinary:
        return {165, n < 0 ? -1 : n, 0, 0};
    case Type::Image:
        return {34, 16, 0, 0};
    case Type::DateTime:
        return {61, 8, 23, 3};
    case Type::SmallDateTime:
        return {58, 4, 16, 0};
    case Type::Date:
        return {40, 3, 10, 0};
    case Type::Time:
        return {41, 5, 16, 7};
    case Type::UniqueIdentifier:
        return {36, 16, 0, 0};
    case Type::Null:
        break;
    }
    return {0, 0, 0, 0};
}

QVector<const TableInfo *> userTables(const Catalog &c, bool views)
{
    QVector<const TableInfo *> out;
    for (const TableInfo &t : c.tables)
        if (!t.temp && !t.name.startsWith(QLatin1Char('#')) && !t.name.startsWith(QLatin1Char('@')) &&
            (views || !t.view))
            out.append(&t);
    std::sort(out.begin(), out.end(), [](const TableInfo *a, const TableInfo *b) { return a->objectId < b->objectId; });
    return out;
}

QString actionDesc(const QString &action, int *code)
{
    if (action == QLatin1String("CASCADE")) {
        *code = 1;
        return QStringLiteral("CASCADE");
    }
    if (action == QLatin1String("SET NULL")) {
        *code = 2;
        return QStringLiteral("SET_NULL");
    }
    if (action == QLatin1String("SET DEFAULT")) {
        *code = 3;
        return QStringLiteral("SET_DEFAULT");
    }
    *code = 0;
    return QStringLiteral("NO_ACTION");
}

bool sysView(const Catalog &c, const QString &view, CatalogView *out)
{
    Builder b(out);
    if (view == QLatin1String("objects") || view == QLatin1String("tables") || view == QLatin1String("views") ||
        view == QLatin1String("procedures")) {
        objectColumns(b);
        objectRows(b, c,
                   view == QLatin1String("tables")       ? QStringLiteral("U ")
                   : view == QLatin1String("views")      ? QStringLiteral("V ")
                   : view == QLatin1String("procedures") ? QStringLiteral("P ")
                                                         : QString());
        return true;
    }
    if (view == QLatin1String("columns")) {
        b.column("object_id", kInt)
            .column("name", kSysname)
            .column("column_id", kInt)
            .column("system_type_id", kTinyInt)
            .column("user_type_id", kInt)
            .column("max_length", kSmallInt)
            .column("precision", kTinyInt)
            .column("scale", kTinyInt)
            .column("is_nullable", kBit)
            .column("is_identity", kBit)
            .column("is_computed", kBit);
        for (const TableInfo *t : userTables(c, true))
            for (int i = 0; i < t->columns.size(); ++i) {
                const ColumnInfo &col = t->columns[i];
                const TypeFacts f = facts(col.type);
                b.row({number(t->objectId), text(col.name), number(i + 1), number(f.id), number(f.id),
                       number(f.maxLength), number(f.precision), number(f.scale), number(col.nullable),
                       number(col.identity), number(0)});
            }
        return true;
    }
    if (view == QLatin1String("indexes")) {
        b.column("object_id", kInt)
            .column("name", kSysname)
            .column("is_unique", kBit)
            .column("is_primary_key", kBit)
            .column("is_unique_constraint", kBit);
        for (const TableInfo *t : userTables(c, false))
            for (const KeyInfo &k : t->keys)
                b.row({number(t->objectId), text(k.name), number(k.kind != KeyInfo::Index),
                       number(k.kind == KeyInfo::PrimaryKey), number(k.kind == KeyInfo::Unique)});
        return true;
    }
    if (view == QLatin1String("foreign_keys")) {
        b.column("name", kSysname)
            .column("principal_id", kInt)
            .column("schema_id", kInt)
            .column("parent_object_id", kInt)
            .column("type", kType)
            .column("type_desc", kDesc)
            .column("referenced_object_id", kInt)
            .column("delete_referential_action", kTinyInt)
            .column("delete_referential_action_desc", kDesc)
            .column("update_referential_action", kTinyInt)
            .column("update_referential_action_desc", kDesc);
        for (const TableInfo *t : userTables(c, false))
            for (const ForeignKeyInfo &fk : t->foreignKeys) {
                const TableInfo *ref = c.findTable(fk.refTable);
                int onDelete = 0, onUpdate = 0;
                const QString deleteDesc = actionDesc(fk.onDelete, &onDelete);
                const QString updateDesc = actionDesc(fk.onUpdate, &onUpdate);
                b.row({text(fk.name), none(), number(1), number(t->objectId), text(QStringLiteral("F ")),
                       text(QStringLiteral("FOREIGN_KEY_CONSTRAINT")), ref ? number(ref->objectId) : none(),
                       number(onDelete), text(deleteDesc), number(onUpdate), text(updateDesc)});
            }
        return true;
    }
    if (view == QLatin1String("triggers")) {
        b.column("name", kSysname)
            .column("object_id", kInt)
            .column("parent_class", kTinyInt)
            .column("parent_class_desc", kDesc)
            .column("parent_id", kInt)
            .column("type", kType)
            .column("type_desc", kDesc)
            .column("is_ms_shipped", kBit)
            .column("is_disabled", kBit)
            .column("is_instead_of_trigger", kBit);
        static const QRegularExpression insteadOf(QStringLiteral("\\bINSTEAD\\s+OF\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
        for (const ObjectInfo &o : c.objects) {
            if (o.kind != QLatin1String("TR"))
                continue;
            const TableInfo *t = c.findTable(o.parentTable);
            // the heading, up to AS, says whether it runs instead of the statement
            const qsizetype as = o.definition.indexOf(QRegularExpression(QStringLiteral("\\bAS\\b"),
                                                                          QRegularExpression::CaseInsensitiveOption));
            const bool instead = o.definition.left(as < 0 ? o.definition.size() : as).contains(insteadOf);
            b.row({text(o.name), number(o.objectId), number(1), text(QStringLiteral("OBJECT_OR_COLUMN")),
                   t ? number(t->objectId) : none(), text(QStringLiteral("TR")), text(QStringLiteral("SQL_TRIGGER")),
                   number(0), number(o.disabled), number(instead)});
        }
        return true;
    }
    return false;
}

bool informationSchemaView(const Catalog &c, const QString &view, const QString &database, CatalogView *out)
{
    Builder b(out);
    const QVariant db = text(database);
    const QVariant dbo = text(QStringLiteral("dbo"));
    if (view == QLatin1String("tables")) {
        b.column("TABLE_CATALOG", kSysname)
            .column("TABLE_SCHEMA", kSysname)
            .column("TABLE_NAME", kSysname)
            .column("TABLE_TYPE", TypeInfo::of(Type::VarChar, 10));
        for (const TableInfo *t : userTables(c, true))
            b.row({db, dbo, text(t->name), text(t->view ? QStringLiteral("VIEW") : QStringLiteral("BASE TABLE"))});
        return true;
    }
    if (view == QLatin1String("views")) {
        b.column("TABLE_CATALOG", kSysname)
            .column("TABLE_SCHEMA", kSysname)
            .column("TABLE_NAME", kSysname)
            .column("CHECK_OPTION", TypeInfo::of(Type::VarChar, 7))
            .column("IS_UPDATABLE", TypeInfo::of(Type::VarChar, 2));
        for (const TableInfo *t : userTables(c, true))
            if (t->view)
                b.row({db, dbo, text(t->name), text(QStringLiteral("NONE")), text(QStringLiteral("NO"))});
        return true;
    }
    if (view == QLatin1String("columns")) {
        b.column("TABLE_CATALOG", kSysname)
            .column("TABLE_SCHEMA", kSysname)
            .column("TABLE_NAME", kSysname)
            .column("COLUMN_NAME", kSysname)
            .column("ORDINAL_POSITION", kInt)
            .column("IS_NULLABLE", TypeInfo::of(Type::VarChar, 3))
            .column("DATA_TYPE", kSysname)
            .column("CHARACTER_MAXIMUM_LENGTH", kInt)
            .column("CHARACTER_OCTET_LENGTH", kInt)
            .column("NUMERIC_PRECISION", kTinyInt)
            .column("NUMERIC_PRECISION_RADIX", kSmallInt)
            .column("NUMERIC_SCALE", kInt)
            .column("DATETIME_PRECISION", kSmallInt);
        for (const TableInfo *t : userTables(c, true))
            for (int i = 0; i < t->columns.size(); ++i) {
                const ColumnInfo &col = t->columns[i];
                const TypeInfo &ty = col.type;
                const TypeFacts f = facts(ty);
                QVariant chars, octets, precision, radix, scale, datePrecision;
                if (ty.isString() && ty.type != Type::UniqueIdentifier) {
                    const bool big = ty.type == Type::Text || ty.type == Type::NText;
                    chars = number(big ? 2147483647 : ty.size < 0 ? -1 : ty.size);
                    octets = number(ty.type == Type::NText  ? 2147483646
                                    : big                  ? 2147483647
                                    : ty.size < 0          ? -1
                                    : ty.isUnicode()       ? ty.size * 2
                                                           : ty.size);
                } else if (ty.isBinary()) {
                    chars = octets = number(ty.type == Type::Image ? 2147483647 : ty.size < 0 ? -1 : ty.size);
                } else if (ty.isNumeric() && ty.type != Type::Bit) {
                    precision = number(f.precision);
                    radix = number(ty.isFloat() ? 2 : 10);
                    if (!ty.isFloat())
                        scale = number(f.scale);
                } else if (ty.isDate()) {
                    datePrecision = number(ty.type == Type::DateTime ? 3 : ty.type == Type::Time ? 7 : 0);
                }
                b.row({db, dbo, text(t->name), text(col.name), number(i + 1),
                       text(col.nullable ? QStringLiteral("YES") : QStringLiteral("NO")),
                       text(typeName(ty.type).toLower()), chars, octets, precision, radix, scale, datePrecision});
            }
        return true;
    }
    if (view == QLatin1String("routines")) {
        b.column("SPECIFIC_CATALOG", kSysname)
            .column("SPECIFIC_SCHEMA", kSysname)
            .column("SPECIFIC_NAME", kSysname)
            .column("ROUTINE_CATALOG", kSysname)
            .column("ROUTINE_SCHEMA", kSysname)
            .column("ROUTINE_NAME", kSysname)
            .column("ROUTINE_TYPE", TypeInfo::of(Type::NVarChar, 20))
            .column("ROUTINE_DEFINITION", TypeInfo::of(Type::NVarChar, 4000));
        for (const ObjectRow &o : objects(c)) {
            const bool procedure = o.type == QLatin1String("P ");
            if (!procedure && o.type != QLatin1String("FN") && o.type != QLatin1String("IF") &&
                o.type != QLatin1String("TF"))
                continue;
            const QString definition = c.objects.value(o.name.toLower()).definition;
            b.row({db, dbo, text(o.name), db, dbo, text(o.name),
                   text(procedure ? QStringLiteral("PROCEDURE") : QStringLiteral("FUNCTION")),
                   text(definition.left(4000))});
        }
        return true;
    }
    return false;
}

} // namespace

bool isCatalogViewName(const QStringList &name)
{
    if (name.size() < 2)
        return false;
    const QString schema = name[name.size() - 2];
    return schema.compare(QLatin1String("sys"), Qt::CaseInsensitive) == 0 ||
           schema.compare(QLatin1String("INFORMATION_SCHEMA"), Qt::CaseInsensitive) == 0;
}

void catalogView(const Catalog &c, const QStringList &name, const QString &database, CatalogView *out, int line)
{
    const QString schema = name[name.size() - 2].toLower();
    const QString view = name.last().toLower();
    const bool known = schema == QLatin1String("sys") ? sysView(c, view, out)
                                                      : informationSchemaView(c, view, database, out);
    if (!known)
        throw unsupported(QStringLiteral("A view de catálogo %1.%2").arg(name[name.size() - 2], name.last()), line);
}

} // namespace tsql
