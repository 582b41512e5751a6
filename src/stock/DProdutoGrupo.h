#pragma once
// Product groups (TbProdutoGrupo), material groups in the warehouse module: the list ordered by name,
// the quick search by part of the name, writes with a new key from NextId.

#include "framework/DModeloDatasetPesquisa.h"

class TDmProdutoGrupo : public T_DmModeloDatasetPesquisa,
                        public IPesquisaRapida,
                        public IPesquisaParaCadastro,
                        public IClasseConcreta
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmProdutoGrupo(QObject *parent = nullptr, T_DmModeloConexao *conexao = nullptr);

    // "Grupo de produto" / "Grupo de material".
    static QString DescricaoEntidade();

    // dts: that group; the caller opens it.
    void FiltrarPorId(int idProdutoGrupo);

    void ConfigurarPesquisaRapida() override;
    void FiltrarPesquisa(const QString &texto) override;
    void CarregarRegistroPesquisado() override;
};
