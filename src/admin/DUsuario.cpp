#include "admin/DUsuario.h"

#include "Comum/PFuncoes.h"
#include "framework/DModeloConexao.h"

#include <QScopeGuard>

TDmUsuario::TDmUsuario(QObject *parent, T_DmModeloConexao *conexao)
    : T_DmModeloDatasetPesquisa(parent, conexao)
{
    dts->setSql(QStringLiteral("SELECT u.IdUsuario, u.Login, u.Senha, u.NomeUsuario, u.TempoProtecaoTela, "
                               "u.StAtivo \r\n"
                               "FROM TbUsuario u \r\n"
                               "--FILTRO-- \r\n"
                               "ORDER BY u.NomeUsuario"));
    dts->addField(QStringLiteral("IdUsuario"), db::FieldType::Integer)
        ->setDisplayLabel(QStringLiteral("Código"));
    db::Field *login = dts->addField(QStringLiteral("Login"), db::FieldType::String, 50);
    login->setDisplayLabel(QStringLiteral("Login"));
    login->setRequired(true);
    db::Field *senha = dts->addField(QStringLiteral("Senha"), db::FieldType::String, 20);
    senha->setDisplayLabel(QStringLiteral("Senha"));
    senha->setRequired(true);
    db::Field *nome = dts->addField(QStringLiteral("NomeUsuario"), db::FieldType::String, 40);
    nome->setDisplayLabel(QStringLiteral("Nome do usuário"));
    nome->setRequired(true);
    db::Field *tempo = dts->addField(QStringLiteral("TempoProtecaoTela"), db::FieldType::SmallInt);
    tempo->setDisplayLabel(QStringLiteral("Tempo para proteger tela"));
    tempo->setRequired(true);
    db::Field *ativo = dts->addField(QStringLiteral("StAtivo"), db::FieldType::Boolean);
    ativo->setDisplayLabel(QStringLiteral("Ativo?"));
    ativo->setRequired(true);
    dts->addCalculatedField(QStringLiteral("_StAtivo"), db::FieldType::String, 3)
        ->setDisplayLabel(QStringLiteral("Ativo?"));
    dts->addCalculatedField(QStringLiteral("_Senha"), db::FieldType::String, 15)
        ->setDisplayLabel(QStringLiteral("Senha"));
    dts->onCalcFields = [](db::DataSet &d) {
        d.fieldByName(QStringLiteral("_StAtivo"))
            ->setValue(d.fieldByName(QStringLiteral("StAtivo"))->asBoolean() ? QStringLiteral("Sim")
                                                                             : QStringLiteral("Não"));
        d.fieldByName(QStringLiteral("_Senha"))
            ->setValue(d.fieldByName(QStringLiteral("Senha"))->asString().trimmed().isEmpty()
                           ? QStringLiteral("não atribuída")
                           : QStringLiteral("atribuída"));
    };
    dts->onNewRecord = [](db::DataSet &d) {
        d.fieldByName(QStringLiteral("TempoProtecaoTela"))->setValue(5);
        d.fieldByName(QStringLiteral("StAtivo"))->setValue(true);
    };

    cmdInsert->setSql(QStringLiteral(
        "INSERT INTO TbUsuario ( IdUsuario, Login, Senha, NomeUsuario, TempoProtecaoTela, StAtivo ) \r\n"
        "VALUES ( NextId(IdUsuario, TbUsuario), :Login, :Senha, :NomeUsuario, :TempoProtecaoTela, :StAtivo "
        ")"));
    cmdUpdate->setSql(QStringLiteral("UPDATE TbUsuario SET \r\n"
                                     "  Login = :Login, \r\n"
                                     "  Senha = :Senha, \r\n"
                                     "  NomeUsuario = :NomeUsuario, \r\n"
                                     "  TempoProtecaoTela = :TempoProtecaoTela, \r\n"
                                     "  StAtivo = :StAtivo \r\n"
                                     "WHERE IdUsuario = :OLD_IdUsuario"));
    cmdDelete->setSql(QStringLiteral("DELETE FROM TbUsuario WHERE IdUsuario = :IdUsuario"));

    cmdAlterarSenha = new db::Command(dts->connection(), this);
    cmdAlterarSenha->setObjectName(QStringLiteral("cmdAlterarSenha"));
    cmdAlterarSenha->setSql(
        QStringLiteral("UPDATE TbUsuario SET Senha = :Senha WHERE IdUsuario = :IdUsuario"));
    cmdAlterarTempoProtecaoTela = new db::Command(dts->connection(), this);
    cmdAlterarTempoProtecaoTela->setObjectName(QStringLiteral("cmdAlterarTempoProtecaoTela"));
    cmdAlterarTempoProtecaoTela->setSql(QStringLiteral(
        "UPDATE TbUsuario SET TempoProtecaoTela = :TempoProtecaoTela WHERE IdUsuario = :IdUsuario"));

    dtsPesquisa->setSql(QStringLiteral("SELECT u.IdUsuario, u.Login, u.NomeUsuario \r\n"
                                       "FROM TbUsuario u \r\n"
                                       "--FILTRO-- \r\n"
                                       "ORDER BY u.NomeUsuario"));
    dtsPesquisa->addField(QStringLiteral("IdUsuario"), db::FieldType::Integer)
        ->setDisplayLabel(QStringLiteral("Código"));
    dtsPesquisa->addField(QStringLiteral("Login"), db::FieldType::String, 50)
        ->setDisplayLabel(QStringLiteral("Login"));
    dtsPesquisa->addField(QStringLiteral("NomeUsuario"), db::FieldType::String, 40)
        ->setDisplayLabel(QStringLiteral("Nome do operador"));

    Criar();
}

void TDmUsuario::ConfigurarPesquisaRapida()
{
    RegistrarPesquisaRapida(dtsPesquisa->fieldByName(QStringLiteral("IdUsuario")),
                            dtsPesquisa->fieldByName(QStringLiteral("NomeUsuario")), nullptr, false,
                            QStringLiteral("Pesquisar operadores"),
                            QStringLiteral("login ou nome do operador"));
}

void TDmUsuario::FiltrarPesquisa(const QString &texto)
{
    PesquisarPorTexto(texto);
}

void TDmUsuario::CarregarRegistroPesquisado()
{
    FiltrarPorId(dtsPesquisa->fieldByName(QStringLiteral("IdUsuario"))->asInteger());
}

// The text inside the LIKE pattern goes through the quoting routine too.
static QString padraoLike(const QString &texto)
{
    const QString q = QuotedStr(texto);
    return q.mid(1, q.size() - 2);
}

void TDmUsuario::PesquisarPorTexto(const QString &texto)
{
    FiltrarDtsPesquisa(QStringLiteral("WHERE  ( ( CAST( u.IdUsuario AS VARCHAR ) = ") + QuotedStr(texto) +
                       QStringLiteral(" ) ") + QStringLiteral("         OR ( u.NomeUsuario LIKE '%") +
                       padraoLike(texto) + QStringLiteral("%' ) )"));
}

void TDmUsuario::PesquisarPorId(int idUsuario)
{
    FiltrarDtsPesquisa(QStringLiteral("WHERE u.IdUsuario = ") + QString::number(idUsuario));
}

void TDmUsuario::PesquisarPorIdOuLogin(const QString &texto)
{
    FiltrarDtsPesquisa(QStringLiteral("WHERE  ( CAST( u.IdUsuario AS VARCHAR ) = ") + QuotedStr(texto) +
                       QStringLiteral("         OR u.Login = ") + QuotedStr(texto) + QStringLiteral(" )"));
}

void TDmUsuario::FiltrarPorId(int idUsuario)
{
    Filtrar(QStringLiteral("WHERE  u.IdUsuario = :IdUsuario"));
    DefinirParametroDts(QStringLiteral("IdUsuario"), db::FieldType::Integer, idUsuario);
}

void TDmUsuario::AbrirSelecionado()
{
    FiltrarPorId(dtsPesquisa->fieldByName(QStringLiteral("IdUsuario"))->asInteger());
    dts->open();
}

void TDmUsuario::FiltrarPorLogin(const QString &login)
{
    Filtrar(QStringLiteral("WHERE u.Login = :Login AND u.StAtivo = 1"));
    DefinirParametroDts(QStringLiteral("Login"), db::FieldType::String, login);
}

void TDmUsuario::FiltrarAtendentes()
{
    Filtrar(QStringLiteral(
        "WHERE  EXISTS( SELECT * FROM TbLancamentoConsumo lc WHERE lc.IdUsuarioAtendente = u.IdUsuario )"));
}

void TDmUsuario::FiltrarResponsaveisMovimentacao()
{
    Filtrar(QStringLiteral(
        "WHERE  EXISTS( SELECT * FROM TbProdutoMovimentacao pm WHERE pm.IdUsuario = u.IdUsuario )"));
}

bool TDmUsuario::PodeUsarCantina(int idUsuario, int idCantina)
{
    return Conexao()
        ->ConsultarValor(
            QStringLiteral("SELECT StPermitir = CAST( CASE WHEN EXISTS( SELECT * FROM TbUsuarioCantina uc "
                           "WHERE uc.IdUsuario = ") +
                QString::number(idUsuario) + QStringLiteral(" AND uc.IdCantina = ") +
                QString::number(idCantina) + QStringLiteral(" ) THEN 1 ELSE 0 END AS BIT )"),
            true)
        .toBool();
}

void TDmUsuario::AlterarSenhaETempoBloqueio(int idUsuario, const QString &senhaCodificada, int minutos)
{
    Filtrar(QStringLiteral("WHERE u.IdUsuario = ") + QString::number(idUsuario));
    auto fechar = qScopeGuard([this] {
        if (dts->isEditing())
            dts->cancel();
        dts->close();
    });
    dts->open();
    if (dts->isEmpty())
        throw Exception(QStringLiteral("Usuário não encontrado."));
    dts->edit();
    dts->fieldByName(QStringLiteral("Senha"))->setValue(senhaCodificada);
    dts->fieldByName(QStringLiteral("TempoProtecaoTela"))->setValue(minutos);
    dts->post();
}

void TDmUsuario::AlterarSenha(int idUsuario, const QString &senhaCodificada)
{
    cmdAlterarSenha->parameters().setValue(QStringLiteral("Senha"), senhaCodificada);
    cmdAlterarSenha->parameters().setValue(QStringLiteral("IdUsuario"), idUsuario);
    Conexao()->ExecutarComando(*cmdAlterarSenha);
}

void TDmUsuario::AlterarTempoProtecaoTela(int idUsuario, int minutos)
{
    cmdAlterarTempoProtecaoTela->parameters().setValue(QStringLiteral("TempoProtecaoTela"), minutos);
    cmdAlterarTempoProtecaoTela->parameters().setValue(QStringLiteral("IdUsuario"), idUsuario);
    Conexao()->ExecutarComando(*cmdAlterarTempoProtecaoTela);
}
