/*
 * Implements an in-memory dataset over packet rows, with typed fields, index definitions, a small
 * filter language and data sources that are told about changes. OpenWith loads rows, binds fields
 * to columns and builds order_ through ApplyOrder; order_ lists the visible row numbers in index
 * order, and the cursor is a position in it. Field reads go through CurrentValue, which decodes
 * the current row's cells on demand. Edits collect in a buffer that Post stores in edited_, an
 * overlay consulted before the packet rows. Filter text is parsed once into terms, re-evaluated
 * whenever the order is rebuilt, and every state change reaches attached sources through Notify.
 */
#include "platform/data/DB.h"

#include <algorithm>

namespace nv {

namespace {
// Splits on ';' or ',', trims each name and drops blank ones. "TD001; ,TD002" yields two names,
// and a list with no characters yields none.
std::vector<std::string> SplitFieldList(std::string_view list) {
  std::vector<std::string> names;
  std::string current;
  for (char c : list) {
    if (c == ';' || c == ',') {
      if (!Trim(current).empty()) names.push_back(Trim(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!Trim(current).empty()) names.push_back(Trim(current));
  return names;
}

bool IsNumberCell(const Variant& v) {
  return v.IsNumeric() || v.Type() == VarType::Boolean || v.Type() == VarType::Date;
}

// Null sorts first; numbers by value; everything else by its text bytes.
int CompareCells(const Variant& a, const Variant& b) {
  // Null and Empty both count as missing and tie with each other. Integer 10 against Double 9.5
  // compares as numbers and gives 1, while String "10" against String "9" compares bytes and gives
  // -1. A number against a text compares their texts.
  bool an = a.IsNull() || a.IsEmpty();
  bool bn = b.IsNull() || b.IsEmpty();
  if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
  if (IsNumberCell(a) && IsNumberCell(b)) {
    double x = a.AsDouble();
    double y = b.AsDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  std::string x = a.AsString();
  std::string y = b.AsString();
  return x.compare(y) < 0 ? -1 : (x == y ? 0 : 1);
}

// A missing cell matches only a missing key, and a missing key matches nothing else. Numbers
// compare by value whatever the options are. Texts may first be cut to the key's length, so with
// partialKey the cell "QC01" matches the key "QC"; caseInsensitive switches the test to SameText.
bool CellMatches(const Variant& cell, const Variant& key, TLocateOptions options) {
  if (cell.IsNull() || cell.IsEmpty()) return key.IsNull() || key.IsEmpty();
  if (key.IsNull() || key.IsEmpty()) return false;
  if (IsNumberCell(cell) && IsNumberCell(key)) return cell.AsDouble() == key.AsDouble();
  std::string c = cell.AsString();
  std::string k = key.AsString();
  if (options.partialKey && c.size() > k.size()) c.resize(k.size());
  return options.caseInsensitive ? SameText(c, k) : c == k;
}

// Any column type other than the five listed gets a string field.
TField* NewField(TFieldType type, TComponent* owner) {
  switch (type) {
    case TFieldType::ftInteger:
      return new TIntegerField(owner);
    case TFieldType::ftFloat:
      return new TFloatField(owner);
    case TFieldType::ftDate:
      return new TDateTimeField(owner);
    case TFieldType::ftMemo:
      return new TMemoField(owner);
    case TFieldType::ftBoolean:
      return new TBooleanField(owner);
    default:
      return new TStringField(owner);
  }
}
}  // namespace

// --- fields --------------------------------------------------------------------------------

NV_PUBLISH(TField) {
  b.Prop("DataSet", &TField::DataSet, &TField::SetDataSet);
  b.Prop("DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel)
      .Stored(&TField::IsDisplayLabelStored);
  b.Prop("FieldName", &TField::FieldName, &TField::SetFieldName);
  b.Prop("Size", &TField::Size, &TField::SetSize).Default(0);
  b.Prop("Visible", &TField::Visible, &TField::SetVisible).Default(true);
  b.Prop("OnChange", &TField::OnChange, &TField::OnChange);
  b.Prop("OnGetText", &TField::OnGetText, &TField::OnGetText);
  b.Prop("OnSetText", &TField::OnSetText, &TField::OnSetText);
}
NV_PUBLISH(TStringField) {}
NV_PUBLISH(TIntegerField) {}
NV_PUBLISH(TFloatField) {}
NV_PUBLISH(TDateTimeField) {}
NV_PUBLISH(TMemoField) {}
NV_PUBLISH(TBooleanField) {}

TField::TField(TComponent* owner) : TComponent(owner) {}

// Takes the field out of its dataset's lists so that the dataset keeps no pointer to a destroyed
// field.
TField::~TField() {
  if (dataSet_ != nullptr) dataSet_->DetachField(this);
}

// Renaming is refused while the dataset is open, because fields are bound to columns by name only
// when the dataset opens.
void TField::SetFieldName(const std::string& name) {
  if (name == desc_.name) return;
  if (dataSet_ != nullptr && dataSet_->Active())
    throw EDatabaseError(Name() + ": Cannot rename a field of an open dataset");
  desc_.name = name;
}

void TField::SetDataSet(TDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  if (dataSet_ != nullptr) dataSet_->DetachField(this);
  dataSet_ = dataSet;
  if (dataSet_ != nullptr) dataSet_->AttachField(this);
}

// Always takes the column's type, but takes its size only when none was declared, so a declared
// Size survives binding. index is the column's position in the row store.
void TField::Bind(const TFieldDesc& desc, int index) {
  desc_.type = desc.type;
  if (desc_.size == 0) desc_.size = desc.size;
  index_ = index;
}

// A field with no dataset or no column (a negative index) reads as Null instead of throwing. The
// static object keeps the returned reference valid after the call.
const Variant& TField::Current() const {
  static const Variant kNull = Variant::Null();
  if (dataSet_ == nullptr || index_ < 0) return kNull;
  return dataSet_->CurrentValue(index_);
}

Variant TField::Value() const {
  return Current();
}

// Writes only through the dataset's edit buffer, so SetCurrentValue throws unless Edit was called
// first. OnChange fires after the value is stored.
void TField::SetValue(Variant value) {
  if (dataSet_ == nullptr || index_ < 0)
    throw EDatabaseError(FieldName() + ": Field is not bound to an open dataset");
  dataSet_->SetCurrentValue(index_, std::move(value));
  OnChange(this);
}

bool TField::IsNull() const {
  const Variant& v = Current();
  return v.IsNull() || v.IsEmpty();
}

std::string TField::AsString() const {
  return VarToStr(Current());
}

// Null reads as 0 here; other values follow Variant's conversions, so text that is not a number
// throws.
int TField::AsInteger() const {
  const Variant& v = Current();
  return v.IsNull() ? 0 : v.AsInteger();
}

double TField::AsFloat() const {
  const Variant& v = Current();
  return v.IsNull() ? 0 : v.AsDouble();
}

// OnGetText receives the converted text and may replace it before it is returned.
std::string TField::GetText(bool displayText) const {
  std::string text = AsString();
  if (OnGetText) OnGetText(const_cast<TField*>(this), text, displayText);
  return text;
}

// An OnSetText handler replaces the default conversion entirely, so the value is stored only if
// the handler stores it.
void TField::SetText(const std::string& text) {
  if (OnSetText) {
    OnSetText(this, text);
  } else {
    SetAsString(text);
  }
}

// --- index defs ----------------------------------------------------------------------------

NV_PUBLISH(TIndexDef) {
  b.Prop("Name", &TIndexDef::Name, &TIndexDef::Name);
  b.Prop("Fields", &TIndexDef::Fields, &TIndexDef::Fields);
}
NV_PUBLISH(TIndexDefs) {}

TIndexDef* TIndexDefs::Add(const std::string& name, const std::string& fields) {
  auto* def = static_cast<TIndexDef*>(TCollection::Add());
  def->Name = name;
  def->Fields = fields;
  return def;
}

// Returns the first definition whose name matches by SameText, or null when none does.
TIndexDef* TIndexDefs::Find(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    if (SameText(ItemAs<TIndexDef>(i).Name, name)) return &ItemAs<TIndexDef>(i);
  }
  return nullptr;
}

// --- filters -------------------------------------------------------------------------------

struct TDataSet::TFilterTerm {
  std::string field;
  // One of the six operators the parser accepts.
  std::string op;
  Variant value;
  // Set when the quoted text ended in '*', which is stripped from value; the term then tests
  // whether the cell's text starts with value.
  bool prefix = false;
};

namespace {
// "TD001='QC01' AND TD021>=3": a comparison is field, operator, quoted text or number.
class TFilterParser {
 public:
  // where names the dataset in error messages. Both views must stay valid while Parse reads them.
  TFilterParser(std::string_view text, std::string_view where) : text_(text), where_(where) {}

  // Reads comparisons joined by AND, so "TD001='QC01' AND TD021>=3" gives two terms. Text that is
  // empty or only blanks gives no terms, and anything other than AND after a term throws.
  template <class Term>
  std::vector<Term> Parse() {
    std::vector<Term> terms;
    SkipBlanks();
    while (at_ < text_.size()) {
      Term t;
      t.field = Identifier();
      t.op = Operator();
      t.value = Value(t.prefix);
      terms.push_back(std::move(t));
      SkipBlanks();
      if (at_ < text_.size() && !Keyword("AND")) Fail("expected AND");
    }
    return terms;
  }

 private:
  // Reports the 1-based position where parsing stopped. For "TD001 'x'" the operator is missing at
  // position 7.
  [[noreturn]] void Fail(const std::string& what) const {
    throw EDatabaseError(std::string(where_) + ": Filter '" + std::string(text_) + "': " + what +
                         " at position " + IntToStr(static_cast<int>(at_) + 1));
  }
  void SkipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
  }
  static bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
  }
  // Matches the word by SameText only when another character follows it and that character cannot
  // continue a name, so "ANDY" is not taken for AND.
  bool Keyword(const char* word) {
    std::string_view w(word);
    if (text_.size() - at_ > w.size() && SameText(text_.substr(at_, w.size()), w) &&
        !IsNameChar(text_[at_ + w.size()])) {
      at_ += w.size();
      SkipBlanks();
      return true;
    }
    return false;
  }
  std::string Identifier() {
    std::size_t start = at_;
    while (at_ < text_.size() && IsNameChar(text_[at_])) ++at_;
    if (at_ == start) Fail("expected a field name");
    std::string name(text_.substr(start, at_ - start));
    SkipBlanks();
    return name;
  }
  std::string Operator() {
    // Two-character operators are tried first, so "<=" is not read as "<" followed by "=".
    for (const char* op : {"<>", "<=", ">=", "=", "<", ">"}) {
      std::string_view o(op);
      if (text_.substr(at_, o.size()) == o) {
        at_ += o.size();
        SkipBlanks();
        return std::string(o);
      }
    }
    Fail("expected = <> < > <= or >=");
  }
  Variant Value(bool& prefix) {
    if (at_ < text_.size() && text_[at_] == '\'') return Quoted(prefix);
    // An unquoted value is a run of name characters, dots and signs that must parse as a number as
    // a whole: "3" and "-2.5" pass, while a field name such as TD002 fails.
    std::size_t start = at_;
    while (at_ < text_.size() &&
           (IsNameChar(text_[at_]) || text_[at_] == '.' || text_[at_] == '-' || text_[at_] == '+'))
      ++at_;
    double number = 0;
    if (at_ == start || !TryStrToFloat(std::string(text_.substr(start, at_ - start)), number)) {
      // Resetting at_ makes the error point at the start of the value.
      at_ = start;
      Fail("expected a quoted text or a number");
    }
    return Variant(number);
  }
  // Two quotes in a row stand for one quote inside the text, so 'it''s' gives it's.
  Variant Quoted(bool& prefix) {
    std::string value;
    ++at_;
    for (;;) {
      if (at_ >= text_.size()) Fail("the quoted text is not closed");
      char c = text_[at_++];
      if (c == '\'') {
        if (at_ < text_.size() && text_[at_] == '\'') {
          value.push_back(c);
          ++at_;
          continue;
        }
        break;
      }
      value.push_back(c);
    }
    // A trailing star turns the term into a prefix test, so 'QC*' keeps "QC" and sets prefix.
    if (!value.empty() && value.back() == '*') {
      prefix = true;
      value.pop_back();
    }
    return Variant(value);
  }

  std::string_view text_;
  std::string_view where_;
  std::size_t at_ = 0;
};

// With prefix, <> negates the starts-with test and every other operator means starts-with.
// Otherwise the cell is compared through CompareCells, so TD021>=3 compares numerically for a
// number cell and by text for a text cell. The last line covers >=, the only operator left.
bool TermHolds(const Variant& cell, const std::string& op, const Variant& value, bool prefix) {
  if (cell.IsNull() || cell.IsEmpty()) return false;  // as in SQL, Null meets no comparison
  if (prefix) {
    bool starts = VarToStr(cell).rfind(VarToStr(value), 0) == 0;
    return op == "<>" ? !starts : starts;
  }
  int c = CompareCells(cell, value);
  if (op == "=") return c == 0;
  if (op == "<>") return c != 0;
  if (op == "<") return c < 0;
  if (op == ">") return c > 0;
  if (op == "<=") return c <= 0;
  return c >= 0;
}
}  // namespace

// --- data sets -----------------------------------------------------------------------------

NV_PUBLISH(TDataSet) {
  b.Prop("Active", &TDataSet::Active, &TDataSet::SetActive).Default(false);
  b.Prop("Filter", &TDataSet::Filter, &TDataSet::SetFilter);
  b.Prop("Filtered", &TDataSet::Filtered, &TDataSet::SetFiltered).Default(false);
  b.Prop("IndexDefs", &TDataSet::IndexDefs, &TDataSet::SetIndexDefs);
  b.Prop("IndexFieldNames", &TDataSet::IndexFieldNames, &TDataSet::SetIndexFieldNames);
  b.Prop("IndexName", &TDataSet::IndexName, &TDataSet::SetIndexName);
  b.Prop("AfterClose", &TDataSet::AfterClose, &TDataSet::AfterClose);
  b.Prop("AfterOpen", &TDataSet::AfterOpen, &TDataSet::AfterOpen);
  b.Prop("AfterPost", &TDataSet::AfterPost, &TDataSet::AfterPost);
  b.Prop("AfterScroll", &TDataSet::AfterScroll, &TDataSet::AfterScroll);
  b.Prop("BeforeClose", &TDataSet::BeforeClose, &TDataSet::BeforeClose);
  b.Prop("BeforeOpen", &TDataSet::BeforeOpen, &TDataSet::BeforeOpen);
  b.Prop("BeforePost", &TDataSet::BeforePost, &TDataSet::BeforePost);
  b.Prop("OnFilterRecord", &TDataSet::OnFilterRecord, &TDataSet::OnFilterRecord);
}

TDataSet::TDataSet(TComponent* owner)
    : TComponent(owner), indexDefs_(std::make_unique<TIndexDefs>(this)) {}

TDataSet::~TDataSet() {
  // Sources and declared fields can outlive the dataset, so their pointers back to it are cleared
  // before anything is destroyed.
  for (TDataSource* s : sources_) s->dataSet_ = nullptr;
  for (TField* f : declaredFields_) f->ForgetDataSet();
  // Fields of the columns are owned here; they go with the other owned components.
  DestroyComponents();
}

std::string TDataSet::Where() const {
  return Name();
}

// During loading or reading the request is only remembered, and Loaded acts on it once loading
// completes.
void TDataSet::SetActive(bool active) {
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) {
    openWhenLoaded_ = active;
    return;
  }
  active ? Open() : Close();
}

void TDataSet::Loaded() {
  TComponent::Loaded();
  if (openWhenLoaded_) {
    openWhenLoaded_ = false;
    Open();
  }
}

// Open supplies no rows itself: it succeeds only for a dataset that is already active and throws
// otherwise. Rows arrive through OpenWith.
void TDataSet::Open() {
  if (!Active()) throw EDatabaseError(Where() + ": no records to open");
}

void TDataSet::OpenWith(const DataPacket& packet) {
  OpenWith(TPacketRows(EncodeDataPacket(packet)));
}

// Close discards any previous rows first. BindFields runs before state_ turns to browse.
// ApplyOrder needs the bound fields, because index and filter names are looked up through
// FieldByName. MoveTo is told not to scroll, so AfterScroll does not fire on open.
void TDataSet::OpenWith(TPacketRows rows) {
  Close();
  BeforeOpen(this);
  store_ = std::move(rows);
  edited_.clear();
  currentRow_ = SIZE_MAX;
  BindFields();
  state_ = TDataSetState::dsBrowse;
  ApplyOrder();
  MoveTo(0, false);
  bof_ = true;
  AfterOpen(this);
}

// Declared fields take their columns by name; without any, one field per column.
void TDataSet::BindFields() {
  const std::vector<TFieldDesc>& columns = store_.Fields();
  // Declared fields keep their own objects and are matched to columns with SameText; a declared
  // field with no matching column throws.
  if (!declaredFields_.empty()) {
    fields_ = declaredFields_;
    for (TField* f : fields_) {
      auto at = std::find_if(columns.begin(), columns.end(),
                             [&](const TFieldDesc& c) { return SameText(c.name, f->FieldName()); });
      if (at == columns.end()) {
        throw EDatabaseError(Where() + ": Field '" + f->FieldName() + "' not found");
      }
      f->Bind(*at, static_cast<int>(at - columns.begin()));
    }
    return;
  }
  // Column fields from an earlier open are deleted and rebuilt from this packet's columns. Each
  // gets its name before SetDataSet. AttachField skips it because this dataset owns it, so it
  // never lands in declaredFields_.
  DropColumnFields();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    TField* f = NewField(columns[i].type, this);
    f->SetFieldName(columns[i].name);
    f->Bind(columns[i], static_cast<int>(i));
    f->SetDataSet(this);
    fields_.push_back(f);
  }
}

// Does nothing on a closed dataset. Otherwise it drops rows, edits, order and decoded cells, but
// keeps the field objects so they can be bound again on the next open.
void TDataSet::Close() {
  if (!Active()) return;
  BeforeClose(this);
  state_ = TDataSetState::dsInactive;
  store_ = TPacketRows();
  edited_.clear();
  order_.clear();
  editBuffer_.clear();
  current_.clear();
  currentRow_ = SIZE_MAX;
  cursor_ = 0;
  eof_ = bof_ = true;
  Notify();
  AfterClose(this);
}

// An estimate made of the row store's own figure, the order array's capacity and one Variant per
// edited cell. Text or arrays those Variants point to are not counted.
std::size_t TDataSet::RecordMemoryBytes() const {
  std::size_t bytes = store_.MemoryBytes() + order_.capacity() * sizeof(std::size_t);
  for (const auto& [row, cells] : edited_) bytes += cells.size() * sizeof(Variant);
  return bytes;
}

// Counts visible records only, so an active filter lowers it.
int TDataSet::RecordCount() const {
  if (!Active())
    throw EDatabaseError(Where() + ": Cannot perform this operation on a closed dataset");
  return static_cast<int>(order_.size());
}

// Sets eof_ and bof_ only for the empty case, where both are true. Callers such as First and Last
// then set the flag their move implies. AfterScroll fires only when scrolled is true.
void TDataSet::MoveTo(int cursor, bool scrolled) {
  cursor_ = cursor;
  eof_ = order_.empty();
  bof_ = order_.empty();
  Notify();
  if (scrolled) AfterScroll(this);
}

void TDataSet::First() {
  if (state_ == TDataSetState::dsEdit) Post();
  MoveTo(0, true);
  bof_ = true;
}

void TDataSet::Last() {
  if (state_ == TDataSetState::dsEdit) Post();
  MoveTo(order_.empty() ? 0 : static_cast<int>(order_.size()) - 1, true);
  eof_ = true;
}

// On the last record the cursor stays put and only eof_ turns true, so a loop that tests eof_ ends
// after the last record has been read.
void TDataSet::Next() {
  if (state_ == TDataSetState::dsEdit) Post();
  bof_ = false;
  if (cursor_ + 1 < static_cast<int>(order_.size())) {
    MoveTo(cursor_ + 1, true);
  } else {
    eof_ = true;
  }
}

void TDataSet::Prior() {
  if (state_ == TDataSetState::dsEdit) Post();
  eof_ = false;
  if (cursor_ > 0) {
    MoveTo(cursor_ - 1, true);
  } else {
    bof_ = true;
  }
}

TField& TDataSet::Fields(int index) const {
  if (index < 0 || index >= FieldCount()) {
    throw EDatabaseError(Where() + ": field index " + IntToStr(index) + " out of range");
  }
  return *fields_[static_cast<std::size_t>(index)];
}

// Returns the first field whose name matches by SameText, or null.
TField* TDataSet::FindField(std::string_view name) const {
  for (TField* f : fields_) {
    if (SameText(f->FieldName(), name)) return f;
  }
  return nullptr;
}

TField& TDataSet::FieldByName(std::string_view name) const {
  TField* f = FindField(name);
  if (f == nullptr) throw EDatabaseError(Where() + ": Field '" + std::string(name) + "' not found");
  return *f;
}

// Column fields, which this dataset owns, are left alone. The first declared field deletes any
// column fields, because from then on only declared fields are bound.
void TDataSet::AttachField(TField* field) {
  if (Active()) throw EDatabaseError(Where() + ": Cannot add a field to an open dataset");
  if (field->Owner() == this) return;  // a field of the columns
  if (declaredFields_.empty()) DropColumnFields();
  declaredFields_.push_back(field);
  fields_ = declaredFields_;
}

// fields_ is emptied before any field is destroyed, so a destructor that calls back into
// DetachField finds nothing to erase there.
void TDataSet::DropColumnFields() {
  std::vector<TField*> old = std::move(fields_);
  fields_.clear();
  for (TField* f : old) {
    f->ForgetDataSet();
    delete f;
  }
}

// Removes the field from both lists and unbinds it; a field found in neither list is only unbound.
void TDataSet::DetachField(TField* field) {
  declaredFields_.erase(std::remove(declaredFields_.begin(), declaredFields_.end(), field),
                        declaredFields_.end());
  fields_.erase(std::remove(fields_.begin(), fields_.end(), field), fields_.end());
  field->Unbind();
}

// A row that was edited and posted is read from edited_, which holds the whole row; other rows
// come from the packet.
Variant TDataSet::CellOf(std::size_t row, int column) const {
  auto edited = edited_.find(row);
  if (edited != edited_.end()) return edited->second[static_cast<std::size_t>(column)];
  return store_.Cell(row, static_cast<std::size_t>(column));
}

const Variant& TDataSet::CurrentValue(int fieldIndex) const {
  static const Variant kNull = Variant::Null();
  // In edit mode every field reads the edit buffer, whatever the row.
  if (state_ == TDataSetState::dsEdit) return editBuffer_[static_cast<std::size_t>(fieldIndex)];
  // filterRow_ is set only while OnFilterRecord runs, so the handler's field reads see the row
  // under test instead of the cursor's row.
  std::size_t row = filterRow_;
  if (row == SIZE_MAX) {
    if (order_.empty()) return kNull;
    row = order_[static_cast<std::size_t>(cursor_)];
  }
  // Only the cells a caller reads are decoded: a report walking 100,000 records reads a few
  // of their columns.
  auto column = static_cast<std::size_t>(fieldIndex);
  // An edited row is copied whole and marked fully decoded, with currentStarts_ emptied, which
  // turns off the lazy path below. A packet row only fetches its cell offsets.
  if (row != currentRow_) {
    auto edited = edited_.find(row);
    if (edited != edited_.end()) {
      current_ = edited->second;
      currentStarts_.clear();
      decoded_.assign(current_.size(), 1);
    } else {
      store_.CellStarts(row, currentStarts_);
      ForgetDecodedCells(currentStarts_.size());
    }
    currentRow_ = row;
  }
  // Decodes a cell on its first read. Later reads of the same row and column return the cached
  // Variant until the row changes or currentRow_ is reset.
  if (!currentStarts_.empty() && decoded_[column] == 0) {
    current_[column] = store_.CellAt(currentStarts_[column]);
    decoded_[column] = 1;
  }
  return current_[column];
}

// Only the cells read before are cleared: a record has many more cells than a walk reads.
void TDataSet::ForgetDecodedCells(std::size_t columns) const {
  // After an edited row decoded_ holds all ones, so the next packet row of the same width clears
  // every cell. When the width differs, both vectors are rebuilt.
  if (current_.size() != columns || decoded_.size() != columns) {
    current_.assign(columns, Variant());
    decoded_.assign(columns, 0);
    return;
  }
  for (std::size_t c = 0; c < columns; ++c) {
    if (decoded_[c] == 0) continue;
    current_[c] = Variant();
    decoded_[c] = 0;
  }
}

// Stores the value in the buffer, then notifies with the last field bound to that column, or with
// null if no field is bound to it.
void TDataSet::SetCurrentValue(int fieldIndex, Variant value) {
  if (state_ != TDataSetState::dsEdit) {
    throw EDatabaseError(Where() + ": Dataset not in edit or insert mode");
  }
  editBuffer_[static_cast<std::size_t>(fieldIndex)] = std::move(value);
  TField* changed = nullptr;
  for (TField* f : fields_) {
    if (f->Index() == fieldIndex) changed = f;
  }
  Notify(changed);
}

// A repeated Edit keeps the current buffer. The buffer starts as a copy of the row as posted so
// far, earlier edits included.
void TDataSet::Edit() {
  if (!Active())
    throw EDatabaseError(Where() + ": Cannot perform this operation on a closed dataset");
  if (state_ == TDataSetState::dsEdit) return;
  if (order_.empty()) throw EDatabaseError(Where() + ": Cannot modify an empty dataset");
  std::vector<Variant> row;
  std::size_t at = order_[static_cast<std::size_t>(cursor_)];
  auto edited = edited_.find(at);
  if (edited != edited_.end()) {
    row = edited->second;
  } else {
    store_.ReadRow(at, row);
  }
  editBuffer_ = std::move(row);
  state_ = TDataSetState::dsEdit;
}

void TDataSet::Post() {
  if (state_ != TDataSetState::dsEdit) return;
  BeforePost(this);
  std::size_t row = order_[static_cast<std::size_t>(cursor_)];
  edited_[row] = std::move(editBuffer_);
  editBuffer_.clear();
  // Resetting currentRow_ makes CurrentValue reload the row from edited_ instead of returning
  // cells decoded before the edit.
  currentRow_ = SIZE_MAX;
  // The state leaves edit mode before ApplyOrder, because in edit mode CurrentValue answers from
  // the edit buffer, which has just been emptied.
  state_ = TDataSetState::dsBrowse;
  // A posted change may move the record within its index; the cursor follows the record.
  ApplyOrder();
  auto at = std::find(order_.begin(), order_.end(), row);
  // If the change filters the record out, the cursor goes to the first visible record, and an
  // empty result leaves eof_ and bof_ both true.
  cursor_ = at == order_.end() ? 0 : static_cast<int>(at - order_.begin());
  if (at == order_.end()) eof_ = bof_ = order_.empty();
  Notify();
  AfterPost(this);
}

// Drops the buffer; the record keeps its last posted values.
void TDataSet::Cancel() {
  if (state_ != TDataSetState::dsEdit) return;
  editBuffer_.clear();
  state_ = TDataSetState::dsBrowse;
  Notify();
}

// With several fields, as in Locate("TD001;TD002", array of two values), the key values come from
// a variant array's first dimension, and their count must equal the count of fields. An unknown
// field name throws through FieldByName. A pending edit is posted first; records are then scanned
// in index order, and the first match becomes current.
bool TDataSet::Locate(std::string_view keyFields, const Variant& keyValues,
                      TLocateOptions options) {
  if (!Active()) return false;
  std::vector<int> columns;
  for (const std::string& name : SplitFieldList(keyFields))
    columns.push_back(FieldByName(name).Index());
  if (columns.empty()) return false;
  std::vector<Variant> keys;
  if (keyValues.IsArray()) {
    for (int i = keyValues.LowBound(); i <= keyValues.HighBound(); ++i)
      keys.push_back(keyValues[i]);
  } else {
    keys.push_back(keyValues);
  }
  if (keys.size() != columns.size()) {
    throw EDatabaseError(Where() + ": Locate has " + IntToStr(static_cast<int>(keys.size())) +
                         " values for " + IntToStr(static_cast<int>(columns.size())) + " fields");
  }
  if (state_ == TDataSetState::dsEdit) Post();
  for (std::size_t pos = 0; pos < order_.size(); ++pos) {
    bool all = true;
    for (std::size_t k = 0; k < columns.size() && all; ++k) {
      all = CellMatches(CellOf(order_[pos], columns[k]), keys[k], options);
    }
    if (all) {
      MoveTo(static_cast<int>(pos), true);
      return true;
    }
  }
  return false;
}

// IndexFieldNames and IndexName exclude each other, so setting one clears the other. An open
// dataset is reordered and moved to its first record.
void TDataSet::SetIndexFieldNames(std::string fields) {
  indexFieldNames_ = std::move(fields);
  indexName_.clear();
  if (Active()) {
    ApplyOrder();
    First();
  }
}

// The name is checked against IndexDefs except during csReading. An empty name clears the index.
void TDataSet::SetIndexName(std::string name) {
  if (!name.empty() && !ComponentState().Contains(csReading) && indexDefs_->Find(name) == nullptr)
    throw EDatabaseError(Where() + ": Index '" + name + "' not found");
  indexName_ = std::move(name);
  indexFieldNames_.clear();
  if (Active()) {
    ApplyOrder();
    First();
  }
}

// The text is parsed before anything is assigned, so invalid filter text throws and leaves the
// previous filter and terms in place. A new filter changes the order only while Filtered is on.
void TDataSet::SetFilter(const std::string& filter) {
  if (filter == filter_) return;
  filterTerms_ = TFilterParser(filter, Where()).Parse<TFilterTerm>();
  filter_ = filter;
  if (Active() && filtered_) {
    ApplyOrder();
    First();
  }
}

void TDataSet::SetFiltered(bool filtered) {
  if (filtered == filtered_) return;
  filtered_ = filtered;
  if (Active()) {
    ApplyOrder();
    First();
  }
}

// Terms are checked in order, and the first one that fails ends the test, so OnFilterRecord runs
// only for records the filter text accepts. filterRow_ returns to SIZE_MAX even when the handler
// throws, so later field reads go back to the cursor's row.
bool TDataSet::PassesFilter(std::size_t row) {
  for (const TFilterTerm& t : filterTerms_) {
    if (!TermHolds(CellOf(row, FieldByName(t.field).Index()), t.op, t.value, t.prefix))
      return false;
  }
  if (!OnFilterRecord) return true;
  bool accept = true;
  filterRow_ = row;
  try {
    OnFilterRecord(this, accept);
  } catch (...) {
    filterRow_ = SIZE_MAX;
    throw;
  }
  filterRow_ = SIZE_MAX;
  return accept;
}

// An IndexName with a definition supplies the field list; otherwise indexFieldNames_ does. Rows
// that pass the filter are collected in row order, and stable_sort keeps that order among equal
// keys. keys is indexed by row number and filled only for visible rows. For example, sorting on
// TD001 with cells "B", Null and "A" yields Null, "A", "B".
void TDataSet::ApplyOrder() {
  std::string list = indexFieldNames_;
  if (!indexName_.empty()) {
    if (TIndexDef* d = indexDefs_->Find(indexName_)) list = d->Fields;
  }
  sortFields_.clear();
  for (const std::string& name : SplitFieldList(list))
    sortFields_.push_back(FieldByName(name).Index());
  order_.clear();
  order_.reserve(store_.RowCount());
  for (std::size_t i = 0; i < store_.RowCount(); ++i) {
    if (!filtered_ || PassesFilter(i)) order_.push_back(i);
  }
  if (sortFields_.empty()) return;
  // The keys are read once, not at every comparison.
  std::vector<std::vector<Variant>> keys(store_.RowCount());
  for (std::size_t row : order_) {
    for (int f : sortFields_) keys[row].push_back(CellOf(row, f));
  }
  std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
    for (std::size_t k = 0; k < sortFields_.size(); ++k) {
      int c = CompareCells(keys[a][k], keys[b][k]);
      if (c != 0) return c < 0;
    }
    return false;
  });
}

// Data sources get one Notify when the last outstanding disable is released; calls beyond that
// count do nothing.
void TDataSet::EnableControls() {
  if (disableCount_ > 0 && --disableCount_ == 0) Notify();
}

// Nothing is sent while controls are disabled. Otherwise only enabled sources are called, with the
// changed field or null.
void TDataSet::Notify(TField* field) {
  if (disableCount_ > 0) return;
  for (TDataSource* s : sources_) {
    if (s->Enabled()) s->OnDataChange(s, field);
  }
}

void TDataSet::AttachSource(TDataSource* source) {
  sources_.push_back(source);
}

void TDataSet::DetachSource(TDataSource* source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

// --- data sources --------------------------------------------------------------------------

NV_PUBLISH(TDataSource) {
  b.Prop("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet);
  b.Prop("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled).Default(true);
  b.Prop("OnDataChange", &TDataSource::OnDataChange, &TDataSource::OnDataChange);
}

// Detaches from the dataset so the dataset holds no pointer to this source.
TDataSource::~TDataSource() {
  SetDataSet(nullptr);
}

// FreeNotification asks the dataset to report its removal, which Notification answers by dropping
// the pointer.
void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  if (dataSet_ != nullptr) dataSet_->DetachSource(this);
  dataSet_ = dataSet;
  if (dataSet_ != nullptr) {
    dataSet_->AttachSource(this);
    dataSet_->FreeNotification(this);
  }
}

void TDataSource::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == dataSet_) dataSet_ = nullptr;
}

}  // namespace nv
