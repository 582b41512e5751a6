#pragma once
// The cash receipt of a movement as lines of text for a narrow receipt printer: header with the
// canteen, register, operator, movement number and moment; one line per cash entry with the total;
// the cheques; the observation and the receipt message. Lines are `Colunas` characters wide with
// `MargemEsquerda` blanks in front, accents removed, each ended by CR LF. The receipt printer
// takes this text as it is.

#include <QString>
#include <QStringList>

class T_DmModeloConexao;

class TComprovanteCaixaTexto
{
public:
    // Columns and margin as the workstation's receipt printer is set up (ORBE.INI, section
    // "ImpressoraMatricial", keys "Colunas" 52 and "MargemEsquerda" 4 when missing).
    TComprovanteCaixaTexto(T_DmModeloConexao *conexao = nullptr);
    TComprovanteCaixaTexto(int colunas, int margemEsquerda, T_DmModeloConexao *conexao = nullptr);

    QString Gerar(int idCaixaMovimentacao);

    // One line by alignment code: "E" left with a right text ending at the last column, "D" right,
    // "C" centred, "M" centred message broken every width, anything else the text repeated as a rule.
    QString FormatarLinha(const QString &texto, const QString &alinhamento,
                          const QString &textoDireita = {}) const;
    int Largura() const { return m_colunas - m_margem; }

private:
    void linha(const QString &texto, const QString &alinhamento, const QString &textoDireita = {});

    T_DmModeloConexao *m_conexao;
    int m_colunas;
    int m_margem;
    QStringList m_linhas;
};
