#pragma once
// A client-side static cursor over the result of a SQL text or a procedure call. Opening fetches
// every row (up to maxRecords); from then on the rows live here: browse, insert and edit them, post
// or cancel, delete; each row keeps the values it was read with (Field::oldValue) and its status
// (new, modified, deleted) until commitUpdates(), so the owner can send the changes in one batch.
// The dataset never writes to the server by itself: the owner does that in its beforePost /
// beforeDelete handlers or when it applies a batch.
//
// Also: persistent fields declared before opening (typed, with labels, formats, required flags,
// calculated fields), a local filter and sort, bookmarks and locate, parameters written as :Name,
// master-detail parameters that follow a master data source, and single-handler events in the order
// the program relies on. Every "before" handler may throw to stop the operation.
// Fields made from the columns (none declared) live until an open brings other columns.

#include "db/Connection.h"
#include "db/Field.h"
#include "db/Parameter.h"
#include "db/Statement.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace db {

class DataSource;
class FilterExpression;

enum class RecordStatus { Unmodified, New, Modified, Deleted };

class DataSet : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert, CalcFields, Filter };
    using CommandType = Statement::Type;
    enum LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)
    using Bookmark = qint64; // 0 = none
    using Handler = std::function<void(DataSet &)>;

    explicit DataSet(QObject *parent = nullptr);
    explicit DataSet(Connection *connection, QObject *parent = nullptr);
    ~DataSet() override;

    // --- what to run ---------------------------------------------------------------------------
    Connection *connection() const { return m_statement.connection(); }
    void setConnection(Connection *connection) { m_statement.setConnection(connection); }
    // SQL text with :Name parameters, or the procedure's name. Setting a text re-reads the
    // parameter names, keeping the values of those that remain.
    const QString &sql() const { return m_statement.sql(); }
    void setSql(const QString &sql) { m_statement.setSql(sql); }
    CommandType commandType() const { return m_statement.type(); }
    void setCommandType(CommandType type) { m_statement.setType(type); }
    Parameters &parameters() { return m_statement.parameters(); }
    const Parameters &parameters() const { return m_statement.parameters(); }
    // Procedures: the list the server declares (@RETURN_VALUE first). SQL texts: the :Name list.
    void refreshParameters() { m_statement.refreshParameters(); }
    int commandTimeout() const { return m_statement.timeout(); } // -1: the connection's
    void setCommandTimeout(int seconds) { m_statement.setTimeout(seconds); }
    // Fetch at most this many rows (0: all).
    int maxRecords() const { return m_maxRecords; }
    void setMaxRecords(int rows) { m_maxRecords = rows; }
    // Runs the text as a command without a result set; returns the rows affected.
    qint64 execute();

    // --- fields --------------------------------------------------------------------------------
    // Declared before the dataset is first opened; with any declared data field, only declared
    // fields exist, otherwise one field is made for every column.
    Field *addField(const QString &name, FieldType type, int size = 0);
    Field *addCalculatedField(const QString &name, FieldType type, int size = 0);
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    Field *field(int index) const { return m_fields.at(static_cast<size_t>(index)).get(); }
    QList<Field *> fields() const;
    // Letter case ignored; nullptr when missing.
    Field *findField(const QString &name) const;
    // Throws Exception "Campo 'X' não encontrado." when missing.
    Field *fieldByName(const QString &name) const;

    // --- open and close ------------------------------------------------------------------------
    void open();
    // Opens an empty in-memory table of the declared fields, without a connection.
    void createDataSet();
    // Opens over rows already in hand (read from a file), without a connection; fields are made
    // from its columns unless declared, as open() makes them.
    void open(const ResultSet &rs);
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    void setActive(bool active) { active ? open() : close(); }
    // Close and open again with the same text and parameters; the cursor goes to the first row.
    void requery();
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }

    // --- navigation ----------------------------------------------------------------------------
    void first();
    void last();
    void next();
    void prior();
    bool bof() const;
    bool eof() const;
    bool isEmpty() const { return m_view.isEmpty(); }
    int recordCount() const { return static_cast<int>(m_view.size()); }
    // 1-based position of the current row; 0 when there is none.
    int recNo() const { return m_cursor + 1; }
    void setRecNo(int recNo);

    // --- editing -------------------------------------------------------------------------------
    void insert(); // before the current row
    void append(); // after the last row
    void edit();
    void post();
    void cancel();
    void remove(); // deletes the current row
    // Posts a pending edit that changed something, cancels one that changed nothing.
    void checkBrowseMode();
    bool isModified() const { return m_modified; }
    RecordStatus recordStatus() const;

    // --- bookmarks, locate ---------------------------------------------------------------------
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark bookmark) const;
    void gotoBookmark(Bookmark bookmark); // throws ERegistroNaoEncontrado when gone
    // fieldNames separated by ";"; values one value or a QVariantList with one per field.
    bool locate(const QString &fieldNames, const QVariant &values, LocateOptions options = {});
    // Value(s) of resultFields in the first row matching, without moving; invalid when none.
    QVariant lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields) const;

    // --- local filter and sort -----------------------------------------------------------------
    // "Campo = 'x' AND (Valor > 10 OR Nome LIKE 'A%') AND Data IS NOT NULL"; applied while filtered.
    const QString &filter() const { return m_filterText; }
    void setFilter(const QString &filter);
    bool isFiltered() const { return m_filtered; }
    void setFiltered(bool filtered);
    // Asked for every row while filtered; return false to hide it. Fields read that row.
    std::function<bool(DataSet &)> onFilterRecord;
    // "Campo DESC, Outro" (ASC when no direction is written); empty: the server's order.
    const QString &sort() const { return m_sortText; }
    void setSort(const QString &sort);

    // --- master-detail -------------------------------------------------------------------------
    // Parameters named like a field of the master's dataset take that field's value and the
    // dataset opens again whenever the master's current row changes to other values.
    DataSource *masterSource() const;
    void setMasterSource(DataSource *master);

    // --- cached updates ------------------------------------------------------------------------
    bool updatesPending() const;
    // Takes the current values as read from the server; forgets deleted rows.
    void commitUpdates();
    // Back to the rows as read: new rows go, deleted rows return, changes are undone.
    void cancelUpdates();

    // --- rows other than the current one (grids) -----------------------------------------------
    QVariant valueAt(int row, int fieldIndex) const;
    QString displayTextAt(int row, int fieldIndex) const;
    RecordStatus statusAt(int row) const;
    Bookmark bookmarkAt(int row) const;

    // While disabled, the dataset sends no signals (widgets and detail datasets stay still);
    // enabling again refreshes them once.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // --- events --------------------------------------------------------------------------------
    Handler beforeOpen, afterOpen, beforeClose, afterClose;
    Handler beforeInsert, afterInsert, beforeEdit, afterEdit, beforePost, afterPost;
    Handler beforeCancel, afterCancel, beforeDelete, afterDelete;
    Handler onNewRecord, onCalcFields, beforeScroll, afterScroll;

signals:
    void stateChanged();
    // A field of the current row changed (nullptr: the whole row, or the current row changed).
    void dataChanged(db::Field *field);
    // Another row became current.
    void scrolled();
    // Rows came, went or changed order (open, close, filter, sort, insert, delete).
    void layoutChanged();
    // Before a post: bound editors write what they hold into the fields.
    void updateRecordRequested();

private:
    friend class Field;
    struct Row
    {
        QVector<QVariant> values;
        QVector<QVariant> original;
        RecordStatus status = RecordStatus::Unmodified;
        qint64 id = 0;
        bool pendingInsert = false;
    };

    Field *createField(const QString &name, FieldType type, int size, FieldKind kind, bool persistent);
    void bindFields(const ResultSet &rs, QVector<int> &columnOfField);
    Row *activeRow() const;
    void setFieldValue(Field *field, const QVariant &value);
    void calculate(Row *row);
    void rebuildView(Row *keepCurrent);
    bool accepts(Row *row);
    void moveTo(int index);
    void checkActive() const;
    void setState(State state);
    void notifyLayout();
    void notifyScroll();
    void notifyData(Field *field);
    void notifyState();
    void masterChanged();
    QList<QVariant> masterValues() const;
    int indexOfRow(qint64 id) const;
    bool rowMatches(const Row *row, const QList<Field *> &fields, const QVariantList &values,
                    LocateOptions options) const;
    static void call(const Handler &handler, DataSet &dataSet);
    // Takes the rows of an opened result.
    void fill(const ResultSet &rs);
    // A new row in insert state: at the end, or before the current row.
    void newRow(bool atEnd);

    Statement m_statement;
    int m_maxRecords = 0;

    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<std::unique_ptr<Row>> m_rows;
    QVector<Row *> m_view;
    int m_cursor = -1;
    bool m_bof = true;
    bool m_eof = true;
    qint64 m_lastId = 0;

    State m_state = State::Inactive;
    QVector<QVariant> m_editBackup;
    bool m_modified = false;
    Row *m_calcRow = nullptr;
    Row *m_filterRow = nullptr;

    QString m_filterText;
    bool m_filtered = false;
    std::unique_ptr<FilterExpression> m_filterExpr;
    QString m_sortText;

    QPointer<DataSource> m_master;
    QMetaObject::Connection m_masterLink;
    QList<QVariant> m_lastMasterValues;

    int m_disableCount = 0;
};

} // namespace db

Q_DECLARE_OPERATORS_FOR_FLAGS(db::DataSet::LocateOptions)
