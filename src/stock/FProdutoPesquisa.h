#pragma once
// The product search window: the search window of every module plus the check box that searches any
// part of the name instead of its start, remembered per workstation.

#include "framework/FModeloPesquisa.h"

class QCheckBox;
class TDmProduto;

class TFrmProdutoPesquisa : public T_FrmModeloPesquisa
{
    Q_OBJECT

public:
    // ORBE.INI, section Generico: 1 checked, 0 not.
    static const QString ChaveNomeParcial;

    // `dono` is the product module the window serves.
    Q_INVOKABLE explicit TFrmProdutoPesquisa(QObject *dono);
    ~TFrmProdutoPesquisa() override;

    QCheckBox *chkNomeParcial;

    void Pesquisar() override;

private:
    void nomeParcialClicado();

    TDmProduto *m_produto;
};
