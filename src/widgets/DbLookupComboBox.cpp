/*
 * Binds a combo box to a key field while its rows come from a db::DataSetModel over the list
 * source's dataset, with one model column per name in listFields. showValue scans the list for the
 * row whose key field equals the bound field's value and selects it with signals blocked. A user
 * choice runs choose: the record is put into edit, the list dataset is moved to the row, and
 * updateRecord makes the link's onWrite store that row's key. m_showing keeps model resets and
 * selection changes made while filling or showing from running showValue or choose again.
 */
#include "widgets/DbLookupComboBox.h"

#include "db/DataSetModel.h"
#include "db/Field.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

namespace widgets {

DbLookupComboBox::DbLookupComboBox(QWidget *parent)
    : QComboBox(parent), m_link(new FieldLink(this)), m_model(new db::DataSetModel(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setModel(m_model);
    m_link->onDataChange = [this] { showValue(); };
    // The key of the selected row is written, or a null QVariant when no row, list or key field is
    // available.
    m_link->onWrite = [this] {
        const int row = currentIndex();
        db::DataSet *list = m_listSource ? m_listSource->dataSet() : nullptr;
        const int key = keyIndex();
        m_link->field()->setValue(row >= 0 && list && key >= 0 ? list->valueAt(row, key) : QVariant());
    };
    connect(this, &QComboBox::activated, this, &DbLookupComboBox::choose);
    // The model is reset whenever the list's rows change: show the value again afterwards.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DbLookupComboBox::showValue);
}

void DbLookupComboBox::bind(db::DataSource *source, const QString &fieldName)
{
    m_link->setFieldName(fieldName);
    m_link->setDataSource(source);
}

void DbLookupComboBox::setList(db::DataSource *listSource, const QString &keyField, const QString &listFields)
{
    // The previous list source's connection is dropped so only the new list reapplies the list.
    for (const auto &link : std::as_const(m_listLinks))
        disconnect(link);
    m_listLinks.clear();
    m_listSource = listSource;
    m_keyField = keyField;
    m_listFields = listFields;
    if (listSource)
        m_listLinks << connect(listSource, &db::DataSource::dataSetChanged, this,
                               &DbLookupComboBox::applyList);
    applyList();
}

void DbLookupComboBox::applyList()
{
    // m_showing holds back showValue while the model resets below; it runs once at the end
    // instead.
    m_showing = true;
    QList<db::DataSetModel::Column> columns;
    // Names are split on ';' with empty parts skipped and blanks trimmed, so "Nome; Codigo" gives
    // two columns.
    for (const QString &name : m_listFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        columns << db::DataSetModel::Column{name.trimmed(), {}};
    m_model->setColumns(columns);
    m_model->setDataSet(m_listSource ? m_listSource->dataSet() : nullptr);
    setModelColumn(0);
    // With several columns the drop-down becomes a table without headers that selects whole rows;
    // setView gives the combo box ownership of it.
    if (columns.size() > 1) {
        auto *table = new QTableView(this);
        table->horizontalHeader()->hide();
        table->verticalHeader()->hide();
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setShowGrid(false);
        table->horizontalHeader()->setStretchLastSection(true);
        table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
        setView(table);
        table->resizeColumnsToContents();
    }
    m_showing = false;
    showValue();
}

int DbLookupComboBox::keyIndex() const
{
    db::DataSet *list = m_listSource ? m_listSource->dataSet() : nullptr;
    const db::Field *key = list && !m_keyField.isEmpty() ? list->findField(m_keyField) : nullptr;
    // The key field's position in the list dataset, or -1 when no key field is set or the list has
    // none by that name.
    return key ? key->index() : -1;
}

QVariant DbLookupComboBox::keyValue() const
{
    db::DataSet *list = m_listSource ? m_listSource->dataSet() : nullptr;
    const int key = keyIndex();
    return list && key >= 0 && currentIndex() >= 0 ? list->valueAt(currentIndex(), key) : QVariant();
}

void DbLookupComboBox::showValue()
{
    if (m_showing)
        return;
    m_showing = true;
    const db::Field *f = m_link->field();
    db::DataSet *list = m_listSource ? m_listSource->dataSet() : nullptr;
    const int key = keyIndex();
    int found = -1;
    if (f && !f->isNull() && list && list->isActive() && key >= 0) {
        const QVariant value = f->value();
        // A linear scan in which the first match wins; with no match, found stays -1 and the box
        // shows nothing.
        for (int row = 0; row < list->recordCount(); ++row) {
            if (db::compareValues(list->valueAt(row, key), value) == 0) {
                found = row;
                break;
            }
        }
    }
    {
        // Signals are blocked so showing the value is not taken for a change made by the user.
        const QSignalBlocker blocker(this);
        setCurrentIndex(found);
    }
    m_showing = false;
}

void DbLookupComboBox::choose(int row)
{
    if (m_showing)
        return;
    // When the record cannot be edited, the choice is dropped through the link's reset and nothing
    // is written.
    if (!m_link->edit()) {
        m_link->reset();
        return;
    }
    try {
        db::DataSet *list = m_listSource ? m_listSource->dataSet() : nullptr;
        // The list dataset is moved to the chosen row (recNo is 1-based); setModified and
        // updateRecord then run onWrite, which stores that row's key.
        if (list && row >= 0 && list->recNo() != row + 1)
            list->setRecNo(row + 1);
        m_link->setModified();
        m_link->updateRecord();
    } catch (...) {
        m_link->reset();
        reportError(this, std::current_exception());
        return;
    }
    emit chosen();
}

void DbLookupComboBox::showPopup()
{
    // The list does not open while the field cannot be modified.
    if (!m_link->canModify())
        return;
    QComboBox::showPopup();
}

void DbLookupComboBox::keyPressEvent(QKeyEvent *event)
{
    // Delete and Backspace clear the field and are always accepted, so QComboBox never handles
    // them, even when editing is refused.
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        event->accept();
        if (!m_link->edit())
            return;
        try {
            m_link->field()->clear();
        } catch (...) {
            reportError(this, std::current_exception());
        }
        return;
    }
    // Navigation keys and printable text would change the selected row in QComboBox; while the
    // field cannot be modified they are swallowed.
    const bool changes = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ||
                         event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown ||
                         event->key() == Qt::Key_Home || event->key() == Qt::Key_End ||
                         (!event->text().isEmpty() && event->text().at(0).isPrint());
    if (changes && !m_link->canModify()) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DbLookupComboBox::wheelEvent(QWheelEvent *event)
{
    // QComboBox's handler is skipped, so the wheel never changes the row; QWidget's handler
    // ignores the event, which passes to the parent.
    QWidget::wheelEvent(event);
}

} // namespace widgets
