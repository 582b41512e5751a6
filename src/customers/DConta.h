#pragma once
// Prepaid accounts (vwConta), read only: accounts change through the server's procedures. The
// account search by card number or name, and the identification of the account a card reaches
// (SpIdentificarConta_NumeroCartao).

#include "framework/DModeloDatasetPesquisa.h"

class TDmConta : public T_DmModeloDatasetPesquisa, public IPesquisaRapida, public IPesquisaParaCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmConta(QObject *parent = nullptr, T_DmModeloConexao *conexao = nullptr);

    // The identification result: one row, or none when the number reaches no account.
    db::DataSet *dtsIdentificarConta = nullptr;
    db::Command *cmdDesvincularCartaoRotativo = nullptr;

    void PesquisarPorTexto(const QString &texto);
    void FiltrarPorNumeroCartao(int numero);
    // Readies the identification for that number; the caller opens dtsIdentificarConta.
    void PrepararIdentificacao(int numero);
    // Opens the identification for that number (closing the previous one).
    void Identificar(int numero);
    void DesvincularCartaoRotativo(int numero);

    // IPesquisaRapida
    void ConfigurarPesquisaRapida() override;
    void FiltrarPesquisa(const QString &texto) override;
    // IPesquisaParaCadastro
    void CarregarRegistroPesquisado() override;
};
