#pragma once
// The base connection data module: owns the program's one database connection (`Conexao`) and the
// small set of operations every other unit uses to run SQL outside the entity data modules.

#include "Comum/Excecoes.h"
#include "db/Connection.h"

#include <QObject>
#include <QString>
#include <QVariant>

namespace db {
class Command;
class DataSet;
} // namespace db

class T_DmModeloConexao : public QObject
{
    Q_OBJECT

public:
    explicit T_DmModeloConexao(QObject *parent = nullptr);
    ~T_DmModeloConexao() override;

    // The connection every dataset and command of the program is bound to (objectName "Conexao").
    db::Connection *Conexao = nullptr;

    // The default connection module of every data module created without one, or null. The program
    // installs its connection module when it creates it; tests install their own.
    static T_DmModeloConexao *Padrao();
    static void InstalarPadrao(T_DmModeloConexao *conexao);

    // The batch run after every successful open.
    static const QString SqlAposConectar;

    // The OLE DB text of a connection, built in this exact order with the values as they are.
    static QString MontarStringConexao(const QString &servidor, const QString &usuario,
                                       const QString &aplicacao, const QString &bancoDados,
                                       const QString &senha);
    // What the drivers get for that text. Built from the values themselves, never by reading the
    // text back, so no value (a password with ";" in it) can add or replace an attribute.
    static db::ConnectionParams ParametrosConexao(const QString &servidor, const QString &usuario,
                                                  const QString &aplicacao, const QString &bancoDados,
                                                  const QString &senha);

    // Closes the connection, opens it with these settings and runs the after-connect batch; on
    // success remembers the server and the database. Errors of the driver propagate.
    void Conectar(const QString &servidor, const QString &usuario, const QString &aplicacao,
                  const QString &bancoDados, const QString &senha);

    // "Data Source" and "Initial Catalog" of the last successful open.
    const QString &NomeServidor() const { return m_nomeServidor; }
    const QString &NomeBancoDados() const { return m_nomeBancoDados; }

    // First column of the first row. No row: ERegistroNaoEncontrado when required, otherwise an
    // unassigned (invalid) value. A null column gives a valid value that isNull().
    QVariant ConsultarValor(const QString &sql, bool obrigatorio);
    // True when the SQL text yields at least one row.
    bool ExisteRegistro(const QString &sql);

    // Executions inside a transaction: one is begun unless the connection is in one, and only the
    // operation that began it commits. On failure ExecutarDataSet rolls back only its own
    // transaction; ExecutarComando and ExecutarSQL roll back in any case, also the caller's.
    void ExecutarDataSet(db::DataSet &dataSet);
    void ExecutarComando(db::Command &comando);
    void ExecutarSQL(const QString &sql);

    // Rolls back the transaction in progress, if any; a failing rollback is ignored.
    void DesfazerTransacaoPendente();

protected:
    // The session settings of every open: quoted identifiers off, dmy dates, Portuguese, null
    // concatenation, the connection's #TempTable and one call of dbo.SpCliente.
    virtual void AposConectar();

private:
    template <typename Execucao> void executarEmTransacao(Execucao execucao, bool desfazerSempre);
    void inicioExecucao();
    void fimExecucao();

    QString m_nomeServidor;
    QString m_nomeBancoDados;
    int m_cursoresAtivos = 0;
};
