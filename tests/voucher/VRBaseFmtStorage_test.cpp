// Voucher format storage through the demo installation's server: a changed layout saved and
// loaded into a fresh form, a stale save refused into the local file and read back, names
// measured in bytes, the Big5 interface over GB layouts, file names from format names.
#include "VoucherFixture.h"
#include "platform/core/CodePage.h"
#include "platform/os/FileUtils.h"

namespace nv::testing {
namespace {

class FormatStorage : public VoucherSuite {
 protected:
  static void Name(const std::string& ansi) {
    HeadlessInteraction().Expect(dkInputQuery, TDialogAnswer{mrOk, {{"Value", Variant(ansi)}}});
  }
  static void Yes() { HeadlessInteraction().Answer(mrYes); }
  static void Ok() { HeadlessInteraction().Answer(mrOk); }

  // A design run's change: a field moved and a label added.
  static void Redesign(TfrmQCPR31Fmt& form, int left) {
    form.txtTD001->Left = left;
    auto* label = new TQRLabel(&form);
    label->SetName("ExLbl" + std::to_string(left));
    label->SetParentComponent(form.QRGroup);
    label->Caption = "QA";
    form.UserComponents()->Add(label->Name());
  }
};

TEST_F(FormatStorage, ASavedLayoutLoadsIntoAFreshFormAndAStaleSaveLandsInTheLocalFile) {
  const std::string name = "RT" + std::to_string(::getpid());
  auto* first = NewFormat();
  first->SetDesignMode(true);
  ASSERT_GT(first->NameMaxLength, 0);
  Redesign(*first, 77);
  Yes();       // save?
  Name(name);  // the standard layout asks for a name
  Ok();        // saved
  first->nuSaveClick(first);
  EXPECT_TRUE(first->Saved) << HeadlessInteraction().JournalText();
  EXPECT_EQ(first->FormatName, name);
  EXPECT_EQ(Host()->storedFormats, std::vector<std::string>{name});

  auto* second = NewFormat(name);  // loads the stored layout
  EXPECT_EQ(second->txtTD001->Left, 77);
  ASSERT_NE(second->FindComponent("ExLbl77"), nullptr);
  EXPECT_EQ(second->UserComponents()->IndexOf("ExLbl77"), 0);

  // the first form saves again: the counter it read is gone stale
  first->txtTD001->Left = 90;
  Yes();
  Yes();  // exists: save anyway
  Ok();
  first->nuSaveClick(first);
  EXPECT_TRUE(first->Saved);
  // the second user confirms overwriting while another save changes the record: the lock
  // on the counter just read is refused, and the design goes to the local file
  second->SetDesignMode(true);
  second->txtTD001->Left = 66;
  HeadlessInteraction().Reset();
  Yes();
  bool raced = false;
  HeadlessInteraction().Responder = [&](const TDialogRequest& r) -> std::optional<TDialogAnswer> {
    if (raced || U(r.Text).find("已经存在") == std::string::npos) return std::nullopt;
    raced = true;
    Host()->AppServer().Call(
        "RunFreeSQL", {Variant("UPDATE $$WARRANT SET NT003='7' WHERE NT002='" + name + "'")});
    return TDialogAnswer{mrYes, {}};
  };
  second->nuSaveClick(second);
  HeadlessInteraction().Responder = nullptr;
  EXPECT_TRUE(raced);
  EXPECT_FALSE(second->SaveOk);
  const std::string journal = U(HeadlessInteraction().JournalText());
  EXPECT_NE(journal.find("锁定格式档失败"), std::string::npos) << journal;
  EXPECT_TRUE(std::filesystem::exists(NativePath(second->LocalFormatFile(name))));

  auto* third = NewFormat(name);
  third->SetDesignMode(true);
  EXPECT_EQ(third->txtTD001->Left, 90) << "the central record is the first form's";
  Yes();       // load the local changes
  Name(name);  // of this format
  Word key = 'L';
  third->FormKeyDown(third, key, TShiftState{ssCtrl, ssAlt});
  EXPECT_EQ(third->txtTD001->Left, 66) << HeadlessInteraction().JournalText();
}

TEST_F(FormatStorage, NamesAreMeasuredInBytesAndTheStandardNameIsRefused) {
  auto* form = NewFormat();
  form->NameMaxLength = 10;
  std::string name;
  Name(SysText("五个汉字名"));
  EXPECT_TRUE(form->AskFormatName(name, "c", "p"));
  EXPECT_EQ(name.size(), 10u);
  HeadlessInteraction().Reset();
  Name(SysText("六个汉字名称"));
  Ok();
  Name("<new>");
  Ok();
  HeadlessInteraction().Answer(mrCancel);
  EXPECT_FALSE(form->AskFormatName(name, "c", "p"));
  const std::string journal = U(HeadlessInteraction().JournalText());
  EXPECT_NE(journal.find("自定单据格式名称不可大于 10 码"), std::string::npos) << journal;
  EXPECT_NE(journal.find("请输入一个新的凭证格式档名称"), std::string::npos) << journal;
}

TEST_F(FormatStorage, LocalFileAndBackgroundNamesStayInTheirFolder) {
  auto* form = NewFormat();
  form->ClientDir = "C:\\Client\\";
  form->UIKind = 0;
  EXPECT_EQ(form->LocalFormatFile("A"), "C:\\Client\\C_DATA\\TfrmQCPR31Fmt_A.dat");
  EXPECT_EQ(form->LocalFormatFile(""), "C:\\Client\\C_DATA\\TfrmQCPR31Fmt.dat");
  EXPECT_EQ(form->LocalFormatFile("..\\..\\x"), "C:\\Client\\C_DATA\\TfrmQCPR31Fmt_.._.._x.dat");
  EXPECT_EQ(form->LocalFormatFile("../etc/y"), "C:\\Client\\C_DATA\\TfrmQCPR31Fmt_.._etc_y.dat");
  Host()->customFolder = "/srv/vouchers/";
  form->UIKind = 1;
  EXPECT_EQ(form->LocalFormatFile("A"), "/srv/vouchers/CHS_TfrmQCPR31Fmt_A.dat");
  form->UIKind = 2;
  EXPECT_EQ(form->BackgroundFileName(), "C:\\Client\\C_DATA\\CHT_QCPR31H.emf");
}

TEST_F(FormatStorage, StoredUserComponentsAreTheObjectLines) {
  const std::string text =
      "inherited frmQCPR31Fmt: TfrmQCPR31Fmt\n  object ExLbl1: TQRLabel\n    Caption = 'an "
      "object'\n"
      "  end\n  inherited txtTD001: TNVQRDBText\n  end\nend\n";
  EXPECT_EQ(TfrmVRBaseFmt::ObjectNames(text), std::vector<std::string>{"ExLbl1"});
  EXPECT_EQ(TfrmVRBaseFmt::DeclaredName("  inherited txtTD001: TNVQRDBText"), "txtTD001");
}

}  // namespace
}  // namespace nv::testing

namespace nv::testing {
namespace {

// A Big5 interface reads a layout stored from a GB interface in its own code page and
// character set, and stores it back in GB.
TEST_F(FormatStorage, ABig5InterfaceLoadsAndStoresGBLayouts) {
  const std::string name = "B5" + std::to_string(::getpid());
  auto* gb = NewFormat();
  gb->SetDesignMode(true);
  gb->lblVoucherName->Caption = SysText("清场单");
  gb->lblVoucherName->Font()->SetCharset(GB2312_CHARSET);
  Yes();
  Name(name);
  Ok();
  gb->nuSaveClick(gb);
  ASSERT_TRUE(gb->Saved) << HeadlessInteraction().JournalText();
  gb->Free();

  ClientConfig("950");
  ResetHost();
  auto* big5 = NewFormat(name);
  ASSERT_EQ(big5->UIKind, 2);
  EXPECT_EQ(big5->lblVoucherName->Caption, Utf8ToAnsi("清場單", 950));
  EXPECT_EQ(big5->lblVoucherName->Font()->Charset(), CHINESEBIG5_CHARSET);
  big5->SetDesignMode(true);
  big5->lblVoucherName->SetEnabled(false);
  HeadlessInteraction().Reset();
  Yes();
  Yes();
  Ok();
  big5->nuSaveClick(big5);
  ASSERT_TRUE(big5->Saved) << HeadlessInteraction().JournalText();

  Variant rows;
  Host()->GetCounterValue(
      "SIMPLESQL",
      Variant::ArrayOf(
          {Variant("SELECT NT004 FROM WARRANT WHERE NT002='" + name + "'"), Variant("NT004")}),
      rows);
  ASSERT_TRUE(rows.IsArray());
  const std::string stored = VarToStr(rows.At(rows.LowBound(), 0));
  EXPECT_NE(stored.find("GB2312_CHARSET"), std::string::npos) << stored;
  EXPECT_EQ(stored.find("CHINESEBIG5_CHARSET"), std::string::npos) << stored;
  EXPECT_NE(stored.find("Enabled = False"), std::string::npos) << stored;
}

}  // namespace
}  // namespace nv::testing
