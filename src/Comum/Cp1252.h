#pragma once
// The Windows-1252 code page, for the places where texts are defined in bytes (the password cipher,
// the packet files, receipts). The five bytes the code page leaves undefined map to the control
// characters of the same value, as Windows does, so that any byte string survives a round trip.

#include <QByteArray>
#include <QString>

namespace cp1252 {

QString decode(const QByteArray &bytes);
// Characters outside the code page become "?".
QByteArray encode(const QString &text);
// True when every character of the text has a byte in the code page.
bool representable(const QString &text);

} // namespace cp1252
