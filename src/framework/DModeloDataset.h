#pragma once
// The entity data module every register stands on: one list dataset `dts` whose SQL text is a
// template with the placeholder line --FILTRO--, and the commands `cmdInsert`, `cmdUpdate` and
// `cmdDelete` that carry every write to the server. The dataset is a client-side cursor: this class
// sends each post and delete through the matching command, filling its :Name parameters from the
// record's fields by name (prefixes "P_", "@" for current values, "OLD_", "P_OLD_" for the values
// from before the edit), expands the NextId(field, table) macro for new keys and reads the new key
// back, checks required fields, can re-read the list after a write and return to the same record,
// and can defer all writes to one batch (GravacaoEmLote / AplicarLote).
//
// A concrete module declares its components in its constructor — the SQL text and the fields of
// `dts`, the command texts, its own datasets — and ends the constructor with Criar().

#include "Comum/Excecoes.h"
#include "Comum/Money.h"
#include "db/Command.h"
#include "db/DataSet.h"
#include "framework/PLista.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class T_DmModeloConexao;

// A module implementing this re-reads `dts` after every post and delete and returns to the record.
// The base class supplies AtivarAutoRefreshOnPost, DesativarAutoRefreshOnPost, DefinirCamposChave
// and AutoRefresh; the module writes ConfigurarAutoRefreshOnPost, which calls DefinirCamposChave.
class IAutoRefreshOnPost
{
public:
    virtual ~IAutoRefreshOnPost() = default;
    virtual void ConfigurarAutoRefreshOnPost() = 0;
};

// Class markers: a class carrying the abstract marker and not the concrete one cannot be created.
class IClasseAbstrata
{
public:
    virtual ~IClasseAbstrata() = default;
};

class IClasseConcreta
{
public:
    virtual ~IClasseConcreta() = default;
};

// A record deleted in batch mode: its fields' names and values.
struct TCampo
{
    QString Nome;
    QVariant Valor;
};
using TRegistro = QList<TCampo>;
using TRegistroLista = QList<TRegistro>;

class T_DmModeloDataset : public QObject
{
    Q_OBJECT

public:
    // `conexao` defaults to the program's connection module (T_DmModeloConexao::Padrao()).
    explicit T_DmModeloDataset(QObject *parent = nullptr, T_DmModeloConexao *conexao = nullptr);
    ~T_DmModeloDataset() override;

    db::DataSet *dts = nullptr;
    db::Command *cmdInsert = nullptr;
    db::Command *cmdUpdate = nullptr;
    db::Command *cmdDelete = nullptr;

    T_DmModeloConexao *Conexao() const { return m_conexao; }

    // Finishes the creation once the concrete constructor has declared its components. Raises when
    // the class is abstract or the template uses the old placeholder.
    void Criar();

    // --- filters ---------------------------------------------------------------------------------
    // Closes `dts` and sets its text to the template with every --FILTRO-- (any letter case) replaced
    // by the filter between blanks. With semRefresh set, the automatic refresh after writes is skipped.
    // The caller opens `dts`.
    void Filtrar(const QString &filtro, bool semRefresh = false);
    // The same for another dataset of the module; its designed text is remembered on first use.
    void FiltrarDataSet(db::DataSet *dataSet, const QString &filtro);
    const QString &SQLModelo() const { return m_sqlModelo; }

    // Re-reads `dts` (or any dataset) and returns to the same record when it still exists.
    void Atualizar();
    static void AtualizarDataSet(db::DataSet *dataSet);

    // Sets type and value of every parameter of exactly that name.
    static void DefinirParametro(db::Parameters &parametros, const QString &nome, const QVariant &valor,
                                 db::FieldType tipo);
    void DefinirParametroDts(const QString &nome, db::FieldType tipo, const QVariant &valor);

    // Mode 1 sums the field over the records meeting the condition (all without one), mode 0 counts
    // them; 0 when `dts` is closed. The position in `dts` is kept.
    using CondicaoTotal = std::function<bool(db::DataSet &, const QVariant &dados)>;
    Money Totalizar(int modo, const QString &campo, const CondicaoTotal &condicao = {},
                    const QVariant &dados = QVariant());

    // --- batch mode ------------------------------------------------------------------------------
    bool GravacaoEmLote = false;
    const TRegistroLista &RegistrosExcluidos() const { return m_registrosExcluidos; }
    // Sends the pending inserts, changes and deletes of batch mode; the caller holds the transaction.
    // Once it commits (at once without one) they are pending no more, so nothing is sent twice.
    void AplicarLote();

    // --- automatic refresh -----------------------------------------------------------------------
    void AtivarAutoRefreshOnPost();
    void DesativarAutoRefreshOnPost();
    // Field names separated by ";"; at least one switches the automatic refresh on.
    void DefinirCamposChave(const QString &campos);
    void AutoRefresh();
    bool AutoRefreshAtivo() const { return m_autoRefresh; }
    const QStringList &CamposChave() const { return m_camposChave; }

    // Raised after `dts` opens and after it closes.
    std::function<void(db::DataSet &)> OnAbrirFechar;

    // --- writes ----------------------------------------------------------------------------------
    // Sends one record through the command (deferred in batch mode unless forced).
    void ExecutarGravacao(db::Command *comando, bool forcado = false);
    // Fills the parameters from the fields of `dts` whose names equal the parameter names without the
    // prefix (letter case counts in field names, not in the prefix).
    void PreencherParametros(db::Parameters &parametros, const QString &prefixo, bool valoresAntigos = false);
    // Replaces every NextId(field, table) macro by its subquery; remembers the last field and table.
    QString ExpandirNextId(const QString &sql);
    const QString &NextIdCampo() const { return m_nextIdCampo; }
    const QString &NextIdTabela() const { return m_nextIdTabela; }

    // Text handlers of time-of-day fields held as whole minutes ("1:35" is 95).
    static QString CampoHoraGetText(const db::Field &campo, bool exibicao);
    static void CampoHoraSetText(db::Field &campo, const QString &texto);
    // Puts both handlers on a field.
    static void DefinirCampoHora(db::Field *campo);

protected:
    // Creation steps; a derived module that adds its own calls the base first.
    virtual void DataModuleCreate();

    // Event handlers of `dts`; a module that overrides one sets its own fields first and then calls
    // the base.
    virtual void dtsBeforeOpen(db::DataSet &dataSet);
    virtual void dtsAfterOpen(db::DataSet &dataSet);
    virtual void dtsAfterClose(db::DataSet &dataSet);
    virtual void dtsBeforeEdit(db::DataSet &dataSet);
    virtual void dtsBeforePost(db::DataSet &dataSet);
    virtual void dtsAfterPost(db::DataSet &dataSet);
    virtual void dtsBeforeDelete(db::DataSet &dataSet);
    virtual void dtsAfterDelete(db::DataSet &dataSet);

    // Removes the first --FILTRO-- (any case) left in a text.
    static QString RemoverPrimeiroFiltro(const QString &sql);
    // The text with the first (or every) --FILTRO-- replaced by the filter between blanks.
    static QString SubstituirFiltro(const QString &sql, const QString &filtro, bool todos);

    bool SemRefresh() const { return m_semRefresh; }
    void SetSemRefresh(bool semRefresh) { m_semRefresh = semRefresh; }

private:
    void derivarParametros(db::Command *comando);
    void assentarLote();
    void verificarObrigatorios();
    db::Field *campoExato(const QString &nome) const;

    T_DmModeloConexao *m_conexao = nullptr;
    QString m_sqlModelo;
    TLista *m_sqlDataSets = nullptr;
    TRegistroLista m_registrosExcluidos;
    QStringList m_camposChave;
    QVariantList m_valoresChave;
    bool m_autoRefresh = false;
    bool m_semRefresh = false;
    bool m_criado = false;
    // Set while the module itself posts a record (the key read back in AplicarLote).
    bool m_gravacaoInterna = false;
    QString m_nextIdCampo;
    QString m_nextIdTabela;
    QList<QMetaObject::Connection> m_ligacoesLote;
};
