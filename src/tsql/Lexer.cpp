#include "tsql/Lexer.h"

#include "tsql/Engine.h"

namespace tsql {

namespace {
bool identStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('#');
}
bool identPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#') || c == QLatin1Char('$') ||
           c == QLatin1Char('@');
}
} // namespace

QVector<Token> tokenize(const QString &s, bool quotedIdentifier)
{
    QVector<Token> out;
    const int n = s.size();
    int i = 0;
    int line = 1;
    auto syntax = [&](const QString &near, int ln) {
        return Error(102, 15, 1, QStringLiteral("Incorrect syntax near '%1'.").arg(near), ln);
    };
    while (i < n) {
        const QChar c = s[i];
        if (c == QLatin1Char('\n')) {
            ++line;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            int depth = 1;
            const int startLine = line;
            i += 2;
            while (i < n && depth > 0) {
                if (s[i] == QLatin1Char('\n'))
                    ++line;
                if (s[i] == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
                    ++depth;
                    i += 2;
                } else if (s[i] == QLatin1Char('*') && i + 1 < n && s[i + 1] == QLatin1Char('/')) {
                    --depth;
                    i += 2;
                } else {
                    ++i;
                }
            }
            if (depth > 0)
                throw Error(113, 15, 1, QStringLiteral("Missing end comment mark '*/'."), startLine);
            continue;
        }
        Token t;
        t.line = line;
        t.offset = i;
        // the text shown starts after the opening quote (and its N)
        auto unclosed = [&](int quoteLength) {
            return Error(105, 15, 1,
                         QStringLiteral("Unclosed quotation mark after the character string '%1'.")
                             .arg(s.mid(t.offset + quoteLength)),
                         t.line);
        };
        auto readQuoted = [&](QChar close, bool doubled) {
            QString v;
            ++i;
            while (true) {
                if (i >= n)
                    return std::optional<QString>();
                if (s[i] == close) {
                    if (doubled && i + 1 < n && s[i + 1] == close) {
                        v += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    return std::optional<QString>(v);
                }
                if (s[i] == QLatin1Char('\n'))
                    ++line;
                v += s[i++];
            }
        };
        if ((c == QLatin1Char('N') || c == QLatin1Char('n')) && i + 1 < n && s[i + 1] == QLatin1Char('\'')) {
            ++i;
            auto v = readQuoted(QLatin1Char('\''), true);
            if (!v)
                throw unclosed(2);
            t.kind = Tok::String;
            t.unicode = true;
            t.text = *v;
        } else if (c == QLatin1Char('\'') || (c == QLatin1Char('"') && !quotedIdentifier)) {
            auto v = readQuoted(c, true);
            if (!v)
                throw unclosed(1);
            t.kind = Tok::String;
            t.text = *v;
        } else if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
            auto v = readQuoted(c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"'), true);
            if (!v)
                throw unclosed(1);
            t.kind = Tok::Ident;
            t.quoted = true;
            t.text = *v;
        } else if (c == QLatin1Char('@')) {
            int j = i + 1;
            const bool sys = j < n && s[j] == QLatin1Char('@');
            if (sys)
                ++j;
            const int start = j;
            while (j < n && identPart(s[j]))
                ++j;
            if (j == start)
                throw syntax(QStringLiteral("@"), line);
            t.kind = sys ? Tok::SysVar : Tok::Variable;
            t.text = s.mid(sys ? i : i, j - i);
            i = j;
        } else if (identStart(c)) {
            int j = i + 1;
            while (j < n && identPart(s[j]))
                ++j;
            t.kind = Tok::Ident;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('0') && i + 1 < n &&
                   (s[i + 1] == QLatin1Char('x') || s[i + 1] == QLatin1Char('X'))) {
            int j = i + 2;
            while (j < n && isxdigit(s[j].unicode() < 128 ? s[j].toLatin1() : 'g'))
                ++j;
            t.kind = Tok::Binary;
            t.text = s.mid(i + 2, j - i - 2);
            i = j;
            if (i < n && identPart(s[i]))
                throw syntax(s.mid(t.offset, i - t.offset + 1), line);
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            while (j < n && s[j].isDigit())
                ++j;
            t.kind = Tok::Integer;
            if (j < n && s[j] == QLatin1Char('.')) {
                t.kind = Tok::Number;
                ++j;
                while (j < n && s[j].isDigit())
                    ++j;
            }
            if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-')))
                    ++k;
                if (k < n && s[k].isDigit()) {
                    while (k < n && s[k].isDigit())
                        ++k;
                    t.kind = Tok::Float;
                    j = k;
                }
            }
            t.text = s.mid(i, j - i);
            i = j;
            if (i < n && identStart(s[i]) && s[i] != QLatin1Char('#'))
                throw syntax(s.mid(t.offset, i - t.offset + 1), line);
        } else if (c == QLatin1Char('?')) {
            t.kind = Tok::Param;
            t.text = QStringLiteral("?");
            ++i;
        } else {
            static const char *two[] = {"<>", "!=", "<=", ">=", "!<", "!>", "+=", "-=", "*=", "/="};
            t.kind = Tok::Op;
            for (const char *op : two) {
                if (i + 1 < n && s[i] == QLatin1Char(op[0]) && s[i + 1] == QLatin1Char(op[1])) {
                    t.text = QLatin1String(op);
                    break;
                }
            }
            if (t.text.isEmpty()) {
                if (!QStringLiteral("+-*/%=<>(),.;&|^~:").contains(c))
                    throw syntax(QString(c), line);
                t.text = QString(c);
            }
            i += t.text.size();
        }
        out.append(t);
        // SET QUOTED_IDENTIFIER takes effect for the rest of the batch as soon as it is parsed.
        const int k = int(out.size());
        if (k >= 3 && out[k - 3].isWord("SET") && out[k - 2].isWord("QUOTED_IDENTIFIER")) {
            if (out[k - 1].isWord("ON"))
                quotedIdentifier = true;
            else if (out[k - 1].isWord("OFF"))
                quotedIdentifier = false;
        }
    }
    Token end;
    end.kind = Tok::End;
    end.line = line;
    end.offset = n;
    out.append(end);
    return out;
}

} // namespace tsql
