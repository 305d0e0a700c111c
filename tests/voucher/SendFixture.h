#pragma once
// Sending vouchers on the demo installation: the test mail server (scripts/services.d/smtp),
// the messages it stored, and the send log ADMTA.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "VoucherFixture.h"
#include "delivery/DeliveryFixture.h"
#include "voucher/format/VREmailSubjectF.h"

// The e-mail tests need the test mail server: without it they fail in CI and are skipped
// elsewhere, saying why.
#define QC_REQUIRE_MAIL_SERVER()                                                            \
  if (!MailServerReady()) {                                                                 \
    if (std::getenv("CI")) FAIL() << "no mail server on port " << kSmtpPort;                \
    GTEST_SKIP() << "no mail server on port " << kSmtpPort << " (scripts/services.d/smtp)"; \
  }

namespace nv::testing {

inline std::string EnvOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

inline const std::string kSmtpPort = EnvOr("QC_SMTP_PORT", "2525");
inline const std::string kSmtpFolder = EnvOr("QC_SMTP_FOLDER", "/var/tmp/qc-smtp") + "/";

inline std::vector<std::string> Sorted(std::vector<std::string> values) {
  std::sort(values.begin(), values.end());
  return values;
}

// Counts by document number, with each of the numbers raised by one.
inline std::map<std::string, int> Raised(std::map<std::string, int> counts,
                                         const std::vector<std::string>& numbers) {
  for (const std::string& number : numbers) ++counts[number];
  return counts;
}

inline std::string ReadText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class SendSuite : public VoucherSuite {
 protected:
  void SetUp() override {
    VoucherSuite::SetUp();
    // the sent pages' temporary files land in a folder of this test
    temp_ = TempFolder("send-temp");
    ::setenv("TMPDIR", temp_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TMPDIR");
    VoucherSuite::TearDown();
  }

  // The send log as recipient|outcome|message rows, sorted.
  std::vector<std::string> SendLog() {
    return Sorted(
        Select("SELECT TA002 || '|' || TA003 || '|' || TA004 FROM ADMTA WHERE TA001='QCPR31'"));
  }

  bool MailServerReady() {
    auto answers = [] {
      return RunCommand("bash -c 'exec 3<>/dev/tcp/127.0.0.1/" + kSmtpPort + "'").status == 0;
    };
    if (!answers()) RunCommand("bash '" QC_SOURCE_DIR "/scripts/services.d/smtp'");
    if (!answers()) return false;
    std::ofstream(ClientPath() + "BatonC.ini", std::ios::app | std::ios::binary)
        << "\r\n[Mail]\r\nServer=127.0.0.1\r\nPort=" << kSmtpPort
        << "\r\nSender=Ornix-ERP <erp@demo.example>\r\n";
    return true;
  }

  // The messages the server received for an envelope recipient.
  std::vector<std::string> MailsTo(const std::string& address) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(kSmtpFolder)) {
      if (entry.path().extension() != ".eml") continue;
      if (ReadText(entry.path().string()).find("X-Envelope-To: " + address + "\r\n") !=
          std::string::npos)
        found.push_back(entry.path().string());
    }
    return found;
  }

  // What a mail reader shows of a message: the To address, the decoded subject and one
  // "attachment <name> <type> <size> <md5>" line per attachment.
  struct TMailRead {
    std::string to;
    std::string subject;
    std::vector<std::string> attachments;
  };
  TMailRead Reader(const std::string& message) {
    std::istringstream lines(RunCommand("/usr/bin/python3 '" QC_SOURCE_DIR
                                        "/tests/delivery/read_mail.py' '" +
                                        message + "'")
                                 .out);
    TMailRead read;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("to ", 0) == 0) read.to = line.substr(3);
      if (line.rfind("subject ", 0) == 0) read.subject = line.substr(8);
      if (line.rfind("attachment ", 0) == 0) read.attachments.push_back(line);
    }
    return read;
  }

  // The user confirms the e-mail subject dialog with this subject.
  void ConfirmSubject(const std::string& utf8Subject) {
    Application()->PushModalDriver([this, utf8Subject](TForm& form) {
      auto& dialog = dynamic_cast<TfrmEmailSubject&>(form);
      defaultSubject_ = dialog.edtSubject->Text();
      dialog.edtSubject->SetText(SysText(utf8Subject));
      dialog.BitBtn1->Click();
    });
  }

  std::string temp_;
  std::string defaultSubject_;
};

}  // namespace nv::testing
