#pragma once
// The run-time form designer: a non-visual component on a form that lets the user redesign
// the form's layout while the program runs. It holds the designer's settings, its active
// state with the hot key that starts and stops it, and the notifications through which the
// owning form loads a stored layout when it is created and stores the changes the user made.
// The editing commands (selection, moving, sizing, deleting, dropping, the inspector, undo)
// raise the events declared here and honour AllowedActions. Every command is an operation
// of this object, so tests, the shell's scripts and a desktop front-end drive the same
// designer; the designer paints nothing.
#include <string>
#include <vector>

#include "platform/designer/DesignerHistory.h"
#include "platform/rtti/Events.h"
#include "platform/ui/Menus.h"

namespace nv {

class TForm;

// What the user may do with the form's components. The bit values (1 << ordinal) are what
// stored settings and the owning forms count on: 2 deletes, 4 creates new components.
NV_ENUM(TDesignerAction, daSelect, daDelete, daInsert, daMove, daResize, daShow, daEdit)
using TDesignerActions = TSet<TDesignerAction>;

NV_ENUM(TDragState, dsDragEnter, dsDragLeave, dsDragMove)

// The alignment dialog's choices, horizontally and vertically.
NV_ENUM(TDesignerHAlign, haNoChange, haLeftSides, haCenters, haRightSides, haSpaceEqually)
NV_ENUM(TDesignerVAlign, vaNoChange, vaTops, vaCenters, vaBottoms, vaSpaceEqually)
// The size dialog's choice for width or height.
NV_ENUM(TDesignerSizeMode, smNoChange, smShrinkToSmallest, smGrowToLargest, smValue)

// A command the designer refuses: inactive, an action not allowed, a component it does not
// show.
NV_DECLARE_EXCEPTION(EDesignerError, Exception);

// Dialog kinds of the designer, through the interaction service. Fields: "Horizontal" and
// "Vertical" (TDesignerHAlign/TDesignerVAlign ordinals); "WidthMode", "Width", "HeightMode",
// "Height"; "Percent".
inline constexpr const char* dkDesignerAlign = "DesignerAlign";
inline constexpr const char* dkDesignerSize = "DesignerSize";
inline constexpr const char* dkDesignerScale = "DesignerScale";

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

  // ---- Selection ----
  const std::vector<TComponent*>& Selection() const { return selection_; }
  bool IsSelected(const TComponent* component) const;
  // Selects the component (adding to the selection when add); the inspector shows it.
  void Select(TComponent* component, bool add = false);
  void ClearSelection();
  // A component the designer shows, by name; raises EDesignerError for any other name.
  TComponent& DesignComponent(const std::string& name) const;
  // The band or panel that holds the component (nullptr for none).
  static TComponent* ParentOf(const TComponent& component);

  // ---- Editing: each call is one step to undo ----
  void MoveComponent(TComponent& component, int left, int top);
  void MoveSelection(int dx, int dy);
  void ResizeComponent(TComponent& component, int width, int height);
  void AlignToGrid();
  void BringToFront();
  void SendToBack();
  void AlignSelection(TDesignerHAlign horizontal, TDesignerVAlign vertical);
  void SizeSelection(TDesignerSizeMode widthMode, int width, TDesignerSizeMode heightMode,
                     int height);
  void ScaleSelection(int percent);
  // The alignment, size and scale dialogs; true when the user confirmed and it was applied.
  bool ExecuteAlignDialog();
  bool ExecuteSizeDialog();
  bool ExecuteScaleDialog();
  // Every selected component, or none when any of them may not be deleted (the inspector
  // is asked about each, as for daDelete). OnDeleteComponent comes before each goes.
  void DeleteSelection();
  // A new component of the class on parent (a band) at X, Y; needs daInsert. The owner
  // names it; it becomes the selection.
  TComponent* CreateComponent(const TClassInfo& componentClass, TComponent& parent, int x, int y,
                              int width, int height);

  // ---- Inspector ----
  // Shows the component's published properties; needs daShow. Raises OnShowProperty.
  void InspectComponent(TComponent* component);
  TComponent* InspectedComponent() const { return inspected_; }
  // The inspected component's properties by path, as the inspector lists them (events when
  // ShowEvents).
  std::vector<std::pair<std::string, std::string>> InspectorProperties() const;
  // Edits a property of the component by path ("Font.Size"); needs daEdit.
  void SetComponentProperty(TComponent& component, const std::string& path,
                            const std::string& value);

  // ---- Drag and drop onto bands ----
  // Asks OnDragOver whether the source may be dropped on target at X, Y.
  bool DragOver(TObject* source, TComponent& target, int x, int y, TDragState state);
  // Drops when OnDragOver accepts; OnDragDrop does the work, one step. False: refused.
  bool DragDrop(TObject* source, TComponent& target, int x, int y);

  // ---- Pop-up menu ----
  // The owner's pop-up menu at the point (its OnPopup enables the commands).
  void Popup(int x, int y);

  // ---- Undo ----
  bool CanUndo() const { return history_.CanUndo(); }
  bool CanRedo() const { return history_.CanRedo(); }
  const TDesignHistory& History() const { return history_; }
  void Undo();
  void Redo();
  // One user gesture: what work changes is one step (nested gestures join the outer one).
  // A gesture that raises leaves the layout as it was.
  template <class F>
  void Gesture(const std::string& caption, F&& work) {
    BeginGesture();
    try {
      work();
    } catch (...) {
      AbandonGesture();
      throw;
    }
    EndGesture(caption);
  }
  // Grid of SnapToGrid and AlignToGrid, in layout pixels.
  int GridSize() const { return gridSize_; }
  void SetGridSize(int v) { gridSize_ = v > 0 ? v : 1; }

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
  // A component put back by undo or redo (the owner notes it as OnDeleteComponent's
  // counterpart).
  TDesignerComponentEvent OnInsertComponent;
  // After every step, undo and redo: the layout in progress changed.
  TNotifyEvent OnChange;

  // Read from the form's layout: posts the load notification (once per designer), so that
  // it arrives when the owner of the form has set what the load needs and lets pending
  // messages run. A form freed before that drops the message with the designer's window.
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void LoadChanges();
  void CheckActive() const;
  void CheckAllowed(TDesignerAction action, const char* what) const;
  void CheckSelection() const;
  int Snap(int value) const;
  void BeginGesture();
  void EndGesture(const std::string& caption);
  void AbandonGesture();
  void Restore(const TDesignState& state);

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
  int gridSize_ = 8;
  std::vector<TComponent*> selection_;
  TComponent* inspected_ = nullptr;
  TDesignHistory history_;
  int gestureDepth_ = 0;
  TDesignState gestureStart_;
  bool loadPosted_ = false;
  // The designer's own window: the target of its posted messages, gone with the designer.
  TWinControl* window_ = nullptr;
};

// Registers TDreamDesigner for form texts (and the classes it needs); safe to call again.
void RegisterDesignerClasses();
std::vector<const TClassInfo*> DesignerClasses();

}  // namespace nv
