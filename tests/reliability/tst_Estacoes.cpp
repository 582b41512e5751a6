#include "TestMain.h"

#include "BancoDemo.h"
#include "Conferencia.h"
#include "db/DatabaseError.h"
#include "framework/DModeloConexao.h"
#include "sales/DLancamentoConsumo.h"
#include "shell/UTratamentoErro.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// Several workstations at once, each a process of its own, selling to the same accounts and booking
// on the same cash opening: none lost, none counted twice, balances, stock and cash exact.
void estacoesSimultaneas(const QString &alvo, db::Connection &c, int estacoes, int vezes)
{
    const conferencia::Antes antes = conferencia::preparar(c);
    std::vector<std::unique_ptr<QProcess>> processos;
    for (int e = 0; e < estacoes; ++e) {
        auto p = std::make_unique<QProcess>();
        p->start(conferencia::estacaoTeste(), {QStringLiteral("vender"), alvo, QString::number(antes.abertura),
                                               QString::number(1000 + e), QString::number(vezes)});
        processos.push_back(std::move(p));
    }
    conferencia::Relato relato;
    int linhas = 0;
    for (auto &p : processos) {
        QVERIFY(p->waitForFinished(120000));
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                 p->readAllStandardError().constData());
        const QByteArray saida = p->readAllStandardOutput();
        linhas += int(saida.count('\n'));
        relato.ler(saida);
    }
    QVERIFY2(relato.recusas == 0, qPrintable(relato.erros.join(QLatin1Char('\n'))));
    // Every operation committed once, under its own key.
    QCOMPARE(linhas, estacoes * vezes);
    QCOMPARE(int(relato.vendas.size() + relato.creditos.size()), estacoes * vezes);
    QCOMPARE(conferencia::inteiro(c, QStringLiteral("SELECT COUNT(*) FROM TbLancamentoConsumo WHERE "
                                                    "IdLancamentoConsumo > %1")
                                         .arg(antes.venda)),
             int(relato.vendas.size()));
    QCOMPARE(conferencia::inteiro(c, QStringLiteral("SELECT COUNT(*) FROM TbCaixaMovimentacao WHERE "
                                                    "IdCaixaMovimentacao > %1")
                                         .arg(antes.movimentacao)),
             int(relato.creditos.size()));
    const QStringList falhas = conferencia::conferir(c, antes, relato);
    QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(QLatin1Char('\n'))));
}

} // namespace

class TestEstacoes : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_arquivo;

    db::ConnectionParams parametros() const
    {
        db::ConnectionParams p;
        p.driver = db::DriverKind::Embedded;
        p.server = db::ConnectionParams::EmbeddedServerName;
        p.database = m_arquivo;
        p.login = testlib::LoginBancoDemo;
        p.password = testlib::SenhaBancoDemo;
        return p;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(conferencia::estacaoTeste()), "estacao-teste must be built next to the tests");
    }

    void init()
    {
        m_arquivo = m_dir.filePath(QStringLiteral("estacoes.db"));
        QFile::remove(m_arquivo);
        DEMO_OU_FALHAR(testlib::copiarBancoDemo(m_arquivo));
    }

    void tresEstacoesVendemAsMesmasContas()
    {
        db::Connection c;
        c.open(parametros());
        estacoesSimultaneas(m_arquivo, c, 3, 25);
    }

    // A workstation that waits for another one's lock beyond its time-out gets the time-out message,
    // writes nothing, and sells normally once the lock is gone.
    void esperaAlemDoTempoLimite()
    {
        QProcess dono;
        dono.start(conferencia::estacaoTeste(), {QStringLiteral("segurar"), m_arquivo, QStringLiteral("3")});
        QVERIFY(dono.waitForReadyRead(20000));
        QCOMPARE(dono.readLine().trimmed(), QByteArray("travado"));

        T_DmModeloConexao conexao;
        conexao.Conectar(db::ConnectionParams::EmbeddedServerName, testlib::LoginBancoDemo,
                         QStringLiteral("Testes"), m_arquivo, testlib::SenhaBancoDemo);
        conexao.Conexao->setCommandTimeout(1);
        const int vendas = conexao.ConsultarValor(QStringLiteral("SELECT COUNT(*) FROM TbLancamentoConsumo"), true)
                               .toInt();
        TDmLancamentoConsumo venda(nullptr, &conexao);
        TDmLancamentoConsumo::DadosVenda dados;
        dados.IdCantina = 1;
        dados.IdConta = conexao.ConsultarValor(QStringLiteral("SELECT MIN(IdConta) FROM TbConta"), true).toInt();
        auto vender = [&] {
            conexao.Conexao->beginTransaction();
            try {
                venda.Inserir(dados);
                conexao.Conexao->commit();
            } catch (...) {
                if (conexao.Conexao->inTransaction())
                    conexao.Conexao->rollback();
                throw;
            }
        };
        QElapsedTimer relogio;
        relogio.start();
        try {
            vender();
            QFAIL("the sale did not wait for the lock");
        } catch (const db::DatabaseError &e) {
            QVERIFY2(e.isTimeout(), qPrintable(e.message()));
            TTratamentoErroModuloAtual tratamento;
            QCOMPARE(tratamento.TraduzirMensagem(e.message()),
                     QStringLiteral("A consulta ao banco de dados demorou mais que o permitido (timeout expired)."));
        }
        QVERIFY2(relogio.elapsed() < 2500, qPrintable(QString::number(relogio.elapsed())));
        QVERIFY(!conexao.Conexao->inTransaction());

        QVERIFY(dono.waitForFinished(20000));
        QCOMPARE(dono.exitCode(), 0);
        QCOMPARE(conexao.ConsultarValor(QStringLiteral("SELECT COUNT(*) FROM TbLancamentoConsumo"), true).toInt(),
                 vendas);
        vender();
        QCOMPARE(conexao.ConsultarValor(QStringLiteral("SELECT COUNT(*) FROM TbLancamentoConsumo"), true).toInt(),
                 vendas + 1);
    }
};

// The same workstations on a real SQL Server (VALTRIX_TEST_MSSQL: an ODBC connection text of a database
// holding the demo installation, as valtrix-db install --demo makes it).
class TestEstacoesSqlServer : public QObject
{
    Q_OBJECT

private slots:
    void tresEstacoesVendemAsMesmasContas()
    {
        const QString texto = qEnvironmentVariable("VALTRIX_TEST_MSSQL");
        if (texto.isEmpty())
            QSKIP("VALTRIX_TEST_MSSQL not set: no SQL Server for the workstations to share");
        db::ConnectionParams p;
        p.odbcConnectionString = texto;
        db::Connection c;
        c.open(p);
        c.execute(T_DmModeloConexao::SqlAposConectar);
        estacoesSimultaneas(QStringLiteral("odbc:") + texto, c, 3, 25);
    }
};

VALTRIX_TEST(TestEstacoes)
VALTRIX_TEST(TestEstacoesSqlServer)
#include "tst_Estacoes.moc"
