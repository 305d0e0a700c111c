/*
 * Reads the [Mail] section of an ini file into TMailSettings and finds the client's BatonC.ini
 * through the registry. The security text becomes an enum value, and the default port follows from
 * it. An unknown security name or a port outside 1..65535 raises EMailError naming the file. A
 * timeout below 1 falls back to 30 seconds.
 */
#include "MailSettings.h"

#include "MimeMessage.h"
#include "platform/os/FileUtils.h"
#include "platform/os/IniFiles.h"
#include "platform/os/Registry.h"

namespace nv::mail {

namespace {
constexpr const char* kSection = "Mail";

// Matching ignores case. An empty value counts as None, and "TLS" gives the same implicit-TLS mode
// as "SSL", not STARTTLS.
TMailSecurity SecurityOf(const std::string& value, const std::string& iniFile) {
  std::string v = UpperCase(value);
  if (v.empty() || v == "NONE") return TMailSecurity::None;
  if (v == "STARTTLS") return TMailSecurity::StartTls;
  if (v == "SSL" || v == "TLS") return TMailSecurity::Tls;
  throw EMailError("[Mail] Security=" + value + " in " + iniFile +
                   ": expected None, STARTTLS or SSL");
}

int DefaultPort(TMailSecurity security) {
  switch (security) {
    case TMailSecurity::StartTls:
      return 587;
    case TMailSecurity::Tls:
      return 465;
    default:
      return 25;
  }
}
}  // namespace

TMailSettings ReadMailSettings(const std::string& iniFile) {
  TIniFile ini(iniFile);
  TMailSettings s;
  s.IniFile = iniFile;
  s.Server = ini.ReadString(kSection, "Server", "");
  // Security has to be read before Port because the port default depends on it: Security=STARTTLS
  // with no Port line gives 587.
  s.Security = SecurityOf(ini.ReadString(kSection, "Security", ""), iniFile);
  s.Port = ini.ReadInteger(kSection, "Port", DefaultPort(s.Security));
  s.Sender = ini.ReadString(kSection, "Sender", "");
  s.User = ini.ReadString(kSection, "User", "");
  s.Password = ini.ReadString(kSection, "Password", "");
  s.VerifyPeer = ini.ReadBool(kSection, "VerifyPeer", true);
  s.CAFile = ini.ReadString(kSection, "CAFile", "");
  s.TimeoutSeconds = ini.ReadInteger(kSection, "Timeout", 30);
  if (s.Port < 1 || s.Port > 65535)
    throw EMailError("[Mail] Port=" + std::to_string(s.Port) + " in " + iniFile +
                     ": expected 1..65535");
  if (s.TimeoutSeconds < 1) s.TimeoutSeconds = 30;
  return s;
}

std::string ClientIniFile() {
  TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  std::string client;
  // When the key cannot be opened, client stays empty and the throw below reports it.
  if (registry.OpenKeyReadOnly("Software\\NVT\\Baton")) client = registry.ReadString("ClientPath");
  if (client.empty())
    throw EMailError("no client installation is registered (ClientPath in " + RegistryFileName() +
                     ")");
  return NativePath(IncludeTrailingPathDelimiter(client) + "BatonC.ini");
}

}  // namespace nv::mail
