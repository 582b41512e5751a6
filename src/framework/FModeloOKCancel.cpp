/*
 * A plain OK/Cancel dialog whose content panel takes the stretch above a right-aligned button row.
 * "OK" calls the virtual Confirmar and then closes with Accepted, and each show recentres the
 * window.
 */
#include "framework/FModeloOKCancel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

T_FrmModeloOKCancel::T_FrmModeloOKCancel(QWidget *parent) : T_FrmModelo(parent)
{
    setObjectName(QStringLiteral("_FrmModeloOKCancel"));
    PersistirPosicao = false;
    PanelConteudo = new QWidget(this);
    PanelConteudo->setObjectName(QStringLiteral("PanelConteudo"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnOK);
    botoes->addWidget(btnCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PanelConteudo, 1);
    layout->addLayout(botoes);
    // accept is reached only if Confirmar returns normally, so a subclass that raises keeps the
    // dialog open.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        Confirmar();
        accept();
    });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

T_FrmModeloOKCancel::~T_FrmModeloOKCancel() = default;

void T_FrmModeloOKCancel::showEvent(QShowEvent *event)
{
    // Centred on the window that opened it, or on the screen.
    const QRect area = parentWidget() ? parentWidget()->window()->frameGeometry()
                                      : (screen() ? screen()->availableGeometry() : QRect());
    // With no opener and no screen the area is invalid and the position is left alone.
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
    T_FrmModelo::showEvent(event);
}
