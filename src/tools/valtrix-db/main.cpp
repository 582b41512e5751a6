// valtrix-db: creates embedded databases from database/, installs the same scripts on a SQL Server
// through ODBC, runs T-SQL scripts and writes the program's connection entries.

#include "Comum/DataPacket.h"
#include "Comum/PFuncoes.h"
#include "db/Connection.h"
#include "db/ConnectionBatchExecutor.h"
#include "db/DatabaseError.h"
#include "db/EmbeddedBatchExecutor.h"
#include "db/ScriptRunner.h"
#include "platform/AppContext.h"
#include "tsql/Engine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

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
             "  valtrix-db create ARQUIVO [--login L --senha S] [--local NOME] [--administrador LOGIN]\n"
             "                    [--senha-administrador S] [--senha-requisitante C] [--senha-suporte S]\n"
             "                    [--database-dir PASTA]\n"
             "  valtrix-db create ARQUIVO --demo [--tamanho N] [--login L --senha S]\n"
             "                    [--database-dir PASTA]\n"
             "  valtrix-db exec ARQUIVO SCRIPT|- [--login L --senha S]\n"
             "  valtrix-db durabilidade ARQUIVO [total|rapida] [--login L --senha S]\n"
             "  valtrix-db install --servidor S [--porta P] --banco B --login L [--senha S] [--demo]\n"
             "                     [--local NOME] [--administrador LOGIN] [--senha-administrador S]\n"
             "                     [--senha-requisitante C] [--senha-suporte S] [--database-dir PASTA]\n"
             "  valtrix-db install --odbc TEXTO [...]\n"
             "  valtrix-db conexao ARQUIVO [--login L --senha S] [--arquivo CONEXAO_XML]\n"
             "  valtrix-db conexao --servidor S [--porta P] --banco B --login L --senha S [--arquivo ...]\n"
             "\n"
             "Sem --demo, a instalação cria o primeiro local de estoque e o primeiro administrador do\n"
             "sistema. Informe-os com --local, --administrador e --senha-administrador; o que faltar é\n"
             "perguntado no terminal.\n"
             "Durabilidade total (o padrão): cada COMMIT está no disco quando termina. Rápida: grava mais\n"
             "depressa, mas uma queda de energia pode desfazer as últimas transações confirmadas.\n"
             "O login e a senha do banco também podem vir de VALTRIX_DB_LOGIN e VALTRIX_DB_SENHA. Sem\n"
             "eles, o install pede a senha no terminal.\n";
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
    QString local, administrador, senhaAdministrador;
    QString servidor, porta, banco, odbc, arquivo, tamanho;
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
        } else if (a == QLatin1String("--local")) {
            if (!value(&o->local))
                return false;
        } else if (a == QLatin1String("--administrador")) {
            if (!value(&o->administrador))
                return false;
        } else if (a == QLatin1String("--senha-administrador")) {
            if (!value(&o->senhaAdministrador))
                return false;
        } else if (a == QLatin1String("--database-dir")) {
            if (!value(&o->databaseDir))
                return false;
        } else if (a == QLatin1String("--servidor")) {
            if (!value(&o->servidor))
                return false;
        } else if (a == QLatin1String("--porta")) {
            if (!value(&o->porta))
                return false;
        } else if (a == QLatin1String("--banco")) {
            if (!value(&o->banco))
                return false;
        } else if (a == QLatin1String("--odbc")) {
            if (!value(&o->odbc))
                return false;
        } else if (a == QLatin1String("--arquivo")) {
            if (!value(&o->arquivo))
                return false;
        } else if (a == QLatin1String("--tamanho")) {
            if (!value(&o->tamanho))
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

// Asks for a password on the terminal without showing it; empty when there is no terminal.
QString askPassword(const QString &prompt)
{
#ifdef Q_OS_UNIX
    if (!isatty(STDIN_FILENO))
        return {};
    err() << prompt;
    err().flush();
    termios before{};
    tcgetattr(STDIN_FILENO, &before);
    termios quiet = before;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, stdin) != nullptr;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
    err() << "\n";
    err().flush();
    QString text = read ? QString::fromLocal8Bit(line) : QString();
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
#else
    Q_UNUSED(prompt);
    return {};
#endif
}

// Asks for a line on the terminal; empty when there is no terminal.
QString askLine(const QString &prompt)
{
#ifdef Q_OS_UNIX
    if (!isatty(STDIN_FILENO))
        return {};
    err() << prompt;
    err().flush();
    char line[256] = {};
    QString text = std::fgets(line, sizeof line, stdin) ? QString::fromLocal8Bit(line) : QString();
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text.trimmed();
#else
    Q_UNUSED(prompt);
    return {};
#endif
}

// The first stock place and the first administrator of an installation without the demo: from the
// options or asked on the terminal. False with the reason.
bool firstPlaceAndAdministrator(const Options &o, QVector<QPair<QString, QString>> *settings, QString *error)
{
    if (o.demo) {
        if (!o.local.isEmpty() || !o.administrador.isEmpty() || !o.senhaAdministrador.isEmpty()) {
            *error = QStringLiteral("A demonstração traz os seus locais e operadores: não use --local, "
                                    "--administrador nem --senha-administrador com --demo.");
            return false;
        }
        return true;
    }
    const QString local = o.local.isEmpty() ? askLine(QStringLiteral("Nome do primeiro local de estoque: "))
                                            : o.local.trimmed();
    if (local.isEmpty()) {
        *error = QStringLiteral("Informe o nome do primeiro local de estoque com --local.");
        return false;
    }
    if (local.size() > 50) {
        *error = QStringLiteral("O nome do local de estoque tem no máximo 50 caracteres.");
        return false;
    }
    const QString login = (o.administrador.isEmpty() ? askLine(QStringLiteral("Login do administrador: "))
                                                     : o.administrador.trimmed())
                              .toLower();
    if (login.isEmpty()) {
        *error = QStringLiteral("Informe o login do primeiro administrador com --administrador.");
        return false;
    }
    if (login.size() > 50 || login.contains(QLatin1Char(' '))) {
        *error = QStringLiteral("O login do administrador tem no máximo 50 caracteres, sem espaços.");
        return false;
    }
    if (login == QLatin1String("requisitante") || login == QLatin1String("suporte")) {
        *error = QStringLiteral("O login %1 é reservado pelo sistema; escolha outro para o administrador.")
                     .arg(login);
        return false;
    }
    QString senha = o.senhaAdministrador;
    if (senha.isEmpty()) {
        senha = askPassword(QStringLiteral("Senha de %1: ").arg(login));
        if (!senha.isEmpty() && askPassword(QStringLiteral("Repita a senha: ")) != senha) {
            *error = QStringLiteral("As senhas digitadas não conferem.");
            return false;
        }
    }
    if (senha.isEmpty()) {
        *error = QStringLiteral("Informe a senha do administrador com --senha-administrador.");
        return false;
    }
    if (senha.size() > 10) {
        *error = QStringLiteral("A senha do administrador tem no máximo 10 caracteres.");
        return false;
    }
    settings->append({QStringLiteral("NomeLocal"), local});
    settings->append({QStringLiteral("LoginAdministrador"), login});
    // The administrator is operator 3 (1 is the requisitioner, 2 the support user).
    settings->append({QStringLiteral("SenhaAdministrador"), Codificar(senha, QStringLiteral("3"), 10)});
    return true;
}

// The installation settings the seed reads (see database/README.md); false with the reason.
bool installSettings(const Options &o, QVector<QPair<QString, QString>> *settings, QString *error)
{
    QString requisitante =
        o.senhaRequisitante.isEmpty() ? env("VALTRIX_SENHA_REQUISITANTE") : o.senhaRequisitante;
    if (requisitante.isEmpty())
        requisitante = QLatin1String(kDefaultRequisitionerPassword);
    if (requisitante.size() > 10) {
        *error = QStringLiteral("A senha do requisitante tem no máximo 10 caracteres.");
        return false;
    }
    if (o.senhaSuporte.size() > 10) {
        *error = QStringLiteral("A senha do suporte tem no máximo 10 caracteres.");
        return false;
    }
    settings->append({QStringLiteral("SenhaRequisitante"), Codificar(requisitante, QStringLiteral("1"), 10)});
    if (!o.tamanho.isEmpty()) {
        // The demo school at full size: this many customers with their accounts and movements.
        bool ok = false;
        const int tamanho = o.tamanho.toInt(&ok);
        if (!ok || tamanho < 1 || tamanho > 1000000) {
            *error = QStringLiteral("O tamanho da escola vai de 1 a 1000000 clientes: %1").arg(o.tamanho);
            return false;
        }
        if (!o.demo) {
            *error = QStringLiteral("A opção --tamanho vale só com --demo.");
            return false;
        }
        settings->append({QStringLiteral("Tamanho"), QString::number(tamanho)});
    }
    if (!o.senhaSuporte.isEmpty())
        settings->append(
            {QStringLiteral("SenhaSuporte"), Codificar(o.senhaSuporte, QStringLiteral("2"), 10)});
    return firstPlaceAndAdministrator(o, settings, error);
}

QString databaseDir(const Options &o)
{
    QString dir = o.databaseDir.isEmpty() ? env("VALTRIX_DATABASE_DIR") : o.databaseDir;
    return dir.isEmpty() ? QStringLiteral(VALTRIX_DATABASE_DIR) : dir;
}

// The server as the odbc driver takes it: "host" or "host,port".
bool serverAddress(const Options &o, QString *server, QString *error)
{
    *server = o.servidor.trimmed();
    if (o.porta.isEmpty())
        return true;
    bool ok = false;
    const int port = o.porta.toInt(&ok);
    if (!ok || port <= 0 || port > 65535) {
        *error = QStringLiteral("Porta do servidor inválida: %1").arg(o.porta);
        return false;
    }
    if (server->contains(QLatin1Char(','))) {
        *error =
            QStringLiteral("Informe a porta no servidor (\"endereço,porta\") ou em --porta, não nos dois.");
        return false;
    }
    *server += QLatin1Char(',') + QString::number(port);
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
    if (QFileInfo::exists(file)) {
        err() << "O arquivo " << file << " já existe.\n";
        return 1;
    }
    QVector<QPair<QString, QString>> settings;
    QString error;
    if (!installSettings(o, &settings, &error)) {
        err() << error << "\n";
        return 2;
    }
    const QString dir = databaseDir(o);
    // Build into a temporary file and move it into place only when every script ran.
    const QString temp = file + QStringLiteral(".criando");
    for (const QString &f : {temp, temp + QStringLiteral("-wal"), temp + QStringLiteral("-shm")})
        QFile::remove(f);
    try {
        {
            auto session = tsql::Session::create(temp, login, senha);
            db::EmbeddedBatchExecutor executor(*session);
            db::ScriptRunner runner(executor);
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

// Installs database/ on an existing database of a SQL Server, through the odbc driver. Everything
// runs in one transaction: the first failing batch stops the installation and undoes it.
int install(const Options &o)
{
    if (o.positional.size() != 1)
        return usage();
    db::ConnectionParams params;
    params.driver = db::DriverKind::Odbc;
    params.applicationName = QStringLiteral("valtrix-db");
    QString target;
    if (!o.odbc.isEmpty()) {
        if (!o.servidor.isEmpty() || !o.porta.isEmpty() || !o.banco.isEmpty()) {
            err() << "Use --odbc ou --servidor e --banco, não os dois.\n";
            return 2;
        }
        // The text goes to the driver as it stands (it may hold the password: never shown).
        params.odbcConnectionString = o.odbc;
        target = QStringLiteral("na conexão ODBC informada");
    } else {
        if (o.servidor.trimmed().isEmpty() || o.banco.trimmed().isEmpty()) {
            err() << "Informe o servidor e o banco com --servidor e --banco.\n";
            return 2;
        }
        if (o.servidor.trimmed().compare(db::ConnectionParams::EmbeddedServerName, Qt::CaseInsensitive) ==
            0) {
            err() << "Para um banco embutido use valtrix-db create.\n";
            return 2;
        }
        QString error;
        if (!serverAddress(o, &params.server, &error)) {
            err() << error << "\n";
            return 2;
        }
        params.database = o.banco.trimmed();
        params.login = o.login.isEmpty() ? env("VALTRIX_DB_LOGIN") : o.login;
        if (params.login.isEmpty()) {
            err() << "Informe o login do servidor com --login.\n";
            return 2;
        }
        params.password = o.senha.isEmpty() ? env("VALTRIX_DB_SENHA") : o.senha;
        if (params.password.isEmpty())
            params.password = askPassword(QStringLiteral("Senha de %1: ").arg(params.login));
        if (params.password.isEmpty()) {
            err() << "Informe a senha do servidor em VALTRIX_DB_SENHA, com --senha ou no terminal.\n";
            return 2;
        }
        target = QStringLiteral("no banco %1 do servidor %2").arg(params.database, params.server);
    }
    QVector<QPair<QString, QString>> settings;
    QString error;
    if (!installSettings(o, &settings, &error)) {
        err() << error << "\n";
        return 2;
    }
    const QString dir = databaseDir(o);

    db::Connection connection;
    try {
        connection.open(params);
    } catch (const db::DatabaseError &e) {
        err() << "Não foi possível conectar ao servidor: " << e.message() << "\n";
        if (!e.driverMessage().isEmpty() && e.driverMessage() != e.message())
            err() << e.driverMessage() << "\n";
        return 1;
    }
    try {
        db::ConnectionBatchExecutor executor(connection);
        db::ScriptRunner runner(executor);
        runner.setSettings(settings);
        runner.install(dir, o.demo);
    } catch (const db::ScriptError &e) {
        err() << e.message() << "\n"
              << "A instalação foi desfeita.\n";
        return 1;
    } catch (const db::DatabaseError &e) {
        err() << e.message() << "\n"
              << "A instalação foi desfeita.\n";
        return 1;
    }
    out() << "Scripts de " << dir << " instalados " << target << ".\n";
    return 0;
}

// Writes (or replaces) the program's connection entry in Conexao.xml and makes it the one in use.
// The program folder is the folder of that file: it holds the ORBE.INI whose key enciphers the
// password, and an embedded database inside it is named relative to it, as the program reads it.
int conexao(const Options &o)
{
    const QString arquivo = o.arquivo.isEmpty()
                                ? QCoreApplication::applicationDirPath() + QStringLiteral("/Conexao.xml")
                                : QFileInfo(o.arquivo).absoluteFilePath();
    const QString pasta = QFileInfo(arquivo).absolutePath();
    if (!QFileInfo(pasta).isDir()) {
        err() << "A pasta " << pasta << " não existe.\n";
        return 1;
    }
    const bool embedded = o.servidor.isEmpty();
    QString login = o.login.isEmpty() ? env("VALTRIX_DB_LOGIN") : o.login;
    QString senha = o.senha.isEmpty() ? env("VALTRIX_DB_SENHA") : o.senha;
    if (embedded && login.isEmpty() && senha.isEmpty()) {
        login = QLatin1String(kDemoLogin);
        senha = QLatin1String(kDemoPassword);
    }
    if (login.isEmpty() || senha.isEmpty()) {
        err() << "Informe o login e a senha do banco com --login e --senha.\n";
        return 2;
    }
    if (login.size() > 20) {
        err() << "O login tem no máximo 20 caracteres.\n";
        return 1;
    }
    if (senha.size() > 10) {
        err() << "A senha deve conter apenas 10 caracteres.\n";
        return 1;
    }

    QString servidor, banco;
    if (embedded) {
        if (o.positional.size() != 2 || !o.banco.isEmpty() || !o.porta.isEmpty())
            return usage();
        const QFileInfo file(o.positional[1]);
        if (!file.isFile()) {
            err() << "O banco de dados " << o.positional[1] << " não existe.\n";
            return 1;
        }
        // The program would fail at its start: check the database and its login now.
        try {
            tsql::Session::open(file.absoluteFilePath(), login, senha);
        } catch (const tsql::Error &e) {
            err() << "Não foi possível abrir o banco de dados " << o.positional[1] << ": " << e.message()
                  << "\n";
            return 1;
        }
        servidor = db::ConnectionParams::EmbeddedServerName;
        const QString relative = QDir(pasta).relativeFilePath(file.absoluteFilePath());
        banco = relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative)
                    ? file.absoluteFilePath()
                    : relative;
    } else {
        if (o.positional.size() != 1 || o.banco.trimmed().isEmpty())
            return usage();
        QString error;
        if (!serverAddress(o, &servidor, &error)) {
            err() << error << "\n";
            return 2;
        }
        banco = o.banco.trimmed();
    }
    // The file keeps 40 characters of each: a longer name would point at something else.
    if (servidor.size() > 40) {
        err() << "O nome do servidor tem no máximo 40 caracteres: " << servidor << "\n";
        return 1;
    }
    if (banco.size() > 40) {
        err() << "O nome do banco de dados tem no máximo 40 caracteres: " << banco << "\n"
              << (embedded ? "Ponha o arquivo na pasta do programa.\n" : "");
        return 1;
    }

    platform::AppContext::setProgramFolder(pasta + QLatin1Char('/'));
    int id = 0;
    try {
        id = ArquivoConexao::gravarConexao(arquivo, servidor, banco, login, senha, true);
    } catch (const Exception &e) {
        err() << e.message() << "\n";
        return 1;
    }
    out() << "Conexão " << id << " gravada em " << arquivo << ": servidor " << servidor << ", banco " << banco
          << ".\n";
    return 0;
}

// The login of exec and durabilidade: options, then the environment, then the demo's.
void loginEmbutido(const Options &o, QString *login, QString *senha)
{
    *login = o.login.isEmpty() ? env("VALTRIX_DB_LOGIN") : o.login;
    *senha = o.senha.isEmpty() ? env("VALTRIX_DB_SENHA") : o.senha;
    if (login->isEmpty() && senha->isEmpty()) {
        *login = QLatin1String(kDemoLogin);
        *senha = QLatin1String(kDemoPassword);
    }
}

// Shows or changes when a COMMIT of an embedded database reaches the disk.
int durabilidade(const Options &o)
{
    if (o.positional.size() < 2 || o.positional.size() > 3)
        return usage();
    const QString file = o.positional[1];
    QString login, senha;
    loginEmbutido(o, &login, &senha);
    std::unique_ptr<tsql::Session> session;
    try {
        session = tsql::Session::open(file, login, senha);
        if (o.positional.size() == 3) {
            const QString escolha = o.positional[2].toLower();
            if (escolha == QLatin1String("total"))
                session->storeDurability(tsql::Durability::Full);
            else if (escolha == QLatin1String("rapida") || escolha == QStringLiteral("rápida"))
                session->storeDurability(tsql::Durability::Fast);
            else {
                err() << "Durabilidade desconhecida: " << o.positional[2] << ". Use total ou rapida.\n";
                return 2;
            }
        }
    } catch (const tsql::Error &e) {
        printError(e, 0);
        return 1;
    }
    out() << "Durabilidade de " << file << ": "
          << (session->durability() == tsql::Durability::Full
                  ? "total (cada COMMIT está no disco quando termina).\n"
                  : "rápida (uma queda de energia pode desfazer as últimas transações confirmadas).\n");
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
    QString login, senha;
    loginEmbutido(o, &login, &senha);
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
        if (command == QLatin1String("durabilidade"))
            return durabilidade(o);
        if (command == QLatin1String("install"))
            return install(o);
        if (command == QLatin1String("conexao"))
            return conexao(o);
    } catch (const std::exception &e) {
        err() << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    err() << "Comando desconhecido: " << command << "\n";
    return usage();
}
