/*
 * Binds a plain-text editor to one field through a FieldLink whose callbacks do the work: the data
 * callback reloads the text, the state callback sets read-only from canModify, and the write
 * callback stores the text into the field. Key presses, pastes and drops first ask the link to
 * edit, and textChanged then marks the link modified and cuts the text to the field size. The
 * pending text is written on focus loss, and m_showing tells programmatic loads apart from user
 * edits.
 */
#include "widgets/DbMemo.h"

#include "db/Field.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTextBlock>

namespace widgets {

DbMemo::DbMemo(QWidget *parent) : QPlainTextEdit(parent), m_link(new FieldLink(this))
{
    init();
}

DbMemo::DbMemo(db::DataSource *source, const QString &fieldName, QWidget *parent)
    : QPlainTextEdit(parent), m_link(new FieldLink(this))
{
    // init runs before bind because setting the source fires the state and data callbacks at once;
    // without them set, the first value and read-only state would not be shown.
    init();
    bind(source, fieldName);
}

void DbMemo::init()
{
    setTabChangesFocus(true);
    m_link->onDataChange = [this] { showValue(); };
    m_link->onStateChange = [this] { setReadOnly(!m_link->canModify()); };
    m_link->onWrite = [this] {
        db::Field *f = m_link->field();
        const QString text = toPlainText();
        // Empty text clears the field, unless the field has an onSetText handler, which then
        // receives the empty text through setText.
        if (text.isEmpty() && !f->onSetText)
            f->clear();
        else
            f->setText(text);
    };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // Skips changes made by showValue or limitLength, so loading a value never starts an edit.
        if (m_showing)
            return;
        if (!m_link->isEditing() && !m_link->edit()) {
            // The dataset could not enter edit, so reloading the field's value undoes the change.
            m_link->reset();
            return;
        }
        limitLength();
        m_link->setModified();
    });
    setReadOnly(true);
}

void DbMemo::bind(db::DataSource *source, const QString &fieldName)
{
    m_link->setFieldName(fieldName);
    m_link->setDataSource(source);
}

int DbMemo::maxLength() const
{
    const db::Field *f = m_link->field();
    return f && f->dataType() == db::FieldType::String && f->size() > 0 ? f->size() : 0;
}

void DbMemo::limitLength()
{
    const int max = maxLength();
    if (max <= 0 || toPlainText().size() <= max)
        return;
    m_showing = true;
    QTextCursor cursor = textCursor();
    // Example: max 10, a paste leaves 12 characters with the cursor at 12; the text is cut to 10
    // and the cursor lands at 10.
    const int position = qMin(cursor.position(), max);
    setPlainText(toPlainText().left(max));
    cursor = textCursor();
    cursor.setPosition(position);
    setTextCursor(cursor);
    m_showing = false;
}

void DbMemo::showValue()
{
    m_showing = true;
    const db::Field *f = m_link->field();
    const QString text = !f ? QString() : (f->onGetText ? f->text() : f->asString());
    if (text != toPlainText())
        setPlainText(text);
    m_showing = false;
}

void DbMemo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_link->isModified()) {
            m_link->reset();
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // Keys that would change the text: paste, cut, deletion, line breaks and printable characters
    // typed without Ctrl or Meta.
    const bool changes = event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
                         event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete ||
                         event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                         (!event->text().isEmpty() && event->text().at(0).isPrint() &&
                          !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)));
    if (changes && !m_link->edit()) {
        event->accept();
        return;
    }
    const int max = maxLength();
    // At the limit, new characters are refused unless a selection will be replaced; Backspace and
    // Delete still shorten the text.
    if (changes && max > 0 && !event->text().isEmpty() && !textCursor().hasSelection() &&
        toPlainText().size() >= max && event->key() != Qt::Key_Backspace && event->key() != Qt::Key_Delete) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DbMemo::insertFromMimeData(const QMimeData *source)
{
    if (!m_link->edit())
        return;
    QPlainTextEdit::insertFromMimeData(source);
}

void DbMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    try {
        m_link->updateRecord();
    } catch (...) {
        // A refused write keeps the user in the memo with the text still pending.
        setFocus();
        reportError(this, std::current_exception());
    }
}

} // namespace widgets
