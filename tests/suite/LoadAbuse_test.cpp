// `tallyd serve` under load and under attack at once, on loopback, bounded in time and count:
// honest clients raise print counts and race format saves while other connections send
// the hostile frames the server has to shrug off. Afterwards the counts are exact, exactly
// one save won per counter, the server's memory stayed under a bound and every honest
// client was served. The figures (CPU per hostile frame, memory per half-open connection,
// time to drop a silent connection) are printed and checked against generous bounds.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "Backends.h"
#include "platform/data/SConnect.h"

namespace nv::testing {
namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kKey = "load-and-abuse";
constexpr const char* kFormat = "TfrmQCPR31Fmt";
constexpr int kCountClients = 8;
constexpr int kCountsEach = 200;
constexpr int kSaveClients = 20;
constexpr int kSaveRounds = 10;
// The sanitizer build's server keeps shadow memory and a quarantine of freed blocks beside
// what it holds; its bound is the plain one with room for them.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kServerMemoryBoundKiB = 640 * 1024;
#else
constexpr long kServerMemoryBoundKiB = 160 * 1024;
#endif

// `tallyd serve` as a child process on a free loopback port; stopped with SIGTERM.
class TServerProcess {
 public:
  explicit TServerProcess(const std::string& folder, const std::string& dataFolder) {
    port_ = FreePort();
    std::string ini = folder + "/BatonS.ini";
    std::ofstream(ini) << "[DBE Setting]\nMainDBType=SQLITE\nMainServerName=" << dataFolder
                       << "\n[DBPasswordCtrl]\nComputerName=127.0.0.1\nServerPort=" << port_
                       << "\n[Tallyd]\nMaxClients=64\nMaxPendingClients=64\nOpenTimeoutSeconds=1\n"
                          "ReadTimeoutSeconds=2\nWriteTimeoutSeconds=1\nInstallationKey="
                       << kKey << "\nLogFile=" << folder << "/tallyd.log\n";
    std::string bin = std::string(QC_BINARY_DIR) + "/suite/appserver/tallyd";
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execl(bin.c_str(), "tallyd", "serve", "--config", ini.c_str(), nullptr);
      ::_exit(127);
    }
    for (int i = 0; i < 100; ++i) {
      try {
        CloseSocket(ConnectTcp("127.0.0.1", port_, 1000));
        return;
      } catch (const ESocketError&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
  }
  ~TServerProcess() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  int Port() const { return port_; }
  // A field of /proc/<pid>/status in KiB ("VmRSS", "VmHWM").
  long StatusKiB(const std::string& field) const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
  }
  // User and system CPU time of the server, in milliseconds.
  double CpuMs() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(all.substr(all.rfind(')') + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i) fields >> skip;  // state .. cmajflt
    double utime = 0;
    double stime = 0;
    fields >> utime >> stime;
    return (utime + stime) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }

 private:
  static int FreePort() {
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(probe);
    return ntohs(a.sin_port);
  }
  pid_t pid_ = -1;
  int port_ = 0;
};

class LoadAndAbuse : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qc-load-XXXXXX";
    folder_ = ::mkdtemp(tmpl);
    server_ = std::make_unique<TServerProcess>(folder_, company_.Config().dataLocation);
  }
  void TearDown() override {
    server_.reset();
    [[maybe_unused]] int rc = std::system(("rm -rf '" + folder_ + "'").c_str());
  }
  Variant Honest(const char* user = "DS") {
    Variant s = ConnectRemoteServer("127.0.0.1", server_->Port(), "Tallyd.Class1", {}, {kKey, ""});
    s.Call("Connect", {Variant::ArrayOf({Variant("QCPR31"), Variant(user), Variant("A01"),
                                         Variant(company_.Name()), Variant("GMPTD")})});
    return s;
  }
  int Raw() { return ConnectTcp("127.0.0.1", server_->Port(), 1000); }
  std::string Log() {
    std::ifstream in(folder_ + "/tallyd.log");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  TTestCompany company_{TBackend::SQLite};
  std::string folder_;
  std::unique_ptr<TServerProcess> server_;
};

void WaitClosed(int fd) {
  char b[4096];
  while (::recv(fd, b, sizeof b, 0) > 0) {
  }
}

// An Open whose 19-byte payload is 2^31-1 empty rows.
std::string BombFrame() {
  wire::Writer w;
  w.U16(0x2000);
  w.U8(2);
  w.I32(0);
  w.U32(0x7FFFFFFF);
  w.I32(0);
  w.U32(0);
  return wire::EncodeFrame(wire::FrameKind::Open, 1, w.Bytes());
}

// A header that claims 256 MiB, then one byte.
std::string ClaimFrame() {
  std::string header = wire::EncodeFrame(wire::FrameKind::Open, 1, "");
  header[15] = '\x10';
  return header + "x";
}

// Each hostile kind once, on its own connection; returns when the server has let go of it
// (the silent, claiming and deaf ones after their time-outs).
void OneOfEach(int port, int round) {
  auto raw = [&] { return ConnectTcp("127.0.0.1", port, 1000); };
  switch (round % 6) {
    case 0: {  // the empty-array bomb
      int fd = raw();
      SendAll(fd, BombFrame(), 1000);
      WaitClosed(fd);
      CloseSocket(fd);
      break;
    }
    case 1: {  // a 256 MiB claim that never comes
      int fd = raw();
      SendAll(fd, ClaimFrame(), 1000);
      WaitClosed(fd);
      CloseSocket(fd);
      break;
    }
    case 2: {  // silent
      int fd = raw();
      WaitClosed(fd);
      CloseSocket(fd);
      break;
    }
    case 3: {  // the wrong key
      try {
        ConnectRemoteServer("127.0.0.1", port, "Tallyd.Class1", {}, {"guess", ""});
      } catch (const std::exception&) {
      }
      break;
    }
    case 4: {  // no key: no call runs before the handshake
      int fd = raw();
      wire::CallMessage call{"RunFreeSQL", InvokeKind::Method, {Variant("DELETE FROM $$GMPTD")}};
      SendAll(fd, wire::EncodeFrame(wire::FrameKind::Call, 1, wire::EncodeCall(call)), 1000);
      WaitClosed(fd);
      CloseSocket(fd);
      break;
    }
    case 5: {  // garbage
      int fd = raw();
      SendAll(fd, "GET / HTTP/1.1\r\n\r\n", 1000);
      WaitClosed(fd);
      CloseSocket(fd);
      break;
    }
  }
}

TEST_F(LoadAndAbuse, HonestClientsAreServedExactlyWhileOthersAttack) {
  // --- figures, each on a quiet server -----------------------------------------------------
  constexpr int kBombs = 2000;  // enough for the 10 ms ticks of the CPU clock
  double cpu = server_->CpuMs();
  for (int i = 0; i < kBombs; ++i) OneOfEach(server_->Port(), 0);
  double cpuPerFrameMs = (server_->CpuMs() - cpu) / kBombs;

  constexpr int kHalfOpen = 32;
  long rss = server_->StatusKiB("VmRSS");
  std::vector<int> claims;
  for (int i = 0; i < kHalfOpen; ++i) {
    claims.push_back(Raw());
    SendAll(claims.back(), ClaimFrame(), 1000);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  double kibPerHalfOpen =
      static_cast<double>(server_->StatusKiB("VmRSS") - rss) / static_cast<double>(claims.size());
  for (int fd : claims) CloseSocket(fd);

  int silent = Raw();
  auto dropStart = Clock::now();
  WaitClosed(silent);
  double dropMs = std::chrono::duration<double, std::milli>(Clock::now() - dropStart).count();
  CloseSocket(silent);

  std::printf(
      "figures: CPU per hostile frame %.3f ms; memory per half-open connection %.0f KiB; "
      "silent connection dropped after %.0f ms\n",
      cpuPerFrameMs, kibPerHalfOpen, dropMs);
  RecordProperty("cpu_ms_per_hostile_frame", std::to_string(cpuPerFrameMs));
  RecordProperty("kib_per_half_open_connection", std::to_string(kibPerHalfOpen));
  RecordProperty("ms_to_drop_silent_connection", std::to_string(dropMs));
  EXPECT_LT(cpuPerFrameMs, 5.0);
  EXPECT_LT(kibPerHalfOpen, 512.0);
  EXPECT_GT(dropMs, 500.0);
  EXPECT_LT(dropMs, 2500.0);

  // --- load and attack at once --------------------------------------------------------------
  auto db = company_.Open();
  const char* record = "TD001='QC01' and TD002='20240312001'";
  int countBefore = db->Query("SELECT TD021 FROM GMPTD WHERE TD001='QC01' AND TD002='20240312001'")
                        .rows.at(0)
                        .at(0)
                        .AsInteger();
  db->Execute(
      "INSERT INTO WARRANT (COMPANY,CREATOR,NT001,NT002,NT003,NT004) VALUES "
      "('A01','DS','TfrmQCPR31Fmt','Race','1','v0')");

  std::atomic<bool> loadRunning{true};
  std::atomic<int> honestFailures{0};
  std::atomic<long> peakRss{0};
  std::mutex winsMutex;
  std::map<int, std::string> wins;  // counter -> layout text of the save that won it
  std::atomic<int> rogueWins{0};
  auto failed = [&](const std::exception& e) {
    ++honestFailures;
    ADD_FAILURE() << e.what();
  };

  std::vector<std::thread> hostile;
  std::atomic<int> hostileFrames{0};
  for (int h = 0; h < 6; ++h) {
    hostile.emplace_back([&, h] {
      // Until the honest work is done, at most 1000 connections a kind.
      for (int round = h; loadRunning && round < h + 6 * 1000; round += 6) {
        try {
          OneOfEach(server_->Port(), round);
          ++hostileFrames;
        } catch (const std::exception&) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  // The attack is under way, silent and half-open connections held, when the honest start.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::vector<std::thread> honest;
  for (int c = 0; c < kCountClients; ++c) {
    honest.emplace_back([&] {
      try {
        Variant s = Honest();
        for (int i = 0; i < kCountsEach; ++i) {
          s.Call("UpdatePrintCount",
                 {Variant::ArrayOf({Variant("$$GMPTD"), Variant("TD021"), Variant(record)})});
        }
      } catch (const std::exception& e) {
        failed(e);
      }
    });
  }
  for (int c = 0; c < kSaveClients; ++c) {
    honest.emplace_back([&, c] {
      // Every fifth client is rogue: it sends its update without raising the counter.
      bool rogue = c % 5 == 4;
      try {
        Variant s = Honest();
        for (int r = 0; r < kSaveRounds; ++r) {
          std::vector<Variant> read{Variant::ArrayOf({Variant(kFormat), Variant("Race")}),
                                    Variant()};
          s.CallRef("GetBlobField", read);
          std::string counterText = read[1][0].AsString();
          int counter = StrToIntDef(counterText, 0);
          if (counter == 999) counter = 0;
          Variant lock = Variant::ArrayOf(
              {Variant(counter), Variant(counterText), Variant(kFormat), Variant("Race")});
          if (s.Call("RunUpdFlagSQL", {lock}).AsInteger() < 0) continue;
          int sent = rogue ? counter : counter + 1;
          std::string text = "client " + std::to_string(c) + " round " + std::to_string(r);
          std::vector<Variant> save{
              Variant(true), Variant::ArrayOf({Variant(text)}),
              Variant::ArrayOf({Variant("A01"), Variant("DS"), Variant(""),
                                Variant(std::to_string(sent)), Variant(kFormat), Variant("Race"),
                                Variant("")}),
              Variant(0)};
          if (s.CallRef("RunInsUpdSQL", save).AsInteger() < 0) continue;
          if (rogue) ++rogueWins;
          std::lock_guard<std::mutex> lock2(winsMutex);
          EXPECT_TRUE(wins.emplace(counter + 1, text).second)
              << "counter " << counter + 1 << " won twice";
        }
      } catch (const std::exception& e) {
        failed(e);
      }
    });
  }
  std::thread sampler([&] {
    while (loadRunning) {
      peakRss = std::max(peakRss.load(), server_->StatusKiB("VmRSS"));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  auto loadStart = Clock::now();
  for (auto& t : honest) t.join();
  double loadSeconds = std::chrono::duration<double>(Clock::now() - loadStart).count();
  loadRunning = false;
  for (auto& t : hostile) t.join();
  sampler.join();

  // --- afterwards ---------------------------------------------------------------------------
  EXPECT_EQ(honestFailures.load(), 0) << "every honest client was served";
  int countAfter = db->Query("SELECT TD021 FROM GMPTD WHERE TD001='QC01' AND TD002='20240312001'")
                       .rows.at(0)
                       .at(0)
                       .AsInteger();
  EXPECT_EQ(countAfter - countBefore, kCountClients * kCountsEach);
  EXPECT_EQ(rogueWins.load(), 0) << "a save that does not raise the counter never wins";
  tallyd::TRows stored = db->Query("SELECT NT003, NT004 FROM WARRANT WHERE NT002='Race'");
  int finalCounter = StrToIntDef(VarToStr(stored.rows.at(0).at(0)), 0);
  ASSERT_FALSE(wins.empty());
  EXPECT_EQ(static_cast<int>(wins.size()), finalCounter - 1) << "one save per counter, no gaps";
  EXPECT_EQ(wins.begin()->first, 2);
  EXPECT_EQ(wins.rbegin()->first, finalCounter);
  EXPECT_EQ(VarToStr(stored.rows.at(0).at(1)), wins.rbegin()->second)
      << "the stored layout is the last winner's";
  long hwm = server_->StatusKiB("VmHWM");
  EXPECT_LT(hwm, kServerMemoryBoundKiB) << "peak resident KiB of the server";
  std::printf(
      "load: %d print counts and %zu won saves of %d attempts in %.1f s beside %d hostile "
      "connections; server peak %ld KiB resident (sampled %ld KiB)\n",
      kCountClients * kCountsEach, wins.size(), kSaveClients * kSaveRounds, loadSeconds,
      hostileFrames.load(), hwm, peakRss.load());
  std::string log = Log();
  for (const char* seen :
       {"empty array dimensions exceed the payload", "installation key refused",
        "a call before the server object", "dropped, no opening within 1 s", "bad frame magic"}) {
    EXPECT_NE(log.find(seen), std::string::npos) << seen;
  }
}

}  // namespace
}  // namespace nv::testing
