#include "cash/DCaixaTipoRecebimento.h"

#include "Comum/PFuncoes.h"

TDmCaixaTipoRecebimento::TDmCaixaTipoRecebimento(QObject *parent, T_DmModeloConexao *conexao)
    : T_DmModeloDatasetPesquisa(parent, conexao)
{
    setObjectName(QStringLiteral("DmCaixaTipoRecebimento"));
    const QString sql = QStringLiteral("SELECT CdTipoRecebimento, NomeTipoRecebimento, StAtivo \r\n"
                                       "FROM   TbCaixaTipoRecebimento \r\n"
                                       "--FILTRO-- \r\n"
                                       "ORDER  BY CdTipoRecebimento, NomeTipoRecebimento, StAtivo");
    for (db::DataSet *d : {dts, dtsPesquisa}) {
        d->setSql(sql);
        db::Field *codigo = d->addField(QStringLiteral("CdTipoRecebimento"), db::FieldType::String, 3);
        codigo->setDisplayLabel(QStringLiteral("Código"));
        codigo->setRequired(true);
        db::Field *nome = d->addField(QStringLiteral("NomeTipoRecebimento"), db::FieldType::String, 20);
        nome->setDisplayLabel(QStringLiteral("Nome do tipo de recebimento do caixa"));
        nome->setRequired(true);
        db::Field *ativo = d->addField(QStringLiteral("StAtivo"), db::FieldType::Boolean);
        ativo->setDisplayLabel(QStringLiteral("Ativo"));
        ativo->setRequired(true);
        ativo->setVisible(false);
        d->addCalculatedField(QStringLiteral("_StAtivo"), db::FieldType::String, 3)
            ->setDisplayLabel(QStringLiteral("Ativo"));
        d->onCalcFields = [](db::DataSet &ds) {
            ds.fieldByName(QStringLiteral("_StAtivo"))
                ->setValue(ds.fieldByName(QStringLiteral("StAtivo"))->asBoolean() ? QStringLiteral("Sim")
                                                                                  : QStringLiteral("Não"));
        };
    }

    cmdInsert->setSql(QStringLiteral(
        "INSERT INTO TbCaixaTipoRecebimento ( CdTipoRecebimento, NomeTipoRecebimento, StAtivo ) \r\n"
        "VALUES ( :CdTipoRecebimento, :NomeTipoRecebimento, :StAtivo )"));
    cmdUpdate->setSql(
        QStringLiteral("UPDATE TbCaixaTipoRecebimento SET CdTipoRecebimento = :CdTipoRecebimento, \r\n"
                       "       NomeTipoRecebimento = :NomeTipoRecebimento, StAtivo = :StAtivo \r\n"
                       "WHERE  CdTipoRecebimento = :OLD_CdTipoRecebimento"));
    cmdDelete->setSql(
        QStringLiteral("DELETE FROM TbCaixaTipoRecebimento WHERE CdTipoRecebimento = :CdTipoRecebimento"));

    Criar();
}

void TDmCaixaTipoRecebimento::PesquisarPorNome(const QString &texto)
{
    FiltrarDtsPesquisa(QStringLiteral("WHERE NomeTipoRecebimento LIKE ") +
                       QuotedStr(QLatin1Char('%') + texto + QLatin1Char('%')));
}

void TDmCaixaTipoRecebimento::FiltrarAtivos()
{
    Filtrar(QStringLiteral("WHERE  StAtivo = 1"));
}

void TDmCaixaTipoRecebimento::FiltrarAtivosExceto(const QString &cdTipoRecebimento)
{
    Filtrar(QStringLiteral("WHERE  StAtivo = 1 AND CdTipoRecebimento <> :CdTipoRecebimento"));
    DefinirParametroDts(QStringLiteral("CdTipoRecebimento"), db::FieldType::String, cdTipoRecebimento);
}

void TDmCaixaTipoRecebimento::ConfigurarPesquisaRapida()
{
    RegistrarPesquisaRapida(dtsPesquisa->fieldByName(QStringLiteral("CdTipoRecebimento")),
                            dtsPesquisa->fieldByName(QStringLiteral("NomeTipoRecebimento")), nullptr, true,
                            QStringLiteral("Pesquisar no cadastro de tipos de recebimento"),
                            QStringLiteral("recebimento"));
}

void TDmCaixaTipoRecebimento::FiltrarPesquisa(const QString &texto)
{
    PesquisarPorNome(texto);
}
