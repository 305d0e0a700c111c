/*
 * Implements a tagged value that can hold nothing, Null, a small or full integer, a double, a
 * date, narrow or wide text, a reference-counted automation object, or a one- or two-dimensional
 * array, and converts between these on request. type_ says which union member is live. String,
 * OleStr and Array payloads are heap copies owned by the variant, and Dispatch holds one reference
 * on its object. Copying goes through CopyFrom, and destruction and move assignment go through
 * Release, each switching on the same tag. A refused conversion throws EVariantTypeCastError
 * naming both types, and array access checks each index against its dimension's bounds.
 */
#include "platform/core/Variant.h"

#include <cmath>
#include <limits>
#include <utility>

#include "platform/core/CodePage.h"
#include "platform/core/DateUtils.h"
#include "platform/core/SysUtils.h"

namespace nv {

struct Variant::ArrayData {
  std::vector<VarArrayBound> bounds;  // one or two dimensions
  std::vector<Variant> elements;      // row-major for two dimensions
};

// Returns the name used in cast-error messages; a value outside the listed enumerators yields
// "Unknown".
const char* VarTypeName(VarType type) {
  switch (type) {
    case VarType::Empty:
      return "Empty";
    case VarType::Null:
      return "Null";
    case VarType::SmallInt:
      return "SmallInt";
    case VarType::Integer:
      return "Integer";
    case VarType::Double:
      return "Double";
    case VarType::Date:
      return "Date";
    case VarType::OleStr:
      return "OleStr";
    case VarType::Dispatch:
      return "Dispatch";
    case VarType::Boolean:
      return "Boolean";
    case VarType::String:
      return "String";
    case VarType::Array:
      return "Array Variant";
  }
  return "Unknown";
}

namespace {

// Builds a message from the source type's name and the target name, for example "Could not convert
// variant of type (Dispatch) into type (String)", and always throws.
[[noreturn]] void CastError(VarType from, const char* to) {
  throw EVariantTypeCastError(std::string("Could not convert variant of type (") +
                              VarTypeName(from) + ") into type (" + to + ")");
}

// Rounds to the nearest integer, with halves going to even in the default rounding mode: 2.5 gives
// 2, 3.5 gives 4 and -2.5 gives -2. NaN, infinity or a result outside int, such as 3e9, throws a
// cast error that names the variant's own type.
int RoundToInteger(double value, VarType from) {
  double rounded = std::nearbyint(value);  // ties to even, as the platform rounds
  if (!std::isfinite(rounded) || rounded < std::numeric_limits<int>::min() ||
      rounded > std::numeric_limits<int>::max()) {
    CastError(from, "Integer");
  }
  return static_cast<int>(rounded);
}

// Accepts "True" or "False" as matched by SameText, and otherwise any number text, where zero is
// false and any other value is true: "0.0" gives false and "-3" gives true. Returns false and
// leaves value untouched when nothing fits.
bool TextToBoolean(const std::string& text, bool& value) {
  if (SameText(text, "True")) {
    value = true;
    return true;
  }
  if (SameText(text, "False")) {
    value = false;
    return true;
  }
  double number = 0;
  if (TryStrToFloat(text, number)) {
    value = number != 0;
    return true;
  }
  return false;
}

// Date texts in the order of ShortDateFormat, with an optional time "hh:nn[:ss]".
bool TextToDate(const std::string& text, TDateTime& value) {
  // Splits at the first space: the part before it is the date and the trimmed rest is the time.
  // Each part is then cut at the current DateSeparator or TimeSeparator.
  const TFormatSettings& fs = FormatSettings();
  std::string t = Trim(text);
  std::string datePart = t;
  std::string timePart;
  if (size_t space = t.find(' '); space != std::string::npos) {
    datePart = t.substr(0, space);
    timePart = Trim(t.substr(space + 1));
  }
  // Reads up to three integer pieces. A piece that is empty or not an integer rejects the whole
  // text, and fewer than three pieces are refused after the loop.
  int parts[3] = {0, 0, 0};
  int count = 0;
  size_t start = 0;
  while (count < 3) {
    size_t sep = datePart.find(fs.DateSeparator, start);
    std::string piece =
        datePart.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
    if (!TryStrToInt(piece, parts[count])) return false;
    ++count;
    if (sep == std::string::npos) break;
    start = sep + 1;
  }
  if (count != 3) return false;
  // Only the first letter of ShortDateFormat picks the order. With a 'd' first, "3/4/5" gives day
  // 3, month 4 and year 5. An 'm' gives month, day, year, and any other letter keeps year, month,
  // day.
  char first = LowerCase(fs.ShortDateFormat.substr(0, 1)).c_str()[0];
  int year = parts[0], month = parts[1], day = parts[2];
  if (first == 'm') {
    month = parts[0], day = parts[1], year = parts[2];
  } else if (first == 'd') {
    day = parts[0], month = parts[1], year = parts[2];
  }
  // TryEncodeDate refuses an impossible combination, such as month 13, and that fails the whole
  // conversion.
  if (!TryEncodeDate(year, month, day, value)) return false;
  if (timePart.empty()) return true;
  int hms[3] = {0, 0, 0};
  int n = 0;
  start = 0;
  // The time needs hours and minutes, and seconds are optional, so "9:30" passes while a lone "9"
  // is refused by the n < 2 test.
  while (n < 3) {
    size_t sep = timePart.find(fs.TimeSeparator, start);
    std::string piece =
        timePart.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
    if (!TryStrToInt(piece, hms[n])) return false;
    ++n;
    if (sep == std::string::npos) break;
    start = sep + 1;
  }
  TDateTime time = 0;
  if (n < 2 || !TryEncodeTime(hms[0], hms[1], hms[2], 0, time)) return false;
  value += time;
  return true;
}

}  // namespace

// True is stored as -1, so AsInteger on a true Boolean gives -1 and operator== finds it equal to
// Integer -1.
Variant::Variant(bool value) noexcept : type_(VarType::Boolean), smallInt_(value ? -1 : 0) {}
Variant::Variant(std::int16_t value) noexcept : type_(VarType::SmallInt), smallInt_(value) {}
Variant::Variant(int value) noexcept : type_(VarType::Integer), integer_(value) {}
Variant::Variant(double value) noexcept : type_(VarType::Double), double_(value) {}
// A null pointer becomes a variant with no characters instead of being dereferenced.
Variant::Variant(const char* text) : Variant(std::string(text == nullptr ? "" : text)) {}
Variant::Variant(std::string text) noexcept
    : type_(VarType::String), string_(new std::string(std::move(text))) {}
Variant::Variant(std::string_view text) : Variant(std::string(text)) {}
Variant::Variant(std::u16string text) noexcept
    : type_(VarType::OleStr), wide_(new std::u16string(std::move(text))) {}
Variant::Variant(const char16_t* text) : Variant(std::u16string(text == nullptr ? u"" : text)) {}
// Takes a reference of its own on the object, which Release gives back when the variant is cleared
// or destroyed. A null object still makes a Dispatch variant, and AsObject reports it as null.
Variant::Variant(IDispatchObject* object) noexcept : type_(VarType::Dispatch), object_(object) {
  if (object_ != nullptr) object_->AddRef();
}

// Starts from a default-constructed variant and only retags it, since Null carries no payload.
Variant Variant::Null() {
  Variant v;
  v.type_ = VarType::Null;
  return v;
}

// Builds the variant from the number and then retags it as Date, so the number stays in double_
// and numeric conversions read it unchanged.
Variant Variant::FromDate(TDateTime value) {
  Variant v(value);
  v.type_ = VarType::Date;
  return v;
}

namespace {

// Whoever walks a dimension counts up to one past its high bound: that index must be an int,
// and so must the high bound below it. Anything else is refused before anyone walks it.
void CheckBound(VarArrayBound b) {
  // For example, low bound 10 with 5 elements gives end 15 and high bound 14. Low bound INT_MAX
  // with one element gives end INT_MAX + 1, which is computed in 64 bits so it cannot wrap, and is
  // refused.
  if (b.elementCount < 0) throw EVariantError("Variant array bounds: negative element count");
  std::int64_t end = static_cast<std::int64_t>(b.lowBound) + b.elementCount;
  if (end <= std::numeric_limits<int>::min() || end > std::numeric_limits<int>::max()) {
    throw EVariantError("Variant array bounds: high bound out of range");
  }
}

}  // namespace

// Creates count Empty elements, indexed from lowBound through lowBound + count - 1. A count of
// zero makes an empty array whose high bound is lowBound - 1.
Variant Variant::Array(int lowBound, int count) {
  CheckBound({lowBound, count});
  Variant v;
  v.array_ = new ArrayData{{VarArrayBound{lowBound, count}},
                           std::vector<Variant>(static_cast<size_t>(count))};
  v.type_ = VarType::Array;
  return v;
}

// Both bounds are checked before rows.elementCount * columns.elementCount Empty cells are
// allocated, laid out row by row as At expects.
Variant Variant::Array2D(VarArrayBound rows, VarArrayBound columns) {
  CheckBound(rows);
  CheckBound(columns);
  Variant v;
  size_t size = static_cast<size_t>(rows.elementCount) * static_cast<size_t>(columns.elementCount);
  v.array_ = new ArrayData{{rows, columns}, std::vector<Variant>(size)};
  v.type_ = VarType::Array;
  return v;
}

// The array takes the vector's elements as they are, indexed from 0.
Variant Variant::ArrayOf(std::vector<Variant> elements) {
  Variant v;
  int count = static_cast<int>(elements.size());
  v.array_ = new ArrayData{{VarArrayBound{0, count}}, std::move(elements)};
  v.type_ = VarType::Array;
  return v;
}

Variant::Variant(const Variant& other) {
  CopyFrom(other);
}

Variant::Variant(Variant&& other) noexcept : type_(other.type_) {
  double_ = other.double_;
  // Moving steals the payload pointer: the bit copy above carried it.
  switch (type_) {
    case VarType::String:
      string_ = other.string_;
      break;
    case VarType::OleStr:
      wide_ = other.wide_;
      break;
    case VarType::Array:
      array_ = other.array_;
      break;
    case VarType::Dispatch:
      object_ = other.object_;
      break;
    default:
      break;
  }
  // Leaving the source Empty means its destructor and Release free nothing, so the payload keeps
  // exactly one owner.
  other.type_ = VarType::Empty;
}

// Copying into a temporary first means that a copy which throws, such as a failed allocation,
// leaves *this untouched. Only the noexcept move then replaces the old value.
Variant& Variant::operator=(const Variant& other) {
  if (this != &other) {
    Variant copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  if (this != &other) {
    Release();
    // Release has already freed the old payload and set Empty, so the placement move construction
    // starts over a variant that owns nothing.
    new (this) Variant(std::move(other));
  }
  return *this;
}

Variant::~Variant() {
  Release();
}

// Frees the payload or drops the reference that matches type_, then marks the variant Empty so a
// second Release does nothing.
void Variant::Release() noexcept {
  switch (type_) {
    case VarType::String:
      delete string_;
      break;
    case VarType::OleStr:
      delete wide_;
      break;
    case VarType::Array:
      delete array_;
      break;
    case VarType::Dispatch:
      if (object_ != nullptr) object_->Release();
      break;
    default:
      break;
  }
  type_ = VarType::Empty;
}

void Variant::CopyFrom(const Variant& other) {
  // type_ stays Empty until the payload is in place, so if allocating the copy throws, the variant
  // never claims a pointer it does not hold. Arrays are copied deeply through ArrayData's copy,
  // and objects are shared with one more reference.
  type_ = VarType::Empty;
  switch (other.type_) {
    case VarType::String:
      string_ = new std::string(*other.string_);
      break;
    case VarType::OleStr:
      wide_ = new std::u16string(*other.wide_);
      break;
    case VarType::Array:
      array_ = new ArrayData(*other.array_);
      break;
    case VarType::Dispatch:
      object_ = other.object_;
      if (object_ != nullptr) object_->AddRef();
      break;
    default:
      // Number-like types keep their value in the union, and copying double_ carries its bits over
      // whichever of those members is live.
      double_ = other.double_;
      break;
  }
  type_ = other.type_;
}

bool Variant::IsNumeric() const noexcept {
  return type_ == VarType::SmallInt || type_ == VarType::Integer || type_ == VarType::Double;
}

// Null, Dispatch and Array reach the default branch and throw. Boolean spells out True or False,
// and wide text is narrowed with WideToAnsi.
std::string Variant::AsString() const {
  switch (type_) {
    case VarType::Empty:
      return {};
    case VarType::SmallInt:
      return IntToStr(smallInt_);
    case VarType::Integer:
      return IntToStr(integer_);
    case VarType::Double:
      return FloatToStr(double_);
    case VarType::Date:
      return DateTimeToStr(double_);
    case VarType::Boolean:
      return smallInt_ != 0 ? "True" : "False";
    case VarType::String:
      return *string_;
    case VarType::OleStr:
      return WideToAnsi(*wide_);
    default:
      CastError(type_, "String");
  }
}

// Wide text is returned as stored, with no round trip through the narrow code page. Every other
// type converts through AsString and throws wherever AsString does.
std::u16string Variant::AsWideString() const {
  if (type_ == VarType::OleStr) return *wide_;
  return AnsiToWide(AsString());
}

int Variant::AsInteger() const {
  switch (type_) {
    case VarType::Empty:
      return 0;
    case VarType::SmallInt:
    case VarType::Boolean:
      return smallInt_;
    case VarType::Integer:
      return integer_;
    case VarType::Double:
    case VarType::Date:
      return RoundToInteger(double_, type_);
    case VarType::String:
    // Text is tried as an integer, then as a number rounded half to even ("2.5" gives 2), then as
    // a Boolean word ("True" gives -1). It throws only when all three fail.
    case VarType::OleStr: {
      std::string text = AsString();
      int value = 0;
      if (TryStrToInt(text, value)) return value;
      double number = 0;
      if (TryStrToFloat(text, number)) return RoundToInteger(number, type_);
      bool flag = false;
      if (TextToBoolean(text, flag)) return flag ? -1 : 0;
      CastError(type_, "Integer");
    }
    default:
      CastError(type_, "Integer");
  }
}

double Variant::AsDouble() const {
  switch (type_) {
    case VarType::Empty:
      return 0;
    case VarType::SmallInt:
    case VarType::Boolean:
      return smallInt_;
    case VarType::Integer:
      return integer_;
    case VarType::Double:
    case VarType::Date:
      return double_;
    case VarType::String:
    // Text must parse as a number; unlike AsInteger, this refuses Boolean words such as "True".
    case VarType::OleStr: {
      double number = 0;
      if (TryStrToFloat(AsString(), number)) return number;
      CastError(type_, "Double");
    }
    default:
      CastError(type_, "Double");
  }
}

bool Variant::AsBoolean() const {
  switch (type_) {
    case VarType::Empty:
      return false;
    case VarType::SmallInt:
    case VarType::Boolean:
      return smallInt_ != 0;
    case VarType::Integer:
      return integer_ != 0;
    case VarType::Double:
    case VarType::Date:
      return double_ != 0;
    case VarType::String:
    // Text accepts True, False or any number, as TextToBoolean decides.
    case VarType::OleStr: {
      bool value = false;
      if (TextToBoolean(AsString(), value)) return value;
      CastError(type_, "Boolean");
    }
    default:
      CastError(type_, "Boolean");
  }
}

// Text is read first as a date in ShortDateFormat order, then as a plain number. Boolean is
// refused. Every other type goes through AsDouble, so Empty gives 0 and Null throws.
TDateTime Variant::AsDate() const {
  if (type_ == VarType::String || type_ == VarType::OleStr) {
    std::string text = AsString();
    TDateTime value = 0;
    if (TextToDate(text, value)) return value;
    double number = 0;
    if (TryStrToFloat(text, number)) return number;
    CastError(type_, "Date");
  }
  if (type_ == VarType::Boolean) CastError(type_, "Date");
  return AsDouble();
}

// Returns null for any variant that is not Dispatch instead of throwing; RequireObject turns that
// null into an error.
IDispatchObject* Variant::AsObject() const {
  return type_ == VarType::Dispatch ? object_ : nullptr;
}

const Variant::ArrayData& Variant::ArrayRef() const {
  if (type_ != VarType::Array) throw EVariantError("Variant is not an array");
  return *array_;
}

Variant::ArrayData& Variant::ArrayRef() {
  if (type_ != VarType::Array) throw EVariantError("Variant is not an array");
  return *array_;
}

// Gives 0 instead of throwing for a variant that is not an array.
int Variant::DimCount() const noexcept {
  return type_ == VarType::Array ? static_cast<int>(array_->bounds.size()) : 0;
}

// Dimensions are numbered from 1, so dimension 0 or one beyond DimCount throws
// EVariantBadIndexError.
int Variant::LowBound(int dim) const {
  const ArrayData& a = ArrayRef();
  if (dim < 1 || dim > static_cast<int>(a.bounds.size())) {
    throw EVariantBadIndexError("Variant array dimension " + IntToStr(dim) + " out of range");
  }
  return a.bounds[static_cast<size_t>(dim - 1)].lowBound;
}

int Variant::HighBound(int dim) const {
  const ArrayData& a = ArrayRef();
  if (dim < 1 || dim > static_cast<int>(a.bounds.size())) {
    throw EVariantBadIndexError("Variant array dimension " + IntToStr(dim) + " out of range");
  }
  return a.bounds[static_cast<size_t>(dim - 1)].HighBound();
}

// Reports the first dimension only, which for a two-dimensional array is the row count.
int Variant::ElementCount() const {
  return ArrayRef().bounds[0].elementCount;
}

namespace {
[[noreturn]] void BadIndex(int index, const VarArrayBound& b) {
  throw EVariantBadIndexError("Variant array index " + IntToStr(index) + " out of bounds " +
                              IntToStr(b.lowBound) + ".." + IntToStr(b.HighBound()));
}
// Checks both bounds before subtracting, so the offset always stays below the dimension's element
// count. With bounds 1..3, index 3 gives offset 2 and index 4 throws.
size_t Offset(int index, const VarArrayBound& b) {
  if (index < b.lowBound || index > b.HighBound()) BadIndex(index, b);
  return static_cast<size_t>(index - b.lowBound);
}
}  // namespace

Variant& Variant::operator[](int index) {
  ArrayData& a = ArrayRef();
  if (a.bounds.size() != 1) throw EVariantBadIndexError("Variant array has two dimensions");
  return a.elements[Offset(index, a.bounds[0])];
}

const Variant& Variant::operator[](int index) const {
  const ArrayData& a = ArrayRef();
  if (a.bounds.size() != 1) throw EVariantBadIndexError("Variant array has two dimensions");
  return a.elements[Offset(index, a.bounds[0])];
}

// Cells are stored row by row. With rows 1..3 and columns 0..3, At(2, 3) lands on (2 - 1) * 4 + 3
// = 7.
Variant& Variant::At(int row, int column) {
  ArrayData& a = ArrayRef();
  if (a.bounds.size() != 2) throw EVariantBadIndexError("Variant array has one dimension");
  return a.elements[Offset(row, a.bounds[0]) * static_cast<size_t>(a.bounds[1].elementCount) +
                    Offset(column, a.bounds[1])];
}

const Variant& Variant::At(int row, int column) const {
  const ArrayData& a = ArrayRef();
  if (a.bounds.size() != 2) throw EVariantBadIndexError("Variant array has one dimension");
  return a.elements[Offset(row, a.bounds[0]) * static_cast<size_t>(a.bounds[1].elementCount) +
                    Offset(column, a.bounds[1])];
}

// Keeps the low bound and the existing elements up to the new size, and added elements are Empty.
// With low bound 1, Redim(0) leaves an empty array, while Redim(-1) throws because count =
// highBound - lowBound + 1 goes negative.
void Variant::Redim(int highBound) {
  ArrayData& a = ArrayRef();
  if (a.bounds.size() != 1) throw EVariantBadIndexError("Only one-dimensional arrays redim");
  std::int64_t count = static_cast<std::int64_t>(highBound) - a.bounds[0].lowBound + 1;
  if (count < 0) throw EVariantBadIndexError("Variant array bounds: high below low");
  // One past the new high bound must be an int too (see CheckBound).
  if (count > std::numeric_limits<int>::max() || highBound == std::numeric_limits<int>::max()) {
    throw EVariantBadIndexError("Variant array bounds: high bound out of range");
  }
  a.bounds[0].elementCount = static_cast<int>(count);
  a.elements.resize(static_cast<size_t>(count));
}

namespace {
IDispatchObject* RequireObject(const Variant& v) {
  IDispatchObject* object = v.AsObject();
  if (object == nullptr) {
    throw EVariantError("Variant does not reference an automation object");
  }
  return object;
}
}  // namespace

Variant Variant::Call(std::string_view method, std::vector<Variant> args) const {
  return RequireObject(*this)->Invoke(method, InvokeKind::Method, args);
}

// Hands Invoke the caller's own vector, while Call hands it a vector that ends with the call.
Variant Variant::CallRef(std::string_view method, std::vector<Variant>& args) const {
  return RequireObject(*this)->Invoke(method, InvokeKind::Method, args);
}

Variant Variant::Get(std::string_view property, std::vector<Variant> args) const {
  return RequireObject(*this)->Invoke(property, InvokeKind::PropertyGet, args);
}

// A property write sends the new value as the single argument and ignores whatever Invoke returns.
void Variant::Set(std::string_view property, Variant value) const {
  std::vector<Variant> args{std::move(value)};
  RequireObject(*this)->Invoke(property, InvokeKind::PropertyPut, args);
}

namespace {
// Booleans and dates count as numbers for equality, so they compare by value with each other and
// with the numeric types.
bool IsNumberLike(VarType t) {
  return t == VarType::SmallInt || t == VarType::Integer || t == VarType::Double ||
         t == VarType::Date || t == VarType::Boolean;
}
}  // namespace

// Empty and Null equal only their own kind, so Null never equals Empty. Number-like values compare
// as doubles, so Date 2.0 equals Integer 2. Two wide texts compare exactly, while a narrow and a
// wide text are compared after narrowing. Objects compare by pointer, and arrays by shape and then
// element by element through this operator. Any other pairing is unequal.
bool operator==(const Variant& a, const Variant& b) {
  VarType ta = a.Type();
  VarType tb = b.Type();
  if (ta == VarType::Empty || tb == VarType::Empty || ta == VarType::Null || tb == VarType::Null) {
    return ta == tb;
  }
  if (IsNumberLike(ta) && IsNumberLike(tb)) return a.AsDouble() == b.AsDouble();
  if (a.IsText() && b.IsText()) {
    if (ta == VarType::OleStr && tb == VarType::OleStr) return a.AsWideString() == b.AsWideString();
    return a.AsString() == b.AsString();
  }
  if (ta == VarType::Dispatch && tb == VarType::Dispatch) return a.AsObject() == b.AsObject();
  if (ta == VarType::Array && tb == VarType::Array) {
    if (a.DimCount() != b.DimCount()) return false;
    for (int d = 1; d <= a.DimCount(); ++d) {
      if (a.LowBound(d) != b.LowBound(d) || a.HighBound(d) != b.HighBound(d)) return false;
    }
    return a.array_->elements == b.array_->elements;
  }
  return false;
}

// Null and Empty give empty text instead of the cast error AsString raises for Null. Dispatch and
// Array still throw.
std::string VarToStr(const Variant& value) {
  if (value.IsNull() || value.IsEmpty()) return {};
  return value.AsString();
}

// Only Empty, Null and zero-length text count as blank; a zero number is not blank.
bool VarIsBlank(const Variant& v) {
  if (v.IsEmpty() || v.IsNull()) return true;
  if (v.Type() == VarType::String) return v.AsString().empty();
  if (v.Type() == VarType::OleStr) return v.AsWideString().empty();
  return false;
}

}  // namespace nv
