#pragma once
// The searchable data module: the entity data module plus `dtsPesquisa` (at most 50 rows), the
// dataset the search window, the lookup frames and the toolbar use to find records by typed text,
// and the contract through which they ask the module how to search it, how to insert into it on
// the fly and how to step through search results. T_DmModeloDatasetPesquisaExcluirDuplicado adds
// the guarded merge of a duplicate record into another.
//
// The interfaces hold the operations each concrete module writes; the operations the base supplies
// are members of the base class. A window class is given as its meta-object (its class reference):
// it needs a Q_INVOKABLE constructor taking the owning module as `QObject *`.

#include "framework/DModeloDataset.h"
#include "framework/PLista.h"

#include <QList>
#include <QMetaObject>

#include <memory>

using TClasseForm = const QMetaObject *;

// What the search window offers the module.
class IFormPesquisa
{
public:
    virtual ~IFormPesquisa() = default;
    // Fills (or hides) the text box, shows itself modally and returns the modal result (1 = a
    // record was chosen and the cursor of dtsPesquisa stands on it).
    virtual int ExecutarPesquisa(const QString &texto) = 0;
};

// What the merge window offers the module.
class IFormExcluirDuplicado
{
public:
    virtual ~IFormExcluirDuplicado() = default;
    // Shows itself modally; 1 when the user confirmed.
    virtual int Executar() = 0;
    // The key of the record that receives the data (after a confirmation).
    virtual int ChaveReceptora() const = 0;
};

// Every searchable module implements it.
class IPesquisaRapida
{
public:
    virtual ~IPesquisaRapida() = default;
    // Calls RegistrarPesquisaRapida with the module's own values.
    virtual void ConfigurarPesquisaRapida() = 0;
    // Turns the typed text into a filter and calls FiltrarDtsPesquisa.
    virtual void FiltrarPesquisa(const QString &texto) = 0;
};

class IInsercaoRapida
{
public:
    virtual ~IInsercaoRapida() = default;
    // Calls RegistrarInsercaoRapida.
    virtual void ConfigurarInsercaoRapida() = 0;
    // Filters dts so that it opens empty.
    virtual void PrepararInsercaoRapida() = 0;
    // Filters dtsPesquisa to the new record.
    virtual void LocalizarInserido(int chave) = 0;
};

class IPesquisaParaCadastro
{
public:
    virtual ~IPesquisaParaCadastro() = default;
    // Filters dts to the record under the cursor of dtsPesquisa.
    virtual void CarregarRegistroPesquisado() = 0;
};

// A module that offers the multiple search (T_FrmModeloPesquisaMultipla) implements it.
class IPesquisaMultipla
{
public:
    virtual ~IPesquisaMultipla() = default;
    // Readies dtsPesquisa for the multiple search: it opens empty until FiltrarPesquisa (of
    // IPesquisaRapida) filters it with the typed text.
    virtual void PrepararPesquisaMultipla() = 0;
};

class IPesquisaListaParametros
{
public:
    virtual ~IPesquisaListaParametros() = default;
    // An extra filter built from the parameter list (FiltrarPesquisa appends it).
    virtual void MontarFiltroLista(QString &filtro) = 0;
};

class IExcluirDuplicado
{
public:
    virtual ~IExcluirDuplicado() = default;
    // Calls RegistrarExclusaoDuplicado.
    virtual void ConfigurarExclusaoDuplicado() = 0;
    // Moves everything of `remover` onto `receber` and deletes `remover` (cmdExcluirDuplicado).
    virtual void TransferirRegistro(int remover, int receber) = 0;
    // Filters dtsPesquisa so that it opens empty.
    virtual void PrepararExclusaoDuplicado() = 0;
};

class T_DmModeloDatasetPesquisa : public T_DmModeloDataset
{
    Q_OBJECT

public:
    static constexpr int LimitePesquisa = 50;

    explicit T_DmModeloDatasetPesquisa(QObject *parent = nullptr, T_DmModeloConexao *conexao = nullptr);
    ~T_DmModeloDatasetPesquisa() override;

    db::DataSet *dtsPesquisa = nullptr;

    // The search window used when a module names none (the program's T_FrmModeloPesquisa).
    static TClasseForm ClasseFormPesquisaPadrao;

    // --- quick search ----------------------------------------------------------------------------
    void RegistrarPesquisaRapida(db::Field *campoID, db::Field *campoDS, TClasseForm classeFormPesquisa,
                                 bool listarTodos, const QString &tituloPesquisa,
                                 const QString &campoPesquisa);
    bool PermitePesquisaRapida() const { return m_permitePesquisaRapida; }
    // The attributes; each raises while quick search is not registered.
    db::Field *dtsPesquisaCampoID() const;
    db::Field *dtsPesquisaCampoDS() const;
    QString CampoPesquisa() const;
    QString TituloPesquisa() const;
    bool ListarTodos() const;
    TClasseForm ClasseFormPesquisa() const;

    // Opens the search window with the text; the list (when given) becomes the parameter list.
    int Pesquisar(const QString &texto, const TLista *lista = nullptr);
    // Searches and copies the chosen key and description(s) into a record being edited.
    void PesquisarCampo(db::Field *alvoID, db::Field *alvoDS, const QString &texto);
    void PesquisarCampos(db::Field *alvoID, const QList<db::Field *> &alvosDS, const QString &texto,
                         const QList<db::Field *> &origensDS);

    // The base search filter: the first --FILTRO-- of the saved template becomes the filter.
    void FiltrarDtsPesquisa(const QString &filtro);
    const QString &SQLModeloPesquisa() const { return m_sqlModeloPesquisa; }

    // --- quick insert ----------------------------------------------------------------------------
    void RegistrarInsercaoRapida(const QString &nomeTabSheetInsercao, TClasseForm classeFormInsercao,
                                 const QString &textoBotaoInsercao);
    bool PermiteInsercaoRapida() const { return m_permiteInsercaoRapida; }
    TClasseForm ClasseFormInsercao() const;
    QString NomeTabSheetInsercao() const;
    QString TextoBotaoInsercao() const { return m_textoBotaoInsercao; }
    // Starts a new record in dts carrying the typed text in its description field.
    void IniciarInsercaoRapida(const QString &texto);
    // The key of the current record of dts.
    int ValorCampoID() const;

    // --- stepping through search results ---------------------------------------------------------
    void PesquisaAnterior();
    void PesquisaProxima();

    // --- extra search parameters -----------------------------------------------------------------
    void DefinirListaParametros(const TLista &lista) { m_listaParametros = lista; }
    const TLista &ListaParametros() const { return m_listaParametros; }

protected:
    void DataModuleCreate() override;
    virtual void dtsPesquisaBeforeOpen(db::DataSet &dataSet);

private:
    void exigirPesquisaRapida() const;

    QString m_sqlModeloPesquisa;
    bool m_permitePesquisaRapida = false;
    db::Field *m_campoID = nullptr;
    db::Field *m_campoDS = nullptr;
    QString m_campoPesquisa;
    QString m_tituloPesquisa;
    bool m_listarTodos = false;
    TClasseForm m_classeFormPesquisa = nullptr;
    bool m_permiteInsercaoRapida = false;
    TClasseForm m_classeFormInsercao = nullptr;
    QString m_nomeTabSheetInsercao;
    QString m_textoBotaoInsercao;
    TLista m_listaParametros;
};

class T_DmModeloDatasetPesquisaExcluirDuplicado : public T_DmModeloDatasetPesquisa
{
    Q_OBJECT

public:
    explicit T_DmModeloDatasetPesquisaExcluirDuplicado(QObject *parent = nullptr,
                                                       T_DmModeloConexao *conexao = nullptr);

    // Takes Id<Entity>NEW and Id<Entity>OLD; 90 seconds to run.
    db::Command *cmdExcluirDuplicado = nullptr;

    // The merge window used when a module names none (the program's T_FrmModeloExcluirDuplicado).
    static TClasseForm ClasseFormExcluirDuplicadoPadrao;

    // `classeSelf` creates more instances of the module (a Q_INVOKABLE constructor taking QObject *).
    void RegistrarExclusaoDuplicado(const QMetaObject *classeSelf, const QString &descricaoEntidade,
                                    db::Field *campoDS = nullptr, TClasseForm classeForm = nullptr);
    bool ExclusaoDuplicadoRegistrada() const { return m_registrado; }
    const QMetaObject *ClasseSelf() const { return m_classeSelf; }
    const QString &DescricaoEntidade() const { return m_descricaoEntidade; }
    db::Field *CampoDSExclusao() const { return m_campoDS; }
    TClasseForm ClasseFormExclusao() const;

    // Runs the merge window and, when confirmed, TransferirRegistro.
    void ExcluirDuplicado();

    // For the merge window: refuses an empty choice and a record merged into itself.
    static void ValidarEscolha(const QVariant &remover, const QVariant &receber);
    // The text of the confirmation box.
    static QString TextoConfirmacao(const QString &descricaoRemover, const QString &descricaoReceber,
                                    const QString &chaveRemover);
    // Only the key exactly as shown confirms.
    static bool ConfirmacaoValida(const QString &digitado, const QString &chaveRemover);

protected:
    void DataModuleCreate() override;
    // The usual TransferirRegistro: sets the two key parameters, runs cmdExcluirDuplicado in a
    // transaction and commits; on a server error rolls back, shows the text and returns false.
    bool ExecutarTransferencia(const QString &parametroOld, int remover, const QString &parametroNew,
                               int receber);

private:
    bool m_registrado = false;
    const QMetaObject *m_classeSelf = nullptr;
    QString m_descricaoEntidade;
    db::Field *m_campoDS = nullptr;
    TClasseForm m_classeForm = nullptr;
};
