/*
 * Data module for customer types, which the warehouse module calls sectors. It reads and writes
 * TbClienteTipo with its daily consumption limit and negative-balance limit, and it shows a
 * calculated "allows negative balance" text. Its search dataset serves the quick search. Quick
 * insertion goes through the TabTiposCliente tab of TFrmClienteTipo: PrepararInsercaoRapida
 * filters the main dataset by id 0, and LocalizarInserido then points the search dataset at the
 * new key.
 */
#include "customers/DClienteTipo.h"

#include "Comum/PFuncoes.h"
#include "customers/FClienteTipo.h"
#include "framework/UContextoTrabalho.h"

const QString TDmClienteTipo::NomeTabSheetInsercao = QStringLiteral("TabTiposCliente");

namespace {

bool moduloAlmoxarifado()
{
    const TContextoTrabalho *acesso = ContextoTrabalho();
    return acesso && acesso->ModuloAtual == QLatin1String("amx");
}

} // namespace

TDmClienteTipo::TDmClienteTipo(QObject *parent, T_DmModeloConexao *conexao)
    : T_DmModeloDatasetPesquisa(parent, conexao)
{
    dts->setSql(
        QStringLiteral("SELECT ct.IdClienteTipo, ct.NomeClienteTipo, ct.ValorMaximoConsumoDiario, \r\n"
                       "       ct.ValorMaximoNegativoPermitido \r\n"
                       "FROM TbClienteTipo ct \r\n"
                       "--FILTRO-- \r\n"
                       "ORDER BY ct.NomeClienteTipo"));
    dts->addField(QStringLiteral("IdClienteTipo"), db::FieldType::Integer)
        ->setDisplayLabel(QStringLiteral("Código"));
    db::Field *nome = dts->addField(QStringLiteral("NomeClienteTipo"), db::FieldType::String, 30);
    nome->setDisplayLabel(QStringLiteral("Nome do tipo de cliente"));
    nome->setRequired(true);
    db::Field *consumo = dts->addField(QStringLiteral("ValorMaximoConsumoDiario"), db::FieldType::Bcd, 2);
    consumo->setDisplayLabel(QStringLiteral("Valor máximo de consumo diário"));
    consumo->setDisplayFormat(QStringLiteral(",0.00"));
    consumo->setRequired(true);
    db::Field *negativo =
        dts->addField(QStringLiteral("ValorMaximoNegativoPermitido"), db::FieldType::Bcd, 2);
    negativo->setDisplayLabel(QStringLiteral("Valor máximo para saldo negativo"));
    negativo->setDisplayFormat(QStringLiteral(",0.00"));
    negativo->setRequired(true);
    dts->addCalculatedField(QStringLiteral("_StPermiteSaldoNegativo"), db::FieldType::String, 3)
        ->setDisplayLabel(QStringLiteral("Permite saldo negativo"));
    // "Sim" only when the negative limit is set and above zero; for example, 0 or NULL gives "Não"
    // and 10.00 gives "Sim".
    dts->onCalcFields = [](db::DataSet &d) {
        const db::Field *limite = d.fieldByName(QStringLiteral("ValorMaximoNegativoPermitido"));
        d.fieldByName(QStringLiteral("_StPermiteSaldoNegativo"))
            ->setValue(!limite->isNull() && limite->asMoney() > Money() ? QStringLiteral("Sim")
                                                                        : QStringLiteral("Não"));
    };
    // Outside the warehouse module, new rows start with no limits.
    dts->onNewRecord = [](db::DataSet &d) {
        // Sectors have no limits to type: they start at zero.
        if (moduloAlmoxarifado()) {
            d.fieldByName(QStringLiteral("ValorMaximoConsumoDiario"))->setValue(QVariant::fromValue(Money()));
            d.fieldByName(QStringLiteral("ValorMaximoNegativoPermitido"))
                ->setValue(QVariant::fromValue(Money()));
        }
    };

    // The new IdClienteTipo comes from NextId inside the INSERT, not from the field; the search
    // finds it afterwards through LocalizarInserido.
    cmdInsert->setSql(QStringLiteral(
        "INSERT INTO TbClienteTipo ( IdClienteTipo, NomeClienteTipo, ValorMaximoConsumoDiario, \r\n"
        "                            ValorMaximoNegativoPermitido ) \r\n"
        "VALUES ( NextId(IdClienteTipo, TbClienteTipo), :NomeClienteTipo, :ValorMaximoConsumoDiario, \r\n"
        "         :ValorMaximoNegativoPermitido )"));
    // OLD_IdClienteTipo finds the row by the id it had before the edit.
    cmdUpdate->setSql(QStringLiteral("UPDATE TbClienteTipo SET \r\n"
                                     "  NomeClienteTipo = :NomeClienteTipo, \r\n"
                                     "  ValorMaximoConsumoDiario = :ValorMaximoConsumoDiario, \r\n"
                                     "  ValorMaximoNegativoPermitido = :ValorMaximoNegativoPermitido \r\n"
                                     "WHERE IdClienteTipo = :OLD_IdClienteTipo"));
    cmdDelete->setSql(QStringLiteral("DELETE FROM TbClienteTipo WHERE IdClienteTipo = :IdClienteTipo"));

    dtsPesquisa->setSql(QStringLiteral("SELECT IdClienteTipo, NomeClienteTipo \r\n"
                                       "FROM TbClienteTipo \r\n"
                                       "--FILTRO-- \r\n"
                                       "ORDER BY NomeClienteTipo"));
    // The id is hidden in the search grid but read by CarregarRegistroPesquisado.
    dtsPesquisa->addField(QStringLiteral("IdClienteTipo"), db::FieldType::Integer)->setVisible(false);
    dtsPesquisa->addField(QStringLiteral("NomeClienteTipo"), db::FieldType::String, 30)
        ->setDisplayLabel(QStringLiteral("Nome do tipo de cliente"));

    Criar();
}

QString TDmClienteTipo::Substantivo()
{
    return moduloAlmoxarifado() ? QStringLiteral("setor") : QStringLiteral("tipo de cliente");
}

// The text goes between two '%' signs with no escaping, so a typed '%' or '_' acts as a LIKE
// wildcard here, unlike in TDmCliente::PadraoPesquisa.
void TDmClienteTipo::PesquisarPorNome(const QString &texto)
{
    FiltrarDtsPesquisa(QStringLiteral("WHERE NomeClienteTipo LIKE ") +
                       QuotedStr(QLatin1Char('%') + texto + QLatin1Char('%')));
}

void TDmClienteTipo::FiltrarPorId(int idClienteTipo)
{
    Filtrar(QStringLiteral("WHERE ct.IdClienteTipo = ") + QString::number(idClienteTipo));
}

void TDmClienteTipo::ConfigurarPesquisaRapida()
{
    RegistrarPesquisaRapida(dtsPesquisa->fieldByName(QStringLiteral("IdClienteTipo")),
                            dtsPesquisa->fieldByName(QStringLiteral("NomeClienteTipo")), nullptr, false,
                            QStringLiteral("Pesquisar no cadastro de ") + Substantivo(),
                            QStringLiteral("o nome do ") + Substantivo());
}

void TDmClienteTipo::FiltrarPesquisa(const QString &texto)
{
    PesquisarPorNome(texto);
}

// Quick insertion opens the TabTiposCliente tab of TFrmClienteTipo.
void TDmClienteTipo::ConfigurarInsercaoRapida()
{
    RegistrarInsercaoRapida(NomeTabSheetInsercao, &TFrmClienteTipo::staticMetaObject, QString());
}

void TDmClienteTipo::PrepararInsercaoRapida()
{
    // Id 0 is the filter applied to the main dataset before a quick insert.
    FiltrarPorId(0);
}

void TDmClienteTipo::LocalizarInserido(int chave)
{
    // After a quick insert, the search dataset is filtered to the new key so it can be selected.
    FiltrarDtsPesquisa(QStringLiteral("WHERE IdClienteTipo = ") + QString::number(chave));
}

void TDmClienteTipo::CarregarRegistroPesquisado()
{
    // The id of the chosen search row reloads the main dataset on that one type.
    FiltrarPorId(dtsPesquisa->fieldByName(QStringLiteral("IdClienteTipo"))->asInteger());
}

void TDmClienteTipo::ConfigurarAutoRefreshOnPost()
{
    // IdClienteTipo is the key named for refreshing after a post.
    DefinirCamposChave(QStringLiteral("IdClienteTipo"));
}

void TDmClienteTipo::dtsBeforePost(db::DataSet &dataSet)
{
    // An empty negative limit means none.
    db::Field *negativo = dataSet.fieldByName(QStringLiteral("ValorMaximoNegativoPermitido"));
    // NULL becomes 0 before the inherited step runs, so the required field always has a value; the
    // calculated text then reads "Não".
    if (negativo->isNull())
        negativo->setValue(QVariant::fromValue(Money()));
    T_DmModeloDatasetPesquisa::dtsBeforePost(dataSet);
}
