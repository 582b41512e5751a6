#include "shell/DConexao.h"

#include "Comum/DataPacket.h"
#include "Comum/PFuncoes.h"
#include "framework/DialogService.h"
#include "platform/SystemClock.h"
#include "shell/DConfig.h"
#include "shell/FConfig.h"
#include "shell/UTratamentoErro.h"
#include "shell/UVersao.h"

#include <QCoreApplication>
#include <QDateTime>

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
    if (!cfg || !cfg->cdsConexao || !cfg->cdsConexao->ativa() || cfg->cdsConexao->registroAtual() < 0)
        throw Exception(QStringLiteral("Nenhuma conexão com o banco de dados foi configurada."));
    TTabelaConfig *t = cfg->cdsConexao;
    const QString bancoDados = t->valor(QStringLiteral("BancoDados")).toString();
    const QString servidor = t->valor(QStringLiteral("NomeServidor")).toString();
    const QString usuario = t->valor(QStringLiteral("UsuarioBD")).toString();
    const QString senha =
        Decodificar(t->valor(QStringLiteral("SenhaBD")).toString(),
                    ArquivoConexao::chaveConexao(t->valor(QStringLiteral("IdConexao")).toInt()))
            .trimmed();

    Conectar(servidor, usuario, NomeAplicacao(), bancoDados, senha);
    VerificarServidor();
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
    conexao.open(ParametrosConexao(parametros.servidor, parametros.usuario, aplicacao, parametros.bancoDados,
                                   parametros.senha));
    conexao.close();
}
