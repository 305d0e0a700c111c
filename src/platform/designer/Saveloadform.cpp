#include "platform/designer/Saveloadform.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>

#include "platform/os/FileUtils.h"
#include "platform/ui/Forms.h"

namespace nv {

namespace {

// ---- which lines to keep

// How a report is viewed and which printer takes it: settings of the session, not of the
// voucher's layout.
bool IsViewSetting(std::string_view name) {
  return SameText(name, "Zoom") || SameText(name.substr(0, 16), "PrinterSettings.");
}

// Outside the report only the numbering of user-added components counts: a reloaded layout
// must go on with fresh names.
bool IsLayoutSettingOutsideReport(std::string_view name) {
  return SameText(name, "MaxComponentNum");
}

bool IsReportClass(std::string_view className) {
  const TClassInfo* info = GetClass(className);
  return info && info->InheritsFrom("TQuickRep");
}

// Filters a block in place; false when nothing of it is worth keeping. Everything of the
// report and of components the layout creates defines the voucher; the form's own window,
// the designer's settings, data access and menus only hold the design session's state.
bool KeepNeeded(TFormObject& block, bool inReport, bool isRoot) {
  bool report = inReport || IsReportClass(block.ClassName);
  bool created = block.Kind == TFormObject::bkObject && !isRoot;
  bool keepAll = report || created;
  std::erase_if(block.Properties, [&](const TFormProperty& p) {
    return keepAll ? IsViewSetting(p.Name) : !IsLayoutSettingOutsideReport(p.Name);
  });
  std::erase_if(block.Children,
                [&](TFormObject& child) { return !KeepNeeded(child, report, false); });
  return isRoot || created || !block.Properties.empty() || !block.Children.empty();
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

// ---- the local layout file: one header line, then the layout text
//   NVLAYOUT 1 TfrmQCPR31Fmt 1234 0A1B2C3D

constexpr std::string_view kMagic = "NVLAYOUT";
constexpr std::string_view kVersion = "1";

std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

[[noreturn]] void Fail(std::string_view source, const std::string& message) {
  throw ELayoutFileError(source.empty() ? message : std::string(source) + ": " + message);
}

std::vector<std::string_view> SplitBlanks(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    parts.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return parts;
}

bool ParseLength(std::string_view text, size_t& value) {
  if (text.empty() || text.size() > 10) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<size_t>(c - '0');
  }
  return true;
}

bool ParseCheckSum(std::string_view text, std::uint32_t& value) {
  if (text.size() != 8) return false;
  value = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return false;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return true;
}

// The layout of a file's content, checked against its header before anything is parsed.
TFormObject ParseLayoutFile(std::string_view content, std::string_view className,
                            std::string_view source) {
  size_t eol = content.find('\n');
  if (eol == std::string_view::npos) Fail(source, "not a layout file");
  std::string_view header = content.substr(0, eol);
  if (!header.empty() && header.back() == '\r') header.remove_suffix(1);
  std::vector<std::string_view> fields = SplitBlanks(header);
  if (fields[0] != kMagic) Fail(source, "not a layout file");
  if (fields.size() > 1 && fields[1] != kVersion)
    Fail(source, "layout file version " + std::string(fields[1]) + " is not supported");
  size_t length = 0;
  std::uint32_t checkSum = 0;
  if (fields.size() != 5 || !ParseLength(fields[3], length) || !ParseCheckSum(fields[4], checkSum))
    Fail(source, "the header of the layout file is damaged");
  if (!SameText(fields[2], className))
    Fail(source, "the layout is for " + std::string(fields[2]) + ", not " + std::string(className));
  std::string_view text = content.substr(eol + 1);
  if (text.size() != length)
    Fail(source, "the layout is damaged: " + std::to_string(text.size()) + " bytes instead of " +
                     std::to_string(length));
  if (Crc32(text) != checkSum) Fail(source, "the layout is damaged: its check sum differs");
  // the header's line break first, so that positions in messages are lines of the file
  return ParseFormText("\n" + std::string(text), source);
}

// Components the layout creates that the live form has already (read from another stored
// layout before) are taken as they are instead of being created twice.
void AdoptExisting(const TComponent& form, TFormObject& block, std::string_view source) {
  for (TFormObject& child : block.Children) {
    if (child.Kind == TFormObject::bkObject && !child.Name.empty())
      if (TComponent* existing = form.FindComponent(child.Name)) {
        if (!existing->InheritsFrom(child.ClassName))
          Fail(source, "line " + std::to_string(child.Line) + ", column " +
                           std::to_string(child.Column) + ": component " + child.Name + " is a " +
                           existing->ClassName() + ", not a " + child.ClassName);
        child.Kind = TFormObject::bkInherited;
      }
    AdoptExisting(form, child, source);
  }
}

// A scratch instance goes the way its class wants: a form raises OnDestroy while whole.
struct TScratchDeleter {
  void operator()(TComponent* component) const {
    if (auto* form = dynamic_cast<TForm*>(component))
      form->Free();
    else
      delete component;
  }
};
using TScratch = std::unique_ptr<TComponent, TScratchDeleter>;

TScratch FreshInstance(const TComponent& form) {
  return TScratch(form.ClassInfo().CreateComponent(nullptr));
}

}  // namespace

std::vector<std::string> GetMyNeedProp(const TStrings& lines) {
  TFormObject layout = ParseFormText(lines.Text());
  KeepNeeded(layout, false, true);
  return SplitLines(FormObjectToText(layout));
}

std::string LayoutDifference(const TComponent& form) {
  TScratch fresh = FreshInstance(form);
  return WriteComponentText(form, fresh.get());
}

std::string LayoutFileContent(std::string_view className, std::string_view layoutText) {
  return std::string(kMagic) + " " + std::string(kVersion) + " " + std::string(className) + " " +
         std::to_string(layoutText.size()) + " " + IntToHex(Crc32(layoutText), 8) + "\r\n" +
         std::string(layoutText);
}

void SaveMyFormToFile(const TComponent& form, const std::string& fileName) {
  // what the central store would keep: references to the option form's connection and the
  // design session's state could not be read back by another run
  TFormObject layout = ParseFormText(LayoutDifference(form));
  KeepNeeded(layout, false, true);
  std::string content = LayoutFileContent(form.ClassName(), FormObjectToText(layout));
  std::string path = NativePath(fileName);
  std::string temp = path + ".tmp";
  std::ofstream out(temp, std::ios::binary | std::ios::trunc);
  if (!out) throw EFOpenError("Cannot create file \"" + fileName + "\"");
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  // a file that could not be written whole never replaces the one there
  if (!out || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    throw EFOpenError("Cannot write file \"" + fileName + "\"");
  }
}

void LoadMyFormFromText(TComponent& form, std::string_view content, std::string_view sourceName) {
  TFormObject layout = ParseLayoutFile(content, form.ClassName(), sourceName);
  {
    // what does not fit the class fails here, before the live form changes
    TScratch fresh = FreshInstance(form);
    ReadComponentObject(*fresh, layout, sourceName);
  }
  AdoptExisting(form, layout, sourceName);
  ReadComponentObject(form, layout, sourceName);
}

void LoadMyFormFromFile(TComponent& form, const std::string& fileName) {
  std::string content;
  if (!ReadWholeFile(fileName, content))
    throw EFOpenError("Cannot open layout file \"" + fileName + "\"");
  LoadMyFormFromText(form, content, fileName);
}

}  // namespace nv
