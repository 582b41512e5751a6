#include "printing/PImpressoraMatricial.h"

#include "Comum/Cp1252.h"
#include "Comum/ErroDetalhado.h"
#include "Comum/Formatacao.h"
#include "Comum/PFuncoes.h"
#include "framework/DialogService.h"
#include "platform/AppContext.h"
#include "platform/SystemTextPrinter.h"
#include "printing/MpBematech.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString Secao = QStringLiteral("ImpressoraMatricial");
const QString CRLF = QStringLiteral("\r\n");

// The problem a status code means for a model on a class of port; empty when it is fine.
QString problemaDoStatus(int modelo, TMpBematech::ClassePorta classe, int status)
{
    using C = TMpBematech::ClassePorta;
    const bool serial = classe == C::Serial;
    const bool paralela = classe == C::Paralela;
    const bool rede = classe == C::Rede;
    switch (modelo) {
    case 1:
        if (serial && status == 0)
            return QStringLiteral("OFF LINE");
        if (serial && status == 32)
            return QStringLiteral("SEM PAPEL");
        if (paralela && status == 0)
            return QStringLiteral("OFF LINE OU IMP. SEM PAPEL");
        break;
    case 0:
        if (serial && status == 0)
            return QStringLiteral("OFF LINE");
        if (serial && status == 32)
            return QStringLiteral("IMP. SEM PAPEL");
        if (paralela && status == 0)
            return QStringLiteral("ERRO DE COMUNICAÇÃO");
        if (paralela && status == 32)
            return QStringLiteral("IMP. SEM PAPEL");
        if (paralela && status == 79)
            return QStringLiteral("OFF LINE");
        break;
    case 5:
        if (paralela && status == 0)
            return QStringLiteral("POUCO PAPEL");
        if (paralela && status == 40)
            return QStringLiteral("IMP. OFF LINE/SEM COMUNICAÇÃO");
        if (paralela && status == 128)
            return QStringLiteral("IMP. SEM PAPEL");
        if ((rede || serial) && status == 0)
            return QStringLiteral("IMP. OFF LINE/SEM COMUNICAÇÃO");
        if ((rede || serial) && status == 32)
            return QStringLiteral("IMP. SEM PAPEL");
        break;
    case 7:
        if (status == 0)
            return QStringLiteral("IMP. OFF LINE/SEM COMUNICAÇÃO");
        if (status == 9)
            return QStringLiteral("TAMPA ABERTA");
        if (status == 32)
            return QStringLiteral("IMP. SEM PAPEL");
        break;
    default:
        break;
    }
    return {};
}

// Where a port that is not "REDE" nor "Bematech" writes: the printer ports of the settings screen
// are this system's devices; any other name is a file, relative to the program folder.
QString caminhoDaPorta(const QString &porta)
{
    QString nome = porta.trimmed();
    if (nome.endsWith(QLatin1Char(':')))
        nome.chop(1);
    const QString dispositivo = TMpBematech::Dispositivo(nome);
    if (!dispositivo.isEmpty() && !QFileInfo(porta.trimmed()).isAbsolute())
        return dispositivo;
    if (QFileInfo(porta.trimmed()).isAbsolute())
        return porta.trimmed();
    return QDir(platform::AppContext::programFolder()).filePath(porta.trimmed());
}

} // namespace

TConfiguracoesImpressora TConfiguracoesImpressora::Ler()
{
    TConfiguracoesImpressora c;
    c.Driver = LerIniTexto(Secao, QStringLiteral("Driver"), QString());
    c.Porta = LerIniTexto(Secao, QStringLiteral("Porta"), QStringLiteral("Teste de impressão.txt"));
    c.BematechIP = LerIniTexto(Secao, QStringLiteral("Bematech_IP"), QString());
    c.NomeComputador = LerIniTexto(Secao, QStringLiteral("NomeComputador"), QString());
    c.NomeImpressora = LerIniTexto(Secao, QStringLiteral("NomeImpressora"), QString());
    c.BematechModelo = LerIniInteiro(Secao, QStringLiteral("Bematech_Modelo"), -1);
    c.Matricial = LerIniInteiro(Secao, QStringLiteral("Matricial"), 1);
    c.MargemEsquerda = LerIniInteiro(Secao, QStringLiteral("MargemEsquerda"), 4);
    c.NumeroDriver = LerIniInteiro(Secao, QStringLiteral("NumeroDriver"), 1);
    c.Colunas = LerIniInteiro(Secao, QStringLiteral("Colunas"), 52);
    c.PularLinhas = LerIniInteiro(Secao, QStringLiteral("PularLinhas"), 14);
    if (c.Porta == QLatin1String("Bematech")) {
        c.Bematech = true;
        c.Porta = LerIniTexto(Secao, QStringLiteral("Bematech_Porta"), QString());
    }
    return c;
}

QString TImpressoraMatricial::ArquivoComprovante()
{
    return QDir(platform::AppContext::programFolder())
        .filePath(QStringLiteral("ComprovanteImpressoraMatricial.txt"));
}

TImpressoraMatricial::TImpressoraMatricial(bool somenteTexto, int colunas)
    : m_config(TConfiguracoesImpressora::Ler()), m_somenteTexto(somenteTexto)
{
    if (m_somenteTexto && colunas > 0)
        m_config.Colunas = colunas;
    if (m_config.Bematech)
        m_portaBematech = m_config.Porta;
    if (m_somenteTexto)
        return;
    if (m_config.Bematech) {
        m_bematech = std::make_unique<TMpBematech>();
        m_bematech->setEnderecoRede(m_config.BematechIP);
        m_bematech->ConfiguraModeloImpressora(m_config.BematechModelo);
        m_bematech->IniciaPorta(m_portaBematech);
        return; // a port that did not open is reported by the check before the first line
    }
    abrirSaida();
}

TImpressoraMatricial::~TImpressoraMatricial()
{
    try {
        Finalizar();
    } catch (...) {
        // the receipt was left unfinished by an error already reported
    }
    if (m_bematech)
        m_bematech->FechaPorta();
}

QString TImpressoraMatricial::nomeImpressora() const
{
    if (!m_config.Driver.trimmed().isEmpty())
        return m_config.Driver.trimmed();
    return m_config.Porta.trimmed();
}

void TImpressoraMatricial::erroEnvio(const QString &motivo, const QString &detalhe) const
{
    QString texto = QStringLiteral("Erro ao enviar para impressora ") + nomeImpressora() + QLatin1Char('.');
    if (!motivo.isEmpty())
        texto += QStringLiteral("\rErro: ") + motivo;
    throw EErroDetalhado(texto, detalhe);
}

void TImpressoraMatricial::abrirArquivo(const QString &caminho)
{
    auto arquivo = std::make_unique<QFile>(caminho);
    if (!arquivo->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw EErroDetalhado(QStringLiteral("Erro ao enviar para impressora ") + nomeImpressora() +
                                 QLatin1Char('.'),
                             arquivo->errorString());
    m_arquivo = std::move(arquivo);
}

void TImpressoraMatricial::abrirSaida()
{
    if (m_config.Porta == QLatin1String("REDE")) {
        if (m_config.Driver.isEmpty())
            throw Exception(
                QStringLiteral("Impressora não definida no arquivo ORBE.INI. Verique a configuração "
                               "em Utilitários>Parâmetros globais>Comprovante."));
        abrirArquivo(ArquivoComprovante());
        return;
    }
    abrirArquivo(caminhoDaPorta(m_config.Porta));
}

void TImpressoraMatricial::verificarImpressora()
{
    if (m_saidaPronta)
        return;
    if (m_bematech) {
        const int status = m_bematech->Le_Status();
        QString problema =
            problemaDoStatus(m_config.BematechModelo, TMpBematech::Classe(m_portaBematech), status);
        // A printer that cannot be reached at all is never taken as ready, whatever its model.
        if (problema.isEmpty() && !m_bematech->PortaAberta())
            problema = QStringLiteral("IMP. OFF LINE/SEM COMUNICAÇÃO");
        if (!problema.isEmpty())
            throw EErroDetalhado(QStringLiteral("Erro da impressora ") + nomeImpressora() +
                                     QStringLiteral(": ") + problema,
                                 m_bematech->UltimoErro());
        m_saidaPronta = true;
        return;
    }
    if (!m_arquivo || !m_arquivo->isOpen()) {
        const QString caminho =
            m_config.Porta == QLatin1String("REDE") ? ArquivoComprovante() : caminhoDaPorta(m_config.Porta);
        auto arquivo = std::make_unique<QFile>(caminho);
        if (!arquivo->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            if (m_config.Driver.isEmpty() && m_config.Porta.isEmpty())
                throw Exception(QStringLiteral("Impressora não definida no arquivo ORBE.INI"));
            erroEnvio(arquivo->errorString());
        }
        m_arquivo = std::move(arquivo);
    }
    m_saidaPronta = true;
}

QString TImpressoraMatricial::FormatarLinha(const QString &texto, const QString &alinhamento,
                                            const QString &textoDireita) const
{
    const int w = Largura();
    QString l;
    const auto centralizar = [w](QString t) {
        bool frente = true;
        while (t.size() < w) {
            t = frente ? QLatin1Char(' ') + t : t + QLatin1Char(' ');
            frente = !frente;
        }
        return t;
    };
    if (alinhamento == QLatin1String("E")) {
        const int espaco = qMax(0, w - int(textoDireita.size()));
        l = texto.left(espaco).leftJustified(espaco, QLatin1Char(' ')) + textoDireita;
    } else if (alinhamento == QLatin1String("D")) {
        l = (texto + QStringLiteral("   ") + textoDireita).rightJustified(w, QLatin1Char(' '));
    } else if (alinhamento == QLatin1String("C")) {
        l = centralizar(texto);
    } else if (alinhamento == QLatin1String("M")) {
        QString quebrado = texto;
        if (!m_somenteTexto && w > 0) {
            quebrado.clear();
            for (qsizetype i = 0; i < texto.size(); i += w)
                quebrado += (i > 0 ? CRLF : QString()) + texto.mid(i, w);
        }
        l = centralizar(quebrado);
    } else {
        l = texto.isEmpty() ? QString() : Replicar(texto, w);
    }
    return QString(qMax(0, m_config.MargemEsquerda), QLatin1Char(' ')) + RemoverAcentos(l);
}

void TImpressoraMatricial::ImprimirLinha(const QString &texto, const QString &alinhamento,
                                         const QString &textoDireita)
{
    ImprimirLinhaBruta(FormatarLinha(texto, alinhamento, textoDireita));
}

void TImpressoraMatricial::ImprimirLinhaBruta(const QString &texto)
{
    if (m_somenteTexto) {
        m_texto += texto + CRLF;
        return;
    }
    verificarImpressora();
    if (m_bematech) {
        if (!m_bematech->BematechTX(RemoverAcentos(texto))) {
            m_saidaPronta = false;
            erroEnvio(m_bematech->UltimoErro());
        }
        m_linhasEnviadas = true;
    } else {
        const QByteArray bytes = cp1252::encode(RemoverAcentos(texto) + CRLF);
        if (m_arquivo->write(bytes) != bytes.size()) {
            m_saidaPronta = false;
            const QString motivo = m_arquivo->errorString();
            m_arquivo.reset();
            erroEnvio(motivo);
        }
    }
    m_texto += texto + CRLF;
}

void TImpressoraMatricial::ImprimirLinhasEmBranco(int quantidade)
{
    for (int i = 0; i < quantidade; ++i)
        ImprimirLinhaBruta(QString());
}

void TImpressoraMatricial::Finalizar()
{
    if (m_somenteTexto)
        return;
    m_saidaPronta = false;
    if (m_bematech) {
        if (m_linhasEnviadas && m_bematech->PortaAberta())
            m_bematech->ComandoTX(QByteArray("\x1bw", 2)); // a failed cut is not an error
        m_linhasEnviadas = false;
        return;
    }
    if (!m_arquivo)
        return;
    m_arquivo->close();
    m_arquivo.reset();
    if (m_config.Porta == QLatin1String("REDE")) {
        QString motivo, saida;
        if (!platform::SystemTextPrinter::print(ArquivoComprovante(), m_config.NomeImpressora.trimmed(),
                                                &motivo, &saida))
            erroEnvio(motivo, saida);
    }
}

void TImpressoraMatricial::ImprimirTeste()
{
    ImprimirLinha(QStringLiteral("-"), QStringLiteral("R"));
    ImprimirLinha(QStringLiteral("Valtrix Consultoria"), QStringLiteral("C"));
    ImprimirLinhasEmBranco(1);
    ImprimirLinha(QStringLiteral("TESTE DE IMPRESSÃO"), QStringLiteral("C"));
    ImprimirLinha(QStringLiteral("-"), QStringLiteral("R"));
    ImprimirLinhasEmBranco(1);
    ImprimirLinha(QStringLiteral("Margem esquerda: ") + QString::number(m_config.MargemEsquerda),
                  QStringLiteral("E"));
    ImprimirLinha(QStringLiteral("Colunas:         ") + QString::number(m_config.Colunas),
                  QStringLiteral("E"));
    ImprimirLinha(QStringLiteral("Linhas a pular:   ") + QString::number(m_config.PularLinhas),
                  QStringLiteral("E"));
    ImprimirLinhasEmBranco(1);
    ImprimirLinha(QStringLiteral("-"), QStringLiteral("R"));
    ImprimirLinha(FormatarDataHora(QStringLiteral("dd/mm/yyyy hh:nn:ss"), platform::AppContext::now()),
                  QStringLiteral("E"));
    if (!m_somenteTexto)
        ImprimirLinhasEmBranco(m_config.PularLinhas);
    Finalizar();
}

void ImprimirPaginaDeTeste()
{
    TImpressoraMatricial impressora;
    impressora.ImprimirTeste();
    DialogService::informacao(
        QStringLiteral("A página de teste foi enviada para a impressora de comprovantes."),
        QStringLiteral("Teste da impressora de comprovantes"));
}
