// Access to published properties by name and by dotted path.
#include <charconv>

#include "platform/rtti/Classes.h"
#include "platform/rtti/TypInfo.h"

namespace nv {

namespace {

// Gives the article-and-noun phrase used in error messages for a property kind; any kind not
// listed falls through to "a value".
const char* KindWord(TTypeKind kind) {
  switch (kind) {
    case tkInteger:
      return "an integer";
    case tkChar:
      return "a char";
    case tkEnumeration:
      return "an enumeration";
    case tkFloat:
      return "a float";
    case tkString:
      return "a string";
    case tkSet:
      return "a set";
    case tkClass:
      return "an object";
    case tkMethod:
      return "an event";
  }
  return "a value";
}

// Builds the lower-case "property X of C" phrase. It always starts with "property", so callers
// that open a sentence with it can safely capitalise index 0.
std::string Where(const TPropInfo& info, const TObject& obj) {
  return "property " + info.Name + " of " + obj.ClassName();
}

// Throws a kind-mismatch error such as "Property X of C is a float, not an ordinal". Being
// noreturn lets each getter and setter carry on as if the kind check passed.
[[noreturn]] void WrongKind(const TPropRef& ref, const char* wanted) {
  std::string where = Where(*ref.Info, *ref.Instance);
  where[0] = 'P';
  throw EPropertyError(where + " is " + KindWord(ref.Info->Kind) + ", not " + wanted);
}

// Setters call this after their kind check, so on a property that is both of the wrong kind and
// unwritable, the wrong-kind error is the one reported.
void CheckWritable(const TPropRef& ref) {
  if (!ref.Info->Writable()) {
    std::string where = Where(*ref.Info, *ref.Instance);
    where[0] = 'P';
    throw EPropertyError(where + " is read-only");
  }
}

// Walks "A.B.C" and insists that the last part is a property too (or answers nothing).
TPropRef Resolve(const TObject& object, std::string_view path, bool insist) {
  // Turns a path into a property reference. A failure on a middle part comes back from the walk as
  // a null Holder, or as a throw when insist is set. A last part that names no property is
  // reported here. So with insist false, every kind of failure gives an empty TPropRef.
  const TPropPath walk = WalkPropPath(object, path, insist);
  if (walk.Holder == nullptr) return {};
  if (walk.Info == nullptr) {
    if (insist) throw EPropertyError(NoPropertyMessage(*walk.Holder, walk.Last));
    return {};
  }
  return {walk.Holder, walk.Info};
}

// std::to_chars without a format gives the shortest text that reads back to the same double; for
// example, 0.1 gives "0.1" rather than a long expansion.
std::string FloatText(double value) {
  char buf[40];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, end);
}

// Names used by reference and event properties are looked up from the component's Owner, or from
// the component itself when it has none. Objects that are not components have no root and give
// null.
TComponent* LookupRoot(TObject& instance) {
  auto* component = dynamic_cast<TComponent*>(&instance);
  if (!component) return nullptr;
  return component->Owner() ? component->Owner() : component;
}

}  // namespace

std::string NoPropertyMessage(const TObject& holder, std::string_view name) {
  return holder.ClassName() + " has no property " + std::string(name);
}

// Steps through a dotted path from object. Every part but the last must either be claimed by
// select or name an object property holding a non-null object. The last part is looked up but not
// checked, so Info may be null. With insist false, each failure gives an empty TPropPath instead
// of a throw.
TPropPath WalkPropPath(const TObject& object, std::string_view path, bool insist,
                       const TPathSelector& select) {
  // The walk hands mutable holders back to the setters, so the const-ness of the starting object
  // is dropped here.
  TObject* current = const_cast<TObject*>(&object);
  // Returns an empty TPropPath in non-insisting mode, so every failure exit below can be written
  // as "return fail(...)".
  const auto fail = [&](const std::string& message) {
    if (insist) throw EPropertyError(message);
    return TPropPath{};
  };
  for (;;) {
    // For "Font.Size", the first pass takes part "Font" and leaves path "Size". The second pass
    // finds no dot and looks up Size on the object that Font holds. A path with no dot resolves
    // directly on object.
    const size_t dot = path.find('.');
    const std::string_view part = path.substr(0, dot);
    if (dot == std::string_view::npos)
      return {current, part, current->ClassInfo().FindProperty(part)};
    path = path.substr(dot + 1);
    // The selector gets the first say on each middle part. An empty optional means the part is not
    // the selector's, so normal property lookup follows. An optional holding null means the
    // selector recognised the part but found no such element.
    if (select) {
      if (std::optional<TObject*> selected = select(*current, part)) {
        if (*selected == nullptr)
          return fail(current->ClassName() + " has no element " + std::string(part));
        current = *selected;
        continue;
      }
    }
    const TPropInfo* info = current->ClassInfo().FindProperty(part);
    if (info == nullptr) return fail(NoPropertyMessage(*current, part));
    // Only object-kind properties can be stepped through; an ordinal or string in the middle of a
    // path stops the walk.
    if (info->Kind != tkClass)
      return fail("Property " + info->Name + " of " + current->ClassName() + " is " +
                  KindWord(info->Kind) + ", not an object");
    TObject* next = info->GetObject(*current);
    if (next == nullptr)
      return fail("Property " + info->Name + " of " + current->ClassName() + " holds no object");
    current = next;
  }
}

namespace rtti_detail {
// The message names the rejected number, the property and its declared type name, so a range
// failure can be told apart from a parse failure.
void ThrowValueRange(const TPropInfo& info, const TObject& obj, std::int64_t value) {
  throw EPropertyError("Value " + std::to_string(value) + " is out of range for " +
                       Where(info, obj) + " (" + info.TypeName + ")");
}
}  // namespace rtti_detail

// FindPropRef answers an empty reference for any path that does not resolve, while GetPropRef
// throws EPropertyError with the reason instead.
TPropRef FindPropRef(const TObject& object, std::string_view path) {
  return Resolve(object, path, false);
}
TPropRef GetPropRef(const TObject& object, std::string_view path) {
  return Resolve(object, path, true);
}
// True only when every part of the path resolves, including the last one.
bool IsPublishedProp(const TObject& object, std::string_view path) {
  return static_cast<bool>(FindPropRef(object, path));
}

// Looks up a single name on the class only; dots are not walked here.
const TPropInfo* FindPropInfo(const TClassInfo& info, std::string_view name) {
  return info.FindProperty(name);
}
const TPropInfo& GetPropInfo(const TClassInfo& info, std::string_view name) {
  const TPropInfo* p = info.FindProperty(name);
  if (!p) throw EPropertyError(info.ClassName() + " has no property " + std::string(name));
  return *p;
}

// Gives the raw stored ordinal with no text conversion. For a set this is its bit mask.
std::int64_t GetOrdProp(const TObject& object, std::string_view path) {
  TPropRef ref = GetPropRef(object, path);
  if (!ref.Info->IsOrdinal()) WrongKind(ref, "an ordinal");
  return ref.Info->GetOrd(*ref.Instance);
}

// Checks run in this order: resolve, kind, writability, range. Both bounds are inclusive: with
// MinValue 0 and MaxValue 255, the value 255 is stored and 256 throws.
void SetOrdProp(TObject& object, std::string_view path, std::int64_t value) {
  TPropRef ref = GetPropRef(object, path);
  if (!ref.Info->IsOrdinal()) WrongKind(ref, "an ordinal");
  CheckWritable(ref);
  if (value < ref.Info->MinValue || value > ref.Info->MaxValue)
    rtti_detail::ThrowValueRange(*ref.Info, *ref.Instance, value);
  ref.Info->SetOrd(*ref.Instance, value);
}

double GetFloatProp(const TObject& object, std::string_view path) {
  TPropRef ref = GetPropRef(object, path);
  if (ref.Info->Kind != tkFloat) WrongKind(ref, "a float");
  return ref.Info->GetFloat(*ref.Instance);
}

// Float properties carry no range check; any double the setter accepts is stored as given.
void SetFloatProp(TObject& object, std::string_view path, double value) {
  TPropRef ref = GetPropRef(object, path);
  if (ref.Info->Kind != tkFloat) WrongKind(ref, "a float");
  CheckWritable(ref);
  ref.Info->SetFloat(*ref.Instance, value);
}

std::string GetStrProp(const TObject& object, std::string_view path) {
  TPropRef ref = GetPropRef(object, path);
  if (ref.Info->Kind != tkString) WrongKind(ref, "a string");
  return ref.Info->GetStr(*ref.Instance);
}

void SetStrProp(TObject& object, std::string_view path, const std::string& value) {
  TPropRef ref = GetPropRef(object, path);
  if (ref.Info->Kind != tkString) WrongKind(ref, "a string");
  CheckWritable(ref);
  ref.Info->SetStr(*ref.Instance, value);
}

TObject* GetObjectProp(const TObject& object, std::string_view path) {
  TPropRef ref = GetPropRef(object, path);
  if (ref.Info->Kind != tkClass) WrongKind(ref, "an object");
  return ref.Info->GetObject(*ref.Instance);
}

// Null is always accepted and clears the property. Any other object must inherit from the
// property's declared class, or the error names both class names.
void SetObjectProp(TObject& object, std::string_view path, TObject* value) {
  TPropRef ref = GetPropRef(object, path);
  if (ref.Info->Kind != tkClass) WrongKind(ref, "an object");
  CheckWritable(ref);
  const TClassInfo& wanted = ref.Info->PropClass();
  if (value && !value->InheritsFrom(wanted))
    throw EPropertyError("Property " + ref.Info->Name + " of " + ref.Instance->ClassName() +
                         " holds a " + wanted.ClassName() + ", not a " + value->ClassName());
  ref.Info->SetObject(*ref.Instance, value);
}

TMethod GetMethodProp(const TObject& object, std::string_view path) {
  TPropRef ref = GetPropRef(object, path);
  if (ref.Info->Kind != tkMethod) WrongKind(ref, "an event");
  return ref.Info->GetMethod(*ref.Instance);
}

// An unassigned method clears the event with no signature check. An assigned one must match the
// property's signature exactly; a nameless one is called "(anonymous)" in the error.
void SetMethodProp(TObject& object, std::string_view path, const TMethod& value) {
  TPropRef ref = GetPropRef(object, path);
  if (ref.Info->Kind != tkMethod) WrongKind(ref, "an event");
  CheckWritable(ref);
  if (value.Assigned() && value.Signature != ref.Info->Signature)
    throw EMethodError("Method " + (value.Name.empty() ? std::string("(anonymous)") : value.Name) +
                       " does not fit " + Where(*ref.Info, *ref.Instance) + " (" +
                       ref.Info->TypeName + ")");
  ref.Info->SetMethod(*ref.Instance, value);
}

// Converts the stored ordinal to its name through the property's enumeration info.
std::string GetEnumProp(const TObject& object, std::string_view path) {
  TPropRef ref = GetPropRef(object, path);
  if (ref.Info->Kind != tkEnumeration) WrongKind(ref, "an enumeration");
  return ref.Info->EnumInfo->Name(ref.Info->GetOrd(*ref.Instance));
}

// After the kind check, this hands the work to SetPropValue, which resolves the path again and
// parses through TextToOrd. A plain number is therefore also accepted, and both go through the
// range check.
void SetEnumProp(TObject& object, std::string_view path, std::string_view name) {
  TPropRef ref = GetPropRef(object, path);
  if (ref.Info->Kind != tkEnumeration) WrongKind(ref, "an enumeration");
  SetPropValue(object, path, name);
}

std::string GetSetProp(const TObject& object, std::string_view path) {
  TPropRef ref = GetPropRef(object, path);
  if (ref.Info->Kind != tkSet) WrongKind(ref, "a set");
  return OrdToText(*ref.Info, ref.Info->GetOrd(*ref.Instance));
}

// Same route as SetEnumProp. The text may be "[A,C]", an unbracketed name list, or a raw number
// mask.
void SetSetProp(TObject& object, std::string_view path, std::string_view names) {
  TPropRef ref = GetPropRef(object, path);
  if (ref.Info->Kind != tkSet) WrongKind(ref, "a set");
  SetPropValue(object, path, names);
}

// Integers print as their identifier when the IdentMap knows the value, and otherwise as digits.
// An enumeration value with no name prints as its number. A set prints as a bracketed list of
// names: with names A, B, C, the mask 5 (bits 0 and 2) gives "[A,C]".
std::string OrdToText(const TPropInfo& info, std::int64_t value) {
  switch (info.Kind) {
    case tkInteger:
      if (info.IdentMap)
        if (const char* ident = info.IdentMap->ToIdent(value)) return ident;
      return std::to_string(value);
    case tkChar:
      return std::string(1, static_cast<char>(value));
    case tkEnumeration: {
      const std::string& name = info.EnumInfo->Name(value);
      return name.empty() ? std::to_string(value) : name;
    }
    case tkSet: {
      std::string text = "[";
      // Only bits below both the enumeration count and 64 are read, which keeps the shift inside a
      // 64-bit word; higher bits are dropped from the text.
      for (int i = 0; i < info.EnumInfo->Count() && i < 64; ++i) {
        if (!(static_cast<std::uint64_t>(value) & (std::uint64_t{1} << i))) continue;
        if (text.size() > 1) text += ',';
        text += info.EnumInfo->Name(i);
      }
      return text + "]";
    }
    default:
      return std::to_string(value);
  }
}

// Reads ordinal text back, undoing OrdToText. Integer, char and enumeration text that matches no
// identifier falls through to a plain number parse of the trimmed text. Floats, strings and every
// other kind give nullopt.
std::optional<std::int64_t> TextToOrd(const TPropInfo& info, std::string_view text) {
  std::string trimmed = Trim(text);
  std::int64_t number = 0;
  switch (info.Kind) {
    case tkInteger:
      if (info.IdentMap)
        if (auto v = info.IdentMap->ToValue(trimmed)) return v;
      break;
    case tkChar:
      // The untrimmed text is checked first, so a lone space is taken as the space character
      // rather than being trimmed away. "#65" gives the number 65.
      if (text.size() == 1) return static_cast<unsigned char>(text[0]);
      if (trimmed.size() > 1 && trimmed[0] == '#' && TryStrToInt64(trimmed.substr(1), number))
        return number;
      break;
    case tkEnumeration: {
      int v = info.EnumInfo->Value(trimmed);
      if (v >= 0) return v;
      break;
    }
    case tkSet: {
      std::string_view body = trimmed;
      bool bracketed = body.size() >= 2 && body.front() == '[' && body.back() == ']';
      if (bracketed) body = body.substr(1, body.size() - 2);
      // A number is taken as a raw mask only when it is unbracketed, so "[5]" is read as an
      // element name, not as a mask.
      if (!bracketed && TryStrToInt64(body, number)) return number;
      std::uint64_t bits = 0;
      size_t start = 0;
      // Using <= makes the segment after the last comma get read too. For "[]", the body is empty:
      // one empty segment is skipped and the result is 0. Empty segments such as those in "A,,C"
      // are skipped as well.
      while (start <= body.size()) {
        size_t comma = body.find(',', start);
        if (comma == std::string_view::npos) comma = body.size();
        std::string name = Trim(body.substr(start, comma - start));
        if (!name.empty()) {
          int v = info.EnumInfo->Value(name);
          // One unknown name rejects the whole set; no partial mask is returned.
          if (v < 0) return std::nullopt;
          bits |= std::uint64_t{1} << v;
        }
        start = comma + 1;
      }
      return static_cast<std::int64_t>(bits);
    }
    default:
      return std::nullopt;
  }
  if (TryStrToInt64(trimmed, number)) return number;
  return std::nullopt;
}

// Float text uses the shortest round-trip form. A null object gives empty text. A reference
// property holding a component gives that component's Name, and any other object gives its class
// name. An event gives its method's Name.
std::string GetPropValue(const TObject& object, std::string_view path) {
  TPropRef ref = GetPropRef(object, path);
  const TPropInfo& info = *ref.Info;
  switch (info.Kind) {
    case tkFloat:
      return FloatText(info.GetFloat(*ref.Instance));
    case tkString:
      return info.GetStr(*ref.Instance);
    case tkClass: {
      TObject* value = info.GetObject(*ref.Instance);
      if (!value) return {};
      if (auto* c = dynamic_cast<TComponent*>(value); c && info.IsReference()) return c->Name();
      return value->ClassName();
    }
    case tkMethod:
      return info.GetMethod(*ref.Instance).Name;
    default:
      return OrdToText(info, info.GetOrd(*ref.Instance));
  }
}

// Writability is checked before any parsing, so a read-only property throws the read-only error
// even for text that would not parse. The invalid lambda only builds the error; each branch throws
// it.
void SetPropValue(TObject& object, std::string_view path, std::string_view text) {
  TPropRef ref = GetPropRef(object, path);
  const TPropInfo& info = *ref.Info;
  CheckWritable(ref);
  auto invalid = [&] {
    return EPropertyError("'" + std::string(text) + "' is not a valid value for " +
                          Where(info, *ref.Instance) + " (" + info.TypeName + ")");
  };
  switch (info.Kind) {
    case tkFloat: {
      std::string trimmed = Trim(text);
      double value = 0;
      // The whole trimmed text must be consumed and must not be empty, so "1.5x" and "" are
      // rejected. std::from_chars also does not accept a leading '+'.
      auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
      if (ec != std::errc() || end != trimmed.data() + trimmed.size() || trimmed.empty())
        throw invalid();
      info.SetFloat(*ref.Instance, value);
      return;
    }
    case tkString:
      info.SetStr(*ref.Instance, std::string(text));
      return;
    case tkClass: {
      // Owned sub-objects cannot be replaced from text; only reference properties take a component
      // name.
      if (!info.IsReference())
        throw EPropertyError("Property " + info.Name + " of " + ref.Instance->ClassName() +
                             " is an object; set its properties by path");
      std::string name = Trim(text);
      TComponent* target = nullptr;
      // Empty text leaves target null and clears the reference. A non-empty name first matches the
      // root itself, case-insensitively, and then the root's owned components.
      if (!name.empty()) {
        TComponent* root = LookupRoot(*ref.Instance);
        target = root ? (SameText(root->Name(), name) ? root : root->FindComponent(name)) : nullptr;
        if (!target)
          throw EPropertyError("Component " + name + " not found for " +
                               Where(info, *ref.Instance));
      }
      // Going through SetObjectProp applies its class check. It is given the bare property name,
      // resolved on the holder, so the original path is not walked again.
      SetObjectProp(*ref.Instance, info.Name, target);
      return;
    }
    case tkMethod: {
      std::string name = Trim(text);
      // Empty text clears the handler directly, with no signature check.
      if (name.empty()) {
        info.SetMethod(*ref.Instance, TMethod{});
        return;
      }
      TObject* root = LookupRoot(*ref.Instance);
      // The name is looked up on the lookup root, or on the instance when there is no root.
      // SetMethodProp then checks the signature.
      SetMethodProp(*ref.Instance, info.Name, MethodByName(root ? *root : *ref.Instance, name));
      return;
    }
    default: {
      std::optional<std::int64_t> value = TextToOrd(info, text);
      if (!value) throw invalid();
      // Uses the same inclusive range check as SetOrdProp.
      if (*value < info.MinValue || *value > info.MaxValue)
        rtti_detail::ThrowValueRange(info, *ref.Instance, *value);
      info.SetOrd(*ref.Instance, *value);
    }
  }
}

// Because dest must inherit from source's class, every property listed for source exists on dest.
// Only stored properties are copied. Ones without a setter are skipped silently, and no range
// checks are made.
void AssignPublished(TPersistent& dest, const TPersistent& source) {
  if (!dest.InheritsFrom(source.ClassInfo())) {
    throw EConvertError("Cannot assign a " + source.ClassName() + " to a " + dest.ClassName());
  }
  for (const TPropInfo* p : source.ClassInfo().Properties()) {
    if (!p->Stored(source)) continue;
    switch (p->Kind) {
      case tkFloat:
        if (p->SetFloat) p->SetFloat(dest, p->GetFloat(source));
        break;
      case tkString:
        if (p->SetStr) p->SetStr(dest, p->GetStr(source));
        break;
      case tkMethod:
        if (p->SetMethod) p->SetMethod(dest, p->GetMethod(source));
        break;
      case tkClass: {
        // Reference properties copy the pointer. Owned objects are copied deep into the object
        // dest already holds; a null or non-persistent object on either side is skipped.
        TObject* from = p->GetObject(source);
        if (p->IsReference()) {
          if (p->SetObject) p->SetObject(dest, from);
        } else if (auto* to = dynamic_cast<TPersistent*>(p->GetObject(dest))) {
          if (auto* fromPersistent = dynamic_cast<TPersistent*>(from)) to->Assign(*fromPersistent);
        }
        break;
      }
      default:
        if (p->SetOrd) p->SetOrd(dest, p->GetOrd(source));
    }
  }
}

// ---------------------------------------------------------------------------------------

std::string DumpClasses(const std::vector<const TClassInfo*>& classes) {
  // Writes one "class Name(Parent)" line per class, followed by only that class's own properties,
  // events, methods and fields, each indented two spaces. Defaults are printed through OrdToText,
  // so enumeration and set defaults appear as names.
  std::string out;
  for (const TClassInfo* c : classes) {
    out += "class " + c->ClassName();
    if (c->ClassParent()) out += "(" + c->ClassParent()->ClassName() + ")";
    out += "\n";
    for (const TPropInfo& p : c->OwnProperties()) {
      std::string type = p.Kind == tkClass ? p.PropClass().ClassName() : p.TypeName;
      out += (p.Kind == tkMethod ? "  event " : "  property ") + p.Name + ": " + type;
      if (p.Default) out += " default " + OrdToText(p, *p.Default);
      if (!p.Writable()) out += " readonly";
      if (!p.StoredNote.empty()) out += " stored " + p.StoredNote;
      out += "\n";
    }
    for (const TMethodInfo& m : c->OwnMethods())
      out += "  method " + m.Name + ": " + m.TypeName + "\n";
    for (const TFieldInfo& f : c->OwnFields())
      out += "  field " + f.Name + ": " + f.FieldClass().ClassName() + "\n";
  }
  return out;
}

}  // namespace nv
