// Account identification by permanent card at school size: the customer and the account of a card,
// the engine through the program's connection against the same query as a raw prepared SQLite
// statement on plain copies of the tables.

#include "School.h"
#include "db/Connection.h"
#include "db/Parameter.h"

#include <QDir>

namespace {

const int kLookups = 2000;

const char kEngineSql[] =
    "SELECT vc.IdCliente, vc.NomeCliente, vc.StAtivo, c.IdConta, c.SaldoAtual FROM vwCliente AS vc "
    "INNER JOIN TbConta AS c ON c.IdCliente = vc.IdCliente WHERE vc.NumeroCartaoPermanente = :Cartao";

const char kRawSql[] =
    "SELECT k.IdCliente, n.NomeCliente, k.StAtivo, c.IdConta, c.SaldoAtual FROM TbClienteNaoIntegrado n "
    "JOIN TbCliente k ON k.IdCliente = n.IdCliente LEFT JOIN TbClienteTipo t ON t.IdClienteTipo = "
    "k.IdClienteTipo JOIN TbConta c ON c.IdCliente = k.IdCliente WHERE k.NumeroCartaoPermanente = ?";

void copyTable(db::Connection &c, sqlite3 *db, const QString &select, const char *insert)
{
    const db::ResultSet rs = c.query(select);
    sqlite3_stmt *st = nullptr;
    bench::check(sqlite3_prepare_v2(db, insert, -1, &st, nullptr), db);
    for (const auto &row : rs.rows) {
        for (int i = 0; i < row.size(); ++i) {
            if (row[i].isNull()) {
                sqlite3_bind_null(st, i + 1);
            } else if (row[i].typeId() == QMetaType::QString) {
                const QByteArray t = row[i].toString().toUtf8();
                sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(st, i + 1, row[i].toLongLong());
            }
        }
        bench::check(sqlite3_step(st), db);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

void cardIdentification(bench::Context &context)
{
    auto conexao = bench::openSchool(context, QStringLiteral("card.db"));
    if (!conexao)
        return;
    db::Connection &c = *conexao->Conexao;
    using namespace bench;
    sqlite3 *raw = openRaw(QDir(context.tempDir).filePath(QStringLiteral("card-raw.db")));
    exec(raw,
         "CREATE TABLE TbClienteTipo (IdClienteTipo INTEGER PRIMARY KEY, NomeClienteTipo TEXT);"
         "CREATE TABLE TbCliente (IdCliente INTEGER PRIMARY KEY, IdClienteTipo INTEGER, "
         "NumeroCartaoPermanente INTEGER, StAtivo INTEGER NOT NULL);"
         "CREATE INDEX IX_TbCliente_NumeroCartaoPermanente ON TbCliente (NumeroCartaoPermanente);"
         "CREATE TABLE TbClienteNaoIntegrado (ChaveCliente INTEGER PRIMARY KEY, IdCliente INTEGER NOT NULL "
         "UNIQUE, NomeCliente TEXT NOT NULL);"
         "CREATE TABLE TbConta (IdConta INTEGER PRIMARY KEY, IdCliente INTEGER, SaldoAtual INTEGER);"
         "CREATE INDEX IX_TbConta_IdCliente ON TbConta (IdCliente); BEGIN");
    copyTable(c, raw, QStringLiteral("SELECT IdClienteTipo, NomeClienteTipo FROM TbClienteTipo"),
              "INSERT INTO TbClienteTipo VALUES (?, ?)");
    copyTable(
        c, raw,
        QStringLiteral("SELECT IdCliente, IdClienteTipo, NumeroCartaoPermanente, CAST(StAtivo AS INT) FROM "
                       "TbCliente"),
        "INSERT INTO TbCliente VALUES (?, ?, ?, ?)");
    copyTable(c, raw,
              QStringLiteral("SELECT ChaveCliente, IdCliente, NomeCliente FROM TbClienteNaoIntegrado"),
              "INSERT INTO TbClienteNaoIntegrado VALUES (?, ?, ?)");
    copyTable(c, raw, QStringLiteral("SELECT IdConta, IdCliente, CAST(SaldoAtual * 100 AS INT) FROM TbConta"),
              "INSERT INTO TbConta VALUES (?, ?, ?)");
    exec(raw, "COMMIT; ANALYZE;");
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(raw, kRawSql, -1, &st, nullptr), raw);

    const int size = std::max(1, context.schoolSize);
    auto card = [&](int i) { return 200001 + (i * 7919) % size; };
    int engineRows = 0, rawRows = 0;
    const QString sql = QString::fromUtf8(kEngineSql);
    const double engine = timeMs([&] {
        for (int i = 0; i < kLookups; ++i) {
            db::Parameters p;
            p.add(db::Parameter(QStringLiteral("Cartao"), db::FieldType::Integer)).setValue(card(i));
            engineRows += int(c.query(sql, p).rows.size());
        }
    });
    const double rawMs = timeMs([&] {
        for (int i = 0; i < kLookups; ++i) {
            sqlite3_bind_int(st, 1, card(i));
            while (sqlite3_step(st) == SQLITE_ROW) {
                QVector<QVariant> row(5);
                row[0] = qlonglong(sqlite3_column_int64(st, 0));
                row[1] = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
                row[2] = qlonglong(sqlite3_column_int64(st, 2));
                row[3] = qlonglong(sqlite3_column_int64(st, 3));
                row[4] = qlonglong(sqlite3_column_int64(st, 4));
                ++rawRows;
            }
            sqlite3_reset(st);
        }
    });
    sqlite3_finalize(st);
    sqlite3_close(raw);
    if (engineRows != rawRows)
        throw std::runtime_error("card identification: the engine and raw SQLite found different accounts");
    context.add(
        {QStringLiteral("account identification by card"), engine * 1000.0 / kLookups,
         rawMs * 1000.0 / kLookups, QStringLiteral("us/op"), 0, 0,
         QStringLiteral("vwCliente and TbConta by permanent card, one query both sides (the card sale row "
                        "identifies through TDmConta)")});
}

const bench::Register registered(35, "card", cardIdentification);

} // namespace
