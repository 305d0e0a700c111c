// Workflow sign-off lines on vouchers a clerk prints from the option window through the host
// shell: document type QC02 signs in through the workflow, and the demo installation holds
// its sign-off history (finished for two vouchers, pending for one, none for another).
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "BatonFixture.h"
#include "VoucherFixture.h"
#include "runtime/LibStrs.h"

namespace nv::testing {
namespace {

// Blanks squeezed to one, none at the ends: column gaps depend on the font.
std::string Squeezed(const std::string& line) {
  std::string out;
  for (char c : line) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out.push_back(c);
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool IsSignOffLine(const std::string& line) {
  for (const char* caption : {"职 称:", "签核人姓名:", "签核 时间:", "关号 ", "签核最终结果:"})
    if (line.rfind(caption, 0) == 0) return true;
  // a web-service step starts with its step and branch numbers
  return std::regex_search(line, std::regex("^[0-9]+ [0-9]+( |$)"));
}

// The sign-off lines of each printed voucher, "|"-joined, by document number.
std::map<std::string, std::string> SignOffByVoucher(const std::string& layoutText) {
  std::map<std::string, std::string> vouchers;
  std::string number;
  std::istringstream lines(layoutText);
  for (std::string line; std::getline(lines, line);) {
    line = Squeezed(line);
    const std::size_t at = line.find("清场单号: ");
    if (at != std::string::npos) {
      number = GetToken(line.substr(at + std::string("清场单号: ").size()), " ", 1);
      vouchers[number];
    } else if (!number.empty() && IsSignOffLine(line)) {
      std::string& text = vouchers[number];
      text += (text.empty() ? "" : "|") + line;
    }
  }
  return vouchers;
}

class OptionWindowSignOff : public VoucherSuite {
 protected:
  void ExpectSignOffLinesInBothExchanges();
};
using OptionWindowSignOffOnPostgres = OnPostgres<OptionWindowSignOff>;

void OptionWindowSignOff::ExpectSignOffLinesInBothExchanges() {
  const std::string captions = "关号 支号 签核人 职称 签核结果 签核日期 签核意见";
  const struct {
    const char* sys174;
    std::map<std::string, std::string> lines;
  } exchanges[] = {
      {"N",
       {{"20240301001",
         "职 称: QA主管 车间操作员|签核人姓名: 张敏 王丽|签核 时间: 2024/03/01 2024/03/01"},
        {"20240301002", "职 称: 车间操作员|签核人姓名: 陈军|签核 时间: 2024/03/02"},
        {"20240305001", "职 称:|签核人姓名:|签核 时间:"},
        {"20240312001", ""}}},
      {"Y",
       {{"20240301001", captions +
                            "|1 0 王丽 车间操作员 3 2024-03-01 08:35:12 同意"
                            "|2 0 张敏 QA主管 3 2024-03-01 10:02:45 符合要求|签核最终结果:已核准"},
        {"20240301002",
         captions + "|1 0 陈军 车间操作员 3 2024-03-02 09:05:00 同意|签核最终结果:已核准"},
        {"20240305001", captions + "|1 0 1|签核最终结果:签核中"},
        {"20240312001", captions + "|签核最终结果:"}}},
  };
  for (const auto& exchange : exchanges) {
    SCOPED_TRACE(std::string("Sys174=") + exchange.sys174);
    auto* format = NewFormat();
    format->RunSQL(std::string("UPDATE $$ADMSP SET SP003='") + exchange.sys174 +
                   "' WHERE SP002='Sys174'");
    format->Free();
    const std::string printed = ClientPath() + "Printed" + exchange.sys174 + "/";
    const TCommandRun run = RunBatonScript(ClientPath(),
                                           "open\nshow\nset edtTD001 QC02\n"
                                           "set splTD003 20240301 20240312\n"
                                           "set cboTD017 全部\nset cboTD021 全部\n"
                                           "set chkTD015 True\nclick btnOk\ndelivered\nclose\n",
                                           printed);
    ASSERT_NE(run.out.find("printed 4 vouchers"), std::string::npos) << run.out;
    EXPECT_EQ(SignOffByVoucher(PrintedPdfText(run.out, true)), exchange.lines);
  }
}

TEST_F(OptionWindowSignOff, PrintedVouchersCarryTheirSignOffLinesInBothExchanges) {
  ExpectSignOffLinesInBothExchanges();
}
TEST_F(OptionWindowSignOffOnPostgres, PrintedVouchersCarryTheirSignOffLinesInBothExchanges) {
  ExpectSignOffLinesInBothExchanges();
}

}  // namespace
}  // namespace nv::testing
