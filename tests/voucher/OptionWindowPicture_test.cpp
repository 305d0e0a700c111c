// Pictures of the line-clearance option window in the three interface languages, for people
// to look at: build/dev/options_<language>_<page>.png. Every caption shown fits its control.
#include "VoucherFixture.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/FormPicture.h"
#include "platform/ui/Menus.h"
#include "suite/demo/LanguagePacks.h"
#include "voucher/options/QCPR31Optf.h"

namespace nv::testing {
namespace {

// The room a control gives its caption, as the form picture draws it (0: no caption shown).
int CaptionRoom(const TControl& c) {
  if (dynamic_cast<const TCheckBox*>(&c) || dynamic_cast<const TRadioButton*>(&c))
    return c.Width() - 17;
  if (auto* b = dynamic_cast<const TBitBtn*>(&c)) {
    const TGlyph* glyph = b->Glyph();
    const int glyphWidth = glyph && !glyph->Empty() ? glyph->Width() / b->NumGlyphs() + 4 : 0;
    return c.Width() - glyphWidth;
  }
  if (dynamic_cast<const TButton*>(&c)) return c.Width() - 4;
  if (dynamic_cast<const TGroupBox*>(&c)) return c.Width() - 12;
  if (auto* t = dynamic_cast<const TToolButton*>(&c); t && t->ToolBar()->ShowCaptions())
    return c.Width() - (t->Style() == tbsDropDown ? 14 : 0);
  if (auto* l = dynamic_cast<const TLabel*>(&c); l && !l->WordWrap()) return c.Width();
  return 0;
}

bool Overlap(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// What a person would see cut or crowded among the showing controls: a caption wider than its
// room, a label running into (or touching) a control beside it, a tool button past its bar, a
// list header wider than its column; and, in a translated window, a text the packs missed.
void FindCaptionFaults(const TWinControl& parent, bool english, std::vector<std::string>& faults) {
  auto say = [&](const TControl& c, const std::string& caption, const std::string& what) {
    const TControl* named = &c;  // a panel's inner controls go by the panel's name
    while (named->Name().empty() && named->Parent()) named = named->Parent();
    faults.push_back(named->Name() + " \"" + AnsiToUtf8(caption) + "\": " + what);
  };
  for (TControl* c : parent.Controls()) {
    if (!c->Showing()) continue;
    const std::string caption = StripHotkey(c->Caption());
    if (const int room = CaptionRoom(*c); room && !caption.empty()) {
      const int need = TextWidthOf(*c->Font(), caption);
      if (need > room) say(*c, caption, std::to_string(need) + " wide in " + std::to_string(room));
      if (english && std::any_of(caption.begin(), caption.end(),
                                 [](char b) { return static_cast<unsigned char>(b) >= 0x80; }))
        say(*c, caption, "not translated");
    }
    if (dynamic_cast<TLabel*>(c)) {
      TRect reach = c->BoundsRect();
      ++reach.Right;  // a caption flush against its neighbour reads as one word
      for (TControl* other : parent.Controls())
        if (other != c && other->Showing() && Overlap(reach, other->BoundsRect()))
          say(*c, caption, "runs into " + other->Name());
    }
    if (auto* t = dynamic_cast<TToolButton*>(c); t && t->Left() + t->Width() > parent.ClientWidth())
      say(*c, caption, "past the edge of its bar");
    if (auto* list = dynamic_cast<TListView*>(c); list && list->ViewStyle() == vsReport)
      for (int i = 0; i < list->Columns()->Count(); ++i) {
        TListColumn* column = list->Columns()->Items(i);
        const int need = TextWidthOf(*list->Font(), column->Caption()) + 6;
        if (need > column->Width())
          say(*c, column->Caption(),
              "column header " + std::to_string(need) + " wide in " +
                  std::to_string(column->Width()));
      }
    if (auto* win = dynamic_cast<TWinControl*>(c)) FindCaptionFaults(*win, english, faults);
  }
}

class OptionPictureSuite : public VoucherSuite {};

TEST_F(OptionPictureSuite, EveryPageInEveryLanguageShowsItsCaptionsWhole) {
  RegisterVoucherOptionClasses();
  for (const TWindowLanguage& language : kWindowLanguages) {
    SCOPED_TRACE(language.name);
    UseWindowLanguage(language);
    auto* form = nv::Create<TfrmQCPR31>(nullptr);
    std::unique_ptr<TForm, TFree> owned(form);
    form->SetShellServices(NewManager());
    form->SetModulePath(QC_BINARY_DIR "/src/module/QCPR31C.so");
    ASSERT_TRUE(form->Initialize(StartParams())) << U(form->TextLog());
    form->Show();
    EXPECT_EQ(form->edtTD001->Color(), TColor(0xAFFFFF)) << "the required document type";
    for (TTabSheet* page : {form->tsOption1, form->TabSheet1, form->tsOption2, form->tsFEP}) {
      SCOPED_TRACE(page->Name());
      form->pgOption->SetActivePage(page);
      if (page == form->tsFEP) {
        form->rgSendType->SetItemIndex(1);
        form->rgSendTypeClick(form->rgSendType);
        EXPECT_EQ(form->edtFaxEmailData->Color(), TColor(0xAFFFFF)) << "a number to type";
      }
      SaveFormPicture(*form, std::string(QC_BINARY_DIR "/options_") + language.name + "_" +
                                 page->Name() + ".png");
      std::vector<std::string> faults;
      FindCaptionFaults(*form, std::string(language.name) == "eng", faults);
      EXPECT_EQ(faults, std::vector<std::string>{});
    }
    form->Hide();
    HeadlessInteraction().Reset();
  }
}

}  // namespace
}  // namespace nv::testing
