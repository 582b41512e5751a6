#include "tsql/ParserInternal.h"

namespace tsql {
namespace parsing {

// ----- statements
StmtP Parser::makeStmt(SK k, const Token &t)
{
    return newNode<Statement>(k, t);
}

StmtP Parser::statement(bool /*top*/)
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

StmtP Parser::statementInner()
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

bool Parser::startsStatement(const Token &t) const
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

StmtP Parser::insertStmt()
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
void Parser::outputClause(Statement &s)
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

void Parser::assignmentList(Statement &s)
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

// TOP (n) of an UPDATE or DELETE
void Parser::dmlTop(Statement &s)
{
    if (word("TOP")) {
        expectOp("(");
        s.top = expr();
        expectOp(")");
    }
}

// OUTPUT, FROM and WHERE of an UPDATE or DELETE
void Parser::dmlTail(Statement &s)
{
    outputClause(s);
    if (word("FROM"))
        s.from = fromList();
    if (word("WHERE"))
        s.where = expr();
}

StmtP Parser::updateStmt()
{
    auto s = makeStmt(SK::Update, next());
    dmlTop(*s);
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
    dmlTail(*s);
    return s;
}

StmtP Parser::deleteStmt()
{
    auto s = makeStmt(SK::Delete, next());
    dmlTop(*s);
    word("FROM");
    s->target = targetName();
    dmlTail(*s);
    return s;
}

StmtP Parser::dropStmt()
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

StmtP Parser::declareStmt()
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
                tableElement(&v.tableColumns, &v.tableConstraints, false, false);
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

StmtP Parser::setStmt()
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

StmtP Parser::execStmt()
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

} // namespace parsing
} // namespace tsql
