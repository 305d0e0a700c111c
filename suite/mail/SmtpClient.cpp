/*
 * Sends one prepared message to the configured server through libcurl's SMTP support. It builds
 * the server URL from the settings, gives libcurl the envelope sender and recipients, and streams
 * the message text from memory through a read callback. Security mode, certificate checks,
 * credentials and timeouts all come from TMailSettings. Any libcurl failure is raised as
 * EMailError with libcurl's error text.
 */
#include "SmtpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "MimeMessage.h"

namespace nv::mail {

namespace {
// Holds a reference to the message and the number of bytes already handed over. It must not
// outlive the string it refers to.
struct TReader {
  const std::string& text;
  std::size_t offset = 0;
};

std::size_t ReadMessage(char* buffer, std::size_t size, std::size_t count, void* data) {
  auto* reader = static_cast<TReader*>(data);
  // Copies at most what fits in libcurl's buffer. Once offset reaches the end it returns 0, which
  // ends the upload.
  std::size_t n = std::min(size * count, reader->text.size() - reader->offset);
  std::memcpy(buffer, reader->text.data() + reader->offset, n);
  reader->offset += n;
  return n;
}

std::string ServerUrl(const TMailSettings& s) {
  std::string host = s.Server.find(':') != std::string::npos ? "[" + s.Server + "]" : s.Server;
  return std::string(s.Security == TMailSecurity::Tls ? "smtps://" : "smtp://") + host + ":" +
         std::to_string(s.Port);
}

using TCurl = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using TList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;
}  // namespace

void SendMail(const TMailSettings& s, const std::string& fromAddress,
              const std::vector<std::string>& toAddresses, const std::string& message) {
  static std::once_flag initialised;
  // libcurl's global setup runs once per process, before the first handle is created.
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  TCurl curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw EMailError("cannot start a mail connection");
  TList recipients(nullptr, curl_slist_free_all);
  for (const std::string& to : toAddresses) {
    curl_slist* grown = curl_slist_append(recipients.get(), ("<" + to + ">").c_str());
    if (grown == nullptr) throw EMailError("cannot start a mail connection");
    // curl_slist_append returns the list head, which is often the pointer already held. Calling
    // reset on that same pointer would free the list, so ownership is released first.
    recipients.release();
    recipients.reset(grown);
  }
  std::string url = ServerUrl(s);
  std::string from = "<" + fromAddress + ">";
  TReader reader{message};
  char error[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
  curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadMessage);
  curl_easy_setopt(c, CURLOPT_READDATA, &reader);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(s.TimeoutSeconds));
  // The whole transfer is allowed four times the connect timeout: 30 seconds give 120.
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(s.TimeoutSeconds) * 4);
  // CURLUSESSL_ALL makes the send fail when the server will not switch to TLS, instead of going on
  // in plain text.
  if (s.Security == TMailSecurity::StartTls) curl_easy_setopt(c, CURLOPT_USE_SSL, CURLUSESSL_ALL);
  if (!s.VerifyPeer) {
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
  }
  if (!s.CAFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, s.CAFile.c_str());
  if (!s.User.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, s.User.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, s.Password.c_str());
  }
  CURLcode result = curl_easy_perform(c);
  if (result != CURLE_OK)
    throw EMailError("sending through " + url + " failed: " +
                     (error[0] != '\0' ? std::string(error) : curl_easy_strerror(result)));
}

}  // namespace nv::mail
