#include "stock/FProdutoPesquisa.h"

#include "Comum/PFuncoes.h"
#include "stock/DProduto.h"
#include "stock/UContextoEstoque.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

const QString TFrmProdutoPesquisa::ChaveNomeParcial = QStringLiteral("FrmProdutoPesquisa_chkNomeParcial");

TFrmProdutoPesquisa::TFrmProdutoPesquisa(QObject *dono)
    : T_FrmModeloPesquisa(dono), m_produto(qobject_cast<TDmProduto *>(dono))
{
    setObjectName(QStringLiteral("FrmProdutoPesquisa"));
    resize(720, 420);
    chkNomeParcial =
        new QCheckBox(QStringLiteral("Pesquisar qualquer trecho do nome do produto"), TabSheetPesquisar);
    chkNomeParcial->setObjectName(QStringLiteral("chkNomeParcial"));
    chkNomeParcial->setChecked(LerIniInteiro(QStringLiteral("Generico"), ChaveNomeParcial, 0) == 1);
    if (auto *pagina = qobject_cast<QBoxLayout *>(TabSheetPesquisar->layout()))
        pagina->insertWidget(2, chkNomeParcial);
    connect(chkNomeParcial, &QCheckBox::clicked, this, &TFrmProdutoPesquisa::nomeParcialClicado);

    // A requisitioner finds materials but never registers one from here.
    if (ContextoEstoque::Modulo() == QLatin1String("req"))
        btnInserir->setVisible(false);
}

TFrmProdutoPesquisa::~TFrmProdutoPesquisa() = default;

void TFrmProdutoPesquisa::Pesquisar()
{
    if (m_produto)
        m_produto->PesquisarQualquerTrecho = chkNomeParcial->isChecked();
    T_FrmModeloPesquisa::Pesquisar();
}

void TFrmProdutoPesquisa::nomeParcialClicado()
{
    GravarIniInteiro(QStringLiteral("Generico"), ChaveNomeParcial, chkNomeParcial->isChecked() ? 1 : 0);
    if (!edtPesquisa->text().isEmpty())
        Pesquisar();
    else
        edtPesquisa->setFocus();
}
