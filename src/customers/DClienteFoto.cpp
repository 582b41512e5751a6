/*
 * Data module for one customer's photo. It reads IdCliente, ChaveCliente, the name and the Foto
 * bytes from vwCliente, filtered by a ChaveCliente parameter. Its writes only update
 * TbClienteNaoIntegrado.Foto. The key comes either from FiltrarPorChave or from a master data
 * source set by VincularAoCliente.
 */
#include "customers/DClienteFoto.h"

#include "db/DataSource.h"

TDmClienteFoto::TDmClienteFoto(QObject *parent, T_DmModeloConexao *conexao) : T_DmModeloDataset(parent, conexao)
{
    dts->setSql(QStringLiteral("SELECT c.IdCliente, c.ChaveCliente, c.NomeCliente, c.Foto \r\n"
                               "FROM vwCliente c \r\n"
                               "--FILTRO-- "));
    dts->addField(QStringLiteral("IdCliente"), db::FieldType::Integer);
    dts->addField(QStringLiteral("ChaveCliente"), db::FieldType::String, 21);
    dts->addField(QStringLiteral("NomeCliente"), db::FieldType::String, 50);
    dts->addField(QStringLiteral("Foto"), db::FieldType::Bytes)->setDisplayLabel(QStringLiteral("Foto"));
    // The key comes from the filter's parameter first, then from the linked customer's current row
    // if that dataset is open.
    dts->onNewRecord = [this](db::DataSet &d) {
        // A new photo row belongs to the customer of the filter.
        const db::Parameter *p = d.parameters().find(QStringLiteral("ChaveCliente"));
        if (p)
            d.fieldByName(QStringLiteral("ChaveCliente"))->setValue(p->value());
        else if (m_cliente && m_cliente->dataSet() && m_cliente->dataSet()->isActive())
            d.fieldByName(QStringLiteral("ChaveCliente"))
                ->setValue(m_cliente->dataSet()->fieldByName(QStringLiteral("ChaveCliente"))->value());
    };
    // Insert and update share this UPDATE, because the photo lives on an existing customer row;
    // the table's key is prefixed with 'R' to match the key form used by the view.
    const QString gravar = QStringLiteral("UPDATE TbClienteNaoIntegrado SET Foto = :Foto \r\n"
                                          "WHERE 'R' + CAST( ChaveCliente AS VARCHAR ) = :ChaveCliente");
    cmdInsert->setSql(gravar);
    cmdUpdate->setSql(gravar);
    // Deleting a photo clears the column and leaves the customer row in place.
    cmdDelete->setSql(QStringLiteral("UPDATE TbClienteNaoIntegrado SET Foto = NULL \r\n"
                                     "WHERE 'R' + CAST( ChaveCliente AS VARCHAR ) = :ChaveCliente"));
    Criar();
}

void TDmClienteFoto::VincularAoCliente(db::DataSource *cliente)
{
    m_cliente = cliente;
    // The same parameterised filter is used here, while the master source supplies the key.
    Filtrar(QStringLiteral("WHERE c.ChaveCliente = :ChaveCliente"));
    dts->setMasterSource(cliente);
}

void TDmClienteFoto::FiltrarPorChave(const QString &chaveCliente)
{
    Filtrar(QStringLiteral("WHERE c.ChaveCliente = :ChaveCliente"));
    DefinirParametroDts(QStringLiteral("ChaveCliente"), db::FieldType::String, chaveCliente);
}
