#include "tsql/Parser.h"

#include "tsql/Runtime.h"

#include <QSet>

namespace tsql {

namespace {

const QSet<QString> &reservedWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> w;
        for (const char *k :
             {"ADD",        "ALL",       "ALTER",     "AND",          "ANY",      "AS",         "ASC",
              "BEGIN",      "BETWEEN",   "BREAK",     "BY",           "CASCADE",  "CASE",       "CHECK",
              "CLOSE",      "CLUSTERED", "COLLATE",   "COLUMN",       "COMMIT",   "CONSTRAINT", "CONTINUE",
              "CONVERT",    "CREATE",    "CROSS",     "CURRENT",      "CURSOR",   "DEALLOCATE", "DECLARE",
              "DEFAULT",    "DELETE",    "DENY",      "DESC",         "DISTINCT", "DROP",       "ELSE",
              "END",        "ESCAPE",    "EXCEPT",    "EXEC",         "EXECUTE",  "EXISTS",     "FETCH",
              "FOR",        "FOREIGN",   "FROM",      "FULL",         "FUNCTION", "GO",         "GOTO",
              "GRANT",      "GROUP",     "HAVING",    "IDENTITY",     "IF",       "IN",         "INDEX",
              "INNER",      "INSERT",    "INTERSECT", "INTO",         "IS",       "JOIN",       "KEY",
              "LEFT",       "LIKE",      "NOCHECK",   "NONCLUSTERED", "NOT",      "NULL",       "OF",
              "OFF",        "ON",        "OPEN",      "OPTION",       "OR",       "ORDER",      "OUTER",
              "OVER",       "PERCENT",   "PRIMARY",   "PRINT",        "PROC",     "PROCEDURE",  "RAISERROR",
              "REFERENCES", "RETURN",    "REVOKE",    "RIGHT",        "ROLLBACK", "SAVE",       "SELECT",
              "SET",        "TABLE",     "THEN",      "TO",           "TOP",      "TRAN",       "TRANSACTION",
              "TRIGGER",    "TRUNCATE",  "UNION",     "UNIQUE",       "UPDATE",   "USE",        "VALUES",
              "VIEW",       "WHEN",      "WHERE",     "WHILE",        "WITH"})
            w.insert(QLatin1String(k));
        return w;
    }();
    return words;
}

class Parser
{
public:
    Parser(const QString &text, const ParseOptions &opt)
        : m_text(text), m_toks(tokenize(text, opt.quotedIdentifier))
    {}

    Batch parse()
    {
        Batch b;
        while (!atEnd()) {
            if (peek().isOp(";")) {
                ++m_pos;
                continue;
            }
            b.statements.push_back(statement(true));
        }
        b.paramCount = m_params;
        b.hasDdl = m_ddl;
        return b;
    }

private:
    const QString &m_text;
    QVector<Token> m_toks;
    int m_pos = 0;
    int m_params = 0;
    bool m_ddl = false;
    int m_depth = 0;
    int m_height = 0; // of the expression tree being built: nesting plus operator chains

    // Nesting of expressions, queries and blocks: deep enough for any real batch, and a refusal
    // instead of an exhausted stack for the rest.
    struct Nested
    {
        Parser &p;
        explicit Nested(Parser &parser) : p(parser)
        {
            if (++p.m_depth > 600 || ++p.m_height > 3000) {
                --p.m_depth;
                --p.m_height;
                p.tooDeep();
            }
        }
        ~Nested()
        {
            --p.m_depth;
            --p.m_height;
        }
        Nested(const Nested &) = delete;
        Nested &operator=(const Nested &) = delete;
    };
    // A chain of binary operators builds a left-deep tree one level per operand.
    struct Chain
    {
        Parser &p;
        int count = 0;
        explicit Chain(Parser &parser) : p(parser) {}
        void grow()
        {
            ++count;
            if (++p.m_height > 3000)
                p.tooDeep();
        }
        ~Chain() { p.m_height -= count; }
        Chain(const Chain &) = delete;
        Chain &operator=(const Chain &) = delete;
    };
    [[noreturn]] void tooDeep() const
    {
        throw Error(
            191, 15, 1,
            QStringLiteral("Some part of your SQL statement is nested too deeply. Rewrite the query or "
                           "break it up into smaller queries."),
            peek().line);
    }

    const Token &peek(int ahead = 0) const
    {
        const int i = std::min<int>(m_pos + ahead, m_toks.size() - 1);
        return m_toks[i];
    }
    bool atEnd() const { return peek().kind == Tok::End; }
    const Token &next() { return m_toks[m_pos < m_toks.size() - 1 ? m_pos++ : m_pos]; }

    [[noreturn]] void fail(const Token &t) const
    {
        if (t.kind == Tok::End)
            throw Error(102, 15, 1, QStringLiteral("Incorrect syntax near '%1'.").arg(lastText()), t.line);
        QString near = t.text;
        if (t.kind == Tok::String)
            near = t.text;
        throw Error(102, 15, 1, QStringLiteral("Incorrect syntax near '%1'.").arg(near), t.line);
    }
    [[noreturn]] void fail() const { fail(peek()); }
    QString lastText() const
    {
        for (int i = std::min<int>(m_pos, m_toks.size() - 1); i >= 0; --i)
            if (m_toks[i].kind != Tok::End)
                return m_toks[i].text;
        return QString();
    }

    bool word(const char *w)
    {
        if (peek().isWord(w)) {
            ++m_pos;
            return true;
        }
        return false;
    }
    void expectWord(const char *w)
    {
        if (!word(w))
            fail();
    }
    bool op(const char *o)
    {
        if (peek().isOp(o)) {
            ++m_pos;
            return true;
        }
        return false;
    }
    void expectOp(const char *o)
    {
        if (!op(o))
            fail();
    }
    bool isReserved(const Token &t) const
    {
        return t.kind == Tok::Ident && !t.quoted && reservedWords().contains(t.text.toUpper());
    }
    // COLLATE name: the engine compares case-insensitively and accent-sensitively, as Latin1_General_CI_AS;
    // a clause asking for that is exact, any other collation is refused.
    // In an expression the case-sensitive and accent-insensitive variants are known too ("CS_AS", "CI_AI").
    QString collation(bool inExpression)
    {
        const Token &t = peek();
        const QString name = ident();
        static const QStringList same = {QStringLiteral("Latin1_General_CI_AS"),
                                         QStringLiteral("SQL_Latin1_General_CP1_CI_AS"),
                                         QStringLiteral("database_default")};
        for (const QString &n : same)
            if (name.compare(n, Qt::CaseInsensitive) == 0)
                return QString();
        if (inExpression) {
            for (const char *variant : {"CS_AS", "CI_AI"})
                if (name.compare(QStringLiteral("Latin1_General_") + QLatin1String(variant), Qt::CaseInsensitive) ==
                        0 ||
                    name.compare(QStringLiteral("SQL_Latin1_General_CP1_") + QLatin1String(variant),
                                 Qt::CaseInsensitive) == 0)
                    return QLatin1String(variant);
        }
        throw Error(50000, 16, 1,
                    QStringLiteral("COLLATE %1 não é suportado pelo mecanismo embutido.").arg(name), t.line);
    }

    // The name of BEGIN/COMMIT/ROLLBACK/SAVE TRAN: an identifier, or a variable holding it (in value).
    void transactionName(Statement &s, bool required)
    {
        if (peek().kind == Tok::Variable) {
            auto v = std::make_shared<Expr>();
            v->kind = EK::Variable;
            v->line = peek().line;
            v->offset = peek().offset;
            v->text = next().text;
            s.value = v;
        } else if (required || (peek().kind == Tok::Ident && !isReserved(peek()))) {
            s.name = ident();
        }
    }

    QString ident()
    {
        const Token &t = peek();
        if (t.kind != Tok::Ident || isReserved(t))
            fail();
        ++m_pos;
        return t.text;
    }
    // schema.object or object (also server.db.schema.object and tempdb..#x)
    // A table, or a table variable (@t).
    QStringList targetName()
    {
        if (peek().kind == Tok::Variable)
            return QStringList{next().text};
        return multiName();
    }

    QStringList multiName()
    {
        QStringList parts;
        parts << ident();
        while (peek().isOp(".")) {
            ++m_pos;
            if (peek().isOp(".")) {
                parts << QString();
                continue;
            }
            parts << ident();
        }
        return parts;
    }

    // ----- types
    // Without a length a character or binary type is 1 long, but 30 in CAST and CONVERT (the compiler
    // gives the 30 to a size left at 0).
    TypeInfo typeSpec(bool emConversao = false)
    {
        const Token &t = peek();
        if (t.kind != Tok::Ident)
            fail();
        ++m_pos;
        QString name = t.text.toUpper();
        if (name == QLatin1String("DBO") && op("."))
            name = ident().toUpper();
        if (name == QLatin1String("DOUBLE"))
            expectWord("PRECISION"), name = QStringLiteral("FLOAT");
        TypeInfo ti = parseTypeName(name);
        if (ti.isNull())
            throw Error(
                2715, 16, 6,
                QStringLiteral("Column, parameter, or variable #1: Cannot find data type %1.").arg(t.text),
                t.line);
        if (op("(")) {
            if (word("MAX")) {
                ti.size = -1;
            } else {
                if (peek().kind != Tok::Integer)
                    fail();
                const int a = next().text.toInt();
                int b = 0;
                bool two = false;
                if (op(",")) {
                    if (peek().kind != Tok::Integer)
                        fail();
                    b = next().text.toInt();
                    two = true;
                }
                if (ti.isDecimal()) {
                    ti.precision = a;
                    ti.scale = b;
                    if (a < 1 || a > 38 || b > a)
                        throw Error(2750, 16, 1,
                                    QStringLiteral("Column or parameter #1: Specified column precision %1 is "
                                                   "greater than the maximum precision of 38.")
                                        .arg(a),
                                    t.line);
                } else if (ti.isFloat()) {
                    ti.type = a <= 24 ? Type::Real : Type::Float;
                } else {
                    if (two)
                        fail();
                    ti.size = a;
                }
            }
            expectOp(")");
        } else if (ti.type == Type::Char || ti.type == Type::NChar || ti.type == Type::VarChar ||
                   ti.type == Type::NVarChar || ti.type == Type::Binary || ti.type == Type::VarBinary) {
            ti.size = emConversao ? 0 : 1;
        }
        return ti;
    }

    // ----- expressions
    ExprP make(EK k, const Token &t)
    {
        auto e = std::make_shared<Expr>();
        e->kind = k;
        e->line = t.line;
        e->offset = t.offset;
        return e;
    }

public:
    ExprP expr()
    {
        Nested guard(*this);
        return orExpr();
    }

private:
    ExprP orExpr()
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
    ExprP andExpr()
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
    ExprP notExpr()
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
    ExprP predicate()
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
    ExprP additive()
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
    ExprP multiplicative()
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
    ExprP unary()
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

    ExprP primary()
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
    QString windowFrame()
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
    ExprP callArgument()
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

    ExprP caseExpr()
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

    std::vector<OrderItem> orderList()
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

    // ----- SELECT
    SelectP selectExpr()
    {
        Nested guard(*this);
        if (peek().isWord("WITH"))
            fail(); // common table expressions are not supported
        SelectP s = selectCore();
        while (peek().isWord("UNION") || peek().isWord("EXCEPT") || peek().isWord("INTERSECT")) {
            Select::SetOp so;
            so.op = next().text.toUpper();
            if (so.op == QLatin1String("UNION") && word("ALL"))
                so.op = QStringLiteral("UNION ALL");
            if (peek().isOp("(")) {
                ++m_pos;
                so.select = selectExpr();
                expectOp(")");
            } else {
                so.select = selectCore();
            }
            s->setOps.push_back(so);
        }
        if (word("ORDER")) {
            expectWord("BY");
            s->orderBy = orderList();
            if (word("OFFSET")) {
                s->offset = expr();
                if (!word("ROWS"))
                    expectWord("ROW");
                if (word("FETCH")) {
                    if (!word("NEXT"))
                        expectWord("FIRST");
                    s->fetch = expr();
                    if (!word("ROWS"))
                        expectWord("ROW");
                    expectWord("ONLY");
                }
            }
        }
        return s;
    }

    SelectP selectCore()
    {
        const Token &st = peek();
        expectWord("SELECT");
        auto s = std::make_shared<Select>();
        s->line = st.line;
        if (word("DISTINCT"))
            s->distinct = true;
        else
            word("ALL");
        if (word("TOP")) {
            if (op("(")) {
                s->top = expr();
                expectOp(")");
            } else {
                if (peek().kind != Tok::Integer && peek().kind != Tok::Param && peek().kind != Tok::Variable)
                    fail();
                s->top = primary();
            }
            if (word("PERCENT"))
                s->topPercent = true;
            if (peek().isWord("WITH") && peek(1).isWord("TIES")) {
                m_pos += 2;
                s->withTies = true;
            }
        }
        do {
            s->items.push_back(selectItem());
        } while (op(","));
        if (word("INTO"))
            s->intoTable = multiName().join(QLatin1Char('.'));
        if (word("FROM"))
            s->from = fromList();
        if (word("WHERE"))
            s->where = expr();
        if (word("GROUP")) {
            expectWord("BY");
            do {
                s->groupBy.push_back(expr());
            } while (op(","));
        }
        if (word("HAVING"))
            s->having = expr();
        return s;
    }

    SelectItem selectItem()
    {
        SelectItem it;
        const Token &t = peek();
        if (t.kind == Tok::Variable && peek(1).kind == Tok::Op &&
            (peek(1).text == QLatin1String("=") || peek(1).text == QLatin1String("+=") ||
             peek(1).text == QLatin1String("-="))) {
            it.assignVar = t.text;
            m_pos += 1;
            it.assignOp = next().text;
            it.expr = expr();
            return it;
        }
        if ((t.kind == Tok::Ident && !isReserved(t)) || t.kind == Tok::String) {
            if (peek(1).isOp("=")) {
                it.alias = t.text;
                m_pos += 2;
                it.expr = expr();
                return it;
            }
        }
        it.expr = expr();
        if (word("AS")) {
            const Token &a = peek();
            if (a.kind == Tok::String || a.kind == Tok::Ident) {
                ++m_pos;
                it.alias = a.text;
            } else {
                fail();
            }
        } else if ((peek().kind == Tok::Ident && !isReserved(peek())) || peek().kind == Tok::String) {
            it.alias = next().text;
        }
        return it;
    }

    std::vector<TableRefP> fromList()
    {
        std::vector<TableRefP> list;
        do {
            list.push_back(joinedTable());
        } while (op(","));
        return list;
    }

    TableRefP tableSource()
    {
        auto r = std::make_shared<TableRef>();
        if (op("(")) {
            if (peek().isWord("SELECT")) {
                r->kind = TableRef::Derived;
                r->select = selectExpr();
                expectOp(")");
            } else {
                r = joinedTable();
                expectOp(")");
                return r;
            }
        } else {
            r->kind = TableRef::Table;
            r->name = targetName();
            // dbo.fnX(args): a table-valued function
            if (r->name.size() > 1 && peek().isOp("(")) {
                ++m_pos;
                r->kind = TableRef::Function;
                if (!peek().isOp(")")) {
                    do {
                        r->args.push_back(callArgument());
                    } while (op(","));
                }
                expectOp(")");
            }
        }
        if (word("AS"))
            r->alias = ident();
        else if (peek().kind == Tok::Ident && !isReserved(peek()) && !peek().isWord("WITH"))
            r->alias = ident();
        if (peek().isWord("WITH") && peek(1).isOp("(")) {
            m_pos += 2;
            do {
                r->hints << ident();
            } while (op(","));
            expectOp(")");
        }
        if (r->kind == TableRef::Derived && r->alias.isEmpty())
            fail();
        return r;
    }

    TableRefP joinedTable()
    {
        Nested guard(*this);
        TableRefP left = tableSource();
        while (true) {
            JoinKind jk = JoinKind::None;
            if (word("JOIN")) {
                jk = JoinKind::Inner;
            } else if (peek().isWord("INNER") && peek(1).isWord("JOIN")) {
                m_pos += 2;
                jk = JoinKind::Inner;
            } else if (peek().isWord("LEFT") || peek().isWord("RIGHT") || peek().isWord("FULL")) {
                const QString w = next().text.toUpper();
                word("OUTER");
                expectWord("JOIN");
                jk = w == QLatin1String("LEFT")    ? JoinKind::Left
                     : w == QLatin1String("RIGHT") ? JoinKind::Right
                                                   : JoinKind::Full;
            } else if (peek().isWord("CROSS") && peek(1).isWord("JOIN")) {
                m_pos += 2;
                jk = JoinKind::Cross;
            } else if ((peek().isWord("CROSS") || peek().isWord("OUTER")) && peek(1).isWord("APPLY")) {
                jk = peek().isWord("CROSS") ? JoinKind::CrossApply : JoinKind::OuterApply;
                m_pos += 2;
            } else {
                return left;
            }
            auto j = std::make_shared<TableRef>();
            j->kind = TableRef::Join;
            j->join = jk;
            j->left = left;
            j->right = tableSource();
            if (jk != JoinKind::Cross && jk != JoinKind::CrossApply && jk != JoinKind::OuterApply) {
                expectWord("ON");
                j->on = expr();
            }
            left = j;
        }
    }

    // ----- statements
    StmtP makeStmt(SK k, const Token &t)
    {
        auto s = std::make_shared<Statement>();
        s->kind = k;
        s->line = t.line;
        s->offset = t.offset;
        return s;
    }

    StmtP statement(bool /*top*/)
    {
        Nested guard(*this);
        const Token &t = peek();
        StmtP s = statementInner();
        s->endOffset = peek().offset;
        if (s->line == 0)
            s->line = t.line;
        op(";");
        return s;
    }

    StmtP statementInner()
    {
        const Token &t = peek();
        if (t.kind == Tok::Ident && !t.quoted) {
            const QString w = t.text.toUpper();
            if (w == QLatin1String("MERGE") && peek(1).kind == Tok::Ident)
                throw unsupported(QStringLiteral("MERGE"), t.line);
            if (w == QLatin1String("WITH") && peek(1).kind == Tok::Ident) {
                // common table expressions in front of a SELECT
                auto s = makeStmt(SK::Select, t);
                ++m_pos;
                std::vector<Select::Cte> ctes;
                do {
                    Select::Cte c;
                    c.name = ident();
                    if (op("(")) {
                        do {
                            c.columns << ident();
                        } while (op(","));
                        expectOp(")");
                    }
                    expectWord("AS");
                    expectOp("(");
                    c.select = selectExpr();
                    expectOp(")");
                    ctes.push_back(c);
                } while (op(","));
                if (!peek().isWord("SELECT"))
                    fail();
                s->select = selectExpr();
                s->select->ctes = ctes;
                return s;
            }
            if (w == QLatin1String("SELECT")) {
                auto s = makeStmt(SK::Select, t);
                s->select = selectExpr();
                if (!s->select->intoTable.isEmpty())
                    m_ddl = true;
                return s;
            }
            if (w == QLatin1String("INSERT"))
                return insertStmt();
            if (w == QLatin1String("UPDATE"))
                return updateStmt();
            if (w == QLatin1String("DELETE"))
                return deleteStmt();
            if (w == QLatin1String("TRUNCATE")) {
                auto s = makeStmt(SK::Truncate, next());
                expectWord("TABLE");
                s->target = multiName();
                return s;
            }
            if (w == QLatin1String("CREATE") || w == QLatin1String("ALTER"))
                return createStmt();
            if (w == QLatin1String("DROP"))
                return dropStmt();
            if (w == QLatin1String("DECLARE"))
                return declareStmt();
            if (w == QLatin1String("SET"))
                return setStmt();
            if (w == QLatin1String("BEGIN")) {
                if (peek(1).isWord("TRAN") || peek(1).isWord("TRANSACTION")) {
                    auto s = makeStmt(SK::BeginTran, next());
                    ++m_pos;
                    transactionName(*s, false);
                    return s;
                }
                if (peek(1).isWord("TRY")) {
                    auto s = makeStmt(SK::TryCatch, next());
                    ++m_pos;
                    while (!(peek().isWord("END") && peek(1).isWord("TRY"))) {
                        if (atEnd())
                            fail();
                        if (op(";"))
                            continue;
                        s->body.push_back(statement(false));
                    }
                    m_pos += 2;
                    expectWord("BEGIN");
                    expectWord("CATCH");
                    while (!(peek().isWord("END") && peek(1).isWord("CATCH"))) {
                        if (atEnd())
                            fail();
                        if (op(";"))
                            continue;
                        s->catchBody.push_back(statement(false));
                    }
                    m_pos += 2;
                    return s;
                }
                auto s = makeStmt(SK::Block, next());
                while (!peek().isWord("END")) {
                    if (atEnd())
                        fail();
                    if (op(";"))
                        continue;
                    s->body.push_back(statement(false));
                }
                ++m_pos;
                return s;
            }
            if (w == QLatin1String("COMMIT") || w == QLatin1String("ROLLBACK")) {
                auto s = makeStmt(w == QLatin1String("COMMIT") ? SK::CommitTran : SK::RollbackTran, next());
                if (word("TRAN") || word("TRANSACTION"))
                    transactionName(*s, false);
                else
                    word("WORK");
                return s;
            }
            if (w == QLatin1String("SAVE")) {
                auto s = makeStmt(SK::SaveTran, next());
                if (!word("TRAN"))
                    expectWord("TRANSACTION");
                transactionName(*s, true);
                return s;
            }
            if (w == QLatin1String("IF")) {
                auto s = makeStmt(SK::If, next());
                s->condition = expr();
                s->body.push_back(statement(false));
                if (word("ELSE"))
                    s->body.push_back(statement(false));
                else
                    s->body.push_back(nullptr);
                return s;
            }
            if (w == QLatin1String("WHILE")) {
                auto s = makeStmt(SK::While, next());
                s->condition = expr();
                s->body.push_back(statement(false));
                return s;
            }
            if (w == QLatin1String("BREAK"))
                return makeStmt(SK::Break, next());
            if (w == QLatin1String("CONTINUE"))
                return makeStmt(SK::Continue, next());
            if (w == QLatin1String("RETURN")) {
                auto s = makeStmt(SK::Return, next());
                if (!atEnd() && !peek().isOp(";") && !startsStatement(peek()) && !peek().isWord("END"))
                    s->value = expr();
                return s;
            }
            if (w == QLatin1String("PRINT")) {
                auto s = makeStmt(SK::Print, next());
                s->value = expr();
                return s;
            }
            if (w == QLatin1String("RAISERROR")) {
                auto s = makeStmt(SK::Raiserror, next());
                expectOp("(");
                do {
                    s->args.push_back(expr());
                } while (op(","));
                expectOp(")");
                if (word("WITH")) {
                    do {
                        s->triggerEvents << ident().toUpper();
                    } while (op(","));
                }
                return s;
            }
            if (w == QLatin1String("THROW")) {
                auto s = makeStmt(SK::Throw, next());
                if (!atEnd() && !peek().isOp(";") && !startsStatement(peek()) && !peek().isWord("END")) {
                    do {
                        s->args.push_back(expr());
                    } while (op(","));
                }
                return s;
            }
            if (w == QLatin1String("EXEC") || w == QLatin1String("EXECUTE"))
                return execStmt();
            if ((w == QLatin1String("ENABLE") || w == QLatin1String("DISABLE")) &&
                peek(1).isWord("TRIGGER")) {
                auto s = makeStmt(SK::EnableTrigger, next());
                s->option = w;
                ++m_pos;
                if (word("ALL"))
                    s->name = QStringLiteral("ALL");
                else
                    s->name = multiName().last();
                expectWord("ON");
                s->target = multiName();
                return s;
            }
            if (w == QLatin1String("GOTO")) {
                auto s = makeStmt(SK::Goto, next());
                s->name = ident();
                return s;
            }
            if (w == QLatin1String("GO"))
                fail();
            if (!isReserved(t) && peek(1).isOp(":")) {
                auto s = makeStmt(SK::Label, next());
                s->name = t.text;
                ++m_pos;
                return s;
            }
        }
        if (t.isOp("(") && (peek(1).isWord("SELECT"))) {
            auto s = makeStmt(SK::Select, t);
            ++m_pos;
            s->select = selectExpr();
            expectOp(")");
            return s;
        }
        fail();
    }

    bool startsStatement(const Token &t) const
    {
        static const char *starts[] = {"SELECT",  "INSERT",   "UPDATE", "DELETE",    "DECLARE",  "SET",
                                       "IF",      "WHILE",    "BEGIN",  "COMMIT",    "ROLLBACK", "EXEC",
                                       "EXECUTE", "PRINT",    "RETURN", "RAISERROR", "CREATE",   "ALTER",
                                       "DROP",    "TRUNCATE", "ELSE"};
        for (const char *w : starts)
            if (t.isWord(w))
                return true;
        return false;
    }

    StmtP insertStmt()
    {
        auto s = makeStmt(SK::Insert, next());
        if (word("TOP"))
            fail();
        word("INTO");
        s->target = targetName();
        if (peek().isOp("(") && !peek(1).isWord("SELECT")) {
            ++m_pos;
            do {
                s->columns << ident();
            } while (op(","));
            expectOp(")");
        }
        outputClause(*s);
        if (word("VALUES")) {
            do {
                expectOp("(");
                std::vector<ExprP> row;
                do {
                    if (peek().isWord("DEFAULT")) {
                        const Token &d = next();
                        auto e = make(EK::Column, d);
                        e->text = QStringLiteral("DEFAULT");
                        e->parts = QStringList{QStringLiteral("DEFAULT")};
                        e->star = true; // marks the DEFAULT keyword
                        row.push_back(e);
                    } else {
                        row.push_back(expr());
                    }
                } while (op(","));
                expectOp(")");
                s->values.push_back(row);
            } while (op(","));
        } else if (peek().isWord("SELECT") || peek().isOp("(")) {
            const bool paren = op("(");
            s->select = selectExpr();
            if (paren)
                expectOp(")");
        } else if (word("DEFAULT")) {
            expectWord("VALUES");
            s->defaultValues = true;
        } else if (peek().isWord("EXEC") || peek().isWord("EXECUTE")) {
            s->execSource = execStmt();
        } else {
            fail();
        }
        return s;
    }

    // OUTPUT items [INTO target [(columns)]] of INSERT, UPDATE and DELETE
    void outputClause(Statement &s)
    {
        if (!word("OUTPUT"))
            return;
        do {
            s.output.push_back(selectItem());
        } while (op(","));
        if (word("INTO")) {
            s.outputInto = targetName();
            if (op("(")) {
                do {
                    s.outputColumns << ident();
                } while (op(","));
                expectOp(")");
            }
        }
        if (peek().isWord("OUTPUT"))
            fail();
    }

    void assignmentList(Statement &s)
    {
        do {
            const Token &t = peek();
            ExprP target;
            if (t.kind == Tok::Variable) {
                ++m_pos;
                target = make(EK::Variable, t);
                target->text = t.text;
                if (peek().isOp(".")) // @v = col = expr is not supported
                    fail();
            } else {
                QStringList parts = multiName();
                target = make(EK::Column, t);
                target->parts = parts;
                target->text = parts.last();
            }
            const Token &o = peek();
            if (o.kind != Tok::Op || !(o.text == QLatin1String("=") || o.text == QLatin1String("+=") ||
                                       o.text == QLatin1String("-=") || o.text == QLatin1String("*=") ||
                                       o.text == QLatin1String("/=")))
                fail();
            ++m_pos;
            ExprP value;
            if (peek().isWord("DEFAULT")) {
                const Token &d = next();
                value = make(EK::Column, d);
                value->text = QStringLiteral("DEFAULT");
                value->star = true;
            } else {
                value = expr();
            }
            s.assignments.emplace_back(target, value);
            s.assignOps.push_back(o.text);
        } while (op(","));
    }

    StmtP updateStmt()
    {
        auto s = makeStmt(SK::Update, next());
        if (word("TOP")) {
            expectOp("(");
            s->top = expr();
            expectOp(")");
        }
        s->target = targetName();
        if (peek().isWord("WITH") && peek(1).isOp("(")) {
            m_pos += 2;
            do {
                ident();
            } while (op(","));
            expectOp(")");
        }
        expectWord("SET");
        assignmentList(*s);
        outputClause(*s);
        if (word("FROM"))
            s->from = fromList();
        if (word("WHERE"))
            s->where = expr();
        return s;
    }

    StmtP deleteStmt()
    {
        auto s = makeStmt(SK::Delete, next());
        if (word("TOP")) {
            expectOp("(");
            s->top = expr();
            expectOp(")");
        }
        word("FROM");
        s->target = targetName();
        outputClause(*s);
        if (word("FROM"))
            s->from = fromList();
        if (word("WHERE"))
            s->where = expr();
        return s;
    }

    StmtP dropStmt()
    {
        auto s = makeStmt(SK::Drop, next());
        m_ddl = true;
        const QString kind = next().text.toUpper();
        if (kind == QLatin1String("PROC"))
            s->objectKind = QStringLiteral("PROCEDURE");
        else
            s->objectKind = kind;
        if (!(kind == QLatin1String("TABLE") || kind == QLatin1String("VIEW") ||
              kind == QLatin1String("INDEX") || kind == QLatin1String("PROCEDURE") ||
              kind == QLatin1String("PROC") || kind == QLatin1String("FUNCTION") ||
              kind == QLatin1String("TRIGGER") || kind == QLatin1String("TYPE")))
            fail(m_toks[m_pos - 1]);
        if (peek().isWord("IF") && peek(1).isWord("EXISTS"))
            fail(); // DROP ... IF EXISTS needs SQL Server 2016
        do {
            QStringList n = multiName();
            if (s->objectKind == QLatin1String("INDEX") && word("ON")) {
                s->target = multiName();
            }
            s->dropNames << n.join(QLatin1Char('.'));
        } while (op(","));
        return s;
    }

    StmtP declareStmt()
    {
        auto s = makeStmt(SK::Declare, next());
        do {
            VariableDecl v;
            const Token &t = peek();
            if (t.kind != Tok::Variable)
                fail();
            ++m_pos;
            v.name = t.text;
            word("AS");
            if (word("TABLE")) {
                v.isTable = true;
                expectOp("(");
                do {
                    if (peek().isWord("CONSTRAINT") || peek().isWord("PRIMARY") || peek().isWord("UNIQUE") ||
                        peek().isWord("CHECK")) {
                        QString name;
                        if (word("CONSTRAINT"))
                            name = ident();
                        v.tableConstraints.push_back(constraintBody(name, false));
                    } else {
                        v.tableColumns.push_back(columnDef(&v.tableConstraints));
                    }
                    m_ddl = true;
                } while (op(","));
                expectOp(")");
            } else {
                if (peek().isWord("CURSOR"))
                    fail();
                // a name that is no built-in type is a user-defined table type
                const bool schema = peek().isWord("dbo") && peek(1).isOp(".");
                const Token &typeTok = peek(schema ? 2 : 0);
                if (typeTok.kind == Tok::Ident && parseTypeName(typeTok.text.toUpper()).isNull() &&
                    !typeTok.isWord("DOUBLE")) {
                    v.isTable = true;
                    v.tableType = multiName();
                } else {
                    v.type = typeSpec();
                    if (op("="))
                        v.init = expr();
                }
            }
            s->vars.push_back(v);
        } while (op(","));
        return s;
    }

    StmtP setStmt()
    {
        const Token &st = next();
        if (peek().kind == Tok::Variable) {
            auto s = makeStmt(SK::SetVariable, st);
            assignmentList(*s);
            if (s->assignments.size() != 1)
                fail();
            return s;
        }
        auto s = makeStmt(SK::SetOption, st);
        const Token &o = peek();
        if (o.kind != Tok::Ident)
            fail();
        ++m_pos;
        s->option = o.text.toUpper();
        if (s->option == QLatin1String("TRANSACTION")) {
            expectWord("ISOLATION");
            expectWord("LEVEL");
            QStringList words;
            while (peek().kind == Tok::Ident && !startsStatement(peek()))
                words << next().text.toUpper();
            s->optionValue = words.join(QLatin1Char(' '));
            return s;
        }
        if (s->option == QLatin1String("IDENTITY_INSERT")) {
            s->target = multiName();
            s->optionValue = next().text.toUpper();
            return s;
        }
        // SET NOCOUNT, XACT_ABORT ON ; SET DATEFORMAT dmy ; SET LANGUAGE us_english
        QStringList names{s->option};
        while (op(","))
            names << ident().toUpper();
        const Token &v = peek();
        if (v.kind == Tok::Ident || v.kind == Tok::String || v.kind == Tok::Integer) {
            ++m_pos;
            s->optionValue = v.kind == Tok::Ident ? v.text.toUpper() : v.text;
        } else {
            fail();
        }
        s->dropNames = names;
        return s;
    }

    StmtP execStmt()
    {
        auto s = makeStmt(SK::Exec, next());
        if (peek().isOp("(")) {
            ++m_pos;
            s->execString = true;
            s->value = expr();
            expectOp(")");
            return s;
        }
        if (peek().kind == Tok::Variable && peek(1).isOp("=")) {
            s->returnVar = next().text;
            ++m_pos;
        }
        s->procName = multiName();
        if (atEnd() || peek().isOp(";") || startsStatement(peek()) || peek().isWord("END"))
            return s;
        do {
            ExecArg a;
            if (peek().kind == Tok::Variable && peek(1).isOp("=")) {
                a.name = next().text;
                ++m_pos;
            }
            if (peek().isWord("DEFAULT")) {
                ++m_pos;
            } else {
                a.value = expr();
            }
            if (word("OUTPUT") || word("OUT"))
                a.output = true;
            s->execArgs.push_back(a);
        } while (op(","));
        return s;
    }

    ColumnDef columnDef(std::vector<ConstraintDef> *constraints)
    {
        ColumnDef c;
        c.name = ident();
        if (word("AS")) {
            c.computed = expr();
            return c;
        }
        c.type = typeSpec();
        while (true) {
            if (word("NULL")) {
                c.nullable = true;
                c.explicitNull = true;
            } else if (peek().isWord("NOT") && peek(1).isWord("NULL")) {
                m_pos += 2;
                c.nullable = false;
            } else if (word("IDENTITY")) {
                c.identity = true;
                if (op("(")) {
                    c.identitySeed = signedInteger();
                    expectOp(",");
                    c.identityIncrement = signedInteger();
                    expectOp(")");
                }
            } else if (word("COLLATE")) {
                collation(false);
            } else if (word("ROWGUIDCOL")) {
            } else if (peek().isWord("CONSTRAINT") || peek().isWord("DEFAULT") || peek().isWord("PRIMARY") ||
                       peek().isWord("UNIQUE") || peek().isWord("REFERENCES") || peek().isWord("CHECK") ||
                       peek().isWord("FOREIGN")) {
                QString name;
                if (word("CONSTRAINT"))
                    name = ident();
                if (word("DEFAULT")) {
                    c.defaultExpr = expr();
                    c.defaultName = name;
                    continue;
                }
                if (!constraints)
                    fail();
                ConstraintDef k = constraintBody(name, true);
                k.column = c.name;
                if (k.columns.isEmpty() && k.kind != ConstraintDef::Check)
                    k.columns << c.name;
                if (k.kind == ConstraintDef::PrimaryKey)
                    c.nullable = false;
                constraints->push_back(k);
            } else {
                break;
            }
        }
        return c;
    }

    qint64 signedInteger()
    {
        bool neg = op("-");
        if (peek().kind != Tok::Integer)
            fail();
        qint64 v = next().text.toLongLong();
        return neg ? -v : v;
    }

    ConstraintDef constraintBody(const QString &name, bool columnLevel)
    {
        ConstraintDef k;
        k.name = name;
        auto columnList = [&]() {
            QStringList cols;
            expectOp("(");
            do {
                cols << ident();
                if (!word("ASC"))
                    word("DESC");
            } while (op(","));
            expectOp(")");
            return cols;
        };
        if (word("PRIMARY")) {
            expectWord("KEY");
            k.kind = ConstraintDef::PrimaryKey;
            if (!word("CLUSTERED"))
                word("NONCLUSTERED");
            if (!columnLevel || peek().isOp("("))
                k.columns = columnList();
        } else if (word("UNIQUE")) {
            k.kind = ConstraintDef::Unique;
            if (!word("CLUSTERED"))
                word("NONCLUSTERED");
            if (!columnLevel || peek().isOp("("))
                k.columns = columnList();
        } else if (word("FOREIGN") || peek().isWord("REFERENCES")) {
            k.kind = ConstraintDef::ForeignKey;
            if (!peek().isWord("REFERENCES")) {
                expectWord("KEY");
                k.columns = columnList();
            }
            expectWord("REFERENCES");
            k.refTable = multiName();
            if (peek().isOp("("))
                k.refColumns = columnList();
            while (word("ON")) {
                const bool del = word("DELETE");
                if (!del)
                    expectWord("UPDATE");
                QString action;
                if (word("CASCADE"))
                    action = QStringLiteral("CASCADE");
                else if (word("NO")) {
                    expectWord("ACTION");
                    action = QStringLiteral("NO ACTION");
                } else if (word("SET")) {
                    if (word("NULL"))
                        action = QStringLiteral("SET NULL");
                    else {
                        expectWord("DEFAULT");
                        action = QStringLiteral("SET DEFAULT");
                    }
                } else
                    fail();
                (del ? k.onDelete : k.onUpdate) = action;
            }
            if (peek().isWord("NOT") && peek(1).isWord("FOR")) {
                m_pos += 2;
                expectWord("REPLICATION");
            }
        } else if (word("CHECK")) {
            k.kind = ConstraintDef::Check;
            if (peek().isWord("NOT") && peek(1).isWord("FOR")) {
                m_pos += 2;
                expectWord("REPLICATION");
            }
            expectOp("(");
            k.check = expr();
            expectOp(")");
        } else if (word("DEFAULT")) {
            k.kind = ConstraintDef::Default;
            k.defaultExpr = expr();
            expectWord("FOR");
            k.column = ident();
        } else {
            fail();
        }
        if (word("WITH")) { // WITH (FILLFACTOR = n) and similar index options
            expectOp("(");
            int depth = 1;
            while (depth > 0 && !atEnd()) {
                if (peek().isOp("("))
                    ++depth;
                if (peek().isOp(")"))
                    --depth;
                ++m_pos;
            }
        }
        if (word("ON"))
            ident(); // filegroup
        return k;
    }

    QString sourceFrom(int offset) const { return m_text.mid(offset); }

    StmtP createStmt()
    {
        const Token &first = next();
        const bool alter = first.isWord("ALTER");
        m_ddl = true;
        bool orAlter = false;
        if (!alter && peek().isWord("OR") && peek(1).isWord("ALTER"))
            fail(); // CREATE OR ALTER needs SQL Server 2016
        const Token &kindTok = peek();
        if (!alter && word("TYPE")) {
            auto s = makeStmt(SK::CreateType, first);
            s->target = multiName();
            if (peek().isWord("FROM"))
                throw unsupported(QStringLiteral("CREATE TYPE ... FROM (tipo de alias)"), first.line);
            expectWord("AS");
            expectWord("TABLE");
            expectOp("(");
            do {
                if (peek().isWord("CONSTRAINT") || peek().isWord("PRIMARY") || peek().isWord("UNIQUE") ||
                    peek().isWord("CHECK")) {
                    QString name;
                    if (word("CONSTRAINT"))
                        name = ident();
                    s->constraints.push_back(constraintBody(name, false));
                } else {
                    s->columnDefs.push_back(columnDef(&s->constraints));
                }
            } while (op(","));
            expectOp(")");
            s->definition = m_text.mid(first.offset, m_toks[m_pos - 1].offset + 1 - first.offset);
            return s;
        }
        if (word("TABLE")) {
            auto s = makeStmt(alter ? SK::AlterTable : SK::CreateTable, first);
            s->target = multiName();
            if (alter)
                return alterTableBody(s);
            expectOp("(");
            do {
                if (peek().isWord("CONSTRAINT") || peek().isWord("PRIMARY") || peek().isWord("UNIQUE") ||
                    peek().isWord("FOREIGN") || peek().isWord("CHECK")) {
                    QString name;
                    if (word("CONSTRAINT"))
                        name = ident();
                    s->constraints.push_back(constraintBody(name, false));
                } else {
                    s->columnDefs.push_back(columnDef(&s->constraints));
                }
            } while (op(","));
            expectOp(")");
            if (word("ON"))
                ident();
            if (word("TEXTIMAGE_ON"))
                ident();
            return s;
        }
        if (word("VIEW")) {
            auto s = makeStmt(SK::CreateView, first);
            s->orAlter = alter;
            s->target = multiName();
            if (peek().isOp("("))
                fail();
            if (word("WITH"))
                ident();
            expectWord("AS");
            s->select = selectExpr();
            s->definition = m_text.mid(first.offset, peek().offset - first.offset);
            return s;
        }
        bool unique = false;
        if (!alter && (peek().isWord("UNIQUE") || peek().isWord("INDEX") || peek().isWord("CLUSTERED") ||
                       peek().isWord("NONCLUSTERED"))) {
            unique = word("UNIQUE");
            if (!word("CLUSTERED"))
                word("NONCLUSTERED");
            expectWord("INDEX");
            auto s = makeStmt(SK::CreateIndex, first);
            s->unique = unique;
            s->name = ident();
            expectWord("ON");
            s->target = multiName();
            expectOp("(");
            do {
                s->columns << ident();
                bool desc = word("DESC");
                if (!desc)
                    word("ASC");
                s->columnDesc.push_back(desc);
            } while (op(","));
            expectOp(")");
            if (word("INCLUDE")) {
                expectOp("(");
                do {
                    ident();
                } while (op(","));
                expectOp(")");
            }
            if (word("WHERE"))
                s->indexWhere = expr();
            if (word("WITH")) {
                expectOp("(");
                int depth = 1;
                while (depth > 0 && !atEnd()) {
                    if (peek().isOp("("))
                        ++depth;
                    if (peek().isOp(")"))
                        --depth;
                    ++m_pos;
                }
            }
            if (word("ON"))
                ident();
            return s;
        }
        if (word("PROCEDURE") || word("PROC")) {
            auto s = makeStmt(SK::CreateProcedure, first);
            s->orAlter = alter || orAlter;
            s->procName = multiName();
            const bool paren = op("(");
            if (peek().kind == Tok::Variable) {
                do {
                    s->params.push_back(parameterDecl());
                } while (op(","));
            }
            if (paren)
                expectOp(")");
            if (word("WITH")) {
                do {
                    ident();
                } while (op(","));
            }
            expectWord("AS");
            while (!atEnd()) {
                if (op(";"))
                    continue;
                s->body.push_back(statement(false));
            }
            s->definition = m_text.mid(first.offset);
            return s;
        }
        if (word("FUNCTION")) {
            auto s = makeStmt(SK::CreateFunction, first);
            s->orAlter = alter;
            s->procName = multiName();
            expectOp("(");
            if (peek().kind == Tok::Variable) {
                do {
                    s->params.push_back(parameterDecl());
                } while (op(","));
            }
            expectOp(")");
            expectWord("RETURNS");
            if (word("TABLE")) {
                s->returnsTable = true;
            } else if (peek().kind == Tok::Variable) {
                // RETURNS @t TABLE (...): a multi-statement table function
                s->returnVar = next().text;
                s->returnsTable = true;
                expectWord("TABLE");
                expectOp("(");
                do {
                    if (peek().isWord("CONSTRAINT") || peek().isWord("PRIMARY") || peek().isWord("UNIQUE") ||
                        peek().isWord("CHECK")) {
                        QString name;
                        if (word("CONSTRAINT"))
                            name = ident();
                        s->constraints.push_back(constraintBody(name, false));
                    } else {
                        s->columnDefs.push_back(columnDef(&s->constraints));
                    }
                } while (op(","));
                expectOp(")");
            } else {
                s->returns = typeSpec();
            }
            if (word("WITH")) {
                do {
                    ident();
                } while (op(","));
            }
            word("AS");
            if (s->returnsTable && s->returnVar.isEmpty()) {
                expectWord("RETURN");
                const bool paren = op("(");
                s->select = selectExpr();
                if (paren)
                    expectOp(")");
            } else {
                while (!atEnd()) {
                    if (op(";"))
                        continue;
                    s->body.push_back(statement(false));
                }
            }
            s->definition = m_text.mid(first.offset);
            return s;
        }
        if (word("TRIGGER")) {
            auto s = makeStmt(SK::CreateTrigger, first);
            s->orAlter = alter;
            s->name = multiName().last();
            expectWord("ON");
            s->target = multiName();
            if (word("FOR") || word("AFTER")) {
                s->triggerTiming = QStringLiteral("AFTER");
            } else {
                expectWord("INSTEAD");
                expectWord("OF");
                s->triggerTiming = QStringLiteral("INSTEAD OF");
            }
            do {
                const Token &e = next();
                if (!(e.isWord("INSERT") || e.isWord("UPDATE") || e.isWord("DELETE")))
                    fail(e);
                s->triggerEvents << e.text.toUpper();
            } while (op(","));
            expectWord("AS");
            while (!atEnd()) {
                if (op(";"))
                    continue;
                s->body.push_back(statement(false));
            }
            s->definition = m_text.mid(first.offset);
            return s;
        }
        fail(kindTok);
    }

    VariableDecl parameterDecl()
    {
        VariableDecl v;
        const Token &t = next();
        if (t.kind != Tok::Variable)
            fail(t);
        v.name = t.text;
        word("AS");
        v.type = typeSpec();
        if (op("="))
            v.defaultValue = expr();
        if (word("OUTPUT") || word("OUT"))
            v.output = true;
        if (word("READONLY"))
            v.readOnly = true;
        return v;
    }

    StmtP alterTableBody(StmtP s)
    {
        if (word("ADD")) {
            s->alterAction = QStringLiteral("ADD");
            do {
                if (peek().isWord("CONSTRAINT") || peek().isWord("PRIMARY") || peek().isWord("UNIQUE") ||
                    peek().isWord("FOREIGN") || peek().isWord("CHECK") || peek().isWord("DEFAULT")) {
                    QString name;
                    if (word("CONSTRAINT"))
                        name = ident();
                    s->constraints.push_back(constraintBody(name, false));
                } else {
                    s->columnDefs.push_back(columnDef(&s->constraints));
                }
            } while (op(","));
            return s;
        }
        if (word("WITH")) {
            if (!word("CHECK"))
                expectWord("NOCHECK");
        }
        if (word("DROP")) {
            if (word("COLUMN")) {
                s->alterAction = QStringLiteral("DROP COLUMN");
            } else {
                word("CONSTRAINT");
                s->alterAction = QStringLiteral("DROP CONSTRAINT");
            }
            do {
                s->dropNames << ident();
            } while (op(","));
            return s;
        }
        if (word("ALTER")) {
            expectWord("COLUMN");
            s->alterAction = QStringLiteral("ALTER COLUMN");
            s->columnDefs.push_back(columnDef(nullptr));
            return s;
        }
        if (word("NOCHECK") || word("CHECK")) {
            s->alterAction = m_toks[m_pos - 1].text.toUpper();
            expectWord("CONSTRAINT");
            if (word("ALL"))
                s->dropNames << QStringLiteral("ALL");
            else
                do {
                    s->dropNames << ident();
                } while (op(","));
            return s;
        }
        if (word("ENABLE") || word("DISABLE")) {
            s->alterAction = m_toks[m_pos - 1].text.toUpper() + QStringLiteral(" TRIGGER");
            expectWord("TRIGGER");
            if (word("ALL"))
                s->dropNames << QStringLiteral("ALL");
            else
                s->dropNames << ident();
            return s;
        }
        fail();
    }
};

} // namespace

Batch parseBatch(const QString &text, const ParseOptions &options)
{
    Parser p(text, options);
    return p.parse();
}

TypeInfo parseTypeName(const QString &text)
{
    const QString t = text.trimmed().toUpper();
    int paren = t.indexOf(QLatin1Char('('));
    const QString base = (paren < 0 ? t : t.left(paren)).trimmed();
    TypeInfo ti;
    struct Entry
    {
        const char *name;
        Type type;
        int size, precision, scale;
    };
    static const Entry entries[] = {
        {"BIT", Type::Bit, 0, 1, 0},
        {"TINYINT", Type::TinyInt, 0, 3, 0},
        {"SMALLINT", Type::SmallInt, 0, 5, 0},
        {"INT", Type::Int, 0, 10, 0},
        {"INTEGER", Type::Int, 0, 10, 0},
        {"BIGINT", Type::BigInt, 0, 19, 0},
        {"DECIMAL", Type::Decimal, 0, 18, 0},
        {"DEC", Type::Decimal, 0, 18, 0},
        {"NUMERIC", Type::Decimal, 0, 18, 0},
        {"MONEY", Type::Money, 0, 19, 4},
        {"SMALLMONEY", Type::SmallMoney, 0, 10, 4},
        {"FLOAT", Type::Float, 0, 53, 0},
        {"REAL", Type::Real, 0, 24, 0},
        {"CHAR", Type::Char, 1, 0, 0},
        {"CHARACTER", Type::Char, 1, 0, 0},
        {"VARCHAR", Type::VarChar, 1, 0, 0},
        {"NCHAR", Type::NChar, 1, 0, 0},
        {"NVARCHAR", Type::NVarChar, 1, 0, 0},
        {"TEXT", Type::Text, -1, 0, 0},
        {"NTEXT", Type::NText, -1, 0, 0},
        {"BINARY", Type::Binary, 1, 0, 0},
        {"VARBINARY", Type::VarBinary, 1, 0, 0},
        {"IMAGE", Type::Image, -1, 0, 0},
        {"DATETIME", Type::DateTime, 0, 23, 3},
        {"SMALLDATETIME", Type::SmallDateTime, 0, 16, 0},
        {"DATE", Type::Date, 0, 10, 0},
        {"TIME", Type::Time, 0, 16, 7},
        {"UNIQUEIDENTIFIER", Type::UniqueIdentifier, 36, 0, 0},
        {"SYSNAME", Type::NVarChar, 128, 0, 0},
    };
    for (const Entry &e : entries) {
        if (base == QLatin1String(e.name)) {
            ti = TypeInfo::of(e.type, e.size, e.precision, e.scale);
            break;
        }
    }
    if (ti.isNull() || paren < 0)
        return ti;
    const QString inner = t.mid(paren + 1).section(QLatin1Char(')'), 0, 0);
    const QStringList nums = inner.split(QLatin1Char(','));
    if (inner.trimmed() == QLatin1String("MAX")) {
        ti.size = -1;
    } else if (ti.isDecimal()) {
        ti.precision = nums.value(0).trimmed().toInt();
        ti.scale = nums.value(1).trimmed().toInt();
    } else if (!ti.isFloat()) {
        ti.size = nums.value(0).trimmed().toInt();
    }
    return ti;
}

QString TypeInfo::toString() const
{
    QString n = typeName(type);
    if (isDecimal() && type == Type::Decimal)
        return QStringLiteral("%1(%2,%3)").arg(n).arg(precision).arg(scale);
    if (type == Type::Char || type == Type::VarChar || type == Type::NChar || type == Type::NVarChar ||
        type == Type::Binary || type == Type::VarBinary)
        return size < 0 ? n + QStringLiteral("(MAX)") : QStringLiteral("%1(%2)").arg(n).arg(size);
    return n;
}

QString typeName(Type type)
{
    switch (type) {
    case Type::Null:
        return QStringLiteral("NULL");
    case Type::Bit:
        return QStringLiteral("BIT");
    case Type::TinyInt:
        return QStringLiteral("TINYINT");
    case Type::SmallInt:
        return QStringLiteral("SMALLINT");
    case Type::Int:
        return QStringLiteral("INT");
    case Type::BigInt:
        return QStringLiteral("BIGINT");
    case Type::Decimal:
        return QStringLiteral("DECIMAL");
    case Type::Money:
        return QStringLiteral("MONEY");
    case Type::SmallMoney:
        return QStringLiteral("SMALLMONEY");
    case Type::Float:
        return QStringLiteral("FLOAT");
    case Type::Real:
        return QStringLiteral("REAL");
    case Type::Char:
        return QStringLiteral("CHAR");
    case Type::VarChar:
        return QStringLiteral("VARCHAR");
    case Type::NChar:
        return QStringLiteral("NCHAR");
    case Type::NVarChar:
        return QStringLiteral("NVARCHAR");
    case Type::Text:
        return QStringLiteral("TEXT");
    case Type::NText:
        return QStringLiteral("NTEXT");
    case Type::Binary:
        return QStringLiteral("BINARY");
    case Type::VarBinary:
        return QStringLiteral("VARBINARY");
    case Type::Image:
        return QStringLiteral("IMAGE");
    case Type::DateTime:
        return QStringLiteral("DATETIME");
    case Type::SmallDateTime:
        return QStringLiteral("SMALLDATETIME");
    case Type::Date:
        return QStringLiteral("DATE");
    case Type::Time:
        return QStringLiteral("TIME");
    case Type::UniqueIdentifier:
        return QStringLiteral("UNIQUEIDENTIFIER");
    }
    return QString();
}

} // namespace tsql
