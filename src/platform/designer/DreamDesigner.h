#pragma once
// The run-time form designer: a non-visual component on a form that lets the user redesign
// the form's layout while the program runs. It holds the designer's settings, its active
// state with the hot key that starts and stops it, and the notifications through which the
// owning form loads a stored layout when it is created and stores the changes the user made.
// The editing commands (selection, moving, sizing, deleting, dropping, the inspector, undo)
// raise the events declared here and honour AllowedActions.
#include "platform/rtti/Events.h"
#include "platform/ui/Menus.h"

namespace nv {

class TForm;

// What the user may do with the form's components. The bit values (1 << ordinal) are what
// stored settings and the owning forms count on: 2 deletes, 4 creates new components.
NV_ENUM(TDesignerAction, daSelect, daDelete, daInsert, daMove, daResize, daShow, daEdit)
using TDesignerActions = TSet<TDesignerAction>;

NV_ENUM(TDragState, dsDragEnter, dsDragLeave, dsDragMove)

// OnSaveChanges, OnLoadChanges: (Sender, var Handled); the parameter list is the one of
// TCloseQueryEvent, so it is that type.
using TDesignerChangesEvent = TCloseQueryEvent;
// OnDeleteComponent (the component about to go), OnShowProperty (the component the inspector
// shows).
NV_EVENT_TYPE(TDesignerComponentEvent, TObject* /*Sender*/, TComponent* /*Component*/);
// A drag over a component of the form (a band of a report, a panel) at X, Y in its
// coordinates; the source is what is dragged (a list of fields, a tool button, a component).
NV_EVENT_TYPE(TDesignerDragOverEvent, TObject* /*Sender*/, TObject* /*Source*/,
              TComponent* /*Target*/, int /*X*/, int /*Y*/, TDragState /*State*/, bool& /*Accept*/);
NV_EVENT_TYPE(TDesignerDragDropEvent, TObject* /*Sender*/, TObject* /*Source*/,
              TComponent* /*Target*/, int /*X*/, int /*Y*/);

class TDreamDesigner : public TComponent {
  NV_CLASS(TDreamDesigner, TComponent)
 public:
  explicit TDreamDesigner(TComponent* owner);
  ~TDreamDesigner() override;

  // The form being designed: the owner.
  TForm* Form() const;

  bool Active() const { return active_; }
  // Starting raises OnActiveChanged. Stopping first raises the save notification when
  // StoreChanges is set; an exception from it (the owner refusing or aborting the save)
  // propagates and the designer stays active. Then OnActiveChanged.
  void SetActive(bool active);
  // Raises OnSaveChanges (a save command of the owner); returns whether a handler took it.
  bool SaveChanges();
  // For the owner's key handling (key preview): the start key while inactive starts the
  // designer, the stop key while active stops it. A key taken is set to 0.
  bool HandleHotKey(Word& key, TShiftState shift);
  bool IsActionAllowed(TDesignerAction action) const { return allowedActions_.Contains(action); }

  // Settings.
  TDesignerActions AllowedActions() const { return allowedActions_; }
  void SetAllowedActions(TDesignerActions v) { allowedActions_ = v; }
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* menu);
  bool ShowInspector() const { return showInspector_; }
  void SetShowInspector(bool v) { showInspector_ = v; }
  bool ShowComponentPalette() const { return showComponentPalette_; }
  void SetShowComponentPalette(bool v) { showComponentPalette_ = v; }
  bool ShowAlignPalette() const { return showAlignPalette_; }
  void SetShowAlignPalette(bool v) { showAlignPalette_ = v; }
  bool ShowCaptions() const { return showCaptions_; }
  void SetShowCaptions(bool v) { showCaptions_ = v; }
  bool ShowHints() const { return showHints_; }
  void SetShowHints(bool v) { showHints_ = v; }
  bool SnapToGrid() const { return snapToGrid_; }
  void SetSnapToGrid(bool v) { snapToGrid_ = v; }
  // Whether the inspector lists events besides properties.
  bool ShowEvents() const { return showEvents_; }
  void SetShowEvents(bool v) { showEvents_ = v; }
  TShortCut StartKey() const { return startKey_; }
  void SetStartKey(TShortCut v) { startKey_ = v; }
  TShortCut StopKey() const { return stopKey_; }
  void SetStopKey(TShortCut v) { stopKey_ = v; }
  // The designer's own pop-up menu of commands; off when the owner brings PopupMenu.
  bool DefaultMenu() const { return defaultMenu_; }
  void SetDefaultMenu(bool v) { defaultMenu_ = v; }
  // The form has a stored layout: once the form is created, the load notification asks
  // the owner to read it.
  bool Stored() const { return stored_; }
  void SetStored(bool v) { stored_ = v; }
  // Stopping the designer asks the owner to store the changes.
  bool StoreChanges() const { return storeChanges_; }
  void SetStoreChanges(bool v) { storeChanges_ = v; }

  TNotifyEvent OnActiveChanged;
  TDesignerComponentEvent OnDeleteComponent;
  TDesignerDragDropEvent OnDragDrop;
  TDesignerDragOverEvent OnDragOver;
  TDesignerComponentEvent OnShowProperty;
  TDesignerChangesEvent OnSaveChanges;
  TDesignerChangesEvent OnLoadChanges;

  // Read from the form's layout: posts the load notification (once per designer), so that
  // it arrives when the owner of the form has set what the load needs and lets pending
  // messages run. A form freed before that drops the message with the designer's window.
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void LoadChanges();

  TDesignerActions allowedActions_{daSelect, daDelete, daInsert, daMove, daResize, daShow, daEdit};
  TPopupMenu* popupMenu_ = nullptr;
  bool showInspector_ = true;
  bool showComponentPalette_ = true;
  bool showAlignPalette_ = true;
  bool showCaptions_ = true;
  bool showHints_ = true;
  bool snapToGrid_ = false;
  bool showEvents_ = true;
  TShortCut startKey_ = 0;
  TShortCut stopKey_ = 0;
  bool defaultMenu_ = true;
  bool stored_ = false;
  bool storeChanges_ = false;

  bool active_ = false;
  bool loadPosted_ = false;
  // The designer's own window: the target of its posted messages, gone with the designer.
  TWinControl* window_ = nullptr;
};

// Registers TDreamDesigner for form texts (and the classes it needs); safe to call again.
void RegisterDesignerClasses();
std::vector<const TClassInfo*> DesignerClasses();

}  // namespace nv
