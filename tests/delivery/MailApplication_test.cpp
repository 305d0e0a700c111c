// The mail program as the format form drives it: created by ProgID from its plug-in, configured
// by the client's BatonC.ini, delivering to a real SMTP server (scripts/services.d/smtp), where
// a mail reader decodes the Chinese subject and the GIF attachments.
#include "suite/mail/MailApplication.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "DeliveryFixture.h"
#include "platform/com/ComObj.h"
#include "platform/os/FileUtils.h"

namespace nv::testing {
namespace {

// A variable that is set but empty counts as unset and gets the fallback.
std::string EnvOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

const std::string kSmtpPort = EnvOr("QC_SMTP_PORT", "2525");
// The folder gets a trailing slash because ReceivedFor lists it directly.
const std::string kSmtpFolder = EnvOr("QC_SMTP_FOLDER", "/var/tmp/qc-smtp") + "/";

bool SmtpServerAnswers() {
  // bash can open /dev/tcp only when something listens on the port, so the exit status tells
  // whether the server is up.
  return RunCommand("bash -c 'exec 3<>/dev/tcp/127.0.0.1/" + kSmtpPort + "'").status == 0;
}

std::string Md5(const std::string& file) {
  TCommandRun run = RunCommand("md5sum '" + file + "'");
  // md5sum prints the 32-digit hex digest first, then the file name.
  return run.out.substr(0, 32);
}

// The message the server stored for an envelope recipient, waiting a little for it.
std::string ReceivedFor(const std::string& recipient) {
  // The loop makes up to 100 passes 50 ms apart, about 5 seconds in all. It returns an empty
  // string when nothing matches.
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (const auto& entry : std::filesystem::directory_iterator(kSmtpFolder)) {
      if (entry.path().extension() != ".eml") continue;
      std::ifstream in(entry.path());
      std::string text((std::istreambuf_iterator<char>(in)), {});
      // The trailing CR LF in the search prevents matching a longer address that merely starts
      // with the recipient's.
      if (text.find("X-Envelope-To: " + recipient + "\r\n") != std::string::npos)
        return entry.path().string();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

// SetUp writes a REGEDIT4 file naming client_ as ClientPath and exports its path in
// BATON_REGISTRY. The tests expect BatonC.ini errors to name client_.
class MailApplication : public ::testing::Test {
 protected:
  void SetUp() override {
    client_ = TempFolder("mail-client");
    registry_ = client_ + "registry.reg";
    std::ofstream(registry_) << "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\NVT\\Baton]\r\n"
                             << "\"ClientPath\"=\"" << client_ << "\"\r\n";
    ::setenv("BATON_REGISTRY", registry_.c_str(), 1);
    RegisterComServer(mail::kMailProgID, QC_BINARY_DIR "/suite/mail/NVMail.so");
  }
  void TearDown() override {
    ::unsetenv("BATON_REGISTRY");
    UnregisterComClass(mail::kMailProgID);
    std::filesystem::remove_all(client_);
  }
  // Each call overwrites BatonC.ini, so no case inherits an earlier case's [Mail] keys.
  void Configure(const std::string& mailSection) {
    std::ofstream(client_ + "BatonC.ini") << "[Client Components]\r\nLangType=CHS\r\n\r\n[Mail]\r\n"
                                          << mailSection;
  }
  // The item the format form fills: GetNamespace("MAPI").GetDefaultFolder(6).Items.Add.
  static Variant NewItem() {
    Variant outlook = CreateOleObject(mail::kMailProgID);
    Variant ns = outlook.Call("GetNamespace", {Variant("MAPI")});
    return ns.Call("GetDefaultFolder", {Variant(6)}).Get("Items").Call("Add");
  }
  std::string client_, registry_;
};

TEST_F(MailApplication, DeliversToEveryRecipientWithChineseSubjectAndGifAttachments) {
  if (!SmtpServerAnswers()) {
    // Under CI a missing server fails the test; elsewhere the test is skipped.
    if (std::getenv("CI") != nullptr) FAIL() << "no mail server on 127.0.0.1:" << kSmtpPort;
    GTEST_SKIP() << "no mail server on 127.0.0.1:" << kSmtpPort << " (scripts/services.d/smtp)";
  }
  Configure("Server=127.0.0.1\r\nPort=" + kSmtpPort +
            "\r\nSender=" + SysText("品保部 <qa@demo.example>") + "\r\n");
  // The process id and the time make the addresses unique, so ReceivedFor cannot pick up a message
  // from an earlier run in the shared folder.
  std::string token = std::to_string(::getpid()) + "." + std::to_string(std::time(nullptr));
  std::string first = "qa01." + token + "@demo.example", second = "pd01." + token + "@demo.example";
  std::vector<std::string> pictures;
  for (const char* page : {"1", "2"}) {
    // The name has no extension; WritePicture appends .gif through the reference before it is
    // stored.
    std::string name = client_ + "QCPR31_20240301103015_" + page;
    ASSERT_EQ(WritePicture(VoucherPicture(96), 96, NVBMP_KIND_GIF, name), NVBMP_OK);
    pictures.push_back(name);
  }
  // Long enough to need three encoded words, so no character may be split between them.
  const std::string subject =
      "Ornix-ERP 清场记录凭证打印 GMP 生产线清场检查记录 QC01-20240301001 请查收并签核";

  Variant item = NewItem();
  // Two addresses separated by "; " go into one message, which lists both as envelope recipients.
  item.Set("To", Variant(first + "; " + second));
  item.Set("Subject", Variant(SysText(subject)));
  for (const std::string& picture : pictures)
    item.Get("Attachments").Call("Add", {Variant(picture)});
  item.Call("Send");

  std::string received = ReceivedFor(first);
  ASSERT_FALSE(received.empty()) << "nothing arrived for " << first;
  // read_mail.py prints one line per envelope recipient, To address, subject and attachment, in
  // the order built below.
  TCommandRun read = RunCommand("/usr/bin/python3 " QC_SOURCE_DIR "/tests/delivery/read_mail.py '" +
                                received + "'");
  ASSERT_EQ(read.status, 0) << read.out;
  std::string expected = "envelope-to " + first + "\nenvelope-to " + second + "\nto " + first +
                         "\nto " + second + "\nsubject " + subject + "\n";
  for (const std::string& picture : pictures) {
    // The size and MD5 of each attachment must match the file on disk, which shows its bytes
    // survived encoding.
    expected += "attachment " + ExtractFileName(picture) + " image/gif " +
                std::to_string(std::filesystem::file_size(picture)) + " " + Md5(picture) + "\n";
  }
  EXPECT_EQ(read.out, expected);
  std::string raw;
  ASSERT_TRUE(ReadWholeFile(received, raw));
  // The sender's name must travel as a UTF-8 base64 encoded word.
  EXPECT_NE(raw.find("From: =?UTF-8?B?"), std::string::npos) << "the sender's Chinese name";
  // The message is removed so the shared folder does not keep growing.
  std::filesystem::remove(received);
}

TEST_F(MailApplication, FailuresNameTheirCause) {
  std::string attachment = client_ + "page1.gif";
  // The attachment holds only a GIF header; the file only has to exist for the Send failures to be
  // reached.
  std::ofstream(attachment) << "GIF89a";
  struct {
    const char* name;
    std::string mailSection;
    std::string to;
    std::string attachment;
    std::string error;
  } cases[] = {
      {"no server configured", "Sender=qa@demo.example\r\n", "a@demo.example", attachment,
       "Outlook.Application.MailItem.Send: no mail server is configured ([Mail] Server in " +
           client_ + "BatonC.ini)"},
      {"no sender", "Server=127.0.0.1\r\n", "a@demo.example", attachment,
       "Outlook.Application.MailItem.Send: [Mail] Sender in " + client_ +
           "BatonC.ini must name one address"},
      {"no recipient", "Server=127.0.0.1\r\nSender=qa@demo.example\r\n", " ; ", attachment,
       "Outlook.Application.MailItem.Send: the item has no recipient"},
      {"a name for an address", "Server=127.0.0.1\r\nSender=qa@demo.example\r\n",
       "a@demo.example; O'Brien", attachment,
       "Outlook.Application.MailItem.Send: \"O'Brien\" is no e-mail address"},
      {"a header smuggled into the address", "Server=127.0.0.1\r\nSender=qa@demo.example\r\n",
       "a@demo.example\r\nBcc: all@demo.example", attachment,
       "Outlook.Application.MailItem.Send: \"a@demo.example\r\nBcc: all@demo.example\" is no "
       "e-mail address"},
      {"nobody listening", "Server=127.0.0.1\r\nPort=1\r\nSender=qa@demo.example\r\n",
       "a@demo.example", attachment,
       "Outlook.Application.MailItem.Send: sending through smtp://127.0.0.1:1 failed: "},
      {"a security nobody knows",
       "Server=127.0.0.1\r\nSecurity=Maybe\r\nSender=qa@demo.example\r\n", "a@demo.example",
       attachment,
       "Outlook.Application.MailItem.Send: [Mail] Security=Maybe in " + client_ +
           "BatonC.ini: expected None, STARTTLS or SSL"},
      {"missing attachment", "", "a@demo.example", client_ + "gone.gif",
       "Outlook.Application.Attachments.Add: argument 1: file not found: " + client_ + "gone.gif"},
  };
  // The last case has an empty [Mail] section; its error comes from Attachments.Add, before Send
  // reads the configuration. Only prefixes are compared because the "nobody listening" message
  // ends with the transport's own cause.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Configure(c.mailSection);
    Variant item = NewItem();
    item.Set("To", Variant(c.to));
    try {
      item.Get("Attachments").Call("Add", {Variant(c.attachment)});
      item.Call("Send");
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, c.error.size()), c.error);
    }
    // Sent stays false after every failure.
    EXPECT_FALSE(item.Get("Sent").AsBoolean());
  }
  Variant outlook = CreateOleObject(mail::kMailProgID);
  // Any namespace other than "MAPI" is refused.
  EXPECT_THROW(outlook.Call("GetNamespace", {Variant("WAB")}), std::exception);
}

}  // namespace
}  // namespace nv::testing
