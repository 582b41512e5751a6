#include "tsql/ParserInternal.h"

namespace tsql {
namespace parsing {

// ----- SELECT
SelectP Parser::selectExpr()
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

SelectP Parser::selectCore()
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

SelectItem Parser::selectItem()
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

std::vector<TableRefP> Parser::fromList()
{
    std::vector<TableRefP> list;
    do {
        list.push_back(joinedTable());
    } while (op(","));
    return list;
}

TableRefP Parser::tableSource()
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

TableRefP Parser::joinedTable()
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

} // namespace parsing
} // namespace tsql
