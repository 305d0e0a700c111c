/*
 * Runs the network side of the application server. A poll loop accepts TCP connections, optionally
 * over TLS, and serves each one on its own thread. Each thread reads frames and does the open
 * handshake, with a key challenge when an installation key is set. It then forwards Call frames to
 * the server object and writes back Result or Error frames. Connections move from opening to
 * opened under clientsMutex_, counted by opening_ and opened_ against maxPendingClients and
 * maxClients. Run reaps finished clients on each pass; Stop writes to a wake-up pipe so Run leaves
 * its poll, shuts down every socket and joins every thread.
 */
#include "suite/appserver/Server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/com/Dispatch.h"
#include "platform/data/SocketIO.h"
#include "suite/appserver/Class1.h"
#include "suite/appserver/Database.h"

namespace nv::tallyd {

namespace {

// Gives the class name the client receives in an Error frame. Checks run in this order and the
// first match wins; anything else is "Exception".
std::string ClassOf(const std::exception& e) {
  if (dynamic_cast<const EDatabaseFailure*>(&e) != nullptr) return "EDatabaseError";
  if (dynamic_cast<const EOleError*>(&e) != nullptr) return "EOleError";
  if (dynamic_cast<const EVariantError*>(&e) != nullptr) return "EVariantError";
  if (dynamic_cast<const EConvertError*>(&e) != nullptr) return "EConvertError";
  return "Exception";
}

// Host and port are numeric, with no name lookup, joined as "host:port".
std::string PeerName(const sockaddr_storage& addr) {
  char host[NI_MAXHOST] = "?";
  char serv[NI_MAXSERV] = "?";
  getnameinfo(reinterpret_cast<const sockaddr*>(&addr), sizeof addr, host, sizeof host, serv,
              sizeof serv, NI_NUMERICHOST | NI_NUMERICSERV);
  return std::string(host) + ":" + serv;
}

// IPv4 counts when the top byte is 127; IPv6 counts only for the loopback address itself.
bool IsLoopback(const sockaddr* a) {
  if (a->sa_family == AF_INET) {
    return (ntohl(reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr) >> 24) == 127;
  }
  if (a->sa_family == AF_INET6) {
    const in6_addr& v6 = reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr;
    return IN6_IS_ADDR_LOOPBACK(&v6);
  }
  return false;
}
}  // namespace

// True only when the address resolves and every resolved address is loopback. A name that resolves
// to both IPv4 and IPv6 loopback qualifies; an unresolvable name is false.
bool IsLoopbackAddress(const std::string& address) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(address.c_str(), nullptr, &hints, &found) != 0) return false;
  bool loopback = found != nullptr;
  for (addrinfo* a = found; a != nullptr; a = a->ai_next)
    loopback = loopback && IsLoopback(a->ai_addr);
  ::freeaddrinfo(found);
  return loopback;
}

TTallydServer::TTallydServer(TServerConfig config, TLog log)
    : config_(std::move(config)), log_(std::move(log)) {
  // TLS is used only when a certificate file is configured.
  if (config_.traceEnabled) trace_ = std::make_shared<TStatementTrace>(config_.traceFile);
  if (!config_.certificateFile.empty()) {
    tls_ = std::make_unique<TTlsServerContext>(config_.certificateFile, config_.privateKeyFile);
  }
  int fds[2];
  // The pipe is non-blocking so Stop's write never waits, and close-on-exec so child processes do
  // not inherit it.
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
    throw ESocketError("Cannot create the wake-up pipe");
  wakeRead_ = fds[0];
  wakeWrite_ = fds[1];
}

// Reap(true) shuts down and joins every client thread before the listen socket and pipe are
// closed.
TTallydServer::~TTallydServer() {
  Reap(true);
  CloseSocket(listenFd_);
  CloseSocket(wakeRead_);
  CloseSocket(wakeWrite_);
}

void TTallydServer::Listen(const std::string& address, int port) {
  std::string where = address + ":" + IntToStr(port);
  // Without an installation key the server may only serve loopback addresses.
  if (config_.installationKey.empty() && !IsLoopbackAddress(address)) {
    throw ESocketError(
        "Cannot listen on " + where + " without an installation key ([Tallyd] InstallationKey of " +
        (config_.iniFileName.empty() ? std::string("BatonS.ini") : config_.iniFileName) +
        "); only a loopback address serves without one");
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  std::string service = IntToStr(port);
  int rc = ::getaddrinfo(address.c_str(), service.c_str(), &hints, &found);
  if (rc != 0) throw ESocketError("Cannot listen on " + where + ": " + ::gai_strerror(rc));
  // Only the first resolved address is used.
  int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (fd < 0 || ::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, 64) != 0) {
    std::string why = std::strerror(errno);
    ::freeaddrinfo(found);
    CloseSocket(fd);
    throw ESocketError("Cannot listen on " + where + ": " + why);
  }
  ::freeaddrinfo(found);
  // Reads back the bound port, so port 0 leaves port_ holding the one the system picked.
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
  port_ = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                      : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  listenFd_ = fd;
  log_("listening on " + address + ":" + IntToStr(port_) + (tls_ ? " (TLS)" : "") +
       (config_.installationKey.empty() ? "" : ", installation key required"));
}

// Makes a single write. If the pipe is full the write fails, but a byte already waiting still
// wakes Run.
void TTallydServer::Stop() noexcept {
  char b = 1;
  [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &b, 1);
}

void TTallydServer::Run() {
  for (;;) {
    pollfd p[2] = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    // A one-second timeout makes Reap run at least once a second even when no client is active.
    int n = ::poll(p, 2, 1000);
    // EINTR retries; any other poll error ends the loop.
    if (n < 0 && errno != EINTR) break;
    Reap(false);
    if (n <= 0) continue;
    // The wake pipe is checked first, so a stop wins over a pending connection.
    if ((p[1].revents & POLLIN) != 0) break;
    if ((p[0].revents & POLLIN) != 0) Accept();
  }
  log_("shutting down");
  Reap(true);
  log_("stopped");
}

void TTallydServer::Accept() {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  // A failed accept is ignored; the next poll tries again.
  int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_CLOEXEC);
  if (fd < 0) return;
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  auto client = std::make_unique<TClient>();
  client->fd = fd;
  client->peer = PeerName(addr);
  client->accepted = std::chrono::steady_clock::now();
  TClient& ref = *client;
  // The thread starts under the lock, so a Promote it makes waits until the client is in clients_.
  // The TClient reference stays valid until Reap joins the thread.
  std::lock_guard<std::mutex> lock(clientsMutex_);
  // Runs before the new connection is counted.
  DropOldestOpening();
  ++opening_;
  ref.thread = std::thread([this, &ref] {
    Serve(ref);
    ::shutdown(ref.fd, SHUT_RDWR);  // the peer learns at once; the socket is closed when reaped
    // Decrements whichever counter matches the client's state. done is set last, so a client Reap
    // sees as done is no longer counted.
    if (ref.opened) {
      --opened_;
    } else {
      --opening_;
    }
    ref.done = true;
  });
  clients_.push_back(std::move(client));
}

// With every opening slot taken, the connection waiting longest makes room, one that has
// not sent a whole frame yet first: a flood of silent connections then delays an honest
// client by no more than its own opening.
void TTallydServer::DropOldestOpening() {
  // Counts connections that are not opened, dropped or finished. It starts from the earliest
  // accepted and moves to a later one only when the current pick has been heard and the later one
  // has not. With A heard, B silent and C silent, B is dropped.
  int opening = 0;
  TClient* oldest = nullptr;
  for (auto& c : clients_) {
    if (c->opened || c->dropped || c->done) continue;
    ++opening;
    if (oldest == nullptr || (oldest->heard && !c->heard)) oldest = c.get();
  }
  // With limit 2 and two opening, one is dropped and the new one makes two again.
  if (opening < config_.maxPendingClients || oldest == nullptr) return;
  oldest->dropped = true;
  ::shutdown(oldest->fd, SHUT_RDWR);
  log_("client " + oldest->peer + ": dropped before its opening, " +
       IntToStr(config_.maxPendingClients) + " connections were opening");
}

// Moves a client from opening to opened under the lock. It is refused if the client was dropped or
// maxClients are already open.
bool TTallydServer::Promote(TClient& client) {
  std::lock_guard<std::mutex> lock(clientsMutex_);
  if (client.dropped || opened_.load() >= config_.maxClients) return false;
  client.opened = true;
  ++opened_;
  --opening_;
  return true;
}

// Collects under the lock but joins outside it, since a thread may be waiting for the lock in
// Promote. With all set, unfinished sockets are shut down first so their threads return.
void TTallydServer::Reap(bool all) {
  std::list<std::unique_ptr<TClient>> finished;
  {
    std::lock_guard<std::mutex> lock(clientsMutex_);
    for (auto it = clients_.begin(); it != clients_.end();) {
      if (all && !(*it)->done) ::shutdown((*it)->fd, SHUT_RDWR);
      if (all || (*it)->done) {
        finished.push_back(std::move(*it));
        it = clients_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& c : finished) {
    if (c->thread.joinable()) c->thread.join();
    // The stream owns its own descriptor, duplicated in Serve; client.fd is closed separately.
    c->stream.reset();
    CloseSocket(c->fd);
  }
}

void TTallydServer::Serve(TClient& client) {
  const bool keyed = !config_.installationKey.empty();
  const int writeMs = config_.writeTimeoutSeconds * 1000;
  // One deadline covers the TLS handshake and every frame until the object is open.
  const TDeadline openBy = TDeadline::After(config_.openTimeoutSeconds * 1000);
  FrameReadLimits limits;
  limits.maxFrameBytes = config_.maxFrameBytes;
  Variant object;
  std::string challenge;
  std::string openedName;
  // Opens the server object once the client may have it; false when every slot is taken.
  auto open = [&](std::uint32_t seq) {
    if (!Promote(client)) {
      WriteFrame(*client.stream, wire::FrameKind::Error, seq,
                 wire::EncodeError("Exception", "Server busy"), 1000);
      log_("client " + client.peer + ": refused, " + IntToStr(config_.maxClients) +
           " clients already connected");
      return false;
    }
    // The server object exists only once the client holds an opened slot.
    object = Variant(
        CreateTallydClass1(config_, trace_, [this, peer = client.peer](const std::string& line) {
          log_("client " + peer + ": " + line);
        }));
    WriteFrame(*client.stream, wire::FrameKind::Result, seq,
               wire::EncodeResult(Variant(), std::vector<Variant>{}), writeMs);
    return true;
  };
  try {
    // The stream gets its own duplicate, so client.fd stays open for shutdown by other threads
    // until Reap closes it.
    int own = ::fcntl(client.fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) throw ESocketError(std::string("cannot take the socket: ") + std::strerror(errno));
    client.stream = tls_ ? tls_->Accept(own, openBy) : std::make_unique<TWireStream>(own);
    TWireStream& stream = *client.stream;
    WireFrame frame;
    for (;;) {
      if (client.opened) {
        limits.readTimeoutMs = config_.readTimeoutSeconds * 1000;
        // An idle setting of 0 or less passes -1.
        limits.idleTimeoutMs =
            config_.idleTimeoutSeconds > 0 ? config_.idleTimeoutSeconds * 1000 : -1;
      } else {
        // Before opening, each read may take only the time left until openBy.
        limits.readTimeoutMs = limits.idleTimeoutMs = openBy.RemainingMs();
      }
      if (!ReadFrame(stream, frame, limits)) return;  // the client left between calls
      // Tells DropOldestOpening this connection has sent a whole frame.
      client.heard = true;
      std::uint32_t seq = frame.header.sequence;
      switch (frame.header.kind) {
        case wire::FrameKind::Open: {
          if (client.opened) throw EWireError("the server object is already open");
          std::string name = wire::DecodeOpen(frame.payload);
          // An unknown name gets an error but the connection stays open for another Open.
          if (!SameText(name, kServerProgID)) {
            WriteFrame(stream, wire::FrameKind::Error, seq,
                       wire::EncodeError("EOleError", "Unknown application server '" + name + "'"),
                       writeMs);
            continue;
          }
          if (keyed) {
            challenge = wire::NewChallenge();
            // The name is kept so the proof is checked against it together with the challenge.
            openedName = name;
            WriteFrame(stream, wire::FrameKind::Challenge, seq, wire::EncodeHandshake(challenge),
                       writeMs);
            continue;
          }
          if (!open(seq)) return;
          break;
        }
        case wire::FrameKind::Proof: {
          if (client.opened || challenge.empty()) throw EWireError("a proof without a challenge");
          bool proven = wire::IsKeyProof(wire::DecodeHandshake(frame.payload),
                                         config_.installationKey, challenge, openedName);
          // One proof per challenge: it is cleared whether or not the proof matches.
          challenge.clear();
          if (!proven) {
            log_("client " + client.peer + ": installation key refused, connection closed");
            WriteFrame(stream, wire::FrameKind::Error, seq,
                       wire::EncodeError("EOleError", "Installation key refused"), 1000);
            return;
          }
          if (!open(seq)) return;
          break;
        }
        case wire::FrameKind::Call: {
          if (!client.opened) throw EWireError("a call before the server object was opened");
          wire::CallMessage call = wire::DecodeCall(frame.payload);
          // The payload is freed once decoded, so a large request is not held during the call.
          frame.payload.clear();
          frame.payload.shrink_to_fit();
          std::string answer;
          wire::FrameKind kind = wire::FrameKind::Result;
          try {
            // An exception from the call becomes an Error frame and the connection carries on.
            Variant result = object.AsObject()->Invoke(call.member, call.kind, call.args);
            // The arguments are encoded back with the result.
            answer = wire::EncodeResult(result, call.args);
          } catch (const std::exception& e) {
            kind = wire::FrameKind::Error;
            answer = wire::EncodeError(ClassOf(e), e.what());
          }
          WriteFrame(stream, kind, seq, answer, writeMs);
          break;
        }
        case wire::FrameKind::Close:
          return;
        // Any other frame kind throws EWireError, which logs and closes the connection.
        default:
          throw EWireError("a client may not send frame kind " +
                           IntToStr(static_cast<int>(frame.header.kind)));
      }
    }
  } catch (const EWireError& e) {
    log_("client " + client.peer + ": malformed frame, connection closed: " + e.Message());
  } catch (const ESocketError& e) {
    // A dropped client was already logged when it was dropped.
    if (client.dropped) return;  // logged when it was dropped
    // A time-out before opening is logged with the opening limit instead of the socket message.
    if (!client.opened && e.Message().find("time-out") != std::string::npos) {
      log_("client " + client.peer + ": dropped, no opening within " +
           IntToStr(config_.openTimeoutSeconds) + " s");
      return;
    }
    log_("client " + client.peer + ": connection closed: " + e.Message());
  } catch (const std::exception& e) {
    log_("client " + client.peer + ": connection closed: " + e.what());
  }
}

}  // namespace nv::tallyd
