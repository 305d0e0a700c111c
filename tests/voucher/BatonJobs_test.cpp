// The clerk's jobs through the host shell on a fresh demo installation, on each backend: the
// main job from the option window, a named document, its pages as pictures, conditions that
// select nothing, a server that stops, and what each does to the print counts.
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BatonFixture.h"
#include "SendFixture.h"
#include "platform/os/FileUtils.h"
#include "runtime/LibStrs.h"

namespace nv::testing {
namespace {

// Whether a server answers on the loopback port within five seconds (one just started may not
// listen yet).
bool Listening(int port) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(port);
    const bool answered = ::connect(probe, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(probe);
    if (answered) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// An application server that stops while the report waits for its data: it passes every
// connection through to the real server until the report sends its line-clearance statement,
// then drops every connection and listens no more.
class TServerThatStops {
 public:
  explicit TServerThatStops(int serverPort) : serverPort_(serverPort) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(0);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 8);
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    relay_ = std::thread([this] { Relay(); });
  }
  ~TServerThatStops() {
    done_ = true;
    relay_.join();
  }
  TServerThatStops(const TServerThatStops&) = delete;
  TServerThatStops& operator=(const TServerThatStops&) = delete;
  int Port() const { return port_; }
  bool Stopped() const { return stopped_; }

 private:
  void Accept() {
    const int client = ::accept(listener_, nullptr, nullptr);
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(serverPort_);
    ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a);
    peers_[client] = server;
    peers_[server] = client;
  }
  // Passes what arrived on fd to its peer; false when the conversation ended.
  bool Pass(int fd) {
    char buffer[65536];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    if (std::string_view(buffer, n).find(" UNION ALL ") != std::string_view::npos) {
      stopped_ = true;
      return false;
    }
    return ::write(peers_.at(fd), buffer, n) == n;
  }
  void Relay() {
    while (!done_ && !stopped_) {
      std::vector<pollfd> fds{{listener_, POLLIN, 0}};
      for (const auto& [fd, peer] : peers_) fds.push_back({fd, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
      if (fds[0].revents != 0) Accept();
      for (std::size_t i = 1; i < fds.size() && !stopped_; ++i) {
        if (fds[i].revents == 0 || peers_.count(fds[i].fd) == 0) continue;
        if (Pass(fds[i].fd)) continue;
        const int peer = peers_.at(fds[i].fd);
        ::close(fds[i].fd);
        ::close(peer);
        peers_.erase(fds[i].fd);
        peers_.erase(peer);
      }
    }
    for (const auto& [fd, peer] : peers_) ::close(fd);
    ::close(listener_);
  }

  int serverPort_;
  int listener_ = -1;
  int port_ = 0;
  std::map<int, int> peers_;  // each end of a passed connection, to the other
  std::atomic<bool> done_{false}, stopped_{false};
  std::thread relay_;
};

class BatonJobs : public VoucherSuite {
 protected:
  // The print counts of the QC01 vouchers, by number.
  std::map<std::string, int> PrintCounts() {
    std::map<std::string, int> counts;
    for (const std::string& row :
         Select("SELECT TD002 || '=' || TD021 FROM GMPTD WHERE TD001='QC01'"))
      counts[GetToken(row, "=", 1)] = StrToIntDef(GetToken(row, "=", 2), -1);
    return counts;
  }
  TCommandRun Run(const std::string& script) {
    return RunBatonScript(ClientPath(), script, ClientPath() + "Printed/");
  }
  // Each number stands in the printed PDF once; no other voucher does.
  static void ExpectPrintedOnce(const TCommandRun& run, const std::vector<std::string>& numbers,
                                const std::map<std::string, int>& all) {
    const std::string text = PrintedPdfText(run.out);
    for (const auto& [number, count] : all) {
      const std::string line = "清场单号: " + number;
      const std::size_t first = text.find(line);
      const bool wanted = std::find(numbers.begin(), numbers.end(), number) != numbers.end();
      EXPECT_EQ(first != std::string::npos, wanted) << number << "\n" << text << run.out;
      if (wanted) {
        EXPECT_EQ(text.find(line, first + 1), std::string::npos) << number << " twice";
      }
    }
  }

  // Whether the run showed a message of that type with that text (its output lists each
  // dialog on a line).
  static bool Showed(const TCommandRun& run, const std::string& type, const std::string& text) {
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("dialog MessageDlg " + type + " ", 0) == 0 &&
          line.find(text) != std::string::npos)
        return true;
    return false;
  }

  void ExpectTheClerksJobs();
};
using BatonJobsOnPostgres = OnPostgres<BatonJobs>;

void BatonJobs::ExpectTheClerksJobs() {
  const std::string mainJob = ReadText(QC_SOURCE_DIR "/data/demo/print-vouchers.baton");
  const std::vector<std::string> selected = {"20240301001", "20240302001", "20240308001"};
  std::map<std::string, int> counts = PrintCounts();
  ASSERT_GT(counts.size(), selected.size());

  // the main job prints what the conditions select, each voucher once, and counts each print
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    const TCommandRun run = Run(mainJob);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("printed 3 vouchers (2 pages) on PDF file: "), std::string::npos)
        << run.out;
    ExpectPrintedOnce(run, selected, counts);
    counts = Raised(counts, selected);
    EXPECT_EQ(PrintCounts(), counts);
  }

  // a preview counts nothing
  const std::string conditions =
      "open\nshow\nset edtTD001 QC01\nset splTD003 20240301 20240331\nset cboTD017 已审核\n"
      "set cboTD021 全部\nset chkTD015 True\n";
  EXPECT_EQ(Run(conditions + "click btnPreview\nclose\n").status, 0);
  EXPECT_EQ(PrintCounts(), counts);

  // a named document prints alone
  const TCommandRun named = Run("open\nprint QC01,20240305001\ndelivered\nclose\n");
  EXPECT_EQ(named.status, 0) << named.out;
  ExpectPrintedOnce(named, {"20240305001"}, counts);
  counts = Raised(counts, {"20240305001"});
  EXPECT_EQ(PrintCounts(), counts);

  // its pages as pictures: one file of each kind per page; converting counts nothing
  const std::string pictures = ClientPath() + "Pictures/";
  std::filesystem::create_directories(pictures);
  std::string convert = "open\n";
  for (const char* kind : {"bmp", "jpg", "gif", "pdf"})
    convert += std::string("convert QC01,20240305001 ") + kind + " \"" + pictures + kind + "_\"\n";
  const TCommandRun converted = Run(convert + "close\n");
  EXPECT_EQ(converted.status, 0) << converted.out;
  EXPECT_EQ(FilesIn(pictures),
            (std::vector<std::string>{"bmp_1.bmp", "gif_1.gif", "jpg_1.jpg", "pdf_1.pdf"}));
  EXPECT_EQ(PrintCounts(), counts);

  // conditions that select nothing warn, print nothing and fail the run
  const TCommandRun none =
      Run("open\nshow\nset edtTD001 QC01\nset splTD003 20300101 20300131\nclick btnOk\ndialogs\n"
          "delivered\n");
  EXPECT_EQ(none.status, 1) << none.out;
  EXPECT_TRUE(Showed(none, "mtWarning", "\"没有符合条件的数据! \"")) << none.out;
  EXPECT_NE(none.out.find("nothing was printed, written or sent"), std::string::npos) << none.out;
  EXPECT_EQ(PrintCounts(), counts);

  // the server stops while the report waits for its data: the run names the server it asked
  const int serverPort = StartTcpServer();
  ASSERT_GT(serverPort, 0);
  ASSERT_TRUE(Listening(serverPort));
  const TServerThatStops server(serverPort);
  ClientConfig("936", "localhost", server.Port());
  const TCommandRun stopped = Run(conditions + "click btnOk\ndialogs\ndelivered\n");
  EXPECT_TRUE(server.Stopped()) << stopped.out;
  EXPECT_EQ(stopped.status, 1) << stopped.out;
  EXPECT_TRUE(Showed(stopped, "mtError",
                     "\"读取数据失败, 请检查应用服务器 localhost:" + std::to_string(server.Port()) +
                         " 是否正常运行! \""))
      << stopped.out;
}

TEST_F(BatonJobs, TheClerksJobsPrintWhatTheyAskForAndCountEachPrint) {
  ExpectTheClerksJobs();
}
TEST_F(BatonJobsOnPostgres, TheClerksJobsPrintWhatTheyAskForAndCountEachPrint) {
  ExpectTheClerksJobs();
}

}  // namespace
}  // namespace nv::testing
