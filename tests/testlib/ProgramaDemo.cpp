#include "ProgramaDemo.h"

#include "Comum/PFuncoes.h"
#include "db/Connection.h"
#include "framework/FModeloCadastroToolbar.h"
#include "platform/AppContext.h"
#include "shell/UServicosPrograma.h"

namespace testlib {

namespace {

// A fresh folder holding a copy of the demo database; the reason when it could not.
QString novaCopia(std::unique_ptr<QTemporaryDir> &pasta, QString &arquivo)
{
    pasta = std::make_unique<QTemporaryDir>();
    if (!pasta->isValid())
        return QStringLiteral("demo database: no temporary folder (%1)").arg(pasta->errorString());
    arquivo = pasta->filePath(QStringLiteral("teste.db"));
    return copiarBancoDemo(arquivo);
}

// Opens the connection module on the copy as the program does; the reason when it could not.
QString conectar(T_DmModeloConexao &modulo, const QString &arquivo)
{
    const QString erro = mensagemDe([&] {
        modulo.Conectar(db::ConnectionParams::EmbeddedServerName, LoginBancoDemo, QStringLiteral("Testes"),
                        arquivo, SenhaBancoDemo);
    });
    return erro.isEmpty() ? QString() : QStringLiteral("the demo database does not open: ") + erro;
}

} // namespace

// --- ConexaoDemo --------------------------------------------------------------------------------

ConexaoDemo::~ConexaoDemo()
{
    fechar();
}

QString ConexaoDemo::abrir()
{
    fechar();
    QString erro = novaCopia(pasta, arquivo);
    if (!erro.isEmpty())
        return erro;
    conexao = std::make_unique<T_DmModeloConexao>();
    erro = conectar(*conexao, arquivo);
    if (!erro.isEmpty())
        conexao.reset();
    return erro;
}

void ConexaoDemo::fechar()
{
    conexao.reset();
    pasta.reset();
    arquivo.clear();
}

QVariant ConexaoDemo::valor(const QString &sql) const
{
    return conexao->Conexao->queryValue(sql);
}

void ConexaoDemo::executar(const QString &sql) const
{
    conexao->Conexao->execute(sql);
}

// --- ProgramaDemo -------------------------------------------------------------------------------

ProgramaDemo::~ProgramaDemo()
{
    fechar();
}

QString ProgramaDemo::abrir(const QStringList &argumentos)
{
    fechar();
    QString erro = novaCopia(pasta, arquivo);
    if (!erro.isEmpty())
        return erro;
    platform::AppContext::setProgramFolder(pasta->path() + QLatin1Char('/'));
    platform::AppContext::setArguments(argumentos);
    conexao = std::make_unique<TDmConexao>();
    erro = conectar(*conexao, arquivo);
    if (!erro.isEmpty()) {
        fechar();
        return erro;
    }
    acesso = std::make_unique<TDmControleAcesso2>(nullptr, conexao.get());
    return QString();
}

void ProgramaDemo::entrar(const QString &login, int cantina, const QString &modulo)
{
    acesso->ModuloAtual = modulo;
    const QString senha =
        login == TDmControleAcesso2::LoginRequisitante ? TDmControleAcesso2::SenhaRequisitante() : login;
    acesso->EfetuarLogin(login, senha, 5, cantina);
}

void ProgramaDemo::prepararTelas()
{
    dialogos = std::make_unique<DialogRecorder>();
    if (!imagens)
        imagens = std::make_unique<TDmImagem>();
    TServicosFormulario::restaurar();
    InstalarServicosPrograma();
}

void ProgramaDemo::fechar()
{
    if (dialogos) {
        dialogos.reset();
        TServicosFormulario::restaurar();
    }
    acesso.reset();
    const bool aberto = pasta != nullptr;
    conexao.reset();
    pasta.reset();
    arquivo.clear();
    if (aberto)
        platform::AppContext::reset();
}

QVariant ProgramaDemo::valor(const QString &sql) const
{
    return conexao->Conexao->queryValue(sql);
}

void ProgramaDemo::executar(const QString &sql) const
{
    conexao->Conexao->execute(sql);
}

void ProgramaDemo::criarOperador(int id, const QString &login, const QString &senha, bool ativo,
                                 const QList<int> &cantinas) const
{
    executar(QStringLiteral("INSERT INTO TbUsuario (IdUsuario, Login, Senha, NomeUsuario, TempoProtecaoTela, "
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

void ProgramaDemo::niveis(const QHash<int, int> &niveis)
{
    TServicosFormulario::atual().TipoAcesso = [niveis](int id) { return id == -1 ? 2 : niveis.value(id, 0); };
}

} // namespace testlib
