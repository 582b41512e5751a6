#pragma once
// The stock places (canteens, warehouses): table TbCantina. The list reads every place ordered by key
// and name; the filters below pick the places a screen offers.

#include "framework/DModeloDatasetPesquisa.h"

class TDmCantina : public T_DmModeloDatasetPesquisa, public IPesquisaRapida, public IClasseConcreta
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmCantina(QObject *parent = nullptr, T_DmModeloConexao *conexao = nullptr);

    // The filters of `dts`; the caller opens it.
    static const QString FiltroAtivas;   // places in use
    static const QString FiltroPorChave; // one place, parameter :IdCantina

    // Places in use (StAtivo = 1).
    void FiltrarAtivas();
    // One place by its key.
    void FiltrarPorId(int idCantina);
    // Places the operator is linked to.
    void FiltrarPorUsuario(int idUsuario);
    // Destinations of a transfer out of `idCantinaOrigem`: every other place in use.
    void FiltrarDestinoTransferencia(int idCantinaOrigem);
    // Places in use with sales, linked to the operator; `alias` names the consumption table.
    void FiltrarComVendas(int idUsuario, const QString &alias = QStringLiteral("lco"));

    void ConfigurarPesquisaRapida() override;
    void FiltrarPesquisa(const QString &texto) override;

private:
    static void calcularSituacao(db::DataSet &dataSet);
};
