// The designer's editing commands on a small voucher form: each command is one undo step
// that undo takes back and redo puts again, whatever it changed; refused commands change
// nothing; drops go through the owner's drag events.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "VoucherTestForm.h"
#include "platform/designer/DreamDesigner.h"
#include "platform/ui/Dialogs.h"

namespace nv::test {
namespace {

// Deleter for the form pointer: the form is released through its Free method, not by delete.
struct TFormFree {
  void operator()(TForm* form) const { form->Free(); }
};

class DesignerCommands : public ::testing::Test {
 protected:
  // Insert is added to the allowed actions the form text sets, so the drop test can create
  // components; the designer is switched on only after its save handler is replaced.
  void SetUp() override {
    RegisterVoucherTestClasses();
    // Each test starts with the shared headless dialog service reset, so no answer queued for
    // another test is waiting here.
    HeadlessInteraction().Reset();
    form_.reset(nv::Create<TfrmVoucherTest>(nullptr));
    designer().SetAllowedActions(designer().AllowedActions() + TDesignerActions{daInsert});
    // The form text binds the form's own save handler, which writes to the shared log; this one
    // only marks every save as handled.
    designer().OnSaveChanges = [](TObject*, bool& handled) { handled = true; };
    designer().SetActive(true);
  }
  TfrmVoucherTest& form() { return *form_; }
  TDreamDesigner& designer() { return *form_->DreamDesigner1; }
  TDesignState State() { return CaptureDesignState(form()); }
  // A second field on the title band, so there is something to align against.
  TQRLabel* AddLabel(const std::string& name, int left, int top, int width) {
    auto* label = new TQRLabel(&form());
    label->SetName(name);
    label->SetParentComponent(form().TitleBand);
    label->Left = left;
    label->Top = top;
    label->Width = width;
    return label;
  }

  std::unique_ptr<TfrmVoucherTest, TFormFree> form_;
};

// The expected numbers fit lblTitle at left 10, top 8, width 120 on a grid of 8. A move to 61,35
// snaps to 64,32. Moving the selection by 16,8 takes left 10 to 26, which snaps to 24, and top 8
// to 16. Scaling by half gives left 5 and width 60.
TEST_F(DesignerCommands, EveryCommandIsOneStepThatUndoAndRedoReplay) {
  AddLabel("lblNote", 200, 30, 40);
  struct TCase {
    const char* name;
    std::function<void(TDreamDesigner&, TfrmVoucherTest&)> gesture;
    std::function<bool(TfrmVoucherTest&)> changed;
  };
  // Each case pairs a gesture with a predicate that must hold after the gesture and fail again
  // after its undo.
  const TCase cases[] = {
      {"move snaps to the grid",
       [](TDreamDesigner& d, TfrmVoucherTest& f) { d.MoveComponent(*f.lblTitle, 61, 35); },
       [](TfrmVoucherTest& f) { return f.lblTitle->Left == 64 && f.lblTitle->Top == 32; }},
      {"resize",
       [](TDreamDesigner& d, TfrmVoucherTest& f) { d.ResizeComponent(*f.lblTitle, 200, 24); },
       [](TfrmVoucherTest& f) { return f.lblTitle->Width == 200 && f.lblTitle->Height == 24; }},
      {"property by path",
       [](TDreamDesigner& d, TfrmVoucherTest& f) {
         d.SetComponentProperty(*f.lblTitle, "Font.Size", "14");
       },
       [](TfrmVoucherTest& f) { return f.lblTitle->Font()->Size() == 14; }},
      {"moving a selection of two",
       [](TDreamDesigner& d, TfrmVoucherTest& f) {
         d.Select(f.lblTitle);
         d.Select(f.FindComponent("lblNote"), true);
         d.MoveSelection(16, 8);
       },
       [](TfrmVoucherTest& f) { return f.lblTitle->Left == 24 && f.lblTitle->Top == 16; }},
      {"align right sides to the first",
       [](TDreamDesigner& d, TfrmVoucherTest& f) {
         d.Select(f.lblTitle);
         d.Select(f.FindComponent("lblNote"), true);
         d.AlignSelection(haRightSides, vaTops);
       },
       [](TfrmVoucherTest& f) {
         // Aligning right sides to the first selected puts lblNote's right edge at 10 + 120 = 130,
         // so a width of 40 gives left 90; tops align to lblTitle's 8.
         auto* note = static_cast<TQRLabel*>(f.FindComponent("lblNote"));
         return note->Left == 90 && note->Top == 8;
       }},
      {"size to the largest",
       [](TDreamDesigner& d, TfrmVoucherTest& f) {
         d.Select(f.lblTitle);
         d.Select(f.FindComponent("lblNote"), true);
         // Grow-to-largest takes lblNote's width from 40 to lblTitle's 120, while the height mode
         // sets both labels to 30.
         d.SizeSelection(smGrowToLargest, 0, smValue, 30);
       },
       [](TfrmVoucherTest& f) {
         auto* note = static_cast<TQRLabel*>(f.FindComponent("lblNote"));
         return note->Width == 120 && note->Height == 30 && f.lblTitle->Height == 30;
       }},
      {"scale by half",
       [](TDreamDesigner& d, TfrmVoucherTest& f) {
         d.Select(f.lblTitle);
         // Half of left 10 is 5 and half of width 120 is 60.
         d.ScaleSelection(50);
       },
       [](TfrmVoucherTest& f) { return f.lblTitle->Left == 5 && f.lblTitle->Width == 60; }},
      {"align to grid",
       [](TDreamDesigner& d, TfrmVoucherTest& f) {
         d.Select(f.lblTitle);
         // Left 10 rounds to the nearest multiple of 8, which is 8; top 8 is already on the grid,
         // so the predicate is false again after undo.
         d.AlignToGrid();
       },
       [](TfrmVoucherTest& f) { return f.lblTitle->Left == 8 && f.lblTitle->Top == 8; }},
      {"send to back",
       [](TDreamDesigner& d, TfrmVoucherTest& f) {
         d.Select(f.FindComponent("lblNote"));
         // The predicate reads the band's printables in order, so lblNote must come first after
         // being sent to the back.
         d.SendToBack();
       },
       [](TfrmVoucherTest& f) { return f.TitleBand->Printables().front()->Name() == "lblNote"; }},
  };
  // Every case ends undone, so each one starts from the same layout and the same undo count.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TDesignState before = State();
    const int steps = designer().History().UndoCount();
    c.gesture(designer(), form());
    ASSERT_TRUE(c.changed(form()));
    // The Select calls inside a gesture add no step, since the count rises by exactly one per
    // gesture.
    EXPECT_EQ(designer().History().UndoCount(), steps + 1);
    const TDesignState after = State();
    designer().Undo();
    EXPECT_EQ(State(), before);
    EXPECT_FALSE(c.changed(form()));
    designer().Redo();
    EXPECT_EQ(State(), after);
    designer().Undo();
  }
  // Each new gesture drops the redo step left by the previous case's undo, so only the last case's
  // step is left to redo.
  EXPECT_EQ(designer().History().RedoCount(), 1);
  designer().MoveComponent(*form().lblTitle, 16, 16);
  EXPECT_FALSE(designer().CanRedo()) << "a new step forgets what was undone";
}

TEST_F(DesignerCommands, DeletingAndUndoingBringsTheComponentBackWithItsProperties) {
  std::vector<std::string> log;
  designer().OnDeleteComponent = [&](TObject*, TComponent* c) {
    log.push_back("delete " + c->Name());
  };
  designer().OnInsertComponent = [&](TObject*, TComponent* c) {
    log.push_back("insert " + c->Name());
  };
  // Delete is granted only while the shown component's name starts with Ex; rfind at position 0
  // tests for that prefix.
  designer().OnShowProperty = [&](TObject*, TComponent* c) {
    TDesignerActions allowed = designer().AllowedActions() - TDesignerActions{daDelete};
    if (c->Name().rfind("Ex", 0) == 0) allowed = allowed + TDesignerActions{daDelete};
    designer().SetAllowedActions(allowed);
  };
  TQRLabel* added = AddLabel("ExLbl1", 40, 16, 64);
  added->Caption = "QA";
  added->Font()->SetSize(12);

  designer().Select(form().lblTitle);
  designer().Select(added, true);
  // lblTitle lacks the prefix, so the delete of both labels is refused as a whole, and it leaves
  // no undo step.
  EXPECT_THROW(designer().DeleteSelection(), EDesignerError);
  EXPECT_NE(form().FindComponent("ExLbl1"), nullptr) << "all or nothing";
  EXPECT_FALSE(designer().CanUndo());

  designer().Select(added);
  designer().DeleteSelection();
  EXPECT_EQ(form().FindComponent("ExLbl1"), nullptr);
  // The deleted component also leaves the selection, so nothing selected points at a freed object.
  EXPECT_TRUE(designer().Selection().empty());
  designer().Undo();
  auto* back = dynamic_cast<TQRLabel*>(form().FindComponent("ExLbl1"));
  ASSERT_NE(back, nullptr);
  // Undo rebuilds the label under its old band with the caption, font size and position set before
  // the delete.
  EXPECT_EQ(back->ParentBand(), form().TitleBand);
  EXPECT_EQ(back->Caption, "QA");
  EXPECT_EQ(back->Font()->Size(), 12);
  EXPECT_EQ(back->Left, 40);
  designer().Redo();
  EXPECT_EQ(form().FindComponent("ExLbl1"), nullptr);
  // Undo raises the insert event for the restored label and redo raises the delete event again, so
  // the log has three entries.
  EXPECT_EQ(log, (std::vector<std::string>{"delete ExLbl1", "insert ExLbl1", "delete ExLbl1"}));
}

TEST_F(DesignerCommands, DropsGoThroughTheOwnersDragEventsAsOneStep) {
  TObject source;
  std::vector<std::string> log;
  // The handler accepts only this test's source over the detail band; the log records the target
  // name and the drop coordinates.
  designer().OnDragOver = [&](TObject*, TObject* s, TComponent* target, int x, int y, TDragState,
                              bool& accept) {
    log.push_back("over " + target->Name() + " " + std::to_string(x) + "," + std::to_string(y));
    accept = s == &source && target == form().DetailBand;
  };
  designer().OnDragDrop = [&](TObject*, TObject*, TComponent* target, int x, int y) {
    // The component made inside the drop handler, with its name and caption, belongs to the drop's
    // single undo step, so redo brings the caption back too.
    TComponent* made =
        designer().CreateComponent(TQRLabel::StaticClassInfo(), *target, x, y, 100, 13);
    made->SetName("ExLbl7");
    static_cast<TQRLabel*>(made)->Caption = "new";
  };
  // Over the title band the handler refuses: DragDrop returns false, no step is recorded and the
  // drop handler is not called.
  EXPECT_FALSE(designer().DragDrop(&source, *form().TitleBand, 8, 4));
  EXPECT_FALSE(designer().CanUndo());
  EXPECT_TRUE(designer().DragDrop(&source, *form().DetailBand, 40, 2));
  auto* made = dynamic_cast<TQRLabel*>(form().FindComponent("ExLbl7"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ParentBand(), form().DetailBand);
  // The new component becomes the only selection.
  EXPECT_EQ(designer().Selection(), std::vector<TComponent*>{made});
  EXPECT_EQ(designer().History().UndoCount(), 1);
  designer().Undo();
  EXPECT_EQ(form().FindComponent("ExLbl7"), nullptr);
  designer().Redo();
  ASSERT_NE(form().FindComponent("ExLbl7"), nullptr);
  EXPECT_EQ(static_cast<TQRLabel*>(form().FindComponent("ExLbl7"))->Caption, "new");
  // The drop handler writes nothing to the log, so only the two drag-over queries appear, with
  // their coordinates.
  EXPECT_EQ(log, (std::vector<std::string>{"over TitleBand 8,4", "over DetailBand 40,2"}));

  // a drop handler that fails leaves the layout as it was
  designer().OnDragDrop = [&](TObject*, TObject*, TComponent* target, int x, int y) {
    designer().CreateComponent(TQRLabel::StaticClassInfo(), *target, x, y, 100, 13);
    throw Exception("no room");
  };
  const TDesignState before = State();
  EXPECT_THROW(designer().DragDrop(&source, *form().DetailBand, 40, 2), Exception);
  EXPECT_EQ(State(), before);
}

TEST_F(DesignerCommands, RefusedCommandsChangeNothing) {
  const TDesignState before = State();
  // With only select and show allowed, moving, editing a property and creating a component each
  // raise EDesignerError.
  designer().SetAllowedActions({daSelect, daShow});
  EXPECT_THROW(designer().MoveComponent(*form().lblTitle, 0, 0), EDesignerError);
  EXPECT_THROW(designer().SetComponentProperty(*form().lblTitle, "Caption", "x"), EDesignerError);
  EXPECT_THROW(
      designer().CreateComponent(TQRLabel::StaticClassInfo(), *form().TitleBand, 0, 0, 9, 9),
      EDesignerError);
  designer().SetAllowedActions({daSelect, daShow, daEdit, daMove, daResize});
  // With editing allowed, a misspelled property path raises EPropertyError instead.
  EXPECT_THROW(designer().SetComponentProperty(*form().lblTitle, "Captoin", "x"), EPropertyError);
  // A width of 0 is refused even though resizing is allowed.
  EXPECT_THROW(designer().ResizeComponent(*form().lblTitle, 0, 10), EDesignerError);
  // Undo with an empty history raises rather than doing nothing.
  EXPECT_THROW(designer().Undo(), EDesignerError);
  EXPECT_THROW(designer().Select(form().DreamDesigner1), EDesignerError)
      << "the designer shows only the layout's components";
  // None of the refused calls changed the layout or added an undo step.
  EXPECT_EQ(State(), before);
  EXPECT_FALSE(designer().CanUndo());
  // Once the designer is inactive, a move is refused even though moving is still allowed.
  designer().SetActive(false);
  EXPECT_THROW(designer().MoveComponent(*form().lblTitle, 8, 8), EDesignerError);
}

TEST_F(DesignerCommands, DialogsAskThroughTheInteractionService) {
  AddLabel("lblNote", 200, 30, 40);
  designer().Select(form().lblTitle);
  designer().Select(form().FindComponent("lblNote"), true);
  // A cancelled dialog returns false and records no step.
  HeadlessInteraction().Expect(dkDesignerAlign, TDialogAnswer{mrCancel, {}});
  EXPECT_FALSE(designer().ExecuteAlignDialog());
  // Only the horizontal choice is answered: left sides move lblNote to lblTitle's left of 10.
  HeadlessInteraction().Expect(dkDesignerAlign,
                               TDialogAnswer{mrOk, {{"Horizontal", Variant(int(haLeftSides))}}});
  EXPECT_TRUE(designer().ExecuteAlignDialog());
  EXPECT_EQ(static_cast<TQRLabel*>(form().FindComponent("lblNote"))->Left, 10);
  // Scaling by 200 percent takes lblTitle's width from 120 to 240.
  HeadlessInteraction().Expect(dkDesignerScale, TDialogAnswer{mrOk, {{"Percent", Variant(200)}}});
  EXPECT_TRUE(designer().ExecuteScaleDialog());
  EXPECT_EQ(form().lblTitle->Width, 240);
  HeadlessInteraction().Expect(
      dkDesignerSize,
      TDialogAnswer{mrOk, {{"WidthMode", Variant(int(smValue))}, {"Width", Variant(50)}}});
  EXPECT_TRUE(designer().ExecuteSizeDialog());
  EXPECT_EQ(form().lblTitle->Width, 50);
  // Three accepted dialogs give three steps; the cancelled one adds none.
  EXPECT_EQ(designer().History().UndoCount(), 3);
  // The headless service keeps a text journal of the dialogs it answered, here including the scale
  // dialog.
  EXPECT_NE(HeadlessInteraction().JournalText().find("DesignerScale"), std::string::npos);
}

TEST_F(DesignerCommands, TheInspectorListsPublishedPropertiesByPath) {
  designer().SetShowEvents(false);
  designer().Select(form().txtTD001);
  EXPECT_EQ(designer().InspectedComponent(), form().txtTD001);
  const auto props = designer().InspectorProperties();
  auto value = [&](const std::string& path) {
    for (const auto& [p, v] : props)
      if (p == path) return v;
    return std::string("<none>");
  };
  EXPECT_EQ(value("DataField"), "TD001");
  EXPECT_EQ(value("TextType"), "1");
  // Nested properties are listed by dotted path, and the value matches the live font's name.
  EXPECT_EQ(value("Font.Name"), form().txtTD001->Font()->Name());
  EXPECT_EQ(value("OnTextTypeChange"), "<none>") << "events stay out unless shown";
}

}  // namespace
}  // namespace nv::test
