#include "sales/FLancamentoConsumoDetalheModelo.h"

#include "db/DataSource.h"
#include "framework/DImagem.h"
#include "sales/DLancamentoConsumo.h"
#include "sales/DLancamentoConsumoItem.h"
#include "widgets/Controles.h"
#include "widgets/DbEdit.h"
#include "widgets/DbGrid.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

TFrmLancamentoConsumoDetalheModelo::TFrmLancamentoConsumoDetalheModelo(TDmLancamentoConsumo *lancamento,
                                                                       QWidget *parent)
    : T_FrmModelo(parent)
{
    setObjectName(QStringLiteral("FrmLancamentoConsumoDetalheModelo"));
    setWindowTitle(QStringLiteral("Detalhes da venda"));
    resize(760, 480);
    db::DataSet *venda = lancamento->dts;
    dsLancamento = new db::DataSource(venda, this);
    DmLancamentoConsumoItem = new TDmLancamentoConsumoItem(this, lancamento->Conexao());
    dsItens = new db::DataSource(DmLancamentoConsumoItem->dts, this);

    actFechar = new QAction(QStringLiteral("F6-Fechar"), this);
    actFechar->setObjectName(QStringLiteral("actFechar"));
    if (TDmImagem *imagens = TDmImagem::instancia())
        actFechar->setIcon(imagens->imlCadastro->icone(TDmImagem::imgCancelar));
    connect(actFechar, &QAction::triggered, this, &QDialog::accept);
    btnFechar = new QToolButton(this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->setDefaultAction(actFechar);
    btnFechar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btnFechar->setAutoRaise(true);
    btnFechar->setIconSize(QSize(24, 24));

    auto *dados = new QGroupBox(this);
    dados->setObjectName(QStringLiteral("GroupBoxVenda"));
    auto *g = new QGridLayout(dados);
    auto campo = [&](const char *nome, const QString &rotulo, const QString &campoVenda, int linha,
                     int coluna, int largura = 1) {
        auto *e = new widgets::DbEdit(dsLancamento, campoVenda, dados);
        e->setObjectName(QString::fromLatin1(nome));
        e->setDataReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        auto *l = new QLabel(rotulo, dados);
        l->setBuddy(e);
        g->addWidget(l, linha, coluna, 1, largura);
        g->addWidget(e, linha + 1, coluna, 1, largura);
        return e;
    };
    edtNomeCantina = campo("edtNomeCantina", QStringLiteral("Estoque"), QStringLiteral("NomeCantina"), 0, 0);
    edtNomeUsuario = campo("edtNomeUsuario", QStringLiteral("Usuário"), QStringLiteral("NomeUsuario"), 0, 1);
    edtDataHoraConsumo =
        campo("edtDataHoraConsumo", QStringLiteral("Data e hora"), QStringLiteral("DataHoraConsumo"), 0, 2);
    edtContaDescricao =
        campo("edtContaDescricao", QStringLiteral("Conta"), QStringLiteral("ContaDescricao"), 2, 0, 2);
    edtNumeroCartaoUtilizado = campo("edtNumeroCartaoUtilizado", QStringLiteral("Número do cartão"),
                                     QStringLiteral("NumeroCartaoUtilizado"), 2, 2);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);

    grdItens = new widgets::DbGrid(dsItens, this);
    grdItens->setObjectName(QStringLiteral("grdItens"));
    grdItens->setReadOnly(true);
    grdItens->setRowSelect(true);
    grdItens->setColumns({{QStringLiteral("CodigoProduto"), QString(), 80},
                          {QStringLiteral("NomeProduto"), QString(), 240},
                          {QStringLiteral("DescricaoUnidade"), QString(), 110},
                          {QStringLiteral("Quantidade"), QStringLiteral("Qtde."), 80},
                          {QStringLiteral("PrecoUnitario"), QStringLiteral("Preço"), 80},
                          {QStringLiteral("_ValorTotal"), QString(), 90}});

    auto *totais = new QGridLayout;
    lblQuantidadeItens = new QLabel(this);
    lblQuantidadeItens->setObjectName(QStringLiteral("lblQuantidadeItens"));
    totais->addWidget(lblQuantidadeItens, 1, 0);
    totais->setColumnStretch(0, 1);
    auto total = [&](const char *nome, const QString &rotulo, const QString &campoVenda, int coluna) {
        auto *e = new widgets::DbEdit(dsLancamento, campoVenda, this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setDataReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight);
        e->setFixedWidth(130);
        auto *l = new QLabel(rotulo, this);
        l->setBuddy(e);
        totais->addWidget(l, 0, coluna);
        totais->addWidget(e, 1, coluna);
        return std::make_pair(l, e);
    };
    std::tie(lblValorTotal, edtValorTotal) =
        total("edtValorTotal", QStringLiteral("Valor total"), QStringLiteral("ValorTotal"), 1);
    std::tie(lblValorDesconto, edtValorDesconto) =
        total("edtValorDesconto", QStringLiteral("Valor desconto"), QStringLiteral("ValorDesconto"), 2);
    edtTotalGeral =
        total("edtTotalGeral", QStringLiteral("Total geral"), QStringLiteral("_TotalGeral"), 3).second;

    auto *barra = new QHBoxLayout;
    barra->addWidget(btnFechar);
    barra->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(barra);
    layout->addWidget(dados);
    layout->addWidget(grdItens, 1);
    layout->addLayout(totais);

    const int id = venda->isActive() && !venda->isEmpty()
                       ? venda->fieldByName(QStringLiteral("IdLancamentoConsumo"))->asInteger()
                       : 0;
    DmLancamentoConsumoItem->FiltrarPorLancamento(id);
    DmLancamentoConsumoItem->dts->open();
    const bool comDesconto = venda->isActive() && !venda->isEmpty() &&
                             venda->fieldByName(QStringLiteral("ValorDesconto"))->asMoney() > Money();
    for (QWidget *w : {static_cast<QWidget *>(lblValorTotal), static_cast<QWidget *>(edtValorTotal),
                       static_cast<QWidget *>(lblValorDesconto), static_cast<QWidget *>(edtValorDesconto)})
        w->setVisible(comDesconto);
    const int itens = DmLancamentoConsumoItem->QuantidadeLinhas();
    lblQuantidadeItens->setText(QString::number(itens) + QStringLiteral(" ite") +
                                (itens < 2 ? QStringLiteral("m") : QStringLiteral("ns")));
    AjustarColunasGrade(grdItens);
}

TFrmLancamentoConsumoDetalheModelo::~TFrmLancamentoConsumoDetalheModelo() = default;

bool TFrmLancamentoConsumoDetalheModelo::TeclaPressionada(QKeyEvent *evento)
{
    if (evento->key() == Qt::Key_F6) {
        actFechar->trigger();
        return true;
    }
    return T_FrmModelo::TeclaPressionada(evento);
}

void TFrmLancamentoConsumoDetalheModelo::resizeEvent(QResizeEvent *event)
{
    T_FrmModelo::resizeEvent(event);
    grdItens->resetColumnWidths();
    AjustarColunasGrade(grdItens);
}
