/*
 * Gives every socket operation a deadline, built on non-blocking sockets. TDeadline turns a
 * millisecond budget into a steady_clock instant, which PollFor converts back into a poll()
 * timeout. TWireStream::ReadSome and SendAllBy try the system call first and wait with poll only
 * when it would block. ConnectTcp tries each resolved address under one shared deadline. ReadFrame
 * reads a header under the idle deadline and the rest of the frame under one read deadline, and
 * renames the stream's "time-out" error to say which wait ran out.
 */
#include "platform/data/SocketIO.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace nv {

namespace {
// A payload's buffer grows with the bytes that arrived: a step is as large as what came so
// far, at least the first and at most the largest of these.
constexpr std::size_t kFirstReadStep = 4 * 1024;
// Steps for a 10,000-byte payload: got=0 clamps to 4096, got=4096 stays 4096, then got=8192 would
// give 8192 but is cut to the 1808 bytes still owed.
constexpr std::size_t kLargestReadStep = 1024 * 1024;

std::string ErrnoText(int err) {
  return std::strerror(err);
}

// After EINTR the loop polls again with a freshly computed RemainingMs, so interruptions never
// extend the deadline. Any reported event, including an error or hang-up, returns true; the
// caller's next send or recv then reports the failure.
bool PollFor(int fd, short events, const TDeadline& until) {
  pollfd p{fd, events, 0};
  for (;;) {
    int n = ::poll(&p, 1, until.RemainingMs());
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) throw ESocketError("poll failed: " + ErrnoText(errno));
  }
}

// Sends what the socket takes now; 0 when it takes nothing without waiting.
std::size_t SendSome(int fd, std::string_view bytes) {
  // MSG_DONTWAIT keeps the call from blocking even on a blocking socket, such as one from
  // ConnectTcp passed to SendAll. MSG_NOSIGNAL turns a closed peer into an ESocketError instead of
  // SIGPIPE.
  for (;;) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    throw ESocketError("send failed: " + ErrnoText(errno));
  }
}

void SendAllBy(int fd, std::string_view bytes, const TDeadline& until) {
  while (!bytes.empty()) {
    std::size_t n = SendSome(fd, bytes);
    // A zero-byte send means the socket buffer is full; the loop waits until the socket is
    // writable and then sends again.
    if (n == 0 && !PollFor(fd, POLLOUT, until)) throw ESocketError("write time-out");
    bytes.remove_prefix(n);
  }
}

// Reads exactly size bytes of a frame that has begun.
void ReadRest(TWireStream& stream, char* into, std::size_t size, const TDeadline& until) {
  for (std::size_t got = 0; got < size;) {
    std::size_t n = stream.ReadSome(into + got, size - got, until);
    // ReadSome returns 0 only when the peer ended the stream, so the frame can never be completed.
    if (n == 0) throw ESocketError("connection closed inside a frame");
    got += n;
  }
}
}  // namespace

TDeadline TDeadline::After(int ms) {
  TDeadline d;
  // A negative ms leaves never_ set, so RemainingMs reports -1 and poll waits without limit.
  if (ms >= 0) {
    d.never_ = false;
    d.at_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  }
  return d;
}

int TDeadline::RemainingMs() const {
  if (never_) return -1;
  // Rounding up means 0.3 ms left becomes 1, so poll does not return just before the deadline.
  // Once the deadline has passed, the value is 0 and poll returns at once.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(at_ - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

TWireStream::TWireStream(int fd) : fd_(fd) {
  int flags = ::fcntl(fd, F_GETFL);
  // Non-blocking mode makes recv and send return EAGAIN instead of sleeping, so every wait goes
  // through poll with a deadline.
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

TWireStream::~TWireStream() {
  CloseSocket(fd_);
}

bool TWireStream::Wait(short events, const TDeadline& until) const {
  return PollFor(fd_, events, until);
}

std::size_t TWireStream::ReadSome(char* into, std::size_t size, const TDeadline& until) {
  for (;;) {
    // The first attempt never waits; poll is reached only when recv reports that nothing is
    // available yet.
    ssize_t n = ::recv(fd_, into, size, 0);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK)
      throw ESocketError("receive failed: " + ErrnoText(errno));
    // ReadFrame recognises this exact text and replaces it with "idle time-out" or "read
    // time-out".
    if (!Wait(POLLIN, until)) throw ESocketError("time-out");
  }
}

void TWireStream::WriteAll(std::string_view bytes, const TDeadline& until) {
  SendAllBy(fd_, bytes, until);
}

void TWireStream::Shutdown() noexcept {
  ::shutdown(fd_, SHUT_RDWR);
}

int ConnectTcp(const std::string& address, int port, int timeoutMs) {
  std::string where = address + ":" + IntToStr(port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::string service = IntToStr(port);
  int rc = ::getaddrinfo(address.c_str(), service.c_str(), &hints, &found);
  if (rc != 0) throw ESocketError("Cannot connect to " + where + ": " + ::gai_strerror(rc));
  // One deadline covers all addresses, so a host name with several addresses still takes no longer
  // than timeoutMs in total.
  TDeadline until = TDeadline::After(timeoutMs);
  std::string reason = "no address";
  int fd = -1;
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) {
      reason = ErrnoText(errno);
      continue;
    }
    int err = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
    // A non-blocking connect reports EINPROGRESS. Once the socket becomes writable, SO_ERROR holds
    // the connect's outcome.
    if (err == EINPROGRESS) {
      socklen_t len = sizeof err;
      err = PollFor(fd, POLLOUT, until) ? 0 : ETIMEDOUT;
      if (err == 0) ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    }
    if (err != 0) {
      reason = ErrnoText(err);
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) throw ESocketError("Cannot connect to " + where + ": " + reason);
  // The descriptor is returned in blocking mode; TWireStream sets O_NONBLOCK again when it takes
  // ownership.
  int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

void CloseSocket(int fd) noexcept {
  if (fd >= 0) ::close(fd);
}

void SendAll(int fd, std::string_view bytes, int timeoutMs) {
  SendAllBy(fd, bytes, TDeadline::After(timeoutMs));
}

bool ReadFrame(TWireStream& stream, WireFrame& frame, const FrameReadLimits& limits) {
  char header[wire::kHeaderSize];
  std::size_t first = 0;
  try {
    // The first read may return anywhere from 1 to 16 header bytes; ReadRest fetches the
    // remainder.
    first = stream.ReadSome(header, sizeof header, TDeadline::After(limits.idleTimeoutMs));
  } catch (const ESocketError& e) {
    if (e.Message() == "time-out") throw ESocketError("idle time-out");
    throw;
  }
  // Zero bytes before any header byte is the clean close between frames, not an error.
  if (first == 0) return false;
  // From its first byte on, the whole frame has one deadline.
  TDeadline until = TDeadline::After(limits.readTimeoutMs);
  try {
    ReadRest(stream, header + first, sizeof header - first, until);
    frame.header =
        wire::DecodeHeader(std::string_view(header, sizeof header), limits.maxFrameBytes);
    frame.payload.clear();
    while (frame.payload.size() < frame.header.length) {
      std::size_t got = frame.payload.size();
      std::size_t step = std::min<std::size_t>(std::clamp(got, kFirstReadStep, kLargestReadStep),
                                               frame.header.length - got);
      frame.payload.resize(got + step);
      std::size_t n = stream.ReadSome(frame.payload.data() + got, step, until);
      // Shrinking to the bytes actually received keeps the payload free of unread filler.
      frame.payload.resize(got + n);
      if (n == 0) throw ESocketError("connection closed inside a frame");
    }
  } catch (const ESocketError& e) {
    if (e.Message() == "time-out") throw ESocketError("read time-out");
    throw;
  }
  return true;
}

void WriteFrame(TWireStream& stream, wire::FrameKind kind, std::uint32_t sequence,
                std::string_view payload, int timeoutMs) {
  // The header and payload are encoded into one buffer and written under a single deadline.
  stream.WriteAll(wire::EncodeFrame(kind, sequence, payload), TDeadline::After(timeoutMs));
}

}  // namespace nv
