#include "tsql/ParserInternal.h"

namespace tsql {
namespace parsing {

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

Batch Parser::parse()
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

[[noreturn]] void Parser::tooDeep() const
{
    throw Error(
        191, 15, 1,
        QStringLiteral("Some part of your SQL statement is nested too deeply. Rewrite the query or "
                       "break it up into smaller queries."),
        peek().line);
}

const Token &Parser::peek(int ahead) const
{
    const int i = std::min<int>(m_pos + ahead, m_toks.size() - 1);
    return m_toks[i];
}

[[noreturn]] void Parser::fail(const Token &t) const
{
    if (t.kind == Tok::End)
        throw Error(102, 15, 1, QStringLiteral("Incorrect syntax near '%1'.").arg(lastText()), t.line);
    QString near = t.text;
    if (t.kind == Tok::String)
        near = t.text;
    throw Error(102, 15, 1, QStringLiteral("Incorrect syntax near '%1'.").arg(near), t.line);
}

QString Parser::lastText() const
{
    for (int i = std::min<int>(m_pos, m_toks.size() - 1); i >= 0; --i)
        if (m_toks[i].kind != Tok::End)
            return m_toks[i].text;
    return QString();
}

bool Parser::word(const char *w)
{
    if (peek().isWord(w)) {
        ++m_pos;
        return true;
    }
    return false;
}

void Parser::expectWord(const char *w)
{
    if (!word(w))
        fail();
}

bool Parser::op(const char *o)
{
    if (peek().isOp(o)) {
        ++m_pos;
        return true;
    }
    return false;
}

void Parser::expectOp(const char *o)
{
    if (!op(o))
        fail();
}

bool Parser::isReserved(const Token &t) const
{
    return t.kind == Tok::Ident && !t.quoted && reservedWords().contains(t.text.toUpper());
}

// COLLATE name: the engine compares case-insensitively and accent-sensitively, as Latin1_General_CI_AS;
// a clause asking for that is exact, any other collation is refused.
// In an expression the case-sensitive and accent-insensitive variants are known too ("CS_AS", "CI_AI").
QString Parser::collation(bool inExpression)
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
void Parser::transactionName(Statement &s, bool required)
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

QString Parser::ident()
{
    const Token &t = peek();
    if (t.kind != Tok::Ident || isReserved(t))
        fail();
    ++m_pos;
    return t.text;
}

// schema.object or object (also server.db.schema.object and tempdb..#x)
// A table, or a table variable (@t).
QStringList Parser::targetName()
{
    if (peek().kind == Tok::Variable)
        return QStringList{next().text};
    return multiName();
}

QStringList Parser::multiName()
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
TypeInfo Parser::typeSpec(bool emConversao)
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

} // namespace parsing

using namespace parsing;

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
