/*
 * Drives the run-time designer of an open form during a script run. ActiveDesigner takes the first
 * open form that owns an active TDreamDesigner, so each step other than design needs a designer to
 * be active already. Drop steps need a drag source: the SQL builder's field list with the matching
 * row selected, or a one-row list view standing for a layout component. CheckDesignStep only
 * parses numbers while the script is read; RunDesignStep resolves names and calls the designer
 * when the step runs.
 */
#include "shell/BatonDesign.h"

#include <iostream>
#include <memory>

#include "platform/core/SysUtils.h"
#include "platform/designer/DreamDesigner.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "shell/BatonInput.h"
#include "shell/BatonScript.h"

namespace nv {

namespace {

// Looks only at the components the form owns directly, and returns the first designer that reports
// itself active.
TDreamDesigner* FindActiveDesigner(TComponent& owner) {
  for (TComponent* c : owner.Components()) {
    if (auto* designer = dynamic_cast<TDreamDesigner*>(c); designer && designer->Active())
      return designer;
  }
  return nullptr;
}

// Forms are tried in the screen's order, so if two designers are active the first form listed
// wins; step only labels the error.
TDreamDesigner& ActiveDesigner(const std::string& step) {
  for (TForm* form : Screen()->Forms())
    if (TDreamDesigner* designer = FindActiveDesigner(*form)) return *designer;
  throw Exception(step + ": no voucher is being designed (run design first)");
}

// The shell's component list: the layout's components by class and name, the way the
// designer's list offers them to drag a component back onto its band.
TListView& ComponentList(TForm& form, const std::string& name) {
  // One list view is kept for the whole run and refilled on each call, so a reference returned
  // earlier now shows the latest component.
  static std::unique_ptr<TListView> list;
  if (!list) list = std::make_unique<TListView>(nullptr);
  list->Items()->Clear();
  // DropSource calls this only after FindComponent found the name.
  TComponent& component = *form.FindComponent(name);
  TListItem* item = list->Items()->Add();
  item->SetCaption(component.Name());
  item->SubItems()->Add(component.ClassName());
  item->SubItems()->Add(component.Name());
  list->SetSelected(item);
  return *list;
}

// Missing columns give an empty string, so a short row still yields an alias such as "RT_" instead
// of failing.
std::string SubItem(const TListItem& item, int index) {
  return index < item.SubItems()->Count() ? (*item.SubItems())[index] : std::string();
}

// A field of the SQL builder's list by caption, column or select alias ("RT0_MQ002").
TListItem* BuilderField(TListView& fields, const std::string& name) {
  for (int i = 0; i < fields.Items()->Count(); ++i) {
    TListItem* item = fields.Items()->Item(i);
    const std::string alias = "RT" + SubItem(*item, 3) + "_" + SubItem(*item, 0);
    if (SameText(item->Caption(), name) || SameText(SubItem(*item, 0), name) ||
        SameText(alias, name))
      return item;
  }
  return nullptr;
}

TObject& DropSource(TDreamDesigner& designer, const std::string& field) {
  TForm& form = *designer.Form();
  if (auto* fields = dynamic_cast<TListView*>(FindOwned(form, "lvExtending"))) {
    if (TListItem* item = BuilderField(*fields, field)) {
      fields->SetSelected(item);
      return *fields;
    }
  }
  // A builder field wins over a component of the same name.
  if (form.FindComponent(field) != nullptr) return ComponentList(form, field);
  throw Exception("drop: " + field + " is neither a field of the SQL builder nor a component");
}

void Drop(TDreamDesigner& designer, TObject& source, const std::vector<std::string>& a,
          std::size_t at, const std::string& what) {
  // a[at] is the band and the next two words are X and Y: drop passes 1 (FIELD BAND X Y), label
  // passes 0 (BAND X Y).
  TComponent& band = designer.DesignComponent(a[at]);
  const int x = ParseInteger("X", a[at + 1]);
  const int y = ParseInteger("Y", a[at + 2]);
  if (!designer.DragDrop(&source, band, x, y))
    throw Exception(what + ": the designer refused the drop on " + band.Name());
}

}  // namespace

// Argument counts are checked against the step table first, so these indices exist; drop's numbers
// sit one place later, after FIELD.
void CheckDesignStep(const std::string& step, const std::vector<std::string>& a) {
  if (step == "move" || step == "resize" || step == "label") {
    ParseInteger(step == "resize" ? "W" : "X", a[1]);
    ParseInteger(step == "resize" ? "H" : "Y", a[2]);
  } else if (step == "drop") {
    ParseInteger("X", a[2]);
    ParseInteger("Y", a[3]);
  }
}

void StartDesign() {
  ClickNamedControl("btnDesign");
  // Lets the click's queued messages run so the designer can become active before it is looked
  // for; ActiveDesigner throws if none did.
  Application()->ProcessMessages();
  ActiveDesigner("design");
}

void RunDesignStep(const std::string& step, const std::vector<std::string>& a) {
  TDreamDesigner& designer = ActiveDesigner(step);
  auto component = [&](std::size_t i) -> TComponent& { return designer.DesignComponent(a[i]); };
  auto number = [&](std::size_t i, const char* what) { return ParseInteger(what, a[i]); };
  if (step == "select") {
    designer.Select(&component(0));
    // The first name replaces the selection; the others are added to it.
    for (std::size_t i = 1; i < a.size(); ++i) designer.Select(&component(i), true);
  } else if (step == "move") {
    designer.MoveComponent(component(0), number(1, "X"), number(2, "Y"));
  } else if (step == "resize") {
    designer.ResizeComponent(component(0), number(1, "W"), number(2, "H"));
  } else if (step == "drop") {
    Drop(designer, DropSource(designer, a[0]), a, 1, "drop " + a[0]);
  } else if (step == "label") {
    TComponent* button = FindOwned(*designer.Form(), "tbLabel");
    if (button == nullptr) throw Exception("label: the layout has no SQL builder with tbLabel");
    Drop(designer, *button, a, 0, "label");
  } else if (step == "inspect") {
    TComponent& target = component(0);
    designer.Select(&target);
    // With a value the property is set through the designer first; either way it is then printed.
    if (a.size() == 3) designer.SetComponentProperty(target, a[1], a[2]);
    std::cout << target.Name() << "." << a[1] << " = " << TerminalText(GetPropValue(target, a[1]))
              << "\n";
  } else if (step == "delete") {
    designer.DeleteSelection();
  } else if (step == "undo") {
    designer.Undo();
  } else if (step == "redo") {
    designer.Redo();
  } else if (step == "save") {
    ClickNamedControl("nuSave");
  } else if (step == "save-as") {
    // The answer is registered before the click, because the click opens the input query.
    HeadlessInteraction().Expect(dkInputQuery, TDialogAnswer{mrOk, {{"Value", Variant(a[0])}}});
    ClickNamedControl("nuSaveAs");
  } else if (step == "stop-design") {
    Word key = VK_F12;
    PressKey(*designer.Form(), key, {ssCtrl});
    // A designer still active after Ctrl+F12 makes the step fail.
    if (designer.Active()) throw Exception("stop-design: the designer goes on (the save failed)");
  }
}

}  // namespace nv
