#include "db/DataSetModel.h"

namespace db {

DataSetModel::DataSetModel(QObject *parent) : QAbstractTableModel(parent)
{}

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent) : QAbstractTableModel(parent)
{
    setDataSet(dataSet);
}

void DataSetModel::setDataSet(DataSet *dataSet)
{
    beginResetModel();
    for (const auto &link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    m_dataSet = dataSet;
    m_checked.clear();
    if (dataSet) {
        m_links << connect(dataSet, &DataSet::layoutChanged, this, &DataSetModel::reset);
        m_links << connect(dataSet, &DataSet::dataChanged, this, [this](Field *) {
            if (!m_dataSet || m_dataSet->recNo() < 1 || columnCount() == 0)
                return;
            const int row = m_dataSet->recNo() - 1;
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
        m_links << connect(dataSet, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_links.clear();
            endResetModel();
        });
    }
    endResetModel();
}

void DataSetModel::reset()
{
    beginResetModel();
    if (m_dataSet && !m_dataSet->isActive())
        m_checked.clear();
    endResetModel();
}

void DataSetModel::setColumns(const QList<Column> &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

QList<Field *> DataSetModel::shownFields() const
{
    QList<Field *> list;
    if (!m_dataSet)
        return list;
    if (m_columns.isEmpty()) {
        for (Field *f : m_dataSet->fields()) {
            if (f->isVisible())
                list << f;
        }
        return list;
    }
    for (const Column &c : m_columns)
        list << m_dataSet->findField(c.fieldName);
    return list;
}

Field *DataSetModel::fieldAt(int column) const
{
    const int offset = m_checkColumn ? 1 : 0;
    if (column < offset)
        return nullptr;
    const QList<Field *> fields = shownFields();
    return column - offset < fields.size() ? fields[column - offset] : nullptr;
}

int DataSetModel::columnOfField(const QString &fieldName) const
{
    const QList<Field *> fields = shownFields();
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i] && fields[i]->name().compare(fieldName, Qt::CaseInsensitive) == 0)
            return i + (m_checkColumn ? 1 : 0);
    }
    return -1;
}

void DataSetModel::setCheckColumn(bool on)
{
    beginResetModel();
    m_checkColumn = on;
    m_checked.clear();
    endResetModel();
}

bool DataSetModel::isChecked(int row) const
{
    return m_dataSet && m_checked.contains(m_dataSet->bookmarkAt(row));
}

void DataSetModel::setChecked(int row, bool checked)
{
    if (!m_dataSet)
        return;
    const DataSet::Bookmark b = m_dataSet->bookmarkAt(row);
    if (b == 0)
        return;
    if (checked)
        m_checked.insert(b);
    else
        m_checked.remove(b);
    if (m_checkColumn)
        emit dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
    emit checksChanged();
}

QList<DataSet::Bookmark> DataSetModel::checkedBookmarks() const
{
    QList<DataSet::Bookmark> list;
    if (!m_dataSet)
        return list;
    for (int row = 0; row < m_dataSet->recordCount(); ++row) {
        if (m_checked.contains(m_dataSet->bookmarkAt(row)))
            list << m_dataSet->bookmarkAt(row);
    }
    return list;
}

void DataSetModel::clearChecks()
{
    m_checked.clear();
    if (rowCount() > 0 && m_checkColumn)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
    emit checksChanged();
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_dataSet || !m_dataSet->isActive())
        return 0;
    return m_dataSet->recordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_dataSet)
        return 0;
    return static_cast<int>(shownFields().size()) + (m_checkColumn ? 1 : 0);
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_dataSet || index.row() >= rowCount())
        return {};
    const int row = index.row();
    Field *field = fieldAt(index.column());
    if (role == Qt::FontRole || role == Qt::ForegroundRole || role == Qt::BackgroundRole) {
        return m_style ? m_style(*m_dataSet, row, field, role) : QVariant();
    }
    if (m_checkColumn && index.column() == 0) {
        if (role == Qt::CheckStateRole)
            return isChecked(row) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (!field)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        if (field->dataType() == FieldType::Boolean && !field->onGetText)
            return {};
        return m_dataSet->displayTextAt(row, field->index());
    case Qt::EditRole:
        return m_dataSet->valueAt(row, field->index());
    case Qt::CheckStateRole:
        if (field->dataType() == FieldType::Boolean && !field->onGetText)
            return m_dataSet->valueAt(row, field->index()).toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (isNumericType(field->dataType()))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (m_checkColumn && section == 0)
        return QString();
    const int offset = m_checkColumn ? 1 : 0;
    if (!m_columns.isEmpty() && section - offset < m_columns.size() &&
        !m_columns[section - offset].title.isEmpty())
        return m_columns[section - offset].title;
    Field *f = fieldAt(section);
    return f ? f->displayLabel() : QVariant();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return flags;
    if (m_checkColumn && index.column() == 0)
        return flags | Qt::ItemIsUserCheckable;
    Field *f = fieldAt(index.column());
    if (m_editable && f && !f->isReadOnly() && !f->isCalculated()) {
        flags |= Qt::ItemIsEditable;
        if (f->dataType() == FieldType::Boolean)
            flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !m_dataSet)
        return false;
    if (m_checkColumn && index.column() == 0) {
        if (role != Qt::CheckStateRole)
            return false;
        setChecked(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    Field *f = fieldAt(index.column());
    if (!m_editable || !f || f->isReadOnly() || f->isCalculated())
        return false;
    if (m_dataSet->recNo() != index.row() + 1)
        m_dataSet->setRecNo(index.row() + 1);
    m_dataSet->edit();
    if (role == Qt::CheckStateRole)
        f->setValue(value.toInt() == Qt::Checked);
    else if (role == Qt::EditRole)
        value.metaType().id() == QMetaType::QString ? f->setText(value.toString()) : f->setValue(value);
    else
        return false;
    return true;
}

void DataSetModel::sort(int column, Qt::SortOrder order)
{
    if (!m_dataSet || !m_dataSet->isActive())
        return;
    Field *f = fieldAt(column);
    if (!f)
        return;
    if (f->isCalculated()) {
        m_dataSet->setSort(QString());
        return;
    }
    m_dataSet->setSort(f->name() +
                       (order == Qt::DescendingOrder ? QStringLiteral(" DESC") : QStringLiteral(" ")));
}

} // namespace db
