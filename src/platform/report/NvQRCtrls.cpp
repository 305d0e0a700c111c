/*
 * Two report printables. TNVQRDBText prints a data field like its base, but it turns an absent
 * column into an empty text. When it has code items, it swaps a value for the text of its item.
 * Its TextType setter and Loaded raise OnTextTypeChange so the layout can rebind its print
 * handler. TNvQRDBBarcode works in two steps each print. Prepare reads the text (DataField through
 * the data source or the report's data set, else Text), replaces bytes the kind rejects through
 * OnInvalidChar, and encodes with zint only when that text changed. Print then scales the cached
 * unit-square bars into its box and draws the text above or below them.
 */
#include "platform/report/NvQRCtrls.h"

#include <zint.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/data/DB.h"
#include "platform/report/VRSQLBuilder.h"

namespace nv {

NV_PUBLISH(TNVQRDBText) {
  b.Prop("Items", &TNVQRDBText::Items, &TNVQRDBText::SetItems);
  b.Prop("TextType", &TNVQRDBText::TextType, &TNVQRDBText::SetTextType).Default(0);
  b.Prop("ValueMap", &TNVQRDBText::ValueMap, &TNVQRDBText::ValueMap);
  b.Prop("OnTextTypeChange", &TNVQRDBText::OnTextTypeChange, &TNVQRDBText::OnTextTypeChange);
}

TNVQRDBText::TNVQRDBText(TComponent* owner) : TQRDBText(owner) {}

void TNVQRDBText::SetTextType(int v) {
  // Setting the current type again raises nothing, so the layout rebinds only on a real change.
  if (v == textType_) return;
  textType_ = v;
  OnTextTypeChange(this);
}

void TNVQRDBText::Loaded() {
  TQRDBText::Loaded();
  // Type 0 is plain text and needs no handler. Any other type raises the event once the stored
  // properties are read, so the handler matches the loaded type.
  if (textType_ != 0) OnTextTypeChange(this);
}

std::string TNVQRDBText::PrintText(TQRPrintContext& context) {
  // A stored layout may name a column its report's statement does not fetch (or no longer
  // fetches); the voucher still prints, with the field empty.
  TDataSet* data = DataSet() != nullptr ? DataSet() : context.Report.DataSet();
  // Only a data set that lacks the field gives an empty text. With no data set at all, the base
  // PrintText runs and reports it.
  if (data != nullptr && FindDataField(*data) == nullptr) return {};
  std::string value = TQRDBText::PrintText(context);
  if (items_->Count() == 0) return value;
  // Items are name=value pairs looked up by the trimmed value. With an item 1=Cash, a value "1 "
  // prints Cash, and a value with no item prints unchanged.
  int index = items_->IndexOfName(Trim(value));
  return index < 0 ? value : items_->ValueFromIndex(index);
}

// ---------------------------------------------------------------------------------------

namespace {

bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

// Per kind: the zint symbology to encode with, and the test for the bytes that kind takes.
struct TKindInfo {
  int Symbology;
  bool (*Accepts)(unsigned char);
};

bool Code39Char(unsigned char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || std::strchr(" -.$/+%", c) != nullptr;
}
bool Ascii(unsigned char c) {
  return c < 128;
}
bool Code128AChar(unsigned char c) {
  return c < 96;
}
bool Code128BChar(unsigned char c) {
  return c >= 32 && c < 128;
}
bool Code11Char(unsigned char c) {
  return IsDigit(c) || c == '-';
}
bool CodabarChar(unsigned char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'D') || std::strchr("-$:/.+", c) != nullptr;
}
bool HexChar(unsigned char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F');
}
bool AnyByte(unsigned char) {
  return true;
}

// Ordered as TNvBarcodeKind.
const TKindInfo kKinds[] = {
    {BARCODE_CODE39, Code39Char},    {BARCODE_EXCODE39, Ascii},
    {BARCODE_CODE93, Ascii},         {BARCODE_CODE128, Ascii},
    {BARCODE_CODE128, Code128AChar}, {BARCODE_CODE128B, Code128BChar},
    {BARCODE_CODE11, Code11Char},    {BARCODE_C25INTER, IsDigit},
    {BARCODE_C25IND, IsDigit},       {BARCODE_C25STANDARD, IsDigit},
    {BARCODE_CODABAR, CodabarChar},  {BARCODE_EANX, IsDigit},
    {BARCODE_EANX, IsDigit},         {BARCODE_UPCA, IsDigit},
    {BARCODE_UPCE, IsDigit},         {BARCODE_MSI_PLESSEY, IsDigit},
    {BARCODE_POSTNET, IsDigit},      {BARCODE_PLESSEY, HexChar},
    {BARCODE_TELEPEN, Ascii},        {BARCODE_PDF417, AnyByte},
    {BARCODE_DATAMATRIX, AnyByte},   {BARCODE_QRCODE, AnyByte},
    {BARCODE_CODE128, IsDigit},
};

struct TSymbolDeleter {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

}  // namespace

bool BarcodeAccepts(TNvBarcodeKind kind, unsigned char c) {
  // The kind is an index into kKinds, so the table's order must follow the enum's ordinals.
  return kKinds[kind].Accepts(c);
}

NV_PUBLISH(TNvQRDBBarcode) {
  b.Prop("AutoWidth", &TNvQRDBBarcode::AutoWidth, &TNvQRDBBarcode::AutoWidth).Default(false);
  b.Prop("BarcodeKind", &TNvQRDBBarcode::BarcodeKind, &TNvQRDBBarcode::BarcodeKind)
      .Default(bkCode128);
  b.Prop("DataField", &TNvQRDBBarcode::DataField, &TNvQRDBBarcode::DataField);
  b.Prop("DataSource", &TNvQRDBBarcode::DataSource, &TNvQRDBBarcode::SetDataSource);
  b.Prop("ShowText", &TNvQRDBBarcode::ShowText, &TNvQRDBBarcode::ShowText).Default(true);
  b.Prop("Text", &TNvQRDBBarcode::Text, &TNvQRDBBarcode::Text);
  b.Prop("TextPosition", &TNvQRDBBarcode::TextPosition, &TNvQRDBBarcode::TextPosition).Default(5);
  b.Prop("OnInvalidChar", &TNvQRDBBarcode::OnInvalidChar, &TNvQRDBBarcode::OnInvalidChar);
}

TNvQRDBBarcode::TNvQRDBBarcode(TComponent* owner) : TQRPrintable(owner) {
  Height = 105;
}

void TNvQRDBBarcode::SetDataSource(TDataSource* v) {
  dataSource_ = v;
  // Registered so that Notification hears when the data source is freed and can drop the pointer.
  if (v) FreeNotification(v);
}

void TNvQRDBBarcode::Notification(TComponent* component, TOperation operation) {
  TQRPrintable::Notification(component, operation);
  if (operation == opRemove && component == dataSource_) dataSource_ = nullptr;
  // Any removed component may be one the field cache holds, so the cache forgets it too.
  if (operation == opRemove) fields_.Forget(component);
}

std::string TNvQRDBBarcode::EncodableText(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    // Each rejected byte asks OnInvalidChar for a replacement that starts empty, so a handler that
    // sets nothing drops the byte. For Code 11, "1#2" becomes "1-2" if the handler answers "-",
    // and "12" if it answers nothing.
    if (BarcodeAccepts(BarcodeKind, c)) {
      out += static_cast<char>(c);
      continue;
    }
    std::string replacement;
    OnInvalidChar(this, replacement);
    out += replacement;
  }
  return out;
}

std::string TNvQRDBBarcode::SourceText(TQRPrintContext& context) {
  // Without a data field the designer's Text prints. With one, a missing field is an error here,
  // unlike TNVQRDBText's empty text.
  if (DataField.empty()) return Text;
  TDataSet* data = dataSource_ ? dataSource_->DataSet() : context.Report.DataSet();
  TField* field = data ? fields_.Find(*data, DataField) : nullptr;
  if (!field) throw EQuickReportError(Name() + ": field '" + DataField + "' not found");
  return field->DisplayText();
}

// The symbol's bars as zint lays them out, in the unit square.
void TNvQRDBBarcode::Encode() {
  bars_.clear();
  error_.clear();
  // An empty text leaves neither bars nor an error, so nothing is drawn but the text line.
  if (encoded_.empty()) return;
  std::unique_ptr<zint_symbol, TSymbolDeleter> symbol(ZBarcode_Create());
  symbol->symbology = kKinds[BarcodeKind].Symbology;
  symbol->show_hrt = 0;  // the text is ours to draw, in the printable's font
  int rc = ZBarcode_Encode_and_Buffer_Vector(
      symbol.get(), reinterpret_cast<const unsigned char*>(encoded_.data()),
      static_cast<int>(encoded_.size()), 0);
  // An error code, or no vector output, keeps zint's message and no bars. Print then draws only
  // the text.
  if (rc >= ZINT_ERROR || !symbol->vector) {
    error_ = symbol->errtxt;
    return;
  }
  // Normalised to the bars' own extent, so quiet zones and guard extensions do not leave
  // the printable's box.
  const zint_vector* v = symbol->vector;
  // Bounding box over every rectangle. With none, right stays below left, the width goes negative,
  // and the check below leaves bars_ empty.
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
  for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
    left = std::min(left, r->x), top = std::min(top, r->y);
    right = std::max(right, r->x + r->width), bottom = std::max(bottom, r->y + r->height);
  }
  float w = right - left, h = bottom - top;
  if (w <= 0 || h <= 0) return;
  // Each bar becomes fractions of that box: with bars spanning x 10 to 110, a bar at x 60 of width
  // 2 becomes X 0.5 and Width 0.02.
  for (const zint_vector_rect* r = v->rectangles; r; r = r->next)
    bars_.push_back({(r->x - left) / w, (r->y - top) / h, r->width / w, r->height / h});
}

int TNvQRDBBarcode::Prepare(TQRPrintContext& context) {
  printed_ = SourceText(context);
  std::string encoded = EncodableText(printed_);
  // Encodes only when the encodable text changes. bars_ and error_ both empty means the last text
  // was empty or never encoded, so Encode runs again.
  if (encoded != encoded_ || (bars_.empty() && error_.empty())) {
    encoded_ = std::move(encoded);
    Encode();
  }
  return Height;
}

void TNvQRDBBarcode::Print(TQRPrintContext& context) {
  TQRPrintable::Print(context);
  TQRBox box = BoxAt(context.BandLeft, context.BandTop);
  TQRFontSpec font = FontSpecOf(*Font());
  int textHeight = ShowText ? TQRCanvas::LineHeight(font) : 0;
  bool above = TextPosition < 3;
  TQRBox bars = box;
  (above ? bars.Top : bars.Bottom) += above ? textHeight : -textHeight;
  double w = bars.Right - bars.Left;
  double h = bars.Bottom - bars.Top;
  for (const TNvBar& bar : bars_) {
    // Fractions scale into the remaining box and are truncated to whole twips, and each bar is
    // filled black.
    TQRBox r{bars.Left + static_cast<int>(bar.X * w), bars.Top + static_cast<int>(bar.Y * h),
             bars.Left + static_cast<int>((bar.X + bar.Width) * w),
             bars.Top + static_cast<int>((bar.Y + bar.Height) * h)};
    context.Canvas.FillRect(r, 0);
  }
  if (!ShowText || printed_.empty()) return;
  TQRBox line = box;
  if (above)
    line.Bottom = box.Top + textHeight;
  else
    line.Top = box.Bottom - textHeight;
  // TextPosition 0 to 2 is above and 3 to 5 is below. The remainder picks left, right or centre,
  // so the default 5 is centred below.
  int pos = TextPosition % 3;
  auto align = pos == 0   ? TQRTextAlign::Left
               : pos == 1 ? TQRTextAlign::Right
                          : TQRTextAlign::Center;
  context.Canvas.Text(line, font, printed_, align, true);
}

}  // namespace nv
