#pragma once
// The demo school for database tests: built from database/ once per test executable, as
// "valtrix-db create --demo" builds it, and copied for every test that needs a pristine one.

#include <QString>
#include <QTest>

#include <exception>

namespace testlib {

// The database's own login of the demo installation.
inline const QString LoginBancoDemo = QStringLiteral("valtrix");
inline const QString SenhaBancoDemo = QStringLiteral("valtrix");

// Puts a pristine copy of the demo database at arquivo, writable; the reason when it could not
// (the scripts failed, or the copy did). The first call builds the template.
QString copiarBancoDemo(const QString &arquivo);

// The message of what the action raised; empty when it raised nothing.
template <typename F> QString mensagemDe(F acao)
{
    try {
        acao();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace testlib

// Fails the test with the reason an opening step gave (a non-empty text).
#define DEMO_OU_FALHAR(passo)                                                                                \
    do {                                                                                                     \
        const QString falhaDemo_ = (passo);                                                                  \
        if (!falhaDemo_.isEmpty())                                                                           \
            QFAIL(qPrintable(falhaDemo_));                                                                   \
    } while (false)
