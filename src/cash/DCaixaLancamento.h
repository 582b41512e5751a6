#pragma once
// Cash entries (TbCaixaLancamento): one per payment type and purpose of a movement, with the
// cheque data of cheques. Entries reach the table only through GravarLancamento; the payment
// dialog keeps its list in batch mode and never sends it through the commands.

#include "Comum/Money.h"
#include "framework/DModeloDataset.h"

#include <QDateTime>

namespace db {
class DataSource;
class Parameters;
} // namespace db

// Entry codes.
namespace CodigoLancamento {
inline const QString Recebimento = QStringLiteral("REC");
inline const QString Retirada = QStringLiteral("RET");
inline const QString Troco = QStringLiteral("TRO");
inline const QString Ajuste = QStringLiteral("AJU");
inline const QString Transferencia = QStringLiteral("TRF");
inline const QString Devolucao = QStringLiteral("DEV");
// The label the user sees for an entry of that code and value.
QString Nome(const QString &codigo, const Money &valor);
} // namespace CodigoLancamento

// The cheque data of an entry.
struct TDadosCheque
{
    QString CodigoBanco;
    QString NumeroCheque;
    QString SerieCheque;
    QDateTime DataParaDeposito;
    QString NomeTitular;
    QString TelefoneTitular;
    QString CPFCNPJTitular;
};

// The @CHQ_ parameters of a procedure: the cheque's data (empty texts as NULL), or all NULL
// without a cheque.
void DefinirParametrosCheque(db::Parameters &parametros, const TDadosCheque *cheque);

class TDmCaixaLancamento : public T_DmModeloDataset, public IClasseConcreta
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmCaixaLancamento(QObject *parent = nullptr, T_DmModeloConexao *conexao = nullptr);

    // SpCaixaMovimentacaoGravarTipoRecebimento; the cheque data go only with "REC" in "CHQ"/"CHP".
    void GravarLancamento(int idCaixaMovimentacao, const QString &cdTipoRecebimento, bool troco,
                          const TDadosCheque &cheque, const Money &valor,
                          const QString &cdCaixaTipoLancamento);

    // dts as a detail of the movements.
    void VincularAMovimentacao(db::DataSource *movimentacoes);
    // dts: one entry (0: an empty list for a new payment); the caller opens it.
    void FiltrarPorId(int idCaixaLancamento);
    // dts: the entries of a movement, or its cheques only; the caller opens it.
    void FiltrarPorMovimentacao(int idCaixaMovimentacao, bool somenteCheques);

    // Sum of Valor over the list, keeping the current row.
    Money SomaValores();
    // Whether the list has a "DIN" entry; the first one becomes current.
    bool TemDinheiro();

    // The cheque data of the current entry, and the current entry's fields from them.
    TDadosCheque DadosCheque() const;
    void DefinirDadosCheque(const TDadosCheque &cheque);
};
