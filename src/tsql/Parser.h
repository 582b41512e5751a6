#pragma once
// Recursive-descent parser of T-SQL batches.

#include "tsql/Ast.h"
#include "tsql/Lexer.h"

namespace tsql {

struct ParseOptions
{
    bool quotedIdentifier = true;
};

// Parses one batch; throws tsql::Error 102 "Incorrect syntax near '...'." with the line.
Batch parseBatch(const QString &text, const ParseOptions &options);

// Parses a type name such as "DECIMAL(12,2)"; Type::Null when unknown.
TypeInfo parseTypeName(const QString &text);

} // namespace tsql
