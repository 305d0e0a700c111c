#pragma once
// The user's keys, typing and pop-up clicks in our windows go through the platform's own
// input path (the form's key preview, the control's key events, the dialog keys), exactly as
// headless input does; the widgets never edit themselves.
#include <functional>

class QKeyEvent;

namespace nv {
class TForm;
}

namespace nv::desktop {

void InstallInputFilter();
// A key of a window that mirrors no control (the designer's view) through the form's key path
// (its key preview, shortcuts, dialog keys); typing is not passed on.
void PressFormKey(TForm& form, const QKeyEvent& event);
// Runs what the user started; an error shows as the platform's error message instead of
// unwinding through Qt's event loop.
void Guarded(const std::function<void()>& action);

}  // namespace nv::desktop
