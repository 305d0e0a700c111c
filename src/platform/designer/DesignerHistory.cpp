/*
 * Captures the design form as a map from component name to class, parent, sibling order and
 * published values, turns two such snapshots into undo steps, and puts a form back into a
 * snapshot. CaptureDesignState walks DesignComponents and PublishedValues. MakeStep keeps only
 * names whose state differs, with an empty state standing for a component that is absent, and
 * TDesignHistory stacks those steps for undo and redo. RestoreDesignState deletes, recreates,
 * reparents, sets values and reorders until the form matches the target, using SetDesignOrder,
 * which rebuilds order by bringing components to the front one after another.
 */
#include "platform/designer/DesignerHistory.h"

#include <algorithm>

#include "platform/report/QuickRpt.h"
#include "platform/rtti/StringList.h"
#include "platform/ui/Controls.h"

namespace nv {

namespace {

// Owned sub-objects are followed at most four levels below the component; deeper ones are left out
// of snapshots.
constexpr int kMaxSubObjectDepth = 4;

void CollectValues(const TObject& object, const std::string& prefix, bool withEvents, int depth,
                   std::vector<std::pair<std::string, std::string>>& values) {
  for (const TPropInfo* info : object.ClassInfo().Properties()) {
    const std::string path = prefix + info->Name;
    // Event properties are recorded by handler name, and only when events are wanted.
    if (info->Kind == tkMethod) {
      if (withEvents) values.emplace_back(path, info->GetMethod(object).Name);
      continue;
    }
    // Owned sub-objects are flattened into dotted paths such as Sub.Prop, and string lists become
    // one Text value; references to other objects are not followed.
    if (info->Kind == tkClass && !info->IsReference()) {
      const TObject* sub = info->GetObject(object);
      if (auto* lines = dynamic_cast<const TStrings*>(sub)) {
        values.emplace_back(path + ".Text", lines->Text());
      } else if (sub != nullptr && depth < kMaxSubObjectDepth) {
        CollectValues(*sub, path + ".", withEvents, depth + 1, values);
      }
      continue;
    }
    // Read-only values are left out, as restoring could not write them back.
    if (info->Writable()) values.emplace_back(path, GetPropValue(object, info->Name));
  }
}

// "Items.Text" is a string list's text; anything else a published value.
void SetDesignValue(TComponent& component, const std::string& path, const std::string& value) {
  const std::string suffix = ".Text";
  // A path such as Items.Text sets the whole list when Items is a string list; otherwise the path
  // goes to SetPropValue unchanged.
  if (path.size() > suffix.size() && path.ends_with(suffix)) {
    const std::string listPath = path.substr(0, path.size() - suffix.size());
    if (auto* lines = dynamic_cast<TStrings*>(GetObjectProp(component, listPath))) {
      lines->SetText(value);
      return;
    }
  }
  SetPropValue(component, path, value);
}

TComponent* ParentOf(const TComponent& component) {
  return component.GetParentComponent();
}

std::vector<TComponent*> Siblings(const TComponent& component) {
  // Printables use their band's list and controls their parent's; anything else has no siblings
  // and reports order 0.
  if (auto* printable = dynamic_cast<const TQRPrintable*>(&component)) {
    if (printable->ParentBand() == nullptr) return {};
    const auto& list = printable->ParentBand()->Printables();
    return {list.begin(), list.end()};
  }
  if (auto* control = dynamic_cast<const TControl*>(&component)) {
    if (control->Parent() == nullptr) return {};
    const auto& list = control->Parent()->Controls();
    return {list.begin(), list.end()};
  }
  return {};
}

// A component to the top of its parent's z-order: printables print in their band's order.
void ToFront(TComponent& component) {
  if (auto* printable = dynamic_cast<TQRPrintable*>(&component)) {
    // Re-attaching a printable to its own band is what moves it to the top of that band's order.
    printable->SetParentComponent(printable->ParentBand());
  } else if (auto* control = dynamic_cast<TControl*>(&component)) {
    control->BringToFront();
  }
}

}  // namespace

std::vector<std::pair<std::string, std::string>> PublishedValues(const TObject& object,
                                                                 bool withEvents) {
  std::vector<std::pair<std::string, std::string>> values;
  CollectValues(object, "", withEvents, 0, values);
  return values;
}

std::vector<TComponent*> DesignComponents(const TComponent& form) {
  std::vector<TComponent*> shown;
  auto add = [&](TComponent* c) {
    // Only components owned by the form are listed, each once, and a parent is added just before
    // the first child met, so it precedes its children.
    if (c != nullptr && c != &form && c->Owner() == &form &&
        std::find(shown.begin(), shown.end(), c) == shown.end())
      shown.push_back(c);
  };
  for (TComponent* c : form.Components()) {
    // Components that cannot have a parent are skipped.
    if (!c->HasParent()) continue;
    add(ParentOf(*c));
    add(c);
  }
  return shown;
}

int DesignOrder(const TComponent& component) {
  const std::vector<TComponent*> siblings = Siblings(component);
  auto at = std::find(siblings.begin(), siblings.end(), &component);
  // A component not found among its siblings reports order 0.
  return at == siblings.end() ? 0 : static_cast<int>(at - siblings.begin());
}

// Brings the siblings from the order wanted onwards to the front behind the component, so
// the component lands at that place and the others keep their order.
void SetDesignOrder(TComponent& component, int order) {
  std::vector<TComponent*> siblings = Siblings(component);
  auto at = std::find(siblings.begin(), siblings.end(), &component);
  // Nothing happens if the component is already at that place or has no sibling list.
  if (at == siblings.end() || at - siblings.begin() == order) return;
  siblings.erase(at);
  order = std::clamp(order, 0, static_cast<int>(siblings.size()));
  ToFront(component);
  // Example: siblings A, B, C, D with D moved to order 1: D is removed, brought to front, then B
  // and C after it, giving A, D, B, C.
  for (auto it = siblings.begin() + order; it != siblings.end(); ++it) ToFront(**it);
}

TDesignState CaptureDesignState(const TComponent& form) {
  TDesignState state;
  for (TComponent* c : DesignComponents(form)) {
    TDesignComponentState& s = state[c->Name()];
    s.ClassName = c->ClassName();
    TComponent* parent = ParentOf(*c);
    // Children of the form record an empty parent, which restoring maps back to the form.
    s.Parent = parent != nullptr && parent != &form ? parent->Name() : std::string();
    s.Order = DesignOrder(*c);
    for (auto& [path, value] : PublishedValues(*c, true)) s.Values[path] = std::move(value);
  }
  return state;
}

bool TDesignHistory::MakeStep(const std::string& caption, const TDesignState& before,
                              const TDesignState& after, TDesignStep& step) {
  step = TDesignStep{caption, {}, {}};
  // A default state, with an empty class name, stands for a component missing on that side.
  const TDesignComponentState absent;
  for (const auto& [name, was] : before) {
    auto now = after.find(name);
    if (now == after.end()) {
      step.Before[name] = was;
      step.After[name] = absent;
    } else if (!(now->second == was)) {
      step.Before[name] = was;
      step.After[name] = now->second;
    }
  }
  for (const auto& [name, now] : after) {
    if (before.count(name) != 0) continue;
    step.Before[name] = absent;
    step.After[name] = now;
  }
  // Before and After always hold the same names, so an empty Before means no difference.
  return !step.Before.empty();
}

void TDesignHistory::Push(TDesignStep step) {
  undo_.push_back(std::move(step));
  // A new step discards the redo list.
  redo_.clear();
}

TDesignStep TDesignHistory::TakeUndo() {
  // Undo and Redo check CanUndo and CanRedo before these, which need a non-empty list.
  TDesignStep step = std::move(undo_.back());
  undo_.pop_back();
  return step;
}

TDesignStep TDesignHistory::TakeRedo() {
  TDesignStep step = std::move(redo_.back());
  redo_.pop_back();
  return step;
}

void TDesignHistory::Clear() {
  undo_.clear();
  redo_.clear();
}

void RestoreDesignState(TComponent& form, const TDesignState& target,
                        const TDesignRestoreHooks& hooks) {
  // deleted first, so a name that comes back with another class is free again
  for (const auto& [name, wanted] : target) {
    TComponent* c = form.FindComponent(name);
    // An empty class name in the target means the component must not exist.
    if (c == nullptr || !wanted.ClassName.empty()) continue;
    if (hooks.Deleting) hooks.Deleting(*c);
    delete c;
  }
  std::vector<TComponent*> inserted;
  // parents before children: a band comes back before the fields on it
  std::vector<std::pair<std::string, const TDesignComponentState*>> pending;
  for (const auto& [name, wanted] : target)
    if (!wanted.ClassName.empty()) pending.emplace_back(name, &wanted);
  while (!pending.empty()) {
    const std::size_t before = pending.size();
    for (auto it = pending.begin(); it != pending.end();) {
      const auto& [name, wanted] = *it;
      // A component whose parent is not there yet waits for a later pass.
      TComponent* parent = wanted->Parent.empty() ? &form : form.FindComponent(wanted->Parent);
      if (parent == nullptr) {
        ++it;
        continue;
      }
      TComponent* c = form.FindComponent(name);
      if (c == nullptr) {
        c = FindClass(wanted->ClassName).CreateComponent(&form);
        c->SetName(name);
        c->SetParentComponent(parent);
        inserted.push_back(c);
      } else if (ParentOf(*c) != parent && parent != &form) {
        c->SetParentComponent(parent);
      }
      std::map<std::string, std::string> now;
      for (auto& [path, value] : PublishedValues(*c, true)) now[path] = std::move(value);
      for (const auto& [path, value] : wanted->Values) {
        auto current = now.find(path);
        // Only differing or missing values are written, so unchanged properties are not set again.
        if (current == now.end() || current->second != value) SetDesignValue(*c, path, value);
      }
      it = pending.erase(it);
    }
    if (pending.size() == before) break;  // a parent that is gone for good
  }
  // Order is applied after every component exists, so restored siblings are already in the lists.
  for (const auto& [name, wanted] : target)
    if (TComponent* c = form.FindComponent(name); c != nullptr && !wanted.ClassName.empty())
      SetDesignOrder(*c, wanted.Order);
  // The insertion hook runs once all components are restored, configured and ordered.
  if (hooks.Inserted)
    for (TComponent* c : inserted) hooks.Inserted(*c);
}

}  // namespace nv
