#include "db/FilterExpression.h"

#include "Comum/Excecoes.h"
#include "db/Field.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

#include <vector>

namespace db {

struct FilterExpression::Node
{
    enum Kind { And, Or, Not, Compare, IsNull, IsNotNull, Like } kind = Compare;
    QString op;
    QString field;
    QVariant constant;
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
    QRegularExpression pattern;
};

namespace {

struct Token
{
    enum Type { Name, Text, Number, Date, Op, LParen, RParen, End } type = End;
    QString text;
};

[[noreturn]] void syntaxError(const QString &filter)
{
    throw Exception(QStringLiteral("Expressão de filtro inválida: %1").arg(filter));
}

std::vector<Token> tokenize(const QString &s)
{
    std::vector<Token> out;
    const int n = static_cast<int>(s.size());
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('(')) {
            out.push_back({Token::LParen, QStringLiteral("(")});
            ++i;
        } else if (c == QLatin1Char(')')) {
            out.push_back({Token::RParen, QStringLiteral(")")});
            ++i;
        } else if (c == QLatin1Char('\'')) {
            QString text;
            ++i;
            for (;;) {
                if (i >= n)
                    syntaxError(s);
                if (s[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && s[i + 1] == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += s[i++];
            }
            out.push_back({Token::Text, text});
        } else if (c == QLatin1Char('#')) {
            const int end = s.indexOf(QLatin1Char('#'), i + 1);
            if (end < 0)
                syntaxError(s);
            out.push_back({Token::Date, s.mid(i + 1, end - i - 1)});
            i = end + 1;
        } else if (c == QLatin1Char('[')) {
            const int end = s.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                syntaxError(s);
            out.push_back({Token::Name, s.mid(i + 1, end - i - 1)});
            i = end + 1;
        } else if (c.isDigit() ||
                   ((c == QLatin1Char('-') || c == QLatin1Char('.')) && i + 1 < n && s[i + 1].isDigit())) {
            int j = i + 1;
            while (j < n && (s[j].isDigit() || s[j] == QLatin1Char('.')))
                ++j;
            out.push_back({Token::Number, s.mid(i, j - i)});
            i = j;
        } else if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=') ||
                   c == QLatin1Char('!')) {
            QString op(c);
            if (i + 1 < n &&
                (s[i + 1] == QLatin1Char('=') || (c == QLatin1Char('<') && s[i + 1] == QLatin1Char('>'))))
                op += s[i + 1];
            if (op == QLatin1String("!"))
                syntaxError(s);
            out.push_back({Token::Op, op});
            i += static_cast<int>(op.size());
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_')))
                ++j;
            out.push_back({Token::Name, s.mid(i, j - i)});
            i = j;
        } else {
            syntaxError(s);
        }
    }
    out.push_back({Token::End, {}});
    return out;
}

class Parser
{
public:
    Parser(const QString &text) : m_text(text), m_tokens(tokenize(text)) {}

    std::unique_ptr<FilterExpression::Node> parse()
    {
        auto node = orExpr();
        if (peek().type != Token::End)
            syntaxError(m_text);
        return node;
    }

private:
    using NodePtr = std::unique_ptr<FilterExpression::Node>;
    const Token &peek() const { return m_tokens[m_pos]; }
    Token take() { return m_tokens[m_pos++]; }
    bool keyword(const char *word)
    {
        if (peek().type == Token::Name &&
            peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) {
            ++m_pos;
            return true;
        }
        return false;
    }

    NodePtr orExpr()
    {
        NodePtr left = andExpr();
        while (keyword("OR")) {
            auto node = std::make_unique<FilterExpression::Node>();
            node->kind = FilterExpression::Node::Or;
            node->left = std::move(left);
            node->right = andExpr();
            left = std::move(node);
        }
        return left;
    }

    NodePtr andExpr()
    {
        NodePtr left = notExpr();
        while (keyword("AND")) {
            auto node = std::make_unique<FilterExpression::Node>();
            node->kind = FilterExpression::Node::And;
            node->left = std::move(left);
            node->right = notExpr();
            left = std::move(node);
        }
        return left;
    }

    NodePtr notExpr()
    {
        if (keyword("NOT")) {
            auto node = std::make_unique<FilterExpression::Node>();
            node->kind = FilterExpression::Node::Not;
            node->left = notExpr();
            return node;
        }
        if (peek().type == Token::LParen) {
            take();
            NodePtr inner = orExpr();
            if (take().type != Token::RParen)
                syntaxError(m_text);
            return inner;
        }
        return comparison();
    }

    QVariant constant()
    {
        const Token t = take();
        switch (t.type) {
        case Token::Text:
            return t.text;
        case Token::Number: {
            bool ok = false;
            const qlonglong whole = t.text.toLongLong(&ok);
            if (ok)
                return whole;
            Money m;
            if (Money::tryFromString(t.text, &m))
                return QVariant::fromValue(m);
            return t.text.toDouble();
        }
        case Token::Date: {
            for (const char *f :
                 {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "yyyy-MM-dd", "MM/dd/yyyy"}) {
                const QDateTime dt = QDateTime::fromString(t.text.trimmed(), QString::fromLatin1(f));
                if (dt.isValid())
                    return dt;
            }
            syntaxError(m_text);
        }
        case Token::Name:
            if (t.text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
                return {};
            if (t.text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
                return true;
            if (t.text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
                return false;
            syntaxError(m_text);
        default:
            syntaxError(m_text);
        }
    }

    NodePtr comparison()
    {
        const Token name = take();
        if (name.type != Token::Name)
            syntaxError(m_text);
        auto node = std::make_unique<FilterExpression::Node>();
        node->field = name.text;
        if (keyword("IS")) {
            node->kind = keyword("NOT") ? FilterExpression::Node::IsNotNull : FilterExpression::Node::IsNull;
            if (!keyword("NULL"))
                syntaxError(m_text);
            return node;
        }
        bool negate = false;
        if (keyword("NOT"))
            negate = true;
        if (keyword("LIKE")) {
            node->kind = FilterExpression::Node::Like;
            const QVariant pattern = constant();
            QString rx;
            for (const QChar c : pattern.toString()) {
                if (c == QLatin1Char('%') || c == QLatin1Char('*'))
                    rx += QLatin1String(".*");
                else if (c == QLatin1Char('_'))
                    rx += QLatin1Char('.');
                else
                    rx += QRegularExpression::escape(QString(c));
            }
            node->pattern = QRegularExpression(QRegularExpression::anchoredPattern(rx),
                                               QRegularExpression::CaseInsensitiveOption |
                                                   QRegularExpression::DotMatchesEverythingOption);
            if (negate) {
                auto outer = std::make_unique<FilterExpression::Node>();
                outer->kind = FilterExpression::Node::Not;
                outer->left = std::move(node);
                return outer;
            }
            return node;
        }
        if (negate)
            syntaxError(m_text);
        const Token op = take();
        if (op.type != Token::Op)
            syntaxError(m_text);
        node->kind = FilterExpression::Node::Compare;
        node->op = op.text == QLatin1String("!=") ? QStringLiteral("<>") : op.text;
        node->constant = constant();
        return node;
    }

    QString m_text;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
};

bool evaluate(const FilterExpression::Node &node, const std::function<Field *(const QString &)> &fieldOf)
{
    using Node = FilterExpression::Node;
    switch (node.kind) {
    case Node::And:
        return evaluate(*node.left, fieldOf) && evaluate(*node.right, fieldOf);
    case Node::Or:
        return evaluate(*node.left, fieldOf) || evaluate(*node.right, fieldOf);
    case Node::Not:
        return !evaluate(*node.left, fieldOf);
    default:
        break;
    }
    Field *field = fieldOf(node.field);
    if (!field)
        throw Exception(QStringLiteral("Campo '%1' não encontrado.").arg(node.field));
    const QVariant value = field->value();
    const bool isNull = !value.isValid() || value.isNull();
    switch (node.kind) {
    case Node::IsNull:
        return isNull;
    case Node::IsNotNull:
        return !isNull;
    case Node::Like:
        return !isNull && node.pattern.match(field->plainText(value)).hasMatch();
    default:
        break;
    }
    if (isNull || !node.constant.isValid())
        return false; // as on the server: comparisons with null are never true
    QVariant constant = node.constant;
    try {
        constant = convertValue(node.constant, field->dataType());
    } catch (const Exception &) {
    }
    const int c = compareValues(value, constant);
    const bool equal = isTextType(field->dataType())
                           ? value.toString().compare(constant.toString(), Qt::CaseInsensitive) == 0
                           : c == 0;
    if (node.op == QLatin1String("="))
        return equal;
    if (node.op == QLatin1String("<>"))
        return !equal;
    if (node.op == QLatin1String("<"))
        return c < 0;
    if (node.op == QLatin1String(">"))
        return c > 0;
    if (node.op == QLatin1String("<="))
        return c <= 0;
    if (node.op == QLatin1String(">="))
        return c >= 0;
    return false;
}

} // namespace

FilterExpression::FilterExpression(const QString &text)
{
    Parser parser(text);
    m_root = parser.parse();
}

FilterExpression::~FilterExpression() = default;

bool FilterExpression::matches(const std::function<Field *(const QString &)> &fieldOf) const
{
    return evaluate(*m_root, fieldOf);
}

} // namespace db
