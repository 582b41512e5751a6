#pragma once
// The operators allowed to open each register (TbCaixaUsuario), with their names, the register and
// its canteen.

#include "framework/DModeloDatasetPesquisa.h"

namespace db {
class DataSource;
}

class TDmCaixaUsuario : public T_DmModeloDatasetPesquisa, public IPesquisaRapida, public IClasseConcreta
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmCaixaUsuario(QObject *parent = nullptr, T_DmModeloConexao *conexao = nullptr);

    // dts as a detail of a register's data source.
    void VincularAoCaixa(db::DataSource *caixas);
    // dts as a detail of the canteens' data source.
    void VincularACantina(db::DataSource *cantinas);
    // dtsPesquisa: users whose name contains the text.
    void PesquisarPorNome(const QString &texto);

    void ConfigurarPesquisaRapida() override;
    void FiltrarPesquisa(const QString &texto) override;
};
