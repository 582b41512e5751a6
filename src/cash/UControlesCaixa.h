#pragma once
// Boxes the cashier reads but does not type into: read-only, out of the tab order, drawn in the
// button-face colour; and back to a typing box in the window colour.

class QWidget;

void DefinirSomenteLeitura(QWidget *caixa, bool somenteLeitura);
