#pragma once
// Stored procedures: their parsed form, parameter metadata and how the arguments of a call meet the
// declared parameters, with SQL Server's errors. The session runs the body.

#include "tsql/Ast.h"

#include <memory>

namespace tsql {

// A procedure parsed from its stored source text.
struct ProcedureDefinition
{
    QString name;
    Batch batch; // statements[0] is the CREATE/ALTER PROCEDURE
    const Statement &statement() const { return *batch.statements.front(); }
    const std::vector<VariableDecl> &parameters() const { return statement().params; }
};

// Parses the source text of a procedure; throws Error when it is not one.
std::shared_ptr<ProcedureDefinition> parseProcedure(const QString &name, const QString &definition);

// Parameter metadata as a parameter refresh reports it: "@RETURN_VALUE" first, then the declared ones.
QVector<ProcedureParameter> describeParameters(const ProcedureDefinition &proc);

// One argument of a call: by name ("@p") or by position (empty name).
struct CallArgument
{
    QString name;
    bool output = false;
};

// For each declared parameter, the index of the argument that gives it, or -1 (default or missing).
// Throws SQL Server's errors: too many arguments (8144), an unknown name (8145), a positional argument
// after a named one (119), a parameter given twice (8143), OUTPUT asked of an input parameter (8162).
QVector<int> matchArguments(const ProcedureDefinition &proc, const QVector<CallArgument> &arguments,
                            int line);

// "Procedure or function 'X' expects parameter '@p', which was not supplied." (201).
Error missingParameter(const ProcedureDefinition &proc, const QString &parameter, int line);

} // namespace tsql
