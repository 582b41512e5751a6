#pragma once
// Turns the T-SQL syntax tree into SQLite SQL. Types are decided here, from the catalog, so that the
// emitted SQL already does T-SQL's conversions, decimal scaling and collation.

#include "tsql/Ast.h"

#include <QHash>
#include <QJsonObject>
#include <QMap>

#include <functional>

namespace tsql {

struct ColumnInfo
{
    QString name;
    TypeInfo type;
    bool nullable = true;
    bool identity = false;
    qint64 seed = 1;
    qint64 increment = 1;
    QString defaultName;
    QString defaultSql;        // SQLite expression of the default, stored form
    bool defaultAdded = false; // set by ALTER TABLE ... ADD DEFAULT: SQLite does not know it
    bool hidden = false;       // the engine's own column: named only, never part of '*'
};

struct KeyInfo
{
    enum Kind { PrimaryKey, Unique, UniqueIndex, Index };
    QString name;
    Kind kind = PrimaryKey;
    QStringList columns;
};

struct ForeignKeyInfo
{
    QString name;
    QStringList columns;
    QString refTable;
    QStringList refColumns;
    QString onDelete;
    QString onUpdate;
};

struct CheckInfo
{
    QString name;
    QString column; // column-level check
};

struct TableInfo
{
    QString name; // as created ("TbCliente", "#Temp")
    bool temp = false;
    bool view = false;
    qint64 objectId = 0;
    QVector<ColumnInfo> columns;
    QVector<KeyInfo> keys;
    QVector<ForeignKeyInfo> foreignKeys;
    QVector<CheckInfo> checks;

    int columnIndex(const QString &column) const;
    int identityColumn() const;
    // The quoted SQLite name ("temp"."#x" for temporary tables).
    QString sqlName() const;
    QJsonObject toJson() const;
    static TableInfo fromJson(const QJsonObject &o);
};

// Other objects kept by name (procedures, functions, triggers) for the procedural part.
struct ObjectInfo
{
    QString name;
    QString kind; // "P", "FN", "IF", "TR"
    qint64 objectId = 0;
    QString definition;
    QString parentTable;
    bool disabled = false;
};

struct Catalog
{
    QMap<QString, TableInfo> tables; // key: lower-case name; temporary tables too ("#x")
    QMap<QString, ObjectInfo> objects;
    qint64 nextObjectId = 1000;
    quint64 version = 0;

    // Names that stand for other tables while a trigger runs ("inserted", "deleted"); looked up first.
    QHash<QString, TableInfo> pseudoTables;

    TableInfo *findTable(const QString &name);
    const TableInfo *findTable(const QString &name) const;
};

// Where a '?N' of the emitted SQL takes its value from.
struct Binding
{
    enum Kind { Param, Variable } kind = Param;
    int index = 0; // Param: index of the '?' marker
    QString name;  // Variable: lower-case "@x" or "@@rowcount"
};

// A multi-statement table function in a FROM clause: the session fills `table` (a temporary table of
// the connection) by running the function with the arguments just before the query runs.
struct TableFunctionCall
{
    QString function; // lower case, no schema
    std::vector<ExprP> args;
    QString table;
};

struct CompiledQuery
{
    QString sql;
    QVector<Binding> bindings;
    QVector<QString> names;  // result column names
    QVector<TypeInfo> types; // result column types
    QVector<bool> nullable;
    QVector<QString> assignVars; // SELECT @a = ..., @b = ...: one per result column
    QVector<QString> assignOps;
    // DML: for error messages and SCOPE_IDENTITY
    QString verb; // "INSERT", "UPDATE", "DELETE"
    QString table;
    bool identityInsert = false;
    bool tempTable = false; // the target is a temporary table
    bool identity = false;  // the target has an identity column
    qint64 identitySeed = 1;
    qint64 identityIncrement = 1;
    QVector<TableFunctionCall> tableCalls;
};

// What the compiler needs to know about the session.
struct CompileEnv
{
    Catalog *catalog = nullptr;
    QHash<QString, TypeInfo> variables; // lower-case name -> type
    QVector<TypeInfo> paramTypes;
    bool concatNullYieldsNull = true;
    QString dateFormat = QStringLiteral("mdy");
    QString databaseName;
    QSet<QString> identityInsertTables; // lower-case
    // The table of the trigger being compiled (UPDATE(column) is known there); empty elsewhere.
    QString triggerTable;
    // User functions by lower-case name without schema: their parsed CREATE FUNCTION, or null.
    std::function<std::shared_ptr<const Statement>(const QString &)> userFunction;
};

class Compiler
{
public:
    explicit Compiler(CompileEnv &env) : m_env(env) {}

    CompiledQuery select(const Select &s);
    // SELECT of one expression converted to a type (SET @v = expr, IF conditions, PRINT).
    CompiledQuery scalar(const ExprP &e, const TypeInfo &target);
    // SELECT CASE WHEN cond THEN 1 ELSE 0 END
    CompiledQuery condition(const ExprP &e);
    CompiledQuery insert(const Statement &s);
    CompiledQuery update(const Statement &s);
    CompiledQuery remove(const Statement &s);

    // DDL: SQLite statements to run, and the catalog entry to record.
    QStringList createTable(const Statement &s, TableInfo *out);
    QStringList createTableFromColumns(const QString &name, const QVector<ColumnInfo> &columns,
                                       TableInfo *out);
    QStringList alterTable(const Statement &s, TableInfo *table);
    QStringList createIndex(const Statement &s, TableInfo *table);
    QStringList createView(const Statement &s, TableInfo *out);
    // SQL that re-creates the foreign-key triggers of a table's constraint.
    QStringList foreignKeyTriggers(const TableInfo &child, const ForeignKeyInfo &fk);

    // The stored form of a constant for a type, as SQLite SQL text; throws conversion errors.
    static QString quote(const QString &s);
    // A column's SQLite definition, and the CHECK constraints that hold its type's limits.
    static QString columnDefinition(const ColumnInfo &c, QStringList *checks);

private:
    CompileEnv &m_env;
};

// The result type of mixing two types (CASE, UNION, comparisons).
TypeInfo commonType(const TypeInfo &a, const TypeInfo &b);

} // namespace tsql
