#pragma once
// tallyd's network side: listens on the configured address and port, serves each client on
// a thread of its own with its own server object, bounds frames, times reads and writes
// out, closes a connection that breaks the protocol (logging why) and stops cleanly when
// asked. A connection first has to open its server object within a few seconds (with TLS
// and the installation key when configured); until then it holds one of a few opening
// slots, never one of the slots of opened clients.
#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/data/WireSecurity.h"
#include "suite/appserver/ServerConfig.h"
#include "suite/appserver/Trace.h"

namespace nv::tallyd {

class TTallydServer {
 public:
  using TLog = std::function<void(const std::string&)>;
  // Raises ESocketError when the configured certificate or key cannot be used.
  TTallydServer(TServerConfig config, TLog log);
  ~TTallydServer();
  TTallydServer(const TTallydServer&) = delete;
  TTallydServer& operator=(const TTallydServer&) = delete;

  // Binds and listens; port 0 takes a free port (see Port()). Raises ESocketError, also for
  // an address other than loopback while no installation key is configured.
  void Listen(const std::string& address, int port);
  int Port() const { return port_; }
  // Serves until Stop(); then closes every client connection and waits for their threads.
  void Run();
  // Safe from a signal handler: writes one byte to the wake-up pipe.
  void Stop() noexcept;
  int ClientCount() const { return opened_.load(); }
  int OpeningCount() const { return opening_.load(); }

 private:
  struct TClient {
    int fd = -1;  // kept for shutting the connection down from the accepting thread
    std::string peer;
    std::chrono::steady_clock::time_point accepted;
    std::unique_ptr<TWireStream> stream;
    std::thread thread;
    std::atomic<bool> heard{false};  // a whole frame came
    std::atomic<bool> opened{false};
    std::atomic<bool> dropped{false};
    std::atomic<bool> done{false};
  };
  void Accept();
  void DropOldestOpening();
  void Serve(TClient& client);
  bool Promote(TClient& client);
  void Reap(bool all);

  TServerConfig config_;
  TLog log_;
  std::shared_ptr<TStatementTrace> trace_;
  std::unique_ptr<TTlsServerContext> tls_;
  int listenFd_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  int port_ = 0;
  std::atomic<int> opened_{0};
  std::atomic<int> opening_{0};
  std::mutex clientsMutex_;
  std::list<std::unique_ptr<TClient>> clients_;
};

// True for 127.0.0.0/8 and ::1 (numeric or a name that resolves only there).
bool IsLoopbackAddress(const std::string& address);

}  // namespace nv::tallyd
