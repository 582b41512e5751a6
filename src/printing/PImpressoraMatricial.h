#pragma once
// The workstation's receipt printer as a line printer: its settings (ORBE.INI, section
// "ImpressoraMatricial"), the formatting of one line, the check of the printer before a receipt,
// and the end of a receipt (the cut, or the text file handed to the system's printing). In text-only
// mode nothing is printed: the lines are only gathered, for the reports.

#include <QString>

#include <memory>

class QFile;
class TMpBematech;

struct TConfiguracoesImpressora
{
    QString Driver;
    QString Porta = QStringLiteral("Teste de impressão.txt");
    QString BematechIP;
    QString NomeComputador;
    QString NomeImpressora;
    int BematechModelo = -1;
    int Matricial = 1;
    int MargemEsquerda = 4;
    int NumeroDriver = 1;
    int Colunas = 52;
    int PularLinhas = 14;
    // "Porta" was "Bematech": the port is then the one of "Bematech_Porta".
    bool Bematech = false;

    // Read from the program folder's ORBE.INI with the defaults above.
    static TConfiguracoesImpressora Ler();
};

class TImpressoraMatricial
{
public:
    // Reads the settings; in text-only mode `colunas` above 0 takes the place of "Colunas". Unless
    // text only, the output is opened (a file, the system's printer, or the receipt printer's port).
    explicit TImpressoraMatricial(bool somenteTexto = false, int colunas = 0);
    // Finishes a receipt still open (errors are not raised here: call Finalizar to see them).
    ~TImpressoraMatricial();
    TImpressoraMatricial(const TImpressoraMatricial &) = delete;
    TImpressoraMatricial &operator=(const TImpressoraMatricial &) = delete;

    // One formatted line: "E" left with a right text ending at the last column, "D" right, "C"
    // centred, "M" a message (broken every width unless text only, then centred), anything else the
    // text repeated as a rule. Accents are removed and the margin put in front.
    void ImprimirLinha(const QString &texto, const QString &alinhamento, const QString &textoDireita = {});
    // A line as given (the printer is checked before the first line of a receipt).
    void ImprimirLinhaBruta(const QString &texto);
    void ImprimirLinhasEmBranco(int quantidade);
    // The end of a receipt: the cut, or the file closed and handed to the system's printing.
    void Finalizar();
    // The test page of the settings.
    void ImprimirTeste();

    TConfiguracoesImpressora ObterConfiguracoes() const { return m_config; }
    // Every line so far, each followed by CR LF.
    QString ObterTexto() const { return m_texto; }
    bool SomenteTexto() const { return m_somenteTexto; }
    // The usable width: columns minus the margin.
    int Largura() const { return m_config.Colunas - m_config.MargemEsquerda; }

    // The line as ImprimirLinha prints it (margin included).
    QString FormatarLinha(const QString &texto, const QString &alinhamento,
                          const QString &textoDireita) const;

    // The port of the settings in Bematech mode ("Bematech_Porta").
    QString PortaBematech() const { return m_portaBematech; }
    // The file the system's printing gets with "REDE", in the program folder.
    static QString ArquivoComprovante();

private:
    void abrirSaida();
    void abrirArquivo(const QString &caminho);
    void verificarImpressora();
    QString nomeImpressora() const;
    [[noreturn]] void erroEnvio(const QString &motivo, const QString &detalhe = QString()) const;

    TConfiguracoesImpressora m_config;
    QString m_portaBematech;
    bool m_somenteTexto;
    bool m_saidaPronta = false;
    bool m_linhasEnviadas = false; // a receipt is open on the receipt printer
    QString m_texto;
    std::unique_ptr<QFile> m_arquivo;
    std::unique_ptr<TMpBematech> m_bematech;
};

// The test page on the workstation's receipt printer, then a word that it was sent.
void ImprimirPaginaDeTeste();
