// estacao-teste: a workstation for the reliability tests. It sells with cards and adds credit in a loop
// through the program's data modules, on one database file, and tells on stdout what it committed.
//
//   estacao-teste vender ARQUIVO ABERTURA SEMENTE VEZES [TIMEOUT]
//       ARQUIVO is the embedded database file (login valtrix), or "odbc:" + an ODBC connection text. VEZES 0 sells until killed. After each commit it prints "V <sale>" or "C <cash movement>"; an
//       operation the database refused prints "E <message>" and the loop goes on.
//   estacao-teste segurar ARQUIVO SEGUNDOS
//       holds the database's write lock (an open transaction) that long; prints "travado" once it holds it.
//
// The sales carry the observation "estacao-teste", the cash movements "Crédito estacao-teste".

#include "Comum/Excecoes.h"
#include "Comum/Money.h"
#include "cash/DCaixaLancamento.h"
#include "cash/DCaixaMovimentacao.h"
#include "cash/DLancamentoCredito.h"
#include "db/Connection.h"
#include "db/DatabaseError.h"
#include "db/Types.h"
#include "framework/DModeloConexao.h"
#include "sales/DLancamentoConsumo.h"
#include "sales/DLancamentoConsumoItem.h"
#include "sales/UEntregaProduto.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>
#include <vector>

namespace {

const QString Observacao = QStringLiteral("estacao-teste");

void dizer(const QString &linha)
{
    std::printf("%s\n", linha.toUtf8().constData());
    std::fflush(stdout);
}

struct Produto
{
    int id = 0;
    QString codigo, nome, tipo;
    Money preco;
};

class Estacao
{
public:
    Estacao(const QString &arquivo, int timeout)
    {
        if (arquivo.startsWith(QLatin1String("odbc:"))) {
            // A SQL Server: the ODBC connection text after the prefix.
            db::ConnectionParams p;
            p.odbcConnectionString = arquivo.mid(5);
            m_conexao.Conexao->open(p);
            m_conexao.ExecutarSQL(T_DmModeloConexao::SqlAposConectar);
        } else {
            m_conexao.Conectar(db::ConnectionParams::EmbeddedServerName, QStringLiteral("valtrix"),
                               QStringLiteral("Estacao"), arquivo, QStringLiteral("valtrix"));
        }
        m_conexao.Conexao->setCommandTimeout(timeout);
        m_conexao.ExecutarSQL(QStringLiteral("INSERT INTO #TempTable (IdUsuario) VALUES (4)"));
        for (const auto &linha :
             m_conexao.Conexao->query(QStringLiteral("SELECT IdConta FROM TbConta WHERE IdCliente IS NOT NULL "
                                                     "ORDER BY IdConta"))
                 .rows)
            m_contas.push_back(linha[0].toInt());
        for (const auto &linha :
             m_conexao.Conexao
                 ->query(QStringLiteral("SELECT TOP 8 p.IdProduto, p.CodigoProduto, p.NomeProduto, p.TipoProduto, "
                                        "p.ValorPrecoVenda FROM TbProduto p JOIN TbProdutoEstoque e ON "
                                        "e.IdProduto = p.IdProduto AND e.IdCantina = 1 WHERE p.ValorPrecoVenda > 0 "
                                        "ORDER BY p.IdProduto"))
                 .rows)
            m_produtos.push_back({linha[0].toInt(), linha[1].toString(), linha[2].toString(), linha[3].toString(),
                                  db::toMoney(linha[4])});
        m_venda = new TDmLancamentoConsumo(&m_conexao, &m_conexao);
        m_itens = new TDmLancamentoConsumoItem(&m_conexao, &m_conexao);
        m_itens->AtivarModoLocal();
        m_movimentacao = new TDmCaixaMovimentacao(&m_conexao, &m_conexao);
        m_lancamento = new TDmCaixaLancamento(&m_conexao, &m_conexao);
        m_credito = new TDmLancamentoCredito(&m_conexao, &m_conexao);
    }

    bool pronta() const { return !m_contas.empty() && m_produtos.size() >= 3; }

    // A card sale of three items as the sale screen finishes it: record, items (stock), debit of the
    // account, in one transaction.
    int vender(QRandomGenerator &sorte)
    {
        TEntregaProduto entrega;
        entrega.IdCantina = 1;
        entrega.IdUsuarioAtendente = 4;
        entrega.IdConta = m_contas[sorte.bounded(int(m_contas.size()))];
        entrega.ValorDesconto = sorte.bounded(4) == 0 ? Money::fromScaled(1000) : Money();
        entrega.Observacao = Observacao;
        entrega.PermiteSaldoNegativo = true;
        m_itens->Limpar();
        Money total;
        for (int i = 0; i < 3; ++i) {
            const Produto &p = m_produtos[sorte.bounded(int(m_produtos.size()))];
            const Money quantidade = Money::fromScaled(10000 * (1 + sorte.bounded(3)));
            m_itens->AdicionarItem(p.id, p.codigo, p.nome, p.tipo, quantidade, Money(), p.preco);
            total += (quantidade * p.preco).rounded(2);
        }
        entrega.ValorTotalGeral = total - entrega.ValorDesconto;
        return GravarEntregaProduto(*m_venda, *m_itens, entrega);
    }

    // A credit added in cash with change as the credit screen records it: cash movement, the account's
    // credit and the cash entries, in one transaction.
    int creditar(QRandomGenerator &sorte, int abertura)
    {
        const int conta = m_contas[sorte.bounded(int(m_contas.size()))];
        const Money valor = Money::fromScaled(100 * (100 + sorte.bounded(4900)));
        const Money recebido = Money::fromScaled(500000);
        return emTransacao([&] {
            const int movimentacao =
                m_movimentacao->GravarMovimentacao(abertura, QStringLiteral("Crédito ") + Observacao);
            m_credito->InserirLancamentoCredito(conta, 0, QString(), 0, valor, 0, movimentacao);
            m_lancamento->GravarLancamento(movimentacao, QStringLiteral("DIN"), false, TDadosCheque(), recebido,
                                           CodigoLancamento::Recebimento);
            m_lancamento->GravarLancamento(movimentacao, QStringLiteral("DIN"), true, TDadosCheque(),
                                           valor - recebido, CodigoLancamento::Recebimento);
            return movimentacao;
        });
    }

    void segurar(int segundos)
    {
        m_conexao.Conexao->beginTransaction();
        m_conexao.ExecutarSQL(QStringLiteral("UPDATE TbConta SET SaldoAtual = SaldoAtual WHERE IdConta = ") +
                              QString::number(m_contas.front()));
        dizer(QStringLiteral("travado"));
        QThread::sleep(segundos);
        m_conexao.Conexao->commit();
    }

private:
    template <typename F> int emTransacao(F trabalho)
    {
        m_conexao.Conexao->beginTransaction();
        try {
            const int id = trabalho();
            m_conexao.Conexao->commit();
            return id;
        } catch (...) {
            if (m_conexao.Conexao->inTransaction())
                m_conexao.Conexao->rollback();
            throw;
        }
    }

    T_DmModeloConexao m_conexao;
    std::vector<int> m_contas;
    std::vector<Produto> m_produtos;
    TDmLancamentoConsumo *m_venda = nullptr;
    TDmLancamentoConsumoItem *m_itens = nullptr;
    TDmCaixaMovimentacao *m_movimentacao = nullptr;
    TDmCaixaLancamento *m_lancamento = nullptr;
    TDmLancamentoCredito *m_credito = nullptr;
};

int uso()
{
    std::fprintf(stderr, "Uso: estacao-teste vender ARQUIVO ABERTURA SEMENTE VEZES [TIMEOUT]\n"
                         "     estacao-teste segurar ARQUIVO SEGUNDOS\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return uso();
    try {
        if (args[1] == QLatin1String("segurar")) {
            Estacao estacao(args[2], 30);
            estacao.segurar(args[3].toInt());
            return 0;
        }
        if (args[1] != QLatin1String("vender") || args.size() < 6)
            return uso();
        Estacao estacao(args[2], args.size() > 6 ? args[6].toInt() : 30);
        if (!estacao.pronta()) {
            std::fprintf(stderr, "O banco não tem contas ou produtos para vender.\n");
            return 1;
        }
        const int abertura = args[3].toInt();
        QRandomGenerator sorte(args[4].toUInt());
        const int vezes = args[5].toInt();
        for (int i = 0; vezes == 0 || i < vezes; ++i) {
            try {
                if (sorte.bounded(4) == 0)
                    dizer(QStringLiteral("C %1").arg(estacao.creditar(sorte, abertura)));
                else
                    dizer(QStringLiteral("V %1").arg(estacao.vender(sorte)));
            } catch (const db::DatabaseError &e) {
                dizer(QStringLiteral("E ") + e.message().simplified());
            } catch (const Exception &e) {
                dizer(QStringLiteral("E ") + e.message().simplified());
            }
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
