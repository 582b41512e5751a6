#include "School.h"

#include "tsql/Engine.h"

#include "db/Connection.h"

namespace bench {

std::unique_ptr<T_DmModeloConexao> openSchool(Context &context, const QString &copyName, bool fast)
{
    const QString file = context.schoolCopy(copyName);
    if (file.isEmpty())
        return nullptr;
    if (fast)
        tsql::Session::open(file, QStringLiteral("valtrix"), QStringLiteral("valtrix"))
            ->storeDurability(tsql::Durability::Fast);
    auto conexao = std::make_unique<T_DmModeloConexao>();
    conexao->Conectar(db::ConnectionParams::EmbeddedServerName, QStringLiteral("valtrix"),
                      QStringLiteral("valtrix-bench"), file, QStringLiteral("valtrix"));
    return conexao;
}

} // namespace bench
