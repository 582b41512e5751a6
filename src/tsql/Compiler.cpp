#include "tsql/CompilerInternal.h"

namespace tsql {

using namespace compilation;

QString Compiler::quote(const QString &s)
{
    QString r = s;
    r.replace(QLatin1Char('\''), QLatin1String("''"));
    // SQLite reads SQL text only up to a NUL character: such characters join the literal as char(0)
    if (r.contains(QChar(0)))
        return QStringLiteral("('") + r.replace(QChar(0), QLatin1String("' || char(0) || '")) +
               QStringLiteral("')");
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

CompiledQuery Compiler::select(const Select &s)
{
    Impl impl(m_env);
    CompiledQuery out = impl.selectQuery(s, nullptr, nullptr);
    out.bindings = impl.m_bindings;
    out.tableCalls = impl.m_tableCalls;
    return out;
}

CompiledQuery Compiler::scalar(const ExprP &e, const TypeInfo &target)
{
    Impl impl(m_env);
    CExpr c = impl.valueExpr(e, nullptr);
    TypeInfo t = target.isNull() ? c.type : target;
    // Assignment to a variable truncates strings silently.
    CExpr v = impl.convert(c, t, t.isString(), -1, e->line);
    CompiledQuery out;
    out.sql = QStringLiteral("SELECT ") + v.sql;
    out.types.append(t.isNull() ? TypeInfo::of(Type::Int) : t);
    out.names.append(QString());
    out.nullable.append(true);
    out.bindings = impl.m_bindings;
    out.tableCalls = impl.m_tableCalls;
    return out;
}

CompiledQuery Compiler::condition(const ExprP &e)
{
    Impl impl(m_env);
    CExpr c = impl.boolExpr(e, nullptr);
    CompiledQuery out;
    out.sql = QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END").arg(c.sql);
    out.types.append(TypeInfo::of(Type::Int));
    out.names.append(QString());
    out.nullable.append(false);
    out.bindings = impl.m_bindings;
    out.tableCalls = impl.m_tableCalls;
    return out;
}

CompiledQuery Compiler::insert(const Statement &s)
{
    Impl impl(m_env);
    CompiledQuery out = impl.insert(s);
    out.bindings = impl.m_bindings;
    out.tableCalls = impl.m_tableCalls;
    return out;
}

CompiledQuery Compiler::update(const Statement &s)
{
    Impl impl(m_env);
    CompiledQuery out = impl.update(s);
    out.bindings = impl.m_bindings;
    out.tableCalls = impl.m_tableCalls;
    return out;
}

CompiledQuery Compiler::remove(const Statement &s)
{
    Impl impl(m_env);
    CompiledQuery out = impl.remove(s);
    out.bindings = impl.m_bindings;
    out.tableCalls = impl.m_tableCalls;
    return out;
}

} // namespace tsql
