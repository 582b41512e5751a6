#pragma once
// Rotating cards of the canteen's pool (vwCartaoRotativo): linked to a customer, a visitor's or free.

#include "framework/DModeloDatasetPesquisa.h"

class TDmCartaoRotativo : public T_DmModeloDatasetPesquisa,
                          public IPesquisaRapida,
                          public IPesquisaParaCadastro,
                          public IAutoRefreshOnPost
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmCartaoRotativo(QObject *parent = nullptr, T_DmModeloConexao *conexao = nullptr);

    // "%" lists every card above 0; a number, that card; any other text, nothing.
    void PesquisarPorNumero(const QString &texto);
    void FiltrarPorNumero(int numero);
    void FiltrarVazio();

    // IPesquisaRapida
    void ConfigurarPesquisaRapida() override;
    void FiltrarPesquisa(const QString &texto) override;
    // IPesquisaParaCadastro
    void CarregarRegistroPesquisado() override;
    // IAutoRefreshOnPost
    void ConfigurarAutoRefreshOnPost() override;
};
