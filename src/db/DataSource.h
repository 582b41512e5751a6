#pragma once
// What data-aware widgets, grids, lookup frames and detail datasets bind to: it points at one
// dataset and relays its state changes, data changes and scrolling to every listener.

#include "db/DataSet.h"

#include <QObject>
#include <QPointer>

namespace db {

class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    explicit DataSource(DataSet *dataSet, QObject *parent = nullptr);

    DataSet *dataSet() const { return m_dataSet; }
    void setDataSet(DataSet *dataSet);
    // Inactive when there is no dataset.
    DataSet::State state() const;
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // When on, a widget that starts changing a value puts a browsing dataset into edit.
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }
    // What a widget calls before changing a value: edits when allowed; true when editing.
    bool edit();

signals:
    void stateChanged();
    void dataChanged(db::Field *field);
    void scrolled();
    void layoutChanged();
    void updateData();
    // Another dataset was assigned.
    void dataSetChanged();

private:
    QPointer<DataSet> m_dataSet;
    QList<QMetaObject::Connection> m_links;
    bool m_enabled = true;
    bool m_autoEdit = true;
};

} // namespace db
