#include "framework/USQL.h"

#include "Comum/Excecoes.h"
#include "db/DataSet.h"
#include "framework/DialogService.h"

#include <QGuiApplication>

namespace {

const QString tab = QStringLiteral("\t");
const QString crlf = QStringLiteral("\r\n");

// Replaces every occurrence (ignoring case) scanning left to right; the inserted text is never
// searched again, so a replacement that holds the searched text cannot loop.
QString substituirTodos(const QString &texto, const QString &antigo, const QString &novo)
{
    if (antigo.isEmpty())
        return texto;
    QString resultado;
    qsizetype de = 0;
    for (qsizetype i = texto.indexOf(antigo, 0, Qt::CaseInsensitive); i >= 0;
         i = texto.indexOf(antigo, de, Qt::CaseInsensitive)) {
        resultado += QStringView(texto).mid(de, i - de);
        resultado += novo;
        de = i + antigo.size();
    }
    resultado += QStringView(texto).mid(de);
    return resultado;
}

// Replaces each marker pair (from the start of the first marker to the end of the second) or each
// single marker by the rendering.
QString substituirMarcadores(const QString &texto, const QString &inicio, const QString &fim,
                             const QString &novo)
{
    if (fim.isEmpty())
        return substituirTodos(texto, inicio, novo);
    QString resultado;
    qsizetype de = 0;
    for (;;) {
        const qsizetype i = texto.indexOf(inicio, de, Qt::CaseInsensitive);
        if (i < 0)
            break;
        const qsizetype f = texto.indexOf(fim, i + inicio.size(), Qt::CaseInsensitive);
        if (f < 0)
            break;
        resultado += QStringView(texto).mid(de, i - de);
        resultado += novo;
        de = f + fim.size();
    }
    resultado += QStringView(texto).mid(de);
    return resultado;
}

void exibir(const QString &texto)
{
    DialogService::informacao(texto, QGuiApplication::applicationDisplayName());
}

} // namespace

QString TSQLAlvoDataSet::TextoSQL() const
{
    return m_dataSet->sql();
}

void TSQLAlvoDataSet::DefinirTextoSQL(const QString &sql)
{
    m_dataSet->close();
    m_dataSet->setSql(sql);
}

// --- Simple parts ----------------------------------------------------------------------------------

void TSQL_Simple::AddStr(const QString &StrToAdd)
{
    Text += StrToAdd;
}

void TSQL_Simple::RemoveStr(const QString &StrToRemove)
{
    if (!StrToRemove.isEmpty())
        Text.remove(StrToRemove, Qt::CaseInsensitive);
}

void TSQL_Simple::Clear()
{
    Text.clear();
}

QString TSQL_Simple::GetSQLText(bool MostrarClausulaSQL) const
{
    if (MostrarClausulaSQL && !Text.isEmpty())
        return clausula() + Text;
    return Text;
}

QString TSQL_Select::clausula() const
{
    return QStringLiteral("SELECT") + tab;
}

QString TSQL_OrderBy::clausula() const
{
    return QStringLiteral("ORDER") + tab + QStringLiteral("BY ");
}

QString TSQL_GroupBy::clausula() const
{
    return QStringLiteral("GROUP") + tab + QStringLiteral("BY ");
}

// --- Condition parts ---------------------------------------------------------------------------------

int TSQL_Hard::indice(const QString &nome) const
{
    for (int i = 0; i < m_nomes.size(); ++i) {
        if (m_nomes[i].compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TSQL_Hard::Add(const QString &NomeFiltro, const QString &ValorFiltro, TEnumOperadorLogico OperadorLogico)
{
    const QString operador = OperadorLogico == OL_OR ? QStringLiteral("OR") : QStringLiteral("AND");
    const int i = indice(NomeFiltro);
    if (i >= 0) {
        m_condicoes[i] = ValorFiltro;
        m_operadores[i] = operador;
        return;
    }
    m_nomes.append(NomeFiltro);
    m_condicoes.append(ValorFiltro);
    m_operadores.append(operador);
}

void TSQL_Hard::Remove(const QString &NomeFiltro)
{
    const int i = indice(NomeFiltro);
    if (i < 0)
        return;
    m_nomes.removeAt(i);
    m_condicoes.removeAt(i);
    m_operadores.removeAt(i);
}

void TSQL_Hard::Clear()
{
    m_nomes.clear();
    m_condicoes.clear();
    m_operadores.clear();
}

QString TSQL_Hard::GetSQLText(bool MostrarClausulaSQL) const
{
    QString texto;
    for (int i = 0; i < m_nomes.size(); ++i) {
        const QString resto = QStringLiteral("(") + m_condicoes[i] + QStringLiteral(") /*") + m_nomes[i] +
                              QStringLiteral("*/") + crlf;
        if (i == 0 && MostrarClausulaSQL)
            texto += clausula() + tab + resto;
        else
            texto += tab + m_operadores[i] + QLatin1Char(' ') + resto;
    }
    return texto;
}

QString TSQL_Where::clausula() const
{
    return QStringLiteral("WHERE");
}

QString TSQL_Having::clausula() const
{
    return QStringLiteral("HAVING");
}

// --- TSQL ------------------------------------------------------------------------------------------

TSQL::TSQL(ISQLTexto *AOwner) : m_alvo(AOwner)
{
    if (!m_alvo)
        throw Exception(QStringLiteral("Consulta do construtor de SQL não informada."));
    m_sqlOriginal = m_alvo->TextoSQL();
}

TSQL::TSQL(db::DataSet *AOwner)
    : m_alvoProprio(AOwner ? std::make_unique<TSQLAlvoDataSet>(AOwner) : nullptr), m_alvo(m_alvoProprio.get())
{
    if (!m_alvo)
        throw Exception(QStringLiteral("Consulta do construtor de SQL não informada."));
    m_sqlOriginal = m_alvo->TextoSQL();
}

QString TSQL::SQLMontado() const
{
    QString sql = m_sqlOriginal;
    for (const auto &[antigo, novo] : m_substituicoes)
        sql = substituirTodos(sql, antigo, novo + QStringLiteral("  /*") + antigo + QStringLiteral("*/"));

    struct Parte
    {
        QString nome;
        QString comClausula;
        QString semClausula;
    };
    const Parte partes[] = {
        {QStringLiteral("SELECT"), Select.GetSQLText(true), Select.GetSQLText(false)},
        {QStringLiteral("WHERE"), Where.GetSQLText(true), Where.GetSQLText(false)},
        {QStringLiteral("ORDERBY"), OrderBy.GetSQLText(true), OrderBy.GetSQLText(false)},
        {QStringLiteral("GROUPBY"), GroupBy.GetSQLText(true), GroupBy.GetSQLText(false)},
        {QStringLiteral("HAVING"), Having.GetSQLText(true), Having.GetSQLText(false)},
    };
    for (const Parte &p : partes) {
        const QString cheio = QStringLiteral("/*SQL_FULL_") + p.nome;
        const QString simples = QStringLiteral("/*SQL_") + p.nome;
        sql = substituirMarcadores(sql, cheio + QStringLiteral("_BEGIN*/"), cheio + QStringLiteral("_END*/"),
                                   p.comClausula);
        sql = substituirMarcadores(sql, cheio + QStringLiteral("*/"), QString(), p.comClausula);
        sql = substituirMarcadores(sql, simples + QStringLiteral("_BEGIN*/"),
                                   simples + QStringLiteral("_END*/"), p.semClausula);
        sql = substituirMarcadores(sql, simples + QStringLiteral("*/"), QString(), p.semClausula);
    }
    return sql;
}

void TSQL::MontarSQLDataSet(bool ExibirMsgDuranteMontagemSql)
{
    if (ExibirMsgDuranteMontagemSql) {
        exibir(QStringLiteral("SQL atual do dataset: \n\n") + m_alvo->TextoSQL());
        exibir(QStringLiteral("SQL original do dataset: \n\n") + m_sqlOriginal);
    }
    const QString sql = SQLMontado();
    m_alvo->DefinirTextoSQL(sql);
    if (ExibirMsgDuranteMontagemSql)
        exibir(QStringLiteral("SQL após a chamada do método MontarSQLDataSet: \n\n") + sql);
}

void TSQL::ClearAll()
{
    Select.Clear();
    OrderBy.Clear();
    GroupBy.Clear();
    Where.Clear();
    Having.Clear();
}

qsizetype TSQL::indiceSubstituicao(const QString &texto) const
{
    for (qsizetype i = 0; i < m_substituicoes.size(); ++i) {
        if (m_substituicoes[i].first.compare(texto, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TSQL::SetStringToReplace(const QString &StringToReplace, const QString &NewString)
{
    const qsizetype i = indiceSubstituicao(StringToReplace);
    if (i >= 0)
        m_substituicoes[i].second = NewString;
    else
        m_substituicoes.append({StringToReplace, NewString});
}

void TSQL::UnSetStringToReplace(const QString &StringToReplace)
{
    const qsizetype i = indiceSubstituicao(StringToReplace);
    if (i >= 0)
        m_substituicoes.removeAt(i);
}

QString TSQL::GetNewStringFromStringToReplace(const QString &StringToReplace) const
{
    const qsizetype i = indiceSubstituicao(StringToReplace);
    return i < 0 ? QString() : m_substituicoes[i].second;
}
