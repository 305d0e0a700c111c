#pragma once
// What the designer remembers of a design run: the state of every component the user can
// touch, taken before and after each gesture, so that one gesture is one step to undo and
// redo however many components it changed, created or deleted.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/rtti/Classes.h"

namespace nv {

// Published values of an object by path ("Font.Name"), sub-objects followed, string lists
// as their text ("Items.Text"). Events are left out unless asked for.
std::vector<std::pair<std::string, std::string>> PublishedValues(const TObject& object,
                                                                 bool withEvents);

struct TDesignComponentState {
  std::string ClassName;
  std::string Parent;  // the parent component's name ("" for none)
  int Order = 0;       // place among the parent's children: the z-order
  std::map<std::string, std::string> Values;
  bool operator==(const TDesignComponentState&) const = default;
};
// By component name.
using TDesignState = std::map<std::string, TDesignComponentState>;

// The components of a form that the designer shows: those with a parent, and their parents.
std::vector<TComponent*> DesignComponents(const TComponent& form);
int DesignOrder(const TComponent& component);
void SetDesignOrder(TComponent& component, int order);
TDesignState CaptureDesignState(const TComponent& form);

struct TDesignStep {
  std::string Caption;
  TDesignState Before;  // the components the step changed, as they were ("" class: absent)
  TDesignState After;
};

// The two stacks of a design run. Unlimited: a run's steps hold only what they changed.
class TDesignHistory {
 public:
  // The step between two captures, or nothing when the gesture changed nothing.
  static bool MakeStep(const std::string& caption, const TDesignState& before,
                       const TDesignState& after, TDesignStep& step);
  void Push(TDesignStep step);
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  int UndoCount() const { return static_cast<int>(undo_.size()); }
  int RedoCount() const { return static_cast<int>(redo_.size()); }
  const TDesignStep& NextUndo() const { return undo_.back(); }
  const TDesignStep& NextRedo() const { return redo_.back(); }
  TDesignStep TakeUndo();
  TDesignStep TakeRedo();
  void PushRedo(TDesignStep step) { redo_.push_back(std::move(step)); }
  void PushUndo(TDesignStep step) { undo_.push_back(std::move(step)); }
  void Clear();

 private:
  std::vector<TDesignStep> undo_;
  std::vector<TDesignStep> redo_;
};

// What restoring a state does around the components it recreates or deletes.
struct TDesignRestoreHooks {
  std::function<void(TComponent&)> Deleting;  // before a component goes
  std::function<void(TComponent&)> Inserted;  // after a component came back
};

// Brings the form's components named in target to that state: absent ones are deleted,
// missing ones created, changed values set back, z-order restored.
void RestoreDesignState(TComponent& form, const TDesignState& target,
                        const TDesignRestoreHooks& hooks);

}  // namespace nv
