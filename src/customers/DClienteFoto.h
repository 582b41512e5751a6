#pragma once
// The photo of a customer registered here (TbClienteNaoIntegrado.Foto, a JPEG of at most 64 KiB),
// read through vwCliente and written on its own, at once, outside the customer's edit.

#include "framework/DModeloDataset.h"

namespace db {
class DataSource;
}

class TDmClienteFoto : public T_DmModeloDataset
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmClienteFoto(QObject *parent = nullptr, T_DmModeloConexao *conexao = nullptr);

    // The photo follows the current customer of that data source.
    void VincularAoCliente(db::DataSource *cliente);
    void FiltrarPorChave(const QString &chaveCliente);

private:
    db::DataSource *m_cliente = nullptr;
};
