#include "BancoDemo.h"

#include "TestMain.h"

#include "Comum/PFuncoes.h"
#include "db/EmbeddedBatchExecutor.h"
#include "db/ScriptRunner.h"
#include "tsql/Engine.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace testlib {

namespace {

struct Modelo
{
    std::unique_ptr<QTemporaryDir> pasta;
    QString arquivo; // empty when the build failed
    QString falha;
};

// Built on first use and kept for the whole executable; a failed build is not retried, every
// later test gets the same reason at once.
const Modelo &modelo()
{
    static Modelo m;
    if (m.pasta)
        return m;
    m.pasta = std::make_unique<QTemporaryDir>();
    if (!m.pasta->isValid()) {
        m.falha = QStringLiteral("demo database: no temporary folder (%1)").arg(m.pasta->errorString());
        return m;
    }
    const QString caminho = m.pasta->filePath(QStringLiteral("demo.db"));
    try {
        auto sessao = tsql::Session::create(caminho, LoginBancoDemo, SenhaBancoDemo);
        db::EmbeddedBatchExecutor executor(*sessao);
        db::ScriptRunner runner(executor);
        runner.setSettings(
            {{QStringLiteral("SenhaRequisitante"), Codificar(QStringLiteral("R"), QStringLiteral("1"), 10)}});
        runner.install(databaseDir(), true);
    } catch (const std::exception &e) {
        m.falha = QStringLiteral("the demo database could not be built from %1: %2")
                      .arg(databaseDir(), QString::fromUtf8(e.what()));
        return m;
    }
    // Closing the session merged its write-ahead log: the one file is the whole database.
    if (QFile::exists(caminho + QStringLiteral("-wal"))) {
        m.falha = QStringLiteral("the demo database kept a write-ahead log after closing");
        return m;
    }
    m.arquivo = caminho;
    return m;
}

} // namespace

QString copiarBancoDemo(const QString &arquivo)
{
    const Modelo &m = modelo();
    if (m.arquivo.isEmpty())
        return m.falha;
    if (QFile::exists(arquivo) && !QFile::remove(arquivo))
        return QStringLiteral("demo database: %1 is in the way").arg(arquivo);
    if (!QFile::copy(m.arquivo, arquivo))
        return QStringLiteral("demo database: could not copy it to %1").arg(arquivo);
    QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner);
    return QString();
}

} // namespace testlib
