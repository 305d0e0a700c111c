#pragma once
// TCP with deadlines, optionally inside TLS, and reading and writing whole protocol frames.
// Used by both ends: TSocketConnection on the client, tallyd on the server. Sockets are
// non-blocking underneath, so no read or write can outlive its deadline, whatever the peer
// does.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/SysUtils.h"
#include "platform/data/WireProtocol.h"

namespace nv {

NV_DECLARE_EXCEPTION(ESocketError, Exception);

// The moment by which an operation must be done; Never() waits as long as it takes.
class TDeadline {
 public:
  static TDeadline Never() { return TDeadline(); }
  // ms < 0 means never.
  static TDeadline After(int ms);
  // Milliseconds left for poll(): -1 without a deadline, 0 once it has passed.
  int RemainingMs() const;

 private:
  bool never_ = true;
  std::chrono::steady_clock::time_point at_{};
};

// One connection's byte stream: a plain TCP socket here, TLS in TlsStream.
class TWireStream {
 public:
  // Takes ownership of the socket and makes it non-blocking.
  explicit TWireStream(int fd);
  virtual ~TWireStream();
  TWireStream(const TWireStream&) = delete;
  TWireStream& operator=(const TWireStream&) = delete;
  int Fd() const { return fd_; }
  // At most size bytes; 0 when the peer ended the stream. Raises ESocketError "time-out"
  // when nothing arrives before the deadline.
  virtual std::size_t ReadSome(char* into, std::size_t size, const TDeadline& until);
  // Everything or ESocketError ("write time-out" when the peer does not take it in time).
  virtual void WriteAll(std::string_view bytes, const TDeadline& until);
  // Safe from another thread: a blocked read or write returns at once.
  void Shutdown() noexcept;

 protected:
  // Waits for POLLIN or POLLOUT; false when the deadline passed.
  bool Wait(short events, const TDeadline& until) const;

 private:
  int fd_;
};

// Connects to address:port (numeric or a host name) within timeoutMs; raises ESocketError
// "Cannot connect to a:p: reason".
int ConnectTcp(const std::string& address, int port, int timeoutMs);
void CloseSocket(int fd) noexcept;
// Writes everything to a socket of the caller's or raises ESocketError.
void SendAll(int fd, std::string_view bytes, int timeoutMs);

struct WireFrame {
  wire::FrameHeader header;
  std::string payload;
};

struct FrameReadLimits {
  std::uint32_t maxFrameBytes = wire::kDefaultMaxFrameBytes;
  int readTimeoutMs = 30000;  // the whole frame, from its first byte
  int idleTimeoutMs = -1;     // before a frame begins; -1 waits forever
};

// Reads one frame. Returns false when the peer closed the connection cleanly between frames.
// Raises ESocketError for a time-out ("idle time-out" before the first byte, "read time-out"
// once the frame has begun) or a connection lost inside a frame, EWireError for a malformed
// header. The payload grows as its bytes arrive: a claimed length costs nothing until sent.
bool ReadFrame(TWireStream& stream, WireFrame& frame, const FrameReadLimits& limits);
void WriteFrame(TWireStream& stream, wire::FrameKind kind, std::uint32_t sequence,
                std::string_view payload, int timeoutMs);

}  // namespace nv
