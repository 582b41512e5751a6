#pragma once
// The program's control routines: enabling a panel of data-aware controls, fitting a grid's
// columns to its width and focusing a control.

class QWidget;

namespace widgets {
class DbGrid;
}

// Enables or disables the container and its direct children. Data-aware edit boxes and memos take
// the window colour when enabled and the menu colour when disabled; controls that take the focus
// leave (and rejoin, as they were) the tab order; other controls only follow the enabled state.
// Children of children follow their container's enabled state.
void HabilitarControles(QWidget *container, bool habilitado);

// Widens (or narrows) the grid's columns in proportion to their widths so that together they fill
// the grid's client width; what truncation leaves goes to the first column. Nothing happens for a
// grid without a data source or without columns.
void AjustarColunasGrade(widgets::DbGrid *grade);

// Focuses a control when it is visible, enabled and takes the focus; edit boxes get the caret after
// the last character with nothing selected. A widget that names a focus proxy (a lookup frame names
// its edit box) hands the focus to it.
void Focar(QWidget *controle);
