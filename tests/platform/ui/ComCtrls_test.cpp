/*
 * Exercises the common controls through one fixture. SetUp registers the UI classes and creates an
 * ownerless form. Each test builds controls owned by that form and placed on it or on a given
 * parent, and TearDown frees the form together with them. Tests set properties, attach lambda
 * handlers that append to a log or count calls, and drive user actions such as key presses, clicks
 * and tab selection. They then check both the resulting state and the order in which the handlers
 * fired.
 */
#include "platform/ui/ComCtrls.h"

#include <gtest/gtest.h>

#include "platform/ui/Buttons.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Spin.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UiClasses.h"
#include "platform/ui/wwdbcomb.h"

namespace nv {
namespace {

struct ComCtrlsTest : ::testing::Test {
  void SetUp() override {
    // Registration comes first so that creating by class name, as the first test does, can find
    // each class.
    RegisterUiClasses();
    form = nv::Create<TForm>(nullptr);
  }
  void TearDown() override { form->Free(); }
  template <class T>
  T* Make(const char* name, TWinControl* parent = nullptr) {
    // The form owns each made component, so TearDown's Free releases it.
    auto* c = new T(form);
    c->SetName(name);
    // Types not derived from TControl are only owned and named; the if constexpr keeps SetParent
    // from being compiled for them.
    if constexpr (std::is_base_of_v<TControl, T>) c->SetParent(parent ? parent : form);
    return c;
  }
  TForm* form;
};

TEST_F(ComCtrlsTest, EveryPlacedClassIsCreatedByName) {
  // Each listed name must resolve through the registry to a class whose ClassName reports the same
  // name.
  for (const char* name : {"TForm",
                           "TLabel",
                           "TEdit",
                           "TMaskEdit",
                           "TMemo",
                           "TComboBox",
                           "TCheckBox",
                           "TRadioButton",
                           "TRadioGroup",
                           "TButton",
                           "TBitBtn",
                           "TSpeedButton",
                           "TToolBar",
                           "TToolButton",
                           "TPageControl",
                           "TTabSheet",
                           "TGroupBox",
                           "TPanel",
                           "TSplitter",
                           "TListView",
                           "TStatusBar",
                           "TProgressBar",
                           "TSpinEdit",
                           "TImageList",
                           "TPopupMenu",
                           "TMainMenu",
                           "TMenuItem",
                           "TStringGrid",
                           "TDrawGrid",
                           "TTreeView",
                           "TwwDBCustomComboBox",
                           "TOpenDialog",
                           "TSaveDialog",
                           "TPrinterSetupDialog"}) {
    TComponent* c = FindClass(name).CreateComponent(form);
    EXPECT_EQ(c->ClassName(), name);
  }
}

TEST_F(ComCtrlsTest, PageChangesAskFirstAndHiddenTabsAreSkipped) {
  auto* pg = Make<TPageControl>("pgOption");
  auto* ts1 = Make<TTabSheet>("tsOption1");
  auto* ts2 = Make<TTabSheet>("tsOption2");
  auto* ts3 = Make<TTabSheet>("tsFEP");
  // The pages join in order, so ts1 gets index 0 and is the page shown first.
  for (TTabSheet* ts : {ts1, ts2, ts3}) ts->SetPageControl(pg);
  EXPECT_EQ(pg->ActivePage(), ts1) << "the first page shows";
  std::string log;
  bool allow = false;
  // OnChanging can veto. The first SelectTab sees allow false and stays on ts1; the second is
  // allowed. The expected log shows OnChanging once per attempt, then the new page's OnShow, then
  // OnChange.
  pg->OnChanging = [&](TObject*, bool& ok) {
    log += "changing;";
    ok = allow;
  };
  pg->OnChange = [&](TObject*) { log += "change;"; };
  ts2->OnShow = [&](TObject*) { log += "show2;"; };
  EXPECT_FALSE(pg->SelectTab(ts2));
  EXPECT_EQ(pg->ActivePage(), ts1);
  allow = true;
  EXPECT_TRUE(pg->SelectTab(ts2));
  EXPECT_EQ(log, "changing;changing;show2;change;");
  EXPECT_TRUE(ts2->Visible());
  EXPECT_FALSE(ts1->Visible());

  // With ts3's tab hidden, moving forward from ts2 wraps round to ts1. The hidden tab drops out of
  // the numbering with TabIndex -1, while ts2 keeps 1.
  ts3->SetTabVisible(false);
  pg->SelectNextPage(true);
  EXPECT_EQ(pg->ActivePage(), ts1) << "the hidden tab is skipped, wrapping round";
  EXPECT_EQ(ts3->TabIndex(), -1);
  EXPECT_EQ(ts2->TabIndex(), 1);
  pg->SetActivePageIndex(1);
  // Hiding the active page's tab activates the next visible page, here ts1 because ts3 is hidden
  // too, and that page fills the page control's client area.
  ts2->SetTabVisible(false);
  EXPECT_EQ(pg->ActivePage(), ts1) << "hiding the active tab shows the next visible page";
  EXPECT_EQ(ts1->BoundsRect(), pg->ClientRect());
}

TEST_F(ComCtrlsTest, PageLeavesFocusOnThePageControlWhenItsControlHides) {
  auto* pg = Make<TPageControl>("pgOption");
  auto* ts1 = Make<TTabSheet>("tsOption1");
  auto* ts2 = Make<TTabSheet>("tsOption2");
  ts1->SetPageControl(pg);
  ts2->SetPageControl(pg);
  auto* edt = Make<TEdit>("edtA", ts1);
  // Focus sits inside ts1. Switching to ts2 hides the edit, and the form's active control is
  // expected to fall back to the page control.
  edt->SetFocus();
  pg->SetActivePage(ts2);
  EXPECT_EQ(form->ActiveControl(), pg);
}

TEST_F(ComCtrlsTest, APageFreedBeforeItsPageControlTakesTheFocusWithIt) {
  auto* pg = Make<TPageControl>("pgOption");
  auto* ts1 = Make<TTabSheet>("tsOption1");
  auto* ts2 = Make<TTabSheet>("tsOption2");
  ts1->SetPageControl(pg);
  ts2->SetPageControl(pg);
  pg->SetActivePage(ts2);
  auto* edt = Make<TEdit>("edtA", ts2);
  edt->SetFocus();
  // ASSERT rather than EXPECT, because the rest only means something if the edit really held focus
  // before its page goes.
  ASSERT_EQ(form->ActiveControl(), edt);
  delete ts2;  // as the form's owner list frees its pages before the page control
  // Deleting the page that holds the focused edit clears the form's active control and leaves the
  // form itself focused.
  EXPECT_EQ(form->ActiveControl(), nullptr);
  EXPECT_EQ(form->FocusedControl(), form);
  // Freeing the form then walks from the form's focus; the sanitizer run sees a stale page.
}

TEST_F(ComCtrlsTest, ListViewItemsSelectionEditingAndSorting) {
  auto* lv = Make<TListView>("lstCondition");
  lv->SetViewStyle(vsReport);
  lv->Columns()->Add()->SetCaption("方案名称");
  lv->Columns()->Add()->SetCaption("创建时间");
  for (const char* name : {"b", "A", "c"}) {
    TListItem* item = lv->Items()->Add();
    item->SetCaption(name);
    item->SubItems()->Add("2004/03/07");
  }
  // Turning on text sorting reorders the existing items at once: added as b, A, c, they read back
  // as A, b, c.
  lv->SetSortType(stText);
  std::vector<std::string> order;
  for (int i = 0; i < lv->Items()->Count(); ++i) order.push_back(lv->Items()->Item(i)->Caption());
  EXPECT_EQ(order, (std::vector<std::string>{"A", "b", "c"}));

  std::string log;
  lv->OnSelectItem = [&](TObject*, TListItem* item, bool selected) {
    log += item->Caption() + (selected ? "+" : "-") + ";";
  };
  // Without MultiSelect, selecting c first deselects A, so the handler sees A+, A-, c+ and
  // SelCount stays 1.
  lv->Items()->Item(0)->SetSelected(true);
  lv->Items()->Item(2)->SetSelected(true);
  EXPECT_EQ(log, "A+;A-;c+;") << "one selection without MultiSelect";
  EXPECT_EQ(lv->Selected(), lv->Items()->Item(2));
  EXPECT_EQ(lv->SelCount(), 1);

  // renaming in place: the handler may keep the old caption
  lv->OnEdited = [](TObject*, TListItem* item, std::string& s) {
    // An empty edit result is replaced by the old caption, so finishing with "" keeps c while "Z"
    // renames it. Once ReadOnly is set, EditCaption refuses to start.
    if (s.empty()) s = item->Caption();
  };
  TListItem* c = lv->Items()->Item(2);
  ASSERT_TRUE(c->EditCaption());
  lv->FinishCaptionEdit(c, "");
  EXPECT_EQ(c->Caption(), "c");
  lv->FinishCaptionEdit(c, "Z");
  EXPECT_EQ(lv->Items()->Item(2)->Caption(), "Z");
  lv->SetReadOnly(true);
  EXPECT_FALSE(c->EditCaption());

  TListColumn* clicked = nullptr;
  lv->OnColumnClick = [&](TObject*, TListColumn* column) { clicked = column; };
  // ClickColumn passes the column object at that index; with ColumnClick off, the handler is not
  // called.
  lv->ClickColumn(1);
  EXPECT_EQ(clicked, lv->Columns()->Items(1));
  lv->SetColumnClick(false);
  clicked = nullptr;
  lv->ClickColumn(0);
  EXPECT_EQ(clicked, nullptr);

  // Comparing b against a sorts descending, so Z comes first. Deleting it, the selected item,
  // leaves no selection.
  lv->CustomSort(
      [](TListItem* a, TListItem* b) { return CompareText(b->Caption(), a->Caption()); });
  EXPECT_EQ(lv->Items()->Item(0)->Caption(), "Z");
  lv->Items()->Delete(0);
  EXPECT_EQ(lv->Selected(), nullptr);
  // Properties also read back by name: the enum as its identifier, and the collection item's
  // Caption through its own published property.
  EXPECT_EQ(GetPropValue(*lv, "ViewStyle"), "vsReport");
  EXPECT_EQ(GetStrProp(*lv->Columns()->Items(0), "Caption"), "方案名称");
}

TEST_F(ComCtrlsTest, ToolButtonDropDownMenuAndStatusPanels) {
  auto* bar = Make<TToolBar>("ToolBar1");
  auto* insert = Make<TToolButton>("btnInsert", bar);
  auto* view = Make<TToolButton>("ToolButton1", bar);
  view->SetLeft(30);
  auto* menu = Make<TPopupMenu>("mnList");
  view->SetStyle(tbsDropDown);
  view->SetDropdownMenu(menu);
  // ArrangeButtons packs the buttons left to right, so view moves from its set Left of 30 to just
  // after insert.
  bar->ArrangeButtons();
  EXPECT_EQ(view->Left(), insert->Width());
  int popups = 0;
  menu->OnPopup = [&](TObject*) { ++popups; };
  // Clicking the drop-down arrow pops the menu once, at a point just below the button: its form Y
  // origin plus its height.
  view->ClickArrow();
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(menu->PopupPoint().Y, view->FormOrigin().Y + view->Height());

  auto* sb = Make<TStatusBar>("StatusBar1");
  sb->Panels()->Add()->SetText("页 1/3");
  sb->Panels()->Add()->SetWidth(120);
  SetPropValue(*sb->Panels()->Items(1), "Text", "100%");
  EXPECT_EQ(sb->Panels()->Count(), 2);
  // The status bar aligns to the bottom by default, so it ends at the form's client height.
  EXPECT_EQ(sb->Align(), alBottom);
  EXPECT_EQ(sb->Top() + sb->Height(), form->ClientHeight());
}

// A bar showing captions: every caption fits its button, buttons that pass the bar's edge
// start a second row in their order, and the bar grows to show it and shrinks back.
TEST_F(ComCtrlsTest, ToolBarShowingCaptionsFitsThemInRows) {
  auto* bar = Make<TToolBar>("ToolBar1");
  bar->SetAlign(alNone);
  bar->SetBounds(0, 0, 160, 24);
  // Fixed sizes give the numbers: the bar is 160 wide and buttons 36. The loop sets lefts 36, 72,
  // 108 and 144 before the captions rearrange them.
  bar->SetButtonWidth(36);
  bar->Font()->SetHeight(-10);
  std::vector<TToolButton*> buttons;
  for (const char* name : {"btnInsert", "btnOpen", "btnDelete", "ToolButton1"}) {
    buttons.push_back(Make<TToolButton>(name, bar));
    buttons.back()->SetLeft(static_cast<int>(buttons.size()) * 36);
  }
  buttons[3]->SetStyle(tbsDropDown);
  bar->SetShowCaptions(true);
  auto captions = [&](std::vector<const char*> texts) {
    for (std::size_t i = 0; i < texts.size(); ++i) buttons[i]->SetCaption(texts[i]);
  };
  // A drop-down button is 14 pixels wider than its face to hold the arrow, so the face width
  // leaves that part out.
  auto faceWidth = [](TToolButton* b) { return b->Width() - (b->Style() == tbsDropDown ? 14 : 0); };

  // With these captions each button widens to fit its text with the hotkey ampersand stripped. The
  // fourth no longer fits the row and starts a second one. The bar's height becomes the 2-pixel
  // top margin plus two button heights.
  captions({"Save(&S)", "Open(&O)", "Delete(&D)", "ViewIcon"});
  for (TToolButton* b : buttons) {
    SCOPED_TRACE(b->Name());
    EXPECT_LE(TextWidthOf(*b->Font(), StripHotkey(b->Caption())), faceWidth(b));
    EXPECT_LE(b->Left() + b->Width(), bar->ClientWidth());
  }
  EXPECT_EQ(buttons[0]->BoundsRect().Top, 2);
  EXPECT_GT(buttons[3]->Top(), buttons[0]->Top()) << "the last button starts the second row";
  EXPECT_EQ(bar->Height(), 2 + 2 * bar->ButtonHeight());
  bar->ArrangeButtons();  // arranged again, the rows keep their order
  EXPECT_EQ(buttons[0]->Left(), 0);
  EXPECT_LT(buttons[0]->Top(), buttons[3]->Top());

  // Single-letter captions fall back to the button width of 36, so one row holds all four. The
  // fourth sits at 3 × 36 = 108 on the top row at 2, and the bar returns to 24.
  captions({"S", "O", "D", "V"});
  for (TToolButton* b : buttons) EXPECT_EQ(faceWidth(b), 36) << b->Name();
  EXPECT_EQ(buttons[3]->Top(), 2);
  EXPECT_EQ(buttons[3]->Left(), 3 * 36);
  EXPECT_EQ(bar->Height(), 24) << "one row again: the bar's own height";
}

TEST_F(ComCtrlsTest, ProgressSpinGridTreeAndSpeedButtons) {
  auto* pb = Make<TProgressBar>("pbRender");
  pb->SetMax(5);
  pb->SetStep(2);
  // With Max 5 and step 2, the position goes 2, then 4; the third step would reach 6, past Max,
  // and is expected to wrap to 0. SetPosition(99) is clamped to Max.
  pb->StepIt();
  pb->StepIt();
  pb->StepIt();
  EXPECT_EQ(pb->Position(), 0) << "stepping past the end starts again";
  pb->SetPosition(99);
  EXPECT_EQ(pb->Position(), 5);

  auto* spin = Make<TSpinEdit>("seCopies");
  spin->SetMinValue(1);
  spin->SetMaxValue(9);
  // The value starts at MinValue 1. Two up-arrow presses step it to 3, and a value above MaxValue
  // shows clamped as 9.
  EXPECT_EQ(spin->Value(), 1);
  spin->SetFocus();
  PressKey(*spin, VK_UP);
  PressKey(*spin, VK_UP);
  EXPECT_EQ(spin->Value(), 3);
  spin->SetValue(42);
  EXPECT_EQ(spin->Text(), "9");

  auto* grid = Make<TStringGrid>("sgFields");
  grid->SetColCount(3);
  grid->SetRowCount(2);
  grid->SetCells(1, 1, "TD001");
  // Rows returns every cell of the row, empty strings included, for all three columns.
  EXPECT_EQ(grid->Rows(1), (std::vector<std::string>{"", "TD001", ""}));
  grid->SetOptions(grid->Options() + TGridOptions{goTabs});
  grid->SetFocus();
  PressKey(*grid, VK_TAB);
  EXPECT_EQ(grid->Col(), 2);
  bool refuse = true;
  // OnSelectCell vetoes the move, so FocusCell returns false.
  grid->OnSelectCell = [&](TObject*, int, int, bool& can) { can = !refuse; };
  EXPECT_FALSE(grid->FocusCell(1, 1));
  grid->SetRowCount(grid->RowCount() + 1);
  EXPECT_EQ(grid->RowCount(), 3);

  auto* tv = Make<TTreeView>("tvFields");
  TTreeNode* root = tv->Items()->AddChild(nullptr, "GMPTD");
  TTreeNode* child = tv->Items()->AddChild(root, "TD001");
  EXPECT_EQ(tv->Items()->Count(), 2);
  EXPECT_EQ(child->Level(), 1);
  TTreeNode* changed = nullptr;
  tv->OnChange = [&](TObject*, TTreeNode* n) { changed = n; };
  // SetSelected raises OnChange with the node. Deleting the root also removes its selected child,
  // leaving no selection.
  tv->SetSelected(child);
  EXPECT_EQ(changed, child);
  root->Delete();
  EXPECT_EQ(tv->Selected(), nullptr);

  auto* a = Make<TSpeedButton>("btnA");
  auto* b = Make<TSpeedButton>("btnB");
  a->SetGroupIndex(1);
  b->SetGroupIndex(1);
  // Buttons sharing GroupIndex 1 act as a radio set: pressing b releases a, and clicking b again
  // leaves it down.
  ClickControl(*a);
  ClickControl(*b);
  EXPECT_FALSE(a->Down());
  EXPECT_TRUE(b->Down());
  ClickControl(*b);
  EXPECT_TRUE(b->Down()) << "one button of a group stays down";
}

TEST_F(ComCtrlsTest, DataAwareComboMapsDisplayAndValue) {
  auto* cbo = Make<TwwDBCustomComboBox>("cboKind");
  // Each item holds display text and stored value separated by a tab. With MapList on, Value "2"
  // selects the item whose value part is 2, and DisplayText returns only the part before the tab.
  cbo->Items()->Add("打印\t0");
  cbo->Items()->Add("Fax\t2");
  cbo->SetMapList(true);
  cbo->SetValue("2");
  EXPECT_EQ(cbo->ItemIndex(), 1);
  EXPECT_EQ(cbo->DisplayText(1), "Fax");
  EXPECT_EQ(cbo->Value(), "2");
  EXPECT_TRUE(cbo->InheritsFrom("TComboBox")) << "the language reader tests this class first";
}

}  // namespace
}  // namespace nv
