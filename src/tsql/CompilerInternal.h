#pragma once

// Internals of the compiler shared by its source files.

#include "tsql/Compiler.h"
#include "tsql/CatalogViews.h"
#include "tsql/Parser.h"
#include "tsql/Runtime.h"
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

namespace tsql {
namespace compilation {

Error err(int number, const QString &message, int line = 0, int severity = 16);

QString q(const QString &identifier);

struct CExpr
{
    QString sql;
    TypeInfo type;
    bool nullable = true;
    bool isConst = false;
    QVariant value; // stored form of a constant
    bool isBool = false;
    bool isColumn = false;
    bool isAggregate = false;
    QString collation; // from a COLLATE clause: "CS_AS" or "CI_AI"
};

struct Source
{
    QString key; // lower-case alias or table name
    QString sqlAlias;
    QString tableKey; // lower-case table name when the source is a table (qualification by table name)
    QVector<ColumnInfo> columns;
    QStringList sqlColumns; // quoted SQLite names of the columns
    bool nullable = false;
    bool expressions = false; // sqlColumns hold whole expressions (APPLY), not names under sqlAlias

    QString columnSql(int i) const
    {
        return expressions ? sqlColumns[i] : sqlAlias + QLatin1Char('.') + sqlColumns[i];
    }
};

struct Scope
{
    QVector<Source> sources;
    Scope *outer = nullptr;
    // select-list aliases usable in ORDER BY
    QHash<QString, int> aliases;
};

int intRank(Type t);

// Type precedence: higher wins in implicit conversions.
int precedence(const TypeInfo &t);

// Decimal view of a numeric type.
TypeInfo asDecimal(const TypeInfo &t);

// The server's result type (at most 38 digits, the scale giving way first but kept at 6), with the scale
// then cut the same way to what 18 stored digits hold; the precision reported stays the server's.
TypeInfo capDecimal(int p, int s);

QString storageType(const TypeInfo &t);

QString canonicalDatePart(const QString &p, int line);

QString sqlValue(const QVariant &v);

class Impl
{
public:
    Impl(CompileEnv &env) : m_env(env) {}

    CompileEnv &m_env;
    QVector<Binding> m_bindings;
    QHash<QString, int> m_varBinding;
    QHash<int, int> m_paramBinding;
    int m_derived = 0;
    QVector<TableFunctionCall> m_tableCalls;
    // Parameters of a user function being expanded in place: name -> the argument's expression.
    QHash<QString, CExpr> m_inline;
    bool m_inlineOnly = false;
    int m_hidden = 0;

    QString bind(const Binding &b);

    static CExpr constant(const QVariant &stored, const TypeInfo &t);

    // ---------------------------------------------------------------- conversions

    CExpr rangeChecked(const QString &sql, const TypeInfo &to, const QString &source, bool fold, qint64 value,
                       int line);

    CExpr convert(const CExpr &e, const TypeInfo &to, bool explicitCast, int style = -1, int line = 0);

    static bool conversionFailure(int number);

    CExpr tryConvert(const CExpr &a, const TypeInfo &to, int style, int line);

    // ---------------------------------------------------------------- expressions

    void requireBool(const CExpr &c, const Expr &e);
    void requireValue(const CExpr &c, const Expr &e);

    CExpr boolExpr(const ExprP &e, Scope *scope);

    CExpr valueExpr(const ExprP &e, Scope *scope);

    CExpr column(const Expr &e, Scope *scope);

    CExpr variable(const QString &name, int line);

    CExpr sysVar(const Expr &e);

    static QString collate(const QString &sql, const QString &collation = QString());
    static int collationMode(const QString &collation);

    // An operand of the places that honour a COLLATE clause (comparisons, LIKE, IN, BETWEEN, REPLACE,
    // ORDER BY, GROUP BY); anywhere else expr() refuses the clause.
    const Expr *m_collationOk = nullptr;
    CExpr operand(const ExprP &e, Scope *scope);
    static QString collationOf(const CExpr &a, const CExpr &b, int line);

    TypeInfo unify(CExpr &a, CExpr &b, int line);

    CExpr comparison(const QString &op, CExpr a, CExpr b, int line);

    CExpr arithmetic(const QString &op, CExpr a, CExpr b, int line);

    static QString opName(const QString &op);

    CExpr expr(const ExprP &ep, Scope *scope);

    CExpr caseExpr(const Expr &e, Scope *scope);

    CExpr windowFunction(const Expr &e, Scope *scope);

    void argCount(const Expr &e, size_t min, size_t max);

    CExpr str(const ExprP &a, Scope *scope, int line);

    CExpr integer(const ExprP &a, Scope *scope, int line);

    CExpr dateArg(const ExprP &a, Scope *scope, int line);

    static void checkDatePart(const QString &part, const TypeInfo &type, const QString &function, int line);

    QString datePartArg(const ExprP &a);

    CExpr make(const QString &sql, const TypeInfo &t, bool agg = false);

    std::shared_ptr<const Statement> userFunctionFor(const QStringList &parts, bool table);

    QVector<CExpr> userFunctionArgs(const Statement &f, const std::vector<ExprP> &args, Scope *scope,
                                    int line);

    static bool isDefaultMarker(const ExprP &e);

    static ExprP argumentOrDefault(const Statement &f, const std::vector<ExprP> &args, size_t k, int line);

    static const Statement *singleReturn(const Statement &f);

    template <typename F> auto expanded(const Statement &f, const QVector<CExpr> &args, F compile)
    {
        QHash<QString, CExpr> saved = std::move(m_inline);
        const bool savedOnly = m_inlineOnly;
        m_inline.clear();
        for (int k = 0; k < args.size(); ++k)
            m_inline.insert(f.params[size_t(k)].name.toLower(), args[k]);
        m_inlineOnly = true;
        try {
            auto r = compile();
            m_inline = std::move(saved);
            m_inlineOnly = savedOnly;
            return r;
        } catch (...) {
            m_inline = std::move(saved);
            m_inlineOnly = savedOnly;
            throw;
        }
    }

    CExpr userFunction(const Statement &f, const Expr &e, Scope *scope);

    CExpr format(const Expr &e, Scope *scope);

    CExpr function(const Expr &e, Scope *scope);

    // ---------------------------------------------------------------- FROM

    Source tableSource(const TableInfo &t, const QString &alias);

    static void appendQueryColumn(Source &s, const CompiledQuery &sub, int i);

    static Error missingTable(const QStringList &name, int line);

    const TableInfo &lookupTable(const QStringList &name, int line);

    QString tableRef(const TableRefP &r, Scope &scope, int line);

    QString catalogViewRef(const TableRefP &r, Scope &scope, int line);

    // CROSS APPLY / OUTER APPLY: the right side sees the columns on its left. SQLite has no lateral
    // join, but a table-valued function's argument may use them: the right side's rows travel, for each
    // row on the left, as one JSON array handed to json_each.
    int m_applied = 0;

    QString applied(const TableRefP &r, Scope &scope, int line);

    QString fromClause(const std::vector<TableRefP> &from, Scope &scope, int line);

    // ---------------------------------------------------------------- SELECT

    struct Core
    {
        QVector<CExpr> items;
        QStringList names;
        QStringList assignVars;
        QStringList assignOps;
        QString rest; // FROM ... HAVING
        QString distinct;
        QString top;
        QString topCount; // the TOP expression
        std::unique_ptr<Scope> scope;
    };

    Core core(const Select &s, Scope *outer, bool existsOnly);

    static bool isAggregateName(const QString &n);

    static bool containsAggregate(const ExprP &e);

    void checkGrouping(const Select &s, Scope &scope);

    QString emitCore(Core &c, const QVector<TypeInfo> &types, bool named);

    QHash<QString, Source> m_ctes;

    static void checkNoOrderBy(const Select &s, int line);

    static void checkSingleColumn(const CompiledQuery &sub, int line);

    QString commonTableExpressions(const Select &s);

    CompiledQuery selectQuery(const Select &s, Scope *outer, const QVector<TypeInfo> *targetTypes,
                              bool existsOnly = false);

    QString rowCount(const ExprP &e, int number, const QString &message, qint64 least);

    // ---------------------------------------------------------------- DML

    TableInfo &targetTable(const QStringList &name, int line);

    CompiledQuery insert(const Statement &s);

    QString findTargetAlias(const std::vector<TableRefP> &from, const QString &target,
                            const TableInfo **table, int line);

    QString targetAlias(const Statement &s, const TableInfo **table);

    static void checkUpdatable(const TableInfo &t, int line);

    static void setTarget(CompiledQuery &out, const TableInfo &t, int line);

    void addTargetSource(Scope &scope, const TableInfo &t, const QString &sqlAlias);

    CompiledQuery update(const Statement &s);

    CompiledQuery remove(const Statement &s);
};

} // namespace compilation
} // namespace tsql
