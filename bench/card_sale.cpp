// The card sale at school size, end to end through the data modules the sale screen uses: the
// account of a card identified, three products with their stock read, and the sale finished in one
// transaction (sale, items lowering the stock, debit of the account). Against the same reads and
// writes as raw prepared SQLite statements, the stock audit rows of the server's trigger included.

#include "School.h"
#include "customers/DConta.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "sales/DLancamentoConsumo.h"
#include "sales/DLancamentoConsumoItem.h"
#include "sales/UEntregaProduto.h"
#include "stock/DProdutoEstoque.h"

#include <QDir>

#include <array>

namespace {

const int kSales = 300;
const std::array<int, 3> kProducts = {1, 2, 4};

void copyRows(db::Connection &c, sqlite3 *db, const QString &select, const char *insert)
{
    const db::ResultSet rs = c.query(select);
    sqlite3_stmt *st = nullptr;
    bench::check(sqlite3_prepare_v2(db, insert, -1, &st, nullptr), db);
    for (const auto &row : rs.rows) {
        for (int i = 0; i < row.size(); ++i) {
            if (row[i].isNull())
                sqlite3_bind_null(st, i + 1);
            else
                sqlite3_bind_int64(st, i + 1, row[i].toLongLong());
        }
        bench::check(sqlite3_step(st), db);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

struct Raw
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *account = nullptr, *stock = nullptr, *sale = nullptr, *item = nullptr, *lower = nullptr,
                 *audit = nullptr, *debit = nullptr, *balance = nullptr, *credit = nullptr;

    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *st = nullptr;
        bench::check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db);
        return st;
    }
    static void step(sqlite3_stmt *st, sqlite3 *db)
    {
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            bench::check(rc, db);
        sqlite3_reset(st);
    }

    void sell(int card)
    {
        bench::exec(db, "BEGIN IMMEDIATE");
        sqlite3_bind_int(account, 1, card);
        qint64 idConta = 0;
        if (sqlite3_step(account) == SQLITE_ROW)
            idConta = sqlite3_column_int64(account, 0);
        sqlite3_reset(account);
        sqlite3_bind_int64(sale, 1, idConta);
        sqlite3_bind_int(sale, 2, card);
        step(sale, db);
        const qint64 idSale = sqlite3_last_insert_rowid(db);
        for (int p : kProducts) {
            sqlite3_bind_int(stock, 1, p);
            step(stock, db);
            sqlite3_bind_int64(item, 1, idSale);
            sqlite3_bind_int(item, 2, p);
            step(item, db);
            sqlite3_bind_int(lower, 1, p);
            step(lower, db);
            sqlite3_bind_int(audit, 1, p);
            step(audit, db);
        }
        sqlite3_bind_int64(debit, 1, idConta);
        step(debit, db);
        sqlite3_bind_int64(balance, 1, idConta);
        step(balance, db);
        sqlite3_bind_int64(credit, 1, idConta);
        sqlite3_bind_int64(credit, 2, idSale);
        step(credit, db);
        bench::exec(db, "COMMIT");
    }

    ~Raw()
    {
        for (sqlite3_stmt *st : {account, stock, sale, item, lower, audit, debit, balance, credit})
            sqlite3_finalize(st);
        sqlite3_close(db);
    }
};

void cardSaleWith(bench::Context &context, bool fast)
{
    auto conexao = bench::openSchool(context, fast ? QStringLiteral("cardsale-fast.db") : QStringLiteral("cardsale.db"),
                                     fast);
    if (!conexao)
        return;
    db::Connection &c = *conexao->Conexao;
    // Enough of each product and credit on every card for the whole run.
    c.execute(QStringLiteral("UPDATE TbProdutoEstoque SET QtdeEstoque = QtdeEstoque + 100000 WHERE IdCantina = 1 "
                             "AND IdProduto IN (1, 2, 4)\r\n"
                             "UPDATE TbConta SET SaldoAtual = SaldoAtual + 100000"));

    Raw raw;
    raw.db = bench::openRaw(QDir(context.tempDir).filePath(fast ? QStringLiteral("cardsale-raw-fast.db")
                                                                 : QStringLiteral("cardsale-raw.db")),
                            fast);
    bench::exec(raw.db,
                "CREATE TABLE TbCliente (IdCliente INTEGER PRIMARY KEY, NumeroCartaoPermanente INTEGER);"
                "CREATE INDEX IX_TbCliente_NumeroCartaoPermanente ON TbCliente (NumeroCartaoPermanente);"
                "CREATE TABLE TbConta (IdConta INTEGER PRIMARY KEY, IdCliente INTEGER, SaldoAtual INTEGER);"
                "CREATE INDEX IX_TbConta_IdCliente ON TbConta (IdCliente);"
                "CREATE TABLE TbProdutoEstoque (IdProduto INTEGER, IdCantina INTEGER, QtdeEstoque INTEGER, "
                "PRIMARY KEY (IdProduto, IdCantina));"
                "CREATE TABLE TbLancamentoConsumo (IdLancamentoConsumo INTEGER PRIMARY KEY, IdConta INTEGER, "
                "DataHoraConsumo TEXT, IdCantina INTEGER, NumeroCartaoUtilizado INTEGER, IdUsuarioAtendente INTEGER, "
                "ValorDesconto INTEGER, Observacao TEXT);"
                "CREATE TABLE TbLancamentoConsumoItem (IdLancamentoConsumoItem INTEGER PRIMARY KEY, "
                "IdLancamentoConsumo INTEGER, IdProduto INTEGER, Quantidade INTEGER, PrecoUnitario INTEGER);"
                "CREATE INDEX IX_Item ON TbLancamentoConsumoItem (IdLancamentoConsumo);"
                "CREATE TABLE TbLancamentoCredito (IdLancamentoCredito INTEGER PRIMARY KEY, IdConta INTEGER, "
                "IdLancamentoConsumo INTEGER, Valor INTEGER, DataHoraLancamento TEXT);"
                "CREATE INDEX IX_Credito_Conta ON TbLancamentoCredito (IdConta);"
                "CREATE TABLE TbAuditoria (IdAuditoria INTEGER PRIMARY KEY, Tabela TEXT, Operacao TEXT, "
                "ValorChave1 TEXT, ValorChave2 TEXT, DescricaoOperacao TEXT, DataHora TEXT); BEGIN");
    copyRows(c, raw.db, QStringLiteral("SELECT IdCliente, NumeroCartaoPermanente FROM TbCliente"),
             "INSERT INTO TbCliente VALUES (?, ?)");
    copyRows(c, raw.db, QStringLiteral("SELECT IdConta, IdCliente, CAST(SaldoAtual * 100 AS INT) FROM TbConta"),
             "INSERT INTO TbConta VALUES (?, ?, ?)");
    copyRows(c, raw.db,
             QStringLiteral("SELECT IdProduto, IdCantina, CAST(QtdeEstoque * 10000 AS BIGINT) FROM TbProdutoEstoque"),
             "INSERT INTO TbProdutoEstoque VALUES (?, ?, ?)");
    bench::exec(raw.db, "COMMIT; ANALYZE;");
    raw.account = raw.prepare("SELECT ct.IdConta, ct.SaldoAtual FROM TbCliente k JOIN TbConta ct ON ct.IdCliente = "
                              "k.IdCliente WHERE k.NumeroCartaoPermanente = ?");
    raw.stock = raw.prepare("SELECT QtdeEstoque FROM TbProdutoEstoque WHERE IdProduto = ? AND IdCantina = 1");
    raw.sale = raw.prepare("INSERT INTO TbLancamentoConsumo (IdConta, DataHoraConsumo, IdCantina, "
                           "NumeroCartaoUtilizado, IdUsuarioAtendente, ValorDesconto) VALUES (?, datetime('now'), 1, "
                           "?, 4, 0)");
    raw.item = raw.prepare("INSERT INTO TbLancamentoConsumoItem (IdLancamentoConsumo, IdProduto, Quantidade, "
                           "PrecoUnitario) VALUES (?, ?, 10000, 500)");
    raw.lower = raw.prepare("UPDATE TbProdutoEstoque SET QtdeEstoque = QtdeEstoque - 10000 WHERE IdProduto = ? AND "
                            "IdCantina = 1");
    raw.audit = raw.prepare("INSERT INTO TbAuditoria (Tabela, Operacao, ValorChave1, ValorChave2, DescricaoOperacao, "
                            "DataHora) VALUES ('TbProdutoEstoque', 'U', '1', ?, 'Registro alterado.', "
                            "datetime('now'))");
    raw.debit = raw.prepare("UPDATE TbConta SET SaldoAtual = SaldoAtual - 1500 WHERE IdConta = ?");
    raw.balance = raw.prepare("SELECT SaldoAtual FROM TbConta WHERE IdConta = ?");
    raw.credit = raw.prepare("INSERT INTO TbLancamentoCredito (IdConta, IdLancamentoConsumo, Valor, "
                             "DataHoraLancamento) VALUES (?, ?, -1500, datetime('now'))");

    TDmConta conta(nullptr, conexao.get());
    TDmLancamentoConsumo venda(nullptr, conexao.get());
    TDmLancamentoConsumoItem itens(nullptr, conexao.get());
    TDmProdutoEstoque estoque(nullptr, conexao.get());
    itens.AtivarModoLocal();
    const int size = std::max(1, context.schoolSize);
    auto card = [&](int i) { return 200001 + (i * 7919) % size; };

    int sold = 0;
    const double engine = bench::timeMs([&] {
        for (int i = 0; i < kSales; ++i) {
            conta.Identificar(card(i));
            db::DataSet *id = conta.dtsIdentificarConta;
            if (id->isEmpty())
                continue;
            itens.Limpar();
            for (int p : kProducts) {
                estoque.LerSaldo(p, 1);
                itens.AdicionarItem(p, QString(), QString(), QStringLiteral("PRE"), Money::fromInt(1), Money(),
                                    Money::fromInt(5));
            }
            TEntregaProduto entrega;
            entrega.IdCantina = 1;
            entrega.IdUsuarioAtendente = 4;
            entrega.IdConta = id->fieldByName(QStringLiteral("IdConta"))->asInteger();
            entrega.NumeroCartaoUtilizado = card(i);
            entrega.ValorTotalGeral = Money::fromInt(15);
            GravarEntregaProduto(venda, itens, entrega);
            ++sold;
        }
    });
    const double rawMs = bench::timeMs([&] {
        for (int i = 0; i < kSales; ++i)
            raw.sell(card(i));
    });
    if (sold != kSales)
        throw std::runtime_error("card sale: not every card reached an account");
    context.add({fast ? QStringLiteral("card sale (identify, 3 items, finish; durability fast)")
                      : QStringLiteral("card sale (identify, 3 items, finish)"),
                 engine / kSales, rawMs / kSales,
                 QStringLiteral("ms/sale"), 1.5, 0,
                 QStringLiteral("TDmConta, TDmProdutoEstoque, TDmLancamentoConsumo(Item), GravarEntregaProduto")});
}

// Each sale is a commit: measured under the default durability and under the fast one.
void cardSale(bench::Context &context)
{
    cardSaleWith(context, false);
    cardSaleWith(context, true);
}

const bench::Register registered(37, "sale", cardSale);

} // namespace
