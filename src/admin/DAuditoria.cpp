/*
 * Data module for the audit trail. Its main dataset reads VwAuditoria joined to user logins, a
 * second dataset searches VwAuditoriaDescricao, two lists give the distinct tables and users, and
 * a command inserts rows into TbAuditoria. The constructor declares the SQL and fields of each
 * dataset and then calls Criar. The filter methods build WHERE text with QuotedStr for the two
 * queries that carry a --FILTRO-- line. Calculated fields turn the operation code and the user
 * into display text. RegistrarAuditoria builds a short-lived module for each entry it writes.
 */
#include "admin/DAuditoria.h"

#include "Comum/PFuncoes.h"
#include "framework/DModeloConexao.h"
#include "framework/UContextoTrabalho.h"

#include <memory>

namespace {

// The columns both readings share, with their captions.
void declararColunasAuditoria(db::DataSet *d)
{
    d->addField(QStringLiteral("Tabela"), db::FieldType::String, 50)
        ->setDisplayLabel(QStringLiteral("Tabela"));
    d->addField(QStringLiteral("IdUsuario"), db::FieldType::Integer)->setVisible(false);
    d->addField(QStringLiteral("Operacao"), db::FieldType::String, 1)->setVisible(false);
    db::Field *dataHora = d->addField(QStringLiteral("DataHora"), db::FieldType::DateTime);
    dataHora->setDisplayLabel(QStringLiteral("Data e hora"));
    dataHora->setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn:ss"));
    // The key columns ValorChave1 up to MaximoChaves are declared hidden.
    // FiltrarAuditoriaDoRegistro writes conditions for the same range.
    for (int i = 1; i <= TDmAuditoria::MaximoChaves; ++i) {
        db::Field *chave =
            d->addField(QStringLiteral("ValorChave") + QString::number(i), db::FieldType::String, 50);
        chave->setDisplayLabel(QStringLiteral("Chave ") + QString::number(i));
        chave->setVisible(false);
    }
    d->addField(QStringLiteral("DescricaoOperacao"), db::FieldType::Memo)
        ->setDisplayLabel(QStringLiteral("Descrição da operação"));
}

// The login column is named differently in each query, so its name is passed in. The lambda copies
// that name because it outlives this call.
void declararCalculados(db::DataSet *d, const QString &campoLogin)
{
    d->addCalculatedField(QStringLiteral("_Operacao"), db::FieldType::String, 10)
        ->setDisplayLabel(QStringLiteral("Operação"));
    d->addCalculatedField(QStringLiteral("_Usuario"), db::FieldType::String, 61)
        ->setDisplayLabel(QStringLiteral("Usuário"));
    // The same code fills both calculated fields from the row's raw columns whenever the dataset
    // calls onCalcFields.
    d->onCalcFields = [campoLogin](db::DataSet &ds) {
        ds.fieldByName(QStringLiteral("_Operacao"))
            ->setValue(
                TDmAuditoria::DescricaoOperacao(ds.fieldByName(QStringLiteral("Operacao"))->asString()));
        ds.fieldByName(QStringLiteral("_Usuario"))
            ->setValue(TDmAuditoria::DescricaoUsuario(ds.fieldByName(QStringLiteral("IdUsuario"))->value(),
                                                      ds.fieldByName(campoLogin)->value()));
    };
}

} // namespace

TDmAuditoria::TDmAuditoria(QObject *parent, T_DmModeloConexao *conexao) : T_DmModeloDataset(parent, conexao)
{
    // The LEFT JOIN keeps rows whose user is null or no longer exists. Their login comes back
    // null, and DescricaoUsuario turns that into readable text. IdAuditoria at the end of the
    // ORDER BY gives rows with equal keys a fixed order.
    dts->setSql(QStringLiteral(
        "SELECT a.Tabela, a.IdUsuario, a.Operacao, a.DataHora, a.ValorChave1, a.ValorChave2, a.ValorChave3, "
        "\r\n"
        "       a.ValorChave4, a.ValorChave5, a.DescricaoOperacao, LoginUsuario = u.Login \r\n"
        "FROM VwAuditoria a \r\n"
        "LEFT JOIN TbUsuario u ON u.IdUsuario = a.IdUsuario \r\n"
        "--FILTRO-- \r\n"
        "ORDER BY a.Tabela, a.DataHora, a.ValorChave1, a.ValorChave2, a.ValorChave3, a.ValorChave4, "
        "a.ValorChave5, a.IdAuditoria"));
    declararColunasAuditoria(dts);
    // Named to match the LoginUsuario alias in the SELECT above.
    dts->addField(QStringLiteral("LoginUsuario"), db::FieldType::String, 50)
        ->setDisplayLabel(QStringLiteral("Login do usuário"));
    declararCalculados(dts, QStringLiteral("LoginUsuario"));

    // Each extra dataset uses the main dataset's connection and is created with this module as its
    // parent.
    dtsAuditoriaDescricao = new db::DataSet(dts->connection(), this);
    dtsAuditoriaDescricao->setObjectName(QStringLiteral("dtsAuditoriaDescricao"));
    dtsAuditoriaDescricao->setSql(QStringLiteral("SELECT * \r\n"
                                                 "FROM VwAuditoriaDescricao \r\n"
                                                 "--FILTRO-- \r\n"
                                                 "ORDER BY DataHora, IdAuditoria"));
    // Caps how many rows the descriptive search returns.
    dtsAuditoriaDescricao->setMaxRecords(LimitePesquisa);
    dtsAuditoriaDescricao->addField(QStringLiteral("IdAuditoria"), db::FieldType::Integer)->setVisible(false);
    declararColunasAuditoria(dtsAuditoriaDescricao);
    dtsAuditoriaDescricao->addField(QStringLiteral("Login"), db::FieldType::String, 50)
        ->setDisplayLabel(QStringLiteral("Usuário"));
    dtsAuditoriaDescricao->addField(QStringLiteral("NomeUsuario"), db::FieldType::String, 40)
        ->setDisplayLabel(QStringLiteral("Nome do usuário"));
    db::Field *chaveDescricao =
        dtsAuditoriaDescricao->addField(QStringLiteral("ChaveDescricao"), db::FieldType::String, 299);
    chaveDescricao->setDisplayLabel(QStringLiteral("Informação alterada"));
    chaveDescricao->setReadOnly(true);
    declararCalculados(dtsAuditoriaDescricao, QStringLiteral("Login"));

    dtsTabela = new db::DataSet(dts->connection(), this);
    dtsTabela->setObjectName(QStringLiteral("dtsTabela"));
    dtsTabela->setSql(QStringLiteral("SELECT DISTINCT Tabela FROM VwAuditoria ORDER BY Tabela"));
    dtsTabela->addField(QStringLiteral("Tabela"), db::FieldType::String, 50)
        ->setDisplayLabel(QStringLiteral("Tabela"));

    dtsUsuario = new db::DataSet(dts->connection(), this);
    dtsUsuario->setObjectName(QStringLiteral("dtsUsuario"));
    // Produces the same texts as DescricaoUsuario, so the list and the grid agree. A null user is
    // listed with id 0, which matches ISNULL(IdUsuario,0) in FiltrarPesquisaAuditoria.
    dtsUsuario->setSql(
        QStringLiteral("SELECT DISTINCT IdUsuario = ISNULL(a.IdUsuario,0), \r\n"
                       "       Usuario = CAST( CASE WHEN a.IdUsuario IS NULL THEN '<acesso direto>' \r\n"
                       "                            WHEN u.IdUsuario IS NULL THEN 'Excluído (' + CAST( "
                       "a.IdUsuario AS VARCHAR ) + ')' \r\n"
                       "                            ELSE u.Login END AS VARCHAR(41) ) \r\n"
                       "FROM VwAuditoria a \r\n"
                       "LEFT JOIN TbUsuario u ON u.IdUsuario = a.IdUsuario \r\n"
                       "ORDER BY Usuario"));
    dtsUsuario->addField(QStringLiteral("IdUsuario"), db::FieldType::Integer)->setVisible(false);
    dtsUsuario->addField(QStringLiteral("Usuario"), db::FieldType::String, 41)
        ->setDisplayLabel(QStringLiteral("Usuário"));

    cmdInsertAuditoria = new db::Command(dts->connection(), this);
    cmdInsertAuditoria->setObjectName(QStringLiteral("cmdInsertAuditoria"));
    // Only the first key column is written by this command.
    cmdInsertAuditoria->setSql(QStringLiteral(
        "INSERT TbAuditoria ( Tabela, IdUsuario, Operacao, ValorChave1, DescricaoOperacao ) \r\n"
        "VALUES ( :Tabela, :IdUsuario, :Operacao, :ValorChave1, :DescricaoOperacao )"));

    // Runs after every dataset and the command have been set up.
    Criar();
}

// Any code other than I, U or D gives the empty text.
QString TDmAuditoria::DescricaoOperacao(const QString &operacao)
{
    if (operacao == QLatin1String("I"))
        return QStringLiteral("Inserção");
    if (operacao == QLatin1String("U"))
        return QStringLiteral("Alteração");
    if (operacao == QLatin1String("D"))
        return QStringLiteral("Exclusão");
    return QString();
}

QString TDmAuditoria::DescricaoUsuario(const QVariant &idUsuario, const QVariant &login)
{
    if (!idUsuario.isValid() || idUsuario.isNull())
        return QStringLiteral("<acesso direto>");
    // An id with no login means the join found no user. The id 7 gives "Excluído (7)".
    if (!login.isValid() || login.isNull())
        return QStringLiteral("Excluído (") + idUsuario.toString() + QStringLiteral(")");
    return login.toString();
}

void TDmAuditoria::FiltrarAuditoriaDoRegistro(const QStringList &tabelas, const QStringList &chaves)
{
    QStringList nomes;
    for (const QString &t : tabelas)
        nomes << QuotedStr(t);
    // No table names no row (an empty IN list is not SQL).
    QString filtro = nomes.isEmpty() ? QStringLiteral("WHERE 1 = 0")
                                     : QStringLiteral("WHERE a.Tabela IN ( ") + nomes.join(QLatin1Char(',')) +
                                           QStringLiteral(" )");
    // Keys beyond MaximoChaves are ignored, and key columns beyond the keys given are left free.
    // ISNULL makes an empty key match a NULL column. Tables {"TbX"} with keys {"10", ""} give:
    // WHERE a.Tabela IN ( 'TbX' ) AND ISNULL(a.ValorChave1,'') = '10' AND ISNULL(a.ValorChave2,'')
    // = ''.
    const int quantidade = std::min<int>(int(chaves.size()), MaximoChaves);
    for (int i = 0; i < quantidade; ++i)
        filtro += QStringLiteral(" AND ISNULL(a.ValorChave") + QString::number(i + 1) +
                  QStringLiteral(",'') = ") + QuotedStr(chaves.at(i));
    Filtrar(filtro);
}

void TDmAuditoria::FiltrarPesquisaAuditoria(bool porPeriodo, const QDate &inicio, const QDate &fim,
                                            bool porTabela, const QString &tabela, bool porUsuario,
                                            int idUsuario, bool porTexto, const QString &texto)
{
    // Starting from an always-true condition lets each optional condition begin with AND.
    QString filtro = QStringLiteral("WHERE 1=1 ");
    // BETWEEN includes both the first and the last day.
    if (porPeriodo)
        filtro += QStringLiteral("AND dbo.FnDateTrunc(DataHora) BETWEEN ") +
                  QuotedStr(inicio.toString(QStringLiteral("dd/MM/yyyy"))) + QStringLiteral(" AND ") +
                  QuotedStr(fim.toString(QStringLiteral("dd/MM/yyyy"))) + QStringLiteral(" ");
    if (porTabela)
        filtro += QStringLiteral("AND Tabela = ") + QuotedStr(tabela) + QStringLiteral(" ");
    if (porUsuario)
        filtro +=
            QStringLiteral("AND ISNULL(IdUsuario,0) = ") + QString::number(idUsuario) + QStringLiteral(" ");
    if (porTexto) {
        // The search text is wrapped in % on both sides and then quoted as one literal, so it
        // matches anywhere in either column.
        const QString padrao = QuotedStr(QLatin1Char('%') + texto + QLatin1Char('%'));
        filtro += QStringLiteral("AND ( DescricaoOperacao LIKE ") + padrao +
                  QStringLiteral(" OR ChaveDescricao LIKE ") + padrao + QStringLiteral(" ) ");
    }
    FiltrarDataSet(dtsAuditoriaDescricao, filtro);
}

void TDmAuditoria::Registrar(const QString &tabela, const QString &operacao, const QString &valorChave,
                             const QString &descricao)
{
    // No context, or an IdUsuario of zero or less, stores NULL. A NULL user is shown as "<acesso
    // direto>" when read back.
    const TContextoTrabalho *acesso = ContextoTrabalho();
    // Without a logged-in operator the row carries none.
    const QVariant idUsuario =
        acesso && acesso->IdUsuario > 0 ? QVariant(acesso->IdUsuario) : QVariant(QMetaType::fromType<int>());
    // All five parameters are set on every call, so nothing from an earlier call carries over.
    db::Parameters &p = cmdInsertAuditoria->parameters();
    DefinirParametro(p, QStringLiteral("Tabela"), tabela, db::FieldType::String);
    DefinirParametro(p, QStringLiteral("IdUsuario"), idUsuario, db::FieldType::Integer);
    DefinirParametro(p, QStringLiteral("Operacao"), operacao, db::FieldType::String);
    DefinirParametro(p, QStringLiteral("ValorChave1"), valorChave, db::FieldType::String);
    DefinirParametro(p, QStringLiteral("DescricaoOperacao"), descricao, db::FieldType::Memo);
    Conexao()->ExecutarComando(*cmdInsertAuditoria);
}

void RegistrarAuditoria(const QString &tabela, const QString &operacao, const QString &valorChave,
                        const QString &descricao, T_DmModeloConexao *conexao)
{
    // The module is built with no parent and deleted on return, or when Registrar raises. Each
    // call therefore repeats the whole constructor setup and Criar.
    auto dm = std::make_unique<TDmAuditoria>(nullptr, conexao);
    dm->Registrar(tabela, operacao, valorChave, descricao);
}
