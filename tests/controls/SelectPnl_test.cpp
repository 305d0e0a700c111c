/*
 * Checks the select panel, a control that shows either a range (begin and end edits with lookup
 * buttons) or a list of rows, chosen by Style and, for sp_UserChoice, by a switch box. A small
 * form owns one panel and records each lookup request it receives as a user message. A fresh form
 * and panel are built for every test. Each test drives the panel through its setters, inner
 * controls and events, then checks layout, visibility, event order, value ordering on exit, date
 * parsing, sorting, duplicate rules and the scheme text format. The layout numbers depend on the
 * default font measures that ExpectDefaultFontMeasures asserts first.
 */
#include "controls/SelectPnl.h"

#include <gtest/gtest.h>

#include "platform/core/CodePage.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"

namespace nv {
namespace {

// An option window holding one panel; it counts the lookup requests it receives.
class TfrmPanel : public TForm {
  NV_CLASS(TfrmPanel, TForm)
 public:
  // The 500 x 300 form leaves the default 353 x 45 panel room. The WM_USER + 10 handler treats
  // LParam as the control a lookup was asked for, and records it before the panel raises
  // OnOpenWinClick.
  explicit TfrmPanel(TComponent* owner) : TForm(owner) {
    SetBounds(0, 0, 500, 300);
    panel = new TSelectPanel(this);
    panel->SetName("spnTD001");
    panel->SetParent(this);
    SetMessageHandler(WM_USER + 10, [this](TMessage& m) {
      requests.push_back(static_cast<TWinControl*>(ParamToControl(m.LParam)));
    });
  }
  TSelectPanel* panel;
  // Lookup targets in arrival order; the lookup test compares this with the expected edits and
  // list.
  std::vector<TWinControl*> requests;
};
NV_PUBLISH(TfrmPanel) {}

class SelectPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    // The headless interaction state is reset before the form is built, so clicks and focus from
    // an earlier test are not seen here.
    HeadlessInteraction().Reset();
    form_ = new TfrmPanel(nullptr);
    panel_ = form_->panel;
  }
  // The form owns the panel, so deleting the form also frees whichever panel panel_ points to at
  // that moment, including one recreated inside a test.
  void TearDown() override { delete form_; }
  TfrmPanel* form_ = nullptr;
  TSelectPanel* panel_ = nullptr;
};

TEST_F(SelectPanel, NewPanelHasThePublishedDefaults) {
  // 353 x 45 is the range size; OtherWidth and OtherHeight hold the size used after a swap to the
  // list.
  EXPECT_EQ(panel_->BoundsRect(), Rect(0, 0, 353, 45));
  EXPECT_EQ(panel_->Style(), sp_Range);
  EXPECT_TRUE(panel_->UserChoice());
  EXPECT_TRUE(panel_->IsRangeMode());
  EXPECT_EQ(panel_->DateSign(), "/");
  EXPECT_EQ(panel_->HintWord(), SysText("区间选择"));
  // Two entries per word list: the horizontal layout reads entry 0 and the vertical layout reads
  // entry 1, as the pack test's BeginWords_1 shows after SetUseVertical.
  EXPECT_EQ(panel_->BeginWords()->Text(), SysText("起\r\n起\r\n"));
  EXPECT_EQ(panel_->FinalWords()->Text(), SysText("止\r\n止\r\n"));
  // Hint order, from WordsAndHints: entry 0 is the switch box, 1 the begin edit, 2 the begin
  // button, and so on.
  ASSERT_EQ(panel_->ChildHints()->Count(), 9);
  EXPECT_EQ(panel_->edFinal->Hint(), SysText("区间选择-截止信息"));
  EXPECT_EQ(panel_->btnClear->Hint(), SysText("多选-删除己选信息"));
  // The panel's glyph index passes to the list button, while the delete button keeps its own index
  // 47.
  EXPECT_EQ(panel_->GlyphIndex(), 8);
  EXPECT_EQ(panel_->btnList->GlyphIndex(), 8);
  EXPECT_EQ(panel_->btnDelete->GlyphIndex(), 47);
  EXPECT_EQ(panel_->btnClear->NumGlyphs(), 2);
  // 200 x 105 becomes the panel size when SetStyle(sp_Discrete) swaps away from a range.
  EXPECT_EQ(panel_->OtherWidth(), 200);
  EXPECT_EQ(panel_->OtherHeight(), 105);
  EXPECT_TRUE(panel_->CanOpenWin());
  EXPECT_TRUE(panel_->ColumnsAutoSize());
  EXPECT_EQ(panel_->ListBox->Cursor(), crHandPoint);
  EXPECT_FALSE(panel_->SwitchBox->Visible());
  EXPECT_TRUE(panel_->RangePanel->Visible());
  EXPECT_FALSE(panel_->ListPanel->Visible());
}

// Default font (MS Sans Serif, 11 pixels: Liberation Sans, Chinese from a Ming face): a line
// is 13 high and the word 起 11 wide; the layouts below follow from these two measures.
void ExpectDefaultFontMeasures(TSelectPanel& panel) {
  // Every pixel value in the layout tests is derived from these two measures, so a different font
  // fails here first rather than in each rectangle.
  ASSERT_EQ(TextHeightOf(*panel.Font()), 13);
  ASSERT_EQ(TextWidthOf(*panel.lblBegin->Font(), SysText("起")), 11);
}

// One expected layout: the panel's range-part rectangle and each inner control's rectangle, for
// one style, orientation and button setting.
struct LayoutCase {
  const char* name;
  TSelectStyle style;
  bool vertical;
  bool buttons;
  TRect panel, lblBegin, edBegin, btnBegin, lblFinal, edFinal, btnFinal;
};

TEST_F(SelectPanel, RangeLayouts) {
  ExpectDefaultFontMeasures(*panel_);
  // The panel below the caption line; each edit one past its word, the two edits alike.
  const LayoutCase cases[] = {
      {"horizontal with buttons", sp_Range, false, true, Rect(2, 16, 350, 42), Bounds(2, 1, 11, 13),
       Bounds(14, 1, 134, 24), Bounds(150, 1, 23, 23), Bounds(175, 1, 11, 13),
       Bounds(188, 1, 134, 24), Bounds(324, 1, 23, 23)},
      {"horizontal without buttons", sp_Range, false, false, Rect(2, 16, 350, 42),
       Bounds(2, 1, 11, 13), Bounds(14, 1, 159, 24), Bounds(175, 1, 23, 23), Bounds(177, 1, 11, 13),
       Bounds(190, 1, 159, 24), Bounds(351, 1, 23, 23)},
  };
  // The cases run in order on one panel. Buttons are on by default, so the first case checks the
  // start state and the second turns the buttons off.
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without buttons, each edit widens by one button plus its gap: 134 + 2 + 23 = 159.
    panel_->SetCanOpenWin(c.buttons);
    EXPECT_EQ(panel_->RangePanel->BoundsRect(), c.panel);
    EXPECT_EQ(panel_->lblBegin->BoundsRect(), c.lblBegin);
    EXPECT_EQ(panel_->edBegin->BoundsRect(), c.edBegin);
    EXPECT_EQ(panel_->btnBegin->BoundsRect(), c.btnBegin);
    EXPECT_EQ(panel_->lblFinal->BoundsRect(), c.lblFinal);
    EXPECT_EQ(panel_->edFinal->BoundsRect(), c.edFinal);
    EXPECT_EQ(panel_->btnFinal->BoundsRect(), c.btnFinal);
  }
}

TEST_F(SelectPanel, VerticalRangeSwapsTheSizeAndStacksTheEdits) {
  ExpectDefaultFontMeasures(*panel_);
  // The new other size is stored before the swap, so the vertical switch applies 248 x 73 and
  // keeps the old width.
  panel_->SetOtherWidth(248);
  panel_->SetOtherHeight(73);
  panel_->SetUseVertical(true);
  EXPECT_EQ(panel_->BoundsRect(), Rect(0, 0, 248, 73));
  // The old width, 353, becomes the other width, so switching back restores the range size.
  EXPECT_EQ(panel_->OtherWidth(), 353);
  // Range panel 243 x 54: gap (54 - 48) div 3 = 2; edits two past their words.
  EXPECT_EQ(panel_->RangePanel->BoundsRect(), Bounds(2, 16, 243, 54));
  EXPECT_EQ(panel_->lblBegin->BoundsRect(), Bounds(2, 2, 11, 13));
  // Each edit is 203 wide: 15 + 203 = 218, the button starts at 219 and ends at 242, inside the
  // 243-wide panel.
  EXPECT_EQ(panel_->edBegin->BoundsRect(), Bounds(15, 2, 203, 24));
  EXPECT_EQ(panel_->btnBegin->BoundsRect(), Bounds(219, 2, 23, 23));
  // The second row starts at 28, which is 2 + 24 (edit height) + 2 (gap).
  EXPECT_EQ(panel_->lblFinal->BoundsRect(), Bounds(2, 28, 11, 13));
  EXPECT_EQ(panel_->edFinal->BoundsRect(), Bounds(15, 28, 203, 24));
  EXPECT_EQ(panel_->btnFinal->BoundsRect(), Bounds(219, 28, 23, 23));
}

TEST_F(SelectPanel, ListLayoutAndUserChoicePlacement) {
  ExpectDefaultFontMeasures(*panel_);
  panel_->SetStyle(sp_Discrete);
  EXPECT_EQ(panel_->BoundsRect(), Rect(0, 0, 200, 105));  // swapped from a range
  EXPECT_EQ(panel_->ListPanel->BoundsRect(), Bounds(2, 16, 195, 86));
  // The list is 169 wide; 169 + 2 = 171 is where the button column starts, and 171 + 23 = 194 fits
  // in the 195-wide panel.
  EXPECT_EQ(panel_->ListBox->BoundsRect(), Bounds(0, 0, 169, 86));
  // The three buttons stack 23 apart, at 0, 23 and 46.
  EXPECT_EQ(panel_->btnList->BoundsRect(), Bounds(171, 0, 23, 23));
  EXPECT_EQ(panel_->btnDelete->BoundsRect(), Bounds(171, 23, 23, 23));
  EXPECT_EQ(panel_->btnClear->BoundsRect(), Bounds(171, 46, 23, 23));
  EXPECT_TRUE(panel_->ListPanel->Visible());
  EXPECT_FALSE(panel_->RangePanel->Visible());
  EXPECT_FALSE(panel_->IsRangeMode());

  panel_->SetStyle(sp_UserChoice);  // from a list: no swap
  EXPECT_EQ(panel_->BoundsRect(), Rect(0, 0, 200, 105));
  EXPECT_TRUE(panel_->SwitchBox->Visible());
  // Switch box: caption four characters (44) + 24 wide, 13 + 2 high, at caption height + 1.
  EXPECT_EQ(panel_->SwitchBox->BoundsRect(), Bounds(16, 14, 68, 15));
  // The range part starts at 29, just under the switch box (14 + 15).
  EXPECT_EQ(panel_->RangePanel->BoundsRect(), Bounds(2, 29, 196, 74));
  EXPECT_TRUE(panel_->RangePanel->Visible());
  EXPECT_TRUE(panel_->IsRangeMode());
  EXPECT_EQ(panel_->lblBegin->Caption(), SysText("起"));

  int typeClicks = 0;
  panel_->OnTypeClick = [&](TObject*) { ++typeClicks; };
  // Turning the choice off raises OnTypeClick once and brings the list part forward.
  panel_->SetUserChoice(false);
  EXPECT_EQ(typeClicks, 1);
  EXPECT_FALSE(panel_->IsRangeMode());
  EXPECT_TRUE(panel_->ListPanel->Visible());
  EXPECT_FALSE(panel_->RangePanel->Visible());
}

// OnStyleChanging may refuse a change by clearing accept. The log's numbers come from
// std::to_string on the enum, so sp_Range is 0, sp_Discrete 1 and sp_UserChoice 2.
TEST_F(SelectPanel, StyleChangeEventsAndRefusal) {
  std::string log;
  panel_->OnStyleChanging = [&](TObject*, TSelectStyle now, TSelectStyle& next, bool& accept) {
    log += "changing " + std::to_string(now) + ">" + std::to_string(next) + ";";
    accept = next != sp_UserChoice;
  };
  panel_->OnStyleChange = [&](TObject*, TSelectStyle old, TSelectStyle next) {
    log += "change " + std::to_string(old) + ">" + std::to_string(next) + ";";
  };
  const TRect before = panel_->edBegin->BoundsRect();
  // The change is refused: style, size, inner layout and switch box all stay as they were, and no
  // OnStyleChange is logged.
  panel_->SetStyle(sp_UserChoice);
  EXPECT_EQ(panel_->Style(), sp_Range);
  EXPECT_EQ(panel_->BoundsRect(), Rect(0, 0, 353, 45));
  EXPECT_EQ(panel_->edBegin->BoundsRect(), before);
  EXPECT_FALSE(panel_->SwitchBox->Visible());
  panel_->SetStyle(sp_Discrete);
  EXPECT_EQ(log, "changing 0>2;changing 0>1;change 0>1;");
}

// Each lookup button sends its target to the owning form first, focuses that target, and then
// raises OnOpenWinClick with the panel and the target.
TEST_F(SelectPanel, LookupButtonsAskTheOwnerOnceThenRaiseTheEvent) {
  std::vector<std::pair<TGSpeedButton*, TWinControl*>> buttons = {
      {panel_->btnBegin, panel_->edBegin},
      {panel_->btnFinal, panel_->edFinal},
  };
  std::vector<TWinControl*> events;
  panel_->OnOpenWinClick = [&](TSelectPanel* p, TWinControl* target) {
    EXPECT_EQ(p, panel_);
    EXPECT_EQ(form_->requests.size(), events.size() + 1);  // the request came first
    events.push_back(target);
  };
  for (auto& [button, target] : buttons) {
    ClickControl(*button);
    EXPECT_TRUE(target->Focused());
  }
  // The list's lookup button belongs to the list part, so the style must be a list before it is
  // clicked.
  panel_->SetStyle(sp_Discrete);
  ClickControl(*panel_->btnList);
  EXPECT_TRUE(panel_->ListBox->Focused());
  const std::vector<TWinControl*> expected = {panel_->edBegin, panel_->edFinal, panel_->ListBox};
  EXPECT_EQ(form_->requests, expected);
  EXPECT_EQ(events, expected);
}

TEST_F(SelectPanel, WordsAndHints) {
  TStringList one;
  one.Add("From");
  // A one-entry list is accepted, and the label takes entry 0.
  panel_->SetBeginWords(&one);
  EXPECT_EQ(panel_->BeginWords()->Count(), 1);
  EXPECT_EQ(panel_->lblBegin->Caption(), "From");
  TStringList none;
  // An empty word list is accepted and leaves no entries.
  panel_->SetFinalWords(&none);
  EXPECT_EQ(panel_->FinalWords()->Count(), 0);
  TStringList hints;
  hints.Add("switch");
  hints.Add("begin");
  // A shorter hint list only replaces the entries it covers; later controls keep their default
  // hints.
  panel_->SetChildHints(&hints);
  EXPECT_EQ(panel_->SwitchBox->Hint(), "switch");
  EXPECT_EQ(panel_->edBegin->Hint(), "begin");
  EXPECT_EQ(panel_->btnBegin->Hint(), SysText("区间选择-起始信息开窗"));  // entry 2 missing
}

TEST_F(SelectPanel, GlyphIndexWithoutPictureFallsBackToNone) {
  // An index with a picture reaches the buttons unchanged.
  panel_->SetGlyphIndex(9);
  EXPECT_EQ(panel_->btnList->GlyphIndex(), 9);
  panel_->SetGlyphIndex(30);  // in range, no picture
  EXPECT_EQ(panel_->GlyphIndex(), 30);
  // With no picture for index 30, the panel still reports 30, but every lookup button falls back
  // to 0.
  for (TF2Button* b : {panel_->btnBegin, panel_->btnFinal, panel_->btnList})
    EXPECT_EQ(b->GlyphIndex(), 0);
}

TEST_F(SelectPanel, EnabledReachesEveryInnerControl) {
  panel_->SetEnabled(false);
  EXPECT_FALSE(panel_->edBegin->Enabled());
  EXPECT_FALSE(panel_->btnClear->Enabled());
  panel_->SetEnabled(true);
  EXPECT_TRUE(panel_->ListBox->Enabled());
}

// When focus leaves the panel, it puts begin and end in order according to ValueType, and raises
// OnExit exactly once with itself as sender.
TEST_F(SelectPanel, BeginAndEndPutInOrderOnExit) {
  struct Case {
    const char* name;
    TSelectValueType type;
    TDateType dateType;
    bool autoChange;
    const char* begin;
    const char* end;
    const char* wantBegin;
    const char* wantEnd;
  };
  // The 1911 case: 093 → 2004 and 92 → 2003, so 20031231 < 20040101 and the two swap. The
  // 2004/02/30 begin does not parse, counts as 0, and so stays first.
  const Case cases[] = {
      {"dates swapped", vt_Date, dt_YYYYMMDD, true, "2004/05/01", "2004/03/01", "2004/03/01",
       "2004/05/01"},
      {"dates kept without AutoChangeDateSite", vt_Date, dt_YYYYMMDD, false, "2004/05/01",
       "2004/03/01", "2004/05/01", "2004/03/01"},
      {"year and month read as day 01", vt_Date, dt_YYYYMMDD, true, "2004/05", "2004/05/02",
       "2004/05", "2004/05/02"},
      {"month first", vt_Date, dt_MMDDYYYY, true, "12/01/2003", "01/15/2004", "12/01/2003",
       "01/15/2004"},
      {"years from 1911", vt_Date, dt_YYYMMDD, true, "093/01/01", "92/12/31", "92/12/31",
       "093/01/01"},
      {"unparseable date counts as 0", vt_Date, dt_YYYYMMDD, true, "2004/02/30", "2004/01/01",
       "2004/02/30", "2004/01/01"},
      {"numbers as integers", vt_Number, dt_NoneCare, true, "10", "9", "9", "10"},
      {"strings byte-wise", vt_String, dt_NoneCare, true, "10", "9", "10", "9"},
      {"strings swapped", vt_String, dt_NoneCare, true, " B ", "A", "A", "B"},
      {"discarded value kept", vt_String, dt_NoneCare, true, "*", "A", "*", "A"},
      {"empty end never swaps", vt_Number, dt_NoneCare, true, "5", "", "5", ""},
      {"floats with thousands", vt_Float, dt_NoneCare, true, "1,000.5", "99.5", "99.5", "1,000.5"},
      {"other mask untouched", vt_OtherMask, dt_NoneCare, true, "B", "A", "B", "A"},
  };
  // With the discard value "*" in use, a begin of "*" is left in place rather than compared.
  panel_->SetUseDiscard(true);
  panel_->SetDiscard("*");
  // A second edit on the form gives focus somewhere outside the panel to go, so the panel gets its
  // exit.
  auto* other = new TEdit(form_);
  other->SetParent(form_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel_->SetValueType(c.type);
    panel_->SetDateType(c.dateType);
    panel_->SetAutoChangeDateSite(c.autoChange);
    panel_->edBegin->SetText(c.begin);
    panel_->edFinal->SetText(c.end);
    int exits = 0;
    // The handler is replaced in every case, so each case counts only its own exits.
    panel_->OnExit = [&](TObject* sender) {
      EXPECT_EQ(sender, panel_);
      ++exits;
    };
    // Focus goes into the panel and then out of it; leaving is what triggers the ordering.
    panel_->edBegin->SetFocus();
    other->SetFocus();
    EXPECT_EQ(panel_->edBegin->Text(), c.wantBegin);
    EXPECT_EQ(panel_->edFinal->Text(), c.wantEnd);
    EXPECT_EQ(exits, 1);
  }
}

// DateValue returns the date as a yyyymmdd integer, or 0 when the text does not parse under
// DateType.
TEST_F(SelectPanel, DateTexts) {
  struct Case {
    TDateType type;
    const char* text;
    int value;
  };
  // A missing day reads as 01. YY years count from 1911: 93 → 2004, so 93/2/28 → 20040228, while
  // 92/2/29 is 0 because 2003 has no 29 February. Only the "/" date sign separates parts, and
  // extra parts or an empty text give 0.
  const Case cases[] = {
      {dt_YYYYMMDD, "2004/05", 20040501}, {dt_MMDDYYYY, "05/2004", 20040501},
      {dt_DDMMYYYY, "05/2004", 20040501}, {dt_DDMMYYYY, "31/12/2003", 20031231},
      {dt_YYMMDD, "92/2/29", 0},          {dt_YYMMDD, "93/2/28", 20040228},
      {dt_YYYYMMDD, "2004-05-01", 0},     {dt_YYYYMMDD, "2004/x/01", 0},
      {dt_YYYYMMDD, "2004/05/01/01", 0},  {dt_YYYYMMDD, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    panel_->SetDateType(c.type);
    EXPECT_EQ(panel_->DateValue(c.text), c.value);
  }
}

TEST_F(SelectPanel, AddItemMakesColumnsPadsAndDropsDuplicates) {
  TOruListView* list = panel_->ListBox;
  // An empty row is rejected and adds nothing.
  EXPECT_FALSE(list->AddItem({}));
  // The first row creates one column per field, named Data1, Data2, Data3.
  ASSERT_TRUE(list->AddItem({"A01", "Apple", "kg"}));
  ASSERT_EQ(panel_->Columns()->Count(), 3);
  EXPECT_EQ(panel_->Columns()->Items(2)->Caption(), "Data3");
  // "Apple" and "Data2": five bytes, each as wide as a W
  EXPECT_EQ(panel_->Columns()->Items(1)->Width(), 5 * TextWidthOf(*list->Font(), "W"));
  // A row with fewer fields gets empty sub items up to the column count, here 2.
  ASSERT_TRUE(list->AddItem({"B"}));
  EXPECT_EQ(panel_->Items()->Item(1)->SubItems()->Count(), 2);  // padded
  list->Clear();
  // Sorting and the duplicate rule are checked in list style, where SortListBox reports true.
  panel_->SetStyle(sp_Discrete);
  panel_->SetCheckDuplicate(cd_CaseInsensitive);
  EXPECT_TRUE(panel_->SortListBox());
  list->AddItem({"abc"});
  // Under cd_CaseInsensitive, "ABC" matches the existing "abc" and is dropped.
  list->AddItem({"ABC"});
  EXPECT_EQ(panel_->Items()->Count(), 1);
  panel_->SetCheckDuplicate(cd_CheckCase);
  // Under cd_CheckCase, only exact matches are dropped, so "Abc" is added.
  list->AddItem({"Abc"});
  EXPECT_EQ(panel_->Items()->Count(), 2);
}

TEST_F(SelectPanel, SchemeValuesRoundTrip) {
  // Separators in the scheme text: \x03 splits the style name from its parts, \x04 ends each row,
  // and \x01 splits a caption from its sub items.
  const std::string c1(1, '\x01'), c3(1, '\x03'), c4(1, '\x04');
  struct Case {
    const char* name;
    std::string text;
    int rows;
  };
  // A range keeps begin and end after the style. The user-choice form adds True or False for range
  // mode before the values. Each text must come back unchanged from SchemeValue.
  const Case cases[] = {
      {"range", "sp_Range" + c3 + "A01" + c3 + "A09", 0},
      {"range with empty end", "sp_Range" + c3 + "A01" + c3, 0},
      {"rows with sub items", "sp_Discrete" + c3 + "A" + c1 + "x" + c4 + "B" + c1 + c4, 2},
      {"empty list", "sp_Discrete" + c3, 0},
      {"user choice range", "sp_UserChoice" + c3 + "True" + c3 + "1" + c3 + "2", 0},
      {"user choice rows", "sp_UserChoice" + c3 + "False" + c3 + "K" + c4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(panel_->SetSchemeValue(c.text));
    EXPECT_EQ(panel_->Items()->Count(), c.rows);
    EXPECT_EQ(panel_->SchemeValue(), c.text);
  }
  // A row text restores padded rows: (A, x) and (B, empty).
  panel_->SetRowText("A" + c1 + "x" + c4 + "B" + c4);
  ASSERT_EQ(panel_->Items()->Count(), 2);
  // Row B gets one padded empty sub item, so its sub-item text is a single line break.
  EXPECT_EQ(panel_->Items()->Item(1)->SubItems()->Text(), "\r\n");
  // Rejected: an unknown style name, a range missing its end separator, and a choice flag that is
  // neither True nor False.
  for (const std::string& bad :
       {std::string("sp_Bogus"), "sp_Range" + c3 + "A", "sp_UserChoice" + c3 + "Maybe" + c3 + "x"})
    EXPECT_FALSE(panel_->SetSchemeValue(bad)) << bad;
}

// Each row as caption|sub item, in list order.
std::string Rows(const TSelectPanel& panel) {
  std::string text;
  for (int i = 0; i < panel.Items()->Count(); ++i) {
    const TListItem* row = panel.Items()->Item(i);
    // Rows are joined by single spaces and sub items by "|"; an empty sub item leaves a trailing
    // "|".
    text += (i > 0 ? " " : "") + row->Caption();
    for (int k = 0; k < row->SubItems()->Count(); ++k) text += "|" + row->SubItems()->Get(k);
  }
  return text;
}

TEST_F(SelectPanel, HeaderClicksSortTheRowsCollatedAndCaseInsensitive) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> rows;
    std::vector<int> clicks;
    std::string want;
  };
  // Sorting compares case-insensitively and breaks ties on the other column. A second click on the
  // same column reverses it, and a newly clicked column starts ascending.
  const Case cases[] = {
      // The caption column starts as the sort column, ascending: its first click descends.
      {"caption column first click descends",
       {{"banana"}, {"Apple"}, {"cherry"}},
       {0},
       "cherry banana Apple"},
      {"second click ascends, case ignored",
       {{"banana"}, {"Apple"}, {"cherry"}},
       {0, 0},
       "Apple banana cherry"},
      {"sub item column, ties by caption",
       {{"B", "x"}, {"A", "y"}, {"C", "X"}},
       {1},
       "B|x C|X A|y"},
      {"caption column, ties by column 1", {{"a", "2"}, {"A", "1"}}, {0, 0}, "A|1 a|2"},
      {"another column starts ascending", {{"b", "1"}, {"a", "2"}}, {1, 1, 0}, "a|2 b|1"},
      {"missing sub item sorts as empty", {{"a", "z"}, {"b", ""}}, {1}, "b| a|z"},
      // GB bytes put the second-level 亍 after 中; the collation reads them as chu and zhong.
      {"Chinese by pronunciation",
       {{SysText("中")}, {SysText("亍")}, {SysText("阿")}},
       {0, 0},
       SysText("阿 亍 中")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new panel, so the sort column and direction from the previous case do not
    // carry over.
    delete panel_;
    panel_ = new TSelectPanel(form_);
    panel_->SetParent(form_);
    panel_->SetStyle(sp_Discrete);
    for (const auto& row : c.rows) panel_->ListBox->AddItem(row);
    for (int column : c.clicks) panel_->ListBox->ClickColumn(column);
    EXPECT_EQ(Rows(*panel_), c.want);
  }
}

TEST_F(SelectPanel, InnerMouseEventsReachThePanelWithItsSenderRule) {
  struct Case {
    const char* name;
    TControl* inner;
    bool keepsSender;
  };
  // The user-choice style is set so the switch box is shown and can take mouse events.
  panel_->SetStyle(sp_UserChoice);
  // The edits and the list pass events on with their own sender and coordinates. The buttons and
  // switch box send the panel instead, with the point moved into the panel's space.
  const Case cases[] = {
      {"begin edit", panel_->edBegin, true},    {"end edit", panel_->edFinal, true},
      {"list", panel_->ListBox, true},          {"begin button", panel_->btnBegin, false},
      {"switch box", panel_->SwitchBox, false}, {"clear button", panel_->btnClear, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TObject* sender = nullptr;
    TPoint at{-1, -1};
    std::string log;
    panel_->OnMouseDown = [&](TObject* s, TMouseButton, TShiftState, int x, int y) {
      sender = s;
      at = TPoint{x, y};
      log += "down;";
    };
    panel_->OnMouseMove = [&](TObject*, TShiftState, int, int) { log += "move;"; };
    panel_->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { log += "up;"; };
    // The double click must come with the same sender as the mouse down.
    panel_->OnDblClick = [&](TObject* s) { log += s == sender ? "dbl;" : "dbl?;"; };
    c.inner->OnMouseDown(c.inner, mbLeft, {}, 3, 4);
    c.inner->OnMouseMove(c.inner, {}, 3, 4);
    c.inner->OnMouseUp(c.inner, mbLeft, {}, 3, 4);
    c.inner->OnDblClick(c.inner);
    EXPECT_EQ(log, "down;move;up;dbl;");
    TPoint want{3, 4};
    if (!c.keepsSender) {
      const TPoint origin = c.inner->FormOrigin(), panelOrigin = panel_->FormOrigin();
      // Example: an inner control whose form origin is 10 right of the panel's turns x 3 into 13.
      want = TPoint{3 + origin.X - panelOrigin.X, 4 + origin.Y - panelOrigin.Y};
    }
    EXPECT_EQ(sender, c.keepsSender ? static_cast<TObject*>(c.inner) : panel_);
    EXPECT_EQ(at.X, want.X);
    EXPECT_EQ(at.Y, want.Y);
  }
}

TEST_F(SelectPanel, InnerClicksKeysAndListEventsReachThePanel) {
  std::vector<TObject*> clicks;
  panel_->OnClick = [&](TObject* s) { clicks.push_back(s); };
  panel_->SetStyle(sp_Discrete);
  panel_->ListBox->AddItem({"A"});
  panel_->ListBox->AddItem({"B"});
  ClickControl(*panel_->btnClear);  // the clear button still does its work first
  EXPECT_EQ(panel_->Items()->Count(), 0);
  ClickControl(*panel_->ListBox);
  // The clear button's click is reported with the panel as sender, and the list's click with the
  // list as sender.
  EXPECT_EQ(clicks, (std::vector<TObject*>{panel_, panel_->ListBox}));

  std::vector<TObject*> keys;
  panel_->OnKeyDown = [&](TObject* s, Word&, TShiftState) { keys.push_back(s); };
  panel_->OnKeyPress = [&](TObject* s, char&) { keys.push_back(s); };
  panel_->SetStyle(sp_Range);
  panel_->edBegin->SetFocus();
  PressKey(*panel_->edBegin, 'X');
  ASSERT_FALSE(keys.empty());
  // Key events from the begin edit reach the panel with the edit, not the panel, as sender.
  for (TObject* s : keys) EXPECT_EQ(s, panel_->edBegin);

  panel_->SetStyle(sp_Discrete);
  panel_->ListBox->AddItem({"A"});
  panel_->ListBox->AddItem({"B"});
  std::string selects;
  panel_->OnItemSelect = [&](TObject* s, TListItem* item, int index, bool selected) {
    EXPECT_EQ(s, panel_->ListBox);
    selects += item->Caption() + std::to_string(index) + (selected ? "+" : "-") + ";";
  };
  int changes = 0;
  panel_->OnItemChange = [&](TObject*, TListItem*, TItemChange) { ++changes; };
  // Selecting row 1 raises OnItemSelect once with the list as sender, and also raises
  // OnItemChange.
  panel_->Items()->Item(1)->SetSelected(true);
  EXPECT_EQ(selects, "B1+;");
  EXPECT_GT(changes, 0);
  bool asked = false;
  panel_->OnItemChanging = [&](TObject*, TListItem*, TItemChange, bool& allow) {
    asked = true;
    // Refusing in OnItemChanging cancels the caption edit, so row 0 keeps "A".
    allow = false;
  };
  panel_->Items()->Item(0)->SetCaption("Z");
  EXPECT_TRUE(asked);
  EXPECT_EQ(panel_->Items()->Item(0)->Caption(), "A");
}

TEST_F(SelectPanel, ConditionValues) {
  panel_->edBegin->SetText("A01");
  panel_->edFinal->SetText("A09");
  Variant range = panel_->ConditionValue();
  // Three elements: a mode marker first (\x04 for a range), then the values, with the end value
  // last.
  ASSERT_EQ(range.ElementCount(), 3);
  EXPECT_EQ(range[0].AsString(), std::string(1, '\x04'));
  EXPECT_EQ(range[2].AsString(), "A09");
  panel_->SetStyle(sp_Discrete);
  panel_->ListBox->AddItem({"A", "x"});
  panel_->ListBox->AddItem({"B"});
  Variant rows = panel_->ConditionValue();
  ASSERT_EQ(rows.ElementCount(), 3);
  EXPECT_EQ(rows[0].AsString(), std::string(1, '\x05'));
  // The second row comes back with its padded empty sub item, so every row has the same width.
  ASSERT_EQ(rows[2].ElementCount(), 2);
  EXPECT_EQ(rows[2][0].AsString(), "B");
  EXPECT_EQ(rows[2][1].AsString(), "");
}

TEST_F(SelectPanel, SuppressedEditMaskRaisesNoChangeNotification) {
  int changes = 0;
  panel_->edBegin->OnChange = [&](TObject*) { ++changes; };
  panel_->edBegin->SetText("20040501");
  changes = 0;
  // SetEditMask reformats the existing text, turning 20040501 into 2004/05/01, without firing
  // OnChange.
  panel_->SetEditMask("9999/99/99;1; ");
  EXPECT_EQ(changes, 0) << "the edit's text was cleared and put back under the flag";
  EXPECT_EQ(panel_->edBegin->Text(), "2004/05/01");
  panel_->edBegin->SetText("20040502");
  EXPECT_EQ(changes, 1) << "the flag is cleared again";
}

// The list stays sorted whatever the rule. Only the duplicate rule decides which added captions
// are kept.
TEST_F(SelectPanel, DuplicateRowsGoWhereverTheyWereAdded) {
  struct Case {
    TCheckDuplicate rule;
    std::vector<std::string> added;
    std::vector<std::string> rows;
  } cases[] = {
      {cd_CheckCase, {"abc", "ABC", "abc"}, {"ABC", "abc"}},
      {cd_CheckCase, {"b", "a", "B", "a", "b"}, {"a", "B", "b"}},
      {cd_CaseInsensitive, {"abc", "ABC", "abc"}, {"ABC"}},
      {cd_None, {"abc", "ABC", "abc"}, {"ABC", "abc", "abc"}},  // still sorted, all kept
  };
  panel_->SetStyle(sp_Discrete);
  for (const Case& c : cases) {
    // The rule prints as its enum value, which together with the first two captions tells the
    // cases apart.
    SCOPED_TRACE(std::to_string(c.rule) + " " + c.added[0] + " " + c.added[1]);
    panel_->ListBox->Clear();
    panel_->SetCheckDuplicate(c.rule);
    for (const std::string& caption : c.added) panel_->ListBox->AddItem({caption});
    std::vector<std::string> rows;
    for (int i = 0; i < panel_->Items()->Count(); ++i)
      rows.push_back(panel_->Items()->Item(i)->Caption());
    EXPECT_EQ(rows, c.rows);
  }
}

TEST_F(SelectPanel, SetFocusInListModeFocusesTheList) {
  struct Case {
    const char* name;
    TSelectStyle style;
    bool userChoice;
    bool listFocused;  // otherwise the panel itself
  } cases[] = {
      {"range", sp_Range, true, false},
      {"list", sp_Discrete, true, true},
      {"user's choice, list", sp_UserChoice, false, true},
      {"user's choice, range", sp_UserChoice, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel_->SetStyle(c.style);
    panel_->SetUserChoice(c.userChoice);
    // Focus is cleared first, so each case starts with nothing focused.
    form_->FocusControl(nullptr);
    panel_->SetFocus();
    // In list mode the panel hands focus to its list; in range mode the panel itself takes focus.
    TWinControl* expected = c.listFocused ? static_cast<TWinControl*>(panel_->ListBox) : panel_;
    EXPECT_EQ(form_->FocusedControl(), expected);
  }
}

// What the panel shows, its switch box and IsRangeMode (which the condition reader asks)
// tell the same story, however UserChoice and Style were set.
TEST_F(SelectPanel, SwitchBoxShownPanelAndRangeModeAgree) {
  struct Case {
    const char* name;
    std::vector<std::pair<TSelectStyle, int>> steps;  // style, then UserChoice (-1: not set)
    bool range;
    int clicks;  // the switch box clicks only while it is shown
  } cases[] = {
      {"choice off before the style", {{sp_Range, 0}, {sp_UserChoice, -1}}, false, 0},
      {"choice on before the style", {{sp_Discrete, 1}, {sp_UserChoice, -1}}, true, 0},
      {"choice off after the style", {{sp_UserChoice, 0}}, false, 1},
      {"off, then back through a range",
       {{sp_UserChoice, 0}, {sp_Range, 1}, {sp_UserChoice, -1}},
       true,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a range with the choice on, so earlier cases leave no state behind.
    panel_->SetStyle(sp_Range);
    panel_->SetUserChoice(true);
    int clicks = 0;
    panel_->OnClick = [&](TObject*) { ++clicks; };
    for (const auto& [style, choice] : c.steps) {
      // The style is set only when it differs, so no step re-applies the current style.
      if (style != panel_->Style()) panel_->SetStyle(style);
      if (choice >= 0) panel_->SetUserChoice(choice != 0);
    }
    EXPECT_EQ(panel_->IsRangeMode(), c.range);
    EXPECT_EQ(panel_->SwitchBox->Checked(), c.range);
    EXPECT_EQ(panel_->RangePanel->Visible(), c.range);
    EXPECT_EQ(panel_->ListPanel->Visible(), !c.range);
    // The condition marker (\x04 for range, \x05 for rows) must match the visible part.
    EXPECT_EQ(panel_->ConditionValue()[0].AsString(), std::string(1, c.range ? '\x04' : '\x05'));
    EXPECT_EQ(clicks, c.clicks);
    // The handler captures this iteration's counter by reference, so it is cleared before that
    // counter goes out of scope.
    panel_->OnClick = nullptr;
  }
}

}  // namespace
}  // namespace nv
