/*
 * Line edits bound to a field. DbEdit shows the field formatted while it is idle and shows its raw
 * text while it has the focus and may change; it filters numeric typing with a validator and
 * writes back through its FieldLink on Enter or on leaving the box. A key that would change the
 * text first puts the dataset into edit, and Escape drops the change. DbMaskEdit adds an input
 * mask and turns the masked display into the value to store, with or without the mask's literals.
 * displayTextOf gives the idle text for a field.
 */
#include "widgets/DbEdit.h"

#include "Comum/Formatacao.h"
#include "db/Field.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

namespace widgets {

// The field's own display text is used when it has a getText handler, has no display format, is
// null, or is of a text-like type; the remaining types are formatted by FormatarValor with the
// field's display format.
QString displayTextOf(const db::Field *field)
{
    if (!field)
        return {};
    if (field->onGetText || field->displayFormat().isEmpty() || field->isNull())
        return field->displayText();
    switch (field->dataType()) {
    case db::FieldType::String:
    case db::FieldType::Memo:
    case db::FieldType::Guid:
    case db::FieldType::Boolean:
    case db::FieldType::Bytes:
        return field->displayText();
    default:
        return FormatarValor(field->displayFormat(), field->value());
    }
}

namespace {

bool isWholeType(db::FieldType type)
{
    // These types, and the decimal ones below, decide the right alignment and the numeric
    // validator; only the decimal ones get the comma from the decimal key.
    return type == db::FieldType::SmallInt || type == db::FieldType::Integer ||
           type == db::FieldType::LargeInt;
}

bool isDecimalType(db::FieldType type)
{
    return type == db::FieldType::Bcd || type == db::FieldType::Float;
}

// Keys that change the text of a box.
bool changesText(QKeyEvent *event)
{
    // Editing shortcuts change text even though their key event carries no printable text.
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
        event->matches(QKeySequence::DeleteEndOfWord) || event->matches(QKeySequence::DeleteStartOfWord) ||
        event->matches(QKeySequence::DeleteEndOfLine))
        return true;
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        return true;
    const QString text = event->text();
    // Control and Meta combinations are left out, so shortcuts such as select-all do not put the
    // dataset into edit.
    return !text.isEmpty() && text.at(0).isPrint() &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}

} // namespace

DbEdit::DbEdit(QWidget *parent) : QLineEdit(parent), m_link(new FieldLink(this))
{
    init();
}

DbEdit::DbEdit(db::DataSource *source, const QString &fieldName, QWidget *parent)
    : QLineEdit(parent), m_link(new FieldLink(this))
{
    init();
    bind(source, fieldName);
}

void DbEdit::init()
{
    m_link->onDataChange = [this] { showValue(); };
    m_link->onStateChange = [this] { followState(); };
    m_link->onWrite = [this] { write(); };
    // Edits that bypass the keys (the context menu's paste) still need the dataset in edit.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (m_showing)
            return;
        if (!m_link->isEditing() && !m_link->edit()) {
            m_link->reset();
            return;
        }
        m_link->setModified();
    });
    // State and value are applied once before any binding, so an unbound box starts with the
    // settings for an unknown field type.
    followState();
    showValue();
}

void DbEdit::bind(db::DataSource *source, const QString &fieldName)
{
    m_link->setFieldName(fieldName);
    m_link->setDataSource(source);
}

void DbEdit::configureFor(const db::Field *f)
{
    const db::FieldType type = f ? f->dataType() : db::FieldType::Unknown;
    const int size = f ? f->size() : 0;
    // The settings are rebuilt only when the type or size changes, not on every record that is
    // shown.
    if (type == m_configuredType && size == m_configuredSize)
        return;
    m_configuredType = type;
    m_configuredSize = size;
    // 32767 is QLineEdit's default maximum length, used when the field is not a sized string.
    setMaxLength(type == db::FieldType::String && size > 0 ? size : 32767);
    setAlignment((isWholeType(type) || isDecimalType(type) ? Qt::AlignRight : Qt::AlignLeft) |
                 Qt::AlignVCenter);
    const bool ownText = f && f->onSetText;
    // No validator is used when a mask is set, when the field converts text itself, or when the
    // type is not numeric.
    if (!inputMask().isEmpty() || ownText || !(isWholeType(type) || isDecimalType(type))) {
        setValidator(nullptr);
        return;
    }
    const QString pattern =
        isWholeType(type) ? QStringLiteral("[-+]?\\d*") : QStringLiteral("[-+]?\\d*,?\\d*");
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
}

void DbEdit::showValue()
{
    m_showing = true;
    const db::Field *f = field();
    configureFor(f);
    if (!f)
        setText(QString());
    else if (hasFocus() && m_link->canModify())
        setText(f->text());
    else
        setText(displayTextOf(f));
    // A box without focus shows the start of text that is too long to fit.
    if (!hasFocus())
        setCursorPosition(0);
    m_showing = false;
}

void DbEdit::followState()
{
    setReadOnly(!m_link->canModify());
}

void DbEdit::write()
{
    db::Field *f = field();
    const QString value = valueText();
    // An empty box clears the field to null unless the field's own text handler should receive the
    // empty text.
    if (value.isEmpty() && !f->onSetText)
        f->clear();
    else
        f->setText(value);
}

void DbEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape with a pending change restores the field's value and selects it; otherwise the
        // key goes on to QLineEdit.
        if (m_link->isModified()) {
            m_link->reset();
            selectAll();
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        try {
            m_link->updateRecord();
        } catch (...) {
            // On a failed post the text is selected for correction and the key is consumed, so the
            // Enter goes no further.
            selectAll();
            event->accept();
            reportError(this, std::current_exception());
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    default:
        break;
    }
    if (!changesText(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // When the dataset cannot go into edit the key is swallowed and the text stays unchanged.
    if (!m_link->edit()) {
        event->accept();
        return;
    }
    // The decimal key of a keypad without a comma gives the comma.
    if (isDecimalType(m_configuredType) && event->text() == QLatin1String(".") && inputMask().isEmpty()) {
        // The comma is handed straight to QLineEdit, so the validator sees a comma; the key's
        // modifiers are kept.
        QKeyEvent comma(event->type(), Qt::Key_Comma, event->modifiers(), QStringLiteral(","));
        QLineEdit::keyPressEvent(&comma);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DbEdit::focusInEvent(QFocusEvent *event)
{
    // Gaining the focus switches to the raw text, unless an unposted change is in the box.
    if (m_link->canModify() && !m_link->isModified())
        showValue();
    QLineEdit::focusInEvent(event);
}

void DbEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // A context menu or another window taking the focus is no leaving of the box.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    try {
        m_link->updateRecord();
    } catch (...) {
        setFocus();
        selectAll();
        reportError(this, std::current_exception());
        return;
    }
    // After a successful post the value is shown again; the box has lost the focus, so it is
    // formatted.
    showValue();
}

// --- DbMaskEdit ----------------------------------------------------------------------------------

DbMaskEdit::DbMaskEdit(QWidget *parent) : DbEdit(parent)
{}

DbMaskEdit::DbMaskEdit(db::DataSource *source, const QString &fieldName, const QString &mask, QWidget *parent)
    : DbEdit(parent)
{
    // setMask runs before binding and also calls showValue.
    setMask(mask);
    bind(source, fieldName);
}

void DbMaskEdit::setMask(const QString &mask)
{
    setInputMask(mask);
    // The validator is removed here because configureFor skips its work while the field type is
    // unchanged and so would leave a numeric validator beside the mask.
    setValidator(nullptr);
    showValue();
}

// Builds the stored value from the shown text, position by position, following the mask.
QString DbMaskEdit::valueText() const
{
    const QString mask = inputMask();
    if (mask.isEmpty())
        return text();
    // The mask's positions: editable ones, literal ones; "<", ">" and "!" take none.
    QString body = mask;
    QChar blank = QLatin1Char(' ');
    const int semicolon = mask.lastIndexOf(QLatin1Char(';'));
    // A semicolon preceded by a backslash is a literal; otherwise the character after it is the
    // blank shown in empty positions, a space when none is given.
    if (semicolon >= 0 && (semicolon == 0 || mask.at(semicolon - 1) != QLatin1Char('\\'))) {
        body = mask.left(semicolon);
        if (semicolon + 1 < mask.size())
            blank = mask.at(semicolon + 1);
    }
    static const QString editable = QStringLiteral("AaNnXx90DdHhBb#");
    QList<bool> positions; // true: editable
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        // Case markers and these bracket characters take no place in the shown text.
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('!') ||
            c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            continue;
        if (c == QLatin1Char('\\')) {
            // An escaped character is one literal position, and its escape takes none.
            ++i;
            positions << false;
            continue;
        }
        positions << editable.contains(c);
    }
    const QString shown = displayText();
    QString value;
    bool entered = false;
    for (int i = 0; i < positions.size() && i < shown.size(); ++i) {
        const QChar c = shown.at(i);
        if (positions[i]) {
            if (c != blank) {
                value += c;
                entered = true;
            } else if (m_saveLiterals) {
                value += QLatin1Char(' ');
            }
        } else if (m_saveLiterals) {
            value += c;
        }
    }
    // When no position holds an entered character the value is empty, so literals alone never
    // store a value.
    if (!entered)
        return {};
    while (value.endsWith(QLatin1Char(' ')))
        value.chop(1);
    return value;
}

} // namespace widgets
