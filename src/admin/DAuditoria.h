#pragma once
// The audit trail (TbAuditoria): the rows of one record, read through VwAuditoria; the search over
// every row with a readable description of the changed record, read through VwAuditoriaDescricao
// (at most 500 rows); the choice lists of that search; and the rows the program writes itself.
//
// Most rows are written by the server's triggers; the client writes only the balance changes it
// makes (RegistrarAuditoria).

#include "framework/DModeloDataset.h"

#include <QDate>
#include <QStringList>

class TDmAuditoria : public T_DmModeloDataset
{
    Q_OBJECT

public:
    // Search rows fetched at most.
    static constexpr int LimitePesquisa = 500;
    // Key values compared by the audit of one record.
    static constexpr int MaximoChaves = 5;

    explicit TDmAuditoria(QObject *parent = nullptr, T_DmModeloConexao *conexao = nullptr);

    // dts: the audit rows of one record (filtered by FiltrarAuditoriaDoRegistro).
    // The search rows (filtered by FiltrarPesquisaAuditoria).
    db::DataSet *dtsAuditoriaDescricao = nullptr;
    // The tables that have audit rows, and the operators who made them (IdUsuario 0: nobody).
    db::DataSet *dtsTabela = nullptr;
    db::DataSet *dtsUsuario = nullptr;
    // The insert of RegistrarAuditoria.
    db::Command *cmdInsertAuditoria = nullptr;

    // The rows of those tables whose first key values are these (at most five are compared).
    void FiltrarAuditoriaDoRegistro(const QStringList &tabelas, const QStringList &chaves);
    // Only the filters that are on take part; the caller opens dtsAuditoriaDescricao.
    void FiltrarPesquisaAuditoria(bool porPeriodo, const QDate &inicio, const QDate &fim, bool porTabela,
                                  const QString &tabela, bool porUsuario, int idUsuario, bool porTexto,
                                  const QString &texto);

    // Writes one row with the logged-in operator; an error of the insert propagates.
    void Registrar(const QString &tabela, const QString &operacao, const QString &valorChave,
                   const QString &descricao);

    // "Inserção", "Alteração", "Exclusão" for I, U, D; empty otherwise.
    static QString DescricaoOperacao(const QString &operacao);
    // Who made a change: nobody (a change outside the program), an operator that no longer exists, or
    // the operator's login.
    static QString DescricaoUsuario(const QVariant &idUsuario, const QVariant &login);
};

// Writes an audit row with a short-lived TDmAuditoria (on the program's connection unless given).
void RegistrarAuditoria(const QString &tabela, const QString &operacao, const QString &valorChave,
                        const QString &descricao, T_DmModeloConexao *conexao = nullptr);
