#pragma once
// Payment types of the registers (TbCaixaTipoRecebimento). The program relies on "DIN" (cash),
// "CHQ" (cheque) and "CHP" (post-dated cheque); other types are free rows.

#include "framework/DModeloDatasetPesquisa.h"

class TDmCaixaTipoRecebimento : public T_DmModeloDatasetPesquisa,
                                public IPesquisaRapida,
                                public IClasseConcreta
{
    Q_OBJECT

public:
    static constexpr const char *Dinheiro = "DIN";
    static constexpr const char *Cheque = "CHQ";
    static constexpr const char *ChequePreDatado = "CHP";

    Q_INVOKABLE explicit TDmCaixaTipoRecebimento(QObject *parent = nullptr,
                                                 T_DmModeloConexao *conexao = nullptr);

    // dtsPesquisa: types whose name contains the text.
    void PesquisarPorNome(const QString &texto);
    // dts: the active types; the caller opens it.
    void FiltrarAtivos();
    // dts: the active types but one.
    void FiltrarAtivosExceto(const QString &cdTipoRecebimento);

    void ConfigurarPesquisaRapida() override;
    void FiltrarPesquisa(const QString &texto) override;
};
