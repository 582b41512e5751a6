#include "tsql/ParserInternal.h"

namespace tsql {
namespace parsing {

// ----- expressions
ExprP Parser::make(EK k, const Token &t)
{
    return newNode<Expr>(k, t);
}

ExprP Parser::expr()
{
    Nested guard(*this);
    return orExpr();
}

ExprP Parser::orExpr()
{
    ExprP l = andExpr();
    Chain chain(*this);
    while (peek().isWord("OR")) {
        chain.grow();
        const Token &t = next();
        auto e = make(EK::Binary, t);
        e->text = QStringLiteral("OR");
        e->args = {l, andExpr()};
        l = e;
    }
    return l;
}

ExprP Parser::andExpr()
{
    ExprP l = notExpr();
    Chain chain(*this);
    while (peek().isWord("AND")) {
        chain.grow();
        const Token &t = next();
        auto e = make(EK::Binary, t);
        e->text = QStringLiteral("AND");
        e->args = {l, notExpr()};
        l = e;
    }
    return l;
}

ExprP Parser::notExpr()
{
    Nested guard(*this);
    if (peek().isWord("NOT")) {
        const Token &t = next();
        auto e = make(EK::Unary, t);
        e->text = QStringLiteral("NOT");
        e->args = {notExpr()};
        return e;
    }
    return predicate();
}

ExprP Parser::predicate()
{
    if (peek().isWord("EXISTS")) {
        const Token &t = next();
        auto e = make(EK::Exists, t);
        expectOp("(");
        e->select = selectExpr();
        expectOp(")");
        return e;
    }
    ExprP l = additive();
    const Token &t = peek();
    if (t.kind == Tok::Op) {
        static const char *cmp[] = {"=", "<>", "!=", "<", ">", "<=", ">=", "!<", "!>"};
        for (const char *c : cmp) {
            if (t.text == QLatin1String(c)) {
                ++m_pos;
                auto e = make(EK::Binary, t);
                e->text = t.text == QLatin1String("!=")   ? QStringLiteral("<>")
                          : t.text == QLatin1String("!<") ? QStringLiteral(">=")
                          : t.text == QLatin1String("!>") ? QStringLiteral("<=")
                                                          : t.text;
                if (peek().isWord("ALL") || peek().isWord("ANY") || peek().isWord("SOME"))
                    fail();
                e->args = {l, additive()};
                return e;
            }
        }
        return l;
    }
    bool negated = false;
    if (t.isWord("NOT") &&
        (peek(1).isWord("IN") || peek(1).isWord("LIKE") || peek(1).isWord("BETWEEN"))) {
        ++m_pos;
        negated = true;
    }
    const Token &k = peek();
    if (k.isWord("IS")) {
        ++m_pos;
        auto e = make(EK::IsNull, k);
        e->negated = word("NOT");
        expectWord("NULL");
        e->args = {l};
        return e;
    }
    if (k.isWord("IN")) {
        ++m_pos;
        expectOp("(");
        if (peek().isWord("SELECT")) {
            auto e = make(EK::InSelect, k);
            e->negated = negated;
            e->args = {l};
            e->select = selectExpr();
            expectOp(")");
            return e;
        }
        auto e = make(EK::InList, k);
        e->negated = negated;
        e->args = {l};
        do {
            e->args.push_back(expr());
        } while (op(","));
        expectOp(")");
        return e;
    }
    if (k.isWord("LIKE")) {
        ++m_pos;
        auto e = make(EK::Like, k);
        e->negated = negated;
        e->args = {l, additive()};
        if (word("ESCAPE"))
            e->args.push_back(additive());
        return e;
    }
    if (k.isWord("BETWEEN")) {
        ++m_pos;
        auto e = make(EK::Between, k);
        e->negated = negated;
        ExprP lo = additive();
        expectWord("AND");
        e->args = {l, lo, additive()};
        return e;
    }
    if (negated)
        fail();
    return l;
}

ExprP Parser::additive()
{
    ExprP l = multiplicative();
    Chain chain(*this);
    while (true) {
        const Token &t = peek();
        if (t.kind == Tok::Op && (t.text == QLatin1String("+") || t.text == QLatin1String("-") ||
                                  t.text == QLatin1String("&") || t.text == QLatin1String("|") ||
                                  t.text == QLatin1String("^"))) {
            ++m_pos;
            chain.grow();
            auto e = make(EK::Binary, t);
            e->text = t.text;
            e->args = {l, multiplicative()};
            l = e;
        } else {
            return l;
        }
    }
}

ExprP Parser::multiplicative()
{
    ExprP l = unary();
    Chain chain(*this);
    while (true) {
        const Token &t = peek();
        if (t.kind == Tok::Op && (t.text == QLatin1String("*") || t.text == QLatin1String("/") ||
                                  t.text == QLatin1String("%"))) {
            ++m_pos;
            chain.grow();
            auto e = make(EK::Binary, t);
            e->text = t.text;
            e->args = {l, unary()};
            l = e;
        } else {
            return l;
        }
    }
}

ExprP Parser::unary()
{
    Nested guard(*this);
    const Token &t = peek();
    if (t.kind == Tok::Op &&
        (t.text == QLatin1String("-") || t.text == QLatin1String("+") || t.text == QLatin1String("~"))) {
        ++m_pos;
        ExprP inner = unary();
        if (t.text == QLatin1String("+"))
            return inner;
        if (t.text == QLatin1String("-") &&
            (inner->kind == EK::Integer || inner->kind == EK::Number || inner->kind == EK::Float) &&
            !inner->text.startsWith(QLatin1Char('-'))) {
            inner->text.prepend(QLatin1Char('-'));
            return inner;
        }
        auto e = make(EK::Unary, t);
        e->text = t.text;
        e->args = {inner};
        return e;
    }
    ExprP p = primary();
    if (word("COLLATE"))
        p->collation = collation(true);
    return p;
}

ExprP Parser::primary()
{
    const Token &t = peek();
    switch (t.kind) {
    case Tok::Integer: {
        ++m_pos;
        auto e = make(EK::Integer, t);
        e->text = t.text;
        return e;
    }
    case Tok::Number: {
        ++m_pos;
        auto e = make(EK::Number, t);
        e->text = t.text;
        return e;
    }
    case Tok::Float: {
        ++m_pos;
        auto e = make(EK::Float, t);
        e->text = t.text;
        return e;
    }
    case Tok::Binary: {
        ++m_pos;
        auto e = make(EK::Bytes, t);
        e->text = t.text;
        return e;
    }
    case Tok::String: {
        ++m_pos;
        auto e = make(EK::String, t);
        e->text = t.text;
        e->unicode = t.unicode;
        return e;
    }
    case Tok::Param: {
        ++m_pos;
        auto e = make(EK::Param, t);
        e->param = m_params++;
        return e;
    }
    case Tok::Variable: {
        ++m_pos;
        auto e = make(EK::Variable, t);
        e->text = t.text;
        return e;
    }
    case Tok::SysVar: {
        ++m_pos;
        auto e = make(EK::SysVar, t);
        e->text = t.text.toUpper();
        return e;
    }
    case Tok::Op:
        if (t.text == QLatin1String("(")) {
            ++m_pos;
            if (peek().isWord("SELECT") || peek().isWord("WITH")) {
                auto e = make(EK::Subquery, t);
                e->select = selectExpr();
                expectOp(")");
                return e;
            }
            ExprP inner = expr();
            expectOp(")");
            return inner;
        }
        if (t.text == QLatin1String("*")) {
            ++m_pos;
            return make(EK::Star, t);
        }
        fail();
    case Tok::Ident:
        break;
    default:
        fail();
    }
    // identifiers, keywords with expression meaning, function calls
    if (!t.quoted) {
        const QString up = t.text.toUpper();
        if (up == QLatin1String("NULL")) {
            ++m_pos;
            return make(EK::Null, t);
        }
        if (up == QLatin1String("CASE"))
            return caseExpr();
        if ((up == QLatin1String("CAST") || up == QLatin1String("TRY_CAST")) && peek(1).isOp("(")) {
            m_pos += 2;
            auto e = make(EK::Cast, t);
            if (up == QLatin1String("TRY_CAST"))
                e->text = up;
            e->args = {expr()};
            expectWord("AS");
            e->type = typeSpec(true);
            expectOp(")");
            return e;
        }
        if ((up == QLatin1String("CONVERT") || up == QLatin1String("TRY_CONVERT")) && peek(1).isOp("(")) {
            m_pos += 2;
            auto e = make(EK::Cast, t);
            e->type = typeSpec(true);
            expectOp(",");
            e->args = {expr()};
            if (op(","))
                e->args.push_back(expr());
            expectOp(")");
            e->text = up;
            return e;
        }
        // LEFT(...), RIGHT(...) and a trigger's UPDATE(column) are function calls
        const bool call =
            peek(1).isOp("(") && (up == QLatin1String("LEFT") || up == QLatin1String("RIGHT") ||
                                  up == QLatin1String("UPDATE"));
        if (isReserved(t) && !call && !(up == QLatin1String("IDENTITY")))
            fail();
    }
    QStringList parts;
    parts << next().text;
    while (peek().isOp(".")) {
        ++m_pos;
        if (peek().isOp("*")) {
            const Token &st = next();
            auto e = make(EK::Star, st);
            e->parts = parts;
            return e;
        }
        if (peek().isOp(".")) {
            parts << QString();
            continue;
        }
        const Token &n = peek();
        if (n.kind != Tok::Ident)
            fail();
        ++m_pos;
        parts << n.text;
    }
    if (peek().isOp("(")) {
        ++m_pos;
        auto e = make(EK::Func, t);
        e->parts = parts;
        e->text = parts.size() == 1 ? parts.last().toUpper() : parts.last();
        if (peek().isOp("*")) {
            ++m_pos;
            e->star = true;
        } else if (!peek().isOp(")")) {
            if (word("DISTINCT"))
                e->distinct = true;
            else
                word("ALL");
            do {
                e->args.push_back(callArgument());
            } while (op(","));
        }
        expectOp(")");
        if (peek().isWord("OVER")) {
            const Token &ot = next();
            auto w = make(EK::Over, ot);
            w->args = {e};
            expectOp("(");
            if (word("PARTITION")) {
                expectWord("BY");
                do {
                    w->args.push_back(expr());
                } while (op(","));
            }
            if (word("ORDER")) {
                expectWord("BY");
                w->orderBy = orderList();
            }
            if (peek().isWord("ROWS") || peek().isWord("RANGE"))
                w->frame = windowFrame();
            expectOp(")");
            return w;
        }
        return e;
    }
    auto e = make(EK::Column, t);
    e->text = parts.last();
    e->parts = parts;
    return e;
}

// ROWS|RANGE BETWEEN bound AND bound, or ROWS|RANGE bound: kept as SQL text, numbers checked here.
QString Parser::windowFrame()
{
    QString out = next().text.toUpper();
    auto bound = [&]() {
        if (word("UNBOUNDED")) {
            if (word("PRECEDING"))
                return QStringLiteral("UNBOUNDED PRECEDING");
            expectWord("FOLLOWING");
            return QStringLiteral("UNBOUNDED FOLLOWING");
        }
        if (word("CURRENT")) {
            expectWord("ROW");
            return QStringLiteral("CURRENT ROW");
        }
        if (peek().kind != Tok::Integer)
            fail();
        const QString n = next().text;
        if (word("PRECEDING"))
            return n + QStringLiteral(" PRECEDING");
        expectWord("FOLLOWING");
        return n + QStringLiteral(" FOLLOWING");
    };
    if (word("BETWEEN")) {
        out += QStringLiteral(" BETWEEN ") + bound();
        expectWord("AND");
        out += QStringLiteral(" AND ") + bound();
    } else {
        out += QLatin1Char(' ') + bound();
    }
    return out;
}

// An argument of a function call; DEFAULT gives a user function's parameter its declared default.
ExprP Parser::callArgument()
{
    if (peek().isWord("DEFAULT") && (peek(1).isOp(",") || peek(1).isOp(")"))) {
        auto x = make(EK::Column, next());
        x->text = QStringLiteral("DEFAULT");
        x->parts = QStringList{QStringLiteral("DEFAULT")};
        x->star = true;
        return x;
    }
    return expr();
}

ExprP Parser::caseExpr()
{
    const Token &t = next();
    auto e = make(EK::Case, t);
    if (!peek().isWord("WHEN")) {
        e->hasOperand = true;
        e->args.push_back(expr());
    }
    if (!peek().isWord("WHEN"))
        fail();
    while (word("WHEN")) {
        e->args.push_back(expr());
        expectWord("THEN");
        e->args.push_back(expr());
    }
    if (word("ELSE")) {
        e->hasElse = true;
        e->args.push_back(expr());
    }
    expectWord("END");
    return e;
}

std::vector<OrderItem> Parser::orderList()
{
    std::vector<OrderItem> items;
    do {
        OrderItem o;
        o.expr = expr();
        if (word("DESC"))
            o.desc = true;
        else
            word("ASC");
        items.push_back(o);
    } while (op(","));
    return items;
}

} // namespace parsing
} // namespace tsql
