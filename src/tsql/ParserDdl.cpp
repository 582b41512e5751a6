#include "tsql/ParserInternal.h"

namespace tsql {
namespace parsing {

ColumnDef Parser::columnDef(std::vector<ConstraintDef> *constraints)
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

qint64 Parser::signedInteger()
{
    bool neg = op("-");
    if (peek().kind != Tok::Integer)
        fail();
    qint64 v = next().text.toLongLong();
    return neg ? -v : v;
}

ConstraintDef Parser::constraintBody(const QString &name, bool columnLevel)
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
    indexOptions();
    return k;
}

// The statements of a procedure, function or trigger: the rest of the batch
void Parser::moduleBody(Statement &s)
{
    while (!atEnd()) {
        if (op(";"))
            continue;
        s.body.push_back(statement(false));
    }
}

// WITH ENCRYPTION, SCHEMABINDING and similar options of a procedure or function: skipped
void Parser::moduleOptions()
{
    if (word("WITH")) {
        do {
            ident();
        } while (op(","));
    }
}

// WITH (FILLFACTOR = n) and similar index options, then ON filegroup: both skipped
void Parser::indexOptions()
{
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
}

StmtP Parser::createStmt()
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
            tableElement(&s->columnDefs, &s->constraints, false, false);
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
            tableElement(&s->columnDefs, &s->constraints, true, false);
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
        indexOptions();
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
        moduleOptions();
        expectWord("AS");
        moduleBody(*s);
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
                tableElement(&s->columnDefs, &s->constraints, false, false);
            } while (op(","));
            expectOp(")");
        } else {
            s->returns = typeSpec();
        }
        moduleOptions();
        word("AS");
        if (s->returnsTable && s->returnVar.isEmpty()) {
            expectWord("RETURN");
            const bool paren = op("(");
            s->select = selectExpr();
            if (paren)
                expectOp(")");
        } else {
            moduleBody(*s);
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
        moduleBody(*s);
        s->definition = m_text.mid(first.offset);
        return s;
    }
    fail(kindTok);
}

VariableDecl Parser::parameterDecl()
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

void Parser::tableElement(std::vector<ColumnDef> *columns, std::vector<ConstraintDef> *constraints,
                          bool foreignKey, bool defaultConstraint)
{
    if (peek().isWord("CONSTRAINT") || peek().isWord("PRIMARY") || peek().isWord("UNIQUE") ||
        (foreignKey && peek().isWord("FOREIGN")) || peek().isWord("CHECK") ||
        (defaultConstraint && peek().isWord("DEFAULT"))) {
        QString name;
        if (word("CONSTRAINT"))
            name = ident();
        constraints->push_back(constraintBody(name, false));
    } else {
        columns->push_back(columnDef(constraints));
    }
}

StmtP Parser::alterTableBody(StmtP s)
{
    if (word("ADD")) {
        s->alterAction = QStringLiteral("ADD");
        do {
            tableElement(&s->columnDefs, &s->constraints, true, true);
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

} // namespace parsing
} // namespace tsql
