#pragma once
// The fax servers the fax program offers, from its configuration file NVFax.ini (format:
// docs/mail-and-fax.md): one section per server, titled with the name the fax menu shows.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/SysUtils.h"

namespace nv::fax {

NV_DECLARE_EXCEPTION(EFaxError, Exception);

inline constexpr const char* kLocalAddress = "127.0.0.1";

struct TFaxServer {
  std::string Name;      // system code page
  std::string Address;   // as the menu shows it; kLocalAddress for the local server
  std::string Spool;     // absolute folder with a trailing "/", "" when none is configured
  bool Refuses = false;  // the server refuses every connection (switched off, out of order)
};

// The servers of a configuration text, in file order; relative spool folders start at
// baseFolder. Sections whose title repeats an earlier one are left out, as every INI reader
// here leaves them out. Never fails: what cannot be used is skipped.
std::vector<TFaxServer> ReadFaxServers(std::string_view iniText, const std::string& baseFolder);
// The same from a file; a missing file gives no servers.
std::vector<TFaxServer> ReadFaxServerFile(const std::string& iniFile);

// "", "127.0.0.1" and "localhost" all name the local server.
bool IsLocalAddress(std::string_view address);
// The server a connection address names, or nullptr.
const TFaxServer* FindFaxServer(const std::vector<TFaxServer>& servers, std::string_view address);

}  // namespace nv::fax
