#pragma once
// Where the mail program sends: section [Mail] of the client configuration (BatonC.ini in the
// client folder the registry names), read again for every message (docs/mail-and-fax.md).
#include <string>

namespace nv::mail {

enum class TMailSecurity { None, StartTls, Tls };

struct TMailSettings {
  std::string IniFile;  // where they were read, for messages
  std::string Server;
  int Port = 25;
  std::string Sender;  // "Name <a@b.c>" or "a@b.c", system code page
  TMailSecurity Security = TMailSecurity::None;
  std::string User;  // empty: no authentication
  std::string Password;
  bool VerifyPeer = true;
  std::string CAFile;
  int TimeoutSeconds = 30;
};

// The [Mail] section of the file; raises EMailError for a value it cannot use.
TMailSettings ReadMailSettings(const std::string& iniFile);
// BatonC.ini of the client folder named by the registry; raises EMailError when no client
// installation is registered.
std::string ClientIniFile();

}  // namespace nv::mail
