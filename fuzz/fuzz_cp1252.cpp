// libFuzzer target of the Windows-1252 code page: every byte string decodes, and encodes back to the
// same bytes; every decoded text is representable. Anything else is a bug.

#include "Comum/Cp1252.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString texto = cp1252::decode(bytes);
    if (texto.size() != bytes.size() || !cp1252::representable(texto) || cp1252::encode(texto) != bytes)
        std::abort();
    // Any text (here the bytes read as UTF-8) encodes to one byte per UTF-16 unit or pair.
    const QString utf8 = QString::fromUtf8(bytes);
    if (cp1252::encode(utf8).size() > utf8.size())
        std::abort();
    return 0;
}
