// The line-clearance option window against the demo installation's server: the statement the
// server receives for the user's conditions, no data and a stopped server, print counts, the
// format list, and condition schemes with date rules. The statements, no data, a stopped
// server and the print counts are shown on both backends.
#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <span>

#include "VoucherFixture.h"
#include "platform/graphics/Printers.h"
#include "platform/report/QRSetup.h"
#include "platform/rtti/StringList.h"
#include "runtime/LibStrs.h"
#include "tests/suite/Backends.h"
#include "voucher/options/QCPR31Optf.h"

namespace nv::testing {

namespace {

// Frees a form the test made unless it went by itself (a form whose start failed closes).
struct TFreeForm {
  std::shared_ptr<bool> gone = std::make_shared<bool>(false);
  void operator()(TForm* f) const {
    if (!*gone) f->Free();
  }
};

std::unique_ptr<TForm, TFreeForm> Kept(TForm* form) {
  TFreeForm deleter;
  TNotifyEvent destroy = form->OnDestroy;
  form->OnDestroy = [destroy, gone = deleter.gone](TObject* sender) {
    destroy(sender);
    *gone = true;
  };
  return {form, deleter};
}

// The in-process server object as the forms reach it: passes every call on to the server
// object of the suite's library and keeps the statements the forms send its providers, as
// sent (the server resolves "$$" to its company prefix before it runs or traces one).
class TRecordingServer : public IDispatchObject {
 public:
  TRecordingServer(Variant server, std::shared_ptr<std::vector<std::string>> sent)
      : server_(std::move(server)), sent_(std::move(sent)) {}
  void AddRef() noexcept override { ++references_; }
  void Release() noexcept override {
    if (--references_ == 0) delete this;
  }
  std::string DispatchName() const override { return server_.AsObject()->DispatchName(); }
  Variant Invoke(std::string_view member, InvokeKind kind, std::span<Variant> args) override {
    if (SameText(member, "AS_DataRequest") && args.size() >= 2) sent_->push_back(VarToStr(args[1]));
    return server_.AsObject()->Invoke(member, kind, args);
  }

 private:
  Variant server_;
  std::shared_ptr<std::vector<std::string>> sent_;
  int references_ = 0;
};

class OptionSuite : public VoucherSuite {
 protected:
  void SetUp() override {
    VoucherSuite::SetUp();
    RegisterVoucherOptionClasses();
    RegisterComClass(std::string(SuiteProgID::AppServer), [sent = sent_] {
      static const auto create = reinterpret_cast<TNvComCreateObject>(::dlsym(
          ::dlopen(QC_BINARY_DIR "/suite/appserver/Tallyd.so", RTLD_NOW), NV_COM_ENTRY_NAME));
      return new TRecordingServer(Variant(create(SuiteProgID::AppServer.data())), sent);
    });
    printed_ = std::filesystem::temp_directory_path() / ("qc_options_" + std::to_string(getpid()));
    std::filesystem::create_directories(printed_);
    SetFilePrinterFolder(printed_.string());
  }
  void TearDown() override {
    Application()->ProcessMessages();
    options_.clear();
    std::filesystem::remove_all(printed_);
    SetFilePrinterFolder("");
    VoucherSuite::TearDown();
  }

  // The option form as the controller makes it: no owner, the module's path, the shell's
  // service object, the start parameters; it prints to the file printer.
  TfrmQCPR31* NewOption() {
    auto* form = nv::Create<TfrmQCPR31>(nullptr);
    options_.push_back(Kept(form));
    form->SetShellServices(NewManager());
    form->SetModulePath(QC_BINARY_DIR "/src/module/QCPR31C.so");
    EXPECT_TRUE(form->Initialize(StartParams())) << U(form->TextLog());
    form->SetPrinterIndex(static_cast<int>(QRPrinterNames().size()) - 1);
    HeadlessInteraction().Reset();
    return form;
  }

  void ClearSent() { sent_->clear(); }
  // The last line-clearance statement a form sent the server.
  std::string LastStatement() const {
    std::string last;
    for (const std::string& statement : *sent_)
      if (statement.find(" UNION ALL ") != std::string::npos) last = statement;
    return last;
  }

  // Shared by the backends.
  void ExpectTheStatementsOfTheConditions();
  void ExpectPrintCountsOfThePrintedVouchersOnly();
  void ExpectNoDataWarnsAndAStoppedServerReportsItsAddress();

  std::vector<std::unique_ptr<TForm, TFreeForm>> options_;
  std::filesystem::path printed_;
  std::shared_ptr<std::vector<std::string>> sent_ = std::make_shared<std::vector<std::string>>();
};

using OptionSuiteOnPostgres = OnPostgres<OptionSuite>;

// The form's conditions for one case; defaults are those of a fresh window.
struct TConditions {
  const char* type = "QC01";
  const char* numberFrom = "";
  const char* numberTo = "";
  std::vector<std::string> numbers;  // list mode of the number panel
  const char* documentFrom = "";
  const char* documentTo = "";
  const char* clearanceFrom = "";
  const char* clearanceTo = "";
  int audit = 3;  // 全部
  int print = 1;  // 未打印
  bool permit = false;
  bool fax = false;
};

void Enter(TfrmQCPR31& form, const TConditions& c) {
  form.edtTD001->SetText(c.type);
  if (!c.numbers.empty()) {
    form.splTD002->SetUserChoice(false);
    for (const std::string& n : c.numbers) form.splTD002->ListBox->AddItem({n});
  } else {
    form.splTD002->edBegin->SetText(c.numberFrom);
    form.splTD002->edFinal->SetText(c.numberTo);
  }
  form.splTD003->edBegin->SetText(c.documentFrom);
  form.splTD003->edFinal->SetText(c.documentTo);
  form.splTD008->edBegin->SetText(c.clearanceFrom);
  form.splTD008->edFinal->SetText(c.clearanceTo);
  form.cboTD017->SetItemIndex(c.audit);
  form.cboTD021->SetItemIndex(c.print);
  form.chkTD015->SetChecked(c.permit);
  if (c.fax) {
    form.rgSendType->SetItemIndex(1);
    form.rgSendTypeClick(form.rgSendType);
    form.edtFaxEmailData->SetText("021-55550101");
  }
}

struct TStatementCase {
  const char* name;
  TConditions conditions;
  std::string both;       // what both branches get after their kind
  std::string firstOnly;  // what the first branch alone gets
};

// A table of condition sets: the statement the server receives is the form's text byte for
// byte, conditions quoted as SQL literals.
void OptionSuite::ExpectTheStatementsOfTheConditions() {
  const TStatementCase cases[] = {
      {"document type only: empty ranges, not printed, no permit",
       {},
       " and (TD001='QC01') and (TD021=0) and (TD015='N')",
       ""},
      {"full ranges of number and both dates",
       {.numberFrom = "20240301001",
        .numberTo = "20240331999",
        .documentFrom = "2024/03/01",
        .documentTo = "2024/03/31",
        .clearanceFrom = "2024/03/02",
        .clearanceTo = "2024/04/30"},
       " and (TD001='QC01') and  (TD002 Between '20240301001' and '20240331999')  and  (TD008 "
       "Between '20240302' and '20240430')  and  (TD003 Between '20240301' and '20240331')  and "
       "(TD021=0) and (TD015='N')",
       ""},
      {"a begin without an end, a date range typed backwards",
       {.numberFrom = "20240305001", .documentFrom = "2024/03/31", .documentTo = "2024/03/01"},
       " and (TD001='QC01') and  (TD002>= '20240305001') and  (TD003 Between '20240301' and "
       "'20240331')  and (TD021=0) and (TD015='N')",
       ""},
      {"user-choice list of numbers",
       {.numbers = {"20240301001", "20240302001"}},
       " and (TD001='QC01') and (TD002 IN ('20240301001', '20240302001')) and (TD021=0) and "
       "(TD015='N')",
       ""},
      {"audited, printed, permit issued",
       {.audit = 0, .print = 0, .permit = true},
       " and (TD001='QC01') and (TD017='Y' ) and (TD021<>0) and (TD015='Y')",
       ""},
      {"not audited, any print status",
       {.audit = 1, .print = 2},
       " and (TD001='QC01') and (TD017='N' ) and (TD015='N')",
       ""},
      {"voided",
       {.audit = 2},
       " and (TD001='QC01') and (TD017='V' ) and (TD021=0) and (TD015='N')",
       ""},
      {"fax, not sent: the first branch alone asks for the sent count",
       {.fax = true},
       " and (TD001='QC01') and (TD021=0) and (TD015='N')",
       " and (TD022=0)"},
      {"a document type with a quote is a value",
       {.type = "Q'1"},
       " and (TD001='Q''1') and (TD021=0) and (TD015='N')",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TfrmQCPR31* form = NewOption();
    Enter(*form, c.conditions);
    ClearSent();
    form->PrintFromConditions(true);
    EXPECT_EQ(LastStatement(), demo::LineClearanceStatement(c.both, c.firstOnly));
  }
}
TEST_F(OptionSuite, TheServerReceivesTheStatementOfTheConditions) {
  ExpectTheStatementsOfTheConditions();
}
TEST_F(OptionSuiteOnPostgres, TheServerReceivesTheStatementOfTheConditions) {
  ExpectTheStatementsOfTheConditions();
}

// Keys name one document: both branches are restricted to it, the keys quoted as literals.
TEST_F(OptionSuite, DocumentKeysRestrictBothBranchesToTheQuotedTypeAndNumber) {
  TfrmQCPR31* form = NewOption();
  ClearSent();
  EXPECT_TRUE(
      form->PrintFromKeys(Variant::ArrayOf({Variant("QC01"), Variant("20240301001")}), true));
  EXPECT_EQ(LastStatement(),
            demo::LineClearanceStatement(" and (TD001='QC01') and (TD002='20240301001')"));
  ClearSent();
  EXPECT_FALSE(
      form->PrintFromKeys(Variant::ArrayOf({Variant("QC01"), Variant("x' OR '1'='1")}), true));
  EXPECT_EQ(LastStatement(),
            demo::LineClearanceStatement(" and (TD001='QC01') and (TD002='x'' OR ''1''=''1')"));
}

void OptionSuite::ExpectNoDataWarnsAndAStoppedServerReportsItsAddress() {
  TfrmQCPR31* form = NewOption();
  Enter(*form, {.type = "QC99"});
  EXPECT_FALSE(form->PrintFromConditions(false));
  EXPECT_EQ(Dialogs(), (std::vector<std::string>{"mtWarning 没有符合条件的数据! "}));

  if (!StartTcpServer()) GTEST_SKIP() << "no tallyd serve";
  TfrmQCPR31* remote = nullptr;
  for (int attempt = 0; attempt < 50 && remote == nullptr; ++attempt) {
    auto* candidate = nv::Create<TfrmQCPR31>(nullptr);
    options_.push_back(Kept(candidate));
    candidate->SetShellServices(NewManager());
    candidate->SetModulePath(QC_BINARY_DIR "/src/module/QCPR31C.so");
    if (candidate->Initialize(StartParams())) {
      remote = candidate;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ASSERT_NE(remote, nullptr);
  Enter(*remote, {});
  ::kill(server_, SIGTERM);
  ::waitpid(server_, nullptr, 0);
  server_ = 0;
  HeadlessInteraction().Reset();
  EXPECT_FALSE(remote->PrintFromConditions(true));
  const std::vector<std::string> shown = Dialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("mtError 读取数据失败, 请检查应用服务器 localhost:", 0), 0u) << shown[0];
}

TEST_F(OptionSuite, NoDataWarnsAndAStoppedServerReportsItsAddress) {
  ExpectNoDataWarnsAndAStoppedServerReportsItsAddress();
}
TEST_F(OptionSuiteOnPostgres, NoDataWarnsAndAStoppedServerReportsItsAddress) {
  ExpectNoDataWarnsAndAStoppedServerReportsItsAddress();
}

// Printing raises the print count of exactly the printed records by one, each time;
// previewing raises none.
void OptionSuite::ExpectPrintCountsOfThePrintedVouchersOnly() {
  TfrmQCPR31* form = NewOption();
  // every QC01 record, and those the conditions below select (permit issued, numbers in range)
  Variant rows;
  Host()->GetCounterValue(
      "SIMPLESQL",
      Variant::ArrayOf({Variant("SELECT TD002||TD015 AS K FROM GMPTD WHERE TD001='QC01' ORDER BY "
                                "TD002"),
                        Variant("K")}),
      rows);
  ASSERT_TRUE(rows.IsArray());
  std::vector<std::string> numbers;
  std::vector<bool> selected;
  for (int r = rows.LowBound(); r <= rows.HighBound(); ++r) {
    const std::string key = VarToStr(rows.At(r, 0));  // number and permit flag
    numbers.push_back(key.substr(0, key.size() - 1));
    selected.push_back(numbers.back() <= "20240308001" && key.back() == 'Y');
  }
  ASSERT_GE(std::count(selected.begin(), selected.end(), true), 2);
  const auto counts = [&] {
    std::vector<int> all;
    for (const std::string& n : numbers) all.push_back(StrToIntDef(PrintCount("QC01", n), -1));
    return all;
  };
  const std::vector<int> before = counts();
  Enter(*form, {.numberFrom = numbers.front().c_str(),
                .numberTo = "20240308001",
                .print = 2,
                .permit = true});
  ASSERT_TRUE(form->PrintFromConditions(true));
  EXPECT_EQ(counts(), before) << "previewing counts nothing";
  std::vector<int> expected = before;
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(form->PrintFromConditions(false));
    for (std::size_t i = 0; i < numbers.size(); ++i) expected[i] += selected[i] ? 1 : 0;
    EXPECT_EQ(counts(), expected);
  }
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(printed_))
    files += entry.path().extension() == ".pdf";
  EXPECT_EQ(files, 2);
}
TEST_F(OptionSuite, PrintingRaisesThePrintCountsOfThePrintedVouchersOnly) {
  ExpectPrintCountsOfThePrintedVouchersOnly();
}
TEST_F(OptionSuiteOnPostgres, PrintingRaisesThePrintCountsOfThePrintedVouchersOnly) {
  ExpectPrintCountsOfThePrintedVouchersOnly();
}

// Stored formats whose option text names a control's value are listed only while the
// control has it; deleting one asks first and leaves the list without it.
TEST_F(OptionSuite, TheFormatListFollowsOptionTextsAndLosesADeletedFormat) {
  TfrmQCPR31* form = NewOption();
  for (const auto& [name, options] : {std::pair{"ALL", ""},
                                      {"AUDITED", "cboTD017:audit=0"},
                                      {"PERMIT", "cboTD017:audit=3\r\nchkTD015:permit=1"},
                                      {"GHOST", "cboGone:x=0"}}) {
    std::vector<Variant> insert{Variant(std::string("INSERT INTO $$WARRANT (NT001,NT002,NT003,"
                                                    "NT005,NT006) VALUES ('TfrmQCPR31Fmt','") +
                                        name + "','001',1,'" + options + "')")};
    form->AppServer().CallRef("RunFreeSQL", insert);
  }
  const auto listed = [&] {
    form->cboFormStyleName->DropDown();
    form->cboFormStyleName->CloseUp();
    std::string names;
    for (int i = 0; i < form->cboFormStyleName->Items()->Count(); ++i)
      names += (*form->cboFormStyleName->Items())[i] + ";";
    return names;
  };
  EXPECT_EQ(listed(), "<New>;ALL;");
  form->chkTD015->SetChecked(true);
  EXPECT_EQ(listed(), "<New>;ALL;PERMIT;");
  form->cboTD017->SetItemIndex(0);
  EXPECT_EQ(listed(), "<New>;ALL;AUDITED;");

  form->cboFormStyleName->SetItemIndex(form->cboFormStyleName->Items()->IndexOf("AUDITED"));
  HeadlessInteraction().Answer(mrNo);
  form->btnDelFormStypeClick(form->btnDelFormStype);
  EXPECT_EQ(listed(), "<New>;ALL;AUDITED;") << "answered No";
  form->cboFormStyleName->SetItemIndex(form->cboFormStyleName->Items()->IndexOf("AUDITED"));
  HeadlessInteraction().Reset();
  HeadlessInteraction().Answer(mrYes);
  form->btnDelFormStypeClick(form->btnDelFormStype);
  EXPECT_EQ(Dialogs(), (std::vector<std::string>{"mtWarning 确认删除选中的凭证格式吗?",
                                                 "mtInformation 删除成功!"}));
  EXPECT_EQ((*form->cboFormStyleName->Items())[0], "<NEW>") << "the refilled list";
  EXPECT_EQ(listed(), "<New>;ALL;");
  HeadlessInteraction().Reset();
  form->cboFormStyleName->SetText("GONE");
  HeadlessInteraction().Answer(mrYes);
  form->btnDelFormStypeClick(form->btnDelFormStype);
  EXPECT_EQ(Dialogs().back(), "mtError 格式档不存在!");
}

// A scheme keeps the date panels with their rule applied; reopened, it gives the statement of
// the resolved dates, and again after the window changed meanwhile.
TEST_F(OptionSuite, ASchemeWithADateRuleReopensToTheSameStatement) {
  TfrmQCPR31* form = NewOption();
  Enter(*form, {.documentFrom = "2024/03/05", .documentTo = "2024/03/20", .audit = 0});
  TfrmBaseGene::TDateRule rule;
  rule.IsPanel = true;
  rule.Name = "splTD003";
  rule.Begin = {true, "0", "1", "1", "0"};  // first day of the month
  rule.End = {true, "0", "1", "2", "0"};    // last day of the month
  form->DateRules()->Add(rule.Text());
  ASSERT_TRUE(form->SaveScheme(form->SchemeProperties(), "MONTH", false));
  ASSERT_TRUE(form->LoadSchemeList());
  const std::string expected = demo::LineClearanceStatement(
      " and (TD001='QC01') and  (TD003 Between '20240301' and '20240331')  and (TD017='Y' ) and "
      "(TD021=0) and (TD015='N')");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Enter(*form, {.type = "QC02", .documentFrom = "2023/01/01", .audit = 3, .permit = true});
    form->lstCondition->SetSelected(form->lstCondition->Items()->Item(0));
    form->btnOpenClick(form->btnOpen);
    EXPECT_EQ(form->splTD003->edBegin->Text(), "2024/03/01");
    ClearSent();
    form->PrintFromConditions(true);
    EXPECT_EQ(LastStatement(), expected);
  }
}

// The document type QC03 and the program's voucher settings as a case of ApplyDocumentType
// sets them in the demo database.
struct TVoucherSettings {
  const char* noteCode = "";
  const char* notesAllowed = "Y";
  const char* signInCode = "";
  const char* signInsAllowed = "Y";
};

struct TApplyCase {
  const char* name;
  const char* documentType;
  TVoucherSettings type;
  bool programRecord;
  TVoucherSettings program;
  bool showMessages;
  std::string applied;  // what the window shows afterwards (see Applied)
  std::vector<std::string> dialogs;
};

// The record, each line set's code and whether it may be changed, the every-page switches,
// the totals switch (enabled, checked) and whether the format list may change.
std::string Applied(TfrmQCPR31& form, const Variant& record) {
  const auto set = [](TEdit* code, TGroupBox* group) {
    return "[" + code->Text() + "] " + (group->Enabled() ? "open" : "locked");
  };
  const auto yes = [](bool b) { return b ? "Y" : "N"; };
  // a type record starts with its name, the program record with its note code
  std::string recordText = record.IsEmpty()    ? "unassigned"
                           : !record.IsArray() ? "empty text"
                           : SameText(VarToStr(record[record.LowBound()]), "N01")
                               ? "program"
                               : "type " + VarToStr(record[record.LowBound()]);
  return recordText + " | notes" + set(form.edtNoteID, form.grpNote) + " | sign-ins" +
         set(form.edtSignInID, form.grpSignIn) + " | every page " +
         yes(form.chkNoteEPPrint->Checked()) + yes(form.chkSignInEPPrint->Checked()) +
         " | totals " + (form.chkTotalPrint->Enabled() ? "on " : "off ") +
         yes(form.chkTotalPrint->Checked()) + " | formats " +
         (form.cboFormStyleName->Enabled() ? "open" : "locked");
}

// Each branch of a document type's defaults: its own note and sign-in codes, the program's
// when it has none, neither, an unknown code, no document type and an unknown one.
TEST_F(OptionSuite, ADocumentTypeBringsItsOwnOrTheProgramsLinesAndSwitches) {
  const TVoucherSettings seedProgram{"N01", "Y", "S01", "Y"};
  const TApplyCase cases[] = {
      {"the type's codes, each with its switch",
       "QC03",
       {"N02", "Y", "S02", "N"},
       true,
       seedProgram,
       true,
       "type 换批清场单 | notes[N02] open | sign-ins[S02] locked | every page NY | totals on N | "
       "formats locked",
       {}},
      {"no type codes: the program's",
       "QC03",
       {"", "N", "", "N"},
       true,
       {"N01", "N", "S01", "Y"},
       true,
       "type 换批清场单 | notes[N01] locked | sign-ins[S01] open | every page NY | totals on N | "
       "formats locked",
       {}},
      {"neither has codes: open",
       "QC03",
       {"", "N", "", "N"},
       true,
       {"", "N", "", "N"},
       true,
       "type 换批清场单 | notes[] open | sign-ins[] open | every page NY | totals on N | "
       "formats locked",
       {}},
      {"no program record: the type's switches (anything but N allows)",
       "QC03",
       {"", "N", "", ""},
       false,
       {},
       true,
       "type 换批清场单 | notes[] locked | sign-ins[] open | every page NY | totals on N | "
       "formats locked",
       {}},
      {"an unknown note code is said",
       "QC03",
       {"N99", "Y", "S02", "Y"},
       true,
       seedProgram,
       true,
       "type 换批清场单 | notes[] open | sign-ins[S02] open | every page NY | totals on N | "
       "formats locked",
       {"mtWarning 输入的备注代号不存在, 请重新输入!"}},
      {"or kept quiet",
       "QC03",
       {"N99", "Y", "S02", "Y"},
       true,
       seedProgram,
       false,
       "type 换批清场单 | notes[] open | sign-ins[S02] open | every page NY | totals on N | "
       "formats locked",
       {}},
      {"no document type: the program's",
       "",
       {},
       true,
       {"N01", "Y", "S01", "N"},
       true,
       "program | notes[N01] open | sign-ins[S01] locked | every page NN | totals on N | "
       "formats open",
       {}},
      {"no document type and no program record",
       "",
       {},
       false,
       {},
       true,
       "empty text | notes[] open | sign-ins[] open | every page YY | totals on N | formats open",
       {}},
      {"a type of another kind is unknown",
       "5101",
       {},
       true,
       seedProgram,
       false,
       "unassigned | notes[] open | sign-ins[] open | every page YY | totals off Y | "
       "formats open",
       {"mtError 单别不存在或不是清场记录单别! "}},
  };
  const auto sql = [](TfrmQCPR31& form, const std::string& text) {
    std::vector<Variant> args{Variant(SysText(text))};
    form.AppServer().CallRef("RunFreeSQL", args);
  };
  for (const TApplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    TfrmQCPR31* form = NewOption();
    sql(*form, std::string("UPDATE $$CMSMQ SET MQ004='") + c.type.noteCode + "',MQ005='" +
                   c.type.notesAllowed + "',MQ006='" + c.type.signInCode + "',MQ007='" +
                   c.type.signInsAllowed + "',MQ008='N',MQ009='Y' WHERE MQ001='QC03'");
    sql(*form, std::string("UPDATE $$CMSMT SET MT001='") + (c.programRecord ? "QCPR31" : "GONE") +
                   "',MT002='" + c.program.noteCode + "',MT003='" + c.program.notesAllowed +
                   "',MT008='" + c.program.signInCode + "',MT009='" + c.program.signInsAllowed +
                   "' WHERE MT001 IN ('QCPR31','GONE')");
    // switches a document type sets, set otherwise beforehand
    for (TCheckBox* check : {form->chkNoteEPPrint, form->chkSignInEPPrint, form->chkTotalPrint})
      check->SetChecked(true);
    HeadlessInteraction().Reset();
    Variant record;
    form->ApplyDocumentType(c.documentType, c.showMessages, record);
    EXPECT_EQ(U(Applied(*form, record)), c.applied);
    EXPECT_EQ(Dialogs(), c.dialogs);
  }

  // a keys command finds a document type of any kind
  TfrmQCPR31* form = NewOption();
  EXPECT_FALSE(form->ConvertFromKeys(Variant::ArrayOf({Variant("5101"), Variant("1")}), 0,
                                     printed_.string() + "/x", "", 96));
  EXPECT_EQ(U(form->VoucherName()), "生产工单");
}

}  // namespace
}  // namespace nv::testing
