#include "cash/DCaixa.h"

#include "Comum/Formatacao.h"
#include "Comum/PFuncoes.h"
#include "cash/UOperadorCaixa.h"
#include "framework/DModeloConexao.h"
#include "framework/DialogService.h"
#include "platform/AppContext.h"

TDmCaixa::TDmCaixa(QObject *parent, T_DmModeloConexao *conexao) : T_DmModeloDatasetPesquisa(parent, conexao)
{
    setObjectName(QStringLiteral("DmCaixa"));

    dts->setSql(
        QStringLiteral("SELECT c.IdCaixa, c.IdCantina, c.NomeCaixa, c.StAtivo, c.IdCaixaAbertura, \r\n"
                       "       c.DataHoraAbertura, c.DataHoraFechamento, c.IdUsuarioAbertura, \r\n"
                       "       c.NomeUsuario, c.StCaixaAberto \r\n"
                       "FROM   vwCaixa c \r\n"
                       "--FILTRO-- \r\n"
                       "ORDER  BY c.NomeCaixa"));
    dts->addField(QStringLiteral("IdCaixa"), db::FieldType::Integer)->setVisible(false);
    dts->addField(QStringLiteral("IdCantina"), db::FieldType::Integer)->setRequired(true);
    db::Field *nome = dts->addField(QStringLiteral("NomeCaixa"), db::FieldType::String, 30);
    nome->setDisplayLabel(QStringLiteral("Nome do caixa"));
    nome->setRequired(true);
    db::Field *ativo = dts->addField(QStringLiteral("StAtivo"), db::FieldType::Boolean);
    ativo->setDisplayLabel(QStringLiteral("Ativo"));
    ativo->setRequired(true);
    dts->addField(QStringLiteral("IdCaixaAbertura"), db::FieldType::Integer)->setVisible(false);
    dts->addField(QStringLiteral("DataHoraAbertura"), db::FieldType::DateTime)
        ->setDisplayLabel(QStringLiteral("Data e hora de abertura"));
    dts->addField(QStringLiteral("DataHoraFechamento"), db::FieldType::DateTime)
        ->setDisplayLabel(QStringLiteral("Data e hora de fechamento"));
    dts->addField(QStringLiteral("IdUsuarioAbertura"), db::FieldType::Integer)->setVisible(false);
    dts->addField(QStringLiteral("NomeUsuario"), db::FieldType::String, 40)
        ->setDisplayLabel(QStringLiteral("Usuário da abertura"));
    db::Field *aberto = dts->addField(QStringLiteral("StCaixaAberto"), db::FieldType::Integer);
    aberto->setReadOnly(true);
    aberto->setVisible(false);
    dts->addCalculatedField(QStringLiteral("_StAtivo"), db::FieldType::String, 3)
        ->setDisplayLabel(QStringLiteral("Ativo"));
    dts->addCalculatedField(QStringLiteral("_DataHoraFechamento"), db::FieldType::String, 30)
        ->setDisplayLabel(QStringLiteral("Data e hora de fechamento"));
    dts->onCalcFields = [](db::DataSet &d) {
        d.fieldByName(QStringLiteral("_StAtivo"))
            ->setValue(d.fieldByName(QStringLiteral("StAtivo"))->asBoolean() ? QStringLiteral("Sim")
                                                                             : QStringLiteral("Não"));
        QString fechamento;
        if (!d.fieldByName(QStringLiteral("DataHoraAbertura"))->isNull()) {
            const db::Field *f = d.fieldByName(QStringLiteral("DataHoraFechamento"));
            fechamento = f->isNull()
                             ? QStringLiteral("(Caixa aberto)")
                             : FormatarDataHora(QStringLiteral("dd/mm/yyyy hh:nn:ss"), f->asDateTime());
        }
        d.fieldByName(QStringLiteral("_DataHoraFechamento"))->setValue(fechamento);
    };

    cmdInsert->setSql(
        QStringLiteral("INSERT INTO TbCaixa ( IdCaixa, IdCantina, NomeCaixa, StAtivo ) \r\n"
                       "VALUES ( NextId(IdCaixa, TbCaixa), :IdCantina, :NomeCaixa, :StAtivo )"));
    cmdUpdate->setSql(QStringLiteral("UPDATE TbCaixa SET IdCaixa = :IdCaixa, IdCantina = :IdCantina, \r\n"
                                     "       NomeCaixa = :NomeCaixa, StAtivo = :StAtivo \r\n"
                                     "WHERE  IdCaixa = :OLD_IdCaixa"));
    cmdDelete->setSql(QStringLiteral("DELETE FROM TbCaixa WHERE IdCaixa = :IdCaixa"));

    dtsPesquisa->setSql(QStringLiteral("SELECT c.IdCaixa, c.IdCantina, c.NomeCaixa, c.StAtivo \r\n"
                                       "FROM   TbCaixa c \r\n"
                                       "--FILTRO-- \r\n"
                                       "ORDER  BY c.NomeCaixa"));
    dtsPesquisa->addField(QStringLiteral("IdCaixa"), db::FieldType::Integer)->setVisible(false);
    dtsPesquisa->addField(QStringLiteral("IdCantina"), db::FieldType::Integer)->setVisible(false);
    dtsPesquisa->addField(QStringLiteral("NomeCaixa"), db::FieldType::String, 30)
        ->setDisplayLabel(QStringLiteral("Nome do caixa"));
    dtsPesquisa->addField(QStringLiteral("StAtivo"), db::FieldType::Boolean)->setVisible(false);

    Criar();
}

void TDmCaixa::PesquisarPorNome(const QString &texto)
{
    FiltrarDtsPesquisa(QStringLiteral("WHERE c.NomeCaixa LIKE ") +
                       QuotedStr(QLatin1Char('%') + texto + QLatin1Char('%')));
}

void TDmCaixa::VincularACantina(db::DataSource *cantinas)
{
    Filtrar(QStringLiteral("WHERE c.IdCantina = :IdCantina"));
    dts->setMasterSource(cantinas);
}

void TDmCaixa::FiltrarDisponiveis()
{
    QString filtro = QStringLiteral("WHERE c.StAtivo = 1 ");
    if (OperadorCaixa::TipoAcesso(OperadorCaixa::FuncSupervisorCaixa) <= 0)
        filtro +=
            QStringLiteral("AND EXISTS( SELECT IdCaixa FROM TbCaixaUsuario ca WHERE ca.IdCaixa = c.IdCaixa "
                           "AND IdUsuario = ") +
            QString::number(OperadorCaixa::Atual(Conexao()).IdUsuario) + QStringLiteral(" )");
    Filtrar(filtro);
}

void TDmCaixa::FiltrarAberturaDoOperador(int idUsuario)
{
    Filtrar(QStringLiteral("WHERE  c.IdUsuarioAbertura = :IdUsuario AND c.DataHoraFechamento IS NULL"));
    DefinirParametroDts(QStringLiteral("IdUsuario"), db::FieldType::Integer, idUsuario);
}

bool TDmCaixa::OperadorEhUsuarioDoCaixa(int idCaixa, int idUsuario)
{
    return Conexao()->ExisteRegistro(QStringLiteral("SELECT 1 FROM TbCaixaUsuario WHERE IdCaixa = ") +
                                     QString::number(idCaixa) + QStringLiteral(" AND IdUsuario = ") +
                                     QString::number(idUsuario));
}

void TDmCaixa::ConfigurarPesquisaRapida()
{
    RegistrarPesquisaRapida(dtsPesquisa->fieldByName(QStringLiteral("IdCaixa")),
                            dtsPesquisa->fieldByName(QStringLiteral("NomeCaixa")), nullptr, true,
                            QStringLiteral("Pesquisar no cadastro caixas"), QStringLiteral("caixa"));
}

void TDmCaixa::FiltrarPesquisa(const QString &texto)
{
    PesquisarPorNome(texto);
}

bool VerificarAberturaDoOperador(const QString &textoInicial, const QString &legenda,
                                 TAberturaCaixaOperador &abertura, T_DmModeloConexao *conexao)
{
    const TOperadorCaixa operador = OperadorCaixa::Atual(conexao);
    TDmCaixa caixa(nullptr, conexao);
    caixa.FiltrarAberturaDoOperador(operador.IdUsuario);
    caixa.dts->open();
    const int quantidade = caixa.dts->recordCount();
    if (quantidade != 1) {
        DialogService::erro(textoInicial +
                                (quantidade > 1 ? QStringLiteral("existe mais de uma")
                                                : QStringLiteral("não existe nenhuma")) +
                                QStringLiteral(" abertura de caixa por \"") + operador.NomeUsuario +
                                QStringLiteral("\"."),
                            legenda);
        return false;
    }
    const QDateTime momento = caixa.dts->fieldByName(QStringLiteral("DataHoraAbertura"))->asDateTime();
    if (momento.date() < platform::AppContext::today()) {
        DialogService::erro(
            QStringLiteral("O caixa foi aberto no dia ") +
                FormatarDataHora(QStringLiteral("dd/mm/yyyy"), momento.date()) +
                QStringLiteral(" e ainda não foi fechado. Para movimentá-lo, é necessário que "
                               "ele seja fechado e reaberto."),
            legenda);
        return false;
    }
    abertura.IdCaixa = caixa.dts->fieldByName(QStringLiteral("IdCaixa"))->asInteger();
    abertura.NomeCaixa = caixa.dts->fieldByName(QStringLiteral("NomeCaixa"))->asString();
    abertura.IdCaixaAbertura = caixa.dts->fieldByName(QStringLiteral("IdCaixaAbertura"))->asInteger();
    abertura.DataHoraAbertura = momento;
    abertura.NomeUsuario = caixa.dts->fieldByName(QStringLiteral("NomeUsuario"))->asString();
    return true;
}
