#pragma once
// A screen test's world as the program builds it: a copy of the demo database opened through the
// program's connection module (so that screens creating their own data modules reach it), the
// access control with "admin" logged in on canteen 1, an empty workstation folder, the shared
// images and the dialog recorder.

#include "BancoTeste.h"

#include "framework/DImagem.h"
#include "framework/DialogService.h"
#include "framework/FModeloCadastroToolbar.h"
#include "platform/AppContext.h"
#include "shell/DConexao.h"
#include "shell/DControleAcesso2.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace programateste {

inline constexpr int IdAdmin = 3;

struct Ambiente
{
    std::unique_ptr<QTemporaryDir> pasta;
    std::unique_ptr<TDmConexao> conexao;
    std::unique_ptr<TDmControleAcesso2> acesso;
    std::unique_ptr<DialogRecorder> dialogos;
    std::unique_ptr<TDmImagem> imagens;

    bool abrir(const QString &modulo = QStringLiteral("vda"))
    {
        const QString m = bancoteste::modelo();
        if (m.isEmpty())
            return false;
        pasta = std::make_unique<QTemporaryDir>();
        const QString copia = pasta->filePath(QStringLiteral("teste.db"));
        if (!QFile::copy(m, copia))
            return false;
        QFile::setPermissions(copia, QFile::ReadOwner | QFile::WriteOwner);
        platform::AppContext::setProgramFolder(pasta->path() + QLatin1Char('/'));
        conexao = std::make_unique<TDmConexao>();
        conexao->Conectar(db::ConnectionParams::EmbeddedServerName, bancoteste::Login,
                          QStringLiteral("Testes"), copia, bancoteste::Senha);
        acesso = std::make_unique<TDmControleAcesso2>(nullptr, conexao.get());
        acesso->ModuloAtual = modulo;
        acesso->EfetuarLoginValidado(QStringLiteral("Administrador"), QStringLiteral("admin"), 5, 1, IdAdmin,
                                     QString());
        dialogos = std::make_unique<DialogRecorder>();
        if (!imagens)
            imagens = std::make_unique<TDmImagem>();
        TServicosFormulario::restaurar();
        return true;
    }

    void fechar()
    {
        dialogos.reset();
        TServicosFormulario::restaurar();
        acesso.reset();
        conexao.reset();
        platform::AppContext::reset();
    }

    QVariant valor(const QString &sql) const { return conexao->Conexao->queryValue(sql); }
    void executar(const QString &sql) const { conexao->Conexao->execute(sql); }

    // Levels per functionality (-1 always 2); absent ones are 0.
    static void niveis(const QHash<int, int> &niveis)
    {
        TServicosFormulario::atual().TipoAcesso = [niveis](int id) {
            return id == -1 ? 2 : niveis.value(id, 0);
        };
    }
};

} // namespace programateste

#define ABRIR_PROGRAMA(ambiente, ...)                                                                        \
    if (!(ambiente).abrir(__VA_ARGS__))                                                                      \
        QFAIL("the embedded demo database could not be built from database/");
