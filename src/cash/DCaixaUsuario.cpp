#include "cash/DCaixaUsuario.h"

#include "Comum/PFuncoes.h"

namespace {

const char *const SqlUsuarios = "SELECT cu.IdCaixa, cu.IdUsuario, u.NomeUsuario, u.Login, u.StAtivo, \r\n"
                                "       c.NomeCaixa, c.IdCantina, ct.NomeCantina \r\n"
                                "FROM   TbCaixaUsuario cu \r\n"
                                "INNER  JOIN TbUsuario u ON u.IdUsuario = cu.IdUsuario \r\n"
                                "INNER  JOIN TbCaixa c ON c.IdCaixa = cu.IdCaixa \r\n"
                                "INNER  JOIN TbCantina ct ON ct.IdCantina = c.IdCantina \r\n"
                                "--FILTRO-- \r\n"
                                "ORDER  BY cu.IdCaixa, cu.IdUsuario";

void declararCampos(db::DataSet *d)
{
    d->addField(QStringLiteral("IdCaixa"), db::FieldType::Integer)->setRequired(true);
    d->addField(QStringLiteral("IdUsuario"), db::FieldType::Integer)->setRequired(true);
    d->addField(QStringLiteral("NomeUsuario"), db::FieldType::String, 40)
        ->setDisplayLabel(QStringLiteral("Nome do usuário"));
    d->addField(QStringLiteral("Login"), db::FieldType::String, 50);
    d->addField(QStringLiteral("StAtivo"), db::FieldType::Boolean)->setVisible(false);
    d->addField(QStringLiteral("NomeCaixa"), db::FieldType::String, 30)
        ->setDisplayLabel(QStringLiteral("Caixa"));
    d->addField(QStringLiteral("IdCantina"), db::FieldType::Integer)->setVisible(false);
    d->addField(QStringLiteral("NomeCantina"), db::FieldType::String, 50)
        ->setDisplayLabel(QStringLiteral("Cantina"));
    d->addCalculatedField(QStringLiteral("_StAtivo"), db::FieldType::String, 3)
        ->setDisplayLabel(QStringLiteral("Ativo"));
    d->onCalcFields = [](db::DataSet &ds) {
        ds.fieldByName(QStringLiteral("_StAtivo"))
            ->setValue(ds.fieldByName(QStringLiteral("StAtivo"))->asBoolean() ? QStringLiteral("Sim")
                                                                              : QStringLiteral("Não"));
    };
}

} // namespace

TDmCaixaUsuario::TDmCaixaUsuario(QObject *parent, T_DmModeloConexao *conexao)
    : T_DmModeloDatasetPesquisa(parent, conexao)
{
    setObjectName(QStringLiteral("DmCaixaUsuario"));
    dts->setSql(QString::fromUtf8(SqlUsuarios));
    declararCampos(dts);

    cmdInsert->setSql(
        QStringLiteral("INSERT INTO TbCaixaUsuario ( IdCaixa, IdUsuario ) VALUES ( :IdCaixa, :IdUsuario )"));
    cmdUpdate->setSql(
        QStringLiteral("UPDATE TbCaixaUsuario SET IdCaixa = :IdCaixa, IdUsuario = :IdUsuario \r\n"
                       "WHERE  IdCaixa = :OLD_IdCaixa AND IdUsuario = :OLD_IdUsuario"));
    cmdDelete->setSql(
        QStringLiteral("DELETE FROM TbCaixaUsuario WHERE IdCaixa = :IdCaixa AND IdUsuario = :IdUsuario"));

    dtsPesquisa->setSql(QString::fromUtf8(SqlUsuarios));
    declararCampos(dtsPesquisa);

    Criar();
}

void TDmCaixaUsuario::VincularAoCaixa(db::DataSource *caixas)
{
    Filtrar(QStringLiteral("WHERE c.IdCaixa = :IdCaixa"));
    dts->setMasterSource(caixas);
}

void TDmCaixaUsuario::VincularACantina(db::DataSource *cantinas)
{
    Filtrar(QStringLiteral("WHERE c.IdCantina = :IdCantina"));
    dts->setMasterSource(cantinas);
}

void TDmCaixaUsuario::PesquisarPorNome(const QString &texto)
{
    FiltrarDtsPesquisa(QStringLiteral("WHERE u.NomeUsuario LIKE ") +
                       QuotedStr(QLatin1Char('%') + texto + QLatin1Char('%')));
}

void TDmCaixaUsuario::ConfigurarPesquisaRapida()
{
    RegistrarPesquisaRapida(dtsPesquisa->fieldByName(QStringLiteral("IdUsuario")),
                            dtsPesquisa->fieldByName(QStringLiteral("NomeUsuario")), nullptr, true,
                            QStringLiteral("Pesquisar no cadastro usuários"), QStringLiteral("usuário"));
}

void TDmCaixaUsuario::FiltrarPesquisa(const QString &texto)
{
    PesquisarPorNome(texto);
}
