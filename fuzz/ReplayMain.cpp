// Runs a libFuzzer target's entry point once over every file of the given folders (recursively),
// without libFuzzer: the tests replay the saved corpus with it, so a crash once found stays fixed.

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "uso: %s PASTA|ARQUIVO...\n", argv[0]);
        return 2;
    }
    int entradas = 0;
    auto rodar = [&entradas](const QString &caminho) {
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "não foi possível ler %s\n", qPrintable(caminho));
            return false;
        }
        const QByteArray bytes = f.readAll();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
        ++entradas;
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        const QString raiz = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(raiz).isFile()) {
            if (!rodar(raiz))
                return 1;
            continue;
        }
        if (!QFileInfo(raiz).isDir()) {
            std::fprintf(stderr, "%s não existe\n", qPrintable(raiz));
            return 1;
        }
        QDirIterator it(raiz, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (!rodar(it.next()))
                return 1;
    }
    std::printf("%d entradas sem falha\n", entradas);
    return entradas > 0 ? 0 : 1;
}
