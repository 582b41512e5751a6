/*
 * Adds a search layer to the entity module: a second dataset, dtsPesquisa, with its own --FILTRO--
 * template, a quick search that opens a search window and copies the chosen key and description
 * into another record, a quick insert that starts a new record in dts from typed text, and
 * stepping through search results. The constructor builds the components, and DataModuleCreate
 * then asks the module to register itself through its interfaces. Each Registrar method validates
 * its arguments before it sets the flag that its accessors check. The subclass merges a duplicate
 * record into another one by running cmdExcluirDuplicado inside a transaction.
 */
#include "framework/DModeloDatasetPesquisa.h"

#include "framework/DModeloConexao.h"
#include "framework/DialogService.h"

#include <QGuiApplication>
#include <QScopeGuard>

// Fallback window classes, used by ClasseFormPesquisa and ClasseFormExclusao when a module
// registered no class of its own; they stay null until assigned.
TClasseForm T_DmModeloDatasetPesquisa::ClasseFormPesquisaPadrao = nullptr;
TClasseForm T_DmModeloDatasetPesquisaExcluirDuplicado::ClasseFormExcluirDuplicadoPadrao = nullptr;

namespace {

QString nomeClasse(const QObject *o)
{
    return QString::fromLatin1(o->metaObject()->className());
}

// A window of the class, owned by the module; its destruction is the caller's.
std::unique_ptr<QObject> criarJanela(TClasseForm classe, QObject *dono)
{
    if (!classe)
        throw Exception(QStringLiteral("Classe de janela não definida."));
    // The owner is passed as the constructor argument, and Qt's newInstance returns null when the
    // class has no invokable constructor taking it, which the next check reports.
    QObject *janela = classe->newInstance(Q_ARG(QObject *, dono));
    if (!janela)
        throw Exception(QStringLiteral("A classe ") + QString::fromLatin1(classe->className()) +
                        QStringLiteral(" não pode ser criada."));
    return std::unique_ptr<QObject>(janela);
}

} // namespace

T_DmModeloDatasetPesquisa::T_DmModeloDatasetPesquisa(QObject *parent, T_DmModeloConexao *conexao)
    : T_DmModeloDataset(parent, conexao)
{
    // Shares the connection of dts and is owned by this module.
    dtsPesquisa = new db::DataSet(dts->connection(), this);
    dtsPesquisa->setObjectName(QStringLiteral("dtsPesquisa"));
    // Caps how many rows a search fetches.
    dtsPesquisa->setMaxRecords(LimitePesquisa);
    // Strips a placeholder left in the text at open time, so an unfiltered open still runs valid
    // SQL.
    dtsPesquisa->beforeOpen = [this](db::DataSet &d) { dtsPesquisaBeforeOpen(d); };
}

T_DmModeloDatasetPesquisa::~T_DmModeloDatasetPesquisa()
{
    // The handler captures this, and dtsPesquisa is a child that is destroyed only later in
    // QObject's teardown, so the handler is cleared here first.
    dtsPesquisa->beforeOpen = nullptr;
}

void T_DmModeloDatasetPesquisa::DataModuleCreate()
{
    // The base creation runs first, as the base class requires of every override.
    T_DmModeloDataset::DataModuleCreate();
    // Captured here, after the concrete constructor has set the designed text and before any
    // filter replaces it, so FiltrarDtsPesquisa can always start from the template.
    m_sqlModeloPesquisa = dtsPesquisa->sql();
    auto *pesquisa = dynamic_cast<IPesquisaRapida *>(this);
    if (!pesquisa)
        throw Exception(QStringLiteral("A classe ") + nomeClasse(this) +
                        QStringLiteral(" precisa implementar a interface IPesquisaRapida."));
    // Cleared before the module configures itself, so quick search is enabled only when the
    // registration inside ConfigurarPesquisaRapida succeeds.
    m_permitePesquisaRapida = false;
    pesquisa->ConfigurarPesquisaRapida();
    // Quick insert is optional; without IInsercaoRapida the flag stays false and its accessors
    // raise.
    m_permiteInsercaoRapida = false;
    if (auto *insercao = dynamic_cast<IInsercaoRapida *>(this))
        insercao->ConfigurarInsercaoRapida();
    m_listaParametros.Limpar();
}

void T_DmModeloDatasetPesquisa::dtsPesquisaBeforeOpen(db::DataSet &dataSet)
{
    // Removes only the first remaining placeholder. A text already filtered by FiltrarDtsPesquisa
    // has that one replaced, so a later placeholder, if any, is the one removed here.
    dataSet.setSql(RemoverPrimeiroFiltro(dataSet.sql()));
}

void T_DmModeloDatasetPesquisa::FiltrarDtsPesquisa(const QString &filtro)
{
    dtsPesquisa->close();
    // Built from the saved template each time, so filters replace one another instead of piling
    // up. Only the first placeholder is replaced, unlike Filtrar on dts; the caller opens the
    // dataset.
    dtsPesquisa->setSql(SubstituirFiltro(m_sqlModeloPesquisa, filtro, false));
}

// --- quick search ------------------------------------------------------------------------------------

void T_DmModeloDatasetPesquisa::RegistrarPesquisaRapida(db::Field *campoID, db::Field *campoDS,
                                                        TClasseForm classeFormPesquisa, bool listarTodos,
                                                        const QString &tituloPesquisa,
                                                        const QString &campoPesquisa)
{
    // Cleared first, so any check below that raises leaves quick search disabled rather than half
    // registered.
    m_permitePesquisaRapida = false;
    if (!dynamic_cast<IPesquisaRapida *>(this))
        throw Exception(QStringLiteral("A classe ") + nomeClasse(this) +
                        QStringLiteral(" não implementa a interface IPesquisaRapida."));
    if (!campoID)
        throw Exception(QStringLiteral("Atributo 'dtsPesquisaCampoID' não definido."));
    if (!campoDS)
        throw Exception(QStringLiteral("Atributo 'dtsPesquisaCampoDS' não definido."));
    if (campoPesquisa.isEmpty())
        throw Exception(QStringLiteral("Atributo 'CampoPesquisa' não definido."));
    if (tituloPesquisa.isEmpty())
        throw Exception(QStringLiteral("Atributo 'TituloPesquisa' não definido."));
    // Stored only after every check has passed. classeFormPesquisa may be null, and
    // ClasseFormPesquisa then falls back to the default class.
    m_campoID = campoID;
    m_campoDS = campoDS;
    m_classeFormPesquisa = classeFormPesquisa;
    m_listarTodos = listarTodos;
    m_tituloPesquisa = tituloPesquisa;
    m_campoPesquisa = campoPesquisa;
    m_permitePesquisaRapida = true;
}

void T_DmModeloDatasetPesquisa::exigirPesquisaRapida() const
{
    // Each quick search accessor calls this, so reading them on a module that never registered
    // raises.
    if (!m_permitePesquisaRapida)
        throw Exception(QStringLiteral(
            "Datamodule não permite pesquisa rápida. Entre em contato com o suporte técnico."));
}

db::Field *T_DmModeloDatasetPesquisa::dtsPesquisaCampoID() const
{
    exigirPesquisaRapida();
    return m_campoID;
}

db::Field *T_DmModeloDatasetPesquisa::dtsPesquisaCampoDS() const
{
    exigirPesquisaRapida();
    return m_campoDS;
}

QString T_DmModeloDatasetPesquisa::CampoPesquisa() const
{
    exigirPesquisaRapida();
    return m_campoPesquisa;
}

QString T_DmModeloDatasetPesquisa::TituloPesquisa() const
{
    exigirPesquisaRapida();
    return m_tituloPesquisa;
}

bool T_DmModeloDatasetPesquisa::ListarTodos() const
{
    exigirPesquisaRapida();
    return m_listarTodos;
}

TClasseForm T_DmModeloDatasetPesquisa::ClasseFormPesquisa() const
{
    exigirPesquisaRapida();
    // A null default as well makes criarJanela raise when Pesquisar runs.
    return m_classeFormPesquisa ? m_classeFormPesquisa : ClasseFormPesquisaPadrao;
}

int T_DmModeloDatasetPesquisa::Pesquisar(const QString &texto, const TLista *lista)
{
    // Read first, so an unregistered module raises before any parameter list is applied.
    const TClasseForm classe = ClasseFormPesquisa();
    if (lista) {
        if (!dynamic_cast<IPesquisaListaParametros *>(this))
            throw Exception(QStringLiteral(
                "Interface IPesquisaListaParametros não implementada. Não é possível usar lista."));
        // The list is applied to the module before the window exists, so the search it runs can
        // use it.
        DefinirListaParametros(*lista);
    }
    // The unique_ptr destroys the window on every return or exception from this method.
    std::unique_ptr<QObject> janela = criarJanela(classe, this);
    auto *form = dynamic_cast<IFormPesquisa *>(janela.get());
    if (!form)
        throw Exception(QStringLiteral("A classe ") + QString::fromLatin1(classe->className()) +
                        QStringLiteral(" não é uma janela de pesquisa."));
    // The window's result is returned unchanged; PesquisarCampos treats 1 as a record that was
    // chosen.
    return form->ExecutarPesquisa(texto);
}

void T_DmModeloDatasetPesquisa::PesquisarCampo(db::Field *alvoID, db::Field *alvoDS, const QString &texto)
{
    // With one target, the registered description field is the source.
    PesquisarCampos(alvoID, {alvoDS}, texto, {m_campoDS});
}

void T_DmModeloDatasetPesquisa::PesquisarCampos(db::Field *alvoID, const QList<db::Field *> &alvosDS,
                                                const QString &texto, const QList<db::Field *> &origensDS)
{
    // The target's own dataset must be in insert or edit state, since values are written into it.
    if (!alvoID || !alvoID->dataSet()->isEditing())
        throw Exception(QStringLiteral("É necessário estar inserindo ou alterando o registro."));
    if (!m_campoID || origensDS.isEmpty() || !origensDS.first())
        throw Exception(QStringLiteral("Campo dtsPesquisaCampo__ não definido."));
    if (alvosDS.size() != origensDS.size())
        throw Exception(QStringLiteral("Array de campos-descrição não têm a mesma quantidade de itens."));
    // Any result other than 1, such as a cancelled window, leaves the target untouched.
    if (Pesquisar(texto) != 1)
        return;
    alvoID->setValue(m_campoID->value());
    for (int i = 0; i < alvosDS.size(); ++i) {
        // A pair where either side is null is skipped; descriptions are copied as text whatever
        // their type.
        if (alvosDS.at(i) && origensDS.at(i))
            alvosDS.at(i)->setValue(origensDS.at(i)->asString());
    }
}

// --- quick insert ------------------------------------------------------------------------------------

void T_DmModeloDatasetPesquisa::RegistrarInsercaoRapida(const QString &nomeTabSheetInsercao,
                                                        TClasseForm classeFormInsercao,
                                                        const QString &textoBotaoInsercao)
{
    m_permiteInsercaoRapida = false;
    if (!dynamic_cast<IInsercaoRapida *>(this))
        throw Exception(QStringLiteral("A classe ") + nomeClasse(this) +
                        QStringLiteral(" não implementa a interface IInsercaoRapida."));
    // Both quick search fields must already be registered and must exist in dts by name.
    // DataModuleCreate runs ConfigurarPesquisaRapida before ConfigurarInsercaoRapida, which gives
    // that order; a null field shows as an empty name in the message.
    for (const db::Field *f : {m_campoID, m_campoDS}) {
        const QString nome = f ? f->name() : QString();
        if (!f || !dts->findField(nome))
            throw Exception(QStringLiteral("Campo '") + nome + QStringLiteral("' não encontrado no dts."));
    }
    if (nomeTabSheetInsercao.isEmpty())
        throw Exception(QStringLiteral("Atributo 'NomeTabSheetInsercao' não definido."));
    if (!classeFormInsercao)
        throw Exception(QStringLiteral("Atributo 'ClasseFormInsercao' não definido."));
    m_nomeTabSheetInsercao = nomeTabSheetInsercao;
    m_classeFormInsercao = classeFormInsercao;
    // The button text may be empty; only the tab name and the class are required.
    m_textoBotaoInsercao = textoBotaoInsercao;
    m_permiteInsercaoRapida = true;
}

TClasseForm T_DmModeloDatasetPesquisa::ClasseFormInsercao() const
{
    if (!m_permiteInsercaoRapida)
        throw Exception(QStringLiteral(
            "Datamodule não permite inserção rápida. Entre em contato com o suporte técnico."));
    return m_classeFormInsercao;
}

QString T_DmModeloDatasetPesquisa::NomeTabSheetInsercao() const
{
    if (!m_permiteInsercaoRapida)
        throw Exception(QStringLiteral(
            "Datamodule não permite inserção rápida. Entre em contato com o suporte técnico."));
    return m_nomeTabSheetInsercao;
}

void T_DmModeloDatasetPesquisa::IniciarInsercaoRapida(const QString &texto)
{
    auto *insercao = dynamic_cast<IInsercaoRapida *>(this);
    if (!insercao)
        throw Exception(QStringLiteral("A classe ") + nomeClasse(this) +
                        QStringLiteral(" não implementa a interface IInsercaoRapida."));
    // The module prepares first, for example by setting the filter of dts, before the dataset is
    // opened.
    insercao->PrepararInsercaoRapida();
    // Skips the automatic refresh after the coming post, so dts stays on the new record and
    // ValorCampoID can read its key.
    SetSemRefresh(true);
    dts->open();
    dts->append();
    // The typed search text becomes the description of the new record, located in dts by the name
    // of the search description field.
    dts->fieldByName(dtsPesquisaCampoDS()->name())->setValue(texto);
}

int T_DmModeloDatasetPesquisa::ValorCampoID() const
{
    // Reads the key from dts, not from dtsPesquisa, by the name of the search key field, and
    // raises if quick search is not registered.
    return dts->fieldByName(dtsPesquisaCampoID()->name())->asInteger();
}

// --- stepping through search results -----------------------------------------------------------------

void T_DmModeloDatasetPesquisa::PesquisaAnterior()
{
    auto *cadastro = dynamic_cast<IPesquisaParaCadastro *>(this);
    // Does nothing without IPesquisaParaCadastro, without results, or already on the first record
    // (recNo starts at 1).
    if (!cadastro || !dtsPesquisa->isActive() || dtsPesquisa->isEmpty() || dtsPesquisa->recNo() <= 1)
        return;
    dtsPesquisa->prior();
    cadastro->CarregarRegistroPesquisado();
    // dts opens only after CarregarRegistroPesquisado has run, so whatever that call sets on dts
    // takes effect in this open.
    dts->open();
}

void T_DmModeloDatasetPesquisa::PesquisaProxima()
{
    auto *cadastro = dynamic_cast<IPesquisaParaCadastro *>(this);
    // The same guard at the other end: already on the last record, recNo equals recordCount.
    if (!cadastro || !dtsPesquisa->isActive() || dtsPesquisa->isEmpty() ||
        dtsPesquisa->recNo() >= dtsPesquisa->recordCount())
        return;
    dtsPesquisa->next();
    cadastro->CarregarRegistroPesquisado();
    dts->open();
}

// --- duplicate merge ---------------------------------------------------------------------------------

T_DmModeloDatasetPesquisaExcluirDuplicado::T_DmModeloDatasetPesquisaExcluirDuplicado(
    QObject *parent, T_DmModeloConexao *conexao)
    : T_DmModeloDatasetPesquisa(parent, conexao)
{
    cmdExcluirDuplicado = new db::Command(dts->connection(), this);
    cmdExcluirDuplicado->setObjectName(QStringLiteral("cmdExcluirDuplicado"));
    // Allows 90 seconds, since the merge may update many tables.
    cmdExcluirDuplicado->setCommandTimeout(90);
}

void T_DmModeloDatasetPesquisaExcluirDuplicado::DataModuleCreate()
{
    // The base creation registers quick search, which RegistrarExclusaoDuplicado reads through
    // dtsPesquisaCampoID.
    T_DmModeloDatasetPesquisa::DataModuleCreate();
    m_registrado = false;
    if (auto *i = dynamic_cast<IExcluirDuplicado *>(this))
        i->ConfigurarExclusaoDuplicado();
    // The SQL Server prefix SET NOCOUNT ON is added only to non-empty text commands, so a stored
    // procedure name is left as it is.
    if (cmdExcluirDuplicado->commandType() == db::DataSet::CommandType::Text &&
        !cmdExcluirDuplicado->sql().isEmpty())
        cmdExcluirDuplicado->setSql(QStringLiteral("SET NOCOUNT ON ") + cmdExcluirDuplicado->sql());
}

void T_DmModeloDatasetPesquisaExcluirDuplicado::RegistrarExclusaoDuplicado(const QMetaObject *classeSelf,
                                                                           const QString &descricaoEntidade,
                                                                           db::Field *campoDS,
                                                                           TClasseForm classeForm)
{
    m_registrado = false;
    if (!dynamic_cast<IExcluirDuplicado *>(this))
        throw Exception(QStringLiteral("A classe ") + nomeClasse(this) +
                        QStringLiteral(" não implementa a interface IExcluirDuplicado."));
    if (!classeSelf)
        throw Exception(QStringLiteral("Atributo 'ClasseSelf' não definido."));
    if (descricaoEntidade.isEmpty())
        throw Exception(QStringLiteral("Atributo 'DescricaoEntidade' não definido."));
    // Without its own field, the quick search description field is used; dtsPesquisaCampoID raises
    // when quick search is not registered.
    db::Field *ds = campoDS ? campoDS : dtsPesquisaCampoDS();
    for (const db::Field *f : {dtsPesquisaCampoID(), ds}) {
        if (!dts->findField(f->name()))
            throw Exception(QStringLiteral("Campo '") + f->name() +
                            QStringLiteral("' não encontrado no dts."));
    }
    m_classeSelf = classeSelf;
    m_descricaoEntidade = descricaoEntidade;
    m_campoDS = ds;
    m_classeForm = classeForm;
    // Set last, so the cast of this to IExcluirDuplicado in ExcluirDuplicado cannot yield null.
    m_registrado = true;
}

TClasseForm T_DmModeloDatasetPesquisaExcluirDuplicado::ClasseFormExclusao() const
{
    return m_classeForm ? m_classeForm : ClasseFormExcluirDuplicadoPadrao;
}

void T_DmModeloDatasetPesquisaExcluirDuplicado::ExcluirDuplicado()
{
    // Pending edits block the merge and raise, while a closed or empty dts returns silently.
    if (dts->state() == db::DataSet::State::Insert)
        throw Exception(QStringLiteral("O registro está sendo inserido."));
    if (dts->state() == db::DataSet::State::Edit)
        throw Exception(QStringLiteral("O registro está sendo editado."));
    if (!dts->isActive() || dts->isEmpty())
        return;
    if (!m_registrado)
        throw Exception(QStringLiteral("Dados não válidos na criação do DataModule."));
    // The key of the record to remove is taken from the current row of dts before the window
    // opens.
    const int remover = dts->fieldByName(dtsPesquisaCampoID()->name())->asInteger();
    std::unique_ptr<QObject> janela = criarJanela(ClasseFormExclusao(), this);
    auto *form = dynamic_cast<IFormExcluirDuplicado *>(janela.get());
    if (!form)
        throw Exception(QStringLiteral("A classe ") + QString::fromLatin1(ClasseFormExclusao()->className()) +
                        QStringLiteral(" não é uma janela de exclusão de duplicados."));
    // Only a result of 1 confirms the merge; anything else cancels it with no change.
    if (form->Executar() != 1)
        return;
    const int receber = form->ChaveReceptora();
    // The chosen key is read first, and then the window is destroyed before the transfer runs.
    janela.reset();
    dynamic_cast<IExcluirDuplicado *>(this)->TransferirRegistro(remover, receber);
}

void T_DmModeloDatasetPesquisaExcluirDuplicado::ValidarEscolha(const QVariant &remover,
                                                               const QVariant &receber)
{
    if (!receber.isValid() || receber.isNull())
        throw Exception(QStringLiteral("Não foi selecionado o registro que receberá os dados."));
    // Compared as text, so 5 and "5" count as the same record.
    if (remover.toString() == receber.toString())
        throw Exception(QStringLiteral("Não é possível excluir pois os dois registros são iguais."));
}

QString T_DmModeloDatasetPesquisaExcluirDuplicado::TextoConfirmacao(const QString &descricaoRemover,
                                                                    const QString &descricaoReceber,
                                                                    const QString &chaveRemover)
{
    // Lines are separated by \r\n, and the user is asked to type back the key of the record being
    // removed.
    return QStringLiteral("Todas as informações vinculadas ao registro\r\n--> ") + descricaoRemover +
           QStringLiteral("\r\n\r\nserão alterados para pertencer ao registro\r\n--> ") + descricaoReceber +
           QStringLiteral(".\r\n\r\n\r\nPara confirmar, digite abaixo o código '") + chaveRemover +
           QStringLiteral("'.");
}

bool T_DmModeloDatasetPesquisaExcluirDuplicado::ConfirmacaoValida(const QString &digitado,
                                                                  const QString &chaveRemover)
{
    // An exact, case-sensitive match; surrounding blanks make it fail.
    return digitado == chaveRemover;
}

bool T_DmModeloDatasetPesquisaExcluirDuplicado::ExecutarTransferencia(const QString &parametroOld,
                                                                      int remover,
                                                                      const QString &parametroNew,
                                                                      int receber)
{
    db::Connection *c = Conexao()->Conexao;
    // Both keys are set as integers on the parameters named by the caller, and every parameter of
    // each name is set.
    DefinirParametro(cmdExcluirDuplicado->parameters(), parametroOld, remover, db::FieldType::Integer);
    DefinirParametro(cmdExcluirDuplicado->parameters(), parametroNew, receber, db::FieldType::Integer);
    try {
        // The command runs in its own transaction on the module's connection, so the merge is
        // applied whole or not at all.
        c->beginTransaction();
        cmdExcluirDuplicado->execute();
        c->commit();
    } catch (const std::exception &e) {
        // Rolls back only if the transaction is still open, and a failed rollback is ignored so
        // the original error is the one shown.
        if (c->inTransaction()) {
            try {
                c->rollback();
            } catch (...) {
            }
        }
        // Only std::exception is caught here, shown as an informational message that ends in
        // false; other exception types propagate to the caller.
        DialogService::mensagem(QString::fromUtf8(e.what()), QGuiApplication::applicationDisplayName(),
                                TipoMensagem::Informacao);
        return false;
    }
    return true;
}
