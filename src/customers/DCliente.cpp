/*
 * Data module for customers. The main dataset reads vwCliente joined to each customer's rotating
 * card and account balance, and it writes through stored procedures. A lighter search dataset
 * serves the quick search, the multiple search and the parameter-list search. The Filtrar… methods
 * reload the main dataset, while the Pesquisar… methods fill dtsPesquisa. Two extra commands link
 * a rotating card to a customer and unlink it. After each post the main dataset is refiltered by
 * the saved IdCliente and reopened. The module's words and screen tabs follow the current work
 * module, and the public flag SomenteClientesCadastrados narrows the text search.
 */
#include "customers/DCliente.h"

#include "Comum/Excecoes.h"
#include "Comum/PFuncoes.h"
#include "customers/FCliente.h"
#include "customers/FClientePesquisa.h"
#include "framework/DModeloConexao.h"
#include "framework/UContextoTrabalho.h"

#include <QRegularExpression>

namespace {

// A missing work context counts as not being the warehouse ("amx") module.
bool moduloAlmoxarifado()
{
    const TContextoTrabalho *acesso = ContextoTrabalho();
    return acesso && acesso->ModuloAtual == QLatin1String("amx");
}

// Adds a string field of the given size with its display label and returns it, so callers can
// chain more settings.
db::Field *texto(db::DataSet *d, const char *nome, int tamanho, const QString &rotulo)
{
    db::Field *f = d->addField(QString::fromLatin1(nome), db::FieldType::String, tamanho);
    f->setDisplayLabel(rotulo);
    return f;
}

// Adds a BCD money field with the given decimals, its label and the ",0.00" format; the discount
// field later replaces that format.
db::Field *valor(db::DataSet *d, const char *nome, const QString &rotulo, int casas = 2)
{
    db::Field *f = d->addField(QString::fromLatin1(nome), db::FieldType::Bcd, casas);
    f->setDisplayLabel(rotulo);
    f->setDisplayFormat(QStringLiteral(",0.00"));
    return f;
}

} // namespace

TDmCliente::TDmCliente(QObject *parent, T_DmModeloConexao *conexao) : T_DmModeloDatasetPesquisa(parent, conexao)
{
    // ISNULL makes a customer with no active flag read as inactive and one with no account read as
    // balance 0. The LEFT JOINs keep customers who have no card or no account.
    dts->setSql(QStringLiteral(
        "SELECT vc.IdCliente, vc.ChaveCliente, vc.IdClienteTipo, vc.NomeCliente, vc.Login, vc.Senha, vc.Sexo, \r\n"
        "       vc.DataNascimento, vc.RG, vc.Email, vc.Fone, vc.Celular, vc.Logradouro, vc.Complemento, \r\n"
        "       vc.Bairro, vc.Cidade, vc.UF, vc.Cep, vc.ValorMaximoConsumoDiario, \r\n"
        "       vc.ValorMaximoNegativoPermitido, vc.NumeroCartaoPermanente, vc.PercentualDescontoAutomatico, \r\n"
        "       vc.Observacoes, vc.CampoAgrupamento1, vc.CampoAgrupamento2, vc.CampoAgrupamento3, \r\n"
        "       vc.CampoAgrupamento4, vc.CampoAgrupamento5, vc.NomeClienteTipo, \r\n"
        "       vc.ClienteTipo_StPermiteSaldoNegativo, vc.ClienteTipo_ValorMaximoConsumoDiario, \r\n"
        "       vc.ClienteTipo_ValorMaximoNegativoPermitido, StAtivo = ISNULL(vc.StAtivo, 0), \r\n"
        "       cp.NumeroCartaoRotativo, SaldoAtual = ISNULL(c.SaldoAtual, 0) \r\n"
        "FROM vwCliente vc \r\n"
        "LEFT JOIN TbCartaoRotativo cp ON cp.IdClienteVinculado = vc.IdCliente \r\n"
        "LEFT JOIN TbConta c ON c.IdCliente = vc.IdCliente \r\n"
        "--FILTRO-- \r\n"
        "ORDER BY vc.NomeCliente"));
    dts->addField(QStringLiteral("IdCliente"), db::FieldType::Integer)->setDisplayLabel(QStringLiteral("Código"));
    texto(dts, "ChaveCliente", 21, QStringLiteral("Chave"))->setReadOnly(true);
    dts->addField(QStringLiteral("IdClienteTipo"), db::FieldType::Integer)->setRequired(true);
    db::Field *nome = texto(dts, "NomeCliente", 50, QStringLiteral("Nome"));
    nome->setRequired(true);
    texto(dts, "Login", 15, QStringLiteral("Login"));
    texto(dts, "Senha", 32, QStringLiteral("Senha"));
    db::Field *sexo = texto(dts, "Sexo", 1, QStringLiteral("Sexo"));
    // Only "M" and "F" are turned into words; any other stored value is shown as it is.
    sexo->onGetText = [](const db::Field &f, bool) {
        const QString s = f.asString();
        return s == QLatin1String("M")   ? QStringLiteral("Masculino")
               : s == QLatin1String("F") ? QStringLiteral("Feminino")
                                         : s;
    };
    // Blank input stores NULL; otherwise only the first letter is kept, in upper case, so
    // "feminino" or " f" becomes "F".
    sexo->onSetText = [](db::Field &f, const QString &t) {
        const QString s = t.trimmed();
        if (s.isEmpty())
            f.setValue(QVariant());
        else
            f.setValue(s.left(1).toUpper());
    };
    db::Field *nascimento = dts->addField(QStringLiteral("DataNascimento"), db::FieldType::DateTime);
    nascimento->setDisplayLabel(QStringLiteral("Data de nascimento"));
    nascimento->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    texto(dts, "RG", 20, QStringLiteral("RG"));
    texto(dts, "Email", 40, QStringLiteral("E-mail"));
    texto(dts, "Fone", 20, QStringLiteral("Telefone"));
    texto(dts, "Celular", 20, QStringLiteral("Celular"));
    texto(dts, "Logradouro", 50, QStringLiteral("Endereço"));
    texto(dts, "Complemento", 30, QStringLiteral("Complemento"));
    texto(dts, "Bairro", 40, QStringLiteral("Bairro"));
    texto(dts, "Cidade", 40, QStringLiteral("Cidade"));
    texto(dts, "UF", 2, QStringLiteral("UF"));
    texto(dts, "Cep", 9, QStringLiteral("CEP"));
    valor(dts, "ValorMaximoConsumoDiario", QStringLiteral("Vlr máx. consumo diário (individual)"));
    valor(dts, "ValorMaximoNegativoPermitido", QStringLiteral("Vlr máx. saldo negativo (individual)"));
    dts->addField(QStringLiteral("NumeroCartaoPermanente"), db::FieldType::Integer)
        ->setDisplayLabel(QStringLiteral("Nº cartão permanente"));
    db::Field *desconto = valor(dts, "PercentualDescontoAutomatico", QStringLiteral("Desconto automático"));
    desconto->setDisplayFormat(QStringLiteral(",0.##%"));
    dts->addField(QStringLiteral("Observacoes"), db::FieldType::Memo)->setDisplayLabel(QStringLiteral("Observações"));
    for (const char *campo :
         {"CampoAgrupamento1", "CampoAgrupamento2", "CampoAgrupamento3", "CampoAgrupamento4", "CampoAgrupamento5"})
        texto(dts, campo, 100, QString::fromLatin1(campo));
    texto(dts, "NomeClienteTipo", 30, QStringLiteral("Tipo de cliente"))->setReadOnly(true);
    dts->addField(QStringLiteral("ClienteTipo_StPermiteSaldoNegativo"), db::FieldType::Integer)->setReadOnly(true);
    valor(dts, "ClienteTipo_ValorMaximoConsumoDiario", QStringLiteral("Vlr máx. consumo diário (tipo de cliente)"))
        ->setReadOnly(true);
    valor(dts, "ClienteTipo_ValorMaximoNegativoPermitido",
          QStringLiteral("Vlr máx. saldo negativo (tipo de cliente)"))
        ->setReadOnly(true);
    dts->addField(QStringLiteral("StAtivo"), db::FieldType::Boolean)->setDisplayLabel(QStringLiteral("Ativo?"));
    dts->addField(QStringLiteral("NumeroCartaoRotativo"), db::FieldType::Integer)
        ->setDisplayLabel(QStringLiteral("Cartão rotativo"));
    dts->fieldByName(QStringLiteral("NumeroCartaoRotativo"))->setReadOnly(true);
    valor(dts, "SaldoAtual", QStringLiteral("Saldo atual"))->setReadOnly(true);
    // _Senha shows only whether a password exists, "(Cadastrada)" or "(Não cadastrada)", never the
    // password text itself.
    dts->addCalculatedField(QStringLiteral("_Senha"), db::FieldType::String, 20)
        ->setDisplayLabel(QStringLiteral("Senha"));
    dts->onCalcFields = [](db::DataSet &d) {
        d.fieldByName(QStringLiteral("_Senha"))
            ->setValue(d.fieldByName(QStringLiteral("Senha"))->asString().isEmpty()
                           ? QStringLiteral("(Não cadastrada)")
                           : QStringLiteral("(Cadastrada)"));
    };
    // New customers start active.
    dts->onNewRecord = [](db::DataSet &d) { d.fieldByName(QStringLiteral("StAtivo"))->setValue(true); };

    // Insert and update share one stored procedure; both commands run as stored procedures instead
    // of SQL text.
    for (db::Command *c : {cmdInsert, cmdUpdate}) {
        c->setCommandType(db::Command::CommandType::StoredProc);
        c->setSql(QStringLiteral("spClienteNaoIntegradoAtualizar"));
    }
    cmdDelete->setCommandType(db::Command::CommandType::StoredProc);
    cmdDelete->setSql(QStringLiteral("spClienteApagar"));

    // The association commands are created on the main dataset's connection, with this module as
    // their QObject parent.
    cmdAssociarCartaoRotativo = new db::Command(dts->connection(), this);
    cmdAssociarCartaoRotativo->setCommandType(db::Command::CommandType::StoredProc);
    cmdAssociarCartaoRotativo->setSql(QStringLiteral("SpClienteAssociarCartaoRotativo"));
    cmdDesassociarCartaoRotativo = new db::Command(dts->connection(), this);
    // Both conditions must match, so the link is cleared only while that card is still tied to
    // that customer; otherwise no row changes.
    cmdDesassociarCartaoRotativo->setSql(
        QStringLiteral("UPDATE TbCartaoRotativo SET IdClienteVinculado = NULL \r\n"
                       "WHERE NumeroCartaoRotativo = :NumeroCartaoRotativo AND IdClienteVinculado = :IdCliente"));

    // _StAtivo turns the flag into "Sim"/"Não" text for the search grid. ChaveCliente is hidden
    // but read back by CarregarRegistroPesquisado.
    dtsPesquisa->setSql(QStringLiteral("SELECT IdCliente, ChaveCliente, NomeCliente, NumeroCartaoPermanente, \r\n"
                                       "       _StAtivo = CASE WHEN StAtivo = 1 THEN 'Sim' ELSE 'Não' END \r\n"
                                       "FROM vwCliente \r\n"
                                       "--FILTRO-- \r\n"
                                       "ORDER BY NomeCliente"));
    dtsPesquisa->addField(QStringLiteral("IdCliente"), db::FieldType::Integer)
        ->setDisplayLabel(QStringLiteral("Código"));
    dtsPesquisa->addField(QStringLiteral("ChaveCliente"), db::FieldType::String, 21)->setVisible(false);
    dtsPesquisa->addField(QStringLiteral("NomeCliente"), db::FieldType::String, 50)
        ->setDisplayLabel(QStringLiteral("Nome do cliente"));
    dtsPesquisa->addField(QStringLiteral("NumeroCartaoPermanente"), db::FieldType::Integer)
        ->setDisplayLabel(QStringLiteral("Nº cartão permanente"));
    dtsPesquisa->addField(QStringLiteral("_StAtivo"), db::FieldType::String, 3)
        ->setDisplayLabel(QStringLiteral("Ativo?"));

    Criar();
}

QString TDmCliente::Substantivo()
{
    return moduloAlmoxarifado() ? QStringLiteral("requisitante") : QStringLiteral("cliente");
}

// Worked examples: "ana maria" gives 'ana%maria%', or '%ana%maria%' when nomeParcial is true;
// "12.345-6" loses its punctuation and gives '123456%'; "50%" gives '50[%]%'.
QString TDmCliente::PadraoPesquisa(const QString &texto, bool nomeParcial)
{
    QString t = texto.trimmed();
    t.remove(QLatin1Char('.')).remove(QLatin1Char('-')).remove(QLatin1Char('/'));
    t = t.trimmed();
    // Runs of blanks are shortened; any blanks left over only add extra '%' signs, which LIKE
    // treats the same as one.
    t.replace(QStringLiteral("  "), QStringLiteral(" "));
    // LIKE's own characters stand for themselves; the blanks are the separators.
    QString padrao;
    for (const QChar c : t) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('['))
            padrao += QLatin1Char('[') + QString(c) + QLatin1Char(']');
        else if (c == QLatin1Char(' '))
            padrao += QLatin1Char('%');
        else
            padrao += c;
    }
    // The trailing '%' makes every search a prefix match; an empty text yields '%' alone.
    padrao += QLatin1Char('%');
    if (nomeParcial)
        padrao.prepend(QLatin1Char('%'));
    return QuotedStr(padrao);
}

void TDmCliente::FiltrarPorId(int idCliente)
{
    Filtrar(QStringLiteral("WHERE vc.IdCliente = ") + QString::number(idCliente));
}

// The row is found by either the IdCliente or the ChaveCliente, with the key quoted through
// QuotedStr.
void TDmCliente::FiltrarPorIdOuChave(int idCliente, const QString &chaveCliente)
{
    Filtrar(QStringLiteral("WHERE ( vc.IdCliente = ") + QString::number(idCliente) + QStringLiteral(" OR ") +
            QStringLiteral("vc.ChaveCliente = ") + QuotedStr(chaveCliente) + QStringLiteral(" ) "));
}

void TDmCliente::PesquisarPorTexto(const QString &texto, bool nomeParcial, bool apenasAtivos)
{
    const QString p = PadraoPesquisa(texto, nomeParcial);
    // WHERE 1=1 lets each optional condition start with AND.
    QString filtro = QStringLiteral("WHERE 1=1\r\n");
    if (apenasAtivos)
        filtro += QStringLiteral("AND StAtivo = 1 \r\n");
    // With SomenteClientesCadastrados on, rows without an IdCliente are left out. The name, the
    // login and the permanent card number are all matched against the same pattern.
    if (SomenteClientesCadastrados)
        filtro += QStringLiteral("AND IdCliente IS NOT NULL AND ( ( NomeCliente LIKE ") + p +
                  QStringLiteral(" ) OR ( Login LIKE ") + p + QStringLiteral(" ) OR ( NumeroCartaoPermanente LIKE ") +
                  p + QStringLiteral(" )  )\r\n");
    else
        filtro += QStringLiteral("AND ( ( NomeCliente LIKE ") + p + QStringLiteral(" ) OR ( Login LIKE ") + p +
                  QStringLiteral(" ) OR ( NumeroCartaoPermanente LIKE ") + p + QStringLiteral(" ) )\r\n");
    // The parameter-list filter is appended before the search dataset is filtered.
    MontarFiltroLista(filtro);
    FiltrarDtsPesquisa(filtro);
}

void TDmCliente::MontarFiltroLista(QString &filtro)
{
    const TLista &lista = ListaParametros();
    // The active filter is added only when the parameter list holds FiltroClientesAtivos.
    if (lista.Indice(QStringLiteral("FiltroClientesAtivos")) >= 0)
        filtro += QStringLiteral(" AND StAtivo = ") + QuotedStr(TLista::TextoValor(lista.Valor(QStringLiteral("FiltroClientesAtivos"))));
}

void TDmCliente::FiltrarPorLogin(const QString &login)
{
    Filtrar(QStringLiteral("WHERE vc.Login = :Login"));
    DefinirParametroDts(QStringLiteral("Login"), db::FieldType::String, login);
}

void TDmCliente::FiltrarPorNumeroLogin(const QString &login)
{
    // Both the stored login and the typed one go through dbo.FnExtrairNumero, so the two results
    // are compared instead of the raw texts.
    Filtrar(QStringLiteral("WHERE dbo.FnExtrairNumero(Login) = dbo.FnExtrairNumero(:Login)"));
    DefinirParametroDts(QStringLiteral("Login"), db::FieldType::String, login);
}

void TDmCliente::FiltrarPorTipo(int idClienteTipo)
{
    // Id 0 selects every customer type.
    Filtrar(idClienteTipo == 0 ? QStringLiteral("WHERE 0=0")
                               : QStringLiteral("WHERE vc.IdClienteTipo = ") + QString::number(idClienteTipo));
}

void TDmCliente::PesquisarPorIds(const QList<int> &ids)
{
    QStringList textos;
    for (int id : ids)
        textos << QString::number(id);
    // An empty list becomes "IN ( 0)" because an empty IN list is not valid SQL; for example, [3,
    // 7] becomes "IN ( 3,7)".
    if (textos.isEmpty())
        textos << QStringLiteral("0");
    FiltrarDtsPesquisa(QStringLiteral("WHERE IdCliente IN ( ") + textos.join(QLatin1Char(',')) + QStringLiteral(")"));
}

void TDmCliente::PesquisarPorId(int idCliente)
{
    FiltrarDtsPesquisa(QStringLiteral("WHERE IdCliente = ") + QString::number(idCliente));
}

void TDmCliente::PesquisarPorCartaoPermanente(int numero)
{
    FiltrarDtsPesquisa(QStringLiteral("WHERE   NumeroCartaoPermanente = ") + QString::number(numero));
}

void TDmCliente::AssociarCartaoRotativo(int idCliente, int numeroCartao)
{
    // Parameters are refreshed from the stored procedure before they are set, and they carry its
    // "@" names; the unlink command uses its SQL parameter names without "@".
    cmdAssociarCartaoRotativo->refreshParameters();
    DefinirParametro(cmdAssociarCartaoRotativo->parameters(), QStringLiteral("@IdCliente"), idCliente,
                     db::FieldType::Integer);
    DefinirParametro(cmdAssociarCartaoRotativo->parameters(), QStringLiteral("@NumeroCartaoRotativo"), numeroCartao,
                     db::FieldType::Integer);
    Conexao()->ExecutarComando(*cmdAssociarCartaoRotativo);
}

void TDmCliente::DesassociarCartaoRotativo(int idCliente, int numeroCartao)
{
    DefinirParametro(cmdDesassociarCartaoRotativo->parameters(), QStringLiteral("NumeroCartaoRotativo"),
                     numeroCartao, db::FieldType::Integer);
    DefinirParametro(cmdDesassociarCartaoRotativo->parameters(), QStringLiteral("IdCliente"), idCliente,
                     db::FieldType::Integer);
    Conexao()->ExecutarComando(*cmdDesassociarCartaoRotativo);
}

void TDmCliente::AbrirCadastro()
{
    // The register form opens on the requester tab in the warehouse module and on the customer tab
    // otherwise.
    TFrmCliente::Abrir(moduloAlmoxarifado() ? QStringLiteral("TabRequisitante") : QStringLiteral("TabCliente"));
}

void TDmCliente::ConfigurarPesquisaRapida()
{
    // The search shows IdCliente as the key and NomeCliente as the text, with TFrmClientePesquisa
    // as the search form.
    RegistrarPesquisaRapida(dtsPesquisa->fieldByName(QStringLiteral("IdCliente")),
                            dtsPesquisa->fieldByName(QStringLiteral("NomeCliente")),
                            &TFrmClientePesquisa::staticMetaObject, false,
                            QStringLiteral("Pesquisar no cadastro de ") + Substantivo(),
                            QStringLiteral("o nome, login ou cartão do ") + Substantivo());
}

void TDmCliente::FiltrarPesquisa(const QString &texto)
{
    // "%" alone is the search windows' "everything".
    PesquisarPorTexto(texto == QLatin1String("%") ? QString() : texto, false, false);
}

void TDmCliente::CarregarRegistroPesquisado()
{
    FiltrarPorIdOuChave(dtsPesquisa->fieldByName(QStringLiteral("IdCliente"))->asInteger(),
                        dtsPesquisa->fieldByName(QStringLiteral("ChaveCliente"))->asString());
}

void TDmCliente::PrepararPesquisaMultipla()
{
    // WHERE 1=0 opens the search dataset empty until ids are chosen.
    FiltrarDtsPesquisa(QStringLiteral("WHERE 1=0"));
}

void TDmCliente::dtsBeforePost(db::DataSet &dataSet)
{
    const db::Field *desconto = dataSet.fieldByName(QStringLiteral("PercentualDescontoAutomatico"));
    // A null discount is accepted; a value below 0 or above 100, such as 150, aborts the post
    // silently before the inherited step runs.
    if (!desconto->isNull() && (desconto->asMoney() < Money() || desconto->asMoney() > Money::fromInt(100)))
        throw EAbortSilencioso();
    T_DmModeloDatasetPesquisa::dtsBeforePost(dataSet);
}

void TDmCliente::dtsAfterPost(db::DataSet &dataSet)
{
    // The inherited after-post step runs first; the refilter and reopen come after it.
    T_DmModeloDatasetPesquisa::dtsAfterPost(dataSet);
    // The row as the server computed it: key, type name, card, balance.
    const int id = dataSet.fieldByName(QStringLiteral("IdCliente"))->asInteger();
    // Only a positive id is refiltered, so a row saved without a valid id is not reloaded.
    if (id > 0) {
        FiltrarPorId(id);
        dataSet.open();
    }
}
