// Customer quick search at school size: the customer module's search dataset as the search window
// opens it (name, login or card number LIKE the typed text), against the same query as a raw prepared
// SQLite statement on plain copies of the customer tables.

#include "School.h"
#include "customers/DCliente.h"
#include "db/Connection.h"
#include "db/DataSet.h"

#include <QDir>

namespace {

const int kRepeat = 5;

struct Search
{
    const char *what;
    const char *typed; // what the operator types in the search box
};

const Search kSearches[] = {
    {"common name (\"ana sil\")", "ana sil"},
    {"card number", "250017"},
    {"rare name (\"eufrosina\")", "eufrosina"},
};

// The LIKE pattern the search module makes of a typed text, unquoted.
QByteArray rawPattern(const QString &typed)
{
    QString p = TDmCliente::PadraoPesquisa(typed, false);
    return p.mid(1, p.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")).toUtf8();
}

const char kRawSql[] = "SELECT c.IdCliente, 'R' || n.ChaveCliente, n.NomeCliente, c.NumeroCartaoPermanente, "
                       "CASE WHEN c.StAtivo = 1 THEN 'Sim' ELSE 'Não' END "
                       "FROM TbClienteNaoIntegrado n JOIN TbCliente c ON c.IdCliente = n.IdCliente "
                       "LEFT JOIN TbClienteTipo t ON t.IdClienteTipo = c.IdClienteTipo "
                       "WHERE n.NomeCliente LIKE ?1 OR n.Login LIKE ?1 OR c.NumeroCartaoPermanente LIKE ?1 "
                       "ORDER BY n.NomeCliente";

// Plain SQLite copies of the customer tables, with the same keys and indexes.
sqlite3 *rawCopy(db::Connection &c, const QString &file)
{
    using namespace bench;
    sqlite3 *db = openRaw(file);
    exec(db,
         "CREATE TABLE TbClienteTipo (IdClienteTipo INTEGER PRIMARY KEY, NomeClienteTipo TEXT);"
         "CREATE TABLE TbCliente (IdCliente INTEGER PRIMARY KEY, IdClienteTipo INTEGER, "
         "NumeroCartaoPermanente INTEGER, StAtivo INTEGER NOT NULL);"
         "CREATE INDEX IX_TbCliente_NumeroCartaoPermanente ON TbCliente (NumeroCartaoPermanente);"
         "CREATE TABLE TbClienteNaoIntegrado (ChaveCliente INTEGER PRIMARY KEY, IdCliente INTEGER NOT NULL "
         "UNIQUE, NomeCliente TEXT NOT NULL, Login TEXT);"
         "CREATE INDEX IX_TbClienteNaoIntegrado_Login ON TbClienteNaoIntegrado (Login);");
    exec(db, "BEGIN");
    auto copy = [&](const QString &select, const char *insert) {
        const db::ResultSet rs = c.query(select);
        sqlite3_stmt *st = nullptr;
        check(sqlite3_prepare_v2(db, insert, -1, &st, nullptr), db);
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
            check(sqlite3_step(st), db);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    };
    copy(QStringLiteral("SELECT IdClienteTipo, NomeClienteTipo FROM TbClienteTipo"),
         "INSERT INTO TbClienteTipo VALUES (?, ?)");
    copy(QStringLiteral(
             "SELECT IdCliente, IdClienteTipo, NumeroCartaoPermanente, CAST(StAtivo AS INT) FROM TbCliente"),
         "INSERT INTO TbCliente VALUES (?, ?, ?, ?)");
    copy(QStringLiteral("SELECT ChaveCliente, IdCliente, NomeCliente, Login FROM TbClienteNaoIntegrado"),
         "INSERT INTO TbClienteNaoIntegrado VALUES (?, ?, ?, ?)");
    exec(db, "COMMIT; ANALYZE;");
    return db;
}

void customerSearch(bench::Context &context)
{
    auto conexao = bench::openSchool(context, QStringLiteral("search.db"));
    if (!conexao)
        return;
    db::Connection &c = *conexao->Conexao;
    sqlite3 *raw = rawCopy(c, QDir(context.tempDir).filePath(QStringLiteral("search-raw.db")));
    sqlite3_stmt *st = nullptr;
    bench::check(sqlite3_prepare_v2(raw, kRawSql, -1, &st, nullptr), raw);

    TDmCliente clientes(nullptr, conexao.get());
    db::DataSet *pesquisa = clientes.dtsPesquisa;
    const int limit = pesquisa->maxRecords();
    for (const Search &s : kSearches) {
        const QString typed = QString::fromUtf8(s.typed);
        const QByteArray pattern = rawPattern(typed);
        int engineRows = 0, rawRows = 0;
        const double engine = bench::bestMs(kRepeat, [&] {
            pesquisa->close();
            clientes.FiltrarPesquisa(typed);
            pesquisa->open();
            engineRows = pesquisa->recordCount();
        });
        const double rawMs = bench::bestMs(kRepeat, [&] {
            rawRows = 0;
            sqlite3_bind_text(st, 1, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
            // The window fetches its first rows only, as the dataset does.
            while ((limit == 0 || rawRows < limit) && sqlite3_step(st) == SQLITE_ROW) {
                // read the columns as a client would
                QVector<QVariant> row(5);
                row[0] = qlonglong(sqlite3_column_int64(st, 0));
                row[1] = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
                row[2] = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2)));
                row[3] = qlonglong(sqlite3_column_int64(st, 3));
                row[4] = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 4)));
                ++rawRows;
            }
            sqlite3_reset(st);
        });
        if (engineRows != rawRows)
            throw std::runtime_error(QStringLiteral("%1: engine found %2 rows, raw %3")
                                         .arg(QString::fromUtf8(s.what))
                                         .arg(engineRows)
                                         .arg(rawRows)
                                         .toStdString());
        context.add(
            {QStringLiteral("customer search: %1, %2 rows").arg(QString::fromUtf8(s.what)).arg(engineRows),
             engine, rawMs, QStringLiteral("ms"), 1.3, 15,
             &s == &kSearches[0] ? QStringLiteral("TDmCliente's search dataset as the search window opens it "
                                                  "(its first rows), best of %1")
                                       .arg(kRepeat)
                                 : QString()});
    }
    sqlite3_finalize(st);
    sqlite3_close(raw);

    // The search window opened with everything typed away, then every customer listed, and what the
    // process holds with them.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double window = bench::timeMs([&] {
        pesquisa->close();
        clientes.FiltrarPesquisa(QStringLiteral("%"));
        pesquisa->open();
    });
    context.add({QStringLiteral("customer search window opened, first %1 rows").arg(pesquisa->recordCount()),
                 window, nan, QStringLiteral("ms"), 0, 0,
                 QStringLiteral("TDmCliente's search dataset, as the window opens it")});
    pesquisa->setMaxRecords(0);
    const double all = bench::timeMs([&] {
        pesquisa->close();
        pesquisa->open();
    });
    context.add({QStringLiteral("customer search dataset: all %1 customers").arg(pesquisa->recordCount()),
                 all, nan, QStringLiteral("ms"), 0, 0,
                 QStringLiteral("the same dataset without the window's row limit")});
    context.add({QStringLiteral("resident memory, all customers listed"), bench::residentMb(), nan,
                 QStringLiteral("MB"), 0, 150, QStringLiteral("the bench process with that dataset open")});
}

const bench::Register registered(40, "search", customerSearch);

} // namespace
