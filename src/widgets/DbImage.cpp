/*
 * Shows a binary field as a picture through a FieldLink whose data-change callback decodes the
 * field's bytes into m_image, which paintEvent draws. Every write goes through setImageData: it
 * checks that the bytes decode, asks the link to put the record into edit, then sets the field, or
 * clears it for empty bytes. Loading a file, encoding an image, pasting and clearing only build
 * bytes and hand them over. keyPressEvent maps copy, paste, cut and Delete onto these calls and
 * reports any exception they raise.
 */
#include "widgets/DbImage.h"

#include "Comum/Excecoes.h"
#include "db/Field.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>

namespace widgets {

DbImage::DbImage(QWidget *parent) : QFrame(parent), m_link(new FieldLink(this))
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    m_link->onDataChange = [this] { showValue(); };
}

DbImage::DbImage(db::DataSource *source, const QString &fieldName, QWidget *parent) : DbImage(parent)
{
    bind(source, fieldName);
}

void DbImage::bind(db::DataSource *source, const QString &fieldName)
{
    m_link->setFieldName(fieldName);
    m_link->setDataSource(source);
}

void DbImage::setStretch(bool on)
{
    m_stretch = on;
    update();
}

void DbImage::showValue()
{
    const db::Field *f = m_link->field();
    m_image = QImage();
    // A null field, or bytes that do not decode, leave m_image null, and nothing is drawn.
    if (f && !f->isNull())
        m_image = QImage::fromData(f->asBytes());
    update();
}

bool DbImage::setImageData(const QByteArray &bytes)
{
    // The bytes are checked before the link is asked to edit, so undecodable data never puts the
    // dataset into edit; empty bytes mean clear.
    if (!bytes.isEmpty() && QImage::fromData(bytes).isNull())
        throw Exception(QStringLiteral("Formato de imagem inválido."));
    // False when the link refuses to edit; the field is then left untouched.
    if (!m_link->edit())
        return false;
    if (bytes.isEmpty())
        m_link->field()->clear();
    else
        m_link->field()->setValue(bytes);
    return true;
}

bool DbImage::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível abrir o arquivo %1.").arg(path));
    return setImageData(file.readAll());
}

bool DbImage::setImage(const QImage &image, const char *format)
{
    if (image.isNull())
        return clearImage();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The image is encoded in the given format, "JPG" unless told otherwise, into the in-memory
    // buffer.
    image.save(&buffer, format);
    return setImageData(bytes);
}

bool DbImage::clearImage()
{
    return setImageData(QByteArray());
}

bool DbImage::pasteFromClipboard()
{
    const QImage image = QApplication::clipboard()->image();
    if (image.isNull())
        throw Exception(QStringLiteral("Formato de imagem inválido."));
    return setImage(image);
}

void DbImage::copyToClipboard() const
{
    if (!m_image.isNull())
        QApplication::clipboard()->setImage(m_image);
}

void DbImage::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = contentsRect();
    if (m_stretch) {
        painter.drawImage(area, m_image);
        return;
    }
    // Proportional fit: a 400x200 picture in a 100x120 area becomes 100x50 and is centred.
    const QSize size = m_image.size().scaled(area.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(area.center());
    painter.drawImage(target, m_image);
}

void DbImage::keyPressEvent(QKeyEvent *event)
{
    try {
        if (event->matches(QKeySequence::Copy)) {
            copyToClipboard();
        } else if (event->matches(QKeySequence::Paste)) {
            pasteFromClipboard();
        } else if (event->matches(QKeySequence::Cut)) {
            // Cut copies the picture shown before clearing the field.
            copyToClipboard();
            clearImage();
        } else if (event->key() == Qt::Key_Delete) {
            clearImage();
        } else {
            QFrame::keyPressEvent(event);
            return;
        }
    } catch (...) {
        event->accept();
        reportError(this, std::current_exception());
        return;
    }
    event->accept();
}

} // namespace widgets
