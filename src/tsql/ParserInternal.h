#pragma once

// Internals of the parser shared by its source files.

#include "tsql/Parser.h"

#include "tsql/Runtime.h"

#include <QSet>

namespace tsql {
namespace parsing {

const QSet<QString> &reservedWords();

// A new tree node of kind k, placed at token t.
template <class Node, class Kind>
std::shared_ptr<Node> newNode(Kind k, const Token &t)
{
    auto n = std::make_shared<Node>();
    n->kind = k;
    n->line = t.line;
    n->offset = t.offset;
    return n;
}

class Parser
{
public:
    Parser(const QString &text, const ParseOptions &opt)
        : m_text(text), m_toks(tokenize(text, opt.quotedIdentifier))
    {}

    Batch parse();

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
    [[noreturn]] void tooDeep() const;

    const Token &peek(int ahead = 0) const;
    bool atEnd() const { return peek().kind == Tok::End; }
    const Token &next() { return m_toks[m_pos < m_toks.size() - 1 ? m_pos++ : m_pos]; }

    [[noreturn]] void fail(const Token &t) const;
    [[noreturn]] void fail() const { fail(peek()); }
    QString lastText() const;

    bool word(const char *w);
    void expectWord(const char *w);
    bool op(const char *o);
    void expectOp(const char *o);
    bool isReserved(const Token &t) const;
    QString collation(bool inExpression);

    void transactionName(Statement &s, bool required);

    QString ident();
    QStringList targetName();

    QStringList multiName();

    TypeInfo typeSpec(bool emConversao = false);

    ExprP make(EK k, const Token &t);

public:
    ExprP expr();

private:
    ExprP orExpr();
    ExprP andExpr();
    ExprP notExpr();
    ExprP predicate();
    ExprP additive();
    ExprP multiplicative();
    ExprP unary();

    ExprP primary();

    QString windowFrame();

    ExprP callArgument();

    ExprP caseExpr();

    std::vector<OrderItem> orderList();

    SelectP selectExpr();

    SelectP selectCore();

    SelectItem selectItem();

    std::vector<TableRefP> fromList();

    TableRefP tableSource();

    TableRefP joinedTable();

    StmtP makeStmt(SK k, const Token &t);

    StmtP statement(bool /*top*/);

    StmtP statementInner();

    bool startsStatement(const Token &t) const;

    StmtP insertStmt();

    void outputClause(Statement &s);

    void assignmentList(Statement &s);

    StmtP updateStmt();

    StmtP deleteStmt();

    StmtP dropStmt();

    void dmlTop(Statement &s);

    void dmlTail(Statement &s);

    StmtP declareStmt();

    StmtP setStmt();

    StmtP execStmt();

    ColumnDef columnDef(std::vector<ConstraintDef> *constraints);

    qint64 signedInteger();

    ConstraintDef constraintBody(const QString &name, bool columnLevel);

    void indexOptions();

    void moduleBody(Statement &s);

    void moduleOptions();

    // one column or table constraint of a table body
    void tableElement(std::vector<ColumnDef> *columns, std::vector<ConstraintDef> *constraints,
                      bool foreignKey, bool defaultConstraint);

    QString sourceFrom(int offset) const { return m_text.mid(offset); }

    StmtP createStmt();

    VariableDecl parameterDecl();

    StmtP alterTableBody(StmtP s);
};

} // namespace parsing
} // namespace tsql
