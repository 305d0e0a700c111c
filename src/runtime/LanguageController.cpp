/*
 * Applies a loaded language pack to a tree of components. TLanguageController opens the pack file
 * into a TXmlDocument and builds a TLangReader over it. TLangReader::ReadComponent matches a form
 * or data module to the document element, and each named component to the first element of that
 * name. A reader chosen by TReaderFactory passes each attribute, read as a dotted property path
 * and a value, to a handler or to ApplyLangAttribute. ApplyLangAttribute walks the path, selects
 * Items_n and Columns_n elements, and writes string lists by line and view elements by Caption or
 * Text. GetLangReader works only between Open and Close, and any change of file name closes the
 * controller.
 */
#include "runtime/LanguageController.h"

#include <optional>
#include <vector>

#include "platform/core/Format.h"
#include "platform/core/SysUtils.h"
#include "platform/rtti/Collection.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/wwdbcomb.h"

namespace nv {
namespace {

// A pack line index beyond this is no relabelling but a typing error (or a hostile pack);
// growing a list that far would take all memory.
constexpr int kMaxLineIndex = 65535;

// One dot-separated part of a property path, split at its first underscore.
struct TPathPart {
  std::string base;
  int index = -1;  // -1: no "_" or not a number
  // True whenever an underscore is present, even when index stays -1.
  bool indexed = false;
};

// For example, "Items_3" gives Items and 3. "Items_x" gives Items and -1, still indexed. "Caption"
// is not indexed. Only the first underscore splits, so "My_Items_2" gives base "My" and index -1.
TPathPart SplitPart(std::string_view part) {
  TPathPart result;
  const size_t underscore = part.find('_');
  if (underscore == std::string_view::npos) {
    result.base = std::string(part);
    return result;
  }
  result.base = std::string(part.substr(0, underscore));
  result.indexed = true;
  result.index = StrToIntDef(part.substr(underscore + 1), -1);
  return result;
}

// The path with every part trimmed, as packs are written by hand.
std::string TrimmedPath(std::string_view path) {
  // For example, " Font . Name " becomes "Font.Name". An empty part stays empty, so "a..b" keeps
  // both dots.
  std::string result;
  for (size_t start = 0;;) {
    const size_t point = path.find('.', start);
    result += Trim(path.substr(start, point == std::string_view::npos ? point : point - start));
    if (point == std::string_view::npos) return result;
    result += '.';
    start = point + 1;
  }
}

TObject* ObjectProperty(const TObject& object, std::string_view name) {
  const TPropInfo* info = FindPropInfo(object.ClassInfo(), name);
  // Null for an unknown name, for a property that holds no object, and for one without a getter.
  if (info == nullptr || info->Kind != tkClass || !info->GetObject) return nullptr;
  return info->GetObject(object);
}

// Element index of a collection; nullptr beyond its count.
TObject* CollectionElement(TObject* object, int index) {
  auto* collection = dynamic_cast<TCollection*>(object);
  if (collection == nullptr || index < 0 || index >= collection->Count()) return nullptr;
  return collection->Items(index);
}

// Items_n and Columns_n of a list view, Items_n of a tree view; nullptr beyond the count.
// False when target is neither view (or the part selects nothing on it).
bool ViewElement(TObject* target, const TPathPart& part, TObject*& element) {
  // Any base other than Columns reads Items. SelectElement passes only Items or Columns, and only
  // with an index of 0 or more, so the single upper bound check is enough.
  if (auto* view = dynamic_cast<TListView*>(target)) {
    if (SameText(part.base, "Columns")) {
      element = CollectionElement(view->Columns(), part.index);
    } else {
      element = part.index < view->Items()->Count() ? view->Items()->Item(part.index) : nullptr;
    }
    return true;
  }
  auto* tree = dynamic_cast<TTreeView*>(target);
  if (tree == nullptr || !SameText(part.base, "Items")) return false;
  element = part.index < tree->Items()->Count() ? tree->Items()->Item(part.index) : nullptr;
  return true;
}

// A list item takes Caption, a tree node Text; true when target was one of them.
bool ApplyToViewElement(TObject* target, const std::string& name, const std::string& value) {
  if (auto* item = dynamic_cast<TListItem*>(target)) {
    if (SameText(name, "Caption")) item->SetCaption(value);
    // The item or node is claimed even when the name matches nothing, so other properties are
    // never set on it.
    return true;
  }
  if (auto* node = dynamic_cast<TTreeNode*>(target)) {
    if (SameText(name, "Text")) node->SetText(value);
    return true;
  }
  return false;
}

bool IsFormOrDataModule(const TComponent& component) {
  // Data modules have no class of ours; a class of that name stands for one.
  return component.InheritsFrom(TForm::StaticClassInfo()) || component.InheritsFrom("TDataModule");
}

// Items_n and Columns_n inside a path select an element; any other indexed part (or an
// index that selects nothing) stops the walk, so nothing is applied where it stopped.
std::optional<TObject*> SelectElement(TObject& holder, std::string_view text) {
  // A part without an underscore gives no decision (nullopt). An indexed part always gives an
  // element or nullptr.
  const TPathPart part = SplitPart(text);
  if (!part.indexed) return std::nullopt;
  if (part.index < 0 || !(SameText(part.base, "Items") || SameText(part.base, "Columns")))
    return nullptr;
  TObject* element = nullptr;
  if (ViewElement(&holder, part, element)) return element;
  // The holder's own type is tried first: a list or tree view, then a collection indexed directly.
  if (dynamic_cast<TCollection*>(&holder) != nullptr) return CollectionElement(&holder, part.index);
  // A list view's Columns, a collection property's items.
  TObject* held = ObjectProperty(holder, part.base);
  // A property that is not a collection is returned as it is, ignoring the index. This is how, for
  // example, the Lines of "Lines_2" reach the strings branch of ApplyLangAttribute.
  return dynamic_cast<TCollection*>(held) != nullptr ? CollectionElement(held, part.index) : held;
}

}  // namespace

void ApplyLangAttribute(TComponent& component, std::string_view name, const std::string& value) {
  const std::string path = TrimmedPath(name);
  // walk.Holder is the object that owns the last part, and walk.Last is that part's text.
  const TPropPath walk = WalkPropPath(component, path, false, SelectElement);
  TObject* target = walk.Holder;
  if (target == nullptr) return;
  const TPathPart last = SplitPart(walk.Last);
  // An indexed last part on the component itself, such as "Items_2" on a combo box, refers to the
  // object held in that property, for example its strings.
  if (target == &component && last.index >= 0) target = ObjectProperty(component, last.base);
  if (target == nullptr) return;
  try {
    if (ApplyToViewElement(target, last.base, value)) return;
    if (auto* strings = dynamic_cast<TStrings*>(target)) {
      if (last.index < 0 || last.index > kMaxLineIndex) return;
      while (strings->Count() <= last.index) strings->Add("");
      strings->Put(last.index, value);
      return;
    }
    // An indexed last part that reached none of the branches above is set by its base name,
    // without the index.
    SetPropValueIncludeSub(*target, last.base, value);
  } catch (const std::exception&) {
    // An assignment that does not fit its property is skipped; the rest of the pack applies.
  }
}

// Attributes are applied in document order, so a later attribute for the same path wins.
void TComponentRead::ReadAttributes(const TApplyAttributeHandler& handler) {
  const int count = XmlAttributeCount(node_);
  for (int i = 0; i < count; ++i) {
    const std::string name = XmlAttributeName(node_, i);
    const std::string value = XmlAttributeValue(node_, i);
    if (handler) {
      handler(component_, name, value);
    } else {
      ApplyLangAttribute(component_, name, value);
    }
  }
}

void TCustomComboBoxRead::ReadAttributes(const TApplyAttributeHandler& handler) {
  // ItemIndex is read before the attributes and written back after them, so applying a pack keeps
  // the selection index as it was. Without a getter, -1 is written back.
  const TPropInfo* itemIndex = FindPropInfo(component_.ClassInfo(), "ItemIndex");
  const std::int64_t selected =
      itemIndex != nullptr && itemIndex->GetOrd ? itemIndex->GetOrd(component_) : -1;
  TComponentRead::ReadAttributes(handler);
  if (itemIndex != nullptr && itemIndex->SetOrd) {
    try {
      itemIndex->SetOrd(component_, selected);
    } catch (const std::exception&) {
      // the pack left fewer items than were selected
    }
  }
}

std::unique_ptr<ILangRead> TReaderFactory::CreateReader(TComponent& component, TXmlNode node) {
  // The wwDB combo box is tested first so it gets its own reader. Other combo boxes come next, and
  // everything else gets the generic reader.
  if (component.InheritsFrom(TwwDBCustomComboBox::StaticClassInfo()))
    return std::make_unique<TwwDBCustomComboBoxRead>(component, node);
  if (component.InheritsFrom(TComboBox::StaticClassInfo()))
    return std::make_unique<TCustomComboBoxRead>(component, node);
  return std::make_unique<TComponentRead>(component, node);
}

// Only references are held, so the document and the exclusion list must outlive the reader. The
// controller resets the reader before the document in both Open and Close.
TLangReader::TLangReader(const TXmlDocument& document, const TStrings& excludeControls,
                         TLoadComponentEvent beforeLoad, TLoadComponentEvent afterLoad)
    : document_(document),
      excludeControls_(excludeControls),
      beforeLoad_(std::move(beforeLoad)),
      afterLoad_(std::move(afterLoad)) {}

// The comparison ignores case and surrounding blanks on both sides, with a linear scan of the
// list.
bool TLangReader::Excluded(const std::string& name) const {
  const std::string trimmed = Trim(name);
  for (int i = 0; i < excludeControls_.Count(); ++i) {
    if (SameText(Trim(excludeControls_.Get(i)), trimmed)) return true;
  }
  return false;
}

void TLangReader::ReadNode(TComponent& component, TXmlNode node) {
  // The load events bracket every element applied, including the document element of a form.
  beforeLoad_(&component, node);
  TReaderFactory::CreateReader(component, node)->ReadAttributes(OnApplyAttribute);
  afterLoad_(&component, node);
}

void TLangReader::ReadComponent(TComponent& component) {
  // A form or data module first takes the document element's attributes. It can then also take the
  // element named after it.
  if (IsFormOrDataModule(component)) {
    if (TXmlNode root = document_.DocumentElement()) ReadNode(component, root);
  }
  // Exclusion skips only the component's own named element; its owned components are still read
  // below. An unnamed component never matches an element.
  if (!component.Name().empty() && !Excluded(component.Name())) {
    if (TXmlNode node = document_.SelectElement(component.Name())) ReadNode(component, node);
  }
  // Copy: reading may not change ownership, but a handler could.
  const std::vector<TComponent*> owned = component.Components();
  for (TComponent* child : owned) ReadComponent(*child);
}

TLanguageController::TLanguageController(TComponent* owner)
    : TComponent(owner), excludeControls_(std::make_unique<TStringList>()) {}

TLanguageController::~TLanguageController() = default;

// A document that loaded but has no root element counts as inactive.
bool TLanguageController::Active() const {
  return document_ != nullptr && document_->DocumentElement() != nullptr;
}

void TLanguageController::SetActive(bool active) {
  // While streaming is in progress the request is only recorded, and Loaded opens the controller
  // afterwards, once LangPackageName and the other properties are set. A false received during
  // loading clears the pending open.
  if (ComponentState().Contains(csLoading)) {
    pendingActive_ = active;
    return;
  }
  if (active == Active()) return;
  if (active) {
    Open();
  } else {
    Close();
  }
}

void TLanguageController::Loaded() {
  TComponent::Loaded();
  if (pendingActive_) {
    pendingActive_ = false;
    SetActive(true);
  }
}

void TLanguageController::Open() {
  // The old reader and document are dropped before any check, so a failed Open leaves the
  // controller closed, and AfterOpen is not fired.
  BeforeOpen(this);
  reader_.reset();
  document_.reset();
  // Only an empty name is rejected here, so the message carries an empty name. A missing file
  // fails in the load below with its parse reason.
  if (fileName_.empty()) throw LanguageControllerError(Format("Cannot Find File %s!", {fileName_}));
  auto document = XmlFromFile(fileName_);
  if (document->ParseErrorCode() != 0)
    throw LanguageControllerError(fileName_ + ", " + document->ParseErrorReason());
  document_ = std::move(document);
  reader_ = std::make_unique<TLangReader>(*document_, *excludeControls_, BeforeLoadComponent,
                                          AfterLoadComponent);
  AfterOpen(this);
}

void TLanguageController::Close() {
  BeforeClose(this);
  reader_.reset();
  document_.reset();
  AfterClose(this);
}

// The file name depends on the design type in force at this call.
void TLanguageController::SetLangPackageName(const std::string& name) {
  if (name == langPackageName_) return;
  langPackageName_ = name;
  SetFileName(GetLangFolder(designType_) + name + ".Lng");
}

void TLanguageController::SetFileName(const std::string& fileName) {
  if (fileName == fileName_) return;
  fileName_ = fileName;
  // A new file closes the controller but does not reopen it.
  SetActive(false);
}

// The list object is kept and only its contents change, so an existing reader's reference to it
// stays valid. A null list clears it.
void TLanguageController::SetExcludeControls(TStringList* list) {
  if (list == nullptr) {
    excludeControls_->Clear();
  } else {
    excludeControls_->Assign(*list);
  }
}

TLangReader& TLanguageController::GetLangReader() {
  // Holds only after a successful Open.
  if (!Active() || reader_ == nullptr)
    throw LanguageControllerError("No active LanguageController!");
  return *reader_;
}

// Publishes no properties of its own.
NV_PUBLISH(TLanguageController) {}

NV_PUBLISH(TNvLangController) {
  // Active is published with a default of false. When it is streamed in, SetActive defers the open
  // to Loaded.
  b.Prop("Active", &TNvLangController::Active, &TNvLangController::SetActive).Default(false);
  b.Prop("DesignType", &TNvLangController::DesignType, &TNvLangController::SetDesignType)
      .Default(dtClient);
  b.Prop("ExcludeControls", &TNvLangController::ExcludeControls,
         &TNvLangController::SetExcludeControls);
  b.Prop("LangPackageName", &TNvLangController::LangPackageName,
         &TNvLangController::SetLangPackageName);
  b.Prop("BeforeOpen", &TNvLangController::BeforeOpen, &TNvLangController::BeforeOpen);
  b.Prop("AfterOpen", &TNvLangController::AfterOpen, &TNvLangController::AfterOpen);
  b.Prop("BeforeClose", &TNvLangController::BeforeClose, &TNvLangController::BeforeClose);
  b.Prop("AfterClose", &TNvLangController::AfterClose, &TNvLangController::AfterClose);
  b.Prop("BeforeLoadComponent", &TNvLangController::BeforeLoadComponent,
         &TNvLangController::BeforeLoadComponent);
  b.Prop("AfterLoadComponent", &TNvLangController::AfterLoadComponent,
         &TNvLangController::AfterLoadComponent);
}

}  // namespace nv
