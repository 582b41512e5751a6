#pragma once
// Data-aware combo box over a fixed list of items. An item stores its data when it was added with
// one (addItem("Dinheiro", "DIN")), otherwise its text. Choosing an item puts a browsing dataset
// into edit and writes at once; an editable combo writes what was typed when the user leaves it.
// A value that is no item shows as no choice (or as the typed text when editable).

#include "widgets/FieldLink.h"

#include <QComboBox>

namespace widgets {

class DbComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DbComboBox(QWidget *parent = nullptr);
    DbComboBox(db::DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

    void bind(db::DataSource *source, const QString &fieldName);
    db::DataSource *dataSource() const { return m_link->dataSource(); }
    QString fieldName() const { return m_link->fieldName(); }
    db::Field *field() const { return m_link->field(); }
    FieldLink *link() const { return m_link; }
    bool isDataReadOnly() const { return m_link->isReadOnly(); }
    void setDataReadOnly(bool readOnly) { m_link->setReadOnly(readOnly); }
    void setReadOnlyWhileBrowsing(bool on) { m_link->setReadOnlyWhileBrowsing(on); }
    void setTypingAllowed(bool editable);
    // Shows the field's value again (after items were added).
    void refresh() { showValue(); }
    void updateRecord() { m_link->updateRecord(); }

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void init();
    void showValue();
    void write();
    QString storedText(int index) const;
    void chosen(int index);

    FieldLink *m_link;
    bool m_showing = false;
};

} // namespace widgets
