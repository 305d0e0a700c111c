#pragma once
// One message handed to the configured SMTP server through libcurl.
#include <string>
#include <vector>

#include "MailSettings.h"

namespace nv::mail {

// Raises EMailError with the server's or the connection's reason; every recipient must be
// accepted.
void SendMail(const TMailSettings& settings, const std::string& fromAddress,
              const std::vector<std::string>& toAddresses, const std::string& message);

}  // namespace nv::mail
