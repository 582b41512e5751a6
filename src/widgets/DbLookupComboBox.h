#pragma once
// Data-aware lookup combo: the field holds a key; the drop-down lists the rows of another data
// source (the list source) by their list field(s) and the box shows the list field of the row
// whose key field equals the value. Several list fields ("Nome;Codigo") show as columns; the
// first is the one shown in the box. Choosing a row puts a browsing dataset into edit, moves the
// list dataset to that row, writes its key at once and then emits chosen(). Delete clears the
// value.

#include "widgets/FieldLink.h"

#include <QComboBox>

namespace db {
class DataSetModel;
}

namespace widgets {

class DbLookupComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DbLookupComboBox(QWidget *parent = nullptr);

    void bind(db::DataSource *source, const QString &fieldName);
    db::DataSource *dataSource() const { return m_link->dataSource(); }
    QString fieldName() const { return m_link->fieldName(); }
    db::Field *field() const { return m_link->field(); }
    FieldLink *link() const { return m_link; }
    bool isDataReadOnly() const { return m_link->isReadOnly(); }
    void setDataReadOnly(bool readOnly) { m_link->setReadOnly(readOnly); }
    void setReadOnlyWhileBrowsing(bool on) { m_link->setReadOnlyWhileBrowsing(on); }

    // The list: its data source, the field whose value is stored, the field(s) shown.
    void setList(db::DataSource *listSource, const QString &keyField, const QString &listFields);
    db::DataSource *listSource() const { return m_listSource; }
    const QString &keyField() const { return m_keyField; }
    const QString &listFields() const { return m_listFields; }
    // The key of the row shown (invalid when none).
    QVariant keyValue() const;

    void showPopup() override;

signals:
    // The user chose a row: the key is written and the list dataset stands on that row.
    void chosen();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void showValue();
    void applyList();
    void choose(int row);
    int keyIndex() const;

    FieldLink *m_link;
    db::DataSetModel *m_model;
    QPointer<db::DataSource> m_listSource;
    QList<QMetaObject::Connection> m_listLinks;
    QString m_keyField;
    QString m_listFields;
    bool m_showing = false;
};

} // namespace widgets
