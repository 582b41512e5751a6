#include "stock/DCantina.h"

#include "Comum/PFuncoes.h"

const QString TDmCantina::FiltroAtivas = QStringLiteral("WHERE c.StAtivo = 1");
const QString TDmCantina::FiltroPorChave = QStringLiteral("WHERE  c.IdCantina = :IdCantina");

TDmCantina::TDmCantina(QObject *parent, T_DmModeloConexao *conexao)
    : T_DmModeloDatasetPesquisa(parent, conexao)
{
    setObjectName(QStringLiteral("DmCantina"));

    dts->setSql(QStringLiteral("SELECT c.IdCantina, c.NomeCantina, c.StAtivo, c.SiglaCantina \r\n"
                               "FROM   TbCantina c \r\n"
                               "--FILTRO-- \r\n"
                               "ORDER  BY c.IdCantina, c.NomeCantina"));
    db::Field *id = dts->addField(QStringLiteral("IdCantina"), db::FieldType::Integer);
    id->setVisible(false);
    db::Field *nome = dts->addField(QStringLiteral("NomeCantina"), db::FieldType::String, 50);
    nome->setDisplayLabel(QStringLiteral("Estoque"));
    nome->setRequired(true);
    db::Field *ativo = dts->addField(QStringLiteral("StAtivo"), db::FieldType::Boolean);
    ativo->setDisplayLabel(QStringLiteral("Ativa?"));
    ativo->setRequired(true);
    db::Field *sigla = dts->addField(QStringLiteral("SiglaCantina"), db::FieldType::String, 10);
    sigla->setReadOnly(true);
    dts->addCalculatedField(QStringLiteral("_StAtivo"), db::FieldType::String, 3);
    dts->onCalcFields = &TDmCantina::calcularSituacao;

    cmdInsert->setSql(QStringLiteral("INSERT INTO TbCantina ( IdCantina, NomeCantina, StAtivo ) "
                                     "VALUES ( NextId(IdCantina, TbCantina), :NomeCantina, :StAtivo )"));
    cmdUpdate->setSql(
        QStringLiteral("UPDATE TbCantina SET IdCantina = :IdCantina, NomeCantina = :NomeCantina, "
                       "StAtivo = :StAtivo WHERE IdCantina = :OLD_IdCantina"));
    cmdDelete->setSql(QStringLiteral("DELETE FROM TbCantina WHERE IdCantina = :IdCantina"));

    dtsPesquisa->setSql(QStringLiteral("SELECT c.IdCantina, c.NomeCantina, c.StAtivo \r\n"
                                       "FROM   TbCantina c \r\n"
                                       "--FILTRO-- \r\n"
                                       "ORDER  BY c.NomeCantina"));
    db::Field *pid = dtsPesquisa->addField(QStringLiteral("IdCantina"), db::FieldType::Integer);
    pid->setVisible(false);
    dtsPesquisa->addField(QStringLiteral("NomeCantina"), db::FieldType::String, 50)
        ->setDisplayLabel(QStringLiteral("Estoque"));
    dtsPesquisa->addField(QStringLiteral("StAtivo"), db::FieldType::Boolean)->setVisible(false);
    dtsPesquisa->addCalculatedField(QStringLiteral("_StAtivo"), db::FieldType::String, 3)
        ->setDisplayLabel(QStringLiteral("Situação"));
    dtsPesquisa->onCalcFields = &TDmCantina::calcularSituacao;

    Criar();
}

void TDmCantina::calcularSituacao(db::DataSet &dataSet)
{
    dataSet.fieldByName(QStringLiteral("_StAtivo"))
        ->setValue(dataSet.fieldByName(QStringLiteral("StAtivo"))->asBoolean() ? QStringLiteral("Sim")
                                                                               : QStringLiteral("Não"));
}

void TDmCantina::FiltrarAtivas()
{
    Filtrar(FiltroAtivas);
}

void TDmCantina::FiltrarPorId(int idCantina)
{
    Filtrar(FiltroPorChave);
    DefinirParametroDts(QStringLiteral("IdCantina"), db::FieldType::Integer, idCantina);
}

void TDmCantina::FiltrarPorUsuario(int idUsuario)
{
    Filtrar(
        QStringLiteral("WHERE  EXISTS( SELECT * FROM TbUsuarioCantina uc WHERE uc.IdCantina = c.IdCantina "
                       "AND IdUsuario = ") +
        QString::number(idUsuario) + QStringLiteral(")"));
}

void TDmCantina::FiltrarDestinoTransferencia(int idCantinaOrigem)
{
    Filtrar(QStringLiteral("WHERE c.IdCantina <> :IdCantinaOrigem AND c.StAtivo = 1"));
    DefinirParametroDts(QStringLiteral("IdCantinaOrigem"), db::FieldType::Integer, idCantinaOrigem);
}

void TDmCantina::FiltrarComVendas(int idUsuario, const QString &alias)
{
    Filtrar(QStringLiteral("WHERE  c.StAtivo = 1 AND EXISTS( SELECT * FROM TbLancamentoConsumo ") + alias +
            QStringLiteral(" WHERE ") + alias +
            QStringLiteral(".IdCantina = c.IdCantina )        AND EXISTS( "
                           "SELECT * FROM TbUsuarioCantina uc WHERE "
                           "uc.IdCantina = c.IdCantina AND uc.IdUsuario = ") +
            QString::number(idUsuario) + QStringLiteral(")"));
}

void TDmCantina::ConfigurarPesquisaRapida()
{
    RegistrarPesquisaRapida(dtsPesquisa->fieldByName(QStringLiteral("IdCantina")),
                            dtsPesquisa->fieldByName(QStringLiteral("NomeCantina")), nullptr, true,
                            QStringLiteral("Pesquisar no cadastro de estoques"), QStringLiteral("estoque"));
}

void TDmCantina::FiltrarPesquisa(const QString &texto)
{
    FiltrarDtsPesquisa(QStringLiteral("WHERE c.NomeCantina LIKE ") +
                       QuotedStr(QStringLiteral("%") + texto + QStringLiteral("%")));
}
