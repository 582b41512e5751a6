#include "TestMain.h"

#include "CasosTsql.h"

using tsql::Session;

namespace {

const char kSchema[] = R"(
CREATE TABLE TbE (n INT NOT NULL PRIMARY KEY)
)";

const char kProcedures[] = R"(CREATE PROCEDURE SpFalha AS SELECT 1 / 0
GO
CREATE PROCEDURE SpPropria AS BEGIN TRY SELECT 1 / 0 END TRY BEGIN CATCH SELECT ERROR_PROCEDURE() END CATCH
GO
CREATE PROCEDURE SpRelanca AS BEGIN TRY SELECT 1 / 0 END TRY BEGIN CATCH THROW; END CATCH
)";

} // namespace

// THROW, the ERROR_ functions, @@ERROR in CATCH blocks and RAISERROR's arguments.
class TestErrorFunctions : public QObject
{
    Q_OBJECT

    testlib::SessoesDeCaso m_sessoes;
    std::unique_ptr<Session> m_s;

private slots:
    void init()
    {
        m_s = m_sessoes.nova();
        m_s->execute(QString::fromUtf8(kSchema));
        for (const QString &p : QString::fromUtf8(kProcedures).split(QStringLiteral("\nGO\n")))
            m_s->execute(p);
    }

    void error_data()
    {
        testlib::colunasDeCaso();
        const auto row = testlib::caso;
        row("throw; rethrows the caught error", "BEGIN TRY SELECT 1 / 0 END TRY BEGIN CATCH THROW; END CATCH",
            "erro 8134");
        row("throw; reaches the outer catch",
            "BEGIN TRY BEGIN TRY RAISERROR('x', 16, 1) END TRY BEGIN CATCH THROW; END CATCH END TRY "
            "BEGIN CATCH SELECT ERROR_NUMBER(), ERROR_MESSAGE(), ERROR_SEVERITY() END CATCH",
            "50000,x,16");
        row("throw; ends the batch",
            "INSERT TbE VALUES (1) BEGIN TRY INSERT TbE VALUES (1) END TRY BEGIN CATCH THROW; END CATCH "
            "INSERT TbE VALUES (2)\nGO\nSELECT COUNT(*) FROM TbE",
            "1");
        row("throw; outside catch", "THROW;", "erro 10704");
        row("throw; after the catch ended",
            "BEGIN TRY SELECT 1 / 0 END TRY BEGIN CATCH END CATCH; THROW;", "erro 10704");
        row("throw with arguments",
            "BEGIN TRY THROW 50001, 'm', 3 END TRY BEGIN CATCH SELECT ERROR_NUMBER(), ERROR_MESSAGE(), "
            "ERROR_SEVERITY(), ERROR_STATE() END CATCH",
            "50001,m,16,3");
        row("throw with arguments ends the batch",
            "THROW 50001, 'm', 1; INSERT TbE VALUES (1)\nGO\nSELECT COUNT(*) FROM TbE", "0");
        row("throw number out of range", "THROW 49999, 'm', 1", "erro 35100");
        row("throw; keeps the procedure",
            "BEGIN TRY EXEC SpRelanca END TRY BEGIN CATCH SELECT ERROR_NUMBER(), ERROR_PROCEDURE() END CATCH",
            "8134,SpRelanca");
        row("error_procedure of a called procedure",
            "BEGIN TRY EXEC SpFalha END TRY BEGIN CATCH SELECT ERROR_PROCEDURE(), ERROR_NUMBER() END CATCH",
            "SpFalha,8134");
        row("error_procedure inside the procedure", "EXEC SpPropria", "SpPropria");
        row("error_procedure in a batch",
            "BEGIN TRY SELECT 1 / 0 END TRY BEGIN CATCH SELECT ERROR_PROCEDURE() END CATCH", "NULL");
        row("@@error in the first catch statement",
            "BEGIN TRY SELECT 1 / 0 END TRY BEGIN CATCH SELECT @@ERROR END CATCH", "8134");
        row("@@error after a statement of the catch block",
            "BEGIN TRY SELECT 1 / 0 END TRY BEGIN CATCH PRINT 'x' SELECT @@ERROR END CATCH", "0");
        row("nested catch gives back the outer error",
            "BEGIN TRY RAISERROR('fora', 16, 1) END TRY BEGIN CATCH BEGIN TRY SELECT 1 / 0 END TRY "
            "BEGIN CATCH END CATCH SELECT ERROR_NUMBER(), ERROR_MESSAGE() END CATCH",
            "50000,fora");
        row("throw; after a nested catch rethrows the outer error",
            "BEGIN TRY BEGIN TRY RAISERROR('a', 16, 1) END TRY BEGIN CATCH BEGIN TRY SELECT 1 / 0 END TRY "
            "BEGIN CATCH END CATCH; THROW; END CATCH END TRY BEGIN CATCH SELECT ERROR_MESSAGE() END CATCH",
            "a");
        row("error functions are null after the catch block",
            "BEGIN TRY SELECT 1 / 0 END TRY BEGIN CATCH END CATCH SELECT ERROR_NUMBER(), ERROR_MESSAGE()",
            "NULL,NULL");
        row("raiserror keeps char padding",
            "DECLARE @c CHAR(5) = 'ab' BEGIN TRY RAISERROR('[%s]', 16, 1, @c) END TRY "
            "BEGIN CATCH SELECT ERROR_MESSAGE() END CATCH",
            "[ab   ]");
        row("raiserror with a char column",
            "DECLARE @t TABLE (c NCHAR(4)) INSERT @t VALUES (N'x') DECLARE @v NCHAR(4) SELECT @v = c FROM @t "
            "BEGIN TRY RAISERROR(N'<%s>', 16, 1, @v) END TRY BEGIN CATCH SELECT ERROR_MESSAGE() END CATCH",
            "<x   >");
        row("raiserror widths and flags",
            "BEGIN TRY RAISERROR('<%5d|%-5d|%05d|%+d|%x|%X|%o|%i>', 16, 1, 42, 42, 42, 42, 255, 255, 8, -3) "
            "END TRY BEGIN CATCH SELECT ERROR_MESSAGE() END CATCH",
            "<   42|42   |00042|+42|ff|FF|10|-3>");
        row("raiserror string precision and star width",
            "BEGIN TRY RAISERROR('<%.2s|%10s|%*d|%s>', 16, 1, 'abcdef', 'ab', 4, 7, NULL) END TRY "
            "BEGIN CATCH SELECT ERROR_MESSAGE() END CATCH",
            "<ab|        ab|   7|(null)>");
        row("raiserror with an unknown conversion", "RAISERROR('%z', 16, 1, 1)", "erro 2787");
    }

    void error()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        QCOMPARE(testlib::respostaDe(*m_s, script), expected);
    }
};

VALTRIX_TEST(TestErrorFunctions)
#include "tst_ErrorFunctions.moc"
