// libFuzzer target of the whole engine: each batch of the input (split at GO lines) is compiled and run
// on one session over a small schema, inside a transaction that is rolled back afterwards so that the
// next input finds the same database. Errors are normal outcomes; a crash or a sanitizer report is a bug.

#include "tsql/Engine.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

const char kSchema[] = R"(
CREATE TABLE TbA (Id INT NOT NULL CONSTRAINT PK_TbA PRIMARY KEY, Nome VARCHAR(20) NULL,
    Valor DECIMAL(12, 2) NOT NULL CONSTRAINT DF_TbA_Valor DEFAULT 0, Data DATETIME NULL)
CREATE TABLE TbB (IdB INT IDENTITY(1, 1) NOT NULL CONSTRAINT PK_TbB PRIMARY KEY,
    Id INT NULL CONSTRAINT FK_TbB_TbA REFERENCES TbA (Id), Texto NVARCHAR(MAX) NULL)
INSERT INTO TbA (Id, Nome, Valor, Data) VALUES (1, 'um', 1.5, '2025-01-02'), (2, NULL, 0, NULL)
INSERT INTO TbB (Id, Texto) VALUES (1, N'x')
)";

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<tsql::Session> session;

    Fixture()
    {
        session = tsql::Session::create(dir.filePath(QStringLiteral("fuzz.db")), QStringLiteral("fuzz"),
                                        QStringLiteral("fuzz"));
        session->execute(QString::fromLatin1(kSchema));
        session->execute(QStringLiteral("CREATE PROCEDURE SpA @Id INT, @Nome VARCHAR(20) = NULL OUTPUT AS "
                                        "SELECT @Nome = Nome FROM TbA WHERE Id = @Id RETURN @Id"));
        session->execute(
            QStringLiteral("CREATE FUNCTION dbo.FnA (@x INT) RETURNS INT AS BEGIN "
                           "DECLARE @r INT = 0 WHILE @r < @x AND @r < 10 SET @r = @r + 1 RETURN @r END"));
        session->execute(QStringLiteral("CREATE TRIGGER TgA ON TbA AFTER INSERT, UPDATE, DELETE AS "
                                        "INSERT INTO TbB (Id, Texto) SELECT NULL, Nome FROM inserted"));
        session->setCommandTimeout(2);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Fixture fixture;
    tsql::Session &s = *fixture.session;
    const QString script = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList batches{QString()};
    for (const QString &line : script.split(QLatin1Char('\n'))) {
        if (line.trimmed().compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0)
            batches << QString();
        else
            batches.last() += line + QLatin1Char('\n');
    }
    try {
        s.execute(QStringLiteral("BEGIN TRAN"));
    } catch (const tsql::Error &) {
    }
    // With VALTRIX_FUZZ_INTERNAL set, SQL that SQLite refused (the engine built it wrong) counts as a crash.
    static const bool internalIsCrash = qEnvironmentVariableIsSet("VALTRIX_FUZZ_INTERNAL");
    for (const QString &batch : std::as_const(batches)) {
        try {
            s.execute(batch, {QVariant(1), QVariant(QStringLiteral("p"))});
        } catch (const tsql::Error &e) {
            if (internalIsCrash &&
                e.message().startsWith(QLatin1String("Internal error of the embedded engine")))
                qFatal("%s\n%s", qPrintable(e.message()), qPrintable(batch));
        }
    }
    try {
        s.execute(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK"));
        s.execute(
            QStringLiteral("SET XACT_ABORT OFF SET NOCOUNT OFF SET DATEFORMAT mdy SET QUOTED_IDENTIFIER ON"));
    } catch (const tsql::Error &) {
    }
    return 0;
}
