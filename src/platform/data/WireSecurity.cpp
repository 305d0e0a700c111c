/*
 * Wraps sockets in TLS and supplies the challenge-and-HMAC helpers for the installation key. The
 * server path takes an SSL object from its long-lived context, and the client path builds a
 * one-off context. Both hand the SSL object to StartTls, which binds it to the socket in a
 * TTlsStream and runs the handshake. TTlsStream then serves ReadSome and WriteAll through Drive,
 * which retries each OpenSSL call and polls the socket until the deadline, with TNoSigPipe
 * blocking SIGPIPE around each call. Failures surface as ESocketError, and the caller renames a
 * bare "time-out" from Drive to say which step timed out.
 */
#include "platform/data/WireSecurity.h"

#include <arpa/inet.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>

namespace nv {

namespace {
std::string TlsErrorText() {
  // Takes the oldest queued OpenSSL error and clears the rest, so a later call starts from an
  // empty queue; with nothing queued a generic text is returned.
  unsigned long e = ERR_get_error();
  ERR_clear_error();
  if (e == 0) return "TLS failure";
  char buf[256];
  ERR_error_string_n(e, buf, sizeof buf);
  return buf;
}

// OpenSSL writes to the socket with write(), which raises SIGPIPE once the peer has gone;
// for the calling thread the signal is held back and dropped, and the failure is reported.
class TNoSigPipe {
 public:
  TNoSigPipe() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // Remembering whether SIGPIPE was already pending keeps the destructor from swallowing a
    // signal that was not raised inside this scope.
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &saved_);
  }
  ~TNoSigPipe() {
    sigset_t pending;
    sigpending(&pending);
    // Only a SIGPIPE that arrived while blocked is consumed, with a zero time-out so the wait
    // never blocks; then the saved mask returns.
    if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
      timespec none{};
      sigtimedwait(&pipe_, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  TNoSigPipe(const TNoSigPipe&) = delete;
  TNoSigPipe& operator=(const TNoSigPipe&) = delete;

 private:
  sigset_t pipe_;
  sigset_t saved_;
  bool wasPending_ = false;
};

class TTlsStream final : public TWireStream {
 public:
  TTlsStream(int fd, SSL* ssl) : TWireStream(fd), ssl_(ssl) { SSL_set_fd(ssl_, fd); }
  ~TTlsStream() override {
    TNoSigPipe quiet;
    SSL_shutdown(ssl_);  // best effort: the socket is non-blocking, nobody waits for the peer
    SSL_free(ssl_);
  }

  // Drives one TLS operation until it completes, waiting as OpenSSL asks; returns false
  // when the peer ended the stream.
  template <class Op>
  bool Drive(Op&& op, const TDeadline& until, const char* what) {
    for (;;) {
      // Clears the queue so SSL_get_error judges only the result of this call.
      ERR_clear_error();
      int rc = 0;
      {
        TNoSigPipe quiet;
        rc = op();
      }
      if (rc > 0) return true;
      int err = SSL_get_error(ssl_, rc);
      if (err == SSL_ERROR_ZERO_RETURN) return false;
      if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) {
        // Wait polls for the direction OpenSSL asked for; false means the deadline passed,
        // reported as the plain "time-out" that callers rename.
        if (!Wait(err == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, until))
          throw ESocketError("time-out");
        continue;
      }
      // A system-call failure with no queued TLS error is treated like the peer closing the socket
      // without a close_notify: end of stream, not an error.
      if (err == SSL_ERROR_SYSCALL && ERR_peek_error() == 0) return false;
      throw ESocketError(std::string(what) + ": " + TlsErrorText());
    }
  }

  void Handshake(bool server, const TDeadline& until) {
    bool done = Drive([&] { return server ? SSL_accept(ssl_) : SSL_connect(ssl_); }, until,
                      "TLS handshake failed");
    // Drive returning false here means the peer hung up in the middle of the handshake.
    if (!done) throw ESocketError("TLS handshake failed: connection closed");
  }

  std::size_t ReadSome(char* into, std::size_t size, const TDeadline& until) override {
    std::size_t got = 0;
    // A peer that ended the stream yields 0 bytes, which is how callers see the end.
    if (!Drive([&] { return SSL_read_ex(ssl_, into, size, &got); }, until, "TLS read failed"))
      return 0;
    return got;
  }

  void WriteAll(std::string_view bytes, const TDeadline& until) override {
    while (!bytes.empty()) {
      std::size_t sent = 0;
      try {
        if (!Drive([&] { return SSL_write_ex(ssl_, bytes.data(), bytes.size(), &sent); }, until,
                   "TLS write failed")) {
          throw ESocketError("send failed: connection closed");
        }
      } catch (const ESocketError& e) {
        // Renames the generic time-out so the caller can tell a stalled write from a stalled read
        // or handshake.
        if (e.Message() == "time-out") throw ESocketError("write time-out");
        throw;
      }
      // Drops the bytes already accepted and loops until nothing is left.
      bytes.remove_prefix(sent);
    }
  }

 private:
  SSL* ssl_;
};

std::unique_ptr<TWireStream> StartTls(int fd, SSL* ssl, bool server, const TDeadline& until) {
  // A null SSL means SSL_new failed; the socket is closed here because no stream will own it.
  if (ssl == nullptr) {
    CloseSocket(fd);
    throw ESocketError("TLS: " + TlsErrorText());
  }
  auto stream = std::make_unique<TTlsStream>(fd, ssl);
  try {
    stream->Handshake(server, until);
  } catch (const ESocketError& e) {
    if (e.Message() == "time-out") throw ESocketError("TLS handshake time-out");
    throw;
  }
  return stream;
}

bool IsNumericAddress(const std::string& host) {
  // Sixteen bytes fit either an IPv4 or an IPv6 address; the parsed bytes are not used, only
  // whether either family accepts the text.
  unsigned char buf[16];
  return ::inet_pton(AF_INET, host.c_str(), buf) == 1 ||
         ::inet_pton(AF_INET6, host.c_str(), buf) == 1;
}
}  // namespace

TTlsServerContext::TTlsServerContext(const std::string& certificateFile,
                                     const std::string& keyFile) {
  ctx_ = SSL_CTX_new(TLS_server_method());
  if (ctx_ == nullptr) throw ESocketError("TLS: " + TlsErrorText());
  // Peers that offer nothing newer than TLS 1.2 are refused.
  SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
  if (SSL_CTX_use_certificate_chain_file(ctx_, certificateFile.c_str()) != 1) {
    std::string why = TlsErrorText();
    // The destructor does not run when the constructor throws, so the context is freed here before
    // raising.
    SSL_CTX_free(ctx_);
    throw ESocketError("Cannot use the certificate " + certificateFile + ": " + why);
  }
  if (SSL_CTX_use_PrivateKey_file(ctx_, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(ctx_) != 1) {
    std::string why = TlsErrorText();
    SSL_CTX_free(ctx_);
    throw ESocketError("Cannot use the private key " + keyFile + ": " + why);
  }
}

TTlsServerContext::~TTlsServerContext() {
  SSL_CTX_free(ctx_);
}

std::unique_ptr<TWireStream> TTlsServerContext::Accept(int fd, const TDeadline& until) {
  return StartTls(fd, SSL_new(ctx_), true, until);
}

std::unique_ptr<TWireStream> ConnectTls(int fd, const std::string& trustedCertificateFile,
                                        const std::string& host, const TDeadline& until) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  if (ctx == nullptr) {
    CloseSocket(fd);
    throw ESocketError("TLS: " + TlsErrorText());
  }
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  // With no callback, a certificate that does not chain to the loaded trusted file fails the
  // handshake.
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  if (SSL_CTX_load_verify_locations(ctx, trustedCertificateFile.c_str(), nullptr) != 1) {
    std::string why = TlsErrorText();
    SSL_CTX_free(ctx);
    CloseSocket(fd);
    throw ESocketError("Cannot use the certificate " + trustedCertificateFile + ": " + why);
  }
  SSL* ssl = SSL_new(ctx);
  SSL_CTX_free(ctx);  // the connection keeps its own reference
  if (ssl != nullptr) {
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    // Literal IP addresses are checked against the certificate's IP entries and get no SNI; names
    // get SNI and a host-name check.
    if (IsNumericAddress(host)) {
      X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
    } else {
      SSL_set_tlsext_host_name(ssl, host.c_str());
      X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
    }
  }
  // If SSL_new failed, ssl is null and StartTls closes the socket and raises.
  return StartTls(fd, ssl, false, until);
}

namespace wire {

std::string NewChallenge() {
  // Filled with kChallengeBytes (32) bytes from OpenSSL's generator; a generator failure raises
  // rather than returning the zero-filled buffer.
  std::string challenge(kChallengeBytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(challenge.data()),
                 static_cast<int>(challenge.size())) != 1) {
    throw ESocketError("No random bytes for a challenge: " + TlsErrorText());
  }
  return challenge;
}

std::string KeyProof(std::string_view key, std::string_view challenge,
                     std::string_view serverName) {
  // The HMAC input is the challenge directly followed by the server name, so a proof made for one
  // server name does not match another.
  std::string message(challenge);
  message.append(serverName);
  unsigned char out[EVP_MAX_MD_SIZE];
  std::size_t length = 0;
  if (EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key.data(), key.size(),
                reinterpret_cast<const unsigned char*>(message.data()), message.size(), out,
                sizeof out, &length) == nullptr) {
    throw ESocketError("Cannot compute the key proof: " + TlsErrorText());
  }
  // For SHA-256 the length is 32, so every proof is 32 bytes.
  return std::string(reinterpret_cast<const char*>(out), length);
}

bool IsKeyProof(std::string_view proof, std::string_view key, std::string_view challenge,
                std::string_view serverName) {
  std::string expected = KeyProof(key, challenge, serverName);
  // The size check comes first because CRYPTO_memcmp reads the same count of bytes from both
  // buffers.
  return proof.size() == expected.size() &&
         CRYPTO_memcmp(proof.data(), expected.data(), expected.size()) == 0;
}

}  // namespace wire
}  // namespace nv
