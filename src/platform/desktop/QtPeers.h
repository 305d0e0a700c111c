#pragma once
// Peers: a control gets a Qt widget of its kind once its form shows. Our objects stay the
// only state: each change they make is copied to the widget at once, and what the user does
// with a widget goes back through our own input path, then the widget is copied again.
#include <QPoint>

class QObject;
class QWidget;

namespace nv {
class TControl;
class TPopupMenu;
}  // namespace nv

namespace nv::desktop {

// Controls made from now on get peers.
void InstallPeers();
// The widget mirroring the control, nullptr while it has none.
QWidget* WidgetOf(const TControl& control);
// The control a widget (or the widget it sits in, within one window) mirrors.
TControl* ControlOf(const QObject* object);
// Copies the controls changed since the last turn to their widgets, makes the widgets of
// controls that joined shown forms, and gives Qt's focus to the controls our forms focus.
void SyncPending();
// Copies the control to its widget again (after the user acted on it).
void Resync(TControl& control);
// The pop-up menu as the user sees it; the item chosen is clicked.
void ShowPopupMenu(TPopupMenu& menu, const QPoint& globalPos);

}  // namespace nv::desktop
