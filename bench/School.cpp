#include "School.h"

#include "db/Connection.h"

namespace bench {

std::unique_ptr<T_DmModeloConexao> openSchool(Context &context, const QString &copyName)
{
    const QString file = context.schoolCopy(copyName);
    if (file.isEmpty())
        return nullptr;
    auto conexao = std::make_unique<T_DmModeloConexao>();
    conexao->Conectar(db::ConnectionParams::EmbeddedServerName, QStringLiteral("valtrix"),
                      QStringLiteral("valtrix-bench"), file, QStringLiteral("valtrix"));
    return conexao;
}

} // namespace bench
