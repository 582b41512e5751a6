/*
 * Exercises Shell::executar and Shell::iniciar with a recording launcher installed in init, so
 * most tests see the resolved program, argument list and working folder without starting anything.
 * executar finds a bare program name in the given folder, splits its argument string into a list
 * with quotes honoured, and passes a document or address on as the single argument. Each failure
 * checked here returns a status before the launcher is reached. iniciarDeVerdade clears the
 * launcher and starts a real shell.
 */
#include "TestMain.h"

#include "platform/Shell.h"

#include <QFile>
#include <QTemporaryDir>

using platform::Shell;

class TestShell : public QObject
{
    Q_OBJECT

    struct Chamada
    {
        QString programa;
        QStringList argumentos;
        QString pasta;
    };
    QList<Chamada> m_chamadas;

private slots:
    void init()
    {
        // Cleared per test so the size checks count only this test's calls.
        m_chamadas.clear();
        Shell::setIniciador(
            [this](const QString &programa, const QStringList &argumentos, const QString &pasta) {
                m_chamadas.append({programa, argumentos, pasta});
                // Answering true makes executar report Sucesso with nothing run.
                return true;
            });
    }
    // An empty launcher puts back the real start-up for later tests.
    void cleanup() { Shell::setIniciador({}); }

    void executarPrograma()
    {
        QTemporaryDir dir;
        const QString programa = dir.filePath(QStringLiteral("Atualizador203"));
        QFile arquivo(programa);
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.write("#!/bin/sh\n");
        arquivo.close();
        arquivo.setPermissions(arquivo.permissions() | QFileDevice::ExeOwner);

        // The quoted path with a space becomes one argument without its quotes, and the bare
        // program name is resolved to the full path inside dir.
        QCOMPARE(Shell::executar(QStringLiteral("Atualizador203"),
                                 QStringLiteral("/v \"C:\\Valtrix 2\" 1001544"), dir.path()),
                 Shell::Sucesso);
        QCOMPARE(m_chamadas.size(), 1);
        QCOMPARE(m_chamadas.first().programa, programa);
        QCOMPARE(
            m_chamadas.first().argumentos,
            (QStringList{QStringLiteral("/v"), QStringLiteral("C:\\Valtrix 2"), QStringLiteral("1001544")}));
        QCOMPARE(m_chamadas.first().pasta, dir.path());
    }

    void executarDocumentoEEndereco()
    {
        QTemporaryDir dir;
        const QString documento = dir.filePath(QStringLiteral("nota.txt"));
        QFile arquivo(documento);
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.close();
        QCOMPARE(Shell::executar(documento, QString(), QString()), Shell::Sucesso);
        QCOMPARE(Shell::executar(QStringLiteral("https://example.com/ajuda"), QString(), QString()),
                 Shell::Sucesso);
        QCOMPARE(m_chamadas.size(), 2);
        QCOMPARE(m_chamadas.at(0).argumentos, QStringList{documento});
        QCOMPARE(m_chamadas.at(1).argumentos, QStringList{QStringLiteral("https://example.com/ajuda")});
    }

    void falhas()
    {
        // Empty, missing absolute and unknown bare names give ArquivoNaoEncontrado; a found
        // program with a missing folder gives CaminhoNaoEncontrado.
        QCOMPARE(Shell::executar(QString(), QString(), QString()), Shell::ArquivoNaoEncontrado);
        QCOMPARE(Shell::executar(QStringLiteral("/nao/existe/programa"), QString(), QString()),
                 Shell::ArquivoNaoEncontrado);
        QCOMPARE(
            Shell::executar(QStringLiteral("programa-que-nao-existe-em-lugar-nenhum"), QString(), QString()),
            Shell::ArquivoNaoEncontrado);
        QCOMPARE(Shell::executar(QStringLiteral("sh"), QString(), QStringLiteral("/nao/existe")),
                 Shell::CaminhoNaoEncontrado);
        QVERIFY(m_chamadas.isEmpty());
    }

    void iniciarDeVerdade()
    {
        Shell::setIniciador({});
        QTemporaryDir dir;
        const QString marca = dir.filePath(QStringLiteral("marca"));
        qint64 pid = 0;
        // sh -c gets the marker path as $0, so the child writes there; QTRY_VERIFY polls because
        // the child runs on its own.
        QVERIFY(Shell::iniciar(QStringLiteral("/bin/sh"),
                               {QStringLiteral("-c"), QStringLiteral("echo ok > \"$0\""), marca}, dir.path(),
                               &pid));
        QVERIFY(pid > 0);
        QTRY_VERIFY(QFile::exists(marca));
        // A missing program makes iniciar return false; the folder and pid arguments are optional.
        QVERIFY(!Shell::iniciar(QStringLiteral("/nao/existe/programa"), {}));
    }
};

VALTRIX_TEST(TestShell)
#include "tst_Shell.moc"
