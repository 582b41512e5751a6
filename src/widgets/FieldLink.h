#pragma once
// The tie between one data-aware widget and one field of a data source: it finds the field by
// name, tells the widget when the record, the field or the dataset's state changed, puts the
// dataset into edit when the user starts typing, and asks the widget for its value before a post.
//
// Errors raised while the user works a widget (a value that does not convert, a refused post when
// the grid moves) go to the error reporter; without one they are thrown from the widget's event
// handler, where the application's notify catches them.

#include "db/DataSource.h"

#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>

namespace widgets {

using ErrorReporter = std::function<void(QObject *sender, std::exception_ptr error)>;
void setErrorReporter(ErrorReporter reporter);
// Hands the error to the reporter; without one, throws it again.
void reportError(QObject *sender, std::exception_ptr error);

class FieldLink : public QObject
{
    Q_OBJECT
public:
    explicit FieldLink(QObject *owner);

    db::DataSource *dataSource() const { return m_source; }
    void setDataSource(db::DataSource *source);
    const QString &fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);

    db::DataSet *dataSet() const;
    // The bound field of the open dataset; nullptr when closed, unbound or unknown.
    db::Field *field() const;
    bool isActive() const { return field() != nullptr; }
    bool isEditing() const;
    // The widget's own read-only switch.
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    // Read-only while the dataset browses, even when typing would start an edit.
    bool readOnlyWhileBrowsing() const { return m_readOnlyBrowsing; }
    void setReadOnlyWhileBrowsing(bool on);
    // The field could take a value from the user now or after an automatic edit.
    bool canModify() const;
    // What the widget calls before it changes its value: edits a browsing dataset when allowed;
    // true when the field may now be written.
    bool edit();

    bool isModified() const { return m_modified; }
    void setModified() { m_modified = true; }
    // Shows the field's value again, dropping what the user typed.
    void reset();
    // Writes a pending value through the widget's writer (no-op when nothing changed).
    void updateRecord();

    // Set by the widget.
    std::function<void()> onDataChange;  // show the current value
    std::function<void()> onStateChange; // follow read-only and enabled states
    std::function<void()> onWrite;       // store the widget's value into field()

private:
    void dataChanged(db::Field *field);
    void stateChanged();

    QPointer<db::DataSource> m_source;
    QList<QMetaObject::Connection> m_links;
    QString m_fieldName;
    bool m_readOnly = false;
    bool m_readOnlyBrowsing = false;
    bool m_modified = false;
    bool m_writing = false;
};

} // namespace widgets
