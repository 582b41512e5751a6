#pragma once
// A dialog with "OK" (the default button) and "Cancelar". Subclasses put their controls in
// PanelConteudo and validate in Confirmar() before the dialog closes with OK.

#include "framework/FModelo.h"

class QPushButton;

class T_FrmModeloOKCancel : public T_FrmModelo
{
    Q_OBJECT

public:
    explicit T_FrmModeloOKCancel(QWidget *parent = nullptr);
    ~T_FrmModeloOKCancel() override;

    QWidget *PanelConteudo;
    QPushButton *btnOK;
    QPushButton *btnCancelar;

protected:
    // Runs on "OK"; raise to keep the dialog open.
    virtual void Confirmar() {}
    void showEvent(QShowEvent *event) override;
};
