#include "TestMain.h"

#include "platform/AppContext.h"
#include "platform/ClientAliases.h"

#include <QFile>
#include <QTemporaryDir>

using platform::ClientAliases;

class TestClientAliases : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        platform::AppContext::setProgramFolder(m_dir->path());
    }
    void cleanup()
    {
        m_dir.reset();
        platform::AppContext::reset();
    }

    // Reading never creates the file; writing keeps other aliases and replaces the same one,
    // whatever its case; the driver resolves names through the same file.
    void gravaLeResolve()
    {
        QVERIFY(ClientAliases::value(QStringLiteral("ESCOLA")).isEmpty());
        QVERIFY(!QFile::exists(ClientAliases::aliasFile()));
        QCOMPARE(ClientAliases::resolve(QStringLiteral("ESCOLA")), QStringLiteral("ESCOLA"));

        QVERIFY(ClientAliases::write(QStringLiteral("ESCOLA"), QStringLiteral("10.0.0.5"), 1433));
        QVERIFY(ClientAliases::write(QStringLiteral("Outra"), QStringLiteral("srv.local"), 1500, true));
        QVERIFY(ClientAliases::write(QStringLiteral("escola"), QStringLiteral("10.0.0.6"), 1434));
        QCOMPARE(ClientAliases::value(QStringLiteral("Escola")), QStringLiteral("DBMSSOCN,10.0.0.6,1434"));
        QCOMPARE(ClientAliases::resolve(QStringLiteral("ESCOLA")), QStringLiteral("10.0.0.6,1434"));
        QCOMPARE(ClientAliases::resolve(QStringLiteral("OUTRA")), QStringLiteral("srv.local,1500"));
        QCOMPARE(ClientAliases::resolve(QStringLiteral("10.9.9.9,1433")), QStringLiteral("10.9.9.9,1433"));

        QFile f(ClientAliases::aliasFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("[ConnectTo]\r\nescola=DBMSSOCN,10.0.0.6,1434\r\n"
                                         "Outra=DBMSSOCN,srv.local,1500\r\n"));
    }

    void recusaNomeQueQuebraOArquivo_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::newRow("vazio") << QString();
        QTest::newRow("igual") << QStringLiteral("a=b");
        QTest::newRow("quebra de linha") << QStringLiteral("a\nb");
        QTest::newRow("secao") << QStringLiteral("[x]");
    }

    void recusaNomeQueQuebraOArquivo()
    {
        QFETCH(QString, alias);
        QString erro;
        QVERIFY(!ClientAliases::write(alias, QStringLiteral("10.0.0.1"), 1433, false, &erro));
        QVERIFY(!erro.isEmpty());
    }

    void pastaSemPermissao()
    {
        platform::AppContext::setProgramFolder(m_dir->filePath(QStringLiteral("nao/existe")));
        QString erro;
        QVERIFY(!ClientAliases::write(QStringLiteral("A"), QStringLiteral("10.0.0.1"), 1433, false, &erro));
        QVERIFY(erro.startsWith(QStringLiteral("Não foi possível gravar o arquivo de aliases")));
    }

    void interpretaValor_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<QString>("porta");
        QTest::newRow("completo") << "DBMSSOCN,10.0.0.1,1433" << true << "10.0.0.1"
                                  << "1433";
        QTest::newRow("sem porta") << "DBMSSOCN,srv" << true << "srv"
                                   << "";
        QTest::newRow("pipes nomeados") << "DBNMPNTW,\\\\srv\\pipe\\sql\\query" << false << ""
                                        << "";
        QTest::newRow("vazio") << "" << false << ""
                               << "";
    }

    void interpretaValor()
    {
        QFETCH(QString, valor);
        QFETCH(bool, ok);
        QFETCH(QString, endereco);
        QFETCH(QString, porta);
        QString e;
        QString p;
        QCOMPARE(ClientAliases::parse(valor, &e, &p), ok);
        QCOMPARE(e, endereco);
        QCOMPARE(p, porta);
    }
};

VALTRIX_TEST(TestClientAliases)
#include "tst_ConfigAliases.moc"
