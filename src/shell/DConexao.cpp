#include "shell/DConexao.h"

#include "Comum/DataPacket.h"
#include "Comum/PFuncoes.h"
#include "db/DataSet.h"
#include "db/DatabaseError.h"
#include "framework/DialogService.h"
#include "platform/SystemClock.h"
#include "shell/DConfig.h"
#include "shell/FConfig.h"
#include "shell/UTratamentoErro.h"
#include "shell/UVersao.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

TDmConexao *&instanciaAtual()
{
    static TDmConexao *atual = nullptr;
    return atual;
}

const QString prefixoAplicacao = QStringLiteral("ADO_");

} // namespace

TDmConexao::TDmConexao(TDmConfig *config, QObject *parent) : T_DmModeloConexao(parent), m_config(config)
{
    setObjectName(QStringLiteral("DmConexao"));
    instanciaAtual() = this;
    InstalarPadrao(this);
    TTratamentoErro::setDesfazerTransacaoPendente([] {
        if (TDmConexao *dm = instancia())
            dm->DesfazerTransacaoPendente();
    });
    TFrmConfig::setTestadorConexao(&TDmConexao::TestarConexao);
}

TDmConexao::~TDmConexao()
{
    if (instanciaAtual() == this) {
        instanciaAtual() = nullptr;
        if (Padrao() == this)
            InstalarPadrao(nullptr);
        TTratamentoErro::setDesfazerTransacaoPendente({});
        TFrmConfig::setTestadorConexao({});
    }
}

TDmConexao *TDmConexao::instancia()
{
    return instanciaAtual();
}

TDmConfig *TDmConexao::config() const
{
    return m_config ? m_config : TDmConfig::instancia();
}

QString TDmConexao::NomeAplicacao()
{
    return QStringLiteral("ValtModulo (") + FormatarVersao(VersaoPrograma) + QStringLiteral(")");
}

void TDmConexao::AbrirConexao()
{
    if (Conexao->isOpen())
        DialogService::mensagem(QStringLiteral("Database conectado."), QCoreApplication::applicationName(),
                                TipoMensagem::Personalizada);

    TDmConfig *cfg = config();
    if (!cfg || !cfg->cdsConexao || !cfg->cdsConexao->isActive() || cfg->cdsConexao->recNo() == 0)
        throw Exception(QStringLiteral("Nenhuma conexão com o banco de dados foi configurada."));
    namespace coluna = ArquivoConexao::coluna;
    const auto campo = [cfg](const QString &nome) { return TDmConfig::valor(cfg->cdsConexao, nome); };
    const QString bancoDados = campo(coluna::BancoDados).toString();
    const QString servidor = campo(coluna::NomeServidor).toString();
    const QString usuario = campo(coluna::UsuarioBD).toString();
    const QString senha = Decodificar(campo(coluna::SenhaBD).toString(),
                                      ArquivoConexao::chaveConexao(campo(coluna::IdConexao).toInt()))
                              .trimmed();

    try {
        Conectar(servidor, usuario, NomeAplicacao(), bancoDados, senha);
    } catch (const db::DatabaseError &e) {
        throw FalhaAbertura(servidor, bancoDados, usuario, e);
    }
    VerificarServidor();
}

EErroDetalhado TDmConexao::FalhaAbertura(const QString &servidor, const QString &bancoDados,
                                         const QString &usuario, const std::exception &erro)
{
    const auto *banco = dynamic_cast<const db::DatabaseError *>(&erro);
    if (!banco) {
        if (const auto *nosso = dynamic_cast<const Exception *>(&erro))
            return EErroDetalhado(nosso->message(), DetalheDoErro(erro));
        return EErroDetalhado(QStringLiteral("Não foi possível abrir a conexão com o banco de dados."),
                              QString::fromUtf8(erro.what()));
    }
    // Every record the driver gave, as it gave them, for the details.
    QStringList registros;
    for (const db::ErrorRecord &r : banco->records())
        registros << db::DatabaseError::stripVendorTags(r.message);
    registros.removeAll(QString());
    registros.removeDuplicates();
    const QString original = registros.isEmpty() ? banco->driverMessage() : registros.join(QLatin1Char('\n'));
    const TFalhaConexao falha = ClassificarFalhaConexao(banco->message() + QLatin1Char('\n') + original,
                                                        banco->sqlState(), banco->nativeError());
    const auto aspas = [](const QString &texto) { return QLatin1Char('"') + texto + QLatin1Char('"'); };

    QString texto;
    if (servidor.trimmed().compare(db::ConnectionParams::EmbeddedServerName, Qt::CaseInsensitive) == 0) {
        db::ConnectionParams p;
        p.database = bancoDados;
        const QString arquivo = QDir::toNativeSeparators(p.embeddedFilePath());
        if (bancoDados.trimmed().isEmpty())
            texto = QStringLiteral("O arquivo do banco de dados não foi informado na conexão.");
        else if (!QFileInfo(p.embeddedFilePath()).isFile())
            texto = QStringLiteral("O arquivo do banco de dados não foi encontrado: ") + aspas(arquivo) +
                    QLatin1Char('.');
        else if (falha == TFalhaConexao::Login)
            texto = QStringLiteral("O banco de dados ") + aspas(arquivo) +
                    QStringLiteral(" recusou o usuário ") + aspas(usuario) +
                    QStringLiteral(" ou a sua senha.");
        else
            texto = QStringLiteral("O arquivo ") + aspas(arquivo) +
                    QStringLiteral(" não é um banco de dados do sistema ou está danificado.");
    } else {
        switch (falha) {
        case TFalhaConexao::Rede:
            texto = QStringLiteral("Não foi possível conectar ao servidor do banco de dados ") +
                    aspas(servidor) +
                    QStringLiteral(": o servidor não foi encontrado, está desligado ou recusou a conexão.");
            break;
        case TFalhaConexao::Tempo:
            texto = QStringLiteral("O servidor do banco de dados ") + aspas(servidor) +
                    QStringLiteral(" demorou mais que o permitido para responder (timeout expired).");
            break;
        case TFalhaConexao::Login:
            texto = QStringLiteral("O servidor do banco de dados ") + aspas(servidor) +
                    QStringLiteral(" recusou o usuário ") + aspas(usuario) +
                    QStringLiteral(" ou a sua senha.");
            break;
        case TFalhaConexao::BancoDados:
            texto = QStringLiteral("O banco de dados ") + aspas(bancoDados) +
                    QStringLiteral(" não foi encontrado no servidor ") + aspas(servidor) +
                    QStringLiteral(", ou o usuário ") + aspas(usuario) +
                    QStringLiteral(" não tem acesso a ele.");
            break;
        case TFalhaConexao::Driver:
            texto = TraduzirFalhaConexao(banco->message() + QLatin1Char('\n') + original);
            break;
        case TFalhaConexao::Nenhuma:
            break;
        }
    }
    if (texto.isEmpty())
        texto = QStringLiteral("O banco de dados ") + aspas(bancoDados) +
                QStringLiteral(" respondeu com um erro ao abrir a conexão.");
    return EErroDetalhado(texto, original);
}

bool TDmConexao::ServidorForneceUtc(const QString &versao)
{
    // Plain character comparison: "  2000" and " 2005" onwards, and "  7.00" too ('7' sorts after '2').
    return versao.mid(22, 4).compare(QLatin1String("2000")) >= 0 ||
           versao.mid(21, 4).compare(QLatin1String("2005")) >= 0;
}

void TDmConexao::VerificarServidor()
{
    const QString versao = ConsultarValor(QStringLiteral("SELECT @@VERSION"), true).toString();
    // The embedded engine's clock is this machine's own; a workstation may also turn the setting off.
    if (Conexao->driverKind() != db::DriverKind::Odbc)
        return;
    if (LerIniInteiro(QStringLiteral("Config"), QStringLiteral("AcertarRelogioPeloServidor"), 1) == 0)
        return;
    AcertarRelogio(versao);
}

void TDmConexao::AcertarRelogio(const QString &versao)
{
    QDateTime utc;
    if (ServidorForneceUtc(versao)) {
        const QDateTime lido = ConsultarValor(QStringLiteral("SELECT GETUTCDATE()"), true).toDateTime();
        utc = QDateTime(lido.date(), lido.time(), Qt::UTC);
    } else {
        const QDateTime local = ConsultarValor(QStringLiteral("SELECT GETDATE()"), true).toDateTime();
        utc = platform::SystemClock::localParaUtc(local);
    }
    if (utc.isValid())
        platform::SystemClock::definirUtc(utc); // a refusal of the system is ignored
}

void TDmConexao::TestarConexao(const ParametrosTesteConexao &parametros)
{
    // The window names the application as the server will see it ("ADO_" + title).
    QString aplicacao = parametros.aplicacao;
    if (aplicacao.startsWith(prefixoAplicacao))
        aplicacao = aplicacao.mid(prefixoAplicacao.size());
    db::Connection conexao;
    try {
        conexao.open(ParametrosConexao(parametros.servidor, parametros.usuario, aplicacao,
                                       parametros.bancoDados, parametros.senha));
    } catch (const db::DatabaseError &e) {
        throw FalhaAbertura(parametros.servidor, parametros.bancoDados, parametros.usuario, e);
    }
    conexao.close();
}
