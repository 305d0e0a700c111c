/*
 * Registers the designer's published settings and runs its activation, hot-key toggling, tracking
 * of freed components and deferred load notification. Every real change of SetActive clears the
 * undo history, the selection and the inspected component; when stopping with StoreChanges set, it
 * raises the save notification first. Loaded does not load anything itself. It creates a hidden
 * window and posts a message to it, so OnLoadChanges runs later from the message queue.
 * Notification drops pointers to a freed pop-up menu and to freed selected or inspected
 * components.
 */
#include "platform/designer/DreamDesigner.h"

#include "platform/ui/Forms.h"
#include "platform/ui/UiClasses.h"

namespace nv {

namespace {

// Posted to the designer's own window once the form's layout is read.
constexpr unsigned DM_LOADCHANGES = WM_USER + 1;

}  // namespace

// These defaults agree with the member initialisers in the class: all actions allowed, grid 8,
// SnapToGrid, Stored and StoreChanges off, the other switches on. Keep the two places in step.
NV_PUBLISH(TDreamDesigner) {
  b.Prop("AllowedActions", &TDreamDesigner::AllowedActions, &TDreamDesigner::SetAllowedActions)
      .Default(TDesignerActions{daSelect, daDelete, daInsert, daMove, daResize, daShow, daEdit});
  b.Prop("PopupMenu", &TDreamDesigner::PopupMenu, &TDreamDesigner::SetPopupMenu);
  b.Prop("ShowInspector", &TDreamDesigner::ShowInspector, &TDreamDesigner::SetShowInspector)
      .Default(true);
  b.Prop("ShowComponentPalette", &TDreamDesigner::ShowComponentPalette,
         &TDreamDesigner::SetShowComponentPalette)
      .Default(true);
  b.Prop("ShowAlignPalette", &TDreamDesigner::ShowAlignPalette,
         &TDreamDesigner::SetShowAlignPalette)
      .Default(true);
  b.Prop("ShowCaptions", &TDreamDesigner::ShowCaptions, &TDreamDesigner::SetShowCaptions)
      .Default(true);
  b.Prop("ShowHints", &TDreamDesigner::ShowHints, &TDreamDesigner::SetShowHints).Default(true);
  b.Prop("SnapToGrid", &TDreamDesigner::SnapToGrid, &TDreamDesigner::SetSnapToGrid).Default(false);
  b.Prop("ShowEvents", &TDreamDesigner::ShowEvents, &TDreamDesigner::SetShowEvents).Default(true);
  b.Prop("StartKey", &TDreamDesigner::StartKey, &TDreamDesigner::SetStartKey).Default(0);
  b.Prop("StopKey", &TDreamDesigner::StopKey, &TDreamDesigner::SetStopKey).Default(0);
  b.Prop("DefaultMenu", &TDreamDesigner::DefaultMenu, &TDreamDesigner::SetDefaultMenu)
      .Default(true);
  b.Prop("Stored", &TDreamDesigner::Stored, &TDreamDesigner::SetStored).Default(false);
  b.Prop("StoreChanges", &TDreamDesigner::StoreChanges, &TDreamDesigner::SetStoreChanges)
      .Default(false);
  b.Prop("GridSize", &TDreamDesigner::GridSize, &TDreamDesigner::SetGridSize).Default(8);
  // Events register the same member as both reader and writer.
  b.Prop("OnActiveChanged", &TDreamDesigner::OnActiveChanged, &TDreamDesigner::OnActiveChanged);
  b.Prop("OnDeleteComponent", &TDreamDesigner::OnDeleteComponent,
         &TDreamDesigner::OnDeleteComponent);
  b.Prop("OnDragDrop", &TDreamDesigner::OnDragDrop, &TDreamDesigner::OnDragDrop);
  b.Prop("OnDragOver", &TDreamDesigner::OnDragOver, &TDreamDesigner::OnDragOver);
  b.Prop("OnInsertComponent", &TDreamDesigner::OnInsertComponent,
         &TDreamDesigner::OnInsertComponent);
  b.Prop("OnChange", &TDreamDesigner::OnChange, &TDreamDesigner::OnChange);
  b.Prop("OnShowProperty", &TDreamDesigner::OnShowProperty, &TDreamDesigner::OnShowProperty);
  b.Prop("OnSaveChanges", &TDreamDesigner::OnSaveChanges, &TDreamDesigner::OnSaveChanges);
  b.Prop("OnLoadChanges", &TDreamDesigner::OnLoadChanges, &TDreamDesigner::OnLoadChanges);
}

TDreamDesigner::TDreamDesigner(TComponent* owner) : TComponent(owner) {}

TDreamDesigner::~TDreamDesigner() {
  delete window_;  // its handle goes, so a posted notification is dropped
}

// Null when there is no owner or the owner is not a form.
TForm* TDreamDesigner::Form() const {
  return dynamic_cast<TForm*>(Owner());
}

// Setting the same value does nothing. Saving comes before active_ changes, so an exception from
// the save handler leaves the designer active with its history and selection intact.
void TDreamDesigner::SetActive(bool active) {
  if (active == active_) return;
  if (!active && storeChanges_) SaveChanges();
  active_ = active;
  // a design run's steps and selection are its own
  history_.Clear();
  selection_.clear();
  inspected_ = nullptr;
  OnActiveChanged(this);
}

// Handled starts false, and a handler sets it to claim the save.
bool TDreamDesigner::SaveChanges() {
  bool handled = false;
  OnSaveChanges(this, handled);
  return handled;
}

// While active only the stop key counts, otherwise only the start key, and a key of 0 never
// matches. For example, with StartKey Ctrl+D, pressing Ctrl+D while inactive sets key to 0 and
// starts the designer.
bool TDreamDesigner::HandleHotKey(Word& key, TShiftState shift) {
  TShortCut pressed = ShortCut(key, shift);
  TShortCut hotKey = active_ ? stopKey_ : startKey_;
  if (hotKey == 0 || pressed != hotKey) return false;
  key = 0;
  SetActive(!active_);
  return true;
}

// The free notification lets Notification clear popupMenu_ when the menu is freed. The old menu's
// notification is removed so it no longer reports to this designer.
void TDreamDesigner::SetPopupMenu(TPopupMenu* menu) {
  if (menu == popupMenu_) return;
  if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = menu;
  if (menu) menu->FreeNotification(this);
}

void TDreamDesigner::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == popupMenu_) popupMenu_ = nullptr;
  // std::erase removes every occurrence of the component from the selection.
  std::erase(selection_, component);
  if (component == inspected_) inspected_ = nullptr;
}

// Returns early when already posted, when no layout is stored, or in the csDesigning state. The
// hidden window is owned by this designer, and its handler calls LoadChanges when the posted
// message is dispatched.
void TDreamDesigner::Loaded() {
  TComponent::Loaded();
  if (loadPosted_ || !stored_ || ComponentState().Contains(csDesigning)) return;
  loadPosted_ = true;
  window_ = new TWinControl(this);
  window_->SetVisible(false);
  window_->SetMessageHandler(DM_LOADCHANGES, [this](TMessage&) { LoadChanges(); });
  // Posting rather than calling directly makes the load run after loading ends and the owner has
  // set what it needs.
  PostMessage(window_->Handle(), DM_LOADCHANGES, 0, 0);
}

void TDreamDesigner::LoadChanges() {
  bool handled = false;
  OnLoadChanges(this, handled);
}

std::vector<const TClassInfo*> DesignerClasses() {
  return {&TDreamDesigner::StaticClassInfo()};
}

// UI classes are registered first. The GetClass check skips classes already known, so a repeat
// call registers nothing twice.
void RegisterDesignerClasses() {
  RegisterUiClasses();
  for (const TClassInfo* info : DesignerClasses())
    if (!GetClass(info->ClassName())) RegisterClass(*info);
}

}  // namespace nv
