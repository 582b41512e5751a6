#pragma once
// The page both audit windows show: a toolbar that only looks (no command of it changes the trail),
// the list of changes under its caption and the selected change's description below the list.

#include <QString>

class QLabel;
class QObject;
class QVBoxLayout;
class QWidget;
class T_FrmModeloCadastroToolbar;

namespace db {
class DataSet;
class DataSource;
} // namespace db
namespace widgets {
class DbGrid;
class DbMemo;
} // namespace widgets

struct TPaginaAuditoria
{
    T_FrmModeloCadastroToolbar *toolbar = nullptr;
    db::DataSource *fonte = nullptr;
    QLabel *lblOperacoes = nullptr;
    widgets::DbGrid *grade = nullptr;
    QLabel *lblDescricao = nullptr;
    widgets::DbMemo *descricao = nullptr;
};

// Builds the page on `pagina` over the list `lista` (its data source, named `nomeFonte`, belongs to
// `dono`). `filtros`, when given, stands between the toolbar and the list.
TPaginaAuditoria MontarPaginaAuditoria(QWidget *pagina, QObject *dono, db::DataSet *lista,
                                       const QString &nomeFonte, const QString &legendaLista,
                                       int alturaDescricao, QWidget *filtros = nullptr);
