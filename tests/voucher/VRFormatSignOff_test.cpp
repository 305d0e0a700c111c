// Workflow sign-off lines from the demo installation's sign-off history, through the array
// and the web-service exchange.
#include <cstring>

#include "VoucherFixture.h"
#include "platform/graphics/Page.h"
#include "runtime/LibStrs.h"

namespace nv::testing {
namespace {

// Selects three QC02 vouchers. The demo history holds sign-offs for the first two and none for the
// third.
const std::string kQC02 =
    " AND (TD001='QC02' AND TD002 IN ('20240301001','20240301002','20240302001'))";

class SignOff : public VoucherSuite {
 protected:
  // Sys060 switches the workflow sign-off on or off, and Sys174 picks the web-service exchange
  // over the array. The option form's sign-in line is set first, so the tests can see whether
  // sign-off lines replace it.
  TfrmQCPR31Fmt* Opened(bool webService, const std::string& sys060 = "Y") {
    auto* form = NewFormat();
    form->SysParams()->Add("Sys060=" + sys060);
    form->SysParams()->Add(std::string("Sys174=") + (webService ? "Y" : "N"));
    form->SignOffRequested = true;
    form->DocType = "QC02";
    TStringList signIns;
    signIns.Add("option sign-in");
    form->SetSignInLines(signIns);
    EXPECT_EQ(form->OpenData(demo::LineClearanceStatement(kQC02)), 1);
    form->LoadSignOffData("QCPR31");
    return form;
  }
  // The sign-in lines printed for each voucher, in UTF-8.
  static std::vector<std::string> Printed(TfrmQCPR31Fmt& form) {
    std::vector<std::string> vouchers;
    // Each group print opens a new slot. The footer child band overwrites that slot, so each
    // voucher keeps the lines of its last footer.
    form.QRGroup->AfterPrint = [&](TQRCustomBand*, bool) { vouchers.emplace_back(); };
    form.GroupFooterChildBand->BeforePrint = [&](TQRCustomBand*, bool&) {
      vouchers.back() = U(form.lblSignIn1->Caption) + "|" + U(form.lblSignIn2->Caption) + "|" +
                        U(form.lblSignIn3->Caption);
    };
    form.QuickRep1->Prepare();
    return vouchers;
  }
};

TEST_F(SignOff, TheRequestNamesEveryVoucherOnce) {
  auto* form = Opened(false);
  EXPECT_TRUE(form->SignOffEnabled);
  const std::string form1 =
      " <Form wfProgramID=''  wfFormType='QC02'  wfSheetNo ='20240301001'  wfParameter3=''  "
      "wfParameter4='' /> \r\n";
  // The request holds one Form element per voucher number. wfFormType is DocType, and the other
  // parameters are empty.
  EXPECT_EQ(form->SignOffRequest(),
            "<FormSet> " + form1 + SwapStr(form1, "20240301001", "20240301002", false) +
                SwapStr(form1, "20240301001", "20240302001", false) + "</FormSet> ");
  form->QRGroup->Expression = "ClientDataSet1.TD001";
  // Grouping on TD001 alone leaves no voucher number to name, so no request is built.
  EXPECT_EQ(form->SignOffRequest(), "") << "one key column sends nothing";
}

TEST_F(SignOff, ArrayExchangePrintsTitlesNamesAndDatesOfTheVouchersWithHistory) {
  auto* form = Opened(false);
  const std::vector<std::string> printed = Printed(*form);
  ASSERT_EQ(printed.size(), 3u);
  // Each value is right-aligned to 14 bytes in the ANSI code page. For example, "QA主管" is 2+4
  // bytes behind 8 spaces, and "2024/03/01" is 10 bytes behind 4 spaces. Two signers print side by
  // side.
  EXPECT_EQ(printed[0],
            "职      称:        QA主管    车间操作员|签核人姓名:          张敏          王丽|"
            "签核  时间:    2024/03/01    2024/03/01");
  EXPECT_EQ(printed[1],
            "职      称:    车间操作员|签核人姓名:          陈军|签核  时间:    2024/03/02");
  // The option sign-in line is replaced even when there is no history.
  EXPECT_EQ(printed[2], "||") << "a voucher without history prints empty lines";
}

TEST_F(SignOff, WebServiceExchangePrintsTheStepsAndTheFinalResult) {
  auto* form = Opened(true);
  const std::vector<std::string> printed = Printed(*form);
  ASSERT_EQ(printed.size(), 3u);
  // The first line is the column header of the sign-off steps.
  EXPECT_EQ(printed[0].substr(0, printed[0].find('|')),
            "关号  支号  签核人  职称  签核结果  签核日期  签核意见");
  EXPECT_NE(printed[0].find("签核最终结果:已核准"), std::string::npos) << printed[0];
  EXPECT_NE(printed[0].find("张敏"), std::string::npos) << printed[0];
  // With no history, the header and an empty final result still print, and the third line is
  // empty.
  EXPECT_EQ(printed[2], "关号  支号  签核人  职称  签核结果  签核日期  签核意见|签核最终结果:|");
  // keys are values inside the expression, never part of it
  const Variant quoted = form->ParseSignOffData(
      Variant::ArrayOf({Variant(2), Variant("QC02"), Variant("x' or '1'='1")}));
  // The quoted text is compared as a key value, so it matches no voucher and only the empty
  // final-result label comes back.
  EXPECT_EQ(U(VarToStr(quoted[2])), "签核最终结果:");
}

// A sign time the date-and-time reading cannot take is read by position; unreadable parts
// print as 1949, 10 and 1.
TEST_F(SignOff, SignTimesPrintAsDatesOfTheChosenType) {
  auto* form = Opened(false);
  const struct {
    const char* time;
    int dateType;
    const char* printed;
  } cases[] = {{"2024-03-05 08:30:00", 1, "2024/03/05"},
               {"2024/03/05", 3, "05/03/2024"},
               {"2024?03?05 x", 1, "2024/03/05"},
               {"abcd-xx-yy", 1, "1949/10/01"},
               {"2024-03-05", 5, "113/03/05"}};
  for (const auto& c : cases) {
    // Only row 0 is filled: index 5 holds the sign time, 10 the signer's name and 12 the title.
    Variant table = Variant::Array2D({0, 13}, {0, 1});
    table.At(5, 0) = Variant(c.time);
    table.At(10, 0) = Variant("name");
    table.At(12, 0) = Variant("title");
    // SignOffData is a count followed by entries of (unused, doc type, number, "", "", table).
    // ParseSignOffData finds the entry by type and number.
    form->SignOffData =
        Variant::ArrayOf({Variant(1), Variant::ArrayOf({Variant(), Variant("QC02"), Variant("S1"),
                                                        Variant(""), Variant(""), table})});
    form->DateType = c.dateType;
    const Variant result =
        form->ParseSignOffData(Variant::ArrayOf({Variant(2), Variant("QC02"), Variant("S1")}));
    // Type 1 prints yyyy/mm/dd, type 3 prints dd/mm/yyyy, and type 5 prints the year minus 1911
    // (2024 gives 113). The date is padded to 14 characters, so "2024/03/05" gets 4 spaces.
    EXPECT_EQ(U(VarToStr(result[3])), std::string("签核  时间:") +
                                          std::string(14 - std::strlen(c.printed), ' ') + c.printed)
        << c.time;
  }
}

TEST_F(SignOff, WithoutTheWorkflowTheOptionFormsLinesStay) {
  // With Sys060 set to "N", no sign-off data replaces the option form's lines.
  auto* form = Opened(false, "N");
  EXPECT_FALSE(form->SignOffEnabled);
  const std::vector<std::string> printed = Printed(*form);
  ASSERT_EQ(printed.size(), 3u);
  // The first line keeps the option form's text, and the other two stay empty.
  EXPECT_EQ(printed[0], "option sign-in||");
}

}  // namespace
}  // namespace nv::testing
