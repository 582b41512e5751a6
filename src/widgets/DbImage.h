#pragma once
// Data-aware picture of a binary field holding a JPEG or PNG file. The picture is drawn scaled to
// fit the box, keeping its proportions (or stretched when asked). loadFromFile, setImage, paste
// (Ctrl+V) and Delete put a browsing dataset into edit and write the bytes at once; Ctrl+C copies
// the picture.

#include "widgets/FieldLink.h"

#include <QFrame>
#include <QImage>

namespace widgets {

class DbImage : public QFrame
{
    Q_OBJECT
public:
    explicit DbImage(QWidget *parent = nullptr);
    DbImage(db::DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

    void bind(db::DataSource *source, const QString &fieldName);
    db::DataSource *dataSource() const { return m_link->dataSource(); }
    QString fieldName() const { return m_link->fieldName(); }
    db::Field *field() const { return m_link->field(); }
    FieldLink *link() const { return m_link; }
    bool isDataReadOnly() const { return m_link->isReadOnly(); }
    void setDataReadOnly(bool readOnly) { m_link->setReadOnly(readOnly); }
    void setReadOnlyWhileBrowsing(bool on) { m_link->setReadOnlyWhileBrowsing(on); }

    // Fill the box whatever the proportions (off: fit inside it, proportions kept).
    bool stretch() const { return m_stretch; }
    void setStretch(bool on);

    // The picture shown (null when the field is empty or holds no picture).
    const QImage &image() const { return m_image; }

    // Each returns false when the field cannot be written now. A file that is no JPEG or PNG
    // picture raises "Formato de imagem inválido.".
    bool loadFromFile(const QString &path);
    bool setImage(const QImage &image, const char *format = "JPG");
    bool setImageData(const QByteArray &bytes);
    bool clearImage();
    bool pasteFromClipboard();
    void copyToClipboard() const;

    QSize sizeHint() const override { return {100, 120}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showValue();

    FieldLink *m_link;
    QImage m_image;
    bool m_stretch = false;
};

} // namespace widgets
