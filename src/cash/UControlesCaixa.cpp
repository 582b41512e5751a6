/*
 * Switches a box between read-only and typing. Only line edits, spin boxes and plain text edits
 * get the read-only flag; any other widget gets just the colour and focus change.
 */
#include "cash/UControlesCaixa.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>

void DefinirSomenteLeitura(QWidget *caixa, bool somenteLeitura)
{
    if (auto *e = qobject_cast<QLineEdit *>(caixa))
        e->setReadOnly(somenteLeitura);
    else if (auto *s = qobject_cast<QAbstractSpinBox *>(caixa))
        s->setReadOnly(somenteLeitura);
    else if (auto *m = qobject_cast<QPlainTextEdit *>(caixa))
        m->setReadOnly(somenteLeitura);
    const QPalette app = QApplication::palette(caixa);
    const QColor cor = app.color(QPalette::Active, somenteLeitura ? QPalette::Button : QPalette::Base);
    QPalette paleta = caixa->palette();
    // The same colour goes to all three groups, so the box looks alike whether it is focused,
    // unfocused or disabled.
    for (auto grupo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        paleta.setColor(grupo, QPalette::Base, cor);
    caixa->setPalette(paleta);
    caixa->setFocusPolicy(somenteLeitura ? Qt::ClickFocus : Qt::StrongFocus);
}
