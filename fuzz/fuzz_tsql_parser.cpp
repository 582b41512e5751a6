// libFuzzer target of the T-SQL parser: the input is read as a script, split into batches at lines
// holding only GO (as the tools do), and every batch is parsed with QUOTED_IDENTIFIER on and off.
// A syntax error is a normal outcome; anything else (a crash, a hang, a sanitizer report) is a bug.

#include "tsql/Parser.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString script = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList batches{QString()};
    for (const QString &line : script.split(QLatin1Char('\n'))) {
        if (line.trimmed().compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0)
            batches << QString();
        else
            batches.last() += line + QLatin1Char('\n');
    }
    for (const QString &batch : std::as_const(batches)) {
        for (const bool quoted : {true, false}) {
            tsql::ParseOptions options;
            options.quotedIdentifier = quoted;
            try {
                tsql::parseBatch(batch, options);
            } catch (const tsql::Error &) {
            }
        }
    }
    return 0;
}
