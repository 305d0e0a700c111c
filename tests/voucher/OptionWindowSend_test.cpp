// A clerk sends vouchers from the option window as the host shell drives it: "Fax/Email", a
// send way, a typed address or fax number, a preview and the preview's send button. The pages
// reach the recipient, the send log and the send counts say so, and the send status "已传送"
// then selects exactly the vouchers sent.
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "BatonFixture.h"
#include "SendFixture.h"
#include "platform/os/FileUtils.h"
#include "runtime/LibStrs.h"

namespace nv::testing {
namespace {

struct TSendCase {
  std::string type;
  std::string from, to;           // the document dates, yyyymmdd
  std::string sendWay;            // the item of cboSendWay
  std::string target;             // typed into edtFaxEmailData
  std::string button;             // of the preview
  std::string inSubject;          // steps in the e-mail subject dialog
  std::vector<std::string> sent;  // the vouchers the conditions select, not sent before
  std::string delivered;          // the line `delivered` prints for the send
  std::string logText;            // the send log's message
};

class OptionWindowSend : public SendSuite {
 protected:
  // The send counts (or print counts) of the document type's vouchers, by number.
  std::map<std::string, int> Counts(const std::string& type, const std::string& column) {
    std::map<std::string, int> counts;
    for (const std::string& row :
         Select("SELECT TD002 || '=' || " + column + " FROM GMPTD WHERE TD001='" + type + "'"))
      counts[GetToken(row, "=", 1)] = StrToIntDef(GetToken(row, "=", 2), -1);
    return counts;
  }

  // Sends through the option window, then prints what "已传送" selects.
  TCommandRun SendAndPrintSent(const TSendCase& c) {
    const std::string conditions = "set edtTD001 " + c.type + "\nset splTD003 " + c.from + " " +
                                   c.to +
                                   "\nset cboTD017 全部\nset cboTD021 全部\nset chkTD015 True\n"
                                   "set rgSendType Fax/Email\nset cboSendWay \"" +
                                   c.sendWay + "\"\nset edtFaxEmailData \"" + c.target + "\"\n";
    return RunBatonScript(ClientPath(),
                          "open\nshow\n" + conditions + "in frmVRPreview click " + c.button + "\n" +
                              c.inSubject + "click btnPreview\ndelivered\n" +
                              "set cboSendStatus 已传送\nclick btnOk\ndelivered\nclose\n",
                          printed_);
  }

  void Check(const TSendCase& c, const TCommandRun& run) {
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(c.delivered + "\n"), std::string::npos) << run.out;
    EXPECT_EQ(Select("SELECT TA003 || '|' || TA004 FROM ADMTA WHERE TA002='" + c.target + "'"),
              std::vector<std::string>{"Y|" + c.logText});
    EXPECT_EQ(Counts(c.type, "TD022"), Raised(sentBefore_, c.sent));
    EXPECT_TRUE(FilesIn(temp_).empty()) << "the sent pictures are temporary";

    // "已传送" prints exactly the vouchers sent, and counts each as printed once
    const std::string text = PrintedPdfText(run.out);
    for (const auto& [number, count] : sentBefore_) {
      const std::string line = "清场单号: " + number;
      const bool wasSent = std::find(c.sent.begin(), c.sent.end(), number) != c.sent.end();
      const std::size_t first = text.find(line);
      EXPECT_EQ(first != std::string::npos, wasSent) << number << "\n" << text << run.out;
      if (wasSent) {
        EXPECT_EQ(text.find(line, first + 1), std::string::npos) << number;
      }
    }
    EXPECT_EQ(Counts(c.type, "TD021"), Raised(printedBefore_, c.sent));
  }

  void Before(const TSendCase& c) {
    sentBefore_ = Counts(c.type, "TD022");
    printedBefore_ = Counts(c.type, "TD021");
    for (const std::string& number : c.sent) ASSERT_EQ(sentBefore_[number], 0) << number;
    printed_ = ClientPath() + "Printed/";
  }

  void ExpectAnEMailWithOneGifPerVoucherPage();
  void ExpectAFaxWithOnePagePerVoucherPage();

  std::map<std::string, int> sentBefore_, printedBefore_;
  std::string printed_;
};
using OptionWindowSendOnPostgres = OnPostgres<OptionWindowSend>;

void OptionWindowSend::ExpectAnEMailWithOneGifPerVoucherPage() {
  QC_REQUIRE_MAIL_SERVER();
  // one address per installation: the mail server keeps the mails of every test
  const std::string address =
      "clerk." + LowerCase(DatabaseName()) + "." + std::to_string(::getpid()) + "@demo.example";
  const TSendCase c{"QC01",
                    "20240301",
                    "20240305",
                    "Email To 供应商",
                    address,
                    "btnEmail",
                    "in frmEmailSubject set edtSubject \"清场记录 QC01\"\n"
                    "in frmEmailSubject click BitBtn1\n",
                    {"20240301001", "20240302001"},
                    "mailed 2 pages to " + address,
                    "Send e-Mail Complete !"};
  Before(c);
  const TCommandRun run = SendAndPrintSent(c);
  const std::vector<std::string> mails = MailsTo(address);
  ASSERT_EQ(mails.size(), 1u) << run.out;
  const TMailRead mail = Reader(mails[0]);
  EXPECT_EQ(mail.to, address);
  EXPECT_EQ(mail.subject, "清场记录 QC01");
  ASSERT_EQ(mail.attachments.size(), 2u);
  for (std::size_t i = 0; i < mail.attachments.size(); ++i)
    EXPECT_NE(mail.attachments[i].find("_" + std::to_string(i + 1) + ".gif image/gif"),
              std::string::npos)
        << mail.attachments[i];
  Check(c, run);
}

void OptionWindowSend::ExpectAFaxWithOnePagePerVoucherPage() {
  const std::string spool = ClientPath() + "C_DATA/FaxSpool/";
  std::filesystem::remove_all(spool);
  const TSendCase c{"QC02",
                    "20240301",
                    "20240302",
                    "FAX To 客户",
                    "0571-8888 6666",
                    "btnFax",
                    "",
                    {"20240301001", "20240301002"},
                    "faxed 2 pages to 0571-8888 6666",
                    "Send Fax Complete !"};
  Before(c);
  const TCommandRun run = SendAndPrintSent(c);
  std::vector<std::string> jobs;
  for (const std::string& name : FilesIn(spool))
    if (ExtractFileExt(name) == ".job") jobs.push_back(ReadText(spool + name));
  ASSERT_EQ(jobs.size(), 1u) << run.out;
  EXPECT_NE(jobs[0].find("Number=0571-8888 6666\r\n"), std::string::npos) << jobs[0];
  EXPECT_NE(jobs[0].find("Pages=2\r\n"), std::string::npos) << jobs[0];
  Check(c, run);
}

TEST_F(OptionWindowSend, AnEMailFromThePreviewReachesTheServerWithOneGifPerVoucherPage) {
  ExpectAnEMailWithOneGifPerVoucherPage();
}
TEST_F(OptionWindowSendOnPostgres, AnEMailFromThePreviewReachesTheServerWithOneGifPerVoucherPage) {
  ExpectAnEMailWithOneGifPerVoucherPage();
}
TEST_F(OptionWindowSend, AFaxFromThePreviewLandsInTheSpoolWithOnePagePerVoucherPage) {
  ExpectAFaxWithOnePagePerVoucherPage();
}
TEST_F(OptionWindowSendOnPostgres, AFaxFromThePreviewLandsInTheSpoolWithOnePagePerVoucherPage) {
  ExpectAFaxWithOnePagePerVoucherPage();
}

}  // namespace
}  // namespace nv::testing
