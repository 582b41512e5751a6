#pragma once
// The customer search window: the generic search plus two switches under the text box, "any part of
// the name" and "active customers only", remembered per workstation in ORBE.INI.

#include "framework/FModeloPesquisa.h"

class QCheckBox;

class TFrmClientePesquisa : public T_FrmModeloPesquisa
{
    Q_OBJECT

public:
    static const QString ChaveNomeParcial;
    static const QString ChaveApenasAtivos;

    Q_INVOKABLE explicit TFrmClientePesquisa(QObject *dono);

    QCheckBox *chkNomeParcial;
    QCheckBox *chkApenasClienteAtivo;

    void Pesquisar() override;

private:
    void nomeParcialClicado();
    void apenasAtivosClicado();
};
