#pragma once
// Customer types (TbClienteTipo), called sectors in the warehouse module: the register's list, the
// quick search by name and the quick insert through the register window.

#include "framework/DModeloDatasetPesquisa.h"

class TDmClienteTipo : public T_DmModeloDatasetPesquisa,
                       public IPesquisaRapida,
                       public IInsercaoRapida,
                       public IPesquisaParaCadastro,
                       public IAutoRefreshOnPost
{
    Q_OBJECT

public:
    // The page of the register window that quick insert opens.
    static const QString NomeTabSheetInsercao;

    Q_INVOKABLE explicit TDmClienteTipo(QObject *parent = nullptr, T_DmModeloConexao *conexao = nullptr);

    // "setor" in the warehouse module, "tipo de cliente" otherwise.
    static QString Substantivo();

    // dtsPesquisa: the types whose name contains the text.
    void PesquisarPorNome(const QString &texto);
    // dts: that type; the caller opens it.
    void FiltrarPorId(int idClienteTipo);

    // IPesquisaRapida
    void ConfigurarPesquisaRapida() override;
    void FiltrarPesquisa(const QString &texto) override;
    // IInsercaoRapida
    void ConfigurarInsercaoRapida() override;
    void PrepararInsercaoRapida() override;
    void LocalizarInserido(int chave) override;
    // IPesquisaParaCadastro
    void CarregarRegistroPesquisado() override;
    // IAutoRefreshOnPost
    void ConfigurarAutoRefreshOnPost() override;

protected:
    void dtsBeforePost(db::DataSet &dataSet) override;
};
