/*
 * Enables and disables panels of controls, fits a grid's columns to its width, and focuses a
 * control with the caret at its end. Enabling passes each direct child of the container, then the
 * container itself, through enable, which recolours data-aware edit boxes and memos, takes
 * focusable controls out of the tab order and sets the enabled state. The focus policy a control
 * had before its first disabling is kept in a dynamic property on that widget, so a later enabling
 * can restore it. The column fit scales every width by the free space over the total, then gives
 * the rounding remainder to the first column.
 */
#include "widgets/Controles.h"

#include "db/DataSetModel.h"
#include "widgets/DbEdit.h"
#include "widgets/DbGrid.h"
#include "widgets/DbMemo.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

namespace {

// Name of the dynamic property that holds the focus policy saved at a widget's first disabling;
// its presence also marks a widget this code has taken out of the tab order.
const char *const focusPolicyProperty = "valtrixTabFocusPolicy";

void colour(QWidget *widget, bool enabled)
{
    // Only DbEdit and DbMemo boxes are recoloured; other widgets keep their palette.
    if (!qobject_cast<widgets::DbEdit *>(widget) && !qobject_cast<widgets::DbMemo *>(widget))
        return;
    const QPalette app = QApplication::palette(widget);
    const QColor color =
        enabled ? app.color(QPalette::Active, QPalette::Base) : app.color(QPalette::Active, QPalette::Window);
    QPalette palette = widget->palette();
    // The Base colour is set in every group, so the chosen colour shows whatever group the style
    // paints the box in, disabled included.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, color);
    widget->setPalette(palette);
}

// The tab stop: a focusable control leaves the tab order while disabled and gets its own policy back.
void tabStop(QWidget *widget, bool enabled)
{
    const QVariant saved = widget->property(focusPolicyProperty);
    if (enabled) {
        if (saved.isValid())
            widget->setFocusPolicy(static_cast<Qt::FocusPolicy>(saved.toInt()));
        return;
    }
    // The policy is saved only on the first disabling, so disabling twice does not overwrite the
    // original with the already stripped policy.
    if (!saved.isValid())
        widget->setProperty(focusPolicyProperty, static_cast<int>(widget->focusPolicy()));
    widget->setFocusPolicy(static_cast<Qt::FocusPolicy>(widget->focusPolicy() & ~Qt::TabFocus));
}

void enable(QWidget *widget, bool enabled)
{
    colour(widget, enabled);
    // The property check matters for a widget whose policy was TabFocus alone: disabling leaves it
    // NoFocus, and without the saved property the next enabling would skip the restore.
    const bool windowed =
        !qobject_cast<QLabel *>(widget) &&
        (widget->focusPolicy() != Qt::NoFocus || widget->property(focusPolicyProperty).isValid());
    if (windowed)
        tabStop(widget, enabled);
    widget->setEnabled(enabled);
}

} // namespace

void HabilitarControles(QWidget *container, bool habilitado)
{
    if (!container)
        return;
    const QList<QWidget *> children = container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // Child windows, such as dialogs parented to the panel, are left as they are; the container
    // itself is handled last.
    for (QWidget *child : children) {
        if (!child->isWindow())
            enable(child, habilitado);
    }
    enable(container, habilitado);
}

void AjustarColunasGrade(widgets::DbGrid *grade)
{
    if (!grade || !grade->dataSource())
        return;
    const int columns = grade->dataModel()->columnCount();
    if (columns == 0)
        return;
    QHeaderView *titles = grade->horizontalHeader();
    // The client width: inside the frame, less the vertical scroll bar when the rows need one.
    const QSize area = grade->maximumViewportSize();
    // The vertical header's length is the sum of the row heights, so the rows need a scroll bar
    // when it is taller than the viewport.
    const bool scrolls = grade->verticalHeader()->length() > area.height();
    const int indicator = grade->hasIndicator() ? grade->verticalHeader()->width() : 0;
    const int client =
        area.width() + indicator - (scrolls ? grade->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0);
    // Qt draws the column lines inside the columns, so only the widths and the indicator count.
    auto measure = [&] {
        qint64 total = indicator;
        for (int c = 0; c < columns; ++c)
            total += titles->sectionSize(c);
        return total;
    };
    qint64 total = measure();
    if (total - indicator <= 0)
        return;
    // Free space may be negative, which narrows the columns. Example: client 500, indicator 20,
    // widths 100 and 200 give total 320 and free 180; the columns become 156 and 312 after integer
    // truncation.
    const qint64 free = client - total;
    for (int c = 0; c < columns; ++c) {
        const qint64 width = titles->sectionSize(c);
        // Each column keeps at least one pixel.
        grade->setColumnWidth(c, static_cast<int>(qMax<qint64>(1, width + width * free / total)));
    }
    total = measure();
    const int first = titles->sectionSize(0);
    // Continuing the example, the new total is 20 + 156 + 312 = 488, so the first column takes the
    // remaining 12 and becomes 168.
    grade->setColumnWidth(0, static_cast<int>(qMax<qint64>(1, first + (client - total))));
}

void Focar(QWidget *controle)
{
    if (!controle)
        return;
    // The visibility, enabled and focus-policy checks below apply to the proxy, not to the widget
    // that was passed.
    if (QWidget *proxy = controle->focusProxy())
        controle = proxy;
    if (!controle->isVisible() || !controle->isEnabled() || controle->focusPolicy() == Qt::NoFocus)
        return;
    controle->setFocus();
    if (auto *linha = qobject_cast<QLineEdit *>(controle)) {
        linha->deselect();
        // Passing false moves the caret to the end without extending a selection.
        linha->end(false);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(controle)) {
        QTextCursor cursor = memo->textCursor();
        cursor.movePosition(QTextCursor::End);
        memo->setTextCursor(cursor);
    } else if (auto *rico = qobject_cast<QTextEdit *>(controle)) {
        QTextCursor cursor = rico->textCursor();
        cursor.movePosition(QTextCursor::End);
        rico->setTextCursor(cursor);
    } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(controle)) {
        // The spin box's text is edited in an inner line edit, which is found as a child.
        if (QLineEdit *edit = spin->findChild<QLineEdit *>()) {
            edit->deselect();
            edit->end(false);
        }
    }
}
