// The line-clearance voucher against the demo installation's server: its data, what each
// field prints, voucher page numbering and print counts.
#include "VoucherFixture.h"
#include "platform/core/CodePage.h"
#include "platform/graphics/Page.h"
#include "platform/graphics/PageRaster.h"

namespace nv::testing {

// Checks the line-clearance voucher format against the demo installation's data. Each test takes a
// form from NewFormat and opens the demo statement narrowed by an extra SQL condition; OpenData
// answers 1 when rows are found, 0 when none are, and -1 when the statement fails.
// QuickRep1->Prepare must run before pages, page counts, print counts or recipients are checked.
// The field checks read the rendered pages as one text dump.
NV_PUBLISH(TfrmVoucherHost) {}

namespace {

// Holds only pages already rendered, so it is empty until QuickRep1->Prepare has run.
std::string Dump(TfrmVRBaseFmt& form) {
  std::string all;
  const TQRCanvas& pages = form.QuickRep1->Pages();
  for (int i = 0; i < pages.PageCount(); ++i) all += DumpPage(pages.Page(i));
  return all;
}

// Matches only a whole quoted item, so "20240301" is not found inside "20240301001".
bool Shows(const std::string& dump, const std::string& utf8) {
  return dump.find("\"" + utf8 + "\"") != std::string::npos;
}

// Appended to the demo statement, it narrows the data to one QC01 voucher.
const std::string kOneVoucher = " AND (TD001='QC01' AND TD002='20240301001')";

class QCPR31FmtSuite : public VoucherSuite {};

TEST_F(QCPR31FmtSuite, EachDataFieldPrintsItsColumnFormatted) {
  // The same checks run in process and then over TCP. A missing server skips the rest of the test,
  // but the in-process pass has already been checked.
  for (const char* server : {"in-process", "tcp"}) {
    SCOPED_TRACE(server);
    if (std::string(server) == "tcp") {
      if (!StartTcpServer()) GTEST_SKIP() << "no tallyd serve";
      ResetHost();
    }
    auto* form = NewFormat();
    ASSERT_EQ(form->OpenData(demo::LineClearanceStatement(kOneVoucher)), 1);
    form->QuickRep1->Prepare();
    const std::string dump = Dump(*form);
    // document date in date type 1 with "/", code fields as their texts, names beside codes
    for (const char* text :
         {"QC01", "20240301001", "2024/03/01", "工单", "5101", "厂内工单", "P-1001", "阿莫西林胶囊",
          "WC01", "固体制剂一车间", "王丽", "已核准", "2025/02/28", "示范电子股份有限公司"})
      EXPECT_TRUE(Shows(dump, text)) << text << " in\n" << dump;
    // The raw yyyymmdd date must not show anywhere; the voucher number 20240301001 cannot match,
    // because Shows needs the whole quoted item.
    EXPECT_FALSE(Shows(dump, "20240301")) << "dates print in the chosen date type";
    EXPECT_EQ(form->txtMQ002C->DataField, "MQ002C");
    // The control stays bound to a column the statement lacks, and Prepare must still render the
    // page.
    EXPECT_EQ(form->ClientDataSet1->FindField("MQ002C"), nullptr) << "the statement has no MQ002C";
    EXPECT_EQ(form->QuickRep1->PageCount(), 1);
    EXPECT_EQ(form->lblPageNo->Caption + "/" + form->lblTotalPage->Caption, "1/1");
    form->Free();
  }
}

TEST_F(QCPR31FmtSuite, DateTypesAndCodeFieldsFollowTheOptionFormsChoice) {
  auto* form = NewFormat();
  ASSERT_EQ(form->OpenData(demo::LineClearanceStatement(kOneVoucher)), 1);
  struct Case {
    int dateType;
    const char* separator;
    const char* date;
  } cases[] = {{1, "/", "2024/03/01"},
               {2, "-", "03-01-2024"},
               {3, ".", "01.03.2024"},
               {4, "/", "113/03/01"}};
  // One date formatted four ways: type 4 prints the year 2024 as 113, a count 1911 lower, and type
  // 2 puts the month first.
  for (const Case& c : cases) {
    form->DateType = c.dateType;
    form->DateSeparator = c.separator;
    std::string value = "20240301";
    // The print handler rewrites the value in place, as it would while rendering.
    form->txtTD003Print(form->txtTD003, value);
    EXPECT_EQ(value, c.date) << c.dateType;
  }
  std::string empty;
  // An empty value stays empty instead of gaining separators.
  form->txtTD016Print(form->txtTD016, empty);
  EXPECT_EQ(empty, "");
  EXPECT_EQ(form->txtTD020->Items()->Values("N"), SysText("不运行电子签核"));
  EXPECT_EQ(form->txtTD004->Items()->Values("2"), SysText("工艺"));
}

TEST_F(QCPR31FmtSuite, NoRecordLeavesTheDataClosedAndABadStatementFails) {
  auto* form = NewFormat();
  // No matching record returns 0 and leaves the dataset closed; a statement the server rejects
  // returns -1.
  EXPECT_EQ(form->OpenData(demo::LineClearanceStatement(" AND (TD001='NONE')")), 0);
  EXPECT_FALSE(form->ClientDataSet1->Active());
  EXPECT_EQ(form->OpenData("SELECT nothing FROM nowhere"), -1);
}

// Three vouchers rendered in print mode raise each record's print count once; previewing
// raises nothing; a document number with a quote is a value, not SQL.
TEST_F(QCPR31FmtSuite, PrintingRaisesEachVouchersPrintCountOnceAndPreviewingNever) {
  const std::string three = " AND (TD001='QC01')";
  auto* preview = NewFormat();
  ASSERT_EQ(preview->OpenData(demo::LineClearanceStatement(three)), 1);
  std::vector<std::pair<std::string, std::string>> keys;
  std::vector<std::string> before;
  // Records the keys and current print counts of the first three QC01 vouchers before anything
  // renders; any further rows are ignored.
  for (preview->ClientDataSet1->First(); !preview->ClientDataSet1->Eof() && keys.size() < 3;
       preview->ClientDataSet1->Next()) {
    keys.emplace_back(preview->ClientDataSet1->FieldByName("TD001").AsString(),
                      preview->ClientDataSet1->FieldByName("TD002").AsString());
    before.push_back(PrintCount(keys.back().first, keys.back().second));
  }
  ASSERT_EQ(keys.size(), 3u);
  const std::string condition = " AND (TD001='QC01' AND TD002 IN ('" + keys[0].second + "','" +
                                keys[1].second + "','" + keys[2].second + "'))";
  // PrintMode 0 is a preview, so rendering must leave every count unchanged.
  preview->PrintMode = 0;
  ASSERT_EQ(preview->OpenData(demo::LineClearanceStatement(condition)), 1);
  preview->QuickRep1->Prepare();
  for (std::size_t i = 0; i < keys.size(); ++i)
    EXPECT_EQ(PrintCount(keys[i].first, keys[i].second), before[i]);

  auto* print = NewFormat();
  print->PrintMode = 1;
  ASSERT_EQ(print->OpenData(demo::LineClearanceStatement(condition)), 1);
  print->QuickRep1->Prepare();
  // Each voucher takes half a sheet, so three vouchers fill two pages.
  EXPECT_EQ(print->QuickRep1->PageCount(), 2) << "three half pages on two sheets";
  for (std::size_t i = 0; i < keys.size(); ++i)
    EXPECT_EQ(StrToIntDef(PrintCount(keys[i].first, keys[i].second), -1),
              StrToIntDef(before[i], -9) + 1)
        << keys[i].second;

  // The condition is built from the current record, so it names the first voucher.
  print->ClientDataSet1->First();
  EXPECT_EQ(print->PrintCountCondition(), "TD001='QC01' and TD002='" + keys[0].second + "'");
}

TEST_F(QCPR31FmtSuite, APrintCountConditionQuotesItsValues) {
  auto* form = NewFormat();
  ASSERT_EQ(form->OpenData(demo::LineClearanceStatement(kOneVoucher)), 1);
  form->ClientDataSet1->Edit();
  form->ClientDataSet1->FieldByName("TD002").SetAsString("x' OR '1'='1");
  // Each single quote is doubled, so the whole value stays inside one SQL string literal.
  EXPECT_EQ(form->PrintCountCondition(), "TD001='QC01' and TD002='x'' OR ''1''=''1'");
}

// A typed fax number or address becomes the one recipient of every voucher page, each page
// counted as sent for its own voucher; a recipient the layout collected itself replaces it.
TEST_F(QCPR31FmtSuite, ATypedTargetReceivesEveryVoucherPage) {
  auto* form = NewFormat();
  form->TypedRecipient = {"a@example.com", "a@example.com", "", "$$GMPTD", "TD022"};
  ASSERT_EQ(form->OpenData(demo::LineClearanceStatement(
                " AND (TD001='QC01' AND TD002 IN ('20240301001','20240302001'))")),
            1);
  form->QuickRep1->Prepare();
  // One line holds the typed address and then, for each page, its page number, the table, the
  // count column and the condition of that page's voucher.
  EXPECT_EQ(form->Recipients()->Text(),
            "a@example.com=a@example.com||1,$$GMPTD;TD022;TD001='QC01' and "
            "TD002='20240301001';2,$$GMPTD;TD022;TD001='QC01' and TD002='20240302001';\r\n");
  form->QuickRep1->Prepare();
  // A second Prepare rebuilds the list and does not append, so there is still one line.
  EXPECT_EQ(form->Recipients()->Count(), 1) << "each rendering starts the list afresh";
  form->Recipients()->Add("Supplier=s@example.com||");
  bool print = true;
  // With a recipient already in the list, the group's before-print step drops the typed one.
  form->QRGroupBeforePrint(form->QRGroup, print);
  EXPECT_EQ(form->Recipients()->Text(), "Supplier=s@example.com||\r\n");
}

// A Letter sheet of two line-clearance vouchers, for people to look at.
TEST_F(QCPR31FmtSuite, DrawsASheetOfTwoVouchers) {
  auto* form = NewFormat();
  ASSERT_EQ(form->OpenData(demo::LineClearanceStatement(
                " AND (TD001='QC01' AND TD002 IN ('20240301001','20240302001'))")),
            1);
  form->SetHeaderText(0, SysText("工单清场记录单"));
  form->SetHeaderText(1, "20240315");
  TStringList notes;
  notes.Add(SysText("备注：清场后由QA现场确认"));
  form->SetNoteLines(notes);
  TStringList signIns;
  signIns.Add(SysText("清场人：__________   复核人：__________   QA：__________"));
  form->SetSignInLines(signIns);
  form->QuickRep1->Prepare();
  ASSERT_EQ(form->QuickRep1->PageCount(), 1);
  const std::string png = QC_BINARY_DIR "/tests/voucher/line_clearance_sheet.png";
  // Page 1 is rendered at 96 dpi into the build tree for people to inspect.
  form->QuickRep1->QRPrinter()->RenderPage(1, 96).SavePng(png);
  EXPECT_TRUE(std::filesystem::exists(png));
}

}  // namespace
}  // namespace nv::testing
