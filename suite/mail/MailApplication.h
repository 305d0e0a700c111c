#pragma once
// The mail program's automation object, "Outlook.Application": the part of its object model the
// voucher module drives (docs/mail-and-fax.md):
//   ns = app.GetNamespace("MAPI"); item = ns.GetDefaultFolder(6).Items.Add
//   item.To = "a@b.c; d@e.f"; item.Subject = ...; item.Attachments.Add(file); item.Send
// Texts are in the system code page; Send delivers the item over SMTP at once.
#include <functional>

#include "MailSettings.h"
#include "platform/com/Dispatch.h"

namespace nv::mail {

inline constexpr const char* kMailProgID = "Outlook.Application";

// Read again for every Send, so a changed configuration takes effect without a restart.
using TMailSettingsSource = std::function<TMailSettings()>;

// The settings of the registered client installation's BatonC.ini.
TMailSettings ClientMailSettings();

// A new application object (no reference taken yet).
IDispatchObject* CreateMailApplication(TMailSettingsSource settings = ClientMailSettings);

}  // namespace nv::mail
