#pragma once
// Data-aware check box. Checked when the field holds one of the checked values, unchecked
// otherwise. A click puts a browsing dataset into edit and writes the first checked or unchecked
// value at once (a Boolean field with the default values takes true or false). Each value list
// may hold several values separated by ";" ("S;s"): any of them reads as that state.

#include "widgets/FieldLink.h"

#include <QCheckBox>

namespace widgets {

class DbCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit DbCheckBox(QWidget *parent = nullptr);
    DbCheckBox(const QString &text, db::DataSource *source, const QString &fieldName,
               QWidget *parent = nullptr);

    void bind(db::DataSource *source, const QString &fieldName);
    db::DataSource *dataSource() const { return m_link->dataSource(); }
    QString fieldName() const { return m_link->fieldName(); }
    db::Field *field() const { return m_link->field(); }
    FieldLink *link() const { return m_link; }
    bool isDataReadOnly() const { return m_link->isReadOnly(); }
    void setDataReadOnly(bool readOnly) { m_link->setReadOnly(readOnly); }
    void setReadOnlyWhileBrowsing(bool on) { m_link->setReadOnlyWhileBrowsing(on); }

    const QString &valueChecked() const { return m_checked; }
    void setValueChecked(const QString &values);
    const QString &valueUnchecked() const { return m_unchecked; }
    void setValueUnchecked(const QString &values);

protected:
    void nextCheckState() override;

private:
    void init();
    void showValue();
    void write();
    bool plainBoolean() const;

    FieldLink *m_link;
    QString m_checked = QStringLiteral("True");
    QString m_unchecked = QStringLiteral("False");
};

} // namespace widgets
