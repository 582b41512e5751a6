#pragma once
// A fresh demo database for data-module tests: the template is built once per run from database/
// and every test opens a copy of it through a connection module.

#include "TestMain.h"

#include "Comum/PFuncoes.h"
#include "db/BatchExecutor.h"
#include "db/EmbeddedBatchExecutor.h"
#include "db/ScriptRunner.h"
#include "framework/DModeloConexao.h"
#include "tsql/Engine.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace bancoteste {

inline const QString Login = QStringLiteral("valtrix");
inline const QString Senha = QStringLiteral("segredo1");

// The template file, or an empty text when database/ could not be installed.
inline QString modelo()
{
    static std::unique_ptr<QTemporaryDir> pasta;
    static QString arquivo;
    if (pasta)
        return arquivo;
    pasta = std::make_unique<QTemporaryDir>();
    const QString caminho = pasta->filePath(QStringLiteral("modelo.db"));
    try {
        auto sessao = tsql::Session::create(caminho, Login, Senha);
        db::EmbeddedBatchExecutor executor(*sessao);
        db::ScriptRunner runner(executor);
        runner.setSettings(
            {{QStringLiteral("SenhaRequisitante"), Codificar(QStringLiteral("R"), QStringLiteral("1"), 10)}});
        runner.install(testlib::databaseDir(), true);
    } catch (const std::exception &e) {
        qWarning("demo database not built: %s", e.what());
        return QString();
    }
    arquivo = caminho;
    return arquivo;
}

// A copy of the template opened through a connection module, as the program opens it.
class Banco
{
public:
    bool abrir()
    {
        const QString m = modelo();
        if (m.isEmpty())
            return false;
        m_pasta = std::make_unique<QTemporaryDir>();
        const QString copia = m_pasta->filePath(QStringLiteral("teste.db"));
        if (!QFile::copy(m, copia))
            return false;
        QFile::setPermissions(copia, QFile::ReadOwner | QFile::WriteOwner);
        conexao = std::make_unique<T_DmModeloConexao>();
        conexao->Conectar(db::ConnectionParams::EmbeddedServerName, Login, QStringLiteral("Testes"), copia,
                          Senha);
        return true;
    }

    QVariant valor(const QString &sql) const { return conexao->Conexao->queryValue(sql); }
    void executar(const QString &sql) const { conexao->Conexao->execute(sql); }

    std::unique_ptr<T_DmModeloConexao> conexao;

private:
    std::unique_ptr<QTemporaryDir> m_pasta;
};

// The message of what the action raised; empty when it raised nothing.
template <typename F> QString mensagemDe(F acao)
{
    try {
        acao();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace bancoteste

#define ABRIR_BANCO(banco)                                                                                   \
    if (!(banco).abrir())                                                                                    \
        QFAIL("the embedded demo database could not be built from database/");
