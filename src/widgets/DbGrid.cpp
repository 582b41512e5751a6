/*
 * Puts a QTableView over a db::DataSetModel of the data source's dataset and keeps the view's
 * current row and the dataset's record in step in both directions. Three private helpers finish
 * the view: a title header that adds an optional image at the right of each section, a vertical
 * header that paints only the current record's mark, and a delegate that lets the grid's cell
 * painter take over a cell and edits through a frameless QLineEdit. setDataSource wires the
 * source's signals: a new dataset reaches the model, a scroll runs followCursor, and a state
 * change repaints. currentChanged moves the dataset when the user moves, and m_syncing stops
 * followCursor's own moves from coming back. edit lets a cell open only when the record may be
 * edited.
 */
#include "widgets/DbGrid.h"

#include "db/DataSetModel.h"
#include "db/Field.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace widgets {

namespace {

// Titles with an optional image at the right of each section.
class TitleHeader : public QHeaderView
{
public:
    explicit TitleHeader(DbGrid *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        // The base painting runs between save and restore so that pen, brush or clip changes made
        // by the style do not reach the image drawn after it.
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        const QPixmap image = m_grid->titleImage(logicalIndex);
        if (image.isNull())
            return;
        // Each dimension is capped on its own at the section size less 2 px, so a 16x16 image in a
        // section 14 px high is drawn 16x12.
        const QSize size = image.deviceIndependentSize().toSize().boundedTo(rect.size() - QSize(2, 2));
        // The image sits 2 px in from the right edge and is centred vertically in the section.
        const QRect target(rect.right() - size.width() - 2, rect.top() + (rect.height() - size.height()) / 2,
                           size.width(), size.height());
        painter->drawPixmap(target, image);
    }

private:
    DbGrid *m_grid;
};

// The record indicator: the current row's mark, nothing else.
class IndicatorHeader : public QHeaderView
{
public:
    explicit IndicatorHeader(DbGrid *grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setFixedWidth(11);
        // Row height follows the grid's font: a 13 px font gives 17 px rows, and rows can shrink
        // to no less than 15 px.
        setDefaultSectionSize(grid->fontMetrics().height() + 4);
        setMinimumSectionSize(grid->fontMetrics().height() + 2);
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        // The base class is not called, so no row numbers appear: the strip paints its own
        // background and its right and bottom lines.
        painter->fillRect(rect, palette().button());
        painter->setPen(palette().mid().color());
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        db::DataSet *ds = m_grid->dataSet();
        // recNo is 1-based and sections are 0-based, so only the section of the dataset's current
        // record gets a mark.
        if (!ds || !ds->isActive() || ds->recNo() != logicalIndex + 1)
            return;
        painter->setPen(palette().text().color());
        const QPoint c = rect.center();
        if (ds->state() == db::DataSet::State::Insert) {
            painter->drawText(rect, Qt::AlignCenter, QStringLiteral("*"));
        } else if (ds->state() == db::DataSet::State::Edit) {
            painter->drawText(rect, Qt::AlignCenter, QStringLiteral("I"));
        } else {
            // The default mark is a filled triangle pointing right, 4 px wide and 8 px high,
            // centred in the section.
            QPainterPath mark;
            mark.moveTo(c.x() - 2, c.y() - 4);
            mark.lineTo(c.x() + 2, c.y());
            mark.lineTo(c.x() - 2, c.y() + 4);
            mark.closeSubpath();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->fillPath(mark, palette().text());
        }
    }

private:
    DbGrid *m_grid;
};

// Cells are typed as the field's text; the companion's painter may draw a cell itself.
class CellDelegate : public QStyledItemDelegate
{
public:
    explicit CellDelegate(DbGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // A painter that returns true has drawn the cell itself; false lets the styled painting
        // run as well.
        if (m_grid->cellPainter() && m_grid->cellPainter()(painter, option, index))
            return;
        QStyledItemDelegate::paint(painter, option, index);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        const db::Field *f = m_grid->fieldAt(index.column());
        // Only String fields with a positive size limit the length; other types take text of any
        // length.
        if (f && f->dataType() == db::FieldType::String && f->size() > 0)
            editor->setMaxLength(f->size());
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const db::Field *f = m_grid->fieldAt(index.column());
        auto *line = static_cast<QLineEdit *>(editor);
        if (!f) {
            line->clear();
            return;
        }
        const QVariant value = index.data(Qt::EditRole);
        // f->text() reads the dataset's current record, so the field's text hook is used only when
        // the edited row is that record; other rows format the model's EditRole value with
        // plainText.
        line->setText(f->onGetText && m_grid->dataSet() && m_grid->dataSet()->recNo() == index.row() + 1
                          ? f->text()
                          : f->plainText(value));
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const QString text = static_cast<QLineEdit *>(editor)->text();
        // Conversion or write errors raised by the model are caught here and reported, so they do
        // not leave through Qt's delegate code.
        try {
            model->setData(index, text, Qt::EditRole);
        } catch (...) {
            reportError(m_grid, std::current_exception());
        }
    }

private:
    DbGrid *m_grid;
};

} // namespace

// The model is created in the initializer list so init can install it with setModel.
DbGrid::DbGrid(QWidget *parent) : QTableView(parent), m_model(new db::DataSetModel(this))
{
    init();
}

DbGrid::DbGrid(db::DataSource *source, QWidget *parent)
    : QTableView(parent), m_model(new db::DataSetModel(this))
{
    init();
    setDataSource(source);
}

void DbGrid::init()
{
    setHorizontalHeader(new TitleHeader(this));
    setVerticalHeader(new IndicatorHeader(this));
    setItemDelegate(new CellDelegate(this));
    setModel(m_model);
    setSortingEnabled(false);
    setTabKeyNavigation(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setAlternatingRowColors(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setMinimumSectionSize(8);
    // Title clicks only emit titleClicked, since sorting is turned off above.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DbGrid::titleClicked);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DbGrid::modelWasReset);
    // Brings the model's editability and the view's edit triggers in line with m_readOnly.
    applyEditTriggers();
}

void DbGrid::setDataSource(db::DataSource *source)
{
    // The connections to the previous source are dropped so it can no longer move or repaint this
    // grid.
    for (const auto &link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    m_source = source;
    if (source) {
        m_links << connect(source, &db::DataSource::dataSetChanged, this,
                           [this] { m_model->setDataSet(dataSet()); });
        m_links << connect(source, &db::DataSource::scrolled, this, &DbGrid::followCursor);
        m_links << connect(source, &db::DataSource::stateChanged, this, [this] {
            verticalHeader()->viewport()->update();
            viewport()->update();
        });
    }
    // With no source, dataSet() is null and the model is cleared.
    m_model->setDataSet(dataSet());
}

db::DataSet *DbGrid::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

void DbGrid::setColumns(const QList<Column> &columns)
{
    m_columns = columns;
    QList<db::DataSetModel::Column> modelColumns;
    for (const Column &c : columns)
        modelColumns << db::DataSetModel::Column{c.fieldName, c.title};
    // Clearing the key makes the next model reset recompute widths even when the field names have
    // not changed, so new configured widths take effect.
    m_layoutKey.clear();
    m_model->setColumns(modelColumns);
}

db::Field *DbGrid::fieldAt(int column) const
{
    return m_model->fieldAt(column);
}

void DbGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_model->setEditable(!readOnly);
    applyEditTriggers();
}

void DbGrid::applyEditTriggers()
{
    m_model->setEditable(!m_readOnly);
    setEditTriggers(m_readOnly ? QAbstractItemView::NoEditTriggers
                               : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::AnyKeyPressed);
}

void DbGrid::setIndicator(bool on)
{
    m_indicator = on;
    verticalHeader()->setVisible(on);
}

void DbGrid::setRowSelect(bool on)
{
    m_rowSelect = on;
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    followCursor();
}

void DbGrid::setTitleImage(int column, const QPixmap &image)
{
    if (image.isNull())
        m_titleImages.remove(column);
    else
        m_titleImages.insert(column, image);
    horizontalHeader()->viewport()->update();
}

void DbGrid::clearTitleImages()
{
    m_titleImages.clear();
    horizontalHeader()->viewport()->update();
}

void DbGrid::resetColumnWidths()
{
    const int charWidth = fontMetrics().averageCharWidth();
    // A check column takes view column 0 and a fixed 20 px; the Column settings for view column n
    // are then at n - 1.
    const int offset = m_model->hasCheckColumn() ? 1 : 0;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (column < offset) {
            setColumnWidth(column, 20);
            continue;
        }
        // View columns beyond the configured list, such as every visible field when the list is
        // empty, get 0 and fall back to the field's width.
        const int configured = column - offset < m_columns.size() ? m_columns[column - offset].width : 0;
        if (configured > 0) {
            setColumnWidth(column, configured);
            continue;
        }
        const db::Field *f = fieldAt(column);
        const int chars = f ? f->displayWidth() : 10;
        const QString title = m_model->headerData(column, Qt::Horizontal).toString();
        // Example: display width 10 and an average character width of 7 give 78 px; a title 50 px
        // wide needs 62 px, so the column gets 78 px.
        setColumnWidth(column, qMax(chars * charWidth + 8, fontMetrics().horizontalAdvance(title) + 12));
    }
}

void DbGrid::modelWasReset()
{
    // Widths are set when the columns change, not each time the rows do.
    QString key = m_model->hasCheckColumn() ? QStringLiteral("#;") : QString();
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const db::Field *f = fieldAt(column);
        key += (f ? f->name() : QString()) + QLatin1Char(';');
    }
    if (key != m_layoutKey) {
        m_layoutKey = key;
        resetColumnWidths();
    }
    // The rows may have changed even when the columns did not, so the current row is set again
    // after every reset.
    followCursor();
}

void DbGrid::followCursor()
{
    db::DataSet *ds = dataSet();
    verticalHeader()->viewport()->update();
    // Nothing is selected when there is no active dataset or its record is outside the rows the
    // model holds.
    if (!ds || !ds->isActive() || ds->recNo() < 1 || ds->recNo() > m_model->rowCount())
        return;
    const int row = ds->recNo() - 1;
    // The current column is kept; without a current index and with a check column, the cursor
    // starts on column 1, the first field.
    int column = currentIndex().isValid() ? currentIndex().column() : 0;
    if (column == 0 && m_model->hasCheckColumn() && m_model->columnCount() > 1 && !currentIndex().isValid())
        column = 1;
    // qMin keeps the column inside a model that now has fewer columns.
    const QModelIndex target = m_model->index(row, qMin(column, m_model->columnCount() - 1));
    if (!target.isValid())
        return;
    // m_syncing tells currentChanged that this move comes from the dataset and must not be sent
    // back to it.
    m_syncing = true;
    const auto flags = QItemSelectionModel::ClearAndSelect |
                       (m_rowSelect ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate);
    selectionModel()->setCurrentIndex(target, flags);
    scrollTo(target);
    m_syncing = false;
}

void DbGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    verticalHeader()->viewport()->update();
    db::DataSet *ds = dataSet();
    // Nothing is sent to the dataset while syncing, for an invalid index, without an active
    // dataset, or when the dataset already stands on that record.
    if (m_syncing || !current.isValid() || !ds || !ds->isActive() || ds->recNo() == current.row() + 1)
        return;
    try {
        // When moving the record throws, followCursor puts the view back on the dataset's actual
        // record before the error is reported, so view and cursor agree again.
        ds->setRecNo(current.row() + 1);
    } catch (...) {
        followCursor();
        reportError(this, std::current_exception());
    }
}

} // namespace widgets

namespace widgets {

bool DbGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Only these user triggers are checked; AllEditTriggers, which QAbstractItemView's public
    // edit(index) passes, goes straight to the base class.
    const EditTriggers opening =
        DoubleClicked | SelectedClicked | EditKeyPressed | AnyKeyPressed | CurrentChanged;
    // Columns with no field, such as the check column, skip the check.
    if (trigger != AllEditTriggers && (opening & trigger) && !m_readOnly && fieldAt(index.column())) {
        db::DataSet *ds = dataSet();
        const bool editing = ds && ds->isEditing();
        // A cell opens when the dataset is already editing, or when the source is enabled with
        // autoEdit and the dataset is browsing; otherwise the edit is refused.
        const bool mayEdit = editing || (m_source && m_source->isEnabled() && m_source->autoEdit() && ds &&
                                         ds->state() == db::DataSet::State::Browse);
        if (!mayEdit)
            return false;
    }
    return QTableView::edit(index, trigger, event);
}

} // namespace widgets
