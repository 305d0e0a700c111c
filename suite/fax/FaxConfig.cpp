/*
 * Turns the fax configuration's INI text into a list of servers and finds the server that a
 * connection address names. ReadFaxServers normalizes each section: local addresses become
 * kLocalAddress, spool folders become absolute with a trailing delimiter, and the Refuse key
 * becomes a flag. FindFaxServer then compares addresses against that normalized form.
 */
#include "FaxConfig.h"

#include "platform/os/FileUtils.h"
#include "platform/os/IniFiles.h"

namespace nv::fax {

namespace {
// An empty value means no spool folder, which ConnectFaxServer refuses. A relative value is put
// under baseFolder, so Spool=fax with the base /opt/nv gives /opt/nv/fax/.
std::string SpoolFolder(const std::string& value, const std::string& baseFolder) {
  if (value.empty()) return {};
  std::string folder = NativePath(value);
  if (folder.front() != '/') folder = IncludeTrailingPathDelimiter(NativePath(baseFolder)) + folder;
  return IncludeTrailingPathDelimiter(folder);
}

bool IsYes(const std::string& value) {
  std::string v = UpperCase(value);
  return v == "1" || v == "Y" || v == "YES" || v == "TRUE";
}
}  // namespace

std::vector<TFaxServer> ReadFaxServers(std::string_view iniText, const std::string& baseFolder) {
  TIniDocument document = TIniDocument::Parse(iniText);
  std::vector<TFaxServer> servers;
  for (const TIniSection& section : document.Sections()) {
    // A section is kept only when FindSection gives back this very section, which drops untitled
    // sections and repeated titles.
    if (section.name.empty() || document.FindSection(section.name) != &section) continue;
    auto value = [&](std::string_view key) {
      return Trim(document.ReadString(section.name, key, ""));
    };
    TFaxServer server;
    server.Name = section.name;
    server.Address = IsLocalAddress(value("Address")) ? kLocalAddress : value("Address");
    server.Spool = SpoolFolder(value("Spool"), baseFolder);
    server.Refuses = IsYes(value("Refuse"));
    servers.push_back(std::move(server));
  }
  return servers;
}

std::vector<TFaxServer> ReadFaxServerFile(const std::string& iniFile) {
  std::string text;
  if (!ReadWholeFile(iniFile, text)) return {};
  return ReadFaxServers(text, ExtractFilePath(iniFile));
}

bool IsLocalAddress(std::string_view address) {
  std::string a = Trim(address);
  return a.empty() || a == kLocalAddress || SameText(a, "localhost");
}

const TFaxServer* FindFaxServer(const std::vector<TFaxServer>& servers, std::string_view address) {
  bool local = IsLocalAddress(address);
  std::string wanted = Trim(address);
  for (const TFaxServer& s : servers)
    if (local ? s.Address == kLocalAddress : SameText(s.Address, wanted)) return &s;
  return nullptr;
}

}  // namespace nv::fax
