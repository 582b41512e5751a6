// libFuzzer target of the INI reader (ORBE.INI, AliasesCliente.ini) and of the connection export
// file (.dat), which is an INI file with an enciphered password: the input is the file's bytes, read
// as the program reads it. A crash or a hang is a bug; any text read is a normal outcome.

#include "Comum/DataPacket.h"
#include "Comum/IniArquivo.h"
#include "Comum/PFuncoes.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// One folder for the whole run; each input overwrites the same file.
const QString &arquivoIni()
{
    static QTemporaryDir pasta;
    static const QString caminho = pasta.filePath(QStringLiteral("fuzz.ini"));
    return caminho;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QFile f(arquivoIni());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(reinterpret_cast<const char *>(data), qint64(size));
    f.close();

    const IniArquivo ini(arquivoIni());
    ini.lerInteiro(QStringLiteral("ImpressoraMatricial"), QStringLiteral("Matricial"), 1);
    ini.lerTexto(QStringLiteral("Config"), QStringLiteral("01NomeServidor"), QString());
    ini.lerTexto(QStringLiteral("Aliases"), QStringLiteral("SERVIDOR"), QString());
    const QString numero = ini.lerTexto(QStringLiteral("ConfiguracaoAcesso"), QStringLiteral("Numero"), QString());
    const QString senha = ini.lerTexto(QStringLiteral("ConfiguracaoAcesso"), QStringLiteral("Senha"), QString());
    try {
        Decodificar(senha, ArquivoConexao::chaveConexao(numero.toInt()));
    } catch (const Exception &) {
    }
    return 0;
}
