#include "TestMain.h"

#include "BancoDemo.h"
#include "tsql/Engine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// Several workstations booking on the same cash opening at once: each one a process of its own on
// the same database file, as the program's workstations are.
class TestCaixaConcorrencia : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_arquivo;

    std::unique_ptr<tsql::Session> sessao() const
    {
        return tsql::Session::open(m_arquivo, testlib::LoginBancoDemo, testlib::SenhaBancoDemo);
    }

    static QString celula(tsql::Session &s, const QString &sql)
    {
        const tsql::ExecResult r = s.execute(sql);
        for (const tsql::ResultSet &rs : r.resultSets)
            if (!rs.rows.isEmpty())
                return rs.rows.first().first().toString();
        return QString();
    }

    // valtrix-db running the batch n times, each time in its own transaction.
    static std::unique_ptr<QProcess> estacao(const QString &arquivo, const QString &lote, int n)
    {
        auto p = std::make_unique<QProcess>();
        p->start(QCoreApplication::applicationDirPath() + QStringLiteral("/valtrix-db"),
                 {QStringLiteral("exec"), arquivo, QStringLiteral("-")});
        p->write((lote + QStringLiteral("\nGO %1\n").arg(n)).toUtf8());
        p->closeWriteChannel();
        return p;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/valtrix-db")),
                 "valtrix-db must be built next to the tests");
    }

    void init()
    {
        m_arquivo = m_dir.filePath(QStringLiteral("caixa.db"));
        QFile::remove(m_arquivo);
        DEMO_OU_FALHAR(testlib::copiarBancoDemo(m_arquivo));
    }

    void movimentosSimultaneosNaMesmaAbertura()
    {
        const int estacoes = 3;
        const int vezes = 60;
        QString abertura;
        QString saldoAntes;
        {
            auto s = sessao();
            s->execute(QStringLiteral("CREATE TABLE #TempTable (IdUsuario INT)\n"
                                      "INSERT INTO #TempTable VALUES (4)\n"
                                      "DECLARE @anterior INT = (SELECT MAX(IdCaixaAbertura) FROM TbCaixaAbertura "
                                      "WHERE IdCaixa = 1)\n"
                                      "EXEC dbo.SpCaixaEfetuarAbertura @anterior, 1"));
            abertura = celula(*s, QStringLiteral("SELECT MAX(IdCaixaAbertura) FROM TbCaixaAbertura WHERE IdCaixa = 1"));
            saldoAntes = celula(*s, QStringLiteral("SELECT CAST(CAST(SaldoAtual AS DECIMAL(12,2)) AS VARCHAR(20)) FROM VwCaixaSaldo "
                                                   "WHERE IdCaixaAbertura = ") +
                                        abertura + QStringLiteral(" AND CdTipoRecebimento = 'DIN'"));
        }
        QVERIFY(!abertura.isEmpty());

        std::vector<std::unique_ptr<QProcess>> processos;
        for (int e = 1; e <= estacoes; ++e) {
            const QString lote =
                QStringLiteral("SET NOCOUNT ON\n"
                               "DECLARE @id INT\n"
                               "BEGIN TRAN\n"
                               "EXEC dbo.SpCaixaMovimentacaoGravar %1, 'estacao %2', @id OUTPUT\n"
                               "EXEC dbo.SpCaixaMovimentacaoGravarTipoRecebimento @id, 'DIN', 'REC', 2.35, NULL, NULL,"
                               " NULL, NULL, NULL, NULL, NULL, 0\n"
                               "EXEC dbo.SpCaixaMovimentacaoGravarTipoRecebimento @id, 'DIN', 'REC', -0.35, NULL, NULL,"
                               " NULL, NULL, NULL, NULL, NULL, 1\n"
                               "COMMIT")
                    .arg(abertura)
                    .arg(e);
            processos.push_back(estacao(m_arquivo, lote, vezes));
        }
        for (auto &p : processos) {
            QVERIFY(p->waitForFinished(300000));
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     p->readAllStandardError().constData());
        }

        auto s = sessao();
        for (int e = 1; e <= estacoes; ++e) {
            QCOMPARE(celula(*s, QStringLiteral("SELECT COUNT(*) FROM TbCaixaMovimentacao WHERE Observacao = 'estacao %1'")
                                    .arg(e)),
                     QString::number(vezes));
            QCOMPARE(celula(*s, QStringLiteral("SELECT COUNT(*) FROM TbCaixaLancamento l JOIN TbCaixaMovimentacao m ON "
                                               "m.IdCaixaMovimentacao = l.IdCaixaMovimentacao WHERE m.Observacao = "
                                               "'estacao %1'")
                                    .arg(e)),
                     QString::number(2 * vezes));
        }
        // every booking is 2.00 net, none lost and none counted twice
        const QString esperado = celula(
            *s, QStringLiteral("SELECT CAST(CAST(CAST('%1' AS DECIMAL(12,2)) + %2 AS DECIMAL(12,2)) AS VARCHAR(20))")
                    .arg(saldoAntes.isEmpty() ? QStringLiteral("0") : saldoAntes)
                    .arg(2 * estacoes * vezes));
        QCOMPARE(celula(*s, QStringLiteral("SELECT CAST(CAST(SaldoAtual AS DECIMAL(12,2)) AS VARCHAR(20)) FROM VwCaixaSaldo WHERE "
                                           "IdCaixaAbertura = ") +
                                abertura + QStringLiteral(" AND CdTipoRecebimento = 'DIN'")),
                 esperado);
    }
};

VALTRIX_TEST(TestCaixaConcorrencia)
#include "tst_CaixaConcorrencia.moc"
