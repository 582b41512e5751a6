#pragma once
// Suppliers (TbFornecedor) as the product register finds them: the list by name and the quick
// search by part of the name.

#include "framework/DModeloDatasetPesquisa.h"

class TDmFornecedor : public T_DmModeloDatasetPesquisa,
                      public IPesquisaRapida,
                      public IPesquisaParaCadastro,
                      public IClasseConcreta
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmFornecedor(QObject *parent = nullptr, T_DmModeloConexao *conexao = nullptr);

    // dts: that supplier; the caller opens it.
    void FiltrarPorId(int idFornecedor);

    void ConfigurarPesquisaRapida() override;
    void FiltrarPesquisa(const QString &texto) override;
    void CarregarRegistroPesquisado() override;
};
