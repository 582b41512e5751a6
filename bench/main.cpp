// valtrix-bench: the embedded engine against raw prepared SQLite statements for the same work.

#include "tsql/Engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <functional>

namespace {

const int kRows = 20000;
const int kLookups = 50000;

double timeIt(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

void exec(sqlite3 *db, const char *sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db);
}

void report(const char *name, double engineMs, double rawMs, int n)
{
    std::printf("%-28s engine %8.3f us/op   sqlite %8.3f us/op   ratio %5.2fx\n", name, engineMs * 1000.0 / n,
                rawMs * 1000.0 / n, engineMs / rawMs);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QByteArray rawFile = dir.filePath(QStringLiteral("raw.db")).toUtf8();

    // ---- raw SQLite
    sqlite3 *db = nullptr;
    check(sqlite3_open(rawFile.constData(), &db), db);
    exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
             "CREATE TABLE TbCantina (IdCantina INTEGER PRIMARY KEY, NomeCantina TEXT NOT NULL);"
             "CREATE TABLE TbClienteTipo (IdClienteTipo INTEGER PRIMARY KEY, NomeClienteTipo TEXT NOT NULL);"
             "CREATE TABLE TbCliente (IdCliente INTEGER PRIMARY KEY, NomeCliente TEXT NOT NULL, "
             "IdClienteTipo INTEGER NOT "
             "NULL, IdCantina INTEGER NOT NULL, Saldo INTEGER NOT NULL);"
             "INSERT INTO TbCantina VALUES (1, 'Central'), (2, 'Anexo');"
             "INSERT INTO TbClienteTipo VALUES (1, 'Aluno'), (2, 'Professor');");
    sqlite3_stmt *ins = nullptr, *sel = nullptr, *join = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO TbCliente VALUES (?, ?, ?, ?, ?)", -1, &ins, nullptr), db);
    check(sqlite3_prepare_v2(db, "SELECT NomeCliente, Saldo FROM TbCliente WHERE IdCliente = ?", -1, &sel,
                             nullptr),
          db);
    check(sqlite3_prepare_v2(
              db,
              "SELECT c.NomeCliente, t.NomeClienteTipo, k.NomeCantina, c.Saldo FROM TbCliente c JOIN "
              "TbClienteTipo t ON t.IdClienteTipo = c.IdClienteTipo JOIN TbCantina k ON k.IdCantina = "
              "c.IdCantina WHERE c.IdCliente = ?",
              -1, &join, nullptr),
          db);
    const double rawInsert = timeIt([&] {
        exec(db, "BEGIN");
        for (int i = 1; i <= kRows; ++i) {
            const QByteArray name = QByteArray("Cliente ") + QByteArray::number(i);
            sqlite3_bind_int(ins, 1, i);
            sqlite3_bind_text(ins, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(ins, 3, 1 + i % 2);
            sqlite3_bind_int(ins, 4, 1 + i % 2);
            sqlite3_bind_int64(ins, 5, 1050);
            check(sqlite3_step(ins), db);
            sqlite3_reset(ins);
        }
        exec(db, "COMMIT");
    });
    auto readRow = [](sqlite3_stmt *st, int cols) {
        // read the columns as a client would
        QVector<QVariant> row(cols);
        for (int c = 0; c < cols; ++c) {
            if (sqlite3_column_type(st, c) == SQLITE_INTEGER)
                row[c] = qlonglong(sqlite3_column_int64(st, c));
            else
                row[c] = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
        }
        return row;
    };
    const double rawSelect = timeIt([&] {
        for (int i = 0; i < kLookups; ++i) {
            sqlite3_bind_int(sel, 1, 1 + i % kRows);
            while (sqlite3_step(sel) == SQLITE_ROW)
                readRow(sel, 2);
            sqlite3_reset(sel);
        }
    });
    const double rawJoin = timeIt([&] {
        for (int i = 0; i < kLookups; ++i) {
            sqlite3_bind_int(join, 1, 1 + i % kRows);
            while (sqlite3_step(join) == SQLITE_ROW)
                readRow(join, 4);
            sqlite3_reset(join);
        }
    });
    sqlite3_finalize(ins);
    sqlite3_finalize(sel);
    sqlite3_finalize(join);
    sqlite3_close(db);

    // ---- the engine
    try {
        auto s = tsql::Session::create(dir.filePath(QStringLiteral("engine.db")), QStringLiteral("bench"),
                                       QStringLiteral("bench"));
        s->execute(QStringLiteral(
            "CREATE TABLE TbCantina (IdCantina INT NOT NULL PRIMARY KEY, NomeCantina VARCHAR(30) NOT NULL)\n"
            "CREATE TABLE TbClienteTipo (IdClienteTipo INT NOT NULL PRIMARY KEY, NomeClienteTipo VARCHAR(30) "
            "NOT NULL)\n"
            "CREATE TABLE TbCliente (IdCliente INT NOT NULL PRIMARY KEY, NomeCliente VARCHAR(50) NOT NULL, "
            "IdClienteTipo "
            "INT NOT NULL, IdCantina INT NOT NULL, Saldo DECIMAL(12,2) NOT NULL)\n"
            "INSERT INTO TbCantina VALUES (1, 'Central'), (2, 'Anexo')\n"
            "INSERT INTO TbClienteTipo VALUES (1, 'Aluno'), (2, 'Professor')"));
        const QString insert =
            QStringLiteral("INSERT INTO TbCliente (IdCliente, NomeCliente, IdClienteTipo, IdCantina, "
                           "Saldo) VALUES (?, ?, ?, ?, ?)");
        const tsql::Decimal saldo(1050, 2);
        const double engineInsert = timeIt([&] {
            s->execute(QStringLiteral("BEGIN TRAN"));
            for (int i = 1; i <= kRows; ++i)
                s->execute(insert, {i, QStringLiteral("Cliente %1").arg(i), 1 + i % 2, 1 + i % 2,
                                    QVariant::fromValue(saldo)});
            s->execute(QStringLiteral("COMMIT"));
        });
        const QString select = QStringLiteral("SELECT NomeCliente, Saldo FROM TbCliente WHERE IdCliente = ?");
        const double engineSelect = timeIt([&] {
            for (int i = 0; i < kLookups; ++i)
                s->execute(select, {1 + i % kRows});
        });
        const QString joinSql = QStringLiteral("SELECT c.NomeCliente, t.NomeClienteTipo, k.NomeCantina, "
                                               "c.Saldo FROM TbCliente c JOIN TbClienteTipo t ON "
                                               "t.IdClienteTipo = c.IdClienteTipo JOIN TbCantina k ON "
                                               "k.IdCantina = c.IdCantina WHERE c.IdCliente = ?");
        const double engineJoin = timeIt([&] {
            for (int i = 0; i < kLookups; ++i)
                s->execute(joinSql, {1 + i % kRows});
        });
        // New texts every time: lexing, parsing, compiling and preparing.
        const int kTexts = 5000;
        const double engineParse = timeIt([&] {
            for (int i = 0; i < kTexts; ++i)
                s->execute(QStringLiteral("SELECT NomeCliente, Saldo FROM TbCliente WHERE IdCliente = %1")
                               .arg(1 + i));
        });

        std::printf("valtrix-bench: embedded T-SQL engine against raw SQLite %s\n", sqlite3_libversion());
        report("prepared single-row insert", engineInsert, rawInsert, kRows);
        report("keyed select", engineSelect, rawSelect, kLookups);
        report("3-table join", engineJoin, rawJoin, kLookups);
        std::printf("%-28s engine %8.3f us/op (new text each time: parse, compile, prepare, run)\n",
                    "uncached statement", engineParse * 1000.0 / kTexts);
    } catch (const tsql::Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
