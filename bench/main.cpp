// valtrix-bench: runs every registered scenario and prints one table.

#include "Bench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace bench {

namespace {

std::map<std::pair<int, QString>, Scenario> &scenarios()
{
    static std::map<std::pair<int, QString>, Scenario> all;
    return all;
}

QString number(double v)
{
    if (std::isnan(v))
        return QStringLiteral("-");
    if (v >= 100)
        return QString::number(v, 'f', 0);
    if (v >= 10)
        return QString::number(v, 'f', 1);
    return QString::number(v, 'f', 2);
}

QString goalText(const Row &r)
{
    QStringList parts;
    if (r.maxRatio > 0)
        parts << QStringLiteral("<= %1x raw").arg(r.maxRatio, 0, 'f', 1);
    if (r.maxFigure > 0)
        parts << QStringLiteral("< %1 %2").arg(number(r.maxFigure), r.unit);
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(QStringLiteral(", "));
}

QString verdict(const Row &r)
{
    if (r.maxRatio <= 0 && r.maxFigure <= 0)
        return QStringLiteral("-");
    bool ok = true;
    if (r.maxRatio > 0)
        ok = ok && !std::isnan(r.raw) && r.figure / r.raw <= r.maxRatio;
    if (r.maxFigure > 0)
        ok = ok && r.figure < r.maxFigure;
    return ok ? QStringLiteral("met") : QStringLiteral("MISSED");
}

void print(const std::vector<Row> &rows)
{
    QVector<QStringList> cells;
    cells.append({QStringLiteral("scenario"), QStringLiteral("figure"), QStringLiteral("raw figure"),
                  QStringLiteral("ratio"), QStringLiteral("goal"), QStringLiteral("result")});
    for (const Row &r : rows) {
        const QString ratio = std::isnan(r.raw) ? QStringLiteral("-")
                                                : QString::number(r.figure / r.raw, 'f', 2) + QLatin1Char('x');
        cells.append({r.scenario, number(r.figure) + QLatin1Char(' ') + r.unit,
                      std::isnan(r.raw) ? QStringLiteral("-") : number(r.raw) + QLatin1Char(' ') + r.unit, ratio,
                      goalText(r), verdict(r)});
    }
    QVector<int> width(6, 0);
    for (const QStringList &line : cells)
        for (int c = 0; c < line.size(); ++c)
            width[c] = std::max<int>(width[c], int(line[c].size()));
    for (int i = 0; i < cells.size(); ++i) {
        QStringList padded;
        for (int c = 0; c < cells[i].size(); ++c)
            padded << (c == 0 || c == 4 ? cells[i][c].leftJustified(width[c]) : cells[i][c].rightJustified(width[c]));
        std::printf("%s\n", padded.join(QStringLiteral("  ")).trimmed().toUtf8().constData());
        if (i == 0) {
            QStringList dash;
            for (int w : width)
                dash << QString(w, QLatin1Char('-'));
            std::printf("%s\n", dash.join(QStringLiteral("  ")).toUtf8().constData());
        }
    }
    for (const Row &r : rows)
        if (!r.note.isEmpty())
            std::printf("* %s: %s\n", r.scenario.toUtf8().constData(), r.note.toUtf8().constData());
}

} // namespace

Register::Register(int order, const char *name, Scenario scenario)
{
    scenarios()[{order, QString::fromUtf8(name)}] = std::move(scenario);
}

double timeMs(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

double bestMs(int repeat, const std::function<void()> &work)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < repeat; ++i)
        best = std::min(best, timeMs(work));
    return best;
}

double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return std::numeric_limits<double>::quiet_NaN();
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return std::numeric_limits<double>::quiet_NaN();
}

void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
}

void exec(sqlite3 *db, const char *sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db);
}

sqlite3 *openRaw(const QString &file, bool fast)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(file.toUtf8().constData(), &db), db);
    // The engine's durability settings.
    exec(db, fast ? "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                  : "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;");
    return db;
}

QString Context::schoolCopy(const QString &name) const
{
    if (schoolFile.isEmpty())
        return {};
    const QString copy = QDir(tempDir).filePath(name);
    QFile::remove(copy);
    if (!QFile::copy(schoolFile, copy))
        throw std::runtime_error("cannot copy the school database");
    return copy;
}

} // namespace bench

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--inicio") == 0)
        return bench::startupChild(argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    bench::Context context;
    context.tempDir = dir.path();
    context.databaseDir = QStringLiteral(VALTRIX_DATABASE_DIR);
    context.binDir = QCoreApplication::applicationDirPath();
    QStringList only;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--escola") && i + 2 < args.size()) {
            context.schoolFile = args[++i];
            context.schoolSize = args[++i].toInt();
        } else {
            only << args[i];
        }
    }
    std::printf("valtrix-bench: embedded T-SQL engine against raw SQLite %s, both with journal_mode=WAL, "
                "synchronous=FULL (the engine's default durability) unless a row says fast%s\n\n",
                sqlite3_libversion(),
                context.schoolFile.isEmpty()
                    ? ""
                    : QStringLiteral("; school of %1 customers").arg(context.schoolSize).toUtf8().constData());
    std::fflush(stdout);
    int failures = 0;
    for (const auto &[key, scenario] : bench::scenarios()) {
        if (!only.isEmpty() && !only.contains(key.second))
            continue;
        try {
            scenario(context);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s: %s\n", key.second.toUtf8().constData(), e.what());
            ++failures;
        }
    }
    bench::print(context.rows);
    return failures == 0 ? 0 : 1;
}
