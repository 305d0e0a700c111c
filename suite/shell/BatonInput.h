#pragma once
// What the user types and clicks in the module's windows during a script run. A step names
// a control; the control is looked for in the given window, or else in the open forms, the
// most recently created first.
#include <string>
#include <vector>

namespace nv {

class TForm;
class TComponent;

// A component the form owns, or one its components own in turn (nullptr: none).
TComponent* FindOwned(TComponent& owner, const std::string& name);

// set CONTROL TEXT...: types into an edit (entering and leaving it, so its checks run),
// chooses the item with that text in a combo box or radio group, checks a check box with
// True or False, and fills a selection panel's range with begin and end.
void SetControlText(const std::string& name, const std::vector<std::string>& texts,
                    TForm* window = nullptr);
// click BUTTON: a button, check box, tool button or menu item, as the user clicks it.
void ClickNamedControl(const std::string& name, TForm* window = nullptr);

}  // namespace nv
