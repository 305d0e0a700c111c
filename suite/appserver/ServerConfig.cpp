/*
 * Builds a TServerConfig from the text of one INI file: the file is read once into memory, every
 * setting is looked up in that text with ReadIniString, and each key that is missing keeps a
 * built-in default. Relative data, certificate, trace and log paths are resolved against the
 * folder that holds the INI file. DefaultServerConfig decides which file is read: $TALLYD_CONFIG
 * first, then BatonS.ini in the registry's ServerPath, then BatonS.ini in the working directory. A
 * file that cannot be read is not an error; fileProblem records why and every value falls back to
 * its default.
 */
#include "suite/appserver/ServerConfig.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/SysUtils.h"
#include "platform/os/Registry.h"

namespace nv::tallyd {

namespace {
// The file's text; problem says why there is none.
std::string ReadFile(const std::string& name, std::string& problem) {
  // The error_code overloads do not throw; if the check itself fails, exists returns false and the
  // file counts as missing.
  std::error_code ec;
  if (!std::filesystem::exists(name, ec)) {
    problem = "no such file";
    return {};
  }
  if (std::filesystem::is_directory(name, ec)) {
    problem = "a folder, not a file";
    return {};
  }
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    // An ifstream that fails to open leaves the reason in errno, so strerror gives a readable
    // cause, for example a permission error.
    problem = std::strerror(errno);
    return {};
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The trailing slash is kept so Resolve can simply concatenate: "/opt/x/BatonS.ini" gives
// "/opt/x/", and a bare "BatonS.ini" gives "./".
std::string FolderOf(const std::string& file) {
  auto slash = file.find_last_of('/');
  return slash == std::string::npos ? std::string("./") : file.substr(0, slash + 1);
}

std::string Resolve(const std::string& folder, const std::string& path) {
  // An empty path stays empty and an absolute path is used unchanged; only relative paths are put
  // under the INI folder.
  if (path.empty() || path[0] == '/') return path;
  return folder + path;
}

int IniInt(const std::string& text, const char* section, const char* key, int def) {
  // A missing key reaches StrToIntDef as "", together with def.
  return StrToIntDef(ReadIniString(text, section, key, ""), def);
}

bool IsTrue(const std::string& v) {
  std::string u = UpperCase(Trim(v));
  // Only these four spellings count as true, after trimming and in any letter case: " yes " is
  // true, while "on" or "2" is false.
  return u == "1" || u == "Y" || u == "YES" || u == "TRUE";
}

}  // namespace

std::string ReadIniString(const std::string& text, const std::string& section,
                          const std::string& key, const std::string& defaultValue) {
  std::istringstream lines(text);
  std::string line;
  bool inSection = false;
  while (std::getline(lines, line)) {
    std::string t = Trim(line);
    // A comment must start with ';' after leading blanks are trimmed; any other line without '='
    // is skipped further down.
    if (t.empty() || t[0] == ';') continue;
    if (t.front() == '[' && t.back() == ']') {
      // Each header line decides afresh whether we are inside the wanted section, so keys are
      // searched only until the next header.
      inSection = SameText(Trim(t.substr(1, t.size() - 2)), section);
      continue;
    }
    if (!inSection) continue;
    auto eq = t.find('=');
    if (eq == std::string::npos) continue;
    // The first '=' splits key from value, so a value may itself contain '='. A key with an empty
    // value returns "", not defaultValue.
    if (SameText(Trim(t.substr(0, eq)), key)) return Trim(t.substr(eq + 1));
  }
  return defaultValue;
}

TServerConfig LoadServerConfig(const std::string& iniFileName) {
  TServerConfig c;
  c.iniFileName = iniFileName;
  // On failure text is empty, so every lookup below returns its default.
  std::string text = ReadFile(iniFileName, c.fileProblem);
  std::string folder = FolderOf(iniFileName);
  std::string type = UpperCase(ReadIniString(text, "DBE Setting", "MainDBType", "SQLITE"));
  // Any MainDBType other than POSTGRESQL or PGSQL, including a misspelling, selects SQLite.
  c.backend = (type == "POSTGRESQL" || type == "PGSQL") ? TBackendKind::bkPostgreSQL
                                                        : TBackendKind::bkSQLite;
  std::string location = ReadIniString(text, "DBE Setting", "MainServerName", "");
  if (c.backend == TBackendKind::bkSQLite) {
    c.dataLocation = Resolve(folder, location.empty() ? "data" : location);
    // Database file names are appended directly to this folder later, so it must end in '/'.
    if (c.dataLocation.back() != '/') c.dataLocation += '/';
  } else {
    // For PostgreSQL the value is a connection string and is not resolved as a path.
    c.dataLocation = location;
  }
  c.dbCodePage = StrToIntDef(ReadIniString(text, "CodePage", "DBCodePage", "936"), 936);
  c.address = ReadIniString(text, "DBPasswordCtrl", "ComputerName", "127.0.0.1");
  // "ComputerName=" with no value returns "", not the default, so the empty case is mapped back to
  // loopback here.
  if (c.address.empty()) c.address = "127.0.0.1";
  c.port = IniInt(text, "DBPasswordCtrl", "ServerPort", 211);
  c.maxClients = IniInt(text, "Tallyd", "MaxClients", 64);
  c.maxPendingClients = IniInt(text, "Tallyd", "MaxPendingClients", 16);
  c.maxFrameBytes = static_cast<unsigned>(IniInt(text, "Tallyd", "MaxFrameBytes", 256 << 20));
  c.openTimeoutSeconds = IniInt(text, "Tallyd", "OpenTimeoutSeconds", 5);
  c.readTimeoutSeconds = IniInt(text, "Tallyd", "ReadTimeoutSeconds", 30);
  c.writeTimeoutSeconds = IniInt(text, "Tallyd", "WriteTimeoutSeconds", 30);
  c.idleTimeoutSeconds = IniInt(text, "Tallyd", "IdleTimeoutSeconds", 900);
  c.busyTimeoutMs = IniInt(text, "Tallyd", "BusyTimeoutMs", 10000);
  c.installationKey = ReadIniString(text, "Tallyd", "InstallationKey", "");
  std::string certificate = ReadIniString(text, "Tallyd", "Certificate", "");
  c.certificateFile = certificate.empty() ? "" : Resolve(folder, certificate);
  std::string key = ReadIniString(text, "Tallyd", "PrivateKey", "");
  // When no PrivateKey is named, the key is expected in the same PEM file as the certificate.
  c.privateKeyFile = key.empty() ? c.certificateFile : Resolve(folder, key);
  c.traceEnabled = IsTrue(ReadIniString(text, "Trace", "Enabled", "0"));
  c.traceFile = Resolve(folder, ReadIniString(text, "Trace", "File", "tallyd-trace.log"));
  std::string log = ReadIniString(text, "Tallyd", "LogFile", "");
  c.logFile = log.empty() ? "" : Resolve(folder, log);
  return c;
}

std::string DescribeServerConfig(const TServerConfig& c) {
  const std::string data = c.backend == TBackendKind::bkPostgreSQL
                               ? "PostgreSQL (" + c.dataLocation + ")"
                               : "SQLite databases in " + c.dataLocation;
  return data + ", " + c.address + ":" + std::to_string(c.port) + ", database code page " +
         std::to_string(c.dbCodePage);
}

TServerConfig DefaultServerConfig() {
  // The environment variable is used only when it is set and non-empty.
  if (const char* env = std::getenv("TALLYD_CONFIG"); env != nullptr && *env != '\0') {
    return LoadServerConfig(env);
  }
  std::string path = BatonRegistryValue("ServerPath");
  if (!path.empty()) {
    if (path.back() != '/') path += '/';
    return LoadServerConfig(path + "BatonS.ini");
  }
  return LoadServerConfig("BatonS.ini");
}

std::string BatonRegistryValue(const std::string& valueName) {
  TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  // The key is opened read-only; a missing key, or a value that is not a string, gives "".
  if (!registry.OpenKeyReadOnly("Software\\NVT\\Baton")) return {};
  return registry.GetDataType(valueName) == TRegDataType::rdString ? registry.ReadString(valueName)
                                                                   : "";
}

}  // namespace nv::tallyd
