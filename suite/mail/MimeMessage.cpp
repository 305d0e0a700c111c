/*
 * Turns a TMailMessage into a complete Internet message with CR LF line ends. Header text that is
 * not plain ASCII becomes UTF-8 base64 encoded words, and the body and each attachment become
 * base64 MIME parts. BuildMessage assembles the headers through FormatMailbox, EncodeHeaderText,
 * FormatDate and MessageId, then adds the parts through NameParameters and AppendPart, and all of
 * these rely on Base64. ParseMailboxes is called on its own to turn a typed recipient list into
 * TMailbox values, and it raises EMailError at the first piece that is no address.
 */
#include "MimeMessage.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <random>

namespace nv::mail {

namespace {
// 45 bytes give exactly 60 base64 characters, and "=?UTF-8?B?" plus "?=" make the word 72
// characters long, under the 75-character limit for an encoded word.
constexpr std::size_t kEncodedWordBytes = 45;  // 60 base64 characters: a 72-character word
// Plain ASCII text longer than this is still split into encoded words, so it can be folded over
// several lines.
constexpr std::size_t kPlainHeaderLimit = 900;
constexpr const char* kCrLf = "\r\n";

bool IsPlainAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

std::string Trim(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// The address needs exactly one "@" with text before and after it, and no control, non-ASCII,
// blank or special character anywhere. So "a@b" passes, while "a@@b", "@b" and "a b@c" do not.
bool IsAddress(std::string_view address) {
  std::size_t at = address.find('@');
  if (at == 0 || at == std::string_view::npos || at + 1 == address.size() ||
      address.find('@', at + 1) != std::string_view::npos)
    return false;
  for (unsigned char c : address)
    if (c <= 0x20 || c >= 0x7F ||
        std::string_view("<>()[]\\,;:\"").find(char(c)) != std::string_view::npos)
      return false;
  return true;
}

TMailbox ParseMailbox(const std::string& piece) {
  TMailbox box;
  std::size_t open = piece.rfind('<');
  if (open != std::string::npos && piece.back() == '>') {
    box.Address = Trim(std::string_view(piece).substr(open + 1, piece.size() - open - 2));
    box.Name = Trim(std::string_view(piece).substr(0, open));
    if (box.Name.size() >= 2 && box.Name.front() == '"' && box.Name.back() == '"')
      box.Name = box.Name.substr(1, box.Name.size() - 2);
  } else {
    box.Address = piece;
  }
  if (!IsAddress(box.Address)) throw EMailError("\"" + piece + "\" is no e-mail address");
  return box;
}

std::string FormatMailbox(const TMailbox& box) {
  if (box.Name.empty()) return box.Address;
  // A name can only be written in quotes when it is printable ASCII with no quote or backslash.
  // Any other name goes through encoded words.
  bool quotable = IsPlainAscii(box.Name) && box.Name.find_first_of("\"\\") == std::string::npos;
  std::string name = quotable ? "\"" + box.Name + "\"" : EncodeHeaderText(box.Name);
  return name + " <" + box.Address + ">";
}

std::string FormatMailboxes(const std::vector<TMailbox>& boxes) {
  std::string out;
  // Each mailbox after the first goes on a folded continuation line after the comma.
  for (const TMailbox& box : boxes) out += (out.empty() ? "" : ",\r\n ") + FormatMailbox(box);
  return out;
}

// RFC 5322 date in local time; names are fixed English whatever the locale.
std::string FormatDate(std::time_t when) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm t{};
  localtime_r(&when, &t);
  // tm_gmtoff is in seconds east of UTC. For example, -19800 seconds is -330 minutes, which gives
  // sign '-' and prints as "-0530".
  long offset = t.tm_gmtoff / 60;
  char sign = offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[t.tm_wday],
                t.tm_mday, kMonths[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec, sign,
                offset / 60, offset % 60);
  return text;
}

std::string RandomHex(int digits) {
  static const char* const kHex = "0123456789abcdef";
  std::random_device device;
  std::string out;
  // Each hex digit comes from one random_device draw taken modulo 16.
  for (int i = 0; i < digits; ++i) out.push_back(kHex[device() % 16]);
  return out;
}

std::string MessageId(const TMailMessage& m) {
  static std::atomic<unsigned> counter{0};
  // The domain is the text after the first "@" of the sender address. The date, process id,
  // process-wide counter and random digits keep the ids of messages built by one process in the
  // same second apart.
  std::string domain = m.From.Address.substr(m.From.Address.find('@') + 1);
  return "<" + std::to_string(m.Date) + "." + std::to_string(::getpid()) + "." +
         std::to_string(++counter) + "." + RandomHex(8) + "@" + domain + ">";
}

std::string ContentTypeOf(const std::string& fileName) {
  static const struct {
    const char* extension;
    const char* type;
  } kTypes[] = {{".gif", "image/gif"},   {".jpg", "image/jpeg"},      {".jpeg", "image/jpeg"},
                {".bmp", "image/bmp"},   {".png", "image/png"},       {".tif", "image/tiff"},
                {".tiff", "image/tiff"}, {".pdf", "application/pdf"}, {".txt", "text/plain"}};
  std::size_t dot = fileName.rfind('.');
  // Only the text from the last dot counts, compared in lower case. So "Scan.PDF" maps to
  // application/pdf, and a name without a known extension maps to application/octet-stream.
  std::string extension = dot == std::string::npos ? "" : LowerCase(fileName.substr(dot));
  for (const auto& t : kTypes)
    if (extension == t.extension) return t.type;
  return "application/octet-stream";
}

// RFC 2231 for the file name, with an encoded word beside it for readers that only know that.
std::string NameParameters(const std::string& fileName, std::string& disposition) {
  // A plain name takes the quoted form in both headers. The Content-Disposition parameter is
  // filled through the out parameter, and the Content-Type parameter is returned.
  if (IsPlainAscii(fileName) && fileName.find_first_of("\"\\") == std::string::npos) {
    disposition = "; filename=\"" + fileName + "\"";
    return "; name=\"" + fileName + "\"";
  }
  std::string percent;
  for (unsigned char c : fileName) {
    // Attribute characters stay as they are. Every other byte, including each byte of a UTF-8
    // sequence, becomes %XX, so "ä" (bytes C3 A4) becomes "%C3%A4".
    if (std::isalnum(c) ||
        std::string_view("!#$&+-.^_`|~").find(char(c)) != std::string_view::npos) {
      percent.push_back(char(c));
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      percent += hex;
    }
  }
  disposition = ";\r\n filename*=UTF-8''" + percent;
  return ";\r\n name=\"" + EncodeHeaderText(fileName) + "\"";
}

void AppendPart(std::string& out, const std::string& boundary, const std::string& headers,
                std::string_view bytes) {
  // Every part is base64, so its content cannot contain a line that starts with the boundary.
  out += "--" + boundary + kCrLf + headers + "Content-Transfer-Encoding: base64\r\n\r\n";
  out += Base64(bytes);
}
}  // namespace

std::vector<TMailbox> ParseMailboxes(std::string_view utf8List) {
  std::vector<TMailbox> boxes;
  std::size_t start = 0;
  // The "<=" test runs the loop once more after a trailing separator, so an empty last piece is
  // seen and skipped. Empty pieces between ";;" are skipped the same way.
  while (start <= utf8List.size()) {
    std::size_t end = utf8List.find_first_of(";,", start);
    if (end == std::string_view::npos) end = utf8List.size();
    std::string piece = Trim(utf8List.substr(start, end - start));
    if (!piece.empty()) boxes.push_back(ParseMailbox(piece));
    start = end + 1;
  }
  return boxes;
}

std::string Base64(std::string_view bytes, std::size_t lineLength) {
  static const char* const kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t column = 0;
  // Each pass packs up to three bytes into 24 bits and writes four characters, padding a missing
  // second or third byte with "=". For example, the two bytes "ab" give "YWI=".
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned v = unsigned(static_cast<unsigned char>(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    char quad[4] = {kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63],
                    i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=',
                    i + 2 < bytes.size() ? kAlphabet[v & 63] : '='};
    out.append(quad, 4);
    column += 4;
    // Line length is counted in output characters, so with 76 a CR LF follows every 19 groups. A
    // length of 0 gives one unbroken line, which encoded words need.
    if (lineLength > 0 && column >= lineLength) {
      out += kCrLf;
      column = 0;
    }
  }
  // The last, shorter line also ends in CR LF, so the encoded text always ends at a line end.
  if (lineLength > 0 && column > 0) out += kCrLf;
  return out;
}

std::string EncodeHeaderText(std::string_view utf8) {
  // Text containing "=?" is encoded even when it is ASCII, so a reader cannot take it for an
  // encoded word.
  if (IsPlainAscii(utf8) && utf8.find("=?") == std::string_view::npos &&
      utf8.size() <= kPlainHeaderLimit)
    return std::string(utf8);
  std::string out;
  std::size_t start = 0;
  while (start < utf8.size()) {
    std::size_t end = std::min(start + kEncodedWordBytes, utf8.size());
    // This steps back over UTF-8 continuation bytes (10xxxxxx) so no cut falls inside a character.
    // The end > start + 1 guard keeps at least one byte per word, so start always advances.
    while (end > start + 1 && end < utf8.size() &&
           (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
      --end;
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + Base64(utf8.substr(start, end - start), 0) + "?=";
    start = end;
  }
  return out;
}

std::string BuildMessage(const TMailMessage& m) {
  std::string out = "From: " + FormatMailbox(m.From) + kCrLf + "To: " + FormatMailboxes(m.To) +
                    kCrLf + "Subject: " + EncodeHeaderText(m.Subject) + kCrLf +
                    "Date: " + FormatDate(m.Date) + kCrLf + "Message-ID: " + MessageId(m) + kCrLf +
                    "MIME-Version: 1.0\r\n";
  const std::string textHeaders = "Content-Type: text/plain; charset=UTF-8\r\n";
  if (m.Attachments.empty()) {
    // Without attachments the message is a single text part. Its body is still base64, so any byte
    // or line length in the text is carried.
    return out + textHeaders + "Content-Transfer-Encoding: base64\r\n\r\n" + Base64(m.Body);
  }
  // Base64 never holds "=_", so the boundary cannot occur inside a part.
  std::string boundary = "=_NVMail_" + RandomHex(16);
  // MIME readers ignore this preamble. The text body is always the first part, and the attachments
  // follow in their vector order.
  out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  out += "This is a multi-part message in MIME format.\r\n";
  AppendPart(out, boundary, textHeaders, m.Body);
  for (const TMailAttachment& a : m.Attachments) {
    std::string disposition;
    std::string type = "Content-Type: " + ContentTypeOf(a.FileName) +
                       NameParameters(a.FileName, disposition) + kCrLf;
    AppendPart(out, boundary, type + "Content-Disposition: attachment" + disposition + kCrLf,
               a.Bytes);
  }
  // The delimiter with the trailing "--" closes the multipart body.
  return out + "--" + boundary + "--\r\n";
}

}  // namespace nv::mail
