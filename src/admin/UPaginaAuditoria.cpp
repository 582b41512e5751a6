#include "admin/UPaginaAuditoria.h"

#include "db/DataSource.h"
#include "framework/FModeloCadastroToolbar.h"
#include "widgets/DbGrid.h"
#include "widgets/DbMemo.h"

#include <QAction>
#include <QLabel>
#include <QVBoxLayout>

TPaginaAuditoria MontarPaginaAuditoria(QWidget *pagina, QObject *dono, db::DataSet *lista,
                                       const QString &nomeFonte, const QString &legendaLista,
                                       int alturaDescricao, QWidget *filtros)
{
    TPaginaAuditoria p;
    p.toolbar = new T_FrmModeloCadastroToolbar(pagina);
    p.toolbar->setObjectName(QStringLiteral("ToolbarAuditoria"));
    for (QAction *a : {p.toolbar->actDataSetInsert, p.toolbar->actDataSetDelete, p.toolbar->actDataSetEdit,
                       p.toolbar->actDataSetPost, p.toolbar->actDataSetCancel})
        a->setVisible(false);

    p.fonte = new db::DataSource(lista, dono);
    p.fonte->setObjectName(nomeFonte);
    p.fonte->setAutoEdit(false);
    p.lblOperacoes = new QLabel(legendaLista, pagina);
    p.lblOperacoes->setObjectName(QStringLiteral("lblOperacoes"));
    p.grade = new widgets::DbGrid(p.fonte, pagina);
    p.grade->setObjectName(QStringLiteral("grdAuditoria"));
    p.grade->setReadOnly(true);
    p.grade->setRowSelect(true);
    p.lblOperacoes->setBuddy(p.grade);
    p.lblDescricao = new QLabel(QStringLiteral("Descrição da operação"), pagina);
    p.lblDescricao->setObjectName(QStringLiteral("lblDescricaoOperacao"));
    p.descricao = new widgets::DbMemo(p.fonte, QStringLiteral("DescricaoOperacao"), pagina);
    p.descricao->setObjectName(QStringLiteral("memDescricaoOperacao"));
    p.descricao->setDataReadOnly(true);
    p.descricao->setReadOnly(true);
    p.descricao->setFixedHeight(alturaDescricao);

    auto *layout = new QVBoxLayout(pagina);
    layout->addWidget(p.toolbar);
    if (filtros)
        layout->addWidget(filtros);
    layout->addWidget(p.lblOperacoes);
    layout->addWidget(p.grade, 1);
    layout->addWidget(p.lblDescricao);
    layout->addWidget(p.descricao);
    return p;
}
