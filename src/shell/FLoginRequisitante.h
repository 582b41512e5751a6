#pragma once
// The requisitioner login of the requisition module: a customer identifies himself by login and
// password; there is no canteen to choose.

#include "shell/FModeloLogin.h"

class TFrmLoginRequisitante : public T_FrmModeloLogin
{
    Q_OBJECT

public:
    explicit TFrmLoginRequisitante(QWidget *parent = nullptr);

protected:
    void Entrar() override;
};
