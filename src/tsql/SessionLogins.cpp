#include "tsql/SessionInternal.h"

namespace tsql {

namespace sessionimpl {

QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, int iterations)
{
    QByteArray key = password;
    if (key.size() > 64)
        key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    key = key.leftJustified(64, '\0');
    QByteArray ipad(64, 0), opad(64, 0);
    for (int i = 0; i < 64; ++i) {
        ipad[i] = char(key[i] ^ 0x36);
        opad[i] = char(key[i] ^ 0x5c);
    }
    QCryptographicHash inner(QCryptographicHash::Sha256), outer(QCryptographicHash::Sha256);
    auto hmac = [&](const QByteArray &message) {
        inner.reset();
        inner.addData(ipad);
        inner.addData(message);
        outer.reset();
        outer.addData(opad);
        outer.addData(inner.resultView());
        return QByteArray(outer.resultView().data(), outer.resultView().size());
    };
    QByteArray u = hmac(salt + QByteArray::fromHex("00000001"));
    QByteArray out = u;
    for (int i = 1; i < iterations; ++i) {
        u = hmac(u);
        for (int k = 0; k < out.size(); ++k)
            out[k] = char(out[k] ^ u[k]);
    }
    return out;
}

} // namespace sessionimpl

bool SessionPrivate::checkLogin(const QString &l, const QString &password)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT salt, hash, iterations FROM __tsql_logins WHERE login = ?", -1,
                           &st, nullptr) != SQLITE_OK)
        return false;
    Stmt guard{st};
    const QByteArray lu = l.toLower().toUtf8();
    sqlite3_bind_text(st, 1, lu.constData(), int(lu.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_ROW)
        return false;
    const QByteArray salt(static_cast<const char *>(sqlite3_column_blob(st, 0)),
                          sqlite3_column_bytes(st, 0));
    const QByteArray hash(static_cast<const char *>(sqlite3_column_blob(st, 1)),
                          sqlite3_column_bytes(st, 1));
    const int iterations = sqlite3_column_int(st, 2);
    const QByteArray got = pbkdf2(password.toUtf8(), salt, iterations);
    // constant-time comparison
    if (got.size() != hash.size())
        return false;
    int diff = 0;
    for (int i = 0; i < got.size(); ++i)
        diff |= got[i] ^ hash[i];
    return diff == 0;
}

void SessionPrivate::setLogin(const QString &l, const QString &password)
{
    QByteArray salt(16, 0);
    for (char &c : salt)
        c = char(QRandomGenerator::system()->bounded(256));
    const QByteArray hash = pbkdf2(password.toUtf8(), salt, kIterations);
    sqlite3_stmt *st = prepare(
        QStringLiteral(
            "INSERT OR REPLACE INTO __tsql_logins (login, salt, hash, iterations) VALUES (?, ?, ?, ?)"),
        nullptr, 0);
    Stmt guard{st};
    const QByteArray lu = l.toLower().toUtf8();
    sqlite3_bind_text(st, 1, lu.constData(), int(lu.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 2, salt.constData(), int(salt.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 3, hash.constData(), int(hash.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 4, kIterations);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE)
        throwSqlite(rc, nullptr, 0);
}

} // namespace tsql
