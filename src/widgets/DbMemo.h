#pragma once
// Data-aware memo: several lines of a text or memo field. Typing puts a browsing dataset into
// edit; the text is written back when the user leaves the memo (Enter makes a new line); Escape
// drops what was typed. A text field's size limits the length.

#include "widgets/FieldLink.h"

#include <QPlainTextEdit>

namespace widgets {

class DbMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit DbMemo(QWidget *parent = nullptr);
    DbMemo(db::DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

    void bind(db::DataSource *source, const QString &fieldName);
    db::DataSource *dataSource() const { return m_link->dataSource(); }
    QString fieldName() const { return m_link->fieldName(); }
    db::Field *field() const { return m_link->field(); }
    FieldLink *link() const { return m_link; }
    bool isDataReadOnly() const { return m_link->isReadOnly(); }
    void setDataReadOnly(bool readOnly) { m_link->setReadOnly(readOnly); }
    void setReadOnlyWhileBrowsing(bool on) { m_link->setReadOnlyWhileBrowsing(on); }
    void updateRecord() { m_link->updateRecord(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void init();
    void showValue();
    void limitLength();
    int maxLength() const;

    FieldLink *m_link;
    bool m_showing = false;
};

} // namespace widgets
