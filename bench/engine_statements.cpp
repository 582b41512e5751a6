// The engine's own statements against the same raw prepared SQLite statements: a single-row insert,
// a keyed select, a three-table join, and a statement whose text is new every time.

#include "Bench.h"
#include "tsql/Engine.h"

#include <QDir>
#include <QVariant>
#include <QVector>

namespace {

const int kRows = 20000;
const int kLookups = 50000;
const int kTexts = 5000;

// Reads the columns as a client would.
QVector<QVariant> readRow(sqlite3_stmt *st, int cols)
{
    QVector<QVariant> row(cols);
    for (int c = 0; c < cols; ++c) {
        if (sqlite3_column_type(st, c) == SQLITE_INTEGER)
            row[c] = qlonglong(sqlite3_column_int64(st, c));
        else
            row[c] = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
    }
    return row;
}

struct Figures
{
    double insert = 0, select = 0, join = 0;
};

Figures raw(const QString &file)
{
    using namespace bench;
    sqlite3 *db = openRaw(file);
    exec(db, "CREATE TABLE TbCantina (IdCantina INTEGER PRIMARY KEY, NomeCantina TEXT NOT NULL);"
             "CREATE TABLE TbClienteTipo (IdClienteTipo INTEGER PRIMARY KEY, NomeClienteTipo TEXT NOT NULL);"
             "CREATE TABLE TbCliente (IdCliente INTEGER PRIMARY KEY, NomeCliente TEXT NOT NULL, "
             "IdClienteTipo INTEGER NOT NULL, IdCantina INTEGER NOT NULL, Saldo INTEGER NOT NULL);"
             "INSERT INTO TbCantina VALUES (1, 'Central'), (2, 'Anexo');"
             "INSERT INTO TbClienteTipo VALUES (1, 'Aluno'), (2, 'Professor');");
    sqlite3_stmt *ins = nullptr, *sel = nullptr, *join = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO TbCliente VALUES (?, ?, ?, ?, ?)", -1, &ins, nullptr), db);
    check(sqlite3_prepare_v2(db, "SELECT NomeCliente, Saldo FROM TbCliente WHERE IdCliente = ?", -1, &sel,
                             nullptr),
          db);
    check(sqlite3_prepare_v2(db,
                             "SELECT c.NomeCliente, t.NomeClienteTipo, k.NomeCantina, c.Saldo FROM TbCliente c "
                             "JOIN TbClienteTipo t ON t.IdClienteTipo = c.IdClienteTipo JOIN TbCantina k ON "
                             "k.IdCantina = c.IdCantina WHERE c.IdCliente = ?",
                             -1, &join, nullptr),
          db);
    Figures f;
    f.insert = timeMs([&] {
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
    f.select = timeMs([&] {
        for (int i = 0; i < kLookups; ++i) {
            sqlite3_bind_int(sel, 1, 1 + i % kRows);
            while (sqlite3_step(sel) == SQLITE_ROW)
                readRow(sel, 2);
            sqlite3_reset(sel);
        }
    });
    f.join = timeMs([&] {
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
    return f;
}

void engineStatements(bench::Context &context)
{
    using bench::timeMs;
    const Figures r = raw(QDir(context.tempDir).filePath(QStringLiteral("statements-raw.db")));

    auto s = tsql::Session::create(QDir(context.tempDir).filePath(QStringLiteral("statements-engine.db")),
                                   QStringLiteral("bench"), QStringLiteral("bench"));
    s->execute(QStringLiteral(
        "CREATE TABLE TbCantina (IdCantina INT NOT NULL PRIMARY KEY, NomeCantina VARCHAR(30) NOT NULL)\n"
        "CREATE TABLE TbClienteTipo (IdClienteTipo INT NOT NULL PRIMARY KEY, NomeClienteTipo VARCHAR(30) "
        "NOT NULL)\n"
        "CREATE TABLE TbCliente (IdCliente INT NOT NULL PRIMARY KEY, NomeCliente VARCHAR(50) NOT NULL, "
        "IdClienteTipo INT NOT NULL, IdCantina INT NOT NULL, Saldo DECIMAL(12,2) NOT NULL)\n"
        "INSERT INTO TbCantina VALUES (1, 'Central'), (2, 'Anexo')\n"
        "INSERT INTO TbClienteTipo VALUES (1, 'Aluno'), (2, 'Professor')"));
    const QString insert = QStringLiteral("INSERT INTO TbCliente (IdCliente, NomeCliente, IdClienteTipo, IdCantina, "
                                          "Saldo) VALUES (?, ?, ?, ?, ?)");
    const tsql::Decimal saldo(1050, 2);
    const double engineInsert = timeMs([&] {
        s->execute(QStringLiteral("BEGIN TRAN"));
        for (int i = 1; i <= kRows; ++i)
            s->execute(insert, {i, QStringLiteral("Cliente %1").arg(i), 1 + i % 2, 1 + i % 2,
                                QVariant::fromValue(saldo)});
        s->execute(QStringLiteral("COMMIT"));
    });
    const QString select = QStringLiteral("SELECT NomeCliente, Saldo FROM TbCliente WHERE IdCliente = ?");
    const double engineSelect = timeMs([&] {
        for (int i = 0; i < kLookups; ++i)
            s->execute(select, {1 + i % kRows});
    });
    const QString joinSql = QStringLiteral("SELECT c.NomeCliente, t.NomeClienteTipo, k.NomeCantina, c.Saldo FROM "
                                           "TbCliente c JOIN TbClienteTipo t ON t.IdClienteTipo = c.IdClienteTipo "
                                           "JOIN TbCantina k ON k.IdCantina = c.IdCantina WHERE c.IdCliente = ?");
    const double engineJoin = timeMs([&] {
        for (int i = 0; i < kLookups; ++i)
            s->execute(joinSql, {1 + i % kRows});
    });
    // New texts every time: lexing, parsing, compiling and preparing.
    const double engineParse = timeMs([&] {
        for (int i = 0; i < kTexts; ++i)
            s->execute(
                QStringLiteral("SELECT NomeCliente, Saldo FROM TbCliente WHERE IdCliente = %1").arg(1 + i));
    });

    auto us = [](double ms, int n) { return ms * 1000.0 / n; };
    const QString unit = QStringLiteral("us/op");
    context.add({QStringLiteral("prepared single-row insert"), us(engineInsert, kRows), us(r.insert, kRows), unit,
                 1.2, 0, {}});
    context.add({QStringLiteral("keyed select"), us(engineSelect, kLookups), us(r.select, kLookups), unit, 1.2, 0,
                 {}});
    context.add({QStringLiteral("three-table join"), us(engineJoin, kLookups), us(r.join, kLookups), unit, 1.2, 0,
                 {}});
    context.add({QStringLiteral("uncached statement"), us(engineParse, kTexts), std::numeric_limits<double>::quiet_NaN(),
                 unit, 0, 15, QStringLiteral("new text each time: parse, compile, prepare, run")});
}

const bench::Register registered(10, "statements", engineStatements);

} // namespace
