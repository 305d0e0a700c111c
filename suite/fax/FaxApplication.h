#pragma once
// The fax program's automation object, "DEVIDA.APP" (docs/mail-and-fax.md):
//   app.RefreshFaxServerInfo; n = app.FaxServerCount; app.GetFaxServerInfo(i, var name, var
//   address) job = app.SendFax; job.ConnectFaxServer(address); job.AddFaxFile(file)...;
//   job.SendFax(number, recipient, user, text); job.DisconnectFaxServer
// The servers come from the configuration file, read again by RefreshFaxServerInfo and by
// every ConnectFaxServer.
#include <string>

#include "platform/com/Dispatch.h"

namespace nv::fax {

inline constexpr const char* kFaxProgID = "DEVIDA.APP";
inline constexpr const char* kFaxConfigName = "NVFax.ini";

// A new application object (no reference taken yet) reading the given configuration file.
IDispatchObject* CreateFaxApplication(std::string configFile);

}  // namespace nv::fax
