// Pictures of the line-clearance option window in the three interface languages, for people
// to look at: build/dev/options_<language>_<page>.png.
#include "VoucherFixture.h"
#include "platform/ui/FormPicture.h"
#include "suite/demo/LanguagePacks.h"
#include "voucher/options/QCPR31Optf.h"

namespace nv::testing {
namespace {

class OptionPictureSuite : public VoucherSuite {};

TEST_F(OptionPictureSuite, EveryPageInEveryLanguage) {
  RegisterVoucherOptionClasses();
  struct Language {
    const char* name;
    const char* codePage;
  };
  for (const Language& language : {Language{"chs", "936"}, {"cht", "950"}, {"eng", "437"}}) {
    SCOPED_TRACE(language.name);
    ClientConfig(language.codePage);
    for (const auto& [name, body] : demo::EnglishOptionWindowPacks()) Pack("ENG", name, body);
    auto* form = nv::Create<TfrmQCPR31>(nullptr);
    std::unique_ptr<TForm, TFree> owned(form);
    form->SetShellServices(NewManager());
    form->SetModulePath(QC_BINARY_DIR "/src/module/QCPR31C.so");
    ASSERT_TRUE(form->Initialize(StartParams())) << U(form->TextLog());
    form->Show();
    EXPECT_EQ(form->edtTD001->Color(), TColor(0xAFFFFF)) << "the required document type";
    for (TTabSheet* page : {form->tsOption1, form->TabSheet1, form->tsOption2, form->tsFEP}) {
      form->pgOption->SetActivePage(page);
      if (page == form->tsFEP) {
        form->rgSendType->SetItemIndex(1);
        form->rgSendTypeClick(form->rgSendType);
        EXPECT_EQ(form->edtFaxEmailData->Color(), TColor(0xAFFFFF)) << "a number to type";
      }
      SaveFormPicture(*form, std::string(QC_BINARY_DIR "/options_") + language.name + "_" +
                                 page->Name() + ".png");
    }
    form->Hide();
    HeadlessInteraction().Reset();
  }
}

}  // namespace
}  // namespace nv::testing
