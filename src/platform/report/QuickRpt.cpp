/*
 * Implements the report's settings objects, pictures, bands, printables and TQuickRep's
 * generation. Prepare resets the paginator and starts the printer object's generation, and
 * Generate then runs either voucher pages or the record flow. Every band goes through PrintBand,
 * which lets the paginator decide where it goes, measures it with Prepare and draws it with Render
 * onto canvas_, the printer object's pages. Designs are in layout pixels and the paper in
 * millimetres; both become twips before placement. Bands, printables, data sets and the report
 * hold raw pointers to one another and clear them in Notification when a component is removed.
 */
#include "platform/report/QuickRpt.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/data/DB.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Page.h"
#include "platform/report/NvQRCtrls.h"
#include "platform/report/QRCtrls.h"
#include "platform/report/QRPreview.h"
#include "platform/report/VRSQLBuilder.h"

namespace nv {

namespace {

// Removes every occurrence of item, compared by address, from the list.
template <class T>
void Unlink(std::vector<T*>& list, const void* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Band and printable geometry is in layout pixels; each pixel is kTwipsPerLayoutPx twips.
int PxToTwips(int px) {
  return px * kTwipsPerLayoutPx;
}

}  // namespace

int MillimetresToTwips(double mm) {
  // 1440 twips an inch over 25.4 mm an inch, rounded: 210 mm gives 11905.5, so 11906.
  return static_cast<int>(std::lround(mm * 1440.0 / 25.4));
}

std::int32_t PageColorOf(TColor color, std::int32_t systemFallback) {
  // Negative colour values are replaced by the fallback; every other value passes through
  // unchanged.
  return color < 0 ? systemFallback : static_cast<std::int32_t>(color);
}

TField* TQRFieldLookup::Find(TDataSet& data, std::string_view name) {
  // A cached entry is used only while its field still belongs to the data set and still has the
  // name it had when cached, so a renamed or reassigned field is looked up again.
  for (const TEntry& e : entries_)
    if (e.Data == &data && e.Name == name && e.Field->DataSet() == &data &&
        e.Field->FieldName() == e.FieldName)
      return e.Field;
  // A stale entry for the same data set and name is dropped before the fresh lookup, so there is
  // at most one entry per pair.
  std::erase_if(entries_, [&](const TEntry& e) { return e.Data == &data && e.Name == name; });
  TField* field = data.FindField(name);
  // A name the data set lacks is not cached and is searched for again on the next call. A found
  // field is watched, so Forget can drop it when it is removed.
  if (field) {
    entries_.push_back({&data, std::string(name), field->FieldName(), field});
    holder_.FreeNotification(field);
  }
  return field;
}

void TQRFieldLookup::Forget(const TComponent* component) {
  // Drops every entry that refers to the removed field.
  std::erase_if(entries_, [&](const TEntry& e) { return e.Field == component; });
}

TQRFontSpec FontSpecOf(const TFont& font) {
  TQRFontSpec fontSpec;
  fontSpec.Name = font.Name();
  fontSpec.Size = font.Size();
  auto style = font.Style();
  // Style bits are bold 1, italic 2, underline 4 and strike-out 8, combined; bold italic gives 3.
  fontSpec.Style = static_cast<std::uint8_t>(
      (style.Contains(fsBold) ? 1 : 0) | (style.Contains(fsItalic) ? 2 : 0) |
      (style.Contains(fsUnderline) ? 4 : 0) | (style.Contains(fsStrikeOut) ? 8 : 0));
  // A negative font colour falls back to 0.
  fontSpec.Color = PageColorOf(font.Color(), 0);
  fontSpec.Charset = font.Charset();
  return fontSpec;
}

// ---------------------------------------------------------------------------------------

NV_PUBLISH(TQRFrame) {
  b.Prop("Color", &TQRFrame::Color, &TQRFrame::Color).Default(clBlack);
  b.Prop("DrawBottom", &TQRFrame::DrawBottom, &TQRFrame::DrawBottom).Default(false);
  b.Prop("DrawLeft", &TQRFrame::DrawLeft, &TQRFrame::DrawLeft).Default(false);
  b.Prop("DrawRight", &TQRFrame::DrawRight, &TQRFrame::DrawRight).Default(false);
  b.Prop("DrawTop", &TQRFrame::DrawTop, &TQRFrame::DrawTop).Default(false);
  b.Prop("Width", &TQRFrame::Width, &TQRFrame::Width).Default(1);
}

void TQRFrame::Assign(const TPersistent& source) {
  // Any other kind of source goes to TPersistent::Assign.
  if (auto* f = dynamic_cast<const TQRFrame*>(&source)) {
    DrawTop = f->DrawTop;
    DrawBottom = f->DrawBottom;
    DrawLeft = f->DrawLeft;
    DrawRight = f->DrawRight;
    Color = f->Color;
    Width = f->Width;
    return;
  }
  TPersistent::Assign(source);
}

void TQRFrame::Draw(TQRCanvas& canvas, const TQRBox& box) const {
  std::int32_t color = PageColorOf(Color, 0);
  // The frame width is in layout pixels and is drawn in twips, like the box.
  int width = PxToTwips(Width);
  // Each side is drawn on the box edge itself, so the corners of adjacent sides overlap.
  if (DrawTop) canvas.Line(box.Left, box.Top, box.Right, box.Top, color, width);
  if (DrawBottom) canvas.Line(box.Left, box.Bottom, box.Right, box.Bottom, color, width);
  if (DrawLeft) canvas.Line(box.Left, box.Top, box.Left, box.Bottom, color, width);
  if (DrawRight) canvas.Line(box.Right, box.Top, box.Right, box.Bottom, color, width);
}

namespace {

struct TPaperInfo {
  const char* Name;
  double Width;  // millimetres, portrait; 0 keeps the page's figures
  double Length;
};

// Ordered as TQRPaperSize.
constexpr TPaperInfo kPapers[] = {
    {"Default", 0, 0},
    {"Letter", 215.9, 279.4},
    {"LetterSmall", 215.9, 279.4},
    {"Tabloid", 279.4, 431.8},
    {"Ledger", 431.8, 279.4},
    {"Legal", 215.9, 355.6},
    {"Statement", 139.7, 215.9},
    {"Executive", 184.15, 266.7},
    {"A3", 297, 420},
    {"A4", 210, 297},
    {"A4Small", 210, 297},
    {"A5", 148, 210},
    {"B4", 250, 354},
    {"B5", 182, 257},
    {"Folio", 215.9, 330.2},
    {"Quarto", 215, 275},
    {"qr10X14", 254, 355.6},
    {"qr11X17", 279.4, 431.8},
    {"Note", 215.9, 279.4},
    {"Env9", 98.425, 225.425},
    {"Env10", 104.775, 241.3},
    {"Env11", 114.3, 263.525},
    {"Env12", 120.65, 279.4},
    {"Env14", 127, 292.1},
    {"CSheet", 431.8, 558.8},
    {"DSheet", 558.8, 863.6},
    {"ESheet", 863.6, 1117.6},
    {"Custom", 0, 0},
};

}  // namespace

const std::vector<std::string>& PaperSizeNames() {
  // Built once in kPapers order, so a name's index is its TQRPaperSize.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const TPaperInfo& p : kPapers) out.emplace_back(p.Name);
    return out;
  }();
  return names;
}

const std::vector<std::string>& UnitNames() {
  static const std::vector<std::string> names{"MM", "Inches", "Pixels", "Characters", "Native"};
  return names;
}

NV_PUBLISH(TQRPage) {
  b.Prop("BottomMargin", &TQRPage::BottomMargin, &TQRPage::BottomMargin);
  b.Prop("ColumnSpace", &TQRPage::ColumnSpace, &TQRPage::ColumnSpace).Default(0.0);
  b.Prop("Columns", &TQRPage::Columns, &TQRPage::Columns).Default(1);
  b.Prop("LeftMargin", &TQRPage::LeftMargin, &TQRPage::LeftMargin);
  b.Prop("Orientation", &TQRPage::Orientation, &TQRPage::Orientation).Default(poPortrait);
  b.Prop("PaperLength", &TQRPage::PaperLength, &TQRPage::PaperLength);
  b.Prop("PaperSize", &TQRPage::PaperSize, &TQRPage::SetPaperSize).Default(qr::Letter);
  b.Prop("PaperWidth", &TQRPage::PaperWidth, &TQRPage::PaperWidth);
  b.Prop("RightMargin", &TQRPage::RightMargin, &TQRPage::RightMargin);
  b.Prop("TopMargin", &TQRPage::TopMargin, &TQRPage::TopMargin);
  b.Prop("Units", &TQRPage::Units, &TQRPage::Units).Default(qr::MM);
}

void TQRPage::Assign(const TPersistent& source) {
  // paperSize_ is copied directly rather than through SetPaperSize, so the copied width and length
  // stand even for a named size.
  if (auto* p = dynamic_cast<const TQRPage*>(&source)) {
    PaperWidth = p->PaperWidth;
    PaperLength = p->PaperLength;
    Orientation = p->Orientation;
    LeftMargin = p->LeftMargin;
    RightMargin = p->RightMargin;
    TopMargin = p->TopMargin;
    BottomMargin = p->BottomMargin;
    ColumnSpace = p->ColumnSpace;
    Columns = p->Columns;
    Units = p->Units;
    paperSize_ = p->paperSize_;
    return;
  }
  TPersistent::Assign(source);
}

void TQRPage::SetPaperSize(TQRPaperSize size) {
  // A named size overwrites both figures in millimetres; Default and Custom, with width 0, leave
  // PaperWidth and PaperLength as they are.
  paperSize_ = size;
  const TPaperInfo& paper = kPapers[size];
  if (paper.Width > 0) PaperWidth = paper.Width, PaperLength = paper.Length;
}

double TQRPage::Value(int index) const {
  // Index order: 0 BottomMargin, 1 PaperLength, 2 LeftMargin, 3 PaperWidth, 4 RightMargin, 5
  // TopMargin, 6 ColumnSpace.
  const double mm[] = {BottomMargin, PaperLength, LeftMargin, PaperWidth,
                       RightMargin,  TopMargin,   ColumnSpace};
  if (index < 0 || index >= 7) return 0;
  // Example for 25.4 mm: MM gives 25.4, Inches 1, Pixels 96, Characters 10 and Native 254.
  switch (Units) {
    case qr::Inches:
      return mm[index] / 25.4;
    case qr::Pixels:
      return mm[index] / 25.4 * 96;
    case qr::Characters:  // a character cell of the default 10-pitch font
      return mm[index] / 2.54;
    case qr::Native:  // tenths of a millimetre, as printer drivers count
      return mm[index] * 10;
    default:
      return mm[index];
  }
}

NV_PUBLISH(TQRPrinterSettings) {
  b.Prop("Copies", &TQRPrinterSettings::Copies, &TQRPrinterSettings::Copies).Default(1);
  b.Prop("PrinterIndex", &TQRPrinterSettings::PrinterIndex, &TQRPrinterSettings::PrinterIndex)
      .Default(-1);
}

void TQRPrinterSettings::Assign(const TPersistent& source) {
  if (auto* p = dynamic_cast<const TQRPrinterSettings*>(&source)) {
    PrinterIndex = p->PrinterIndex;
    Copies = p->Copies;
    return;
  }
  TPersistent::Assign(source);
}

// ---------------------------------------------------------------------------------------

NV_PUBLISH(TQRPicture) {}

TQRPicture::TQRPicture() = default;
TQRPicture::~TQRPicture() = default;

namespace {

bool IsMetafileBytes(std::string_view b) {
  // A metafile is recognised by the fixed bytes tested at its start and at offset 40, which needs
  // at least 44 bytes; anything else goes to the bitmap loader.
  return b.size() >= 44 && b[0] == 1 && b[1] == 0 && b[2] == 0 && b[3] == 0 &&
         b.substr(40, 4) == " EMF";
}

}  // namespace

void TQRPicture::LoadFromBytes(std::string bytes) {
  // The bytes are kept even when they fail to decode, so DefineProperties writes them back
  // unchanged.
  bytes_ = std::move(bytes);
  error_.clear();
  image_.reset();
  // Empty bytes leave neither an image nor an error.
  if (bytes_.empty()) return;
  // Decoding failures derived from std::exception are kept in error_ instead of propagating; the
  // picture then has no image, so both its sizes are 0.
  try {
    if (IsMetafileBytes(bytes_)) {
      image_ = TPageImage::FromMetafile(TMetafile::FromBytes(bytes_), "background");
    } else {
      TBitmap bitmap;
      bitmap.LoadFromBytes(bytes_.data(), bytes_.size());
      image_ = TPageImage::FromBitmap(bitmap, "picture");
    }
  } catch (const std::exception& e) {
    error_ = e.what();  // kept as given, drawn as nothing
  }
}

void TQRPicture::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened throws. One that opens is read whole and decoded as bytes, so a
  // decode error does not throw.
  if (!in) throw EFOpenError("Cannot open picture file " + path);
  std::stringstream bytes;
  bytes << in.rdbuf();
  LoadFromBytes(bytes.str());
}

void TQRPicture::Clear() {
  LoadFromBytes({});
}

int TQRPicture::WidthTwips() const {
  if (!image_) return 0;
  // Metafile extents are in hundredths of a millimetre: 21000 becomes 210 mm, then twips.
  if (image_->IsMetafile()) return MmToTwips(image_->Metafile()->Width() / 100.0);
  // A bitmap is taken at one layout pixel per image pixel.
  return image_->Width() * kTwipsPerLayoutPx;
}

int TQRPicture::HeightTwips() const {
  if (!image_) return 0;
  if (image_->IsMetafile()) return MmToTwips(image_->Metafile()->Height() / 100.0);
  return image_->Height() * kTwipsPerLayoutPx;
}

void TQRPicture::Assign(const TPersistent& source) {
  if (auto* p = dynamic_cast<const TQRPicture*>(&source)) {
    bytes_ = p->bytes_;
    error_ = p->error_;
    image_ = p->image_;
    return;
  }
  TPersistent::Assign(source);
}

void TQRPicture::DefineProperties(TFiler& filer) {
  // Without an ancestor, Data is stored only when there are bytes; with one, only when they differ
  // from the ancestor's.
  bool differs = !bytes_.empty();
  if (auto* ancestor = dynamic_cast<const TQRPicture*>(filer.Ancestor()))
    differs = ancestor->bytes_ != bytes_;
  // Reading decodes the value through LoadFromBytes, which sets either the image or the error.
  filer.DefineProperty(
      "Data", [this](const TFormValue& v) { LoadFromBytes(v.Text); },
      [this] { return TFormValue::OfBinary(bytes_); }, differs);
}

int TQRPage::WidthTwips() const {
  // Landscape swaps the figures: A4 landscape is 297 mm wide, which is 16838 twips.
  return MillimetresToTwips(Orientation == poPortrait ? PaperWidth : PaperLength);
}

int TQRPage::HeightTwips() const {
  return MillimetresToTwips(Orientation == poPortrait ? PaperLength : PaperWidth);
}

int TQRPage::PrintableWidthTwips() const {
  return WidthTwips() - MillimetresToTwips(LeftMargin) - MillimetresToTwips(RightMargin);
}

// ---------------------------------------------------------------------------------------

NV_PUBLISH(TQRCustomBand) {
  b.Prop("BandType", &TQRCustomBand::BandType, &TQRCustomBand::SetBandType).Default(rbTitle);
  b.Prop("Color", &TQRCustomBand::Color, &TQRCustomBand::SetColor).Default(clWhite);
  b.Prop("Enabled", &TQRCustomBand::Enabled, &TQRCustomBand::SetEnabled).Default(true);
  b.Prop("Font", &TQRCustomBand::Font, &TQRCustomBand::SetFont);
  b.Prop("Frame", &TQRCustomBand::Frame, &TQRCustomBand::SetFrame);
  b.Prop("Height", &TQRCustomBand::Height, &TQRCustomBand::SetHeight);
  b.Prop("Hint", &TQRCustomBand::Hint, &TQRCustomBand::Hint);
  b.Prop("Transparent", &TQRCustomBand::Transparent, &TQRCustomBand::SetTransparent).Default(false);
  b.Prop("AfterPrint", &TQRCustomBand::AfterPrint, &TQRCustomBand::AfterPrint);
  b.Prop("BeforePrint", &TQRCustomBand::BeforePrint, &TQRCustomBand::BeforePrint);
}

NV_PUBLISH(TQRBand) {}

TQRCustomBand::TQRCustomBand(TComponent* owner) : TComponent(owner) {}

TQRCustomBand::~TQRCustomBand() {
  // Leaves the report's list and clears each printable's band pointer, so the printable's own
  // destructor does not call back into this band.
  if (report_) report_->RemoveBand(this);
  for (TQRPrintable* p : printables_) p->band_ = nullptr;
}

TComponent* TQRCustomBand::GetParentComponent() const {
  return report_;
}

void TQRCustomBand::SetParentComponent(TComponent* parent) {
  auto* report = dynamic_cast<TQuickRep*>(parent);
  // A parent that is not a report throws before anything changes; a null parent just leaves the
  // current report.
  if (parent && !report)
    throw EQuickReportError("A band's parent must be a report, not " + parent->Name());
  if (report_) report_->RemoveBand(this);
  if (report) report->AddBand(this);
}

void TQRCustomBand::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  // Clears every pointer to the removed component: the report, the child band and any printable
  // entry.
  if (component == report_) report_ = nullptr;
  if (component == childBand_) childBand_ = nullptr;
  Unlink(printables_, component);
}

void TQRCustomBand::AddPrintable(TQRPrintable* p) {
  printables_.push_back(p);
}
void TQRCustomBand::RemovePrintable(TQRPrintable* p) {
  Unlink(printables_, p);
}

// A band shows what starts within its height: a band of no height (a voucher layout without
// detail rows, an attach-detail band its rows used up) shows nothing.
bool TQRCustomBand::Shows(const TQRPrintable& p) const {
  return p.Enabled() && p.Top < std::max(0, height_);
}

int TQRCustomBand::Prepare(TQuickRep& report, TQRCanvas& canvas) {
  // Measuring needs no band position, so the context is at 0, 0.
  TQRPrintContext context{report, canvas, 0, 0};
  int own = std::max(0, height_);
  int needed = own;
  for (TQRPrintable* p : printables_) {
    if (!Shows(*p)) continue;
    int h = p->Prepare(context);
    if (h > p->Height) needed = std::max(needed, p->Top + h);  // only growth stretches the band
  }
  // extraHeight_ stays in layout pixels while preparedHeight_ is in twips. Example: a band 40 high
  // with a label at top 30, design height 15, that prepares 25 needs 55, so extraHeight_ becomes
  // 15 and 55 is returned in twips.
  extraHeight_ = needed - own;
  preparedHeight_ = PxToTwips(needed);
  return preparedHeight_;
}

void TQRCustomBand::Render(TQuickRep& report, TQRCanvas& canvas, int left, int top, int width) {
  // Uses preparedHeight_ from the last Prepare, so Prepare must run before Render.
  TQRBox box{left, top, left + width, top + preparedHeight_};
  if (!transparent_)
    canvas.Rectangle(box, PageColorOf(color_, 0xFFFFFF), 0, PageColorOf(color_, 0xFFFFFF));
  TQRPrintContext context{report, canvas, left, top};
  for (TQRPrintable* p : printables_)
    if (Shows(*p)) p->Print(context);
  if (frame_->AnyDrawn()) frame_->Draw(canvas, box);
}

NV_PUBLISH(TQRChildBand) {
  b.Prop("ParentBand", &TQRChildBand::ParentBand, &TQRChildBand::SetParentBand);
}

TQRChildBand::TQRChildBand(TComponent* owner) : TQRCustomBand(owner) {
  bandType_ = rbChild;
}

TQRChildBand::~TQRChildBand() {
  // Releases the parent's child link if it points to this band.
  SetParentBand(nullptr);
}

void TQRChildBand::SetParentBand(TQRCustomBand* band) {
  if (band == parentBand_) return;
  // The old parent's link is cleared only while it still names this band.
  if (parentBand_ && parentBand_->childBand_ == this) parentBand_->childBand_ = nullptr;
  parentBand_ = band;
  if (band) {
    // A band has at most one child: a second child claiming it throws.
    if (band->childBand_ && band->childBand_ != this)
      throw EQuickReportError("Band " + band->Name() + " already has the child band " +
                              band->childBand_->Name());
    band->childBand_ = this;
    FreeNotification(band);
  }
}

void TQRChildBand::Notification(TComponent* component, TOperation operation) {
  TQRCustomBand::Notification(component, operation);
  if (operation == opRemove && component == parentBand_) parentBand_ = nullptr;
}

NV_PUBLISH(TQRGroup) {
  b.Prop("Expression", &TQRGroup::Expression, &TQRGroup::Expression);
  b.Prop("FooterBand", &TQRGroup::FooterBand, &TQRGroup::SetFooterBand);
  b.Prop("ReprintOnNewPage", &TQRGroup::ReprintOnNewPage, &TQRGroup::ReprintOnNewPage)
      .Default(false);
}

TQRGroup::TQRGroup(TComponent* owner) : TQRCustomBand(owner) {
  bandType_ = rbGroupHeader;
}

TQRGroup::~TQRGroup() = default;

void TQRGroup::SetFooterBand(TQRCustomBand* band) {
  footerBand_ = band;
  // Watched, so Notification can clear footerBand_ when the footer is removed.
  if (band) FreeNotification(band);
}

void TQRGroup::Notification(TComponent* component, TOperation operation) {
  TQRCustomBand::Notification(component, operation);
  if (operation == opRemove && component == footerBand_) footerBand_ = nullptr;
}

// ---------------------------------------------------------------------------------------

NV_PUBLISH(TQRPrintable) {
  b.Prop("Alignment", &TQRPrintable::Alignment, &TQRPrintable::Alignment)
      .Default(qr::taLeftJustify);
  b.Prop("AutoSize", &TQRPrintable::AutoSize, &TQRPrintable::AutoSize).Default(false);
  b.Prop("Color", &TQRPrintable::Color, &TQRPrintable::Color).Default(clWhite);
  b.Prop("Enabled", &TQRPrintable::Enabled, &TQRPrintable::SetEnabled).Default(true);
  b.Prop("Font", &TQRPrintable::Font, &TQRPrintable::SetFont);
  b.Prop("Frame", &TQRPrintable::Frame, &TQRPrintable::SetFrame);
  b.Prop("Height", &TQRPrintable::Height, &TQRPrintable::Height);
  b.Prop("Hint", &TQRPrintable::Hint, &TQRPrintable::Hint);
  b.Prop("Left", &TQRPrintable::Left, &TQRPrintable::Left);
  b.Prop("Top", &TQRPrintable::Top, &TQRPrintable::Top);
  b.Prop("Transparent", &TQRPrintable::Transparent, &TQRPrintable::Transparent).Default(true);
  b.Prop("Width", &TQRPrintable::Width, &TQRPrintable::Width);
}

TQRPrintable::TQRPrintable(TComponent* owner) : TComponent(owner) {}

TQRPrintable::~TQRPrintable() {
  // Leaves its band's list and stops the report's notifications about it.
  if (band_) band_->RemovePrintable(this);
  if (report_ != nullptr) report_->RemoveFreeNotification(this);
}

void TQRPrintable::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == report_) report_ = nullptr;
}

TComponent* TQRPrintable::GetParentComponent() const {
  // A printable sits on a band or on the report, never both; see SetParentComponent.
  if (band_ != nullptr) return band_;
  return report_;
}

void TQRPrintable::SetParentComponent(TComponent* parent) {
  auto* band = dynamic_cast<TQRCustomBand*>(parent);
  auto* report = dynamic_cast<TQuickRep*>(parent);
  // Only bands and reports are accepted; anything else throws before any link changes.
  if (parent && !band && !report)
    throw EQuickReportError("The parent of " + Name() + " must be a band, not " + parent->Name());
  if (report_ != nullptr) report_->RemoveFreeNotification(this);
  // On the report itself a printable belongs to no band and never prints: a layout parks
  // the components it keeps for the designer there.
  report_ = report;
  if (report_ != nullptr) report_->FreeNotification(this);
  // A band parent leaves report_ null and a report parent leaves band_ null, so a non-null parent
  // sets exactly one link.
  if (band_) band_->RemovePrintable(this);
  band_ = band;
  if (band) band->AddPrintable(this);
}

TQRBox TQRPrintable::BoxAt(int left, int top) const {
  // Left and Top are offsets in layout pixels from the band's corner, which is already in twips.
  int l = left + PxToTwips(Left);
  int t = top + PxToTwips(Top);
  return TQRBox{l, t, l + PxToTwips(Width), t + PxToTwips(Height)};
}

int TQRPrintable::Prepare(TQRPrintContext&) {
  // Plain printables never stretch, because they prepare their design height.
  return Height;
}

void TQRPrintable::Print(TQRPrintContext& context) {
  TQRBox box = BoxAt(context.BandLeft, context.BandTop);
  // A transparent printable draws only its frame.
  if (!Transparent) {
    std::int32_t c = PageColorOf(Color, 0xFFFFFF);
    context.Canvas.Rectangle(box, c, 0, c);
  }
  if (frame_->AnyDrawn()) frame_->Draw(context.Canvas, box);
}

// ---------------------------------------------------------------------------------------

NV_PUBLISH(TQuickRep) {
  b.Prop("Background", &TQuickRep::Background, &TQuickRep::SetBackground);
  b.Prop("DataSet", &TQuickRep::DataSet, &TQuickRep::SetDataSet);
  b.Prop("Font", &TQuickRep::Font, &TQuickRep::SetFont);
  b.Prop("Functions", &TQuickRep::Functions, &TQuickRep::SetFunctions);
  // By default the page header prints on the first page and the footer on the last.
  b.Prop("Options", &TQuickRep::Options, &TQuickRep::Options)
      .Default(TQROptions{FirstPageHeader, LastPageFooter});
  b.Prop("Page", &TQuickRep::Page, &TQuickRep::SetPage);
  b.Prop("PageAttachDetailBand", &TQuickRep::PageAttachDetailBand,
         &TQuickRep::SetPageAttachDetailBand);
  b.Prop("PageDetailBand", &TQuickRep::PageDetailBand, &TQuickRep::SetPageDetailBand);
  b.Prop("PageEndBand", &TQuickRep::PageEndBand, &TQuickRep::SetPageEndBand);
  b.Prop("PageStartBand", &TQuickRep::PageStartBand, &TQuickRep::SetPageStartBand);
  b.Prop("PageStyle", &TQuickRep::PageStyle, &TQuickRep::PageStyle).Default(qrNone);
  b.Prop("PrintBackground", &TQuickRep::PrintBackground, &TQuickRep::PrintBackground).Default(true);
  b.Prop("PrinterSettings", &TQuickRep::PrinterSettings, &TQuickRep::SetPrinterSettings);
  b.Prop("PrintIfEmpty", &TQuickRep::PrintIfEmpty, &TQuickRep::PrintIfEmpty).Default(true);
  b.Prop("ReportTitle", &TQuickRep::ReportTitle, &TQuickRep::ReportTitle);
  b.Prop("SnapToGrid", &TQuickRep::SnapToGrid, &TQuickRep::SnapToGrid).Default(true);
  b.Prop("Zoom", &TQuickRep::Zoom, &TQuickRep::SetZoom).Default(100);
  b.Prop("BeforePrint", &TQuickRep::BeforePrint, &TQuickRep::BeforePrint);
  b.Prop("OnPreview", &TQuickRep::OnPreview, &TQuickRep::OnPreview);
  b.Prop("OnStartPage", &TQuickRep::OnStartPage, &TQuickRep::OnStartPage);
}

// canvas_ is the printer object's page canvas, so what the bands draw lands in the sheets the
// printer keeps.
TQuickRep::TQuickRep(TComponent* owner)
    : TComponent(owner),
      functions_(std::make_unique<TStringList>()),
      printer_(std::make_unique<TQRPrinter>()),
      canvas_(printer_->Pages()) {}

TQuickRep::~TQuickRep() {
  // Clears each band's report pointer, so the bands' own destructors do not call RemoveBand on
  // this report.
  for (TQRCustomBand* band : bands_) band->report_ = nullptr;
}

void TQuickRep::SetZoom(int v) {
  // The preview clamps its zoom, but here a zoom out of range throws and the old value stays.
  if (v < 1 || v > 1000)
    throw EQuickReportError("Zoom " + std::to_string(v) + " is outside 1 to 1000");
  zoom_ = v;
}

void TQuickRep::SetFunctions(TStringList* v) {
  functions_->Assign(*v);
}

void TQuickRep::SetBandRef(TQRCustomBand*& ref, TQRCustomBand* band) {
  ref = band;
  // Watched, so Notification clears the reference when the band is removed.
  if (band) FreeNotification(band);
}

void TQuickRep::AddDataSet(TDataSet* v) {
  // Null and already listed data sets are ignored.
  if (v && std::find(dataSets_.begin(), dataSets_.end(), v) == dataSets_.end()) {
    dataSets_.push_back(v);
    v->FreeNotification(this);
  }
}

TDataSet* TQuickRep::FindDataSet(std::string_view name) const {
  // Names are compared without regard to case, and the main data set wins over the added ones.
  auto same = [&](const TDataSet* d) { return d && SameText(d->Name(), name); };
  if (same(dataSet_)) return dataSet_;
  for (TDataSet* d : dataSets_)
    if (same(d)) return d;
  return nullptr;
}

void TQuickRep::AddBand(TQRCustomBand* band) {
  // No duplicate check is made here; SetParentComponent removes the band from its old report
  // before adding it.
  band->report_ = this;
  bands_.push_back(band);
}

void TQuickRep::RemoveBand(TQRCustomBand* band) {
  Unlink(bands_, band);
  if (band->report_ == this) band->report_ = nullptr;
}

void TQuickRep::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  // Clears every reference to the removed component: cached fields, the band list, the four page
  // bands and the data sets.
  fields_.Forget(component);
  Unlink(bands_, component);
  for (TQRCustomBand** ref : {&pageStart_, &pageDetail_, &pageAttach_, &pageEnd_})
    if (*ref == component) *ref = nullptr;
  if (component == dataSet_) dataSet_ = nullptr;
  std::erase(dataSets_, component);
}

void TQuickRep::SetDataSet(TDataSet* v) {
  if (dataSet_ != nullptr) dataSet_->RemoveFreeNotification(this);
  dataSet_ = v;
  if (dataSet_ != nullptr) dataSet_->FreeNotification(this);
}

std::vector<TQRCustomBand*> TQuickRep::BandsOf(TQRBandType type) const {
  std::vector<TQRCustomBand*> out;
  for (TQRCustomBand* band : bands_)
    if (band->BandType() == type && band->Enabled()) out.push_back(band);
  return out;
}

int TQuickRep::FooterHeight() const {
  int h = 0;
  // Only design heights count, so a footer that stretches in EndPage runs past the reserved room.
  for (TQRCustomBand* band : BandsOf(rbPageFooter)) h += PxToTwips(std::max(0, band->Height()));
  return h;
}

TQRPaperLayout TQuickRep::PaperLayout() const {
  TQRPaperLayout paper;
  paper.SheetWidth = page_->WidthTwips();
  paper.SheetHeight = page_->HeightTwips();
  paper.LeftMargin = MillimetresToTwips(page_->LeftMargin);
  paper.RightMargin = MillimetresToTwips(page_->RightMargin);
  paper.TopMargin = MillimetresToTwips(page_->TopMargin);
  paper.BottomMargin = MillimetresToTwips(page_->BottomMargin);
  // At least one column, as the paginator divides the width by it.
  paper.Columns = std::max(1, page_->Columns);
  paper.ColumnSpace = MillimetresToTwips(page_->ColumnSpace);
  // Only half-page style splits each sheet into two pages.
  paper.HalfSheets = PageStyle == qrHalfPage;
  return paper;
}

// On voucher pages the page bands decide the breaks, so a band never breaks there; headers
// print on the page they head.
TQRBandFlow TQuickRep::FlowOf(const TQRCustomBand& band) const {
  // Page headers and column headers never break, so they always print where the page or column
  // starts.
  return {FlowsInColumns(band),
          !vouchers_ && band.BandType() != rbPageHeader && band.BandType() != rbColumnHeader};
}

// Title, page header and footer and summary span the page; the bands that print records, and
// their children, are a column wide. Voucher pages have one column.
bool TQuickRep::FlowsInColumns(const TQRCustomBand& band) const {
  if (page_->Columns <= 1 || vouchers_) return false;
  const TQRCustomBand* root = &band;
  // Follows ParentBand for up to 64 steps to the band the chain starts from. A child of a child of
  // a detail band flows in columns; a child without a parent does not.
  for (int depth = 0; root->BandType() == rbChild && depth < 64; ++depth) {
    const auto* child = dynamic_cast<const TQRChildBand*>(root);
    if (!child || !child->ParentBand()) return false;
    root = child->ParentBand();
  }
  switch (root->BandType()) {
    case rbDetail:
    case rbGroupHeader:
    case rbGroupFooter:
    case rbSubDetail:
    case rbColumnHeader:
      return true;
    default:
      return false;
  }
}

void TQuickRep::PrintColumnHeaders() {
  for (TQRCustomBand* band : BandsOf(rbColumnHeader)) PrintBand(*band);
}

void TQuickRep::PlaceBand(TQRCustomBand& band, const TQRPlacement& at) {
  // The placement's box gives the band's left, top and width in twips.
  band.Render(*this, canvas_, at.Box.Left, at.Box.Top, at.Box.Right - at.Box.Left);
}

void TQuickRep::BreakTo(TQRBreak where) {
  if (where == TQRBreak::Column) {
    // A column break reprints the column headers at the new column's top. A page break closes the
    // page with its footers and opens the next with its headers.
    paginator_.NextColumn();
    PrintColumnHeaders();
    return;
  }
  EndPage(false);
  StartPage();
}

void TQuickRep::DrawBackground() {
  const auto& image = background_->Image();
  // Nothing is drawn when PrintBackground is off or the picture has no image, either because it is
  // empty or because it failed to decode.
  if (!PrintBackground || !image) return;
  // In the bands' own coordinates: a caption at (x, y) of the picture stands where a
  // printable at (x, y) of a band at the top of the page would.
  int left = paginator_.AreaLeft();
  int top = paginator_.AreaTop();
  // Drawn at the picture's own size before any band of the page, so the bands paint over it.
  canvas_.Picture(
      TQRBox{left, top, left + background_->WidthTwips(), top + background_->HeightTwips()}, image);
}

// In half-page style a voucher page is one half of the sheet, upper then lower, each with
// the page's margins; otherwise it is the whole sheet.
void TQuickRep::StartPage() {
  // The canvas gets a new sheet only when the paginator begins one, so a lower half page draws on
  // the same sheet as the upper.
  if (paginator_.StartPage(FooterHeight()))
    canvas_.NewPage(page_->WidthTwips(), page_->HeightTwips());
  // Counted for every page, half pages included.
  printer_->VoucherPageStarted();
  DrawBackground();
  OnStartPage(this);
  int pageNumber = paginator_.PageNumber();
  // Page headers print from page 2 on, and on page 1 only with FirstPageHeader; the title prints
  // on page 1, below them.
  if (pageNumber > 1 || Options.Contains(FirstPageHeader))
    for (TQRCustomBand* band : BandsOf(rbPageHeader)) PrintBand(*band);
  if (pageNumber == 1)
    for (TQRCustomBand* band : BandsOf(rbTitle)) PrintBand(*band);
  // Below the page header and title the first column begins, headed by the column headers;
  // the page bands alone make a voucher page.
  paginator_.StartColumns();
  if (!vouchers_) PrintColumnHeaders();
  // From page 2 on, while records print, groups with ReprintOnNewPage are repeated; their children
  // follow through PrintBand.
  if (pageNumber > 1 && inRecords_)
    for (TQRGroup* group : groups_)
      if (group->ReprintOnNewPage) PrintBand(*group);
}

void TQuickRep::EndPage(bool last) {
  // The last page gets footers only with LastPageFooter. Each footer is measured with Prepare and
  // stacked below the detail area through PlaceFooter.
  if (!last || Options.Contains(LastPageFooter)) {
    for (TQRCustomBand* band : BandsOf(rbPageFooter)) {
      bool print = true;
      band->BeforePrint(band, print);
      // A footer refused by its before-print takes no room and is not drawn; its after-print still
      // runs.
      if (print) {
        PlaceBand(*band, paginator_.PlaceFooter(band->Prepare(*this, canvas_)));
      }
      band->AfterPrint(band, print);
    }
  }
  // Sheets are reported by the canvas's sheet count, so in half-page style the upper page of a
  // sheet reports nothing; the report comes when the lower page, or the last page, ends.
  if (paginator_.SheetDone(last)) printer_->SheetDone(canvas_.PageCount());
  bool cancel = printer_->CancelRequested();
  // OnProgress may set cancel. A request seen before or after the handler marks the generation
  // cancelled, which ends the record and voucher loops.
  if (OnProgress) OnProgress(paginator_.PageNumber(), cancel);
  if (cancel || printer_->CancelRequested()) cancelled_ = true;
}

// Before-print may refuse the band; where it goes, and whether a column or page ends first,
// is the paginator's.
bool TQuickRep::PrintBand(TQRCustomBand& band) {
  if (!band.Enabled()) return false;
  bool print = true;
  band.BeforePrint(&band, print);
  // extraHeight_ is cleared after before-print, so it shows only what this printing's Prepare
  // adds.
  band.extraHeight_ = 0;
  if (print) {
    // Place gets the design height for its first fit test, Prepare as the measure, and BreakTo to
    // close the column or page, so Prepare may run on the new page.
    TQRPlacement at = paginator_.Place(
        FlowOf(band), PxToTwips(band.Height()), [&] { return band.Prepare(*this, canvas_); },
        [this](TQRBreak where) { BreakTo(where); });
    PlaceBand(band, at);
  }
  // After-print runs whether or not the band printed, and is told which.
  band.AfterPrint(&band, print);
  // The child chain prints only under a printed parent, each child going through PrintBand again.
  if (print && band.ChildBand()) PrintBand(*band.ChildBand());
  return print;
}

void TQuickRep::PrintDetail() {
  for (TQRCustomBand* band : BandsOf(rbDetail)) PrintBand(*band);
}

std::vector<std::string> TQuickRep::GroupKeys() const {
  std::vector<std::string> keys;
  for (TQRGroup* group : groups_) {
    // Evaluated as text against the current record; an expression error is rethrown with the
    // group's name in front.
    try {
      keys.push_back(EvaluateExpression(group->Expression, ReportExprEnv(*this)).AsText());
    } catch (const EQRExprError& e) {
      throw EQRExprError(group->Name() + ": " + e.what());
    }
  }
  return keys;
}

namespace {
std::size_t FirstChange(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // Example: {"A","1"} and {"A","2"} first differ at index 1; lists that match up to the shorter
  // one's end give that shorter size.
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}
}  // namespace

// Group headers where a key changes; footers (innermost first) while the last record of
// the group is still current, so their fields show that group's values.
void TQuickRep::PrintRecords() {
  std::vector<std::string> keys;
  bool first = true;
  // Stops at the end of the data, or when a page end has marked the generation cancelled.
  for (dataSet_->First(); !dataSet_->Eof() && !cancelled_;) {
    std::vector<std::string> now = GroupKeys();
    // On the first record every group header prints; after that, only the headers from the
    // outermost changed key inward.
    for (std::size_t i = first ? 0 : FirstChange(keys, now); i < groups_.size(); ++i)
      PrintBand(*groups_[i]);
    keys = std::move(now);
    first = false;
    PrintDetail();
    dataSet_->Next();
    bool eof = dataSet_->Eof();
    // At the end of the data all footers close (level 0); otherwise the next record's keys decide
    // which levels close.
    std::size_t level = eof ? 0 : FirstChange(keys, GroupKeys());
    // When no key changed, the group goes on with the next record, which is already current.
    if (level >= groups_.size()) continue;
    // Steps back to the group's last record so its footers show that record; Next then returns to
    // the record the loop continues with. Example: with groups for country and city, keys FR/Paris
    // then FR/Lyon give level 1, so only the city footer prints and, on the next round, only the
    // city header.
    eof ? dataSet_->Last() : dataSet_->Prior();
    for (std::size_t i = groups_.size(); i-- > level;)
      if (TQRCustomBand* footer = groups_[i]->FooterBand()) PrintBand(*footer);
    dataSet_->Next();
  }
}

// ---------------------------------------------------------------------------------------
// Voucher pages: the page start band's group expression names the voucher.

std::string TQuickRep::PageKey() const {
  auto* group = dynamic_cast<TQRGroup*>(pageStart_);
  // Empty, and so the same for every row, when the page start band is not a group, has no
  // expression, or the data is at its end.
  if (!group || group->Expression.empty() || dataSet_->Eof()) return {};
  try {
    return EvaluateExpression(group->Expression, ReportExprEnv(*this)).AsText();
  } catch (const EQRExprError& e) {
    throw EQRExprError(group->Name() + ": " + e.what());
  }
}

void TQuickRep::PrintVoucherPages() {
  // Rows shrink the attach-detail band's height, so its design height is kept here and restored on
  // every page and at the end.
  attachHeight_ = pageAttach_ ? pageAttach_->Height() : 0;
  dataSet_->First();
  // Runs at least once, so an empty data set still gets one page.
  do {
    StartPage();
    if (pageAttach_) pageAttach_->SetHeight(attachHeight_);
    std::string key = PageKey();
    if (pageStart_) PrintBand(*pageStart_);
    bool voucherEnds = PrintVoucherRows(key);
    CloseVoucherPage(voucherEnds);
    // The summary prints only on the last page, before that page's footers.
    bool last = dataSet_->Eof() || cancelled_;
    if (last)
      for (TQRCustomBand* band : BandsOf(rbSummary)) PrintBand(*band);
    EndPage(last);
  } while (!dataSet_->Eof() && !cancelled_);
  if (pageAttach_) pageAttach_->SetHeight(attachHeight_);
}

// The rows of one voucher page; true when the voucher ends on it.
bool TQuickRep::PrintVoucherRows(const std::string& key) {
  bool placed = false;
  while (!dataSet_->Eof() && !cancelled_) {
    int record = dataSet_->RecNo();
    switch (PrintPageRow(placed)) {
      case TQRRow::NoRoom:
        return false;
      case TQRRow::Refused:
        dataSet_->Next();  // back to the refused row, which heads the next page
        return false;
      // Moves on until the record number is past the refused row's, so handlers that moved the
      // cursor do not make the row come round again.
      case TQRRow::PassedOver:
        while (!dataSet_->Eof() && dataSet_->RecNo() <= record) dataSet_->Next();
        break;
      case TQRRow::Placed:
        placed = true;
        dataSet_->Next();
        break;
    }
    // The voucher ends at the end of the data or when the next row's key differs from the page's.
    if (dataSet_->Eof() || PageKey() != key) return true;
  }
  return true;
}

// A placed row uses up the attach-detail band's height by the band's own height; what a
// stretched row adds is the after-print handler's to take off (ExtraHeight).
TQRRow TQuickRep::PrintPageRow(bool pageHasRows) {
  TQRCustomBand& band = *pageDetail_;
  // A disabled detail band counts as placed without drawing anything, so the row is consumed.
  if (!band.Enabled()) return TQRRow::Placed;
  TQRPlacement at;
  TQRRow row = paginator_.PlaceRow(
      PxToTwips(band.Height()), pageHasRows,
      [&] {
        bool print = true;
        band.BeforePrint(&band, print);
        band.extraHeight_ = 0;
        return print ? std::optional<int>(band.Prepare(*this, canvas_)) : std::nullopt;
      },
      at);
  // With no room, before-print has not run, so neither after-print nor the attach-band reduction
  // happens.
  if (row == TQRRow::NoRoom) return row;
  bool printed = row == TQRRow::Placed;
  if (printed) {
    PlaceBand(band, at);
    // Example: with an attach band 200 high and detail rows 20 high, after three rows the attach
    // band prints 140 high.
    if (pageAttach_) pageAttach_->SetHeight(pageAttach_->Height() - band.Height());
  }
  band.AfterPrint(&band, printed);
  if (printed && band.ChildBand()) PrintBand(*band.ChildBand());
  return row;
}

// The attach-detail band prints with the height left, then the end band. At the voucher's
// end the data set is past its last record; both bands see that record.
void TQuickRep::CloseVoucherPage(bool voucherEnds) {
  // Steps back only when the voucher ends and there are records: at the end of the data Last,
  // otherwise Prior, reaches the voucher's last record.
  bool stepped = voucherEnds && !dataSet_->IsEmpty();
  if (stepped) dataSet_->Eof() ? dataSet_->Last() : dataSet_->Prior();
  if (pageAttach_) PrintBand(*pageAttach_);
  // When the end band is the enabled attach band's child, it is left to PrintBand's child
  // printing.
  if (pageEnd_ && (!pageAttach_ || pageAttach_->ChildBand() != pageEnd_ || !pageAttach_->Enabled()))
    PrintBand(*pageEnd_);
  // Steps forward again, so the next page starts at the next voucher's first record.
  if (stepped) dataSet_->Next();
}

// ---------------------------------------------------------------------------------------

void TQuickRep::Generate() {
  bool printReport = true;
  // Before-print may refuse the whole report. The paper is read after it runs, so the handler's
  // changes count.
  BeforePrint(this, printReport);
  if (!printReport) return;
  paginator_.Reset(PaperLayout());  // the paper as the report's before-print left it
  if (dataSet_ && !dataSet_->Active()) dataSet_->Open();
  // An empty data set prints only with PrintIfEmpty; a report with no data set at all always
  // prints.
  bool empty = dataSet_ && dataSet_->IsEmpty();
  if (empty && !PrintIfEmpty) return;

  groups_.clear();
  // Voucher pages need both a page detail band and a data set.
  vouchers_ = pageDetail_ && dataSet_;
  if (vouchers_) {
    PrintVoucherPages();
    return;
  }
  // Only group headers that are TQRGroup objects take part in grouping, in band order, outermost
  // first.
  for (TQRCustomBand* band : BandsOf(rbGroupHeader))
    if (auto* group = dynamic_cast<TQRGroup*>(band)) groups_.push_back(group);
  StartPage();
  if (!dataSet_) {
    PrintDetail();  // a report without data prints its detail once
  } else {
    inRecords_ = true;
    PrintRecords();
    inRecords_ = false;
  }
  // A cancelled run ends without the summary or the closing EndPage.
  if (cancelled_) return;
  for (TQRCustomBand* band : BandsOf(rbSummary)) PrintBand(*band);
  EndPage(true);
}

void TQuickRep::Prepare() {
  // Re-entry throws while a generation of this report is running.
  if (generating_) throw EQuickReportError("Report " + Name() + " is already being generated");
  generating_ = true;
  paginator_.Reset(PaperLayout());
  cancelled_ = false;
  vouchers_ = false;
  // The printer object takes its printer index and copies from the report's settings before
  // generation.
  printer_->PrinterIndex = printerSettings_->PrinterIndex;
  printer_->Copies = printerSettings_->Copies;
  printer_->BeginGeneration();
  // Reset's destructor runs when Generate returns or throws, so the report is never left marked as
  // generating and the printer always gets EndGeneration.
  struct Reset {
    TQuickRep& report;
    ~Reset() {
      report.generating_ = false;
      report.inRecords_ = false;
      report.printer_->EndGeneration(report.cancelled_);
    }
  } reset{*this};
  Generate();
}

void TQuickRep::Preview() {
  // OnPreview is raised before generation starts.
  OnPreview(this);
  Prepare();
}

TPrintResult TQuickRep::Print() {
  TPrintResult cancelled;
  cancelled.Cancelled = true;
  // With a listener that keeps pages, every sheet is kept and printed once generation ends.
  if (printer_->KeepsPages()) {
    Prepare();
    return cancelled_ ? cancelled : printer_->Print(ReportTitle);
  }
  // Nobody shows the sheets: each goes to the printer as it is finished, so a run of any
  // length holds one sheet at a time.
  printer_->PrinterIndex = printerSettings_->PrinterIndex;
  printer_->Copies = printerSettings_->Copies;
  // The settings are copied before Prepare as well, since the stream and JobFor use them before
  // generation starts.
  TPrintStream stream(printer_->PrinterIndex, printer_->JobFor(ReportTitle));
  TQRPrinter& printer = *printer_;
  // Each finished sheet is added to the stream, and then the printer object drops its drawing.
  printer.SetSheetConsumer([&](int sheet) { stream.AddPage(printer.Page(sheet)); });
  // Detach removes the consumer when Print returns or throws, so a later Prepare keeps its sheets.
  struct Detach {
    TQRPrinter& printer;
    ~Detach() { printer.SetSheetConsumer(nullptr); }
  } detach{printer};
  Prepare();
  // A cancelled run returns a result marked cancelled instead of finishing the stream.
  return cancelled_ ? cancelled : stream.Finish();
}

void RegisterReportClasses() {
  // A class already registered under its name is skipped, so calling this again registers nothing
  // twice.
  for (const TClassInfo* info :
       {&TQuickRep::StaticClassInfo(), &TQRBand::StaticClassInfo(),
        &TQRChildBand::StaticClassInfo(), &TQRGroup::StaticClassInfo(),
        &TQRLabel::StaticClassInfo(), &TQRDBText::StaticClassInfo(), &TQRExpr::StaticClassInfo(),
        &TQRMemo::StaticClassInfo(), &TQRImage::StaticClassInfo(), &TQRShape::StaticClassInfo(),
        &TQRPreview::StaticClassInfo(), &TNVQRDBText::StaticClassInfo(),
        &TNvQRDBBarcode::StaticClassInfo(), &TVRSQLBuilder::StaticClassInfo()})
    if (!GetClass(info->ClassName())) RegisterClass(*info);
}

}  // namespace nv
