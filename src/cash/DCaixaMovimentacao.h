#pragma once
// Cash movements (vwCaixaMovimentacao): every event that moves money in an opening. A movement is
// written once by SpCaixaMovimentacaoGravar (or spAjustarSaldo), filled with its entries in the
// same transaction and never edited; a reversal is the server's SpCaixaMovimentacaoEstornar.

#include "Comum/Money.h"
#include "framework/DModeloDataset.h"

namespace db {
class DataSource;
}

class TDmCaixaMovimentacao : public T_DmModeloDataset, public IClasseConcreta
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmCaixaMovimentacao(QObject *parent = nullptr,
                                              T_DmModeloConexao *conexao = nullptr);

    // A new movement of the opening; its key.
    int GravarMovimentacao(int idCaixaAbertura, const QString &observacao);
    void Estornar(int idCaixaMovimentacao, int idUsuarioEstorno, int idUsuarioAutorizacaoEstorno);
    // dts as a detail of the openings.
    void VincularAAbertura(db::DataSource *aberturas);

    // A cash supervisor's authorisation of a reversal: false when refused or cancelled.
    bool AutorizarEstorno(int &idUsuarioAutorizacao, QString &justificativa);
    static const QString MensagemAutorizacaoEstorno;
    // The supervisor authorisation window (functionality, message, justification, authoriser) the
    // program installs; AutorizarEstorno refuses with a message while there is none.
    using Autorizacao = std::function<bool(int idFuncionalidade, const QString &mensagem,
                                           QString &justificativa, int &idUsuarioAutorizacao)>;
    static Autorizacao &Autorizador();

    // Prints the receipt of the movement without showing it.
    void ImprimirComprovante(int idCaixaMovimentacao, bool esconderCreditos, bool pularCreditos);

    // Warns (it does not refuse) when taking the value out of that type would leave the balance of
    // the movement's opening negative.
    void AvisarSaldoNegativo(int idCaixaMovimentacao, const QString &cdTipoRecebimento, const Money &valor);
};
