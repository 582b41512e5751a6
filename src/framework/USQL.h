#pragma once
// TSQL: assembles the SQL of a report query from a template with marker comments
// ("/*SQL_WHERE*/", "/*SQL_FULL_ORDERBY_BEGIN*/ … /*SQL_FULL_ORDERBY_END*/" …), named filter
// conditions and text replacements. Report scripts call it by these names.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

namespace db {
class DataSet;
}

enum TEnumOperadorLogico { OL_AND, OL_OR };

// Whatever holds the SQL text a TSQL builds: a report query, a query or a dataset.
class ISQLTexto
{
public:
    virtual ~ISQLTexto() = default;
    virtual QString TextoSQL() const = 0;
    // Closes the target when it is open and sets its SQL text.
    virtual void DefinirTextoSQL(const QString &sql) = 0;
};

// A dataset as a target: writing closes it and sets its SQL text.
class TSQLAlvoDataSet : public ISQLTexto
{
public:
    explicit TSQLAlvoDataSet(db::DataSet *dataSet) : m_dataSet(dataSet) {}
    QString TextoSQL() const override;
    void DefinirTextoSQL(const QString &sql) override;

private:
    db::DataSet *m_dataSet;
};

// A text fragment: the select list, the order or the grouping.
class TSQL_Simple
{
public:
    virtual ~TSQL_Simple() = default;

    QString Text;

    void AddStr(const QString &StrToAdd);
    // Removes every occurrence, ignoring case.
    void RemoveStr(const QString &StrToRemove);
    void Clear();
    QString GetSQLText(bool MostrarClausulaSQL = true) const;

protected:
    // "SELECT" + TAB, "ORDER" + TAB + "BY " …
    virtual QString clausula() const = 0;
};

class TSQL_Select : public TSQL_Simple
{
protected:
    QString clausula() const override;
};

class TSQL_OrderBy : public TSQL_Simple
{
protected:
    QString clausula() const override;
};

class TSQL_GroupBy : public TSQL_Simple
{
protected:
    QString clausula() const override;
};

// Named conditions joined by AND / OR: the WHERE or the HAVING clause.
class TSQL_Hard
{
public:
    virtual ~TSQL_Hard() = default;

    // Adds the condition or, when the name exists (ignoring case), replaces its condition and operator.
    void Add(const QString &NomeFiltro, const QString &ValorFiltro,
             TEnumOperadorLogico OperadorLogico = OL_AND);
    void Remove(const QString &NomeFiltro);
    void Clear();
    int Count() const { return static_cast<int>(m_nomes.size()); }
    QString GetSQLText(bool MostrarClausulaSQL = true) const;
    QString Text() const { return GetSQLText(); }

protected:
    virtual QString clausula() const = 0;

private:
    int indice(const QString &nome) const;

    QStringList m_nomes;
    QStringList m_condicoes;
    QStringList m_operadores;
};

class TSQL_Where : public TSQL_Hard
{
protected:
    QString clausula() const override;
};

class TSQL_Having : public TSQL_Hard
{
protected:
    QString clausula() const override;
};

class TSQL
{
public:
    // The template is the target's SQL text now. The target must outlive the builder.
    explicit TSQL(ISQLTexto *AOwner);
    explicit TSQL(db::DataSet *AOwner);
    virtual ~TSQL() = default;

    TSQL(const TSQL &) = delete;
    TSQL &operator=(const TSQL &) = delete;

    // Starts again from the template, applies the replacements and renders every part at its
    // markers; the result goes into the target. When asked, shows the SQL before and after.
    void MontarSQLDataSet(bool ExibirMsgDuranteMontagemSql = false);
    // The SQL the template gives with the current parts, without touching the target.
    QString SQLMontado() const;
    void ClearAll();
    void SetStringToReplace(const QString &StringToReplace, const QString &NewString);
    void UnSetStringToReplace(const QString &StringToReplace);
    QString GetNewStringFromStringToReplace(const QString &StringToReplace) const;

    const QString &SQLOriginal() const { return m_sqlOriginal; }
    QString SQLAtual() const { return m_alvo->TextoSQL(); }

    TSQL_Select Select;
    TSQL_Where Where;
    TSQL_OrderBy OrderBy;
    TSQL_GroupBy GroupBy;
    TSQL_Having Having;

private:
    qsizetype indiceSubstituicao(const QString &texto) const;

    std::unique_ptr<ISQLTexto> m_alvoProprio;
    ISQLTexto *m_alvo;
    QString m_sqlOriginal;
    QList<QPair<QString, QString>> m_substituicoes;
};
