#pragma once
// The item model every grid shows a dataset through: one row per visible row of the dataset, one
// column per visible field (or the columns given), titles from the display labels, texts through
// the fields' display formats. Clicking a title sorts through the dataset's sort text; an optional
// first column of check boxes marks rows by bookmark; fonts and colours come from a style function.

#include "db/DataSet.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QSet>

#include <functional>

namespace db {

class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString fieldName;
        QString title; // empty: the field's display label
    };
    // Asked for Qt::FontRole, Qt::ForegroundRole and Qt::BackgroundRole; an invalid QVariant keeps
    // the view's default. field is nullptr for the check column.
    using StyleFunction = std::function<QVariant(const DataSet &, int row, const Field *field, int role)>;

    explicit DataSetModel(QObject *parent = nullptr);
    explicit DataSetModel(DataSet *dataSet, QObject *parent = nullptr);

    DataSet *dataSet() const { return m_dataSet; }
    void setDataSet(DataSet *dataSet);
    // Empty: every visible field.
    void setColumns(const QList<Column> &columns);
    const QList<Column> &columns() const { return m_columns; }
    // The field shown in a column (nullptr for the check column or an unknown name).
    Field *fieldAt(int column) const;
    int columnOfField(const QString &fieldName) const;

    bool hasCheckColumn() const { return m_checkColumn; }
    void setCheckColumn(bool on);
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    QList<DataSet::Bookmark> checkedBookmarks() const;
    int checkedCount() const { return static_cast<int>(m_checked.size()); }
    void clearChecks();

    void setStyleFunction(StyleFunction function) { m_style = std::move(function); }
    // Cells may be typed into (the dataset goes into edit on the row).
    void setEditable(bool editable) { m_editable = editable; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Sets the dataset's sort text to "Campo " or "Campo DESC"; calculated fields clear it.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void checksChanged();

private:
    void reset();
    QList<Field *> shownFields() const;

    QPointer<DataSet> m_dataSet;
    QList<QMetaObject::Connection> m_links;
    QList<Column> m_columns;
    bool m_checkColumn = false;
    bool m_editable = false;
    QSet<DataSet::Bookmark> m_checked;
    StyleFunction m_style;
};

} // namespace db
