// The designer's editing commands. Components are placed through their published Left, Top,
// Width and Height, so a band (Height only), a printable and a control are handled alike.
#include <algorithm>
#include <cmath>

#include "platform/designer/DreamDesigner.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace nv {

namespace {

bool Has(const TComponent& c, const char* property) {
  return IsPublishedProp(c, property);
}

int Get(const TComponent& c, const char* property) {
  return static_cast<int>(GetOrdProp(c, property));
}

void Set(TComponent& c, const char* property, int value) {
  // Writes only when the property exists and differs, so components lacking it are skipped
  // silently and equal values are not written again.
  if (Has(c, property) && Get(c, property) != value) SetOrdProp(c, property, value);
}

struct TBounds {
  int Left, Top, Width, Height;
  int Right() const { return Left + Width; }
  int Bottom() const { return Top + Height; }
};

TBounds BoundsOf(const TComponent& c) {
  // Missing properties read as 0, so a band with only Height yields Left, Top and Width of 0.
  auto value = [&](const char* p) { return Has(c, p) ? Get(c, p) : 0; };
  return {value("Left"), value("Top"), value("Width"), value("Height")};
}

int AnswerInt(const TDialogAnswer& answer, const char* field, int otherwise) {
  const Variant v = answer.Field(field, Variant(otherwise));
  // An empty or null field falls back to the default as well, not only a missing one.
  return v.IsEmpty() || v.IsNull() ? otherwise : v.AsInteger();
}

}  // namespace

// ---- Checks -------------------------------------------------------------------------------

void TDreamDesigner::CheckActive() const {
  if (!active_) throw EDesignerError("The designer is not active");
}

void TDreamDesigner::CheckAllowed(TDesignerAction action, const char* what) const {
  CheckActive();
  if (!IsActionAllowed(action)) throw EDesignerError(std::string(what) + " is not allowed here");
}

void TDreamDesigner::CheckSelection() const {
  if (selection_.empty()) throw EDesignerError("Nothing is selected");
}

int TDreamDesigner::Snap(int value) const {
  if (!snapToGrid_) return value;
  // Rounds to the nearest grid multiple, halves away from zero: with a grid of 8, 13 gives 1.625,
  // rounded to 2, so 16; 12 gives 1.5, also 16.
  return static_cast<int>(std::lround(static_cast<double>(value) / gridSize_)) * gridSize_;
}

// ---- Selection ----------------------------------------------------------------------------

TComponent* TDreamDesigner::ParentOf(const TComponent& component) {
  return component.GetParentComponent();
}

TComponent& TDreamDesigner::DesignComponent(const std::string& name) const {
  if (Form() != nullptr)
    for (TComponent* c : DesignComponents(*Form()))
      if (SameText(c->Name(), name)) return *c;
  throw EDesignerError("The designer shows no component named " + name);
}

bool TDreamDesigner::IsSelected(const TComponent* component) const {
  return std::find(selection_.begin(), selection_.end(), component) != selection_.end();
}

void TDreamDesigner::Select(TComponent* component, bool add) {
  CheckAllowed(daSelect, "Selecting");
  if (component == nullptr) throw EDesignerError("Nothing to select");
  // Raises if the component is not among the design form's components; the returned reference is
  // unused.
  DesignComponent(component->Name());
  if (!add) selection_.clear();
  if (!IsSelected(component)) selection_.push_back(component);
  // The inspector follows the latest selected component only when showing is allowed.
  if (IsActionAllowed(daShow)) InspectComponent(component);
}

void TDreamDesigner::ClearSelection() {
  selection_.clear();
}

// ---- Moving and sizing --------------------------------------------------------------------

void TDreamDesigner::MoveComponent(TComponent& component, int left, int top) {
  CheckAllowed(daMove, "Moving");
  // Left is the test for placement, so a component with only Height, such as a band, cannot be
  // moved.
  if (!Has(component, "Left")) throw EDesignerError(component.Name() + " cannot be moved");
  Gesture("Move", [&] {
    Set(component, "Left", Snap(left));
    Set(component, "Top", Snap(top));
  });
}

void TDreamDesigner::MoveSelection(int dx, int dy) {
  CheckAllowed(daMove, "Moving");
  CheckSelection();
  Gesture("Move", [&] {
    for (TComponent* c : selection_) {
      // Components without Left are skipped; each of the others moves by the same offset before
      // snapping.
      if (!Has(*c, "Left")) continue;
      Set(*c, "Left", Snap(Get(*c, "Left") + dx));
      Set(*c, "Top", Snap(Get(*c, "Top") + dy));
    }
  });
}

void TDreamDesigner::ResizeComponent(TComponent& component, int width, int height) {
  CheckAllowed(daResize, "Sizing");
  // Sizes are checked before snapping; snapping can still round a small size to 0, which max then
  // lifts to 1.
  if (width < 1 || height < 1)
    throw EDesignerError("A size of " + std::to_string(width) + " x " + std::to_string(height) +
                         " is not possible");
  Gesture("Size", [&] {
    Set(component, "Width", std::max(1, Snap(width)));
    Set(component, "Height", std::max(1, Snap(height)));
  });
}

void TDreamDesigner::AlignToGrid() {
  CheckAllowed(daMove, "Moving");
  CheckSelection();
  // Snapping is forced on for the gesture so Snap rounds even when the grid is off, and the user's
  // setting is put back afterwards.
  const bool snapping = snapToGrid_;
  Gesture("Align to grid", [&] {
    snapToGrid_ = true;
    for (TComponent* c : selection_) {
      Set(*c, "Left", Snap(Get(*c, "Left")));
      Set(*c, "Top", Snap(Get(*c, "Top")));
    }
  });
  snapToGrid_ = snapping;
}

void TDreamDesigner::BringToFront() {
  CheckAllowed(daMove, "Moving");
  CheckSelection();
  Gesture("Bring to front", [&] {
    // SetDesignOrder clamps the order, so the maximum int means the last place among the siblings.
    for (TComponent* c : selection_) SetDesignOrder(*c, std::numeric_limits<int>::max());
  });
}

void TDreamDesigner::SendToBack() {
  CheckAllowed(daMove, "Moving");
  CheckSelection();
  Gesture("Send to back", [&] {
    // Walking backwards and putting each at 0 leaves the selection at the back in selection order:
    // for A, B, first B goes to 0, then A, giving A, B.
    for (auto it = selection_.rbegin(); it != selection_.rend(); ++it) SetDesignOrder(**it, 0);
  });
}

void TDreamDesigner::AlignSelection(TDesignerHAlign horizontal, TDesignerVAlign vertical) {
  CheckAllowed(daMove, "Moving");
  CheckSelection();
  // Only components with Left take part; the first of them is the reference the others line up
  // against.
  std::vector<TComponent*> placed;
  for (TComponent* c : selection_)
    if (Has(*c, "Left")) placed.push_back(c);
  if (placed.empty()) return;
  const TBounds first = BoundsOf(*placed.front());
  // spacing equally keeps the outermost two and spreads the others between them
  auto spread = [&](const char* pos, const char* size) {
    std::vector<TComponent*> sorted = placed;
    std::sort(sorted.begin(), sorted.end(),
              [&](TComponent* a, TComponent* b) { return Get(*a, pos) < Get(*b, pos); });
    // With fewer than three there is nothing between the outer two to spread.
    if (sorted.size() < 3) return;
    int total = 0;
    for (TComponent* c : sorted) total += Get(*c, size);
    const int start = Get(*sorted.front(), pos);
    const int end = Get(*sorted.back(), pos) + Get(*sorted.back(), size);
    // The free space is divided among the intervals: Lefts 0, 15, 50 with Widths 10, 10, 20 give
    // total 40, start 0, end 70, gap (70 - 0 - 40) / 2 = 15, so the Lefts become 0, 25, 50.
    const double gap = static_cast<double>(end - start - total) / (sorted.size() - 1);
    double at = start;
    for (TComponent* c : sorted) {
      Set(*c, pos, static_cast<int>(std::lround(at)));
      at += Get(*c, size) + gap;
    }
  };
  Gesture("Align", [&] {
    for (TComponent* c : placed) {
      const TBounds b = BoundsOf(*c);
      switch (horizontal) {
        case haLeftSides:
          Set(*c, "Left", first.Left);
          break;
        case haCenters:
          // Centering uses integer division: a reference 100 wide at Left 10 puts a 51 wide
          // component at 10 + 49 / 2 = 34.
          Set(*c, "Left", first.Left + (first.Width - b.Width) / 2);
          break;
        case haRightSides:
          Set(*c, "Left", first.Right() - b.Width);
          break;
        default:
          break;
      }
      switch (vertical) {
        case vaTops:
          Set(*c, "Top", first.Top);
          break;
        case vaCenters:
          Set(*c, "Top", first.Top + (first.Height - b.Height) / 2);
          break;
        case vaBottoms:
          Set(*c, "Top", first.Bottom() - b.Height);
          break;
        default:
          break;
      }
    }
    // Spreading runs after the per-component pass and sorts on the positions as they are by then.
    if (horizontal == haSpaceEqually) spread("Left", "Width");
    if (vertical == vaSpaceEqually) spread("Top", "Height");
  });
}

void TDreamDesigner::SizeSelection(TDesignerSizeMode widthMode, int width,
                                   TDesignerSizeMode heightMode, int height) {
  CheckAllowed(daResize, "Sizing");
  CheckSelection();
  auto target = [&](TDesignerSizeMode mode, const char* size, int value) {
    // Only components with the property count; the minimum and maximum serve the shrink and grow
    // modes, while other modes return the value passed in.
    int smallest = std::numeric_limits<int>::max();
    int largest = 0;
    for (TComponent* c : selection_) {
      if (!Has(*c, size)) continue;
      smallest = std::min(smallest, Get(*c, size));
      largest = std::max(largest, Get(*c, size));
    }
    if (mode == smShrinkToSmallest) return smallest;
    if (mode == smGrowToLargest) return largest;
    return value;
  };
  const int w = target(widthMode, "Width", width);
  const int h = target(heightMode, "Height", height);
  // Only an explicit value is checked; shrink and grow take sizes that components already have.
  if ((widthMode == smValue && w < 1) || (heightMode == smValue && h < 1))
    throw EDesignerError("A size must be at least 1");
  Gesture("Size", [&] {
    for (TComponent* c : selection_) {
      // Set skips components that lack Width or Height.
      if (widthMode != smNoChange) Set(*c, "Width", w);
      if (heightMode != smNoChange) Set(*c, "Height", h);
    }
  });
}

void TDreamDesigner::ScaleSelection(int percent) {
  CheckAllowed(daResize, "Sizing");
  CheckSelection();
  if (percent < 1 || percent > 1000)
    throw EDesignerError("A scale of " + std::to_string(percent) + "% is not possible");
  // Positions are scaled as well as sizes: at 150 percent Left 10 becomes 15 and Width 3 becomes
  // 4.5, rounded to 5; sizes never drop below 1.
  auto scaled = [percent](int v) { return static_cast<int>(std::lround(v * percent / 100.0)); };
  Gesture("Scale", [&] {
    for (TComponent* c : selection_) {
      const TBounds b = BoundsOf(*c);
      Set(*c, "Left", scaled(b.Left));
      Set(*c, "Top", scaled(b.Top));
      Set(*c, "Width", std::max(1, scaled(b.Width)));
      Set(*c, "Height", std::max(1, scaled(b.Height)));
    }
  });
}

bool TDreamDesigner::ExecuteAlignDialog() {
  CheckSelection();
  // The dialog opens with both choices at 0 and OK as the default result.
  TDialogRequest request{dkDesignerAlign, "Alignment", "", {"mbOK", "mbCancel"}, mrOk, {}};
  request.Fields = {{"Horizontal", Variant(0)}, {"Vertical", Variant(0)}};
  const TDialogAnswer answer = Interaction().Ask(request);
  if (answer.ModalResult != mrOk) return false;
  const int h = AnswerInt(answer, "Horizontal", 0);
  const int v = AnswerInt(answer, "Vertical", 0);
  // Answers are range-checked before being cast to the enums, accepting 0 up to haSpaceEqually and
  // vaSpaceEqually.
  if (h < 0 || h > haSpaceEqually || v < 0 || v > vaSpaceEqually)
    throw EDesignerError("The alignment dialog answered an unknown choice");
  AlignSelection(static_cast<TDesignerHAlign>(h), static_cast<TDesignerVAlign>(v));
  return true;
}

bool TDreamDesigner::ExecuteSizeDialog() {
  CheckSelection();
  // The first selected component supplies the starting width and height.
  const TBounds b = BoundsOf(*selection_.front());
  TDialogRequest request{dkDesignerSize, "Size", "", {"mbOK", "mbCancel"}, mrOk, {}};
  request.Fields = {{"WidthMode", Variant(0)},
                    {"Width", Variant(b.Width)},
                    {"HeightMode", Variant(0)},
                    {"Height", Variant(b.Height)}};
  const TDialogAnswer answer = Interaction().Ask(request);
  if (answer.ModalResult != mrOk) return false;
  const int wm = AnswerInt(answer, "WidthMode", 0);
  const int hm = AnswerInt(answer, "HeightMode", 0);
  if (wm < 0 || wm > smValue || hm < 0 || hm > smValue)
    throw EDesignerError("The size dialog answered an unknown choice");
  // Missing or empty Width and Height answers keep the first component's size.
  SizeSelection(static_cast<TDesignerSizeMode>(wm), AnswerInt(answer, "Width", b.Width),
                static_cast<TDesignerSizeMode>(hm), AnswerInt(answer, "Height", b.Height));
  return true;
}

bool TDreamDesigner::ExecuteScaleDialog() {
  CheckSelection();
  TDialogRequest request{dkDesignerScale, "Scale", "", {"mbOK", "mbCancel"}, mrOk, {}};
  request.Fields = {{"Percent", Variant(100)}};
  const TDialogAnswer answer = Interaction().Ask(request);
  if (answer.ModalResult != mrOk) return false;
  // The percent is range-checked by ScaleSelection, not here.
  ScaleSelection(AnswerInt(answer, "Percent", 100));
  return true;
}

// ---- Deleting and creating ----------------------------------------------------------------

void TDreamDesigner::DeleteSelection() {
  CheckActive();
  CheckSelection();
  TComponent* shown = inspected_;
  for (TComponent* c : selection_) {
    // Inspecting each component lets the owner set daDelete for that component; if any one is
    // refused, nothing is deleted and the previously shown component is shown again.
    InspectComponent(c);  // the owner decides per component whether it may go
    if (!IsActionAllowed(daDelete)) {
      if (shown != nullptr) InspectComponent(shown);
      throw EDesignerError(c->Name() + " may not be deleted");
    }
  }
  // Deletion iterates a copy of the selection taken before any handler runs.
  const std::vector<TComponent*> doomed = selection_;
  Gesture("Delete", [&] {
    for (TComponent* c : doomed) {
      // Handlers hear of each component before it is destroyed.
      OnDeleteComponent(this, c);
      delete c;
    }
  });
}

TComponent* TDreamDesigner::CreateComponent(const TClassInfo& componentClass, TComponent& parent,
                                            int x, int y, int width, int height) {
  CheckAllowed(daInsert, "Adding components");
  TForm* form = Form();
  TComponent* created = nullptr;
  Gesture("Insert", [&] {
    created = componentClass.CreateComponent(form);
    // a name of its own until the owner names it
    std::string base = componentClass.ClassName().substr(1);
    for (int n = 1;; ++n) {
      if (form->FindComponent(base + std::to_string(n)) != nullptr) continue;
      created->SetName(base + std::to_string(n));
      break;
    }
    created->SetParentComponent(&parent);
    // The position snaps to the grid; the size is taken as given.
    Set(*created, "Left", Snap(x));
    Set(*created, "Top", Snap(y));
    Set(*created, "Width", width);
    Set(*created, "Height", height);
  });
  // The new component alone becomes the selection, without going through Select or the inspector.
  selection_ = {created};
  return created;
}

// ---- Inspector ----------------------------------------------------------------------------

void TDreamDesigner::InspectComponent(TComponent* component) {
  CheckAllowed(daShow, "Showing properties");
  inspected_ = component;
  // Null clears the inspected component without raising the event.
  if (component != nullptr) OnShowProperty(this, component);
}

std::vector<std::pair<std::string, std::string>> TDreamDesigner::InspectorProperties() const {
  if (inspected_ == nullptr) return {};
  // Event properties appear only when showEvents_ is set.
  return PublishedValues(*inspected_, showEvents_);
}

void TDreamDesigner::SetComponentProperty(TComponent& component, const std::string& path,
                                          const std::string& value) {
  CheckAllowed(daEdit, "Editing properties");
  // Raises if the component is not on the design form.
  DesignComponent(component.Name());
  Gesture("Edit " + path, [&] { SetPropValue(component, path, value); });
}

// ---- Drag and drop ------------------------------------------------------------------------

bool TDreamDesigner::DragOver(TObject* source, TComponent& target, int x, int y, TDragState state) {
  CheckActive();
  bool accept = false;
  OnDragOver(this, source, &target, x, y, state, accept);
  return accept;
}

bool TDreamDesigner::DragDrop(TObject* source, TComponent& target, int x, int y) {
  // The drop happens only if the owner's OnDragOver accepts it as a move.
  if (!DragOver(source, target, x, y, dsDragMove)) return false;
  Gesture("Drop", [&] { OnDragDrop(this, source, &target, x, y); });
  return true;
}

void TDreamDesigner::Popup(int x, int y) {
  CheckActive();
  if (popupMenu_ != nullptr) popupMenu_->Popup(x, y);
}

// ---- Undo ---------------------------------------------------------------------------------

void TDreamDesigner::BeginGesture() {
  CheckActive();
  // Only the outermost gesture takes a snapshot; nested ones only count depth, so a compound
  // command records one undo step.
  if (gestureDepth_++ == 0) gestureStart_ = CaptureDesignState(*Form());
}

void TDreamDesigner::EndGesture(const std::string& caption) {
  // Inner ends only unwind the depth; the outermost one compares the snapshot with the form as it
  // is now.
  if (--gestureDepth_ > 0) return;
  TDesignStep step;
  const bool changed =
      TDesignHistory::MakeStep(caption, gestureStart_, CaptureDesignState(*Form()), step);
  gestureStart_.clear();
  // A gesture that changed nothing leaves the history, including the redo list, alone and raises
  // no change event.
  if (!changed) return;
  history_.Push(std::move(step));
  OnChange(this);
}

void TDreamDesigner::AbandonGesture() {
  if (--gestureDepth_ > 0) return;
  TDesignStep step;
  // Applies the Before half of the difference, undoing what the abandoned gesture had already
  // changed, and records no history entry.
  if (TDesignHistory::MakeStep("", gestureStart_, CaptureDesignState(*Form()), step))
    Restore(step.Before);
  gestureStart_.clear();
}

void TDreamDesigner::Restore(const TDesignState& state) {
  TDesignRestoreHooks hooks;
  // Restoring reports deletions and insertions through the same events as direct edits.
  hooks.Deleting = [this](TComponent& c) { OnDeleteComponent(this, &c); };
  hooks.Inserted = [this](TComponent& c) { OnInsertComponent(this, &c); };
  RestoreDesignState(*Form(), state, hooks);
}

void TDreamDesigner::Undo() {
  CheckActive();
  if (!history_.CanUndo()) throw EDesignerError("There is nothing to undo");
  TDesignStep step = history_.TakeUndo();
  // Applies the step's Before state and moves the step to the redo list; Redo applies After and
  // moves it back.
  Restore(step.Before);
  history_.PushRedo(std::move(step));
  OnChange(this);
}

void TDreamDesigner::Redo() {
  CheckActive();
  if (!history_.CanRedo()) throw EDesignerError("There is nothing to redo");
  TDesignStep step = history_.TakeRedo();
  Restore(step.After);
  history_.PushUndo(std::move(step));
  OnChange(this);
}

}  // namespace nv
