#pragma once
// The program's free routines: fixed-width text, the password cipher, tax numbers, amounts in
// words, values and comparison, texts, time and date, and the workstation INI file.

#include "Comum/Excecoes.h"

#include <QByteArray>
#include <QString>

// A text that is not the number it should be (hexadecimal pairs, whole numbers).
class EErroConversao : public Exception
{
public:
    using Exception::Exception;
};

// --- Password cipher -------------------------------------------------------------------------
// Texts are handled as Windows-1252 bytes: one character is one byte.

// Each byte as two upper-case hexadecimal digits ("AZ" gives "415A").
QString TextoParaHex(const QString &texto);
// Byte i of the text combined by exclusive or with key byte i modulo the key's length.
QByteArray CifrarXor(const QByteArray &texto, const QByteArray &chave);
QString CifrarXor(const QString &texto, const QString &chave);
// Pads the text with blanks to the length, extends the key to 10 characters, enciphers and writes
// the result in hexadecimal (twice as many digits as the padded text has characters).
QString Codificar(const QString &texto, const QString &chave, int tamanho);
// The reverse for texts of up to 10 characters; the key is used as given. The padding blanks stay:
// callers trim. A pair that is not hexadecimal raises EErroConversao.
QString Decodificar(const QString &hex, const QString &chave);
