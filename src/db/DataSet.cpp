#include "db/DataSet.h"

#include "Comum/Excecoes.h"
#include "db/DataSource.h"
#include "db/DatabaseError.h"
#include "db/FilterExpression.h"

#include <algorithm>

namespace db {

namespace {

struct SortKey
{
    int field;
    bool descending;
};

} // namespace

DataSet::DataSet(QObject *parent) : DataSet(nullptr, parent)
{}

DataSet::DataSet(Connection *connection, QObject *parent)
    : QObject(parent), m_statement(connection, QStringLiteral("O conjunto de dados não tem conexão."))
{}

DataSet::~DataSet()
{
    QObject::disconnect(m_masterLink);
}

void DataSet::call(const Handler &handler, DataSet &dataSet)
{
    if (handler)
        handler(dataSet);
}

// --- what to run ---------------------------------------------------------------------------------

qint64 DataSet::execute()
{
    qint64 rowsAffected = -1;
    m_statement.run(0, &rowsAffected);
    return rowsAffected;
}

// --- fields --------------------------------------------------------------------------------------

Field *DataSet::createField(const QString &name, FieldType type, int size, FieldKind kind, bool persistent)
{
    if (isActive() && persistent)
        throw Exception(
            QStringLiteral("Não é possível declarar o campo '%1' com o conjunto de dados aberto.").arg(name));
    if (findField(name))
        throw Exception(QStringLiteral("Campo '%1' declarado duas vezes.").arg(name));
    auto field = std::make_unique<Field>(this, name, type, size, kind);
    field->m_persistent = persistent;
    field->m_index = fieldCount();
    m_fields.push_back(std::move(field));
    return m_fields.back().get();
}

Field *DataSet::addField(const QString &name, FieldType type, int size)
{
    return createField(name, type, size, FieldKind::Data, true);
}

Field *DataSet::addCalculatedField(const QString &name, FieldType type, int size)
{
    return createField(name, type, size, FieldKind::Calculated, true);
}

QList<Field *> DataSet::fields() const
{
    QList<Field *> list;
    for (const auto &f : m_fields)
        list << f.get();
    return list;
}

Field *DataSet::findField(const QString &name) const
{
    const QString wanted = name.trimmed();
    for (const auto &f : m_fields) {
        if (f->name().compare(wanted, Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}

Field *DataSet::fieldByName(const QString &name) const
{
    Field *f = findField(name);
    if (!f)
        throw Exception(QStringLiteral("Campo '%1' não encontrado.").arg(name));
    return f;
}

void DataSet::bindFields(const ResultSet &rs, QVector<int> &columnOfField)
{
    const bool declared = std::any_of(m_fields.begin(), m_fields.end(), [](const auto &f) {
        return f->m_persistent && f->kind() == FieldKind::Data;
    });
    if (!declared) {
        // Fields made from the columns: kept when the columns are the same, so that pointers
        // held by widgets stay good across a re-open of the same text.
        bool same = true;
        int dataCount = 0;
        for (const auto &f : m_fields) {
            if (f->m_persistent)
                continue;
            if (dataCount >= rs.columns.size() || f->name() != rs.columns[dataCount].name ||
                f->dataType() != rs.columns[dataCount].type) {
                same = false;
                break;
            }
            ++dataCount;
        }
        if (!same || dataCount != rs.columns.size()) {
            std::vector<std::unique_ptr<Field>> kept;
            for (auto &f : m_fields) {
                if (f->m_persistent)
                    kept.push_back(std::move(f));
            }
            m_fields.clear();
            for (const ColumnInfo &c : rs.columns) {
                auto field = std::make_unique<Field>(
                    this, c.name, c.type, c.type == FieldType::Bcd ? c.scale : c.size, FieldKind::Data);
                field->setPrecision(c.precision);
                m_fields.push_back(std::move(field));
            }
            for (auto &f : kept)
                m_fields.push_back(std::move(f));
            for (size_t i = 0; i < m_fields.size(); ++i)
                m_fields[i]->m_index = static_cast<int>(i);
        }
    }
    columnOfField.fill(-1, fieldCount());
    for (const auto &f : m_fields) {
        if (f->kind() != FieldKind::Data)
            continue;
        const int column = rs.columnIndex(f->name());
        if (column < 0)
            throw Exception(QStringLiteral("Campo '%1' não encontrado.").arg(f->name()));
        columnOfField[f->index()] = column;
    }
}

// --- open and close ------------------------------------------------------------------------------

void DataSet::open()
{
    if (isActive())
        return;
    call(beforeOpen, *this);
    if (!connection())
        throw DatabaseError(QStringLiteral("O conjunto de dados não tem conexão."));
    if (m_master) {
        const QList<QVariant> values = masterValues();
        m_lastMasterValues = values;
    }
    const QList<ResultSet> sets = m_statement.run(m_maxRecords);
    if (sets.isEmpty())
        throw DatabaseError(QStringLiteral("O comando não retornou registros."));
    fill(sets.first());
}

void DataSet::open(const ResultSet &rs)
{
    if (isActive())
        close();
    call(beforeOpen, *this);
    fill(rs);
}

void DataSet::fill(const ResultSet &rs)
{
    QVector<int> columnOfField;
    bindFields(rs, columnOfField);

    m_rows.clear();
    m_view.clear();
    m_lastId = 0;
    const int count = fieldCount();
    m_rows.reserve(static_cast<size_t>(rs.rows.size()));
    for (const QVector<QVariant> &values : rs.rows) {
        auto row = std::make_unique<Row>();
        row->id = ++m_lastId;
        row->values.resize(count);
        for (int i = 0; i < count; ++i) {
            const int column = columnOfField[i];
            if (column < 0)
                continue;
            const QVariant &v = values.value(column);
            const Field *f = m_fields[static_cast<size_t>(i)].get();
            if (v.isValid() && !v.isNull() && f->dataType() != FieldType::Unknown)
                row->values[i] = convertValue(v, f->dataType());
            else
                row->values[i] = v;
        }
        row->original = row->values;
        m_rows.push_back(std::move(row));
    }
    m_state = State::Browse;
    m_modified = false;
    for (auto &row : m_rows)
        calculate(row.get());
    rebuildView(nullptr);
    m_cursor = m_view.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.isEmpty();
    call(afterOpen, *this);
    if (!m_view.isEmpty())
        call(afterScroll, *this);
    notifyState();
    notifyLayout();
    notifyScroll();
}

void DataSet::createDataSet()
{
    if (isActive())
        close();
    if (m_fields.empty())
        throw Exception(QStringLiteral("Não há campos declarados para criar o conjunto de dados."));
    call(beforeOpen, *this);
    m_rows.clear();
    m_view.clear();
    m_lastId = 0;
    m_state = State::Browse;
    m_modified = false;
    rebuildView(nullptr);
    call(afterOpen, *this);
    notifyState();
    notifyLayout();
    notifyScroll();
}

void DataSet::close()
{
    if (!isActive())
        return;
    call(beforeClose, *this);
    m_rows.clear();
    m_view.clear();
    m_cursor = -1;
    m_bof = m_eof = true;
    m_modified = false;
    m_editBackup.clear();
    m_state = State::Inactive;
    call(afterClose, *this);
    notifyState();
    notifyLayout();
    notifyScroll();
}

void DataSet::requery()
{
    close();
    open();
}

void DataSet::checkActive() const
{
    if (!isActive())
        throw Exception(QStringLiteral("Operação não permitida: o conjunto de dados está fechado."));
}

void DataSet::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    notifyState();
}

// --- rows and the view ---------------------------------------------------------------------------

DataSet::Row *DataSet::activeRow() const
{
    if (m_calcRow)
        return m_calcRow;
    if (m_filterRow)
        return m_filterRow;
    if (m_cursor < 0 || m_cursor >= m_view.size())
        return nullptr;
    return m_view[m_cursor];
}

void DataSet::calculate(Row *row)
{
    if (!onCalcFields)
        return;
    bool any = false;
    for (const auto &f : m_fields) {
        if (f->isCalculated()) {
            row->values[f->index()] = QVariant();
            any = true;
        }
    }
    if (!any)
        return;
    Row *previousCalc = m_calcRow;
    const State previous = m_state;
    m_calcRow = row;
    m_state = State::CalcFields;
    try {
        onCalcFields(*this);
    } catch (...) {
        m_calcRow = previousCalc;
        m_state = previous;
        throw;
    }
    m_calcRow = previousCalc;
    m_state = previous;
}

bool DataSet::accepts(Row *row)
{
    if (row->status == RecordStatus::Deleted)
        return false;
    if (!m_filtered || row->pendingInsert)
        return true;
    if (!m_filterExpr && !onFilterRecord)
        return true;
    Row *previous = m_filterRow;
    const State previousState = m_state;
    m_filterRow = row;
    m_state = State::Filter;
    bool ok = true;
    try {
        if (m_filterExpr)
            ok = m_filterExpr->matches([this](const QString &name) { return findField(name); });
        if (ok && onFilterRecord)
            ok = onFilterRecord(*this);
    } catch (...) {
        m_filterRow = previous;
        m_state = previousState;
        throw;
    }
    m_filterRow = previous;
    m_state = previousState;
    return ok;
}

void DataSet::rebuildView(Row *keepCurrent)
{
    m_view.clear();
    for (auto &row : m_rows) {
        if (accepts(row.get()))
            m_view << row.get();
    }
    const QStringList parts = m_sortText.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QList<SortKey> keys;
    for (const QString &part : parts) {
        const QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        QString name = words.first();
        if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
            name = name.mid(1, name.size() - 2);
        Field *f = fieldByName(name);
        const bool desc =
            words.size() > 1 && words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        keys << SortKey{f->index(), desc};
    }
    if (!keys.isEmpty()) {
        std::stable_sort(m_view.begin(), m_view.end(), [&keys](const Row *a, const Row *b) {
            for (const SortKey &k : keys) {
                const int c = compareValues(a->values[k.field], b->values[k.field]);
                if (c != 0)
                    return k.descending ? c > 0 : c < 0;
            }
            return false;
        });
    }
    int index = keepCurrent ? static_cast<int>(m_view.indexOf(keepCurrent)) : -1;
    if (index < 0)
        index = m_view.isEmpty() ? -1 : 0;
    m_cursor = index;
    m_bof = m_cursor <= 0;
    m_eof = m_view.isEmpty();
}

int DataSet::indexOfRow(qint64 id) const
{
    for (int i = 0; i < m_view.size(); ++i) {
        if (m_view[i]->id == id)
            return i;
    }
    return -1;
}

void DataSet::moveTo(int index)
{
    if (index == m_cursor) {
        m_bof = m_eof = false;
        return;
    }
    call(beforeScroll, *this);
    m_cursor = index;
    m_bof = m_eof = false;
    call(afterScroll, *this);
    notifyScroll();
}

// --- navigation ----------------------------------------------------------------------------------

void DataSet::first()
{
    checkActive();
    checkBrowseMode();
    if (m_view.isEmpty()) {
        m_bof = m_eof = true;
        return;
    }
    moveTo(0);
    m_bof = true;
}

void DataSet::last()
{
    checkActive();
    checkBrowseMode();
    if (m_view.isEmpty()) {
        m_bof = m_eof = true;
        return;
    }
    moveTo(static_cast<int>(m_view.size()) - 1);
    m_eof = true;
}

void DataSet::next()
{
    checkActive();
    checkBrowseMode();
    if (m_cursor + 1 < m_view.size()) {
        moveTo(m_cursor + 1);
    } else {
        m_eof = true;
    }
}

void DataSet::prior()
{
    checkActive();
    checkBrowseMode();
    if (m_cursor > 0) {
        moveTo(m_cursor - 1);
    } else {
        m_bof = true;
    }
}

bool DataSet::bof() const
{
    return m_view.isEmpty() || m_bof;
}

bool DataSet::eof() const
{
    return m_view.isEmpty() || m_eof;
}

void DataSet::setRecNo(int recNo)
{
    checkActive();
    if (recNo < 1 || recNo > m_view.size())
        return;
    checkBrowseMode();
    moveTo(recNo - 1);
}

// --- editing -------------------------------------------------------------------------------------

void DataSet::checkBrowseMode()
{
    if (!isEditing())
        return;
    if (m_modified)
        post();
    else
        cancel();
}

void DataSet::insert()
{
    newRow(false);
}

void DataSet::append()
{
    newRow(true);
}

void DataSet::newRow(bool atEnd)
{
    checkActive();
    checkBrowseMode();
    call(beforeInsert, *this);
    call(beforeScroll, *this);
    auto row = std::make_unique<Row>();
    row->id = ++m_lastId;
    row->values.resize(fieldCount());
    row->original.resize(fieldCount());
    row->status = RecordStatus::New;
    row->pendingInsert = true;
    Row *raw = row.get();
    m_rows.push_back(std::move(row));
    const int at = atEnd ? static_cast<int>(m_view.size()) : std::max(m_cursor, 0);
    m_view.insert(at, raw);
    m_cursor = at;
    m_bof = m_eof = false;
    m_modified = false;
    m_state = State::Insert;
    notifyLayout();
    notifyState();
    call(onNewRecord, *this);
    calculate(raw);
    call(afterInsert, *this);
    call(afterScroll, *this);
    notifyScroll();
}

void DataSet::edit()
{
    checkActive();
    if (isEditing())
        return;
    if (m_view.isEmpty()) {
        append();
        return;
    }
    call(beforeEdit, *this);
    m_editBackup = m_view[m_cursor]->values;
    m_modified = false;
    setState(State::Edit);
    call(afterEdit, *this);
}

void DataSet::post()
{
    checkActive();
    if (!isEditing())
        return;
    if (m_disableCount == 0)
        emit updateRecordRequested();
    call(beforePost, *this);
    Row *row = m_view[m_cursor];
    QString missing;
    for (const auto &f : m_fields) {
        if (f->isRequired() && f->kind() == FieldKind::Data && f->isNull())
            missing += QStringLiteral("O campo %1 não foi informado.\r\n").arg(f->displayLabel());
    }
    if (!missing.isEmpty())
        throw ECampoPreenchimentoInvalido(missing);
    if (m_state == State::Insert) {
        row->pendingInsert = false;
        row->status = RecordStatus::New;
    } else if (row->status == RecordStatus::Unmodified && row->values != m_editBackup) {
        row->status = RecordStatus::Modified;
    }
    m_editBackup.clear();
    m_modified = false;
    calculate(row);
    setState(State::Browse);
    call(afterPost, *this);
    notifyData(nullptr);
}

void DataSet::cancel()
{
    checkActive();
    if (!isEditing())
        return;
    call(beforeCancel, *this);
    Row *row = m_view[m_cursor];
    if (m_state == State::Insert) {
        m_view.removeAt(m_cursor);
        for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
            if (it->get() == row) {
                m_rows.erase(it);
                break;
            }
        }
        if (m_cursor >= m_view.size())
            m_cursor = static_cast<int>(m_view.size()) - 1;
        m_eof = m_view.isEmpty();
        m_bof = m_cursor <= 0;
        m_modified = false;
        setState(State::Browse);
        notifyLayout();
        call(afterCancel, *this);
        call(afterScroll, *this);
        notifyScroll();
        return;
    }
    row->values = m_editBackup;
    m_editBackup.clear();
    m_modified = false;
    setState(State::Browse);
    call(afterCancel, *this);
    notifyData(nullptr);
}

void DataSet::remove()
{
    checkActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_view.isEmpty())
        throw Exception(QStringLiteral("Operação não permitida: não há registro para excluir."));
    call(beforeDelete, *this);
    call(beforeScroll, *this);
    Row *row = m_view[m_cursor];
    if (m_state == State::Edit) {
        row->values = m_editBackup;
        m_editBackup.clear();
    }
    m_view.removeAt(m_cursor);
    if (row->status == RecordStatus::New) {
        for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
            if (it->get() == row) {
                m_rows.erase(it);
                break;
            }
        }
    } else {
        row->status = RecordStatus::Deleted;
    }
    if (m_cursor >= m_view.size())
        m_cursor = static_cast<int>(m_view.size()) - 1;
    m_bof = m_cursor <= 0;
    m_eof = m_view.isEmpty();
    m_modified = false;
    m_state = State::Browse;
    notifyState();
    notifyLayout();
    call(afterDelete, *this);
    call(afterScroll, *this);
    notifyScroll();
}

RecordStatus DataSet::recordStatus() const
{
    const Row *row = activeRow();
    return row ? row->status : RecordStatus::Unmodified;
}

void DataSet::setFieldValue(Field *field, const QVariant &value)
{
    if (m_state == State::CalcFields) {
        if (!field->isCalculated())
            throw Exception(QStringLiteral("O campo '%1' não pode ser modificado.").arg(field->name()));
        m_calcRow->values[field->index()] =
            value.isValid() && !value.isNull() && field->dataType() != FieldType::Unknown
                ? convertValue(value, field->dataType())
                : QVariant();
        return;
    }
    checkActive();
    if (field->isCalculated() || field->isReadOnly())
        throw Exception(QStringLiteral("O campo '%1' não pode ser modificado.").arg(field->name()));
    if (!isEditing())
        throw Exception(QStringLiteral("O conjunto de dados não está em modo de edição ou inserção."));
    QVariant converted =
        field->dataType() == FieldType::Unknown ? value : convertValue(value, field->dataType());
    if ((field->dataType() == FieldType::String) && field->size() > 0 &&
        converted.toString().size() > field->size())
        converted = converted.toString().left(field->size());
    Row *row = m_view[m_cursor];
    QVariant &slot = row->values[field->index()];
    const QVariant previous = slot;
    slot = converted;
    if (field->onValidate) {
        try {
            field->onValidate(*field);
        } catch (...) {
            slot = previous;
            throw;
        }
    }
    m_modified = true;
    calculate(row);
    if (field->onChange)
        field->onChange(*field);
    notifyData(field);
}

// --- bookmarks, locate ---------------------------------------------------------------------------

DataSet::Bookmark DataSet::bookmark() const
{
    const Row *row = m_cursor >= 0 && m_cursor < m_view.size() ? m_view[m_cursor] : nullptr;
    return row ? row->id : 0;
}

bool DataSet::bookmarkValid(Bookmark bookmark) const
{
    return bookmark > 0 && indexOfRow(bookmark) >= 0;
}

void DataSet::gotoBookmark(Bookmark bookmark)
{
    checkActive();
    const int index = indexOfRow(bookmark);
    if (index < 0)
        throw ERegistroNaoEncontrado(QStringLiteral("Registro não encontrado"));
    checkBrowseMode();
    moveTo(index);
}

namespace {

QVariantList valueList(const QVariant &values, int count)
{
    if (count == 1 && values.metaType().id() != QMetaType::QVariantList)
        return {values};
    return values.toList();
}

} // namespace

bool DataSet::rowMatches(const Row *row, const QList<Field *> &fields, const QVariantList &values,
                         LocateOptions options) const
{
    for (int i = 0; i < fields.size(); ++i) {
        const Field *f = fields[i];
        const QVariant &have = row->values[f->index()];
        const QVariant &want = values.value(i);
        const bool haveNull = !have.isValid() || have.isNull();
        const bool wantNull = !want.isValid() || want.isNull();
        if (haveNull || wantNull) {
            if (haveNull != wantNull)
                return false;
            continue;
        }
        if (isTextType(f->dataType()) || (options & PartialKey)) {
            const QString h = f->plainText(have);
            const QString w = want.toString();
            const Qt::CaseSensitivity cs =
                (options & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (options & PartialKey ? !h.startsWith(w, cs) : h.compare(w, cs) != 0)
                return false;
            continue;
        }
        QVariant converted;
        try {
            converted = convertValue(want, f->dataType());
        } catch (const Exception &) {
            return false;
        }
        if (compareValues(have, converted) != 0)
            return false;
    }
    return true;
}

bool DataSet::locate(const QString &fieldNames, const QVariant &values, LocateOptions options)
{
    checkActive();
    checkBrowseMode();
    QList<Field *> fields;
    for (const QString &name : fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        fields << fieldByName(name);
    const QVariantList wanted = valueList(values, static_cast<int>(fields.size()));
    for (int i = 0; i < m_view.size(); ++i) {
        if (rowMatches(m_view[i], fields, wanted, options)) {
            moveTo(i);
            return true;
        }
    }
    return false;
}

QVariant DataSet::lookup(const QString &keyFields, const QVariant &keyValues,
                         const QString &resultFields) const
{
    if (!isActive())
        return {};
    QList<Field *> fields;
    for (const QString &name : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        fields << fieldByName(name);
    const QVariantList wanted = valueList(keyValues, static_cast<int>(fields.size()));
    const QStringList results = resultFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const Row *row : m_view) {
        if (!rowMatches(row, fields, wanted, {}))
            continue;
        if (results.size() == 1)
            return row->values[fieldByName(results.first())->index()];
        QVariantList out;
        for (const QString &r : results)
            out << row->values[fieldByName(r)->index()];
        return out;
    }
    return {};
}

// --- local filter and sort -----------------------------------------------------------------------

void DataSet::setFilter(const QString &filter)
{
    std::unique_ptr<FilterExpression> expr;
    if (!filter.trimmed().isEmpty())
        expr = std::make_unique<FilterExpression>(filter);
    m_filterText = filter;
    m_filterExpr = std::move(expr);
    if (isActive() && m_filtered) {
        checkBrowseMode();
        rebuildView(nullptr);
        notifyLayout();
        notifyScroll();
    }
}

void DataSet::setFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    m_filtered = filtered;
    if (isActive()) {
        checkBrowseMode();
        rebuildView(nullptr);
        notifyLayout();
        notifyScroll();
    }
}

void DataSet::setSort(const QString &sort)
{
    const QString previous = m_sortText;
    m_sortText = sort;
    if (!isActive())
        return;
    checkBrowseMode();
    Row *current = activeRow();
    try {
        rebuildView(current);
    } catch (...) {
        m_sortText = previous;
        rebuildView(current);
        throw;
    }
    notifyLayout();
    notifyScroll();
}

// --- master-detail -------------------------------------------------------------------------------

DataSource *DataSet::masterSource() const
{
    return m_master;
}

void DataSet::setMasterSource(DataSource *master)
{
    QObject::disconnect(m_masterLink);
    m_master = master;
    m_lastMasterValues.clear();
    if (master)
        m_masterLink = connect(master, &DataSource::dataChanged, this, [this](Field *field) {
            if (!field)
                masterChanged();
        });
}

QList<QVariant> DataSet::masterValues() const
{
    QList<QVariant> values;
    DataSet *master = m_master ? m_master->dataSet() : nullptr;
    if (!master || !master->isActive())
        return values;
    for (Parameter &p : const_cast<Parameters &>(m_statement.parameters())) {
        Field *f = master->findField(p.name());
        if (!f)
            continue;
        const QVariant v = f->value();
        p.setValue(v);
        if (p.dataType() == FieldType::Unknown)
            p.setDataType(f->dataType());
        values << v;
    }
    return values;
}

void DataSet::masterChanged()
{
    if (!isActive() || !m_master)
        return;
    DataSet *master = m_master->dataSet();
    if (master && master->state() == State::Edit)
        return; // the master's own edits do not move the detail
    const QList<QVariant> before = m_lastMasterValues;
    const QList<QVariant> values = masterValues();
    bool same = values.size() == before.size();
    for (int i = 0; same && i < values.size(); ++i)
        same = compareValues(values[i], before[i]) == 0 &&
               (values[i].isNull() || !values[i].isValid()) == (before[i].isNull() || !before[i].isValid());
    if (same)
        return;
    close();
    open();
}

// --- cached updates ------------------------------------------------------------------------------

bool DataSet::updatesPending() const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [](const auto &r) {
        return !r->pendingInsert && r->status != RecordStatus::Unmodified;
    });
}

void DataSet::commitUpdates()
{
    checkActive();
    checkBrowseMode();
    Row *current = activeRow();
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                                [](const auto &r) { return r->status == RecordStatus::Deleted; }),
                 m_rows.end());
    for (auto &r : m_rows) {
        r->original = r->values;
        r->status = RecordStatus::Unmodified;
    }
    rebuildView(current);
    notifyLayout();
}

void DataSet::cancelUpdates()
{
    checkActive();
    if (isEditing())
        cancel();
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                                [](const auto &r) { return r->status == RecordStatus::New; }),
                 m_rows.end());
    for (auto &r : m_rows) {
        if (r->status != RecordStatus::Unmodified) {
            // Calculated values are kept apart from what the server gave.
            for (const auto &f : m_fields) {
                if (!f->isCalculated())
                    r->values[f->index()] = r->original[f->index()];
            }
            r->status = RecordStatus::Unmodified;
            calculate(r.get());
        }
    }
    rebuildView(nullptr);
    notifyLayout();
    notifyScroll();
}

// --- rows other than the current one -------------------------------------------------------------

QVariant DataSet::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= m_view.size() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    return m_view[row]->values[fieldIndex];
}

QString DataSet::displayTextAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= m_view.size() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    auto *self = const_cast<DataSet *>(this);
    Row *previous = self->m_filterRow;
    self->m_filterRow = m_view[row];
    QString text;
    try {
        text = field(fieldIndex)->displayText();
    } catch (...) {
        self->m_filterRow = previous;
        throw;
    }
    self->m_filterRow = previous;
    return text;
}

RecordStatus DataSet::statusAt(int row) const
{
    return row >= 0 && row < m_view.size() ? m_view[row]->status : RecordStatus::Unmodified;
}

DataSet::Bookmark DataSet::bookmarkAt(int row) const
{
    return row >= 0 && row < m_view.size() ? m_view[row]->id : 0;
}

// --- signals -------------------------------------------------------------------------------------

void DataSet::disableControls()
{
    ++m_disableCount;
}

void DataSet::enableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0) {
        emit stateChanged();
        emit layoutChanged();
        emit scrolled();
        emit dataChanged(nullptr);
    }
}

void DataSet::notifyLayout()
{
    if (m_disableCount == 0)
        emit layoutChanged();
}

void DataSet::notifyScroll()
{
    if (m_disableCount == 0) {
        emit scrolled();
        emit dataChanged(nullptr);
    }
}

void DataSet::notifyData(Field *field)
{
    if (m_disableCount == 0)
        emit dataChanged(field);
}

void DataSet::notifyState()
{
    if (m_disableCount == 0)
        emit stateChanged();
}

} // namespace db
