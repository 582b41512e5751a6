/*
 * Combo box bound to a field through a FieldLink. The link calls back to select the item that
 * matches the field, to make typing read-only when the value may not change, and to write the
 * choice back. An activated choice puts the dataset into edit and posts the record at once; an
 * editable combo posts on Enter or when it loses the focus. m_showing marks updates made by
 * showValue, so the activated and textEdited handlers ignore them.
 */
#include "widgets/DbComboBox.h"

#include "db/Field.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace widgets {

DbComboBox::DbComboBox(QWidget *parent) : QComboBox(parent), m_link(new FieldLink(this))
{
    init();
}

DbComboBox::DbComboBox(db::DataSource *source, const QString &fieldName, QWidget *parent)
    : QComboBox(parent), m_link(new FieldLink(this))
{
    init();
    bind(source, fieldName);
}

void DbComboBox::init()
{
    // Strong focus lets the box be reached by tab and by click, while wheelEvent keeps the wheel
    // from changing its value.
    setFocusPolicy(Qt::StrongFocus);
    m_link->onDataChange = [this] { showValue(); };
    m_link->onStateChange = [this] {
        // A line edit exists only when the combo is editable; its read-only state follows whether
        // the field may change.
        if (lineEdit())
            lineEdit()->setReadOnly(!m_link->canModify());
    };
    m_link->onWrite = [this] { write(); };
    // activated is emitted only for the user's choices, not for setCurrentIndex, so showing a
    // value never writes it.
    connect(this, &QComboBox::activated, this, &DbComboBox::chosen);
}

void DbComboBox::bind(db::DataSource *source, const QString &fieldName)
{
    m_link->setFieldName(fieldName);
    m_link->setDataSource(source);
}

void DbComboBox::setTypingAllowed(bool on)
{
    setEditable(on);
    if (on) {
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
            if (m_showing)
                return;
            // When the dataset cannot go into edit, the typed text is dropped by resetting the
            // link.
            if (!m_link->isEditing() && !m_link->edit()) {
                m_link->reset();
                return;
            }
            m_link->setModified();
        });
    }
    // The state is applied again because setEditable may have created a new line edit that is not
    // yet read-only.
    m_link->onStateChange();
    showValue();
}

QString DbComboBox::storedText(int index) const
{
    const QVariant data = itemData(index);
    return data.isValid() ? data.toString() : itemText(index);
}

void DbComboBox::showValue()
{
    m_showing = true;
    const db::Field *f = m_link->field();
    const QString value = f ? f->text() : QString();
    int found = -1;
    if (f && !f->isNull()) {
        for (int i = 0; i < count(); ++i) {
            // Case is ignored and the first matching item wins; a null field matches nothing.
            if (storedText(i).compare(value, Qt::CaseInsensitive) == 0) {
                found = i;
                break;
            }
        }
    }
    {
        const QSignalBlocker blocker(this);
        // Index -1 shows no choice when the value is no item.
        setCurrentIndex(found);
        if (isEditable())
            setEditText(found >= 0 ? itemText(found) : value);
    }
    m_showing = false;
}

void DbComboBox::write()
{
    db::Field *f = m_link->field();
    QString value;
    if (isEditable()) {
        // MatchFixedString ignores case, so typing "dinheiro" for the item added as ("Dinheiro",
        // "DIN") writes "DIN"; text that is no item is written as typed.
        const int index = findText(currentText(), Qt::MatchFixedString);
        value = index >= 0 ? storedText(index) : currentText();
    } else if (currentIndex() >= 0) {
        value = storedText(currentIndex());
    }
    // An empty choice clears the field to null unless the field has its own text handler, which
    // then receives the empty text.
    if (value.isEmpty() && !f->onSetText)
        f->clear();
    else
        f->setText(value);
}

void DbComboBox::chosen(int)
{
    if (m_showing)
        return;
    // Resetting puts the field's value back in the box, so the rejected choice does not stay
    // shown.
    if (!m_link->edit()) {
        m_link->reset();
        return;
    }
    m_link->setModified();
    try {
        m_link->updateRecord();
    } catch (...) {
        m_link->reset();
        reportError(this, std::current_exception());
    }
}

void DbComboBox::showPopup()
{
    if (!m_link->canModify())
        return;
    QComboBox::showPopup();
}

void DbComboBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_link->isModified()) {
        m_link->reset();
        event->accept();
        return;
    }
    // Enter posts an editable combo's typed text; on failure the key is consumed and the error
    // reported.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEditable()) {
        try {
            m_link->updateRecord();
        } catch (...) {
            event->accept();
            reportError(this, std::current_exception());
            return;
        }
    }
    // Keys that would change the choice need a value that may change.
    const bool moves = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ||
                       event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown ||
                       event->key() == Qt::Key_Home || event->key() == Qt::Key_End ||
                       (!isEditable() && !event->text().isEmpty() && event->text().at(0).isPrint());
    // In an editable combo any key with text counts as a change, not only the moving keys.
    if ((moves || (isEditable() && !event->text().isEmpty())) && !m_link->canModify()) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DbComboBox::wheelEvent(QWheelEvent *event)
{
    // The wheel scrolls the form, never the value.
    QWidget::wheelEvent(event);
}

void DbComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    // Losing the focus to the popup or to another window is not leaving the box, so nothing is
    // posted then.
    if (!isEditable() || event->reason() == Qt::PopupFocusReason ||
        event->reason() == Qt::ActiveWindowFocusReason)
        return;
    try {
        m_link->updateRecord();
    } catch (...) {
        // On a failed post the focus is taken back so the value can be corrected.
        setFocus();
        reportError(this, std::current_exception());
    }
}

} // namespace widgets
