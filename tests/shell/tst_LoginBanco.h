#pragma once
// The demo school for the login tests: built once per run with valtrix-db, copied for every test and
// opened through the program's connection module, with the workstation folder (ORBE.INI) and the
// command line of the test's own.

#include "TestMain.h"

#include "Comum/PFuncoes.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "platform/AppContext.h"
#include "shell/DConexao.h"
#include "shell/DControleAcesso2.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace loginteste {

// The template file; empty when valtrix-db is missing or failed (the reason goes to *erro).
inline QString modelo(QString *erro)
{
    static std::unique_ptr<QTemporaryDir> pasta;
    static QString arquivo;
    static QString falha;
    if (!pasta) {
        pasta = std::make_unique<QTemporaryDir>();
        const QString ferramenta = QCoreApplication::applicationDirPath() + QStringLiteral("/valtrix-db");
        const QString caminho = pasta->filePath(QStringLiteral("demo.db"));
        if (!QFile::exists(ferramenta)) {
            falha = QStringLiteral("valtrix-db is not built next to the tests");
        } else {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove(QStringLiteral("VALTRIX_SENHA_REQUISITANTE"));
            env.insert(QStringLiteral("VALTRIX_DATABASE_DIR"), testlib::databaseDir());
            p.setProcessEnvironment(env);
            p.start(ferramenta, {QStringLiteral("create"), caminho, QStringLiteral("--demo")});
            if (!p.waitForFinished(600000) || p.exitCode() != 0)
                falha = QStringLiteral("valtrix-db create --demo failed: ") +
                        QString::fromLocal8Bit(p.readAllStandardError());
            else
                arquivo = caminho;
        }
    }
    if (erro)
        *erro = falha;
    return arquivo;
}

// One test's world: a copy of the demo school, its connection module, the access control and an
// empty workstation folder.
class Ambiente
{
public:
    QString abrir(const QStringList &argumentos = {QStringLiteral("valtrix")})
    {
        QString erro;
        const QString m = modelo(&erro);
        if (m.isEmpty()) {
            // A missing tool skips; a tool that fails is a failure.
            falhou = QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/valtrix-db"));
            return erro;
        }
        pasta = std::make_unique<QTemporaryDir>();
        const QString copia = pasta->filePath(QStringLiteral("teste.db"));
        if (!QFile::copy(m, copia))
            return QStringLiteral("copy of the demo database failed");
        QFile::setPermissions(copia, QFile::ReadOwner | QFile::WriteOwner);
        platform::AppContext::setProgramFolder(pasta->path() + QLatin1Char('/'));
        platform::AppContext::setArguments(argumentos);
        conexao = std::make_unique<TDmConexao>();
        try {
            conexao->Conectar(db::ConnectionParams::EmbeddedServerName, QStringLiteral("valtrix"),
                              QStringLiteral("Testes"), copia, QStringLiteral("valtrix"));
        } catch (const std::exception &e) {
            falhou = true;
            return QStringLiteral("the demo database does not open: ") + QString::fromUtf8(e.what());
        }
        acesso = std::make_unique<TDmControleAcesso2>(nullptr, conexao.get());
        return QString();
    }

    ~Ambiente()
    {
        acesso.reset();
        conexao.reset();
        platform::AppContext::reset();
    }

    QVariant valor(const QString &sql) const { return conexao->Conexao->queryValue(sql); }
    void executar(const QString &sql) const { conexao->Conexao->execute(sql); }

    // An operator of the test's own, with its password stored as the program stores it.
    void criarOperador(int id, const QString &login, const QString &senha, bool ativo,
                       const QList<int> &cantinas) const
    {
        executar(
            QStringLiteral("INSERT INTO TbUsuario (IdUsuario, Login, Senha, NomeUsuario, TempoProtecaoTela, "
                           "StAtivo) VALUES (%1, %2, %3, %4, 7, %5)")
                .arg(id)
                .arg(QuotedStr(login), QuotedStr(Codificar(senha, QString::number(id), 10)),
                     QuotedStr(QStringLiteral("Operador ") + login))
                .arg(ativo ? 1 : 0));
        for (int c : cantinas)
            executar(QStringLiteral("INSERT INTO TbUsuarioCantina (IdUsuario, IdCantina) VALUES (%1, %2)")
                         .arg(id)
                         .arg(c));
    }

    bool falhou = false; // set when the database exists but does not open
    std::unique_ptr<QTemporaryDir> pasta;
    std::unique_ptr<TDmConexao> conexao;
    std::unique_ptr<TDmControleAcesso2> acesso;
};

template <typename F> QString mensagemDe(F acao)
{
    try {
        acao();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace loginteste

#define ABRIR_AMBIENTE(ambiente, ...)                                                                        \
    do {                                                                                                     \
        const QString falha_ = (ambiente).abrir(__VA_ARGS__);                                                \
        if (!falha_.isEmpty() && (ambiente).falhou)                                                          \
            QFAIL(qPrintable(falha_));                                                                       \
        if (!falha_.isEmpty())                                                                               \
            QSKIP(qPrintable(falha_));                                                                       \
    } while (false)
