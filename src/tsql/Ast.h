#pragma once
// Syntax tree of T-SQL batches. Statements are plain structs with a kind; the executor interprets
// control flow and compiles the set-based statements to SQLite.

#include "tsql/Engine.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

namespace tsql {

// A declared type: INT, DECIMAL(12,2), VARCHAR(50), NVARCHAR(MAX).
struct TypeInfo
{
    Type type = Type::Null;
    int size = 0; // -1 = MAX
    int precision = 0;
    int scale = 0;

    bool isNull() const { return type == Type::Null; }
    bool isInteger() const
    {
        return type == Type::Bit || type == Type::TinyInt || type == Type::SmallInt || type == Type::Int ||
               type == Type::BigInt;
    }
    bool isDecimal() const
    {
        return type == Type::Decimal || type == Type::Money || type == Type::SmallMoney;
    }
    bool isFloat() const { return type == Type::Float || type == Type::Real; }
    bool isNumeric() const { return isInteger() || isDecimal() || isFloat(); }
    bool isString() const
    {
        return type == Type::Char || type == Type::VarChar || type == Type::NChar || type == Type::NVarChar ||
               type == Type::Text || type == Type::NText || type == Type::UniqueIdentifier;
    }
    bool isUnicode() const { return type == Type::NChar || type == Type::NVarChar || type == Type::NText; }
    bool isBinary() const { return type == Type::Binary || type == Type::VarBinary || type == Type::Image; }
    bool isDate() const
    {
        return type == Type::DateTime || type == Type::SmallDateTime || type == Type::Date ||
               type == Type::Time;
    }
    QString toString() const;
    bool operator==(const TypeInfo &o) const
    {
        return type == o.type && size == o.size && precision == o.precision && scale == o.scale;
    }

    static TypeInfo of(Type t, int size = 0, int precision = 0, int scale = 0)
    {
        TypeInfo ti;
        ti.type = t;
        ti.size = size;
        ti.precision = precision;
        ti.scale = scale;
        return ti;
    }
    static TypeInfo decimal(int p, int s) { return of(Type::Decimal, 0, p, s); }
};

struct Select;
struct Expr;
using ExprP = std::shared_ptr<Expr>;
using SelectP = std::shared_ptr<Select>;

enum class EK {
    Null,
    Integer, // text holds digits
    Number,  // exact decimal literal
    Float,
    Bytes,    // 0x literal: text holds the hex digits
    String,   // text; unicode flag
    Column,   // parts: [qualifier...], name
    Star,     // parts: optional qualifier
    Variable, // name with '@'
    SysVar,   // name with '@@', upper case
    Param,    // index into the batch's '?' markers
    Unary,    // op: "-", "+", "~", "NOT"
    Binary,   // op: + - * / % & | ^ = <> < > <= >= AND OR
    Func, // name (upper case for built-ins), parts = schema-qualified name; args; distinct; star (COUNT(*))
    Case, // args: [operand?] when/then pairs, else; hasOperand, hasElse
    Cast, // args[0], type; args[1] = style for CONVERT
    Subquery, // select
    Exists,   // select
    InList,   // args[0] IN (args[1..]); negated
    InSelect, // args[0] IN (select); negated
    Between,  // args[0..2]; negated
    Like,     // args[0] LIKE args[1] [ESCAPE args[2]]; negated
    IsNull,   // args[0] IS [NOT] NULL; negated
    DatePart, // a bare datepart keyword argument of DATEADD/DATEDIFF/DATEPART: text
    Over,     // window function: args[0] = function call; partition = args[1..]; order in orderBy
};

struct OrderItem
{
    ExprP expr;
    bool desc = false;
};

struct Expr
{
    EK kind = EK::Null;
    QString text; // literal text, column/variable/function name, operator
    QStringList parts;
    bool unicode = false;
    bool negated = false;
    bool distinct = false;
    bool star = false;
    bool hasOperand = false;
    bool hasElse = false;
    int param = -1;
    int line = 0;
    int offset = 0;
    TypeInfo type; // CAST/CONVERT target
    QString collation; // COLLATE clause on this expression: "CS_AS" or "CI_AI" (empty: the engine's own)
    std::vector<ExprP> args;
    std::vector<OrderItem> orderBy; // OVER (ORDER BY ...)
    QString frame;                  // OVER (... ROWS BETWEEN ... AND ...): the frame as written, upper case
    SelectP select;
};

enum class JoinKind { None, Inner, Left, Right, Full, Cross, CrossApply, OuterApply };

struct TableRef;
using TableRefP = std::shared_ptr<TableRef>;

struct TableRef
{
    enum Kind { Table, Derived, Join, Function } kind = Table;
    QStringList name; // [schema, ] table; "#x" for temp tables
    QString alias;
    SelectP select;
    JoinKind join = JoinKind::None;
    TableRefP left, right;
    ExprP on;
    QStringList hints;       // WITH (NOLOCK) and friends: accepted, no effect
    std::vector<ExprP> args; // Function: the arguments
};

struct SelectItem
{
    ExprP expr;
    QString alias;
    QString assignVar; // SELECT @v = expr
    QString assignOp;  // "=", "+=" ...
};

struct Select
{
    bool distinct = false;
    ExprP top;
    bool topPercent = false;
    bool withTies = false;
    std::vector<SelectItem> items;
    QString intoTable; // SELECT ... INTO #t
    std::vector<TableRefP> from;
    ExprP where;
    std::vector<ExprP> groupBy;
    ExprP having;
    // Set operations: each follows the previous select.
    struct SetOp
    {
        QString op; // "UNION", "UNION ALL", "EXCEPT", "INTERSECT"
        SelectP select;
    };
    std::vector<SetOp> setOps;
    std::vector<OrderItem> orderBy; // applies to the whole (after set ops)
    ExprP offset;                   // ORDER BY ... OFFSET n ROWS
    ExprP fetch;                    // FETCH NEXT m ROWS ONLY
    int line = 0;
    // WITH name (columns) AS (select), ... in front of the statement
    struct Cte
    {
        QString name;
        QStringList columns;
        std::shared_ptr<Select> select;
    };
    std::vector<Cte> ctes;
};

struct ColumnDef
{
    QString name;
    TypeInfo type;
    bool nullable = true;
    bool explicitNull = false;
    bool identity = false;
    qint64 identitySeed = 1;
    qint64 identityIncrement = 1;
    ExprP defaultExpr;
    QString defaultName;
    ExprP computed; // AS expr (not supported beyond parsing)
};

struct ConstraintDef
{
    enum Kind { PrimaryKey, Unique, ForeignKey, Check, Default } kind = PrimaryKey;
    QString name;
    QStringList columns;
    QStringList refTable;
    QStringList refColumns;
    QString onDelete; // "", "CASCADE", "SET NULL", "NO ACTION"
    QString onUpdate;
    ExprP check;
    ExprP defaultExpr; // ALTER TABLE ADD CONSTRAINT DF DEFAULT x FOR col
    QString column;    // column-level constraint owner / DEFAULT FOR column
};

struct Statement;
using StmtP = std::shared_ptr<Statement>;

enum class SK {
    Select,
    Insert,
    Update,
    Delete,
    Truncate,
    CreateTable,
    AlterTable,
    Drop,
    CreateView,
    CreateIndex,
    Declare,
    SetVariable,
    SetOption,
    BeginTran,
    CommitTran,
    RollbackTran,
    SaveTran,
    Block, // BEGIN ... END
    If,
    While,
    Break,
    Continue,
    Return,
    Print,
    Raiserror,
    Throw,
    Exec,
    CreateProcedure,
    CreateFunction,
    CreateTrigger,
    CreateType, // CREATE TYPE name AS TABLE (...)
    EnableTrigger,
    TryCatch,
    Goto,
    Label,
    Empty,
};

struct VariableDecl
{
    QString name;
    TypeInfo type;
    ExprP init;
    bool output = false; // procedure parameters
    bool readOnly = false;
    ExprP defaultValue;
    // DECLARE @t TABLE (...)
    std::vector<ColumnDef> tableColumns;
    std::vector<ConstraintDef> tableConstraints;
    bool isTable = false;
    QStringList tableType; // DECLARE @t dbo.TipoTabela
};

struct ExecArg
{
    QString name; // "@p" or empty (positional)
    ExprP value;  // nullptr = DEFAULT
    bool output = false;
};

struct Statement
{
    SK kind = SK::Empty;
    int line = 0;
    int offset = 0;
    int endOffset = 0;

    // SELECT / INSERT ... SELECT / view / IF EXISTS body
    SelectP select;

    // INSERT / UPDATE / DELETE / CREATE TABLE / ALTER / DROP / INDEX target
    QStringList target;
    QString targetAlias;
    QStringList columns;                    // INSERT column list, index columns
    std::vector<std::vector<ExprP>> values; // INSERT VALUES rows
    bool defaultValues = false;
    StmtP execSource; // INSERT ... EXEC
    std::vector<std::pair<ExprP, ExprP>>
        assignments; // UPDATE SET target = value (target: Column or Variable)
    std::vector<QString> assignOps;
    std::vector<TableRefP> from; // UPDATE/DELETE FROM
    ExprP where;
    ExprP top;
    // OUTPUT inserted.x, deleted.y [INTO target [(columns)]]
    std::vector<SelectItem> output;
    QStringList outputInto;
    QStringList outputColumns;

    // CREATE TABLE / ALTER TABLE
    std::vector<ColumnDef> columnDefs;
    std::vector<ConstraintDef> constraints;
    QString alterAction; // "ADD", "DROP COLUMN", "DROP CONSTRAINT", "ALTER COLUMN", "NOCHECK", "CHECK"
    QStringList dropNames;
    QString objectKind; // DROP TABLE/VIEW/INDEX/PROCEDURE/FUNCTION/TRIGGER
    bool ifExists = false;
    bool unique = false;
    std::vector<bool> columnDesc;
    ExprP indexWhere;

    // DECLARE / SET @v / SET option
    std::vector<VariableDecl> vars;
    QString option;
    QString optionValue;

    // control flow
    ExprP condition;
    std::vector<StmtP> body; // BEGIN..END, procedure body; IF: body[0] then, body[1] else (may be null)
    std::vector<StmtP> catchBody;
    ExprP value;             // RETURN / PRINT
    std::vector<ExprP> args; // RAISERROR / THROW arguments
    QString name;            // transaction / procedure / label / trigger name

    // EXEC
    QStringList procName;
    QString returnVar; // EXEC @r = ...; CREATE FUNCTION ... RETURNS @t TABLE
    std::vector<ExecArg> execArgs;
    bool execString = false; // EXEC ('...') / sp_executesql

    // CREATE PROCEDURE / FUNCTION / TRIGGER
    bool orAlter = false;
    std::vector<VariableDecl> params;
    TypeInfo returns;
    bool returnsTable = false;
    QString definition; // source text of the object
    QStringList triggerEvents;
    QString triggerTiming; // "AFTER" / "INSTEAD OF"
};

// A parsed batch.
struct Batch
{
    std::vector<StmtP> statements;
    int paramCount = 0;
    bool hasDdl = false;
};

} // namespace tsql
