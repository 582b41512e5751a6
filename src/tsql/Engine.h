#pragma once
// Public face of the embedded T-SQL engine: a session on one database file that runs T-SQL batches.
//
// Values cross as QVariant:
//   BIT -> bool, TINYINT/SMALLINT/INT -> int, BIGINT -> qlonglong, DECIMAL/NUMERIC/MONEY -> tsql::Decimal,
//   FLOAT/REAL -> double, CHAR/VARCHAR/NCHAR/NVARCHAR/TEXT/NTEXT -> QString, VARBINARY/IMAGE -> QByteArray,
//   DATETIME/DATE -> QDateTime (milliseconds kept), NULL -> a null QVariant (any type).
// Parameters are bound to the '?' markers of a batch in order; a tsql::Decimal, a qlonglong, a double or
// a numeric string all convert exactly to the decimal type the marker stands for.

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tsql {

// An exact decimal: value = units / 10^scale. Precision up to 18 digits.
struct Decimal
{
    qint64 units = 0;
    int scale = 0;

    Decimal() = default;
    Decimal(qint64 u, int s) : units(u), scale(s) {}

    // "-1234.50" for {-123450, 2}; always '.' as separator, scale digits kept.
    QString toString() const;
    // Parses "12", "-0.5", "1234.5678", "1e3" is refused; ok=false on anything else or on overflow.
    static Decimal fromString(const QString &text, bool *ok = nullptr);
    // The same value at another scale (rounded half away from zero when the scale shrinks).
    Decimal rescaled(int newScale, bool *ok = nullptr) const;
    double toDouble() const;
    // Money on the client side: amount x 10 000 in 64 bits.
    qint64 toMoney() const { return rescaled(4).units; }
    static Decimal fromMoney(qint64 amountTimes10000) { return Decimal(amountTimes10000, 4); }

    friend bool operator==(const Decimal &a, const Decimal &b);
    friend bool operator!=(const Decimal &a, const Decimal &b) { return !(a == b); }
};

// The T-SQL types the engine knows.
enum class Type {
    Null,
    Bit,
    TinyInt,
    SmallInt,
    Int,
    BigInt,
    Decimal, // DECIMAL and NUMERIC
    Money,
    SmallMoney,
    Float,
    Real,
    Char,
    VarChar,
    NChar,
    NVarChar,
    Text,
    NText,
    Binary,
    VarBinary,
    Image,
    DateTime,
    SmallDateTime,
    Date,
    Time,
    UniqueIdentifier,
};

// The T-SQL name of a type, upper case ("DECIMAL", "NVARCHAR").
QString typeName(Type type);

struct Column
{
    QString name;
    Type type = Type::Null;
    int size = 0;      // characters or bytes for string/binary types; -1 for MAX, TEXT and IMAGE
    int precision = 0; // decimals
    int scale = 0;     // decimals
    bool nullable = true;
};

struct ResultSet
{
    QVector<Column> columns;
    QVector<QVector<QVariant>> rows;
};

// An informational message of the server (PRINT, RAISERROR with severity <= 10).
struct Message
{
    int number = 0;
    int severity = 0;
    QString text;
};

struct ExecResult
{
    QVector<ResultSet> resultSets;
    // Rows touched by the last INSERT/UPDATE/DELETE of the batch, -1 when none ran.
    qint64 rowsAffected = -1;
    QVector<Message> messages;
    // Set by a procedure call (callProcedure or EXEC ? = proc).
    std::optional<int> returnValue;
    // OUTPUT parameters of a procedure call, by name with the '@' ("@IdCliente").
    QVector<QPair<QString, QVariant>> outputParameters;
};

// A server error as SQL Server reports it.
class Error : public std::exception
{
public:
    Error(int number, int severity, int state, const QString &message, int line = 0,
          const QString &procedure = QString());
    const char *what() const noexcept override { return m_utf8.constData(); }
    const QString &message() const { return m_message; }
    int number() const { return m_number; }
    int severity() const { return m_severity; }
    int state() const { return m_state; }
    int line() const { return m_line; }
    const QString &procedure() const { return m_procedure; }
    // Raised by RAISERROR: ends only its statement, also under XACT_ABORT.
    bool fromRaiserror() const { return m_fromRaiserror; }
    void setFromRaiserror(bool on) { m_fromRaiserror = on; }
    // Raised by THROW: ends the batch whatever its number.
    bool fromThrow() const { return m_fromThrow; }
    void setFromThrow(bool on) { m_fromThrow = on; }
    // The errors the server sent after this one in the same batch (e.g. 3609 after a trigger's refusal).
    const QVector<Message> &laterErrors() const { return m_later; }
    void addLaterError(const Message &m) { m_later.append(m); }

private:
    int m_number;
    int m_severity;
    int m_state;
    int m_line;
    QString m_message;
    QString m_procedure;
    QByteArray m_utf8;
    bool m_fromRaiserror = false;
    bool m_fromThrow = false;
    QVector<Message> m_later;
};

enum class ParameterDirection { Input, Output, InputOutput, ReturnValue };

// One parameter of a stored procedure, as a "refresh parameters" call reports it.
struct ProcedureParameter
{
    QString name; // with '@'; the first entry is "@RETURN_VALUE"
    Type type = Type::Int;
    int size = 0;
    int precision = 0;
    int scale = 0;
    ParameterDirection direction = ParameterDirection::Input;
    bool hasDefault = false;
};

// A parameter given to callProcedure.
struct ProcedureArgument
{
    QString name; // with '@'
    QVariant value;
    ParameterDirection direction = ParameterDirection::Input;
};

class SessionPrivate;

// When a COMMIT is on disk. Full: before COMMIT returns, so a committed transaction survives a crash of
// the program and a power cut. Fast: the log is flushed at checkpoints only; a crash of the program loses
// nothing, but a power cut may undo the last transactions (never half of one).
enum class Durability { Full, Fast };

// One connection to a database file. Not thread-safe, except interrupt(), which any thread may call.
class Session
{
public:
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Opens an existing database file; throws Error 18456 "Login failed for user '<login>'." when the
    // login or the password is wrong, and Error on a missing or unreadable file.
    static std::unique_ptr<Session> open(const QString &file, const QString &login, const QString &password);
    // Makes a new, empty database file with its first login; throws Error when the file already exists.
    static std::unique_ptr<Session> create(const QString &file, const QString &login,
                                           const QString &password);

    // Adds or changes a login of this database file.
    void setLogin(const QString &login, const QString &password);

    // Runs one batch (no GO lines). '?' markers take params in order.
    ExecResult execute(const QString &batch, const QVector<QVariant> &params = {});

    // Calls a stored procedure by name with named arguments; the result carries the return value and
    // the OUTPUT parameters.
    ExecResult callProcedure(const QString &name, const QVector<ProcedureArgument> &arguments);
    // Parameter metadata of a stored procedure, "@RETURN_VALUE" first; throws Error when it does not exist.
    QVector<ProcedureParameter> procedureParameters(const QString &name);

    // @@TRANCOUNT.
    int transactionCount() const;

    // How long a statement waits for another connection's lock before "Timeout expired" (default 30 s).
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const;
    // How long one batch may run before it is stopped with "Timeout expired"; 0 = no limit.
    void setCommandTimeout(int seconds);
    // Stops the running batch from another thread; it fails with "Operation cancelled by user."
    void interrupt();

    // The durability this connection commits with; a new connection takes the one stored in the file
    // (Full unless storeDurability chose otherwise).
    Durability durability() const;
    void setDurability(Durability durability);
    // Records the durability in the database file, for every connection opened later, and uses it here.
    void storeDurability(Durability durability);

    // SQLite's check of the whole file (pages, records, indexes in the engine's collation); the problems
    // found, empty when the file is sound.
    QStringList checkIntegrity();

    // Source of GETDATE() (local time) - the application's clock. Defaults to the system clock.
    void setClock(std::function<QDateTime()> clock);

    QString fileName() const;
    QString login() const;

private:
    explicit Session(std::unique_ptr<SessionPrivate> d);
    std::unique_ptr<SessionPrivate> d;
};

} // namespace tsql

Q_DECLARE_METATYPE(tsql::Decimal)
