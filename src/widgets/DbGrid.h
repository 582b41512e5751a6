#pragma once
// Data-aware grid: a QTableView over a db::DataSetModel of the data source's dataset. The current
// row follows the dataset's cursor, and moving in the grid moves the cursor (a pending edit is
// posted first, as any scroll does; when the post is refused the grid stays on the row).
//
// Like the classic data grid it has a record indicator (a narrow first strip marking the current
// row: a triangle, "I" while editing, "*" while inserting), column lines, an optional whole-row
// selection, and cells that may be typed into unless the grid is read-only. Title clicks do not
// sort by themselves: they are reported through titleClicked(), so that a companion object can
// sort, draw images in the titles (setTitleImage), paint cells (setCellPainter, e.g. the check
// column), and watch keys through an event filter.

#include "widgets/FieldLink.h"

#include <QHash>
#include <QPixmap>
#include <QTableView>

#include <functional>

namespace db {
class DataSetModel;
}

namespace widgets {

class DbGrid : public QTableView
{
    Q_OBJECT
public:
    struct Column
    {
        QString fieldName;
        QString title; // empty: the field's display label
        int width = 0; // pixels; 0: from the field's display width
    };
    // Paints a cell itself; returns true when the default painting must be skipped.
    using CellPainter =
        std::function<bool(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index)>;

    explicit DbGrid(QWidget *parent = nullptr);
    explicit DbGrid(db::DataSource *source, QWidget *parent = nullptr);

    db::DataSource *dataSource() const { return m_source; }
    void setDataSource(db::DataSource *source);
    db::DataSet *dataSet() const;
    db::DataSetModel *dataModel() const { return m_model; }

    // Empty: every visible field of the dataset.
    void setColumns(const QList<Column> &columns);
    QList<Column> columns() const { return m_columns; }
    // The field shown in a view column (nullptr for the check column).
    db::Field *fieldAt(int column) const;

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    bool hasIndicator() const { return m_indicator; }
    void setIndicator(bool on);
    bool rowSelect() const { return m_rowSelect; }
    void setRowSelect(bool on);

    void setTitleImage(int column, const QPixmap &image);
    void clearTitleImages();
    QPixmap titleImage(int column) const { return m_titleImages.value(column); }
    void setCellPainter(CellPainter painter) { m_cellPainter = std::move(painter); }
    const CellPainter &cellPainter() const { return m_cellPainter; }

    // Widths from the columns' settings and the fields' display widths.
    void resetColumnWidths();

    using QTableView::edit;
    // Typing does not jump to a row by itself: type-ahead belongs to the grid's companion.
    void keyboardSearch(const QString &) override {}

signals:
    void titleClicked(int column);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    // Cells open for typing only where the data source lets the record be edited.
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    void init();
    void followCursor();
    void modelWasReset();
    void applyEditTriggers();

    db::DataSetModel *m_model;
    QPointer<db::DataSource> m_source;
    QList<QMetaObject::Connection> m_links;
    QList<Column> m_columns;
    QString m_layoutKey;
    QHash<int, QPixmap> m_titleImages;
    CellPainter m_cellPainter;
    bool m_readOnly = false;
    bool m_indicator = true;
    bool m_rowSelect = false;
    bool m_syncing = false;
};

} // namespace widgets
