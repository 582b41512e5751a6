/*
 * Holds the program's single database connection and runs every ad hoc SQL statement through it.
 * Conectar turns the five login values into driver parameters, opens the connection and runs the
 * session batch, closing it again if that batch fails. The executions wrap their work in
 * executarEmTransacao, which begins and commits a transaction only when none is open. Signals of
 * the connection drive a counter that keeps the wait cursor up while any SQL runs, and a
 * file-level pointer holds the default module that data modules fall back on.
 */
#include "framework/DModeloConexao.h"

#include "db/Command.h"
#include "db/DataSet.h"

#include <QApplication>
#include <QGuiApplication>

const QString T_DmModeloConexao::SqlAposConectar =
    QStringLiteral("SET QUOTED_IDENTIFIER OFF \r\n"
                   "SET DATEFORMAT dmy \r\n"
                   "SET LANGUAGE Portuguese \r\n"
                   "SET CONCAT_NULL_YIELDS_NULL ON \r\n"
                   "CREATE TABLE #TempTable ( IdUsuario INT ) \r\n"
                   "EXEC dbo.SpCliente");

T_DmModeloConexao::T_DmModeloConexao(QObject *parent) : QObject(parent)
{
    Conexao = new db::Connection(this);
    Conexao->setObjectName(QStringLiteral("Conexao"));
    // Every execution the connection starts or finishes moves the wait-cursor counter up or down.
    connect(Conexao, &db::Connection::executionStarted, this, &T_DmModeloConexao::inicioExecucao);
    connect(Conexao, &db::Connection::executionFinished, this, &T_DmModeloConexao::fimExecucao);
}

namespace {

// Not owned: whoever installs a module keeps ownership of it, and the destructor clears this
// pointer when it still names the module being destroyed.
T_DmModeloConexao *g_padrao = nullptr;

} // namespace

T_DmModeloConexao *T_DmModeloConexao::Padrao()
{
    return g_padrao;
}

void T_DmModeloConexao::InstalarPadrao(T_DmModeloConexao *conexao)
{
    g_padrao = conexao;
}

T_DmModeloConexao::~T_DmModeloConexao()
{
    if (g_padrao == this)
        g_padrao = nullptr;
    // Datasets of other modules may still point here: close before the children go.
    Conexao->close();
    // Balances any starts still open, so the last call restores the override cursor instead of
    // leaving the application stuck on the wait pointer.
    while (m_cursoresAtivos > 0)
        fimExecucao();
}

QString T_DmModeloConexao::MontarStringConexao(const QString &servidor, const QString &usuario,
                                               const QString &aplicacao, const QString &bancoDados,
                                               const QString &senha)
{
    return QStringLiteral("Provider=SQLOLEDB.1; Persist Security Info=False; Data Source=") + servidor +
           QStringLiteral(";") + QStringLiteral("User ID=") + usuario + QStringLiteral(";") +
           QStringLiteral("Password=") + senha + QStringLiteral(";") + QStringLiteral("Initial Catalog=") +
           bancoDados + QStringLiteral(";") + QStringLiteral("Application Name=ADO_") + aplicacao +
           QStringLiteral(";") + QStringLiteral("Current Language=Portuguese;") +
           QStringLiteral("Use Procedure for Prepare=1;") + QStringLiteral("Auto Translate=True;");
}

db::ConnectionParams T_DmModeloConexao::ParametrosConexao(const QString &servidor, const QString &usuario,
                                                          const QString &aplicacao, const QString &bancoDados,
                                                          const QString &senha)
{
    db::ConnectionParams p;
    p.server = servidor.trimmed();
    // The server name alone picks the driver: after trimming, a case-insensitive match with the
    // embedded name selects the embedded driver, and any other name selects ODBC.
    p.driver = p.server.compare(db::ConnectionParams::EmbeddedServerName, Qt::CaseInsensitive) == 0
                   ? db::DriverKind::Embedded
                   : db::DriverKind::Odbc;
    p.login = usuario;
    p.password = senha;
    p.database = bancoDados.trimmed();
    p.applicationName = QStringLiteral("ADO_") + aplicacao;
    p.language = QStringLiteral("Portuguese");
    return p;
}

void T_DmModeloConexao::Conectar(const QString &servidor, const QString &usuario, const QString &aplicacao,
                                 const QString &bancoDados, const QString &senha)
{
    // Closing first means a second call replaces the session instead of opening one beside it.
    Conexao->close();
    const db::ConnectionParams p = ParametrosConexao(servidor, usuario, aplicacao, bancoDados, senha);
    Conexao->open(p);
    try {
        AposConectar();
    } catch (...) {
        // A session without its settings and #TempTable would fail later in odd ways.
        Conexao->close();
        throw;
    }
    // Stored as the caller passed them, untrimmed, and only after the batch succeeded, so a failed
    // attempt keeps the previous names.
    m_nomeServidor = servidor;
    m_nomeBancoDados = bancoDados;
}

void T_DmModeloConexao::AposConectar()
{
    Conexao->execute(SqlAposConectar);
}

QVariant T_DmModeloConexao::ConsultarValor(const QString &sql, bool obrigatorio)
{
    // Asks for at most one row, since only the first column of the first row is used.
    const db::ResultSet rs = Conexao->query(sql, {}, 1);
    if (rs.rows.isEmpty() || rs.rows.first().isEmpty()) {
        if (obrigatorio)
            throw ERegistroNaoEncontrado(QStringLiteral("Registro não encontrado"));
        return QVariant();
    }
    const QVariant valor = rs.rows.first().first();
    if (!valor.isValid())
        return QVariant(QMetaType::fromType<std::nullptr_t>(), nullptr);
    return valor;
}

bool T_DmModeloConexao::ExisteRegistro(const QString &sql)
{
    return !Conexao->query(sql, {}, 1).rows.isEmpty();
}

template <typename Execucao>
void T_DmModeloConexao::executarEmTransacao(Execucao execucao, bool desfazerSempre)
{
    // Only the outermost call begins a transaction; inside the caller's transaction this one joins
    // it and does not commit.
    const bool iniciou = !Conexao->inTransaction();
    if (iniciou)
        Conexao->beginTransaction();
    try {
        execucao();
    } catch (...) {
        // The execution may already have ended the transaction, so rollback runs only while one is
        // still open. A failing rollback is swallowed so that the rethrow reports the execution's
        // own error.
        if ((iniciou || desfazerSempre) && Conexao->inTransaction()) {
            // The execution's own error is the one to report.
            try {
                Conexao->rollback();
            } catch (...) {
            }
        }
        throw;
    }
    if (iniciou)
        Conexao->commit();
}

void T_DmModeloConexao::ExecutarDataSet(db::DataSet &dataSet)
{
    // A dataset without a connection is bound to Conexao here; one bound elsewhere keeps its own.
    if (!dataSet.connection())
        dataSet.setConnection(Conexao);
    executarEmTransacao([&dataSet] { dataSet.execute(); }, false);
}

void T_DmModeloConexao::ExecutarComando(db::Command &comando)
{
    if (!comando.connection())
        comando.setConnection(Conexao);
    // true: a failed command rolls back even a transaction the caller began.
    executarEmTransacao([&comando] { comando.execute(); }, true);
}

void T_DmModeloConexao::ExecutarSQL(const QString &sql)
{
    executarEmTransacao([this, &sql] { Conexao->execute(sql); }, true);
}

void T_DmModeloConexao::DesfazerTransacaoPendente()
{
    if (!Conexao->isOpen() || !Conexao->inTransaction())
        return;
    try {
        Conexao->rollback();
    } catch (...) {
    }
}

// The SQL-wait pointer: one override per outermost execution, so nested executions (a procedure
// call that refreshes its parameters first) and failures leave the pointer as it was.
void T_DmModeloConexao::inicioExecucao()
{
    // The cursor is changed only on the first start and only under a QApplication; under a plain
    // QCoreApplication, as in console or test runs, the counter still moves but no cursor is
    // touched.
    if (m_cursoresAtivos++ == 0 && qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void T_DmModeloConexao::fimExecucao()
{
    // Without a matching start the counter stays at zero, so an extra finish can never restore a
    // cursor that was not set.
    if (m_cursoresAtivos == 0)
        return;
    if (--m_cursoresAtivos == 0 && qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
}
