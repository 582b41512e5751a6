#pragma once
// The audit of one record: every change of the rows of the given tables with the given key values,
// with when, what and who, and the selected change's description below. Every register window opens
// it from the "Auditoria" of its toolbar (T_FrmModeloCadastro::AbrirAuditoria).

#include "framework/FModeloCadastro.h"

#include <QStringList>

class QLabel;
class TDmAuditoria;
class T_DmModeloConexao;
class T_FrmModeloCadastroToolbar;

namespace db {
class DataSource;
}
namespace widgets {
class DbGrid;
class DbMemo;
} // namespace widgets

class TFrmAuditoriaTabela : public T_FrmModeloCadastro
{
    Q_OBJECT

public:
    // `conexao` defaults to the program's connection module.
    explicit TFrmAuditoriaTabela(QWidget *parent = nullptr, T_DmModeloConexao *conexao = nullptr);
    ~TFrmAuditoriaTabela() override;

    TDmAuditoria *DmAuditoria;
    QWidget *TabAuditoria;
    T_FrmModeloCadastroToolbar *ToolbarAuditoria;
    db::DataSource *dsAuditoria;
    QLabel *lblOperacoes;
    widgets::DbGrid *grdAuditoria;
    QLabel *lblDescricaoOperacao;
    widgets::DbMemo *memDescricaoOperacao;

    // Caption "Auditoria - " + description; the rows of the record, opened.
    void Preparar(const QString &descricao, const QStringList &tabelas, const QStringList &chaves);
    // Prepares and shows the window modally.
    void Exibir(const QString &descricao, const QStringList &tabelas, const QStringList &chaves);

    // What a register window runs: the window, shown modally over `dono`, then released.
    static void AbrirAuditoria(QWidget *dono, const QString &descricao, const QStringList &tabelas,
                               const QStringList &chaves);
};
