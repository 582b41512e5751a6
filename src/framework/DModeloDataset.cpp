/*
 * The base data module: one dataset (dts) with its insert, update and delete commands, bound to a
 * T_DmModeloConexao. Criar runs DataModuleCreate once, which saves dts's SQL as a template. The
 * filter methods put text in place of its --FILTRO-- markers. Handlers installed on dts run the
 * matching command before each post or delete: they fill parameters from fields with the same name
 * (after a prefix is dropped) and copy output values back. In batch mode (GravacaoEmLote) the
 * writes are held back until AplicarLote sends them, and after writes AutoRefresh can reopen dts
 * and return to the same keys.
 */
#include "framework/DModeloDataset.h"

#include "Comum/PFuncoes.h"
#include "framework/DModeloConexao.h"

#include <QScopeGuard>

namespace {

const QString Placeholder = QStringLiteral("--FILTRO--");

bool temTexto(const db::Command *comando)
{
    // A command whose text is empty or only whitespace counts as absent, and every write path
    // skips it.
    return !comando->sql().trimmed().isEmpty();
}

// The name without the first occurrence of the prefix (letter case ignored).
QString semPrefixo(const QString &nome, const QString &prefixo)
{
    if (prefixo.isEmpty())
        return nome;
    // The prefix may sit anywhere, not only at the start: with prefix "P_OLD_", "P_OLD_Nome"
    // becomes "Nome", and a name without the prefix comes back unchanged.
    const qsizetype p = nome.indexOf(prefixo, 0, Qt::CaseInsensitive);
    if (p < 0)
        return nome;
    return nome.left(p) + nome.mid(p + prefixo.size());
}

bool entrada(const db::Parameter &p)
{
    return p.direction() == db::ParameterDirection::Input ||
           p.direction() == db::ParameterDirection::InputOutput;
}

bool saida(const db::Parameter &p)
{
    return p.direction() == db::ParameterDirection::Output ||
           p.direction() == db::ParameterDirection::InputOutput;
}

} // namespace

T_DmModeloDataset::T_DmModeloDataset(QObject *parent, T_DmModeloConexao *conexao)
    : QObject(parent), m_conexao(conexao ? conexao : T_DmModeloConexao::Padrao())
{
    db::Connection *c = m_conexao ? m_conexao->Conexao : nullptr;
    dts = new db::DataSet(c, this);
    dts->setObjectName(QStringLiteral("dts"));
    cmdInsert = new db::Command(c, this);
    cmdInsert->setObjectName(QStringLiteral("cmdInsert"));
    cmdUpdate = new db::Command(c, this);
    cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
    cmdDelete = new db::Command(c, this);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));

    // The events call virtual members through this, so a derived module can override any of them.
    dts->beforeOpen = [this](db::DataSet &d) { dtsBeforeOpen(d); };
    dts->afterOpen = [this](db::DataSet &d) { dtsAfterOpen(d); };
    dts->afterClose = [this](db::DataSet &d) { dtsAfterClose(d); };
    dts->beforeEdit = [this](db::DataSet &d) { dtsBeforeEdit(d); };
    dts->beforePost = [this](db::DataSet &d) { dtsBeforePost(d); };
    dts->afterPost = [this](db::DataSet &d) { dtsAfterPost(d); };
    dts->beforeDelete = [this](db::DataSet &d) { dtsBeforeDelete(d); };
    dts->afterDelete = [this](db::DataSet &d) { dtsAfterDelete(d); };
}

T_DmModeloDataset::~T_DmModeloDataset()
{
    // The handlers call virtual members that are gone by now.
    dts->beforeOpen = dts->afterOpen = dts->afterClose = nullptr;
    dts->beforeEdit = dts->beforePost = dts->afterPost = nullptr;
    dts->beforeDelete = dts->afterDelete = nullptr;
    // Deleting a null list does nothing, so a module that never ran Criar is destroyed without
    // error.
    delete m_sqlDataSets;
}

void T_DmModeloDataset::Criar()
{
    // Runs only once per object; later calls return at once.
    if (m_criado)
        return;
    if (objectName().isEmpty())
        setObjectName(QString::fromLatin1(metaObject()->className()).mid(1));
    DataModuleCreate();
    m_criado = true;
}

void T_DmModeloDataset::DataModuleCreate()
{
    // A class marked abstract may be created only if it is also marked concrete.
    if (dynamic_cast<IClasseAbstrata *>(this) && !dynamic_cast<IClasseConcreta *>(this))
        throw Exception(QStringLiteral("A classe ") + QString::fromLatin1(metaObject()->className()) +
                        QStringLiteral(" é abstrata e, por isso, não pode ser instanciada."));
    if (auto *i = dynamic_cast<IAutoRefreshOnPost *>(this))
        i->ConfigurarAutoRefreshOnPost();
    m_semRefresh = false;
    GravacaoEmLote = false;
    // Whatever SQL dts holds now becomes the template that every later Filtrar starts from.
    m_sqlModelo = dts->sql();
    if (m_sqlModelo.contains(QStringLiteral("**FILTRO**"), Qt::CaseInsensitive))
        throw Exception(QStringLiteral("Utilize --FILTRO--."));
    delete m_sqlDataSets;
    m_sqlDataSets = new TLista();
    // An empty filter leaves a space pair where each marker was and closes dts, so the module
    // starts closed.
    Filtrar(QString(), false);
}

// --- filters ---------------------------------------------------------------------------------------

QString T_DmModeloDataset::SubstituirFiltro(const QString &sql, const QString &filtro, bool todos)
{
    // The filter is padded with a space on each side so it cannot join the words around it. "WHERE
    // 1=1 --FILTRO--" with "AND x=1" becomes "WHERE 1=1  AND x=1 ".
    const QString troca = QLatin1Char(' ') + filtro + QLatin1Char(' ');
    if (todos)
        return QString(sql).replace(Placeholder, troca, Qt::CaseInsensitive);
    const qsizetype p = sql.indexOf(Placeholder, 0, Qt::CaseInsensitive);
    if (p < 0)
        return sql;
    return sql.left(p) + troca + sql.mid(p + Placeholder.size());
}

QString T_DmModeloDataset::RemoverPrimeiroFiltro(const QString &sql)
{
    const qsizetype p = sql.indexOf(Placeholder, 0, Qt::CaseInsensitive);
    if (p < 0)
        return sql;
    return sql.left(p) + sql.mid(p + Placeholder.size());
}

void T_DmModeloDataset::Filtrar(const QString &filtro, bool semRefresh)
{
    dts->close();
    // Starting from the saved template, not from the current text, means each call replaces the
    // previous filter instead of adding to it.
    dts->setSql(SubstituirFiltro(m_sqlModelo, filtro, true));
    m_semRefresh = semRefresh;
}

void T_DmModeloDataset::FiltrarDataSet(db::DataSet *dataSet, const QString &filtro)
{
    if (!m_sqlDataSets)
        m_sqlDataSets = new TLista();
    QString nome = dataSet->objectName();
    // A dataset without a name is keyed by its address written in hex, which is unique while the
    // dataset lives.
    if (nome.isEmpty())
        nome = QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(dataSet), 16);
    // Only the first call records the SQL, so later calls filter the original text and never a
    // text already filtered.
    if (m_sqlDataSets->Indice(nome) < 0)
        m_sqlDataSets->Adicionar(nome, dataSet->sql());
    dataSet->close();
    dataSet->setSql(SubstituirFiltro(m_sqlDataSets->Valor(nome).toString(), filtro, true));
}

void T_DmModeloDataset::Atualizar()
{
    AtualizarDataSet(dts);
}

void T_DmModeloDataset::AtualizarDataSet(db::DataSet *dataSet)
{
    // A bookmark of 0 stands for no position; one that no longer exists after the reopen is
    // ignored, so the cursor stays on the first row.
    const db::DataSet::Bookmark marca = dataSet->isActive() ? dataSet->bookmark() : 0;
    dataSet->close();
    dataSet->open();
    if (marca != 0 && dataSet->bookmarkValid(marca))
        dataSet->gotoBookmark(marca);
}

void T_DmModeloDataset::DefinirParametro(db::Parameters &parametros, const QString &nome,
                                         const QVariant &valor, db::FieldType tipo)
{
    // Every parameter with exactly that name, case included, gets the type and the value; when no
    // name matches, nothing changes.
    for (db::Parameter &p : parametros) {
        if (p.name() == nome) {
            p.setDataType(tipo);
            p.setValue(valor);
        }
    }
}

void T_DmModeloDataset::DefinirParametroDts(const QString &nome, db::FieldType tipo, const QVariant &valor)
{
    DefinirParametro(dts->parameters(), nome, valor, tipo);
}

Money T_DmModeloDataset::Totalizar(int modo, const QString &campo, const CondicaoTotal &condicao,
                                   const QVariant &dados)
{
    Money total;
    if (!dts->isActive())
        return total;
    dts->disableControls();
    const db::DataSet::Bookmark marca = dts->bookmark();
    auto restaurar = qScopeGuard([this, marca] {
        if (marca != 0 && dts->bookmarkValid(marca))
            dts->gotoBookmark(marca);
        dts->enableControls();
    });
    // Mode 1 sums the named field as money; any other mode counts the rows that meet the
    // condition, adding 1 for each.
    db::Field *f = modo == 1 ? dts->fieldByName(campo) : nullptr;
    // The scope guard above restores the position and enables controls again even if the condition
    // throws during this loop.
    for (dts->first(); !dts->eof(); dts->next()) {
        if (condicao && !condicao(*dts, dados))
            continue;
        total += f ? f->asMoney() : Money::fromInt(1);
    }
    return total;
}

// --- events of dts ---------------------------------------------------------------------------------

void T_DmModeloDataset::dtsBeforeOpen(db::DataSet &dataSet)
{
    m_registrosExcluidos.clear();
    // Drops the first placeholder still in the text, such as one set directly on dts without
    // Filtrar, before the query goes to the server.
    dataSet.setSql(RemoverPrimeiroFiltro(dataSet.sql()));
}

void T_DmModeloDataset::dtsAfterOpen(db::DataSet &dataSet)
{
    if (OnAbrirFechar)
        OnAbrirFechar(dataSet);
}

void T_DmModeloDataset::dtsAfterClose(db::DataSet &dataSet)
{
    if (OnAbrirFechar)
        OnAbrirFechar(dataSet);
}

void T_DmModeloDataset::derivarParametros(db::Command *comando)
{
    // Parameters are read from the server only while the list is empty; later calls reuse them,
    // together with the values they keep.
    if (comando->parameters().isEmpty())
        comando->refreshParameters();
}

void T_DmModeloDataset::dtsBeforeEdit(db::DataSet &)
{
    // The values from before the edit go into the OLD_ parameters now; later fills leave them.
    for (db::Command *c : {cmdInsert, cmdUpdate}) {
        if (!temTexto(c))
            continue;
        derivarParametros(c);
        // Both prefixes are filled, so a command may name old values either "P_OLD_Nome" or
        // "OLD_Nome".
        PreencherParametros(c->parameters(), QStringLiteral("P_OLD_"));
        PreencherParametros(c->parameters(), QStringLiteral("OLD_"));
    }
}

void T_DmModeloDataset::verificarObrigatorios()
{
    QString linhas;
    for (db::Field *f : dts->fields()) {
        // A required field that is null or shows empty text fails; all such fields are collected,
        // so one exception lists every one of them.
        if (f->isRequired() && (f->isNull() || f->text().isEmpty()))
            linhas +=
                QStringLiteral("O campo ") + f->displayLabel() + QStringLiteral(" não foi informado.\r\n");
    }
    if (!linhas.isEmpty())
        throw ECampoPreenchimentoInvalido(linhas);
}

void T_DmModeloDataset::dtsBeforePost(db::DataSet &dataSet)
{
    // Set by AplicarLote while it stores values that came back from the server: the post must not
    // write again or check again.
    if (m_gravacaoInterna)
        return;
    verificarObrigatorios();
    if (dataSet.state() == db::DataSet::State::Insert)
        ExecutarGravacao(cmdInsert);
    else
        ExecutarGravacao(cmdUpdate);
}

void T_DmModeloDataset::dtsAfterPost(db::DataSet &)
{
    if (!m_gravacaoInterna)
        AutoRefresh();
}

void T_DmModeloDataset::dtsBeforeDelete(db::DataSet &dataSet)
{
    // In batch mode the row's field names and values are kept and sent by AplicarLote, and the
    // delete goes on locally at once.
    if (GravacaoEmLote) {
        TRegistro registro;
        for (db::Field *f : dataSet.fields())
            registro.append({f->name(), f->value()});
        m_registrosExcluidos.append(registro);
        return;
    }
    ExecutarGravacao(cmdDelete);
}

void T_DmModeloDataset::dtsAfterDelete(db::DataSet &)
{
    AutoRefresh();
}

// --- parameters and writes -------------------------------------------------------------------------

db::Field *T_DmModeloDataset::campoExato(const QString &nome) const
{
    // Matching compares the first 99 characters exactly, letter case included; the first field
    // that matches wins.
    const QString chave = nome.left(99);
    for (db::Field *f : dts->fields()) {
        if (f->name().left(99) == chave)
            return f;
    }
    return nullptr;
}

void T_DmModeloDataset::PreencherParametros(db::Parameters &parametros, const QString &prefixo,
                                            bool valoresAntigos)
{
    if (parametros.isEmpty())
        return;
    const bool editando = dts->isEditing();
    for (db::Parameter &p : parametros) {
        db::Field *f = campoExato(semPrefixo(p.name(), prefixo));
        if (!f)
            continue;
        p.setDataType(f->dataType());
        p.setSize(16);
        // The check runs only while dts is editing, so a value read from the server is never
        // changed while browsing.
        if (f->dataType() == db::FieldType::Bcd && !f->isReadOnly() && !f->isNull() && editando) {
            // Money goes to the server cut, never rounded, to the field's decimals.
            const int casas = qBound(0, f->size(), Money::Decimals);
            const Money cortado = f->asMoney().truncated(casas);
            if (cortado != f->asMoney())
                f->setValue(QVariant::fromValue(cortado));
        }
        // Output-only parameters are typed and sized above but not given a value.
        if (entrada(p))
            p.setValue(valoresAntigos ? f->oldValue() : f->value());
    }
}

QString T_DmModeloDataset::ExpandirNextId(const QString &sql)
{
    static const QString Macro = QStringLiteral("NEXTID(");
    QString texto = sql;
    qsizetype p;
    // The search is done on an upper-case copy, so "nextid(" is found too. Each pass replaces the
    // macro it found, and the loop ends when none is left.
    while ((p = texto.toUpper().indexOf(Macro)) >= 0) {
        const qsizetype virgula = texto.indexOf(QLatin1Char(','), p);
        const qsizetype fecha = virgula < 0 ? -1 : texto.indexOf(QLatin1Char(')'), virgula);
        if (virgula < 0 || fecha < 0)
            throw Exception(QStringLiteral("Macro NextId incompleta: ") + texto.mid(p, 40));
        const QString campo = texto.mid(p + Macro.size(), virgula - p - Macro.size());
        const QString tabela = texto.mid(virgula + 1, fecha - virgula - 1);
        // The macro's length is 9 characters plus the two names: "NEXTID(", "," and ")".
        // "NEXTID(Id,Cliente)" gives campo "Id", tabela "Cliente" and 2 + 7 + 9 = 18 characters.
        const QString macro = texto.mid(p, campo.size() + tabela.size() + 9);
        texto.replace(macro,
                      QStringLiteral("( SELECT ISNULL(MAX(") + campo + QStringLiteral("),0)+1 FROM ") +
                          tabela + QStringLiteral(")"),
                      Qt::CaseInsensitive);
        // Only the last macro found is remembered; it is the one whose new value is read back
        // after the command runs.
        m_nextIdCampo = campo;
        m_nextIdTabela = tabela;
    }
    return texto;
}

void T_DmModeloDataset::ExecutarGravacao(db::Command *comando, bool forcado)
{
    if (!temTexto(comando))
        return;
    // In batch mode, ordinary posts and deletes send nothing; only AplicarLote passes forcado to
    // write.
    if (GravacaoEmLote && !forcado)
        return;
    const QString textoOriginal = comando->sql();
    // The guard puts the macro text back after the run, whether it succeeds or throws, so the next
    // write expands it again.
    auto restaurar = qScopeGuard([comando, &textoOriginal] { comando->setSql(textoOriginal); });

    derivarParametros(comando);
    m_nextIdCampo.clear();
    m_nextIdTabela.clear();
    const QString expandido = ExpandirNextId(textoOriginal);
    const bool comMacro = !m_nextIdCampo.isEmpty();
    if (expandido != textoOriginal)
        comando->setSql(expandido);

    // Each parameter is matched under three names: as it stands, without "P_" and without "@".
    PreencherParametros(comando->parameters(), QString());
    PreencherParametros(comando->parameters(), QStringLiteral("P_"));
    PreencherParametros(comando->parameters(), QStringLiteral("@"));

    db::Connection *conexao = m_conexao->Conexao;
    // With a macro, one transaction covers both the write and the read of MAX, so the new key is
    // read before any other session can commit its own.
    const bool iniciou = comMacro && !conexao->inTransaction();
    if (iniciou)
        conexao->beginTransaction();
    try {
        m_conexao->ExecutarComando(*comando);
        if (comMacro) {
            // The new key is the highest of the table, read inside the same transaction.
            const QVariant novo =
                conexao->queryValue(QStringLiteral("SELECT NextId = MAX(ISNULL(") + m_nextIdCampo +
                                    QStringLiteral(",0)) FROM ") + m_nextIdTabela);
            if (db::Field *f = dts->findField(m_nextIdCampo.trimmed())) {
                dts->edit();
                f->setValue(novo.isValid() && !novo.isNull() ? QVariant(novo.toInt()) : QVariant());
            }
        }
        if (iniciou)
            conexao->commit();
    } catch (...) {
        // ExecutarComando may already have rolled the transaction back on failure, so rollback is
        // tried only if one is still open.
        if (iniciou && conexao->inTransaction()) {
            try {
                conexao->rollback();
            } catch (...) {
            }
        }
        throw;
    }

    for (const db::Parameter &p : comando->parameters()) {
        if (!saida(p))
            continue;
        db::Field *f = dts->findField(p.name());
        if (!f)
            f = dts->findField(semPrefixo(p.name(), QStringLiteral("P_")));
        if (!f)
            f = dts->findField(semPrefixo(p.name(), QStringLiteral("@")));
        // Output values reach only fields that are neither read-only nor calculated; dts->edit()
        // puts the record in edit mode, so the caller has to post it.
        if (f && !f->isReadOnly() && !f->isCalculated()) {
            dts->edit();
            f->setValue(p.value());
        }
    }
}

void T_DmModeloDataset::AplicarLote()
{
    if (!dts->isActive())
        return;
    // A record still being edited is posted first, so its change is part of the batch.
    dts->checkBrowseMode();
    for (dts->first(); !dts->eof(); dts->next()) {
        const db::RecordStatus status = dts->recordStatus();
        if (status == db::RecordStatus::New && temTexto(cmdInsert)) {
            ExecutarGravacao(cmdInsert, true);
            // Editing here means ExecutarGravacao wrote a new key or an output value into the
            // record.
            if (dts->isEditing()) {
                // A key or an output value came back: keep it in the record without writing again.
                m_gravacaoInterna = true;
                auto fim = qScopeGuard([this] { m_gravacaoInterna = false; });
                dts->post();
            }
        } else if (status == db::RecordStatus::Modified && temTexto(cmdUpdate)) {
            derivarParametros(cmdUpdate);
            // Old values go to the OLD_ parameters first; the second fill matches plain field
            // names, which leaves the OLD_ ones as they are.
            PreencherParametros(cmdUpdate->parameters(), QStringLiteral("OLD_"), true);
            PreencherParametros(cmdUpdate->parameters(), QString());
            m_conexao->ExecutarComando(*cmdUpdate);
        }
    }
    for (const TRegistro &registro : std::as_const(m_registrosExcluidos)) {
        if (!temTexto(cmdDelete))
            break;
        derivarParametros(cmdDelete);
        for (const TCampo &campo : registro) {
            for (db::Parameter &p : cmdDelete->parameters()) {
                // A snapshot field fills the parameter with the same name and the one with "OLD_"
                // put in front, so either naming works for the delete.
                if (p.name() == campo.Nome || p.name() == QStringLiteral("OLD_") + campo.Nome)
                    p.setValue(campo.Valor);
            }
        }
        m_conexao->ExecutarComando(*cmdDelete);
    }
    // Runs only once every write has succeeded; an exception above leaves the batch pending, so it
    // can be sent again.
    assentarLote();
}

void T_DmModeloDataset::assentarLote()
{
    // Sent changes are pending no more once they are on the server: at once without a transaction,
    // at the commit of the caller's transaction otherwise; a rollback keeps them to be sent again.
    auto assentar = [this] {
        if (dts->isActive() && !dts->isEditing())
            dts->commitUpdates();
        m_registrosExcluidos.clear();
    };
    db::Connection *conexao = m_conexao->Conexao;
    if (!conexao->inTransaction()) {
        assentar();
        return;
    }
    // Links left by an earlier batch in the same transaction are dropped first, so one commit
    // settles the batch only once.
    for (const QMetaObject::Connection &l : std::as_const(m_ligacoesLote))
        disconnect(l);
    auto fim = [this] {
        for (const QMetaObject::Connection &l : std::as_const(m_ligacoesLote))
            disconnect(l);
        m_ligacoesLote.clear();
    };
    m_ligacoesLote = {connect(conexao, &db::Connection::committed, this,
                              [assentar, fim] {
                                  fim();
                                  assentar();
                              }),
                      connect(conexao, &db::Connection::rolledBack, this, fim)};
}

// --- automatic refresh -----------------------------------------------------------------------------

void T_DmModeloDataset::AtivarAutoRefreshOnPost()
{
    if (!dynamic_cast<IAutoRefreshOnPost *>(this))
        throw Exception(QStringLiteral("Para usar o recurso AutoRefreshOnPost, a classe ") + objectName() +
                        QStringLiteral(" deve implementar a inteface IAutoRefreshOnPost."));
    m_autoRefresh = true;
}

void T_DmModeloDataset::DesativarAutoRefreshOnPost()
{
    if (!dynamic_cast<IAutoRefreshOnPost *>(this))
        throw Exception(QStringLiteral("Para usar o recurso AutoRefreshOnPost, a classe ") + objectName() +
                        QStringLiteral(" deve implementar a inteface IAutoRefreshOnPost."));
    m_autoRefresh = false;
}

void T_DmModeloDataset::DefinirCamposChave(const QString &campos)
{
    m_camposChave.clear();
    // "Id; Codigo;" gives the keys "Id" and "Codigo": empty and whitespace-only entries are
    // skipped, and each name is trimmed.
    for (const QString &c : campos.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!c.trimmed().isEmpty())
            m_camposChave.append(c.trimmed());
    }
    m_valoresChave = QVariantList(m_camposChave.size());
    // Naming key fields turns the automatic refresh on; an empty list leaves the flag as it was.
    if (!m_camposChave.isEmpty())
        m_autoRefresh = true;
}

void T_DmModeloDataset::AutoRefresh()
{
    // A refresh needs four things: the interface, the flag, no pending semRefresh from Filtrar,
    // and at least one key field.
    if (!dynamic_cast<IAutoRefreshOnPost *>(this) || !m_autoRefresh || m_semRefresh ||
        m_camposChave.isEmpty())
        return;
    if (!dts->isActive())
        return;
    for (int i = 0; i < m_camposChave.size(); ++i)
        m_valoresChave[i] = dts->isEmpty() ? QVariant() : dts->fieldByName(m_camposChave.at(i))->value();
    dts->close();
    dts->open();
    // A single key is located by its own value; several keys go as one ';'-joined name list with a
    // list of values.
    if (m_camposChave.size() == 1)
        dts->locate(m_camposChave.first(), m_valoresChave.first());
    else
        dts->locate(m_camposChave.join(QLatin1Char(';')), m_valoresChave);
}

// --- times of day ----------------------------------------------------------------------------------

QString T_DmModeloDataset::CampoHoraGetText(const db::Field &campo, bool)
{
    if (campo.isNull())
        return QString();
    // The field keeps a count of minutes; MinutosParaHora turns that count into the text shown,
    // and a null field shows empty text.
    return MinutosParaHora(campo.asInteger());
}

void T_DmModeloDataset::CampoHoraSetText(db::Field &campo, const QString &texto)
{
    // Minutes of 60 or more end the edit silently.
    campo.setValue(HoraParaMinutos(texto));
}

void T_DmModeloDataset::DefinirCampoHora(db::Field *campo)
{
    // Both handlers are static members, so the field can call them without any module object
    // behind it.
    campo->onGetText = &T_DmModeloDataset::CampoHoraGetText;
    campo->onSetText = &T_DmModeloDataset::CampoHoraSetText;
}
