// The fax program's NVFax.ini is edited by hand: any text must give a server list in which
// every server is found again by its address (the first of that address), names are not
// repeated, and spool folders are absolute.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "suite/fax/FaxConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto servers = nv::fax::ReadFaxServers(text, "/opt/baton/client/");
  for (std::size_t i = 0; i < servers.size(); ++i) {
    const nv::fax::TFaxServer& s = servers[i];
    const nv::fax::TFaxServer* found = nv::fax::FindFaxServer(servers, s.Address);
    if (found == nullptr || found > &s || found->Address != s.Address) __builtin_trap();
    if (!s.Spool.empty() && (s.Spool.front() != '/' || s.Spool.back() != '/')) __builtin_trap();
    for (std::size_t j = 0; j < i; ++j)
      if (nv::SameText(servers[j].Name, s.Name)) __builtin_trap();
  }
  return 0;
}
