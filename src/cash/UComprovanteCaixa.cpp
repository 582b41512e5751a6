/*
 * Builds the receipt of one cash movement as text, collected line by line in m_linhas. Gerar reads
 * the movement header, then the movement's entries, and, when any entry is a cheque, the same
 * entries again for their cheque columns. It then adds the observation and the global receipt
 * message. Every line goes through linha and FormatarLinha, which align it, remove accents and add
 * the left margin. Gerar clears the list first, so one object can produce several receipts in
 * turn.
 */
#include "cash/UComprovanteCaixa.h"

#include "Comum/Formatacao.h"
#include "Comum/PFuncoes.h"
#include "cash/DCaixaLancamento.h"
#include "db/DataSet.h"
#include "framework/DModeloConexao.h"

#include <QDateTime>

namespace {

// Money as the receipt prints it: FormatarNumero's ",0.00" pattern behind an "R$ " prefix.
QString dinheiro(const Money &valor)
{
    return FormatarNumero(QStringLiteral("R$ ,0.00"), valor);
}

} // namespace

// Delegates with the INI values; with both defaults the usable width is 52 - 4 = 48.
TComprovanteCaixaTexto::TComprovanteCaixaTexto(T_DmModeloConexao *conexao)
    : TComprovanteCaixaTexto(
          LerIniInteiro(QStringLiteral("ImpressoraMatricial"), QStringLiteral("Colunas"), 52),
          LerIniInteiro(QStringLiteral("ImpressoraMatricial"), QStringLiteral("MargemEsquerda"), 4), conexao)
{}

TComprovanteCaixaTexto::TComprovanteCaixaTexto(int colunas, int margemEsquerda, T_DmModeloConexao *conexao)
    : m_conexao(conexao), m_colunas(colunas), m_margem(margemEsquerda)
{}

QString TComprovanteCaixaTexto::FormatarLinha(const QString &texto, const QString &alinhamento,
                                              const QString &textoDireita) const
{
    const int w = Largura();
    QString l;
    // "E": the right text keeps its full length, and the left text is cut or padded to what
    // remains. At width 48 with a 20-character right text, the left part gets exactly 28 columns.
    // The room is clamped at zero, so a right text wider than the line is all that is left.
    if (alinhamento == QLatin1String("E")) {
        const int espaco = qMax(0, w - int(textoDireita.size()));
        l = texto.left(espaco).leftJustified(espaco, QLatin1Char(' ')) + textoDireita;
    } else if (alinhamento == QLatin1String("D")) {
        // "D": three blanks keep the two texts apart, and padding pushes both to the right edge; a
        // longer text is not cut.
        l = (texto + QStringLiteral("   ") + textoDireita).rightJustified(w, QLatin1Char(' '));
    } else if (alinhamento == QLatin1String("C") || alinhamento == QLatin1String("M")) {
        l = texto;
        // Blanks alternate front and back, front first, so an odd surplus lands in front: "ABC" at
        // width 48 gets 23 blanks before it and 22 after.
        bool frente = true;
        while (l.size() < w) {
            l = frente ? QLatin1Char(' ') + l : l + QLatin1Char(' ');
            frente = !frente;
        }
    } else {
        // Any other code gives a rule built by Replicar from the text; an empty text gives a line
        // holding only the margin.
        l = texto.isEmpty() ? QString() : Replicar(texto, w);
    }
    // The margin is added outside the width, after accent removal.
    return QString(m_margem, QLatin1Char(' ')) + RemoverAcentos(l);
}

void TComprovanteCaixaTexto::linha(const QString &texto, const QString &alinhamento,
                                   const QString &textoDireita)
{
    if (alinhamento == QLatin1String("M")) {
        // A message longer than the line goes on as many lines as it needs.
        const int w = Largura();
        // The i == 0 term makes an empty message still give one line; a 100-character message at
        // width 48 gives centred pieces of 48, 48 and 4.
        for (int i = 0; i < texto.size() || i == 0; i += w)
            m_linhas << FormatarLinha(texto.mid(i, w), alinhamento);
        return;
    }
    m_linhas << FormatarLinha(texto, alinhamento, textoDireita);
}

QString TComprovanteCaixaTexto::Gerar(int idCaixaMovimentacao)
{
    m_linhas.clear();
    T_DmModeloConexao *conexao = m_conexao;
    TDmCaixaLancamento lancamentos(nullptr, conexao);
    // The header and message queries run on the connection the entries module reports, not on
    // m_conexao as given.
    conexao = lancamentos.Conexao();
    lancamentos.FiltrarPorMovimentacao(idCaixaMovimentacao, false);
    lancamentos.dts->open();
    db::DataSet *l = lancamentos.dts;

    db::DataSet cabecalho(conexao->Conexao);
    cabecalho.setSql(
        QStringLiteral("SELECT cm.IdCaixaMovimentacao, cm.DataHoraMovimentacao, cm.Observacao, \r\n"
                       "       c.NomeCaixa, u.NomeUsuario, ct.NomeCantina \r\n"
                       "FROM   TbCaixaMovimentacao cm \r\n"
                       "INNER  JOIN TbCaixaAbertura ca ON ca.IdCaixaAbertura = cm.IdCaixaAbertura \r\n"
                       "INNER  JOIN TbCaixa c ON c.IdCaixa = ca.IdCaixa \r\n"
                       "INNER  JOIN TbCantina ct ON ct.IdCantina = c.IdCantina \r\n"
                       "LEFT   JOIN TbUsuario u ON u.IdUsuario = ca.IdUsuarioAbertura \r\n"
                       "WHERE  cm.IdCaixaMovimentacao = :IdCaixaMovimentacao"));
    cabecalho.parameters().setValue(QStringLiteral("IdCaixaMovimentacao"), idCaixaMovimentacao);
    cabecalho.open();

    linha(QStringLiteral("="), QStringLiteral("R"));
    // When the movement with its register, opening and canteen yields no row, the receipt is only
    // the rule and an error line, still ended by CR LF.
    if (cabecalho.isEmpty()) {
        linha(QStringLiteral("Erro ao imprimir comprovante!"), QStringLiteral("E"));
        return m_linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    }
    linha(cabecalho.fieldByName(QStringLiteral("NomeCantina"))->asString(), QStringLiteral("C"));
    linha(QStringLiteral("COMPROVANTE DE CAIXA"), QStringLiteral("C"));
    linha(QString(), QStringLiteral("E"));
    linha(QString(), QStringLiteral("E"));
    linha(QStringLiteral("Caixa: ") + cabecalho.fieldByName(QStringLiteral("NomeCaixa"))->asString(),
          QStringLiteral("E"),
          QStringLiteral("Operador(a): ") + cabecalho.fieldByName(QStringLiteral("NomeUsuario"))->asString());
    linha(QStringLiteral("Movimentacao: ") + QString::number(idCaixaMovimentacao), QStringLiteral("E"),
          FormatarDataHora(QStringLiteral("dd/mm/yyyy hh:nn"),
                           cabecalho.fieldByName(QStringLiteral("DataHoraMovimentacao"))->asDateTime()));

    linha(QStringLiteral("-"), QStringLiteral("R"));
    bool cheques = false;
    if (!l->isEmpty()) {
        Money total;
        // Each entry prints its entry-type and receipt-type names with its amount, and the amount
        // adds to the total printed after the loop.
        for (l->first(); !l->eof(); l->next()) {
            const Money valor = l->fieldByName(QStringLiteral("Valor"))->asMoney();
            total += valor;
            linha(l->fieldByName(QStringLiteral("_NomeCaixaTipoLancamento"))->asString().trimmed() +
                      QLatin1Char(' ') +
                      l->fieldByName(QStringLiteral("NomeTipoRecebimento"))->asString().trimmed(),
                  QStringLiteral("D"), dinheiro(valor));
            const QString tipo = l->fieldByName(QStringLiteral("CdTipoRecebimento"))->asString();
            // Only the codes CHQ and CHP turn on the cheque section.
            if (tipo == QLatin1String("CHQ") || tipo == QLatin1String("CHP"))
                cheques = true;
        }
        linha(QStringLiteral("Total"), QStringLiteral("D"), dinheiro(total));
    }

    if (cheques) {
        linha(QStringLiteral("-"), QStringLiteral("R"));
        linha(QStringLiteral("Banco Numero   Bom para   Nome do Emissor"), QStringLiteral("E"));
        // The module is filtered again with the flag set and reopened, and the same data set is
        // walked for the cheque columns.
        lancamentos.FiltrarPorMovimentacao(idCaixaMovimentacao, true);
        lancamentos.dts->open();
        for (l->first(); !l->eof(); l->next()) {
            // A cheque without a deposit date prints a blank date column. The fixed columns and
            // their blanks take 26 characters, so at width 48 the holder's name keeps 22
            // characters before FormatarLinha cuts the line at the width.
            const db::Field *bomPara = l->fieldByName(QStringLiteral("CHQ_DataParaDeposito"));
            const QString data = bomPara->isNull()
                                     ? QString()
                                     : FormatarDataHora(QStringLiteral("dd/mm/yyyy"), bomPara->asDate());
            // Values wider than the columns are cut so the receipt always prints.
            linha(StrLeft(l->fieldByName(QStringLiteral("CHQ_CodigoBanco"))->asString(), 5, true) +
                      QLatin1Char(' ') +
                      StrLeft(l->fieldByName(QStringLiteral("CHQ_NumeroCheque"))->asString(), 8, true) +
                      QLatin1Char(' ') + StrLeft(data, 10, true) + QLatin1Char(' ') +
                      StrLeft(l->fieldByName(QStringLiteral("CHQ_NomeTitular"))->asString(), 60, true) +
                      QLatin1Char(' '),
                  QStringLiteral("E"));
        }
    }

    // The observation, broken at blanks into lines of the width.
    const QString observacao = cabecalho.fieldByName(QStringLiteral("Observacao"))->asString().trimmed();
    // atual is the line being built; a word joins it with one blank only while the total stays
    // within the width.
    QString atual;
    for (const QString &palavra : observacao.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QString p = palavra;
        // A word wider than the line first flushes the pending line and then goes out in pieces of
        // the width. A 100-character word at width 48 prints two full lines and leaves 4
        // characters to start the next.
        while (p.size() > Largura()) {
            if (!atual.isEmpty()) {
                linha(atual, QStringLiteral("E"));
                atual.clear();
            }
            linha(p.left(Largura()), QStringLiteral("E"));
            p = p.mid(Largura());
        }
        if (atual.isEmpty())
            atual = p;
        else if (atual.size() + 1 + p.size() <= Largura())
            atual += QLatin1Char(' ') + p;
        else {
            linha(atual, QStringLiteral("E"));
            atual = p;
        }
    }
    // Without this flush the last partial line of the observation would be lost.
    if (!atual.isEmpty())
        linha(atual, QStringLiteral("E"));

    linha(QStringLiteral("="), QStringLiteral("R"));
    const QVariant mensagem = conexao->ConsultarValor(
        QStringLiteral("SELECT MensagemComprovanteCaixa FROM TbParametroGlobal"), false);
    // The message prints only when the query returns a value that is not blank after trimming.
    if (mensagem.isValid() && !mensagem.toString().trimmed().isEmpty())
        linha(mensagem.toString().trimmed(), QStringLiteral("M"));
    return m_linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}
