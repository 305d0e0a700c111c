#pragma once
// The designer's view: while a form's run-time designer is active, a window shows the form's
// report as laid out (bands one below the other, each printable at its place), the selection
// with its handles, and the inspector. The mouse selects, moves and sizes, keys move and
// delete, Ctrl+Z / Ctrl+Y undo and redo, the inspector edits values in place: each gesture is
// one operation of the designer, so its undo history and the stored layout see it as any other.
#include <QPoint>
#include <QRect>

class QWidget;

namespace nv {
class TComponent;
class TDreamDesigner;
}  // namespace nv

namespace nv::desktop {

// Opens the views of designers that became active (their form may hide meanwhile: the view is
// the design window) and closes those of designers that stopped or went.
void WatchDesigners();
// The view of an active designer, nullptr when it has none.
QWidget* DesignerView(const TDreamDesigner& designer);
// Where a printable or a band is on the view's design surface (child "Surface"); empty when
// it shows nowhere.
QRect DesignRect(const TComponent& component);
// Where a printable's middle is on the design surface.
QPoint DesignPosition(const TComponent& printable);

}  // namespace nv::desktop
