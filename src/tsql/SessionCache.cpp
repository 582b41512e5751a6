#include "tsql/SessionInternal.h"

namespace tsql {

QString SessionPrivate::uncommittableText()
{
    return QStringLiteral(
        "Uncommittable transaction is detected at the end of the batch. The transaction is rolled back.");
}

void SessionPrivate::endBatch()
{
    current.reset();
    result = nullptr;
    dropTableVariables();
    scopeName.clear();
    catalog.pseudoTables.clear();
    triggerTable.clear();
    triggerLevel = 0;
    tryDepth = 0;
    functionDepth = 0;
    abortingBatch = false;
    if (tranCount > 0 && sqlite3_get_autocommit(db)) {
        tranCount = 0; // SQLite ended the transaction itself
        afterRollback();
    }
}

std::shared_ptr<CachedBatch> SessionPrivate::batchFor(const QString &text)
{
    // Options, schema version and parameter types first, as single characters; then the text.
    QString key;
    key.reserve(text.size() + 8 + paramTypes.size() * 2);
    key += QChar(ushort((quotedIdentifier ? 1 : 0) | (concatNullYieldsNull ? 2 : 0) | 0x100));
    key += dateFormatValue;
    key += QChar(ushort(catalog.version & 0xFFFF));
    key += QChar(ushort((catalog.version >> 16) & 0xFFFF));
    for (const TypeInfo &t : paramTypes)
        key += QChar(ushort(0x100 + int(t.type) * 32 + (t.isDecimal() ? t.scale : 0)));
    key += QLatin1Char('|');
    key += text;
    auto it = cache.find(key);
    if (it != cache.end()) {
        lru.splice(lru.begin(), lru, it->second);
        if (it->first->valid)
            return it->first;
        lru.erase(it->second);
        cache.erase(it);
    }
    ParseOptions opt;
    opt.quotedIdentifier = quotedIdentifier;
    auto b = std::make_shared<CachedBatch>();
    b->batch = parseBatch(text, opt);
    if (!b->batch.hasDdl) {
        lru.push_front(key);
        cache.insert(key, {b, lru.begin()});
        while (cache.size() > kCacheSize) {
            cache.remove(lru.back());
            lru.pop_back();
        }
    }
    return b;
}

ExecResult SessionPrivate::execute(const QString &text, const QVector<QVariant> &ps)
{
    try {
        return executeOnce(text, ps);
    } catch (const Error &e) {
        // Another process may have changed the schema since the catalog was read: when the batch failed
        // on an unknown object before doing anything, read the catalog again and run it once more.
        if ((e.number() == 208 || e.number() == 207) && completedStatements == 0 && tranCount == 0) {
            const quint64 before = catalogFingerprint();
            reloadCatalog();
            if (catalogFingerprint() != before)
                return executeOnce(text, ps);
        }
        throw;
    }
}

quint64 SessionPrivate::catalogFingerprint() const
{
    quint64 h = quint64(catalog.tables.size()) * 1000003u + quint64(catalog.objects.size());
    for (const TableInfo &t : catalog.tables)
        h = h * 31 + quint64(t.columns.size()) + qHash(t.name.toLower());
    return h;
}

void SessionPrivate::resetBatchState()
{
    vars.clear();
    synthetic.clear();
    timedOut = false;
    interrupted = false;
    if (commandTimeoutS > 0)
        batchTimer.start();
    else
        batchTimer.invalidate();
}

// An error that ends the batch: a doomed transaction is rolled back and said so after the error.
void SessionPrivate::failBatch(const Error &e)
{
    endBatch();
    lastError = e.number();
    if (doomed && tranCount > 0) {
        rollback();
        Error first = e;
        first.addLaterError(Message{3998, 16, uncommittableText()});
        throwBatchErrors(&first);
    }
    throwBatchErrors(&e);
}

void SessionPrivate::finishBatch()
{
    endBatch();
    if (doomed && tranCount > 0) {
        rollback();
        pendingErrors.append(Error(3998, 16, 1, uncommittableText()));
    }
    if (!pendingErrors.isEmpty())
        throwBatchErrors(nullptr);
}

ExecResult SessionPrivate::executeOnce(const QString &text, const QVector<QVariant> &ps)
{
    completedStatements = 0;
    ExecResult r;
    result = &r;
    params = ps;
    paramTypes.resize(ps.size());
    for (int i = 0; i < ps.size(); ++i)
        paramTypes[i] = typeOfParam(ps[i]);
    resetBatchState();
    std::shared_ptr<CachedBatch> b = batchFor(text);
    if (b->batch.paramCount != ps.size() && b->batch.paramCount > ps.size())
        throw Error(
            8178, 16, 1,
            QStringLiteral("The parameterized query expects parameter %1, which was not supplied.")
                .arg(ps.size() + 1));
    current = b;
    beginBatchErrors();
    try {
        execList(b->batch.statements);
    } catch (const Error &e) {
        // A lock wait that timed out inside a transaction leaves it as it was; the caller rolls back.
        failBatch(e);
    }
    finishBatch();
    return r;
}

} // namespace tsql
