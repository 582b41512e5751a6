#include "shell/UInicializacao.h"

#include "Comum/Excecoes.h"
#include "db/DataSet.h"
#include "framework/Aplicacao.h"
#include "framework/DImagem.h"
#include "framework/DialogService.h"
#include "platform/AppContext.h"
#include "printing/PCaixaImpressaoMatricial.h"
#include "shell/DConexao.h"
#include "shell/DConfig.h"
#include "shell/DControleAcesso2.h"
#include "shell/FConfig.h"
#include "shell/FLogin.h"
#include "shell/FLoginRequisitante.h"
#include "shell/FMenuPrincipal.h"
#include "shell/FSplash.h"
#include "shell/UServicosPrograma.h"
#include "shell/UTratamentoErro.h"
#include "shell/UVersao.h"

#include <QApplication>

#include <memory>

namespace Inicializacao {

namespace {

const QString TituloPadrao = QStringLiteral("Valtrix Gestão de Vendas");

QString g_moduloAtual = QStringLiteral("vda");

// Exit codes: a start-up error, and a stage this version of the program does not have yet.
constexpr int SaidaErro = 1;
constexpr int SaidaEtapaIndisponivel = 2;

QString primeiroArgumento(const QStringList &argumentos)
{
    return argumentos.value(1).toUpper();
}

bool ehPalavraConfiguracao(const QString &argumento)
{
    const QString palavra = argumento.toUpper();
    return palavra == QLatin1String("CONFIG") || palavra == QLatin1String("CONFIG2");
}

// A stage of the start-up that this version does not have yet: says so and ends the program.
int EtapaIndisponivel(const QString &mensagem)
{
    DialogService::mensagem(mensagem, QApplication::applicationName(), TipoMensagem::Aviso);
    return SaidaEtapaIndisponivel;
}

// The objects that live until the program ends, freed in the reverse order of their creation.
struct ObjetosGlobais
{
    std::unique_ptr<TDmConexao> conexao;
    std::unique_ptr<TDmControleAcesso2> acesso;
    std::unique_ptr<TDmImagem> imagem;
    std::unique_ptr<TDmConfig> config;
    std::unique_ptr<TFrmMenuPrincipal> janela;
    std::unique_ptr<TTratamentoErroModuloAtual> tratamento;
};

// Runs the message loop until the main window closes for good.
int ExecutarJanelaPrincipal(TFrmMenuPrincipal &janela)
{
    // While the operator changes, the main window is hidden: the last window closing must not end
    // the program.
    const bool fecharNaUltimaJanela = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&janela, &T_FrmModeloPrincipal::fechada, qApp, [] { QCoreApplication::exit(0); });
    janela.show();
    const int codigo = janela.FechamentoConfirmado ? 0 : Aplicacao::executar();
    QApplication::setQuitOnLastWindowClosed(fecharNaUltimaJanela);
    return codigo;
}

// Opens the database connection and loads the global parameters. When that fails the operator reads
// why, in Portuguese, and may pick another connection in the settings window; the start-up then goes
// on with it. Declining ends the program.
constexpr int Continuar = -1;

int AbrirBancoDados(ObjetosGlobais &objetos, TFrmSplash &splash)
{
    const db::DataSet *conexoes = objetos.config->cdsConexao;
    for (;;) {
        splash.MostrarMensagem(QStringLiteral("Abrindo conexão com o banco de dados..."));
        int idConexao = 0;
        QString texto, detalhe;
        try {
            objetos.conexao->AbrirConexao();
            objetos.acesso->CarregarParametrosGlobais();
            return Continuar;
        } catch (const EAbortSilencioso &) {
            throw;
        } catch (const std::exception &e) {
            using namespace ArquivoConexao::coluna;
            const auto campo = [conexoes](const QString &nome) {
                return TDmConfig::valor(conexoes, nome).toString();
            };
            idConexao = campo(IdConexao).toInt();
            const EErroDetalhado falha =
                TDmConexao::FalhaAbertura(campo(NomeServidor), campo(BancoDados), campo(UsuarioBD), e);
            texto = falha.message();
            detalhe = falha.detalhe();
        }
        objetos.conexao->Conexao->close();
        splash.hide();
        if (MensagemDetalhada(texto + QStringLiteral("\r\n\r\nDeseja abrir a configuração de acesso ao "
                                                     "sistema?"),
                              QApplication::applicationName(), TipoMensagem::Aviso, true, detalhe) != mrYes)
            return SaidaErro;
        TFrmConfig janela(objetos.config.get());
        if (idConexao > 0)
            janela.RegistrarFalha(idConexao);
        if (janela.ExibirModal() != mrOk)
            return 0;
        splash.show();
        splash.repaint();
    }
}

int CaminhoLocal(ObjetosGlobais &objetos, const TEstadoConfiguracao &estado, const QStringList &argumentos)
{
    TFrmSplash splash(QApplication::applicationName());
    splash.show();
    splash.repaint();
    QCoreApplication::processEvents();

    if (ConfiguracaoNecessaria(estado, argumentos)) {
        int resultado = mrCancel;
        {
            TFrmConfig janela(objetos.config.get());
            resultado = janela.Iniciar(primeiroArgumento(argumentos));
        }
        if (resultado != mrOk)
            return 0;
    }

    if (const int codigo = AbrirBancoDados(objetos, splash); codigo != Continuar)
        return codigo;
    // The update check comes here with its own window.
    splash.MostrarMensagem(QStringLiteral("Preparando objetos principais do sistema..."));
    splash.hide();

    const bool autoatendimento = objetos.acesso->ModuloAtual == QLatin1String("aut");
    if (!autoatendimento)
        objetos.janela = std::make_unique<TFrmMenuPrincipal>();
    objetos.tratamento = std::make_unique<TTratamentoErroModuloAtual>();
    objetos.tratamento->Instalar();

    // Nobody logs in to a window that is not there.
    if (autoatendimento)
        return EtapaIndisponivel(
            QStringLiteral("A janela de autoatendimento ainda não está disponível nesta versão do sistema."
                           "\r\n\r\nO sistema será finalizado."));
    if (!EfetuarLogin())
        return 0;
    return ExecutarJanelaPrincipal(*objetos.janela);
}

int CaminhoNuvem()
{
    // The main window and the cloud sign-in come here as they are built.
    return EtapaIndisponivel(
        QStringLiteral("A autenticação pela nuvem ainda não está disponível nesta versão do sistema.\r\n\r\n"
                       "As configurações de conexão podem ser feitas executando \"valtrix CONFIG2\".\r\n\r\n"
                       "O sistema será finalizado."));
}

int MostrarErroInicializacao(const QString &mensagem)
{
    if (!mensagem.isEmpty())
        DialogService::mensagem(MensagemErroInicializacao(mensagem), QApplication::applicationName(),
                                TipoMensagem::Personalizada);
    return SaidaErro;
}

} // namespace

QString TituloDoModulo(const QString &modulo)
{
    if (modulo == QLatin1String("amx"))
        return QStringLiteral("Valtrix Gestão de Almoxarifado");
    if (modulo == QLatin1String("req"))
        return QStringLiteral("Valtrix Requisição");
    if (modulo == QLatin1String("fdt"))
        return QStringLiteral("Valtrix Fardamento - Gestão de Vendas");
    if (modulo == QLatin1String("aut"))
        return QStringLiteral("Valtrix Gestão de Vendas - Autoatendimento");
    return TituloPadrao;
}

QString TituloPorArgumentos(const QStringList &argumentos)
{
    QString titulo = TituloPadrao;
    for (const QString &argumento : argumentos) {
        const QString palavra = argumento.toLower();
        if (palavra == QLatin1String("amx") || palavra == QLatin1String("req") ||
            palavra == QLatin1String("fdt") || palavra == QLatin1String("aut"))
            titulo = TituloDoModulo(palavra);
    }
    return titulo;
}

QString ModuloPorArgumentos(const QStringList &argumentos)
{
    QString modulo = QStringLiteral("vda");
    for (const QString &argumento : argumentos) {
        const QString palavra = argumento.toLower();
        if (palavra == QLatin1String("vda") || palavra == QLatin1String("amx") ||
            palavra == QLatin1String("req") || palavra == QLatin1String("fdt") ||
            palavra == QLatin1String("aut"))
            modulo = palavra;
    }
    return modulo;
}

TCaminhoInicializacao EscolherCaminho(const TEstadoConfiguracao &estado, const QStringList &argumentos)
{
    if (estado.conexoes > 0 && estado.autenticacoes == 0)
        return TCaminhoInicializacao::Local;
    for (qsizetype i = 1; i < argumentos.size(); ++i) {
        if (ehPalavraConfiguracao(argumentos.at(i)))
            return TCaminhoInicializacao::Local;
    }
    return TCaminhoInicializacao::Nuvem;
}

bool ConfiguracaoNecessaria(const TEstadoConfiguracao &estado, const QStringList &argumentos)
{
    return !estado.arquivoConexaoValido || ehPalavraConfiguracao(argumentos.value(1));
}

QString MensagemErroInicializacao(const QString &mensagem)
{
    return QStringLiteral("Erro na inicialização: \r\n\r\n") + mensagem +
           QStringLiteral("\r\n\r\nO sistema será finalizado.");
}

TEstadoConfiguracao EstadoConfiguracao(const TDmConfig &config)
{
    TEstadoConfiguracao estado;
    estado.conexoes = config.cdsConexao ? config.cdsConexao->recordCount() : 0;
    estado.autenticacoes = config.cdsAutenticacaoAPI ? config.cdsAutenticacaoAPI->recordCount() : 0;
    estado.arquivoConexaoValido = config.ArquivoConexaoValido(true);
    return estado;
}

QString ModuloAtual()
{
    return g_moduloAtual;
}

void setModuloAtual(const QString &modulo)
{
    g_moduloAtual = modulo;
}

int Executar()
{
    QApplication::setApplicationName(TituloPadrao);
    QApplication::setApplicationVersion(QStringLiteral("1.001.544"));
    static_assert(VersaoPrograma == 1001544);

    const QStringList argumentos = platform::AppContext::arguments();
    QApplication::setApplicationName(TituloPorArgumentos(argumentos));
    QApplication::setWindowIcon(TFrmMenuPrincipal::IconePrograma());

    // The start-up error guard: from the first data module to the end of the message loop.
    ObjetosGlobais objetos;
    try {
        objetos.conexao = std::make_unique<TDmConexao>();
        objetos.acesso = std::make_unique<TDmControleAcesso2>(nullptr, objetos.conexao.get());
        InstalarServicosPrograma();
        setModuloAtual(QStringLiteral("vda"));
        setModuloAtual(ModuloPorArgumentos(argumentos));
        objetos.acesso->ModuloAtual = ModuloAtual();
        TCaixaImpressaoMatricial::setCantinaAtual([] {
            const TDmControleAcesso2 *acesso = TDmControleAcesso2::instancia();
            return acesso ? acesso->NomeCantina : QString();
        });

        objetos.imagem = std::make_unique<TDmImagem>();
        objetos.config = std::make_unique<TDmConfig>();

        const TEstadoConfiguracao estado = EstadoConfiguracao(*objetos.config);
        if (EscolherCaminho(estado, argumentos) == TCaminhoInicializacao::Local)
            return CaminhoLocal(objetos, estado, argumentos);
        return CaminhoNuvem();
    } catch (const EAbortSilencioso &) {
        return SaidaErro;
    } catch (const Exception &e) {
        return MostrarErroInicializacao(e.message());
    } catch (const std::exception &e) {
        return MostrarErroInicializacao(QString::fromUtf8(e.what()));
    }
}

bool EfetuarLogin()
{
    bool requisitante = false;
    {
        TFrmLogin login;
        if (login.exec() != QDialog::Accepted)
            return false;
        requisitante = login.InicializarRequisitante();
    }
    if (requisitante) {
        TFrmLoginRequisitante login;
        if (login.exec() != QDialog::Accepted)
            return false;
    }
    return true;
}

} // namespace Inicializacao
