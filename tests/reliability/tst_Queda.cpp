#include "TestMain.h"

#include "BancoDemo.h"
#include "Conferencia.h"
#include "tsql/Engine.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

// A workstation selling and adding credit is killed (SIGKILL) at random instants; after each kill the
// database opens intact and every sale and credit is whole or absent, to the cent. VALTRIX_QUEDAS sets
// the number of kills (a short round by default), VALTRIX_QUEDAS_SEMENTE the random seed.
class TestQueda : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    static db::ConnectionParams parametros(const QString &arquivo)
    {
        db::ConnectionParams p;
        p.driver = db::DriverKind::Embedded;
        p.server = db::ConnectionParams::EmbeddedServerName;
        p.database = arquivo;
        p.login = testlib::LoginBancoDemo;
        p.password = testlib::SenhaBancoDemo;
        return p;
    }

    // SQLite's check of the file (pages, records, indexes), and every table of the engine's catalogue
    // answering a query through the engine.
    static QStringList integridade(const QString &arquivo)
    {
        auto s = tsql::Session::open(arquivo, testlib::LoginBancoDemo, testlib::SenhaBancoDemo);
        QStringList falhas = s->checkIntegrity();
        sqlite3 *db = nullptr;
        QStringList tabelas;
        sqlite3_open_v2(arquivo.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM __tsql_catalog WHERE kind = 'U'", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            tabelas << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(db);
        if (tabelas.size() < 20)
            falhas << QStringLiteral("the catalogue lists %1 tables").arg(tabelas.size());
        for (const QString &t : std::as_const(tabelas)) {
            try {
                s->execute(QStringLiteral("SELECT COUNT(*) FROM ") + t);
            } catch (const tsql::Error &e) {
                falhas << t + QStringLiteral(": ") + e.message();
            }
        }
        return falhas;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(conferencia::estacaoTeste()), "estacao-teste must be built next to the tests");
    }

    void vendasInterrompidasEmQualquerInstante()
    {
        const int quedas = qEnvironmentVariableIsSet("VALTRIX_QUEDAS") ? qEnvironmentVariableIntValue("VALTRIX_QUEDAS")
                                                                       : 6;
        const quint32 semente = qEnvironmentVariableIsSet("VALTRIX_QUEDAS_SEMENTE")
                                    ? quint32(qEnvironmentVariableIntValue("VALTRIX_QUEDAS_SEMENTE"))
                                    : QRandomGenerator::system()->generate();
        qInfo("%d kills, seed %u (VALTRIX_QUEDAS_SEMENTE repeats it)", quedas, semente);
        QRandomGenerator sorte(semente);

        const QString arquivo = m_dir.filePath(QStringLiteral("queda.db"));
        DEMO_OU_FALHAR(testlib::copiarBancoDemo(arquivo));
        conferencia::Antes antes;
        {
            db::Connection c;
            c.open(parametros(arquivo));
            antes = conferencia::preparar(c);
        }
        conferencia::Relato relato;
        for (int queda = 1; queda <= quedas; ++queda) {
            QProcess estacao;
            estacao.start(conferencia::estacaoTeste(),
                          {QStringLiteral("vender"), arquivo, QString::number(antes.abertura),
                           QString::number(sorte.generate()), QStringLiteral("0")});
            QVERIFY(estacao.waitForStarted());
            // Once it sells, let it run a random while: the kill lands anywhere in a sale or a credit.
            QVERIFY2(estacao.waitForReadyRead(20000), estacao.readAllStandardError().constData());
            QThread::msleep(sorte.bounded(1, 150));
            estacao.kill();
            QVERIFY(estacao.waitForFinished());
            QCOMPARE(estacao.exitStatus(), QProcess::CrashExit);
            relato.ler(estacao.readAllStandardOutput());

            const QStringList integro = integridade(arquivo);
            QVERIFY2(integro.isEmpty(),
                     qPrintable(QStringLiteral("kill %1:\n").arg(queda) + integro.join(QLatin1Char('\n'))));
            db::Connection c;
            c.open(parametros(arquivo));
            const QStringList falhas = conferencia::conferir(c, antes, relato);
            QVERIFY2(falhas.isEmpty(), qPrintable(QStringLiteral("kill %1:\n").arg(queda) + falhas.join(QLatin1Char('\n'))));
        }
        QVERIFY2(relato.recusas == 0, qPrintable(relato.erros.join(QLatin1Char('\n'))));
        QVERIFY(!relato.vendas.isEmpty());
    }

    // The check itself finds a damaged file: an index page of it overwritten.
    void arquivoEstragadoNaoPassa()
    {
        const QString arquivo = m_dir.filePath(QStringLiteral("estragado.db"));
        DEMO_OU_FALHAR(testlib::copiarBancoDemo(arquivo));
        QVERIFY(integridade(arquivo).isEmpty());
        int pagina = 0;
        {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open_v2(arquivo.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type = 'index' ORDER BY rootpage DESC "
                                   "LIMIT 1",
                               -1, &st, nullptr);
            if (sqlite3_step(st) == SQLITE_ROW)
                pagina = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
            sqlite3_close(db);
        }
        QVERIFY(pagina > 1);
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // the page's header: its kind and cell count
        QVERIFY(f.seek(qint64(pagina - 1) * 4096));
        f.write(QByteArray(8, '\x7f'));
        f.close();
        QVERIFY(!integridade(arquivo).isEmpty());
    }
};

VALTRIX_TEST(TestQueda)
#include "tst_Queda.moc"
