/*
 * Keeps one widget in step with one named field: setDataSource and setFieldName connect the
 * source's signals to dataChanged, stateChanged and updateRecord, which call the widget's
 * onDataChange, onStateChange and onWrite callbacks. m_modified marks a value typed but not yet
 * written, and m_writing keeps the link from reloading or writing again while onWrite runs. Errors
 * raised in widgets pass through one process-wide reporter.
 */
#include "widgets/FieldLink.h"

#include "db/Field.h"

namespace widgets {

namespace {
ErrorReporter &reporter()
{
    static ErrorReporter instance;
    return instance;
}
} // namespace

void setErrorReporter(ErrorReporter r)
{
    reporter() = std::move(r);
}

void reportError(QObject *sender, std::exception_ptr error)
{
    if (!reporter())
        std::rethrow_exception(error);
    reporter()(sender, error);
}

FieldLink::FieldLink(QObject *owner) : QObject(owner)
{}

void FieldLink::setDataSource(db::DataSource *source)
{
    if (m_source == source)
        return;
    // Connections to the old source are cut so it no longer drives this link.
    for (const auto &link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    m_source = source;
    m_modified = false;
    if (source) {
        m_links << connect(source, &db::DataSource::dataChanged, this, &FieldLink::dataChanged);
        m_links << connect(source, &db::DataSource::stateChanged, this, &FieldLink::stateChanged);
        m_links << connect(source, &db::DataSource::dataSetChanged, this, [this] { dataChanged(nullptr); });
        m_links << connect(source, &db::DataSource::updateData, this, &FieldLink::updateRecord);
        // Once the source is destroyed the QPointer is null, so field() returns nullptr and the
        // widget refreshes with nothing bound.
        m_links << connect(source, &QObject::destroyed, this, [this] {
            m_links.clear();
            stateChanged();
            dataChanged(nullptr);
        });
    }
    // State goes first, so the widget is made read-only or writable before the value is shown.
    stateChanged();
    dataChanged(nullptr);
}

void FieldLink::setFieldName(const QString &name)
{
    if (m_fieldName == name)
        return;
    m_fieldName = name;
    m_modified = false;
    stateChanged();
    dataChanged(nullptr);
}

db::DataSet *FieldLink::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

db::Field *FieldLink::field() const
{
    db::DataSet *ds = dataSet();
    if (!ds || !ds->isActive() || m_fieldName.isEmpty() || !m_source->isEnabled())
        return nullptr;
    return ds->findField(m_fieldName);
}

bool FieldLink::isEditing() const
{
    return m_source && m_source->isEnabled() && m_source->dataSet() && m_source->dataSet()->isEditing();
}

void FieldLink::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    stateChanged();
}

void FieldLink::setReadOnlyWhileBrowsing(bool on)
{
    m_readOnlyBrowsing = on;
    stateChanged();
}

bool FieldLink::canModify() const
{
    const db::Field *f = field();
    if (!f || m_readOnly || f->isReadOnly() || f->isCalculated())
        return false;
    if (isEditing())
        return true;
    // Outside edit, only a browsing source with autoEdit set lets typing start an edit.
    return !m_readOnlyBrowsing && m_source->autoEdit() && m_source->state() == db::DataSet::State::Browse;
}

bool FieldLink::edit()
{
    if (!canModify())
        return false;
    if (!isEditing())
        m_source->edit();
    // Reports whether edit mode was really reached, not merely requested.
    return isEditing();
}

void FieldLink::reset()
{
    m_modified = false;
    if (onDataChange)
        onDataChange();
}

void FieldLink::updateRecord()
{
    // Nothing typed or a write already running: nothing to do, which stops re-entry when onWrite
    // sets the field.
    if (!m_modified || m_writing)
        return;
    if (!field() || !isEditing()) {
        m_modified = false;
        return;
    }
    m_writing = true;
    try {
        if (onWrite)
            onWrite();
    } catch (...) {
        // On failure m_modified stays set, so the typed value remains pending for the next try.
        m_writing = false;
        throw;
    }
    m_writing = false;
    m_modified = false;
}

void FieldLink::dataChanged(db::Field *changed)
{
    // Changes caused by our own write must not reload the widget over the typed text.
    if (m_writing)
        return;
    // A null field means the whole record changed; otherwise only our field, compared
    // case-insensitively, counts.
    if (changed && changed->name().compare(m_fieldName, Qt::CaseInsensitive) != 0)
        return;
    m_modified = false;
    if (onDataChange)
        onDataChange();
}

void FieldLink::stateChanged()
{
    if (onStateChange)
        onStateChange();
}

} // namespace widgets
