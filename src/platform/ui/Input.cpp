/*
 * Simulates user input on the component tree by sending each key through one fixed sequence.
 * KeyCycle runs the form's key preview and then the focused control's KeyDown. Next come menu
 * shortcuts and the Tab/Enter/Esc dialog keys, then the character's KeyPress, then KeyUp. Any
 * handler can zero the key or character to stop the rest of the sequence. The text, click and
 * choice helpers build on this sequence and on control setters. TModalScript stores these actions
 * as closures over component names and replays them against a modal form until the form gets a
 * result or is hidden.
 */
#include "platform/ui/Input.h"

#include <cctype>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"

namespace nv {

namespace {

// The character a key gives, 0 for none.
char KeyChar(Word key, TShiftState shift) {
  // Ctrl or Alt combinations produce no character, so they reach only KeyDown/KeyUp, shortcuts and
  // dialog keys.
  if (shift.Contains(ssCtrl) || shift.Contains(ssAlt)) return 0;
  // Letter virtual keys are the upper-case codes; adding 32 gives the lower-case letter, e.g. 'A'
  // (65) without Shift yields 'a' (97).
  if (key >= 'A' && key <= 'Z')
    return shift.Contains(ssShift) ? static_cast<char>(key) : static_cast<char>(key + 32);
  if (key >= '0' && key <= '9') return static_cast<char>(key);
  switch (key) {
    case VK_SPACE:
      return ' ';
    case VK_RETURN:
      return '\r';
    case VK_ESCAPE:
      return 27;
    case VK_BACK:
      return '\b';
    case VK_TAB:
      return '\t';
    default:
      return 0;
  }
}

// Walks the form's tab order and returns the first focusable button whose Default flag (Enter) or
// Cancel flag (Esc) is set, or nullptr.
TButton* FindButton(TWinControl& root, bool wantDefault) {
  for (TWinControl* c : root.TabOrderList())
    if (auto* b = dynamic_cast<TButton*>(c))
      if ((wantDefault ? b->Default() : b->Cancel()) && b->CanFocus()) return b;
  return nullptr;
}

// Tab, Enter and Esc when the focused control does not keep them.
bool DialogKey(TForm& form, TWinControl& focused, Word key, TShiftState shift) {
  // A control that keeps the key, such as an edit with arrows or a memo with Enter, blocks all
  // dialog handling of it.
  if (focused.WantsKey(key, shift)) return false;
  if (key == VK_TAB && !shift.Contains(ssAlt)) {
    // Shift+Tab moves backwards through the tab order.
    form.SelectNext(&focused, !shift.Contains(ssShift), true);
    return true;
  }
  if (key == VK_RETURN && !shift.Contains(ssAlt) && !shift.Contains(ssCtrl)) {
    // A focused button takes Enter itself; otherwise the form's default button gets it.
    TButton* b = dynamic_cast<TButton*>(&focused);
    if (!b) b = FindButton(form, true);
    if (b && b->EffectivelyEnabled()) {
      b->Click();
      return true;
    }
  }
  if (key == VK_ESCAPE) {
    if (TButton* b = FindButton(form, false); b && b->EffectivelyEnabled()) {
      b->Click();
      return true;
    }
  }
  return false;
}

void KeyCycle(TWinControl& target, Word key, TShiftState shift, char ch) {
  TForm* form = target.ParentForm();
  TWinControl* focused = form ? form->FocusedControl() : &target;
  // The handle is read once so later checks can tell whether a handler destroyed the window
  // mid-sequence.
  HWND handle = focused->Handle();
  // Preview is skipped when the form itself is focused, so it does not see the key twice.
  bool preview = form && form->KeyPreview() && form != focused;
  if (key != 0) {
    Word k = key;
    if (preview) form->KeyDown(k, shift);
    if (k != 0 && IsWindow(handle)) focused->KeyDown(k, shift);
    // A zeroed key or a destroyed window ends the whole sequence, with no KeyPress and no KeyUp.
    if (k == 0 || !IsWindow(handle)) return;
    // A matching menu item has already been clicked by IsShortCut, so the key is consumed.
    if (form && form->Menu() && form->Menu()->IsShortCut(k, shift)) return;
    if (form && (DialogKey(*form, *focused, k, shift))) return;
  }
  // With key 0, as for punctuation typed by TypeText, only this character stage runs.
  if (ch != 0 && IsWindow(handle)) {
    char c = ch;
    if (preview) form->KeyPress(c);
    if (c != 0 && IsWindow(handle)) focused->KeyPress(c);
  }
  if (key != 0 && IsWindow(handle)) {
    Word k = key;
    if (preview) form->KeyUp(k, shift);
    if (k != 0 && IsWindow(handle)) focused->KeyUp(k, shift);
  }
}

}  // namespace

void PressKey(TWinControl& target, Word key, TShiftState shift) {
  KeyCycle(target, key, shift, KeyChar(key, shift));
}

void TypeText(TWinControl& target, std::string_view text) {
  // Example: "a1 B" sends key 'A' with no shift, then '1', then VK_SPACE, then 'B' with ssShift.
  // Each is sent with its own character. Other characters get key 0 and go through KeyPress only.
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    Word key = 0;
    TShiftState shift;
    if (std::isdigit(u)) key = u;
    if (std::isalpha(u)) {
      key = static_cast<Word>(std::toupper(u));
      if (std::isupper(u)) shift.Include(ssShift);
    }
    if (c == ' ') key = VK_SPACE;
    KeyCycle(target, key, shift, c);
  }
}

void ClickControl(TControl& control) {
  // A control that is not showing is skipped only when it has no parent form.
  if (!control.Showing() && !dynamic_cast<TForm*>(control.ParentForm())) return;
  if (!control.EffectivelyEnabled()) return;
  // Focus comes first so the focus change runs before the click, as with a real mouse click.
  if (auto* win = dynamic_cast<TWinControl*>(&control); win && win->TabStop() && win->CanFocus())
    win->SetFocus();
  control.Click();
}

void EnterText(TWinControl& edit, std::string_view text) {
  if (edit.CanFocus()) edit.SetFocus();
  if (auto* e = dynamic_cast<TCustomEdit*>(&edit)) e->SelectAll();
  // a combo box's edit part has no selection here: the typed text replaces its text
  if (auto* c = dynamic_cast<TComboBox*>(&edit); c && c->Style() != csDropDownList) c->SetText("");
  TypeText(edit, text);
}

void ChooseItem(TWinControl& control, int index) {
  if (control.CanFocus()) control.SetFocus();
  if (auto* combo = dynamic_cast<TComboBox*>(&control)) {
    combo->UserSelect(index);
  } else if (auto* group = dynamic_cast<TRadioGroup*>(&control)) {
    // An index outside the radio group's button range does nothing and raises nothing.
    if (index >= 0 && index < group->ButtonCount()) group->Buttons(index)->Click();
  } else {
    throw EInvalidOperation(control.Name() + " (" + control.ClassName() +
                            ") has no items to choose from");
  }
}

void ChooseItem(TWinControl& control, std::string_view text) {
  TStrings* items = nullptr;
  if (auto* combo = dynamic_cast<TComboBox*>(&control)) items = combo->Items();
  if (auto* group = dynamic_cast<TRadioGroup*>(&control)) items = group->Items();
  int index = -1;
  // No break: when texts repeat, the last matching item is chosen.
  if (items)
    for (int i = 0; i < items->Count(); ++i)
      if (items->Get(i) == text) index = i;
  if (index < 0)
    throw EInvalidOperation("'" + std::string(text) + "' is not an item of " + control.Name());
  ChooseItem(control, index);
}

// ---------------------------------------------------------------------------------------

namespace {

template <class T>
T& Named(TForm& form, const std::string& name) {
  // ComponentByName raises for an unknown name, and the cast check below raises for a wrong type,
  // so a bad step fails loudly when it runs.
  TComponent& c = form.ComponentByName(name);
  auto* t = dynamic_cast<T*>(&c);
  if (!t)
    throw EInvalidOperation(name + " is a " + c.ClassName() + ", not a control for this step");
  return *t;
}

}  // namespace

TModalScript& TModalScript::Key(Word key, TShiftState shift) {
  // Each builder stores a closure holding copies of its arguments and returns the script for
  // chaining; names are resolved only when the step runs.
  steps_.push_back([key, shift](TForm& f) { PressKey(f, key, shift); });
  return *this;
}

TModalScript& TModalScript::Type(const std::string& name, const std::string& text) {
  steps_.push_back([name, text](TForm& f) { EnterText(Named<TWinControl>(f, name), text); });
  return *this;
}

TModalScript& TModalScript::Click(const std::string& name) {
  steps_.push_back([name](TForm& f) { ClickControl(Named<TControl>(f, name)); });
  return *this;
}

TModalScript& TModalScript::Choose(const std::string& name, int index) {
  steps_.push_back([name, index](TForm& f) { ChooseItem(Named<TWinControl>(f, name), index); });
  return *this;
}

TModalScript& TModalScript::Choose(const std::string& name, const std::string& text) {
  steps_.push_back([name, text](TForm& f) { ChooseItem(Named<TWinControl>(f, name), text); });
  return *this;
}

TModalScript& TModalScript::Focus(const std::string& name) {
  steps_.push_back([name](TForm& f) { Named<TWinControl>(f, name).SetFocus(); });
  return *this;
}

TModalScript& TModalScript::Do(std::function<void(TForm&)> step) {
  steps_.push_back(std::move(step));
  return *this;
}

void TModalScript::operator()(TForm& form) const {
  for (const auto& step : steps_) {
    // Checked before each step, so the step after a button with a ModalResult (or a step that
    // closes the form) never runs.
    if (form.ModalResult() != mrNone || !form.Visible()) return;
    step(form);
    // Lets posted messages and events raised by the step run before the next step looks at the
    // form.
    Application()->ProcessMessages();
  }
}

}  // namespace nv
