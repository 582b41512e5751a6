#include "TestMain.h"

#include "BancoDemo.h"
#include "tsql/Engine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// Two workstations selling to the same card at once, each a process of its own on one database
// file: the balance is exact, every sale whole, and no sale takes the balance below zero.
class TestEntregaProdutoConcorrencia : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    static QString celula(tsql::Session &s, const QString &sql)
    {
        const tsql::ExecResult r = s.execute(sql);
        for (const tsql::ResultSet &rs : r.resultSets)
            if (!rs.rows.isEmpty())
                return rs.rows.first().first().toString();
        return QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/estacao-venda")),
                 "estacao-venda must be built next to the tests");
    }

    void duasEstacoesMesmoCartao()
    {
        const QString arquivo = m_dir.filePath(QStringLiteral("vendas.db"));
        DEMO_OU_FALHAR(testlib::copiarBancoDemo(arquivo));
        const int estacoes = 2;
        const int tentativas = 30;
        // Room for 45 sales of 14,00 only; stock for all of them.
        {
            auto s = tsql::Session::open(arquivo, testlib::LoginBancoDemo, testlib::SenhaBancoDemo);
            s->execute(QStringLiteral(
                "UPDATE TbConta SET SaldoAtual = 630 WHERE IdCliente = (SELECT IdCliente FROM TbCliente WHERE "
                "NumeroCartaoPermanente = 3001)\n"
                "UPDATE TbProdutoEstoque SET QtdeEstoque = 1000 WHERE IdCantina = 1 AND IdProduto IN (1, 2, 4)"));
        }
        std::vector<std::unique_ptr<QProcess>> processos;
        for (int e = 0; e < estacoes; ++e) {
            auto p = std::make_unique<QProcess>();
            p->start(QCoreApplication::applicationDirPath() + QStringLiteral("/estacao-venda"),
                     {arquivo, testlib::LoginBancoDemo, testlib::SenhaBancoDemo, QStringLiteral("3001"),
                      QString::number(tentativas)});
            processos.push_back(std::move(p));
        }
        int vendidas = 0, recusadas = 0;
        const QRegularExpression saida(QStringLiteral("vendidas (\\d+) recusadas (\\d+)"));
        for (auto &p : processos) {
            QVERIFY(p->waitForFinished(300000));
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     p->readAllStandardError().constData());
            const QRegularExpressionMatch m = saida.match(QString::fromUtf8(p->readAllStandardOutput()));
            QVERIFY(m.hasMatch());
            vendidas += m.captured(1).toInt();
            recusadas += m.captured(2).toInt();
        }
        QCOMPARE(vendidas, 45);
        QCOMPARE(recusadas, estacoes * tentativas - 45);

        auto s = tsql::Session::open(arquivo, testlib::LoginBancoDemo, testlib::SenhaBancoDemo);
        const QString conta = celula(*s, QStringLiteral("SELECT IdConta FROM TbConta WHERE IdCliente = (SELECT IdCliente "
                                                        "FROM TbCliente WHERE NumeroCartaoPermanente = 3001)"));
        QCOMPARE(celula(*s, QStringLiteral("SELECT CAST(SaldoAtual AS VARCHAR(20)) FROM TbConta WHERE IdConta = ") + conta),
                 QStringLiteral("0.00"));
        QCOMPARE(celula(*s, QStringLiteral("SELECT CAST(COUNT(*) AS VARCHAR(10)) + '/' + CAST(SUM(Valor) AS VARCHAR(20)) "
                                           "FROM TbLancamentoCredito WHERE IdLancamentoConsumo IS NOT NULL AND IdConta = ") +
                            conta),
                 QStringLiteral("45/-630.00"));
        QCOMPARE(celula(*s, QStringLiteral("SELECT COUNT(*) FROM TbLancamentoConsumo WHERE IdConta = ") + conta),
                 QStringLiteral("45"));
        // every sale whole: three items each, and the stock lowered by exactly what was sold
        QCOMPARE(celula(*s, QStringLiteral("SELECT COUNT(*) FROM TbLancamentoConsumoItem i JOIN TbLancamentoConsumo v "
                                           "ON v.IdLancamentoConsumo = i.IdLancamentoConsumo WHERE v.IdConta = ") +
                            conta),
                 QStringLiteral("135"));
        QCOMPARE(celula(*s, QStringLiteral("SELECT CAST(CAST(SUM(QtdeEstoque) AS INT) AS VARCHAR(10)) FROM "
                                           "TbProdutoEstoque WHERE IdCantina = 1 AND IdProduto IN (1, 2, 4)")),
                 QStringLiteral("2865"));
    }
};

VALTRIX_TEST(TestEntregaProdutoConcorrencia)
#include "tst_EntregaProdutoConcorrencia.moc"
