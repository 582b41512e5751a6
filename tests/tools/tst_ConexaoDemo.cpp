#include "TestMain.h"
#include "ToolRun.h"

#include "BancoDemo.h"

#include "Comum/PFuncoes.h"
#include "db/DataSet.h"
#include "platform/AppContext.h"
#include "shell/DConexao.h"
#include "shell/DConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

using tooltest::run;
using tooltest::Run;
using tooltest::writeFile;

namespace {

const QString kEmbutido = QStringLiteral("(embutido)");

QString prepareDemoScript()
{
    return testlib::databaseDir() + QStringLiteral("/../scripts/prepare-demo.sh");
}

// The program's settings store opened on a program folder, as the program does at start-up.
std::unique_ptr<TDmConfig> openStore(const QTemporaryDir &folder)
{
    platform::AppContext::setProgramFolder(folder.path() + QLatin1Char('/'));
    return std::make_unique<TDmConfig>();
}

} // namespace

class TestConexaoDemo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(tooltest::tool()), "valtrix-db is not built next to the tests");
    }

    void cleanup() { platform::AppContext::reset(); }

    // The entry, with the workstation's own key in ORBE.INI, is what the settings store reads and
    // what the program's connection opens.
    void writesWhatTheProgramReads()
    {
        QTemporaryDir folder;
        writeFile(folder.filePath(QStringLiteral("ORBE.INI")), "[Config]\r\nChaveSenhaConexao=7F3A11C2\r\n");
        QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("dados"))));
        DEMO_OU_FALHAR(testlib::copiarBancoDemo(folder.filePath(QStringLiteral("dados/escola.db"))));
        const Run r = run({QStringLiteral("conexao"), folder.filePath(QStringLiteral("dados/escola.db")),
                           QStringLiteral("--arquivo"), folder.filePath(QStringLiteral("Conexao.xml"))});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));

        auto store = openStore(folder);
        db::DataSet *t = store->cdsConexao;
        QCOMPARE(t->recordCount(), 1);
        QCOMPARE(TDmConfig::valor(t, QStringLiteral("NomeServidor")).toString(), kEmbutido);
        QCOMPARE(TDmConfig::valor(t, QStringLiteral("BancoDados")).toString(),
                 QStringLiteral("dados/escola.db"));
        QCOMPARE(TDmConfig::valor(t, QStringLiteral("UsuarioBD")).toString(), QStringLiteral("valtrix"));
        QCOMPARE(TDmConfig::valor(t, QStringLiteral("SenhaBD")).toString(),
                 Codificar(QStringLiteral("valtrix"), QStringLiteral("17F3A11C2"), 7));
        QCOMPARE(store->SenhaDescriptografada(), QStringLiteral("valtrix"));
        QCOMPARE(TDmConfig::valor(t, QStringLiteral("StBDLocal")).toBool(), true);
        QCOMPARE(TDmConfig::valor(t, QStringLiteral("StConexaoAtiva")).toBool(), true);

        TDmConexao conexao(store.get());
        conexao.AbrirConexao();
        QCOMPARE(
            conexao
                .ConsultarValor(QStringLiteral("SELECT COUNT(*) FROM TbUsuario WHERE Login = 'admin'"), true)
                .toInt(),
            1);
    }

    // The same server and database replace their entry; another one is added and becomes the one in use.
    void replacesTheEntryOfTheSameDatabase()
    {
        QTemporaryDir folder;
        const QString xml = folder.filePath(QStringLiteral("Conexao.xml"));
        const QStringList server{QStringLiteral("conexao"),
                                 QStringLiteral("--servidor"),
                                 QStringLiteral("sql.escola"),
                                 QStringLiteral("--porta"),
                                 QStringLiteral("1433"),
                                 QStringLiteral("--banco"),
                                 QStringLiteral("Escola"),
                                 QStringLiteral("--login"),
                                 QStringLiteral("vendas"),
                                 QStringLiteral("--arquivo"),
                                 xml};
        QCOMPARE(run(server + QStringList{QStringLiteral("--senha"), QStringLiteral("primeira")}).exitCode,
                 0);
        QCOMPARE(run(server + QStringList{QStringLiteral("--senha"), QStringLiteral("segunda")}).exitCode, 0);
        {
            auto store = openStore(folder);
            QCOMPARE(store->cdsConexao->recordCount(), 1);
            QCOMPARE(TDmConfig::valor(store->cdsConexao, QStringLiteral("NomeServidor")).toString(),
                     QStringLiteral("sql.escola,1433"));
            QCOMPARE(store->SenhaDescriptografada(), QStringLiteral("segunda"));
        }
        DEMO_OU_FALHAR(testlib::copiarBancoDemo(folder.filePath(QStringLiteral("demo.db"))));
        QCOMPARE(run({QStringLiteral("conexao"), folder.filePath(QStringLiteral("demo.db")),
                      QStringLiteral("--arquivo"), xml})
                     .exitCode,
                 0);
        auto store = openStore(folder);
        db::DataSet *t = store->cdsConexao;
        QCOMPARE(t->recordCount(), 2);
        QCOMPARE(TDmConfig::valor(t, QStringLiteral("NomeServidor")).toString(), kEmbutido);
        QCOMPARE(TDmConfig::valor(t, QStringLiteral("IdConexao")).toInt(), 2);
        QVERIFY(t->locate(QStringLiteral("IdConexao"), 1));
        QCOMPARE(TDmConfig::valor(t, QStringLiteral("StConexaoAtiva")).toBool(), false);
    }

    void refusesEntriesTheProgramCouldNotUse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing database")
            << QStringList{QStringLiteral("nao-existe.db")} << QStringLiteral("não existe");
        QTest::newRow("wrong password")
            << QStringList{QStringLiteral("DEMO"), QStringLiteral("--login"), QStringLiteral("valtrix"),
                           QStringLiteral("--senha"), QStringLiteral("errada")}
            << QStringLiteral("Login failed for user 'valtrix'.");
        QTest::newRow("password over 10")
            << QStringList{QStringLiteral("DEMO"), QStringLiteral("--login"), QStringLiteral("valtrix"),
                           QStringLiteral("--senha"), QStringLiteral("12345678901")}
            << QStringLiteral("A senha deve conter apenas 10 caracteres.");
        // outside the program folder the name is a full path, longer than the file keeps
        QTest::newRow("path over 40")
            << QStringList{QStringLiteral("LONGE")} << QStringLiteral("no máximo 40 caracteres");
        QTest::newRow("server without database")
            << QStringList{QStringLiteral("--servidor"), QStringLiteral("srv"),     QStringLiteral("--login"),
                           QStringLiteral("u"),          QStringLiteral("--senha"), QStringLiteral("p")}
            << QStringLiteral("Uso:");
    }

    void refusesEntriesTheProgramCouldNotUse()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QTemporaryDir folder, far;
        const QString deep = far.filePath(QStringLiteral("uma/pasta/bem/longe/do/programa"));
        QVERIFY(QDir().mkpath(deep));
        DEMO_OU_FALHAR(testlib::copiarBancoDemo(folder.filePath(QStringLiteral("demo.db"))));
        DEMO_OU_FALHAR(testlib::copiarBancoDemo(deep + QStringLiteral("/demo.db")));
        for (QString &a : args) {
            if (a == QLatin1String("DEMO"))
                a = folder.filePath(QStringLiteral("demo.db"));
            else if (a == QLatin1String("LONGE"))
                a = deep + QStringLiteral("/demo.db");
        }
        const QString xml = folder.filePath(QStringLiteral("Conexao.xml"));
        const Run r = run(QStringList{QStringLiteral("conexao")} + args +
                          QStringList{QStringLiteral("--arquivo"), xml});
        QVERIFY(r.exitCode != 0);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!QFile::exists(xml));
    }

    // The first start prepares the demo; later starts change nothing; a missing entry comes back;
    // a connection the user set up is left alone.
    void prepareDemoIsIdempotent()
    {
        QTemporaryDir bin;
        QVERIFY(QFile::copy(tooltest::tool(), bin.filePath(QStringLiteral("valtrix-db"))));
        QFile::setPermissions(bin.filePath(QStringLiteral("valtrix-db")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString db = bin.filePath(QStringLiteral("valtrix-demo.db"));
        const QString xml = bin.filePath(QStringLiteral("Conexao.xml"));
        auto prepare = [&] { return run(QStringLiteral("bash"), {prepareDemoScript(), bin.path()}); };

        Run r = prepare();
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(QFile::exists(db));
        {
            auto store = openStore(bin);
            QCOMPARE(TDmConfig::valor(store->cdsConexao, QStringLiteral("NomeServidor")).toString(),
                     kEmbutido);
            QCOMPARE(TDmConfig::valor(store->cdsConexao, QStringLiteral("BancoDados")).toString(),
                     QStringLiteral("valtrix-demo.db"));
        }
        const QDateTime dbTime = QFileInfo(db).lastModified();
        const QDateTime xmlTime = QFileInfo(xml).lastModified();
        r = prepare();
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out + r.err, QString());
        QCOMPARE(QFileInfo(db).lastModified(), dbTime);
        QCOMPARE(QFileInfo(xml).lastModified(), xmlTime);

        QVERIFY(QFile::remove(xml));
        QCOMPARE(prepare().exitCode, 0);
        QVERIFY(QFile::exists(xml));
        QCOMPARE(QFileInfo(db).lastModified(), dbTime);

        // the user's own connection stays; only the missing database is made
        QVERIFY(QFile::remove(db));
        QCOMPARE(run({QStringLiteral("conexao"), QStringLiteral("--servidor"), QStringLiteral("sql.escola"),
                      QStringLiteral("--banco"), QStringLiteral("Escola"), QStringLiteral("--login"),
                      QStringLiteral("u"), QStringLiteral("--senha"), QStringLiteral("p"),
                      QStringLiteral("--arquivo"), xml})
                     .exitCode,
                 0);
        QCOMPARE(prepare().exitCode, 0);
        QVERIFY(QFile::exists(db));
        auto store = openStore(bin);
        QCOMPARE(TDmConfig::valor(store->cdsConexao, QStringLiteral("NomeServidor")).toString(),
                 QStringLiteral("sql.escola"));
    }
};

VALTRIX_TEST(TestConexaoDemo)

#include "tst_ConexaoDemo.moc"
