#include "shell/BatonInput.h"

#include "platform/core/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace nv {

// Components a form owns, and those its components own in turn (a selection panel's parts).
TComponent* FindOwned(TComponent& owner, const std::string& name) {
  if (TComponent* found = owner.FindComponent(name)) return found;
  for (TComponent* child : owner.Components())
    if (TComponent* found = FindOwned(*child, name)) return found;
  return nullptr;
}

namespace {

TComponent& Named(const std::string& step, const std::string& name, TForm* window) {
  if (window != nullptr) {
    if (TComponent* found = FindOwned(*window, name)) return *found;
    throw Exception(step + ": no control named " + name + " in " + window->Name());
  }
  const std::vector<TForm*>& forms = Screen()->Forms();
  for (auto it = forms.rbegin(); it != forms.rend(); ++it)
    if (TComponent* found = FindOwned(**it, name)) return *found;
  throw Exception(step + ": no control named " + name + " in the open windows");
}

// Types the text and leaves the edit, as a user does before going on.
void TypeAndLeave(TWinControl& edit, const std::string& text) {
  EnterText(edit, text);
  PressKey(edit, VK_TAB);
}

// The edits a compound control made for itself, in the order it made them.
std::vector<TCustomEdit*> OwnedEdits(TComponent& control) {
  std::vector<TCustomEdit*> edits;
  for (TComponent* part : control.Components())
    if (auto* edit = dynamic_cast<TCustomEdit*>(part)) edits.push_back(edit);
  return edits;
}

// A user brings the page a control is on to the front before typing or clicking there, and
// can do neither in a control that is disabled or hidden.
void Reach(TControl& control, const std::string& step, const std::string& name) {
  std::vector<TTabSheet*> sheets;
  for (TWinControl* parent = control.Parent(); parent != nullptr; parent = parent->Parent())
    if (auto* sheet = dynamic_cast<TTabSheet*>(parent)) sheets.push_back(sheet);
  for (auto it = sheets.rbegin(); it != sheets.rend(); ++it) {
    TPageControl* pages = (*it)->PageControl();
    if (pages != nullptr && pages->ActivePage() != *it && !pages->SelectTab(*it))
      throw Exception(step + " " + name + ": its page " + (*it)->Name() + " cannot be shown");
  }
  if (!control.Enabled() || !control.Visible())
    throw Exception(step + " " + name + ": the control is " +
                    (control.Visible() ? "disabled" : "hidden"));
}

bool CheckedValue(const std::string& name, const std::string& text) {
  if (SameText(text, "True")) return true;
  if (SameText(text, "False")) return false;
  throw Exception("set " + name + ": a check box takes True or False, not \"" + text + "\"");
}

}  // namespace

void SetControlText(const std::string& name, const std::vector<std::string>& texts, TForm* window) {
  TComponent& target = Named("set", name, window);
  if (auto* control = dynamic_cast<TControl*>(&target)) Reach(*control, "set", name);
  const std::string text = texts.empty() ? std::string() : texts[0];
  const std::vector<TCustomEdit*> inner = OwnedEdits(target);
  if (dynamic_cast<TCustomEdit*>(&target) == nullptr && inner.size() >= 2) {
    // a selection panel in range mode: its first two edits take begin and end
    TypeAndLeave(*inner[0], text);
    TypeAndLeave(*inner[1], texts.size() > 1 ? texts[1] : std::string());
  } else if (auto* check = dynamic_cast<TCheckBox*>(&target)) {
    if (check->Checked() != CheckedValue(name, text)) ClickControl(*check);
  } else if (dynamic_cast<TComboBox*>(&target) != nullptr ||
             dynamic_cast<TRadioGroup*>(&target) != nullptr) {
    ChooseItem(dynamic_cast<TWinControl&>(target), text);
  } else if (auto* edit = dynamic_cast<TCustomEdit*>(&target)) {
    TypeAndLeave(*edit, text);
  } else {
    throw Exception("set " + name + ": a " + target.ClassName() + " takes no text");
  }
}

void ClickNamedControl(const std::string& name, TForm* window) {
  TComponent& target = Named("click", name, window);
  if (auto* item = dynamic_cast<TMenuItem*>(&target)) {
    if (!item->Enabled()) throw Exception("click " + name + ": the menu item is disabled");
    item->Click();
    return;
  }
  auto* control = dynamic_cast<TControl*>(&target);
  if (control == nullptr)
    throw Exception("click " + name + ": a " + target.ClassName() + " cannot be clicked");
  Reach(*control, "click", name);
  ClickControl(*control);
}

}  // namespace nv
