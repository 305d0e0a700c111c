#pragma once
// What keeps strangers off an application server: TLS around the frames when the
// installation names a certificate, and the installation key, which a client proves it
// holds without ever sending it (an HMAC of the server's one-time challenge).
#include <memory>
#include <string>
#include <string_view>

#include "platform/data/SocketIO.h"

struct ssl_ctx_st;

namespace nv {

// The client side's settings, from the client configuration.
struct TClientSecurity {
  std::string installationKey;     // "" = the server must not ask for one
  std::string trustedCertificate;  // PEM file; "" = plain TCP
};

// The server's TLS context, loaded once from its certificate and private key (PEM files).
class TTlsServerContext {
 public:
  // Raises ESocketError naming the file that could not be used.
  TTlsServerContext(const std::string& certificateFile, const std::string& keyFile);
  ~TTlsServerContext();
  TTlsServerContext(const TTlsServerContext&) = delete;
  TTlsServerContext& operator=(const TTlsServerContext&) = delete;
  // Runs the TLS handshake on an accepted socket (owned from here on) within the deadline.
  std::unique_ptr<TWireStream> Accept(int fd, const TDeadline& until);

 private:
  ssl_ctx_st* ctx_ = nullptr;
};

// TLS to a server whose certificate is (or is signed by) the trusted one and names host.
std::unique_ptr<TWireStream> ConnectTls(int fd, const std::string& trustedCertificateFile,
                                        const std::string& host, const TDeadline& until);

namespace wire {
constexpr std::size_t kChallengeBytes = 32;
// A fresh random challenge.
std::string NewChallenge();
// What a client sends to prove it holds the key: HMAC-SHA-256 of challenge and server name.
std::string KeyProof(std::string_view key, std::string_view challenge, std::string_view serverName);
// Compares in constant time, so the answer's timing tells nothing about the key.
bool IsKeyProof(std::string_view proof, std::string_view key, std::string_view challenge,
                std::string_view serverName);
}  // namespace wire

}  // namespace nv
