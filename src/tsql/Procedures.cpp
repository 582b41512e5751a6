#include "tsql/Procedures.h"

#include "tsql/Parser.h"

namespace tsql {

std::shared_ptr<ProcedureDefinition> parseProcedure(const QString &name, const QString &definition)
{
    auto proc = std::make_shared<ProcedureDefinition>();
    proc->name = name;
    ParseOptions options;
    proc->batch = parseBatch(definition, options);
    if (proc->batch.statements.empty() || !proc->batch.statements.front() ||
        proc->batch.statements.front()->kind != SK::CreateProcedure)
        throw Error(2812, 16, 62, QStringLiteral("Could not find stored procedure '%1'.").arg(name));
    return proc;
}

QVector<ProcedureParameter> describeParameters(const ProcedureDefinition &proc)
{
    QVector<ProcedureParameter> list;
    ProcedureParameter ret;
    ret.name = QStringLiteral("@RETURN_VALUE");
    ret.type = Type::Int;
    ret.size = 4;
    ret.precision = 10;
    ret.direction = ParameterDirection::ReturnValue;
    list << ret;
    for (const VariableDecl &v : proc.parameters()) {
        ProcedureParameter p;
        p.name = v.name;
        p.type = v.type.type;
        p.precision = v.type.precision;
        p.scale = v.type.scale;
        switch (v.type.type) {
        case Type::Bit:
        case Type::TinyInt:
            p.size = 1;
            p.precision = v.type.type == Type::Bit ? 1 : 3;
            break;
        case Type::SmallInt:
            p.size = 2;
            p.precision = 5;
            break;
        case Type::Int:
        case Type::Real:
        case Type::SmallMoney:
        case Type::SmallDateTime:
            p.size = 4;
            if (v.type.type == Type::Int)
                p.precision = 10;
            break;
        case Type::BigInt:
        case Type::Float:
        case Type::Money:
        case Type::DateTime:
            p.size = 8;
            if (v.type.type == Type::BigInt)
                p.precision = 19;
            break;
        case Type::Decimal:
            p.size = 19;
            break;
        case Type::Text:
        case Type::NText:
        case Type::Image:
            p.size = -1;
            break;
        default:
            p.size = v.type.size;
        }
        if (v.type.type == Type::Money || v.type.type == Type::SmallMoney) {
            p.precision = v.type.type == Type::Money ? 19 : 10;
            p.scale = 4;
        }
        // SQL Server reports an OUTPUT parameter as input/output: the caller may send a value.
        p.direction = v.output ? ParameterDirection::InputOutput : ParameterDirection::Input;
        p.hasDefault = bool(v.defaultValue);
        list << p;
    }
    return list;
}

QVector<int> matchArguments(const ProcedureDefinition &proc, const QVector<CallArgument> &arguments, int line)
{
    const auto &params = proc.parameters();
    QVector<int> given(int(params.size()), -1);
    bool named = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const CallArgument &a = arguments[i];
        int target = -1;
        if (a.name.isEmpty()) {
            if (named)
                throw Error(
                    119, 15, 1,
                    QStringLiteral("Must pass parameter number %1 and subsequent parameters as "
                                   "'@name = value'. After the form '@name = value' has been used, all "
                                   "subsequent parameters must be passed in the form '@name = value'.")
                        .arg(i + 1),
                    line, proc.name);
            if (i >= int(params.size()))
                throw Error(8144, 16, 2,
                            QStringLiteral("Procedure or function %1 has too many arguments specified.")
                                .arg(proc.name),
                            line, proc.name);
            target = i;
        } else {
            named = true;
            for (int k = 0; k < int(params.size()); ++k)
                if (params[size_t(k)].name.compare(a.name, Qt::CaseInsensitive) == 0)
                    target = k;
            if (target < 0)
                throw Error(8145, 16, 2,
                            QStringLiteral("%1 is not a parameter for procedure %2.").arg(a.name, proc.name),
                            line, proc.name);
            if (given[target] >= 0)
                throw Error(8143, 16, 2,
                            QStringLiteral("Parameter '%1' was supplied multiple times.").arg(a.name), line,
                            proc.name);
        }
        if (a.output && !params[size_t(target)].output)
            throw Error(8162, 16, 2,
                        QStringLiteral("The formal parameter \"%1\" was not declared as an OUTPUT parameter, "
                                       "but the actual parameter passed in requested output.")
                            .arg(params[size_t(target)].name),
                        line, proc.name);
        given[target] = i;
    }
    return given;
}

Error missingParameter(const ProcedureDefinition &proc, const QString &parameter, int line)
{
    return Error(201, 16, 4,
                 QStringLiteral("Procedure or function '%1' expects parameter '%2', which was not supplied.")
                     .arg(proc.name, parameter),
                 line, proc.name);
}

} // namespace tsql
