/*
 * Connects to an application server over TCP, optionally wrapped in TLS, and hands it out as a
 * dispatch object inside a Variant. TRemoteServer turns each Invoke into a Call frame, reads the
 * answer with the same sequence number under a mutex, and copies returned arguments back into the
 * caller's span; a transport or framing failure drops the stream, so later calls fail at once.
 * ConnectRemoteServer builds the stream and runs the Open exchange, answering a challenge with a
 * proof made from the installation key. TSocketConnection takes its address directly or from a
 * broker, waits for Loaded while a form text is read, and closes by releasing the server variant.
 */
#include "platform/data/SConnect.h"

#include <atomic>
#include <mutex>

#include "platform/data/WireSecurity.h"

namespace nv {

namespace {
constexpr int kWriteTimeoutMs = 30000;

class TRemoteServer final : public IDispatchObject {
 public:
  TRemoteServer(std::unique_ptr<TWireStream> stream, std::string where, std::string name,
                FrameReadLimits limits)
      : stream_(std::move(stream)),
        where_(std::move(where)),
        name_(std::move(name)),
        limits_(limits) {}

  void AddRef() noexcept override { ++refs_; }
  void Release() noexcept override {
    if (--refs_ == 0) delete this;
  }
  std::string DispatchName() const override { return name_; }

  // The mutex keeps calls from several threads from interleaving their frames on the one stream.
  Variant Invoke(std::string_view member, InvokeKind kind, std::span<Variant> args) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // After Drop the stream is gone, and every later call raises here instead of writing.
    if (!stream_) throw ESocketError("Connection to " + where_ + " closed");
    wire::CallMessage call{std::string(member), kind,
                           std::vector<Variant>(args.begin(), args.end())};
    std::string payload = wire::EncodeCall(call);
    WireFrame answer;
    try {
      // Once an exchange fails, whatever frames remain on the stream are out of step with the
      // sequence numbers, so the stream is dropped rather than reused.
      Exchange(wire::FrameKind::Call, payload, answer);
    } catch (...) {
      Drop();
      throw;
    }
    // A server error completes the exchange, so the stream is kept and the server's class name and
    // message are raised.
    if (answer.header.kind == wire::FrameKind::Error) {
      wire::ErrorMessage e = wire::DecodeError(answer.payload);
      throw EServerError(e.className, e.message);
    }
    wire::ResultMessage r = wire::DecodeResult(answer.payload);
    // The result returns one value per argument, written back in place; a count mismatch means
    // client and server disagree on the call, so the connection is dropped.
    if (r.args.size() != args.size()) {
      Drop();
      throw EWireError("result carries " + IntToStr(static_cast<int>(r.args.size())) +
                       " arguments for a call of " + IntToStr(static_cast<int>(args.size())));
    }
    for (std::size_t i = 0; i < args.size(); ++i) args[i] = std::move(r.args[i]);
    return std::move(r.result);
  }

  // Sends a frame and reads the answer to it.
  void Exchange(wire::FrameKind kind, std::string_view payload, WireFrame& answer) {
    std::uint32_t seq = ++sequence_;
    WriteFrame(*stream_, kind, seq, payload, kWriteTimeoutMs);
    // Waiting for the answer is bounded by the read time-out instead of the idle time-out in
    // limits_.
    FrameReadLimits waitForAnswer = limits_;
    waitForAnswer.idleTimeoutMs = limits_.readTimeoutMs;
    try {
      if (!ReadFrame(*stream_, answer, waitForAnswer))
        throw ESocketError("Connection to " + where_ + " closed");
    } catch (const ESocketError& e) {
      std::string what = e.Message();
      // Errors are reworded: time-outs become one read time-out message, messages already starting
      // with "Connection to" pass through, and others are wrapped with this server's address.
      if (what.find("time-out") != std::string::npos)
        throw ESocketError("Read time-out from " + where_);
      if (what.rfind("Connection to", 0) == 0) throw;
      throw ESocketError("Connection to " + where_ + " closed: " + what);
    }
    // Result and Error answer any frame; a Challenge is accepted only as the answer to Open.
    bool answers =
        answer.header.kind == wire::FrameKind::Result ||
        answer.header.kind == wire::FrameKind::Error ||
        (kind == wire::FrameKind::Open && answer.header.kind == wire::FrameKind::Challenge);
    if (answer.header.sequence != seq || !answers) {
      throw EWireError("unexpected answer frame from " + where_);
    }
  }

  // Opens the server object; a server that holds an installation key first asks for proof.
  void Open(const std::string& installationKey) {
    WireFrame answer;
    try {
      Exchange(wire::FrameKind::Open, wire::EncodeOpen(name_), answer);
      if (answer.header.kind == wire::FrameKind::Challenge) {
        if (installationKey.empty()) {
          throw ESocketError("The application server at " + where_ +
                             " asks for the installation key, and none is configured");
        }
        std::string challenge = wire::DecodeHandshake(answer.payload);
        // The proof is exchanged as a second frame, and its answer replaces the challenge in
        // answer.
        Exchange(wire::FrameKind::Proof,
                 wire::EncodeHandshake(wire::KeyProof(installationKey, challenge, name_)), answer);
      }
      if (answer.header.kind == wire::FrameKind::Error) {
        wire::ErrorMessage e = wire::DecodeError(answer.payload);
        throw EServerError(e.className, e.message);
      }
      if (answer.header.kind != wire::FrameKind::Result)
        throw EWireError("unexpected answer frame from " + where_);
      // The result's value is not used; decoding it only checks that the payload is well formed.
      wire::DecodeResult(answer.payload);
    } catch (...) {
      Drop();
      throw;
    }
  }

 private:
  // Runs once the last reference is released; Close is sent with a one-second limit, and any
  // failure is swallowed because a destructor must not throw.
  ~TRemoteServer() override {
    if (stream_) {
      try {
        WriteFrame(*stream_, wire::FrameKind::Close, ++sequence_, {}, 1000);
      } catch (...) {
      }
    }
    Drop();
  }

  void Drop() noexcept { stream_.reset(); }

  std::atomic<int> refs_{0};
  std::mutex mutex_;
  std::unique_ptr<TWireStream> stream_;
  std::string where_;
  std::string name_;
  FrameReadLimits limits_;
  std::uint32_t sequence_ = 0;
};
}  // namespace

Variant ConnectRemoteServer(const std::string& address, int port, const std::string& serverName,
                            const FrameReadLimits& limits, const TClientSecurity& security) {
  std::string where = address + ":" + IntToStr(port);
  // The connect attempt is limited by the same read time-out.
  int fd = ConnectTcp(address, port, limits.readTimeoutMs);
  std::unique_ptr<TWireStream> stream;
  // An empty trusted certificate means a plain socket; otherwise TLS is set up with that
  // certificate and the address within the read time-out.
  if (security.trustedCertificate.empty()) {
    stream = std::make_unique<TWireStream>(fd);
  } else {
    try {
      stream = ConnectTls(fd, security.trustedCertificate, address,
                          TDeadline::After(limits.readTimeoutMs));
    } catch (const ESocketError& e) {
      throw ESocketError("Cannot connect to " + where + ": " + e.Message());
    }
  }
  auto* proxy = new TRemoteServer(std::move(stream), where, serverName, limits);
  // The variant takes its reference before Open, so if Open throws, unwinding the variant frees
  // the proxy.
  Variant holder(static_cast<IDispatchObject*>(proxy));  // the variant's reference frees it
  proxy->Open(security.installationKey);
  return holder;
}

// Returns the first enabled server in list order and raises when none is enabled.
const TSimpleObjectBroker::TServerItem& TSimpleObjectBroker::GetServer() const {
  for (const TServerItem& s : Servers) {
    if (s.Enabled) return s;
  }
  throw ESocketError("Object broker " + Name() + " has no server");
}

NV_PUBLISH(TSimpleObjectBroker) {}

NV_PUBLISH(TSocketConnection) {
  b.Prop("Address", &TSocketConnection::Address, &TSocketConnection::SetAddress);
  b.Prop("Connected", &TSocketConnection::Connected, &TSocketConnection::SetConnected)
      .Default(false);
  b.Prop("ObjectBroker", &TSocketConnection::ObjectBroker, &TSocketConnection::SetObjectBroker);
  b.Prop("Port", &TSocketConnection::Port, &TSocketConnection::SetPort).Default(211);
  b.Prop("ServerName", &TSocketConnection::ServerName, &TSocketConnection::SetServerName);
}

TSocketConnection::~TSocketConnection() {
  Close();
}

void TSocketConnection::SetObjectBroker(TSimpleObjectBroker* broker) {
  if (broker == broker_) return;
  broker_ = broker;
  // Registers for free notification so Notification clears broker_ when the broker is destroyed.
  if (broker != nullptr) broker->FreeNotification(this);
}

void TSocketConnection::SetConnected(bool connected) {
  // While a form text is read, the setting is only remembered; Loaded opens the connection
  // afterwards.
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) {
    connectWhenLoaded_ = connected;
    return;
  }
  connected ? Open() : Close();
}

void TSocketConnection::Loaded() {
  TComponent::Loaded();
  if (connectWhenLoaded_) {
    connectWhenLoaded_ = false;
    Open();
  }
}

void TSocketConnection::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == broker_) broker_ = nullptr;
}

void TSocketConnection::Open() {
  if (Connected()) return;
  std::string address = address_;
  int port = port_;
  // An explicit address wins; the broker is asked only when none is set, and then its port is used
  // too.
  if (address.empty() && broker_ != nullptr) {
    const auto& s = broker_->GetServer();
    address = s.ComputerName;
    port = s.Port;
  }
  if (address.empty()) throw ESocketError(Name() + ": no address to connect to");
  appServer_ = ConnectRemoteServer(address, port, serverName_, limits_, security_);
}

void TSocketConnection::Close() {
  // Releasing the variant frees the proxy once no other reference holds it, and its destructor
  // sends Close.
  appServer_ = Variant();
}

Variant TSocketConnection::AppServer() const {
  if (!Connected()) throw ESocketError(Name() + ": not connected to " + serverName_);
  return appServer_;
}

void TSocketConnection::SetAppServer(Variant server) {
  appServer_ = std::move(server);
}

}  // namespace nv
