#pragma once
// The desktop front-end: real windows mirror our forms and controls, the user's keys and
// clicks reach them through the platform's own input path, dialogs open as windows, modal
// forms run a real modal loop, and posted messages are delivered from Qt's event loop. The
// shell loads this library with --gui; headless stays the default everywhere else.
#include <functional>
#include <string>

namespace nv::desktop {

// Opens the display and installs the peers, the dialogs, the modal loop and the message
// pump. Controls made before it stay headless. False, with the reason, without a display.
bool StartDesktop(std::string& error);
// Runs the event loop while keepRunning answers true (asked between events).
void RunWhile(const std::function<bool()>& keepRunning);
// True while a form of ours shows.
bool AnyFormShowing();

}  // namespace nv::desktop

// The entry points the shell looks up by name.
extern "C" {
// nullptr when the desktop runs, else why it cannot.
const char* NvDesktopStart();
// Returns when the user has closed the last window of ours.
void NvDesktopRunWhileFormsShow();
}
