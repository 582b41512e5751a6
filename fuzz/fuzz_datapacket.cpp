// libFuzzer target of the data-packet reader (Conexao.xml and the other packet files): any bytes
// either read as a packet, which then writes and reads back to the same contents, or raise
// EPacoteDadosInvalido / Exception. A crash, a hang or a packet that does not survive a round trip
// is a bug.

#include "Comum/DataPacket.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    DataPacket pacote;
    try {
        pacote = DataPacket::lerXml(bytes);
    } catch (const Exception &) {
        return 0;
    }
    const QByteArray escrito = pacote.gravarXml();
    try {
        if (DataPacket::lerXml(escrito).gravarXml() != escrito)
            std::abort();
    } catch (const Exception &) {
        std::abort();
    }
    return 0;
}
