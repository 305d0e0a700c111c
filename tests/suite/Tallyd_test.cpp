// tallyd over TCP: many clients at once, concurrent print counts, clients that send garbage,
// stall or vanish, and `tallyd call` against `tallyd serve`.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "Backends.h"
#include "platform/data/SConnect.h"
#include "suite/appserver/Server.h"
#include "suite/demo/Schema.h"

namespace nv::testing {
namespace {

class TRunningServer {
 public:
  explicit TRunningServer(tallyd::TServerConfig config) {
    // The callback uses mutex_ and log_, which are already constructed by the time the constructor
    // body runs.
    server_ = std::make_unique<tallyd::TTallydServer>(config, [this](const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex_);
      log_ += line + "\n";
    });
    server_->Listen("127.0.0.1", 0);
    thread_ = std::thread([this] { server_->Run(); });
  }
  // Stop must come first: join waits for Run to return, and Run returns only after Stop.
  ~TRunningServer() {
    server_->Stop();
    thread_.join();
  }
  int Port() const { return server_->Port(); }
  std::string Log() {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
  }

 private:
  std::unique_ptr<tallyd::TTallydServer> server_;
  std::thread thread_;
  std::mutex mutex_;
  std::string log_;
};

// Resident memory of this process, in KiB.
long ResidentKiB() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  long pages = 0;
  long resident = 0;
  if (f != nullptr && std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  if (f != nullptr) std::fclose(f);
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Blocks until the server closes the socket; the time it took.
std::chrono::milliseconds UntilClosed(int fd) {
  auto start = std::chrono::steady_clock::now();
  char b[4096];
  while (::recv(fd, b, sizeof b, 0) > 0) {
  }
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start);
}

// Each test gets a fresh demo company and a server with a 1-second read time-out. Start lets a
// test rebuild the server with a changed configuration.
class Tallyd : public ::testing::TestWithParam<TBackend> {
 protected:
  void SetUp() override {
    QC_REQUIRE_BACKEND(GetParam());
    company_ = std::make_unique<TTestCompany>(GetParam());
    Start([](tallyd::TServerConfig&) {});
  }
  template <class F>
  void Start(F&& adjust) {
    // Stops and joins the previous server before the new one is built, so only one server runs at
    // a time.
    server_.reset();
    tallyd::TServerConfig config = company_->Config();
    // Set before adjust, so a test can still override it.
    config.readTimeoutSeconds = 1;
    adjust(config);
    server_ = std::make_unique<TRunningServer>(config);
  }
  // A client over TCP, then the same Connect the in-process tests use.
  Variant Client(const char* user = "DS") {
    Variant s = ConnectRemoteServer("127.0.0.1", server_->Port(), "Tallyd.Class1");
    s.Call("Connect", {Variant::ArrayOf({Variant("QCPR31"), Variant(user), Variant("A01"),
                                         Variant(company_->Name()), Variant("GMPTD")})});
    return s;
  }
  int RawSocket() { return ConnectTcp("127.0.0.1", server_->Port(), 1000); }
  // A connection whose server object is open, for sending frames by hand.
  int OpenedSocket() {
    int fd = RawSocket();
    // An Open frame with id 1 names the server object. The frame must be answered with a Result
    // before Call frames are accepted.
    SendAll(fd, wire::EncodeFrame(wire::FrameKind::Open, 1, wire::EncodeOpen("Tallyd.Class1")),
            1000);
    // The reader gets a duplicate descriptor, so destroying it closes only the copy. Duplicates
    // share file status flags, which is why O_NONBLOCK has to be cleared afterwards.
    TWireStream reader(::dup(fd));
    WireFrame answer;
    EXPECT_TRUE(ReadFrame(reader, answer, {}));
    EXPECT_EQ(answer.header.kind, wire::FrameKind::Result);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // the reader shared the socket
    return fd;
  }
  std::unique_ptr<TTestCompany> company_;
  std::unique_ptr<TRunningServer> server_;
};

// 8 clients each raise the same voucher 25 times at once. The stored counter must reach 8 × 25 =
// 200, so the voucher has to start at 0 and no raise may be lost between clients.
TEST_P(Tallyd, ConcurrentPrintCountsLoseNoIncrement) {
  constexpr int kClients = 8;
  constexpr int kEach = 25;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int c = 0; c < kClients; ++c) {
    threads.emplace_back([&] {
      try {
        Variant s = Client();
        for (int i = 0; i < kEach; ++i) {
          s.Call("UpdatePrintCount",
                 {Variant::ArrayOf({Variant("$$GMPTD"), Variant("TD021"),
                                    Variant("TD001='QC01' and TD002='20240312001'")})});
        }
      } catch (const std::exception& e) {
        ++failures;
        ADD_FAILURE() << e.what();
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  auto db = company_->Open();
  tallyd::TRows r = db->Query("SELECT TD021 FROM GMPTD WHERE TD001='QC01' AND TD002='20240312001'");
  EXPECT_EQ(r.rows.at(0).at(0).AsInteger(), kClients * kEach);
}

TEST_P(Tallyd, GarbageStallsAndVanishingClientsDisturbNoOne) {
  Variant good = Client();
  EXPECT_EQ(good.Call("SQLType").AsInteger(), 0);

  int garbage = RawSocket();
  // An HTTP request is no frame. The server logs "bad frame magic" and closes the connection.
  SendAll(garbage, "GET / HTTP/1.1\r\nHost: x\r\n\r\n", 1000);
  char b;
  EXPECT_LE(::recv(garbage, &b, 1, 0), 0)
      << "the server closes a connection that breaks the protocol";
  CloseSocket(garbage);

  int huge = RawSocket();
  // Sends the first 12 bytes of a valid call frame, then a length of 0xFFFFFFF0, which the log
  // prints as 4294967280.
  SendAll(huge, wire::EncodeFrame(wire::FrameKind::Call, 1, std::string(16, 'x')).substr(0, 12),
          1000);
  wire::Writer w;
  w.U32(0xFFFFFFF0u);
  SendAll(huge, w.Bytes(), 1000);
  EXPECT_LE(::recv(huge, &b, 1, 0), 0);
  CloseSocket(huge);

  // Half a call, then the client goes away mid-frame.
  int vanish = RawSocket();
  // A call frame with a 100-byte body, of which only 30 bytes are sent before the close.
  std::string frame = wire::EncodeFrame(wire::FrameKind::Call, 1, std::string(100, '\0'));
  SendAll(vanish, frame.substr(0, 30), 1000);
  CloseSocket(vanish);

  // A frame trickled one byte at a time: the frame has one deadline, not one per byte.
  int trickle = OpenedSocket();
  auto start = std::chrono::steady_clock::now();
  // Without a per-frame deadline, 12 bytes at 300 ms each would take 3.6 s. The 1-second read
  // time-out should close the connection after about four bytes, well under the 2.5 s limit.
  for (std::size_t i = 0; i < 12; ++i) {
    if (::send(trickle, frame.data() + i, 1, MSG_NOSIGNAL) != 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // With MSG_DONTWAIT, 0 means the server has closed. -1 means nothing has arrived yet and the
    // socket is still open.
    if (::recv(trickle, &b, 1, MSG_DONTWAIT) == 0) break;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
  CloseSocket(trickle);

  // After all the broken connections, the first client still gets its answer.
  EXPECT_EQ(good.Call("RunFreeSQL", {Variant("SELECT * FROM $$CMSMQ")}).AsInteger(), 6);
  std::string log = server_->Log();
  EXPECT_NE(log.find("malformed frame, connection closed: bad frame magic"), std::string::npos)
      << log;
  EXPECT_NE(
      log.find("malformed frame, connection closed: frame of 4294967280 bytes exceeds the limit"),
      std::string::npos)
      << log;
  EXPECT_NE(log.find("connection closed: connection closed inside a frame"), std::string::npos)
      << log;
  EXPECT_NE(log.find("connection closed: read time-out"), std::string::npos) << log;
}

// A call whose argument is 2^31-1 rows of no columns in 19 bytes.
std::string EmptyArrayBomb() {
  wire::Writer w;
  w.Text("SQLType");
  w.U8(0);
  w.U16(1);
  w.U16(0x2000);
  w.U8(2);
  w.I32(0);
  w.U32(0x7FFFFFFF);
  w.I32(0);
  w.U32(0);
  return w.Take();
}

// The write time-out is 1 s here, so a client that never reads is dropped quickly.
TEST_P(Tallyd, HostileFramesCostLittleAndNeverBlockAClient) {
  Start([](tallyd::TServerConfig& c) { c.writeTimeoutSeconds = 1; });
  Variant good = Client();
  // Work bounded by bytes: the frame that cost 23 s of CPU is refused at once.
  int bomb = OpenedSocket();
  auto start = std::chrono::steady_clock::now();
  SendAll(bomb, wire::EncodeFrame(wire::FrameKind::Call, 2, EmptyArrayBomb()), 1000);
  // The frame is small and its cost must stay bounded by its size, so the close has to come within
  // 500 ms.
  UntilClosed(bomb);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  CloseSocket(bomb);

  // Frames claiming 256 MiB hold only the bytes that came.
  long before = ResidentKiB();
  std::vector<int> claims;
  for (int i = 0; i < 4; ++i) {
    claims.push_back(OpenedSocket());
    std::string header = wire::EncodeFrame(wire::FrameKind::Call, 2, "");
    // Overwrites the length field of an empty call frame with 0x10000000 bytes (256 MiB) and sends
    // one body byte. Four such frames claim 1 GiB, but resident memory may grow by less than 16 ×
    // 1024 KiB.
    header[12] = header[13] = header[14] = '\0';
    header[15] = '\x10';  // 0x10000000 bytes
    SendAll(claims.back(), header + "x", 1000);
  }
  // Gives the server time to read the partial frames before memory is measured.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_LT(ResidentKiB() - before, 16 * 1024) << "KiB held by four half-open frames";
  EXPECT_EQ(good.Call("SQLType").AsInteger(), 0);
  for (int fd : claims) CloseSocket(fd);

  // A client that never reads its answer holds its thread for the write time-out only.
  int deaf = OpenedSocket();
  // A 32 MiB string argument. The client never reads, so the server's write of the answer blocks
  // until the write time-out.
  wire::CallMessage echo{"SQLType", InvokeKind::Method, {Variant(std::string(32 << 20, 'x'))}};
  SendAll(deaf, wire::EncodeFrame(wire::FrameKind::Call, 2, wire::EncodeCall(echo)), 10000);
  // Polls the log for at most 50 × 100 ms = 5 s.
  for (int i = 0; i < 50 && server_->Log().find("write time-out") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_NE(server_->Log().find("connection closed: write time-out"), std::string::npos)
      << server_->Log();
  CloseSocket(deaf);
  EXPECT_EQ(good.Call("SQLType").AsInteger(), 0);
}

// At most 4 clients and 8 connections still waiting to open, with 1 s to open. 64 silent sockets
// must not keep the four honest clients out. Each silent socket must be closed either by the open
// time-out or for being over the pending limit.
TEST_P(Tallyd, SilentConnectionsAreDroppedAndTakeNoClientSlot) {
  Start([](tallyd::TServerConfig& c) {
    c.maxClients = 4;
    c.maxPendingClients = 8;
    c.openTimeoutSeconds = 1;
  });
  std::vector<int> silent;
  for (int i = 0; i < 64; ++i) silent.push_back(RawSocket());
  std::vector<Variant> honest;
  for (int i = 0; i < 4; ++i) honest.push_back(Client());
  for (Variant& c : honest) EXPECT_EQ(c.Call("SQLType").AsInteger(), 0);
  try {
    Client();
    // The fifth client is refused with "Server busy" once it opens, after the four slots are
    // taken.
    FAIL() << "a fifth client is over MaxClients";
  } catch (const EServerError& e) {
    EXPECT_STREQ(e.what(), "Server busy");
  }
  int late = RawSocket();
  // Every socket that never opens is closed within 2 s, either by the 1-second open time-out or
  // straight away when 8 are already pending.
  EXPECT_LT(UntilClosed(late), std::chrono::milliseconds(2000));
  for (int fd : silent) {
    EXPECT_LT(UntilClosed(fd), std::chrono::milliseconds(2000));
    CloseSocket(fd);
  }
  CloseSocket(late);
  std::string log = server_->Log();
  EXPECT_NE(log.find("dropped, no opening within 1 s"), std::string::npos) << log;
  EXPECT_NE(log.find("dropped before its opening, 8 connections were opening"), std::string::npos)
      << log;
}

// A server exception reaches the client as EServerError, carrying the server's class name and
// message. The connection keeps working afterwards.
TEST_P(Tallyd, ServerErrorsTravelWithTheirMessage) {
  Variant s = Client();
  try {
    s.Call("GetBlobField", {Variant(5)});
    FAIL();
  } catch (const EServerError& e) {
    EXPECT_EQ(e.ServerClassName(), "EOleError");
    EXPECT_STREQ(e.what(),
                 "Tallyd.Class1.GetBlobField: argument 1: expected an array, got Integer 5");
  }
  // The connection stays usable after an error, and by-reference arguments come back.
  std::vector<Variant> args{Variant::ArrayOf({Variant("TfrmQCPR31Fmt"), Variant("Nope")}),
                            Variant("untouched")};
  // Missing key: the call returns 0, and the by-reference argument comes back exactly as it was
  // sent.
  EXPECT_EQ(s.CallRef("GetBlobField", args).AsInteger(), 0);
  EXPECT_EQ(args[1].AsString(), "untouched");
  try {
    // An unknown class name is refused when the object is opened.
    ConnectRemoteServer("127.0.0.1", server_->Port(), "Other.Class1");
    FAIL();
  } catch (const EServerError& e) {
    EXPECT_STREQ(e.what(), "Unknown application server 'Other.Class1'");
  }
}

// A server that holds the installation key, plain and with TLS.
class TallydKey : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qc-tls-XXXXXX";
    folder_ = ::mkdtemp(tmpl);
    std::string make =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
        "-nodes -days 2 -subj /CN=tallyd -addext subjectAltName=IP:127.0.0.1 "
        "-keyout " +
        folder_ + "/key.pem -out " + folder_ + "/cert.pem 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
  }
  void TearDown() override {
    // The return code is ignored. A failed cleanup does not fail the test.
    [[maybe_unused]] int rc = std::system(("rm -rf '" + folder_ + "'").c_str());
  }
  void Start(bool tls) {
    tallyd::TServerConfig config = company_.Config();
    config.installationKey = "k-7f3a";
    if (tls) {
      config.certificateFile = Certificate();
      config.privateKeyFile = folder_ + "/key.pem";
    }
    server_ = std::make_unique<TRunningServer>(config);
  }
  std::string Certificate() const { return folder_ + "/cert.pem"; }
  Variant Connect(TClientSecurity security) {
    return ConnectRemoteServer("127.0.0.1", server_->Port(), "Tallyd.Class1", {}, security);
  }
  std::string folder_;
  TTestCompany company_{TBackend::SQLite};
  std::unique_ptr<TRunningServer> server_;
};

// The right key lets calls through. A wrong key is refused by the server. A client with no key
// fails on its own side with a message naming the address. A raw Call frame with no opening and no
// key is closed within a second, and the log records both refusals.
TEST_F(TallydKey, NoCallRunsBeforeTheClientProvedItHoldsTheKey) {
  Start(false);
  EXPECT_EQ(Connect({"k-7f3a", ""}).Call("SQLType").AsInteger(), 0);
  try {
    Connect({"k-7f3b", ""});
    FAIL();
  } catch (const EServerError& e) {
    EXPECT_STREQ(e.what(), "Installation key refused");
  }
  try {
    Connect({});
    FAIL();
  } catch (const ESocketError& e) {
    EXPECT_EQ(std::string(e.what()),
              "The application server at 127.0.0.1:" + std::to_string(server_->Port()) +
                  " asks for the installation key, and none is configured");
  }
  int raw = ConnectTcp("127.0.0.1", server_->Port(), 1000);
  wire::CallMessage call{"RunFreeSQL", InvokeKind::Method, {Variant("DELETE FROM $$GMPTD")}};
  SendAll(raw, wire::EncodeFrame(wire::FrameKind::Call, 1, wire::EncodeCall(call)), 1000);
  EXPECT_LT(UntilClosed(raw), std::chrono::milliseconds(1000));
  CloseSocket(raw);
  std::string log = server_->Log();
  EXPECT_NE(log.find("installation key refused, connection closed"), std::string::npos) << log;
  EXPECT_NE(log.find("malformed frame, connection closed: a call before the server object was "
                     "opened"),
            std::string::npos)
      << log;
}

// When the configuration names a certificate, the server speaks only TLS. A plain client fails. A
// client that trusts a different certificate fails too. The final connect shows the server is
// still serving after those failures.
TEST_F(TallydKey, TlsWhenTheConfigurationNamesACertificate) {
  Start(true);
  EXPECT_EQ(Connect({"k-7f3a", Certificate()}).Call("SQLType").AsInteger(), 0);
  EXPECT_THROW(Connect({"k-7f3a", ""}), ESocketError) << "plain frames to a TLS server";
  // A certificate the client was not told to trust is refused.
  std::string other = folder_ + "/other.pem";
  // A second certificate with its own key and the same IP, which the client has not been told to
  // trust.
  ASSERT_EQ(std::system(("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
                         "-nodes -days 2 -subj /CN=x -addext subjectAltName=IP:127.0.0.1 -keyout " +
                         folder_ + "/other.key -out " + other + " 2>/dev/null")
                            .c_str()),
            0);
  EXPECT_THROW(Connect({"k-7f3a", other}), ESocketError);
  EXPECT_EQ(Connect({"k-7f3a", Certificate()}).Call("SQLType").AsInteger(), 0);
}

TEST(TallydListen, OnlyLoopbackServesWithoutAKey) {
  tallyd::TServerConfig config;
  tallyd::TTallydServer server(config, [](const std::string&) {});
  try {
    server.Listen("0.0.0.0", 0);
    FAIL();
  } catch (const ESocketError& e) {
    EXPECT_NE(std::string(e.what()).find("without an installation key"), std::string::npos)
        << e.what();
  }
  EXPECT_TRUE(tallyd::IsLoopbackAddress("127.0.0.1"));
  EXPECT_TRUE(tallyd::IsLoopbackAddress("::1"));
  EXPECT_FALSE(tallyd::IsLoopbackAddress("0.0.0.0"));
  EXPECT_FALSE(tallyd::IsLoopbackAddress("192.0.2.1"));
}

// Only an explicit create makes a company database: a mistyped name is an error naming it,
// and the server log says who was refused what.
TEST_P(Tallyd, ConnectToAMissingDatabaseIsRefusedAndLogged) {
  // Opening the object succeeds. Only Connect to the missing database fails.
  Variant s = ConnectRemoteServer("127.0.0.1", server_->Port(), "Tallyd.Class1");
  try {
    s.Call("Connect", {Variant::ArrayOf({Variant("QCPR31"), Variant("DS"), Variant("A01"),
                                         Variant("NOSUCHDB"), Variant("GMPTD")})});
    FAIL() << "connected";
  } catch (const EServerError& e) {
    EXPECT_STREQ(e.what(), "Company database 'NOSUCHDB' does not exist on this server");
  }
  if (GetParam() == TBackend::SQLite) {
    // On SQLite, the failed Connect must not leave an empty database file behind.
    EXPECT_FALSE(std::filesystem::exists(company_->Config().dataLocation + "NOSUCHDB.db"));
  }
  // A different user, so the log shows which user each refusal belongs to.
  Variant client = Client("QA01");
  EXPECT_THROW(client.Call("RunFreeSQL", {Variant("SELECT * FROM $$NOSUCHTABLE")}), EServerError);
  const std::string log = server_->Log();
  EXPECT_NE(log.find(": user DS, program QCPR31: Connect refused: Company database 'NOSUCHDB' "
                     "does not exist on this server\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(": user QA01, program QCPR31: RunFreeSQL refused: "), std::string::npos)
      << log;
  // The refusal line ends with the failed statement, whose last characters here are
  // "NOSUCHTABLE]".
  EXPECT_NE(log.find("NOSUCHTABLE]\n"), std::string::npos) << "the failed statement\n" << log;
}

// Runs every Tallyd test on SQLite and on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Backends, Tallyd,
                         ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL), BackendName);

// Returns standard output followed by "rc=N", so one string comparison checks both output and exit
// status. Standard error is included only when the command redirects it with 2>&1.
std::string RunCapture(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  int rc = ::pclose(p);
  return out + "rc=" + std::to_string(WEXITSTATUS(rc));
}

// Builds a 20-record demo, starts `tallyd serve` on a free loopback port in a child process and
// calls it with `tallyd call`. The output is JSON with the result and the by-reference args.
// SIGTERM must end serve with exit status 0.
TEST(TallydProgram, CallTalksToServeAndServeStopsOnSignal) {
  std::string bin = std::string(QC_BINARY_DIR) + "/suite/appserver/tallyd";
  char tmpl[] = "/tmp/qc-demo-XXXXXX";
  std::string dir = ::mkdtemp(tmpl);
  ASSERT_NE(RunCapture(bin + " demo " + dir + " --records 20").find("rc=0"), std::string::npos);
  int port = 0;
  {
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    ::close(probe);
  }
  std::string config = dir + "/server/BatonS.ini";
  pid_t pid = ::fork();
  // If exec fails, the child leaves with 127 through _exit, skipping the test process's exit
  // handlers.
  if (pid == 0) {
    ::execl(bin.c_str(), "tallyd", "serve", "--config", config.c_str(), "--port",
            std::to_string(port).c_str(), nullptr);
    ::_exit(127);
  }
  std::string call = bin + " call --config " + config + " --port " + std::to_string(port) +
                     " --connect '[\"QCPR31\",\"DS\",\"A01\",\"DEMO\",\"GMPTD\"]' ";
  std::string out;
  // serve may not be listening yet, so the call is retried up to 50 times at 100 ms intervals.
  for (int attempt = 0; attempt < 50; ++attempt) {
    out = RunCapture(call + "GetBlobField '[[\"TfrmQCPR31Fmt\",\"none\"],\"keep\"]' 2>&1");
    if (out.find("rc=0") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(out, "{\"result\":0,\"args\":[[\"TfrmQCPR31Fmt\",\"none\"],\"keep\"]}\nrc=0");
  out =
      RunCapture(call + "RunFreeSQL '[\"SELECT * FROM $$GMPTD WHERE TD001=\\u0027QC09\\u0027\"]'");
  EXPECT_EQ(out, "{\"result\":20,\"args\":[\"SELECT * FROM $$GMPTD WHERE TD001='QC09'\"]}\nrc=0");
  out = RunCapture(call +
                   "GetQMData '[\"<Form wfFormType=\\u0027QC02\\u0027 "
                   "wfSheetNo=\\u002720240301002\\u0027/>\"]'");
  EXPECT_NE(out.find("\"陈军\""), std::string::npos) << out;
  out = RunCapture(call + "Bogus '[]' 2>&1");
  // An unknown method gives exit status 1 and one line on standard error naming the server's
  // exception class.
  EXPECT_EQ(out, "tallyd: EOleError: Tallyd.Class1.Bogus: no such method\nrc=1");

  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  [[maybe_unused]] int rc = std::system(("rm -rf '" + dir + "'").c_str());
}

// status stays -1 when the program did not exit normally.
struct TProgramRun {
  int status = -1;
  std::string out, err;
};

// Runs tallyd in a fresh folder, so that a stray folder it makes would show.
TProgramRun RunTallyd(const std::string& folder, const std::string& args) {
  const std::string errFile = folder + "/stderr.txt";
  TProgramRun run;
  // Working from the test folder means any relative folder tallyd creates lands where the
  // emptiness check will see it.
  const std::string command = "cd '" + folder + "' && " + QC_BINARY_DIR +
                              "/suite/appserver/tallyd " + args + " 2>" + errFile;
  FILE* p = ::popen(command.c_str(), "r");
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) run.out.append(buf, n);
  const int rc = ::pclose(p);
  run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  std::ifstream in(errFile);
  run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Removes the stderr file so that only what tallyd itself created can make the folder non-empty.
  std::filesystem::remove(errFile);
  return run;
}

// Help prints usage on standard output with status 0. A bad invocation prints one line on standard
// error, pointing to the matching --help, with status 2. Standard output is compared as a prefix
// and standard error exactly.
TEST(TallydProgram, HelpAndArgumentErrorsOfEverySubcommand) {
  char tmpl[] = "/tmp/qc-tallyd-XXXXXX";
  const std::string folder = ::mkdtemp(tmpl);
  struct Case {
    std::string args;
    int status;
    std::string out;  // the start of standard output
    std::string err;  // standard error
  } cases[] = {
      {"--help", 0, "usage: tallyd SUBCOMMAND", ""},
      {"serve --help", 0, "usage: tallyd serve", ""},
      {"call --help", 0, "usage: tallyd call", ""},
      {"demo --help", 0, "usage: tallyd demo", ""},
      {"help demo", 0, "usage: tallyd demo", ""},
      {"", 2, "", "tallyd: no subcommand given (see tallyd --help)\n"},
      {"frob", 2, "", "tallyd: unknown subcommand \"frob\" (see tallyd --help)\n"},
      {"serve --bogus", 2, "",
       "tallyd: unknown option --bogus for serve (see tallyd serve --help)\n"},
      {"call --bogus Connect []", 2, "",
       "tallyd: unknown option --bogus for call (see tallyd call --help)\n"},
      {"demo x --records 5 --bogus", 2, "",
       "tallyd: unknown option --bogus for demo (see tallyd demo --help)\n"},
      {"demo x --port 5", 2, "",
       "tallyd: unknown option --port for demo (see tallyd demo --help)\n"},
      {"serve --port 70000", 2, "",
       "tallyd: --port: expected 0 to 65535, got \"70000\" (see tallyd serve --help)\n"},
      {"demo", 2, "",
       "tallyd: missing arguments: tallyd demo DIR [--records N] [--postgres CONNINFO] "
       "[--database NAME] (see tallyd demo --help)\n"},
      // the name becomes a schema or a file name
      {"demo x --database 'demo; DROP SCHEMA public'", 2, "",
       "tallyd: --database: expected letters, digits and _ (at most 30), got \"demo; DROP SCHEMA "
       "public\" (see tallyd demo --help)\n"},
      {"serve now", 2, "", "tallyd: unexpected argument \"now\" (see tallyd serve --help)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const TProgramRun run = RunTallyd(folder, c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    // rfind with position 0 tests for a prefix. An empty expected prefix always matches.
    EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << run.out;
    EXPECT_EQ(run.err, c.err);
  }
  // Even the demo cases that name folder x must fail before creating it.
  EXPECT_TRUE(std::filesystem::is_empty(folder)) << "no subcommand made anything";
  std::filesystem::remove_all(folder);
}

// Serving without a readable configuration says so, and what it serves instead.
TEST(TallydProgram, ServeSaysWhichConfigurationItUses) {
  char tmpl[] = "/tmp/qc-tallyd-XXXXXX";
  const std::string folder = ::mkdtemp(tmpl);
  const std::string errFile = folder + "/stderr.txt";
  // The child sends standard error to a file and standard output to /dev/null, then runs serve
  // with a configuration path whose folder does not exist.
  pid_t pid = ::fork();
  if (pid == 0) {
    std::freopen(errFile.c_str(), "w", stderr);
    std::freopen("/dev/null", "w", stdout);
    const std::string bin = std::string(QC_BINARY_DIR) + "/suite/appserver/tallyd";
    const std::string config = folder + "/none/BatonS.ini";
    ::execl(bin.c_str(), "tallyd", "serve", "--config", config.c_str(), "--port", "0", nullptr);
    ::_exit(127);
  }
  std::string err;
  // Polls every 50 ms, for up to 400 × 50 ms = 20 s, until the first complete line has been
  // written.
  for (int attempt = 0; attempt < 400 && err.find('\n') == std::string::npos; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(errFile);
    err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The default data folder is taken from the configuration's folder, here folder/none/ plus
  // data/.
  EXPECT_EQ(err.rfind("tallyd: cannot read the configuration " + folder +
                          "/none/BatonS.ini (no such file); using the defaults: SQLite "
                          "databases in " +
                          folder + "/none/data/, 127.0.0.1:0, database code page 936\n",
                      0),
            0u)
      << err;
  std::filesystem::remove_all(folder);
}

// Large demo runs tell how far they got, slice by slice.
TEST(DemoRecords, ProgressIsToldSliceBySlice) {
  TTestCompany company(TBackend::SQLite);
  auto db = company.Open();
  std::vector<std::pair<int, int>> told;
  // 4500 records are reported after 2000, after 4000, and once more at the end for the last 500.
  demo::GenerateRecords(*db, 4500, [&](int done, int total) { told.emplace_back(done, total); });
  const std::vector<std::pair<int, int>> expected{{2000, 4500}, {4000, 4500}, {4500, 4500}};
  EXPECT_EQ(told, expected);
  // Generated voucher numbers start with "000", so they are counted apart from the demo's own
  // vouchers.
  EXPECT_EQ(
      db->Query("SELECT COUNT(*) FROM GMPTD WHERE TD002 LIKE '000%'", {}).rows[0][0].AsInteger(),
      4500);
}

}  // namespace
}  // namespace nv::testing
