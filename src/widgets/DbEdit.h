#pragma once
// Data-aware edit boxes. DbEdit shows the current record's field: its display text (through the
// field's display format) while the box is not focused, its edit text while the user works in it.
// Typing puts a browsing dataset into edit; the typed text is written back, converted to the
// field's type, when the user leaves the box or presses Enter; Escape drops what was typed.
// Text fields limit the length to the field's size; numeric fields take digits, a sign and the
// decimal comma only.
//
// DbMaskEdit adds an input mask in Qt's notation (QLineEdit::setInputMask: "99999-000; " takes
// five required digits, a hyphen and three optional ones, with a blank as the placeholder).

#include "widgets/FieldLink.h"

#include <QLineEdit>

namespace widgets {

// The text a field shows outside an editor: its hook, else its display format, else plain.
QString displayTextOf(const db::Field *field);

class DbEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DbEdit(QWidget *parent = nullptr);
    DbEdit(db::DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

    db::DataSource *dataSource() const { return m_link->dataSource(); }
    void setDataSource(db::DataSource *source) { m_link->setDataSource(source); }
    QString fieldName() const { return m_link->fieldName(); }
    void setFieldName(const QString &name) { m_link->setFieldName(name); }
    void bind(db::DataSource *source, const QString &fieldName);
    db::Field *field() const { return m_link->field(); }
    FieldLink *link() const { return m_link; }

    // The box's own read-only switch (the field's and the dataset's still apply).
    bool isDataReadOnly() const { return m_link->isReadOnly(); }
    void setDataReadOnly(bool readOnly) { m_link->setReadOnly(readOnly); }
    void setReadOnlyWhileBrowsing(bool on) { m_link->setReadOnlyWhileBrowsing(on); }

    // Writes what was typed now (the post of the dataset does the same through the link).
    void updateRecord() { m_link->updateRecord(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

    // The text to store for what the box shows (DbMaskEdit strips the mask).
    virtual QString valueText() const { return text(); }
    void showValue();
    void followState();

private:
    void init();
    void write();
    void configureFor(const db::Field *field);

    FieldLink *m_link;
    db::FieldType m_configuredType = db::FieldType::Unknown;
    int m_configuredSize = -1;
    bool m_showing = false;
};

class DbMaskEdit : public DbEdit
{
    Q_OBJECT
public:
    explicit DbMaskEdit(QWidget *parent = nullptr);
    DbMaskEdit(db::DataSource *source, const QString &fieldName, const QString &mask,
               QWidget *parent = nullptr);

    QString mask() const { return inputMask(); }
    void setMask(const QString &mask);
    // With literals, the hyphens, dots and slashes of the mask are stored with the value.
    bool saveLiterals() const { return m_saveLiterals; }
    void setSaveLiterals(bool on) { m_saveLiterals = on; }

protected:
    QString valueText() const override;

private:
    bool m_saveLiterals = true;
};

} // namespace widgets
