#pragma once
// valtrix-bench: scenarios of the daily work, each against the same work done with raw prepared
// SQLite statements in the same run. Every scenario lives in its own file and registers itself.

#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <functional>
#include <limits>
#include <vector>

namespace bench {

// One line of the table. figure and raw are in the row's unit; raw is NaN when there is no raw
// counterpart; a goal of 0 is no goal.
struct Row
{
    QString scenario;
    double figure = 0;
    double raw = std::numeric_limits<double>::quiet_NaN();
    QString unit;
    double maxRatio = 0;
    double maxFigure = 0;
    QString note;
};

struct Context
{
    QString tempDir;       // scratch files of this run
    QString schoolFile;    // the generated installation (valtrix-db create --demo --tamanho N), or empty
    int schoolSize = 0;    // its number of customers
    QString databaseDir;   // database/ of the source tree
    QString binDir;        // the program's folder (valtrix, valtrix-db)
    std::vector<Row> rows; // the table

    void add(const Row &row) { rows.push_back(row); }
    // A copy of the generated installation to change freely; empty when there is none.
    QString schoolCopy(const QString &name) const;
};

using Scenario = std::function<void(Context &)>;

// Registers a scenario; scenarios run in the order of their keys.
struct Register
{
    Register(int order, const char *name, Scenario scenario);
};

// Milliseconds of one run of work.
double timeMs(const std::function<void()> &work);
// The best of `repeat` runs, in milliseconds.
double bestMs(int repeat, const std::function<void()> &work);

// Resident memory of this process (VmRSS), in MB.
double residentMb();

// Raw SQLite helpers: exit on any error.
void check(int rc, sqlite3 *db);
void exec(sqlite3 *db, const char *sql);
// Opens a raw database with the engine's journal and, by default, its default durability (synchronous
// FULL; fast = NORMAL, the engine's Durability::Fast).
sqlite3 *openRaw(const QString &file, bool fast = false);

// The child process of the start-up scenario (valtrix-bench --inicio FOLDER).
int startupChild(int argc, char **argv);

} // namespace bench
