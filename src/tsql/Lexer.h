#pragma once
// T-SQL tokens.

#include <QString>
#include <QVector>

namespace tsql {

enum class Tok {
    End,
    Ident,    // regular or delimited identifier ([x], "x" under QUOTED_IDENTIFIER ON); #temp included
    Variable, // @name
    SysVar,   // @@NAME
    String,   // '...' or N'...' (or "..." under QUOTED_IDENTIFIER OFF)
    Integer,  // 123
    Number,   // 1.5, .5
    Float,    // 1e3
    Binary,   // 0x1F (text: the hex digits)
    Param,    // ?
    Op,       // punctuation and operators
};

struct Token
{
    Tok kind = Tok::End;
    QString text;         // identifier/keyword text (delimiters removed), string value, operator
    bool quoted = false;  // delimited identifier
    bool unicode = false; // N'...'
    int line = 1;
    int offset = 0;

    bool isWord(const char *word) const
    {
        return kind == Tok::Ident && !quoted && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char *op) const { return kind == Tok::Op && text == QLatin1String(op); }
};

// Splits a batch into tokens; throws tsql::Error (102/105) on an unclosed string or bad character.
QVector<Token> tokenize(const QString &text, bool quotedIdentifier);

} // namespace tsql
