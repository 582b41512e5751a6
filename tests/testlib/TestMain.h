#pragma once
// Every test folder builds one executable; each test class registers itself here and the shared
// main runs them all. Arguments after "--" are passed to QTest; "-class Name" runs one class only,
// "-except A,B" all but those.

#include <QObject>
#include <QPixmap>
#include <QTest>

#include <functional>
#include <memory>

namespace testlib {

using Factory = std::function<std::unique_ptr<QObject>()>;

int registerTest(const char *name, Factory factory);

// Folder of the database scripts (database/), for tests that build a database.
QString databaseDir();

// Saves a screenshot as `nome` (a PNG file name) in $VALTRIX_SCREENSHOTS when set, otherwise in a
// temporary folder of this test run; the path written, empty when it could not be saved.
QString salvarCaptura(const QPixmap &imagem, const QString &nome);

} // namespace testlib

#define VALTRIX_TEST(Class)                                                                        \
    static const int valtrixTestRegistered_##Class =                                               \
        testlib::registerTest(#Class, [] { return std::make_unique<Class>(); });
