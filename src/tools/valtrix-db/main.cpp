// valtrix-db: creates embedded databases from database/ and runs T-SQL scripts on them.

#include "Comum/PFuncoes.h"
#include "db/EmbeddedBatchExecutor.h"
#include "db/ScriptRunner.h"
#include "tsql/Engine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

// Credentials of the demo installation; settings, never built into a real installation.
const char kDemoLogin[] = "valtrix";
const char kDemoPassword[] = "valtrix";
// The requisitioner's one-character password that the program uses unless configured otherwise.
const char kDefaultRequisitionerPassword[] = "R";

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

int usage()
{
    err() << "Uso:\n"
             "  valtrix-db create ARQUIVO [--demo] [--login L --senha S] [--senha-requisitante C]\n"
             "                    [--senha-suporte S] [--database-dir PASTA]\n"
             "  valtrix-db exec ARQUIVO SCRIPT|- [--login L --senha S]\n"
             "O login e a senha também podem vir de VALTRIX_DB_LOGIN e VALTRIX_DB_SENHA.\n";
    err().flush();
    return 2;
}

QString env(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

QString display(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("NULL");
    if (v.userType() == qMetaTypeId<tsql::Decimal>())
        return v.value<tsql::Decimal>().toString();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case QMetaType::QByteArray:
        return QStringLiteral("0x") + QString::fromLatin1(v.toByteArray().toHex().toUpper());
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

void printResult(const tsql::ExecResult &r)
{
    for (const tsql::Message &m : r.messages)
        out() << m.text << "\n";
    for (const tsql::ResultSet &rs : r.resultSets) {
        QVector<int> width(rs.columns.size());
        QVector<QStringList> cells;
        for (int c = 0; c < rs.columns.size(); ++c)
            width[c] = std::max<int>(1, int(rs.columns[c].name.size()));
        for (const auto &row : rs.rows) {
            QStringList line;
            for (int c = 0; c < row.size(); ++c) {
                line << display(row[c]);
                width[c] = std::min(60, std::max<int>(width[c], int(line.last().size())));
            }
            cells.append(line);
        }
        QStringList head, dash;
        for (int c = 0; c < rs.columns.size(); ++c) {
            head << rs.columns[c].name.leftJustified(width[c]);
            dash << QString(width[c], QLatin1Char('-'));
        }
        out() << head.join(QLatin1Char(' ')) << "\n" << dash.join(QLatin1Char(' ')) << "\n";
        for (const QStringList &line : cells) {
            QStringList padded;
            for (int c = 0; c < line.size(); ++c)
                padded << line[c].leftJustified(width[c]);
            out() << padded.join(QLatin1Char(' ')) << "\n";
        }
        out() << "\n(" << rs.rows.size()
              << (rs.rows.size() == 1 ? " row affected)\n\n" : " rows affected)\n\n");
    }
    if (r.resultSets.isEmpty() && r.rowsAffected >= 0)
        out() << "(" << r.rowsAffected << (r.rowsAffected == 1 ? " row affected)\n" : " rows affected)\n");
    out().flush();
}

void printError(const tsql::Error &e, int lineOffset)
{
    err() << "Msg " << e.number() << ", Level " << e.severity() << ", State " << e.state() << ", Line "
          << (e.line() > 0 ? e.line() + lineOffset : lineOffset + 1) << "\n"
          << e.message() << "\n";
    err().flush();
}

struct Options
{
    QStringList positional;
    bool demo = false;
    QString login, senha, senhaRequisitante, senhaSuporte, databaseDir;
};

bool parse(const QStringList &args, Options *o, QString *error)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        auto value = [&](QString *target) {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("A opção %1 precisa de um valor.").arg(a);
                return false;
            }
            *target = args[++i];
            return true;
        };
        if (a == QLatin1String("--demo"))
            o->demo = true;
        else if (a == QLatin1String("--login")) {
            if (!value(&o->login))
                return false;
        } else if (a == QLatin1String("--senha")) {
            if (!value(&o->senha))
                return false;
        } else if (a == QLatin1String("--senha-requisitante")) {
            if (!value(&o->senhaRequisitante))
                return false;
        } else if (a == QLatin1String("--senha-suporte")) {
            if (!value(&o->senhaSuporte))
                return false;
        } else if (a == QLatin1String("--database-dir")) {
            if (!value(&o->databaseDir))
                return false;
        } else if (a.startsWith(QLatin1String("--"))) {
            *error = QStringLiteral("Opção desconhecida: %1").arg(a);
            return false;
        } else {
            o->positional << a;
        }
    }
    return true;
}

int create(const Options &o)
{
    if (o.positional.size() != 2)
        return usage();
    const QString file = o.positional[1];
    QString login = o.login.isEmpty() ? env("VALTRIX_DB_LOGIN") : o.login;
    QString senha = o.senha.isEmpty() ? env("VALTRIX_DB_SENHA") : o.senha;
    if (login.isEmpty() && senha.isEmpty() && o.demo) {
        login = QLatin1String(kDemoLogin);
        senha = QLatin1String(kDemoPassword);
    }
    if (login.isEmpty() || senha.isEmpty()) {
        err() << "Informe o login e a senha do banco com --login e --senha.\n";
        return 2;
    }
    QString requisitante =
        o.senhaRequisitante.isEmpty() ? env("VALTRIX_SENHA_REQUISITANTE") : o.senhaRequisitante;
    if (requisitante.isEmpty())
        requisitante = QLatin1String(kDefaultRequisitionerPassword);
    if (requisitante.size() > 10) {
        err() << "A senha do requisitante tem no máximo 10 caracteres.\n";
        return 2;
    }
    QString dir = o.databaseDir.isEmpty() ? env("VALTRIX_DATABASE_DIR") : o.databaseDir;
    if (dir.isEmpty())
        dir = QStringLiteral(VALTRIX_DATABASE_DIR);
    if (QFileInfo::exists(file)) {
        err() << "O arquivo " << file << " já existe.\n";
        return 1;
    }
    // Build into a temporary file and move it into place only when every script ran.
    const QString temp = file + QStringLiteral(".criando");
    for (const QString &f : {temp, temp + QStringLiteral("-wal"), temp + QStringLiteral("-shm")})
        QFile::remove(f);
    try {
        {
            auto session = tsql::Session::create(temp, login, senha);
            db::EmbeddedBatchExecutor executor(*session);
            db::ScriptRunner runner(executor);
            QVector<QPair<QString, QString>> settings;
            settings.append(
                {QStringLiteral("SenhaRequisitante"), Codificar(requisitante, QStringLiteral("1"), 10)});
            if (!o.senhaSuporte.isEmpty())
                settings.append(
                    {QStringLiteral("SenhaSuporte"), Codificar(o.senhaSuporte, QStringLiteral("2"), 10)});
            runner.setSettings(settings);
            runner.install(dir, o.demo);
            session->execute(QStringLiteral("SET NOCOUNT ON"));
        }
        if (!QFile::rename(temp, file)) {
            err() << "Não foi possível gravar " << file << ".\n";
            return 1;
        }
        for (const QString &f : {temp + QStringLiteral("-wal"), temp + QStringLiteral("-shm")})
            QFile::remove(f);
    } catch (const db::ScriptError &e) {
        err() << e.message() << "\n";
        for (const QString &f : {temp, temp + QStringLiteral("-wal"), temp + QStringLiteral("-shm")})
            QFile::remove(f);
        return 1;
    } catch (const tsql::Error &e) {
        err() << e.message() << "\n";
        for (const QString &f : {temp, temp + QStringLiteral("-wal"), temp + QStringLiteral("-shm")})
            QFile::remove(f);
        return 1;
    }
    out() << "Banco de dados " << file << " criado.\n";
    return 0;
}

int exec(const Options &o)
{
    if (o.positional.size() != 3)
        return usage();
    const QString file = o.positional[1];
    const QString script = o.positional[2];
    QString text;
    if (script == QLatin1String("-")) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            err() << "Não foi possível ler a entrada padrão.\n";
            return 1;
        }
        text = QString::fromUtf8(in.readAll());
    } else {
        QFile in(script);
        if (!in.open(QIODevice::ReadOnly)) {
            err() << "Não foi possível ler o script " << script << ".\n";
            return 1;
        }
        text = QString::fromUtf8(in.readAll());
    }
    QString login = o.login.isEmpty() ? env("VALTRIX_DB_LOGIN") : o.login;
    QString senha = o.senha.isEmpty() ? env("VALTRIX_DB_SENHA") : o.senha;
    if (login.isEmpty() && senha.isEmpty()) {
        login = QLatin1String(kDemoLogin);
        senha = QLatin1String(kDemoPassword);
    }
    std::unique_ptr<tsql::Session> session;
    try {
        session = tsql::Session::open(file, login, senha);
    } catch (const tsql::Error &e) {
        printError(e, 0);
        return 1;
    }
    for (const db::ScriptBatch &b : db::ScriptRunner::splitBatches(text)) {
        for (int r = 0; r < b.repeat; ++r) {
            try {
                printResult(session->execute(b.text));
            } catch (const tsql::Error &e) {
                printError(e, b.firstLine - 1);
                return 1;
            }
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    QString error;
    if (!parse(app.arguments().mid(1), &o, &error)) {
        err() << error << "\n";
        return usage();
    }
    if (o.positional.isEmpty())
        return usage();
    const QString command = o.positional[0];
    try {
        if (command == QLatin1String("create"))
            return create(o);
        if (command == QLatin1String("exec"))
            return exec(o);
    } catch (const std::exception &e) {
        err() << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    err() << "Comando desconhecido: " << command << "\n";
    return usage();
}
