/*
 * Check box bound to a field through a FieldLink: the link calls back to show the field, to follow
 * the dataset's state and to write the box into the field. A click goes through nextCheckState,
 * which puts the dataset into edit, flips the box, marks the link modified and posts the change to
 * the record at once. A failed post resets the link and reports the error.
 */
#include "widgets/DbCheckBox.h"

#include "db/Field.h"

namespace widgets {

namespace {
// Comparison ignores case; a trailing ";" adds an empty entry, which matches an empty field text.
bool matches(const QString &values, const QString &text)
{
    const QStringList list = values.split(QLatin1Char(';'));
    for (const QString &v : list) {
        if (v.compare(text, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
} // namespace

DbCheckBox::DbCheckBox(QWidget *parent) : QCheckBox(parent), m_link(new FieldLink(this))
{
    init();
}

DbCheckBox::DbCheckBox(const QString &text, db::DataSource *source, const QString &fieldName, QWidget *parent)
    : QCheckBox(text, parent), m_link(new FieldLink(this))
{
    init();
    bind(source, fieldName);
}

void DbCheckBox::init()
{
    m_link->onDataChange = [this] { showValue(); };
    // The box is enabled only while the link is active, and it starts disabled until the link
    // reports that state.
    m_link->onStateChange = [this] { setEnabled(m_link->isActive()); };
    m_link->onWrite = [this] { write(); };
    setEnabled(false);
}

void DbCheckBox::bind(db::DataSource *source, const QString &fieldName)
{
    m_link->setFieldName(fieldName);
    m_link->setDataSource(source);
}

void DbCheckBox::setValueChecked(const QString &values)
{
    m_checked = values;
    showValue();
}

void DbCheckBox::setValueUnchecked(const QString &values)
{
    m_unchecked = values;
    showValue();
}

// True only for a Boolean field whose value lists are still "True" and "False" in any case; then
// the field is read and written as a boolean instead of as text.
bool DbCheckBox::plainBoolean() const
{
    const db::Field *f = m_link->field();
    return f && f->dataType() == db::FieldType::Boolean &&
           m_checked.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 &&
           m_unchecked.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0;
}

void DbCheckBox::showValue()
{
    const db::Field *f = m_link->field();
    bool on = false;
    // A null field, or no field at all, shows unchecked.
    if (f && !f->isNull())
        on = plainBoolean() ? f->asBoolean() : matches(m_checked, f->text());
    // Blocking signals keeps the shown value from emitting toggled or stateChanged as if the user
    // had clicked.
    const QSignalBlocker blocker(this);
    setChecked(on);
}

void DbCheckBox::write()
{
    db::Field *f = m_link->field();
    if (plainBoolean()) {
        f->setValue(isChecked());
        return;
    }
    const QString values = isChecked() ? m_checked : m_unchecked;
    // Only the first entry is written: with "S;s" a checked box stores "S".
    f->setText(values.section(QLatin1Char(';'), 0, 0));
}

void DbCheckBox::nextCheckState()
{
    // When the dataset cannot go into edit the box does not flip.
    if (!m_link->edit())
        return;
    QCheckBox::nextCheckState();
    m_link->setModified();
    try {
        m_link->updateRecord();
    } catch (...) {
        m_link->reset();
        reportError(this, std::current_exception());
    }
}

} // namespace widgets
