#pragma once
// Value helpers shared by the compiler, the SQLite functions and the session: the stored form of
// each T-SQL type, conversions with SQL Server's errors, the collation.

#include "tsql/Ast.h"

#include <QDateTime>
#include <QString>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace tsql {

// 10^n for n in 0..18.
qint64 pow10(int n);

// The decimal digits of an integer type (bit: 1); 18 for any other type.
int intPrecision(Type t);

// DATETIME values are stored as text "yyyy-MM-dd HH:mm:ss.zzz", rounded to the type's 1/300 s.
QDateTime roundedToDateTime(const QDateTime &dt);
// SMALLDATETIME keeps whole minutes, rounded.
QDateTime roundedToSmallDateTime(const QDateTime &dt);
QString dateTimeToStored(const QDateTime &dt);
QDateTime storedToDateTime(const QString &stored);

// Reads a date string as SQL Server does (ISO forms always; others by DATEFORMAT "mdy", "dmy", "ymd" ...).
// Returns an invalid QDateTime when the text is not a date.
QDateTime parseDateTime(const QString &text, const QString &dateFormat);
// The styles CONVERT knows for a date/time to text.
bool validDateStyle(int style);
// CONVERT(VARCHAR, datetime, style).
QString formatDateTime(const QDateTime &dt, int style);

// Collations: the engine's own compares as Latin1_General_CI_AS (case-insensitive, accent-sensitive);
// a COLLATE clause may ask for the case-sensitive or the accent-insensitive variant. Trailing blanks
// never count.
enum class Collation { CiAs = 0, CsAs = 1, CiAi = 2 };
int collationCompare(const QString &a, const QString &b, Collation c = Collation::CiAs);
// LIKE with T-SQL wildcards (% _ [set] [^set]) under a collation.
bool likeMatch(const QString &value, const QString &pattern, QChar escape = QChar(),
               Collation c = Collation::CiAs);
// Case folding used by the collation.
QString foldCase(const QString &s);
// Texts of the Latin blocks (below U+0250), where each character has a one-character key: the UTF-8 text
// decoded into out as the keys of its characters, without accents (primary) or with them; -1 when the
// text holds any other character or more than cap of them.
int latinKeys(const unsigned char *utf8, int bytes, char16_t *out, int cap, bool accents);
// The same from UTF-16.
int latinKeys(const QChar *text, int size, char16_t *out, int cap, bool accents);
// The text a collation compares character by character (folded case, accents removed ...).
QString collationKey(const QString &s, Collation c);

// Empty when v fits the integer type ("tinyint", "smallint", "int", "bigint"), else "NNN: message" of
// SQL Server's overflow error; source is "" for an integer value, "numeric" or "float" otherwise.
QString integerRangeError(qint64 v, const QString &type, const QString &source, const QString &shown);

// Empty when a whole number read from text fits the integer type, else "NNN: message" of the server's
// error for that text (tinyint and smallint: 244, int: 248).
QString textIntegerRangeError(qint64 v, const QString &type, const QString &text, bool unicode);

// The plain number of a text given as MONEY ("$1,234.56" -> "1234.56"); other texts unchanged.
QString moneyLiteralText(const QString &text);
// MONEY as text (CAST and CONVERT styles 0, 1, 2): two decimals, two with thousands commas, four.
QString moneyText(qint64 unitsTimes10000, int style);

// The refusal of a construct the engine cannot run exactly: "<construct> não é suportado pelo mecanismo
// embutido." (error 50000, severity 16).
Error unsupported(const QString &construct, int line = 0);

// Error thrown from inside SQLite functions; carried through sqlite's error text.
QString encodeError(int number, int severity, const QString &message);
// Decodes an error raised by encodeError (from a function or a trigger); false when not ours.
bool decodeError(const QString &text, int *number, int *severity, QString *message);

// Registers the collation and the functions on a connection. `context` is handed to the functions that
// need the session (GETDATE, OBJECT_ID ...).
struct FunctionContext
{
    virtual ~FunctionContext() = default;
    virtual QDateTime now() const = 0;
    virtual QDateTime utcNow() const = 0;
    virtual QVariant objectId(const QString &name, const QString &kind) const = 0;
    virtual QString dateFormat() const = 0;
    virtual QString databaseName() const = 0;
    virtual QString loginName() const = 0;
    // SET DATEFIRST: the day (1 = Monday ... 7 = Sunday) that DATEPART(weekday, ...) counts as 1.
    virtual int dateFirst() const { return 7; }
    // SET LANGUAGE ("us_english" unless changed).
    virtual QString languageName() const { return QStringLiteral("us_english"); }
    // TRY_CAST and TRY_CONVERT call the conversion functions under a "tsql_try_" name: a value that does
    // not convert gives NULL there instead of the error.
    virtual bool quietConversions() const { return false; }
    // The identity values of the running INSERT into a table whose increment is not 1 (tsql_ident).
    qint64 identityCurrent = 0;
    qint64 identityIncrement = 1;
};
void registerFunctions(sqlite3 *db, FunctionContext *context);

// Helpers of the SQLite functions: an argument as text, a text result, whether any argument is NULL.
QString argText(sqlite3_value *v);
void resultText(sqlite3_context *c, const QString &s);
bool anyNull(int argc, sqlite3_value **argv);
// EOMONTH, DATEFROMPARTS, QUOTENAME, FORMAT.
void registerBuiltinFunctions(sqlite3 *db);

// FORMAT(value, format, culture) for the cultures "pt-BR" and "en-US": a number given as exact decimal
// text, or a date/time. *ok is false where the server gives NULL (a format that does not apply); formats
// and cultures the engine does not know are refused with unsupported().
QString formatNumberPattern(const QString &value, const QString &format, const QString &culture, bool *ok);
QString formatDateTimePattern(const QDateTime &dt, const QString &format, const QString &culture, bool *ok);

} // namespace tsql
