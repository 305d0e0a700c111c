/*
 * Turns Qt's key, input-method, focus and right-click events on widgets that mirror controls into
 * the platform's own input calls. One application-wide event filter finds the control behind the
 * watched object through ControlOf. It runs the action for that control's form inside Guarded,
 * then flushes pending widget updates with SyncPending. Keys are split into typed text for
 * TypeText and virtual keys for PressKey, with VirtualKey and ShiftOf doing the translation.
 */
#include "platform/desktop/QtInput.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "platform/desktop/QtPeers.h"
#include "platform/desktop/QtText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menus.h"

namespace nv::desktop {

namespace {

// The platform's virtual key code of a Qt key; 0 for keys it has none for.
Word VirtualKey(int key) {
  // Letters, digits and F1 to F12 run in the same order in Qt and in the virtual-key codes, so an
  // offset maps them: Qt::Key_C gives 'A' + 2.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<Word>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<Word>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return static_cast<Word>(VK_F1 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return VK_TAB;
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_Insert:
      return VK_INSERT;
    case Qt::Key_Delete:
      return VK_DELETE;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    default:
      return 0;
  }
}

TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, int key) {
  TShiftState shift;
  // Qt reports Shift+Tab as Key_Backtab, so Shift is added for it even when the modifiers lack it.
  if (modifiers & Qt::ShiftModifier || key == Qt::Key_Backtab) shift.Include(ssShift);
  if (modifiers & Qt::ControlModifier) shift.Include(ssCtrl);
  if (modifiers & Qt::AltModifier) shift.Include(ssAlt);
  return shift;
}

// Text counts as typing when its first character is printable (not below space and not DEL) and
// neither Ctrl nor Alt is held; Shift alone still types, as for capitals.
bool IsTyping(const QString& text, TShiftState shift) {
  return !text.isEmpty() && text[0] >= u' ' && text[0] != QChar(0x7F) && !shift.Contains(ssCtrl) &&
         !shift.Contains(ssAlt);
}

// Printable keys go only to TypeText and never to PressKey; other keys go to PressKey when
// VirtualKey knows them and are dropped otherwise.
void Key(TForm& form, const QKeyEvent& event) {
  TShiftState shift = ShiftOf(event.modifiers(), event.key());
  if (IsTyping(event.text(), shift)) return TypeText(form, SystemText(event.text()));
  if (Word vk = VirtualKey(event.key())) PressKey(form, vk, shift);
}

// The pop-up menu of the control or of the nearest parent that has one.
TPopupMenu* PopupMenuOf(TControl* control) {
  for (TControl* c = control; c; c = c->Parent())
    if (c->PopupMenu() && c->PopupMenu()->AutoPopup()) return c->PopupMenu();
  return nullptr;
}

class TInputFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ShortcutOverride: {
        // our keys are ours; Alt+letter still reaches a button's mnemonic
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override stops Qt from using the key as a widget shortcut, so it arrives
        // as the KeyPress handled below.
        if (!ControlOf(watched) || key->modifiers() & Qt::AltModifier) return false;
        event->accept();
        return true;
      }
      case QEvent::KeyPress: {
        TControl* control = ControlOf(watched);
        TForm* form = control ? control->ParentForm() : nullptr;
        if (!form) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        Guarded([form, key] { Key(*form, *key); });
        // Flushing right after the key lets the widgets show its effect before the next event
        // arrives.
        SyncPending();
        return true;
      }
      case QEvent::KeyRelease:
        return ControlOf(watched) != nullptr;  // the press did the whole key cycle
      case QEvent::InputMethod: {
        TControl* control = ControlOf(watched);
        TForm* form = control ? control->ParentForm() : nullptr;
        if (!form) return false;
        // Only committed text is typed; input-method events with an empty commit string are still
        // consumed.
        QString text = static_cast<QInputMethodEvent*>(event)->commitString();
        if (!text.isEmpty()) Guarded([form, text] { TypeText(*form, SystemText(text)); });
        return true;
      }
      case QEvent::FocusIn: {
        auto* focus = static_cast<QFocusEvent*>(event);
        auto* win = dynamic_cast<TWinControl*>(ControlOf(watched));
        // Only a click that moves Qt's focus is passed on, and the control's own CanFocus decides;
        // returning false lets the widget take the focus as well.
        if (focus->reason() == Qt::MouseFocusReason && win && win->CanFocus() && !win->Focused())
          Guarded([win] { win->SetFocus(); });
        return false;
      }
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Right-button presses open the first AutoPopup menu found from the control up through its
        // parents; without such a menu the click goes on to the widget.
        if (mouse->button() != Qt::RightButton) return false;
        TPopupMenu* menu = PopupMenuOf(ControlOf(watched));
        if (!menu) return false;
        QPoint at = mouse->globalPosition().toPoint();
        Guarded([menu, at] { ShowPopupMenu(*menu, at); });
        return true;
      }
      default:
        return false;
    }
  }
};

}  // namespace

void InstallInputFilter() {
  // The filter is parented to qApp, so Qt frees it with the application.
  qApp->installEventFilter(new TInputFilter(qApp));
}

void PressFormKey(TForm& form, const QKeyEvent& event) {
  if (Word vk = VirtualKey(event.key()))
    PressKey(form, vk, ShiftOf(event.modifiers(), event.key()));
}

// Only exceptions derived from std::exception become a message; whatever the action did before
// throwing stays done.
void Guarded(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    MessageDlg(e.what(), mtError, {mbOK});
  }
}

}  // namespace nv::desktop
