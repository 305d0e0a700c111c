#pragma once
// An Internet message as the mail program sends it: headers in UTF-8 encoded words where
// they are not plain ASCII, a text part and the attachments as base64 MIME parts.
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/SysUtils.h"

namespace nv::mail {

NV_DECLARE_EXCEPTION(EMailError, Exception);

// A mailbox as "Name <a@b.c>" or "a@b.c" is written; Name in UTF-8.
struct TMailbox {
  std::string Name;
  std::string Address;
};

// The mailboxes of an address list as Outlook users type them: separated by ";" or ",".
// Raises EMailError naming the piece that is no address.
std::vector<TMailbox> ParseMailboxes(std::string_view utf8List);

struct TMailAttachment {
  std::string FileName;  // UTF-8, without folder
  std::string Bytes;
};

struct TMailMessage {
  TMailbox From;
  std::vector<TMailbox> To;
  std::string Subject;  // UTF-8
  std::string Body;     // UTF-8
  std::vector<TMailAttachment> Attachments;
  std::time_t Date = 0;
};

// The text as it may stand in a header: unchanged when it is printable ASCII, else UTF-8
// encoded words of at most 75 characters, never splitting a character, folded onto
// continuation lines.
std::string EncodeHeaderText(std::string_view utf8);
std::string Base64(std::string_view bytes, std::size_t lineLength = 76);
// The complete message with CR LF line ends.
std::string BuildMessage(const TMailMessage& message);

}  // namespace nv::mail
