// Transactions of one row each, as a counter commits them, under both durabilities of the engine:
// full (every COMMIT synced to disk, the default) and fast (synced at checkpoints only). Each against
// raw SQLite with the same synchronous setting.

#include "Bench.h"
#include "tsql/Engine.h"

#include <QDir>
#include <QVariant>

namespace {

const int kCommits = 300;

double raw(const QString &file, bool fast)
{
    using namespace bench;
    sqlite3 *db = openRaw(file, fast);
    exec(db, "CREATE TABLE TbLancamento (IdLancamento INTEGER PRIMARY KEY, IdConta INTEGER NOT NULL, "
             "Valor INTEGER NOT NULL);"
             "CREATE TABLE TbConta (IdConta INTEGER PRIMARY KEY, SaldoAtual INTEGER NOT NULL);"
             "INSERT INTO TbConta VALUES (1, 0);");
    sqlite3_stmt *ins = nullptr, *upd = nullptr, *begin = nullptr, *commit = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO TbLancamento (IdConta, Valor) VALUES (?, ?)", -1, &ins, nullptr),
          db);
    check(sqlite3_prepare_v2(db, "UPDATE TbConta SET SaldoAtual = SaldoAtual + ? WHERE IdConta = ?", -1, &upd,
                             nullptr),
          db);
    check(sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr), db);
    check(sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr), db);
    const double ms = timeMs([&] {
        for (int i = 0; i < kCommits; ++i) {
            check(sqlite3_step(begin), db);
            sqlite3_reset(begin);
            sqlite3_bind_int(ins, 1, 1);
            sqlite3_bind_int64(ins, 2, 250);
            check(sqlite3_step(ins), db);
            sqlite3_reset(ins);
            sqlite3_bind_int64(upd, 1, 250);
            sqlite3_bind_int(upd, 2, 1);
            check(sqlite3_step(upd), db);
            sqlite3_reset(upd);
            check(sqlite3_step(commit), db);
            sqlite3_reset(commit);
        }
    });
    for (sqlite3_stmt *st : {ins, upd, begin, commit})
        sqlite3_finalize(st);
    sqlite3_close(db);
    return ms;
}

double engine(const QString &file, tsql::Durability durability)
{
    auto s = tsql::Session::create(file, QStringLiteral("bench"), QStringLiteral("bench"));
    s->setDurability(durability);
    s->execute(QStringLiteral("CREATE TABLE TbLancamento (IdLancamento INT IDENTITY(1,1) PRIMARY KEY, "
                              "IdConta INT NOT NULL, Valor DECIMAL(12,2) NOT NULL)\n"
                              "CREATE TABLE TbConta (IdConta INT NOT NULL PRIMARY KEY, SaldoAtual DECIMAL(12,2) "
                              "NOT NULL)\n"
                              "INSERT INTO TbConta VALUES (1, 0)"));
    const QString begin = QStringLiteral("BEGIN TRAN");
    const QString insert = QStringLiteral("INSERT INTO TbLancamento (IdConta, Valor) VALUES (?, ?)");
    const QString update = QStringLiteral("UPDATE TbConta SET SaldoAtual = SaldoAtual + ? WHERE IdConta = ?");
    const QString commit = QStringLiteral("COMMIT");
    const QVariant valor = QVariant::fromValue(tsql::Decimal(250, 2));
    return bench::timeMs([&] {
        for (int i = 0; i < kCommits; ++i) {
            s->execute(begin);
            s->execute(insert, {1, valor});
            s->execute(update, {valor, 1});
            s->execute(commit);
        }
    });
}

void durability(bench::Context &context)
{
    const QDir dir(context.tempDir);
    auto us = [](double ms) { return ms * 1000.0 / kCommits; };
    const QString unit = QStringLiteral("us/commit");
    const double fullRaw = raw(dir.filePath(QStringLiteral("durable-raw.db")), false);
    const double full = engine(dir.filePath(QStringLiteral("durable-engine.db")), tsql::Durability::Full);
    const double fastRaw = raw(dir.filePath(QStringLiteral("fast-raw.db")), true);
    const double fast = engine(dir.filePath(QStringLiteral("fast-engine.db")), tsql::Durability::Fast);
    context.add({QStringLiteral("commit of one entry (durability full)"), us(full), us(fullRaw), unit, 1.2, 0,
                 QStringLiteral("insert + balance update per transaction; COMMIT synced to disk")});
    context.add({QStringLiteral("commit of one entry (durability fast)"), us(fast), us(fastRaw), unit, 1.2, 0,
                 QStringLiteral("the same, synced only at checkpoints (valtrix-db durabilidade FILE rapida)")});
}

const bench::Register registered(15, "durability", durability);

} // namespace
