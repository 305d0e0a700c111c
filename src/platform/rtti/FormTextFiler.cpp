// Form text onto components and back, through the published-property tables only.
#include <cmath>

#include "platform/rtti/Collection.h"
#include "platform/rtti/FormText.h"

namespace nv {

namespace {

std::string Place(std::string_view source, int line, int column) {
  std::string where = source.empty() ? std::string() : std::string(source) + ": ";
  return where + "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
}

// Collects the defined properties of one object, to read one by name or write all.
class TCollectFiler : public TFiler {
 public:
  // HasData is what the class reported for the value. The writer skips entries that lack it.
  struct Entry {
    std::string Name;
    TReadProc Read;
    TWriteProc Write;
    bool HasData;
  };
  // Records each DefineProperty call instead of filing it, so the reader can pick one entry by
  // name and the writer can walk them all. The ancestor is handed in so a class's DefineProperties
  // can compare itself against it when it decides HasData.
  explicit TCollectFiler(const TPersistent* ancestor) { ancestor_ = ancestor; }
  void DefineProperty(const std::string& name, TReadProc read, TWriteProc write,
                      bool hasData) override {
    entries.push_back({name, std::move(read), std::move(write), hasData});
  }
  std::vector<Entry> entries;
};

// ---------------------------------------------------------------------------------------
// Reading

class TFormReader {
 public:
  // The source name only labels error messages.
  TFormReader(TComponent& root, std::string_view source) : root_(root), source_(source) {}

  // The steps run in this order. All class names are checked before anything changes, and the body
  // is read with every touched component in loading state. References are resolved only after all
  // components exist, so a property may name a component declared later in the text. Only then are
  // the loading flags cleared and Loaded called, in the order loading began. On failure the flags
  // are still cleared, but components already created stay owned by the root.
  void Read(const TFormObject& obj) {
    // The text's class must be the root's class or one of its bases, so a descendant form can read
    // its ancestor's text.
    if (!root_.InheritsFrom(obj.ClassName))
      Fail(obj.Line, obj.Column,
           "the text describes a " + obj.ClassName + ", not an ancestor of " + root_.ClassName());
    CheckClasses(obj);
    try {
      Begin(root_);
      if (!obj.Name.empty() && obj.Name != root_.Name()) SetRootName(obj);
      ReadBody(root_, obj);
      ResolveFixups();
    } catch (...) {
      for (TComponent* c : loaded_) c->SetLoading(false);
      throw;
    }
    for (TComponent* c : loaded_) c->SetLoading(false);
    // An EFormTextError from Loaded passes unchanged. Any other exception is wrapped with the root
    // object's place and the component's name.
    for (TComponent* c : loaded_) {
      try {
        c->Loaded();
      } catch (const EFormTextError&) {
        throw;
      } catch (const std::exception& e) {
        throw EFormTextError(Place(source_, obj.Line, obj.Column) + "Loaded of " + c->Name() +
                             ": " + e.what());
      }
    }
  }

 private:
  // A reference property waiting to be resolved: the object to set, the property, the component
  // name from the text, and its place for errors.
  struct Fixup {
    TObject* Instance;
    const TPropInfo* Info;
    std::string Name;
    int Line, Column;
  };

  [[noreturn]] void Fail(int line, int column, const std::string& message) const {
    throw EFormTextError(Place(source_, line, column) + message);
  }

  // Runs a step; any error that has no place yet gets this one.
  template <class F>
  void At(int line, int column, F&& step) {
    // An EFormTextError already carries a place and passes as it is. Other std::exception types
    // become an EFormTextError at this line and column. Exceptions not derived from std::exception
    // pass unchanged.
    try {
      step();
    } catch (const EFormTextError&) {
      throw;
    } catch (const std::exception& e) {
      Fail(line, column, e.what());
    }
  }

  // Every component the reader touches goes through here, so Read can clear exactly these loading
  // flags and call Loaded on each entry.
  void Begin(TComponent& c) {
    c.SetLoading(true);
    loaded_.push_back(&c);
  }

  void SetRootName(const TFormObject& obj) {
    // A second instance beside the first under the same owner gets a numbered name.
    std::string name = obj.Name;
    TComponent* owner = root_.Owner();
    // Suppose the owner already has another component named Form1. Then Form1_1, Form1_2 and so on
    // are tried until the owner has none of that name, or the one it has is the root itself. With
    // no owner, the text's name is used as it is.
    for (int n = 1; owner && owner->FindComponent(name) && owner->FindComponent(name) != &root_;
         ++n)
      name = obj.Name + "_" + std::to_string(n);
    At(obj.Line, obj.Column, [&] { root_.SetName(name); });
  }

  // Unknown classes are found before anything changes.
  void CheckClasses(const TFormObject& obj) {
    // Recurses through the whole tree. Inherited blocks name existing components and are not
    // looked up, but their children are still checked.
    for (const TFormObject& child : obj.Children) {
      if (child.Kind == TFormObject::bkObject && !LookupClass(child.ClassName))
        Fail(child.Line, child.Column, "class " + child.ClassName + " not found");
      CheckClasses(child);
    }
  }

  // Classes of the root's published fields first, then the registry.
  const TClassInfo* LookupClass(std::string_view name) const {
    // A class named by a published field of the root's class or its bases wins over the global
    // registry, and such a field's class is found without the registry.
    for (const TClassInfo* c = &root_.ClassInfo(); c; c = c->ClassParent())
      for (const TFieldInfo& f : c->OwnFields())
        if (SameText(f.FieldClass().ClassName(), name)) return &f.FieldClass();
    return GetClass(name);
  }

  // Applies the object's own properties before visiting its children, depth first.
  void ReadBody(TComponent& component, const TFormObject& obj) {
    for (const TFormProperty& p : obj.Properties) ReadProperty(component, p);
    for (const TFormObject& child : obj.Children) ReadChild(component, child);
  }

  void ReadChild(TComponent& parent, const TFormObject& obj) {
    TComponent* c = nullptr;
    // An inherited block must name a component the root already owns, such as one created by an
    // ancestor's text. It must be of the named class or a descendant, and it is read again rather
    // than created.
    if (obj.Kind == TFormObject::bkInherited) {
      c = root_.FindComponent(obj.Name);
      if (!c)
        Fail(obj.Line, obj.Column,
             "inherited component " + obj.Name + " not found in " + root_.ClassName());
      if (!c->InheritsFrom(obj.ClassName))
        Fail(obj.Line, obj.Column,
             "component " + obj.Name + " is a " + c->ClassName() + ", not a " + obj.ClassName);
      Begin(*c);
    } else {
      // A new block's name must be free among all the root's components. Every created component
      // is owned by the root, so names are unique per root, not per parent.
      if (!obj.Name.empty() && root_.FindComponent(obj.Name))
        Fail(obj.Line, obj.Column, "A component named " + obj.Name + " already exists");
      const TClassInfo* info = LookupClass(obj.ClassName);
      if (!info) Fail(obj.Line, obj.Column, "class " + obj.ClassName + " not found");
      At(obj.Line, obj.Column, [&] {
        // The root owns the new component wherever it sits in the tree; nesting comes only from
        // SetParentComponent below. Begin runs before SetName, so the component is already loading
        // when it is named.
        c = info->CreateComponent(&root_);
        Begin(*c);
        c->SetName(obj.Name);
      });
    }
    // Inherited components are re-parented too, so an inherited block may move a component under
    // another parent.
    At(obj.Line, obj.Column, [&] { c->SetParentComponent(&parent); });
    ReadBody(*c, obj);
  }

  // Resolves dotted names such as Frame.Width through WalkPropPath. A path ending on a published
  // property is applied. Otherwise the holder's DefineProperties entries are searched
  // case-insensitively for the last name segment, and if neither matches, an error names the
  // missing property.
  void ReadProperty(TObject& instance, const TFormProperty& p) {
    TPropPath walk;
    At(p.Line, p.Column, [&] { walk = WalkPropPath(instance, p.Name, true); });
    if (walk.Info != nullptr) {
      At(p.Line, p.Column, [&] { Apply(*walk.Holder, *walk.Info, p.Value); });
      return;
    }
    // A value the class files itself (DefineProperties) rather than a published property.
    if (auto* persistent = dynamic_cast<TPersistent*>(walk.Holder)) {
      TCollectFiler filer(nullptr);
      persistent->DefineProperties(filer);
      for (auto& e : filer.entries)
        if (SameText(e.Name, walk.Last)) {
          At(p.Line, p.Column, [&] { e.Read(p.Value); });
          return;
        }
    }
    Fail(p.Line, p.Column, NoPropertyMessage(*walk.Holder, walk.Last));
  }

  std::string Expects(const TPropInfo& info, const TObject& obj, const char* what,
                      const TFormValue& v) const {
    return "property " + info.Name + " of " + obj.ClassName() + " expects " + what + ", found " +
           ValueTypeName(v.Type);
  }

  // Class-kind properties skip the read-only check. An owned object is set through its
  // sub-properties or its collection, and ApplyClass checks writability itself for references.
  void Apply(TObject& obj, const TPropInfo& info, const TFormValue& v) {
    if (!info.Writable() && info.Kind != tkClass)
      throw EPropertyError("property " + info.Name + " of " + obj.ClassName() + " is read-only");
    switch (info.Kind) {
      case tkInteger:
      case tkChar:
      case tkEnumeration:
      case tkSet:
        ApplyOrdinal(obj, info, v);
        return;
      case tkFloat:
        // An integer literal is accepted and widened, so 10 and 10.0 load the same value.
        if (v.Type == vaFloat)
          info.SetFloat(obj, v.Float);
        else if (v.Type == vaInteger)
          info.SetFloat(obj, static_cast<double>(v.Integer));
        else
          throw EPropertyError(Expects(info, obj, "a float", v));
        return;
      case tkString:
        if (v.Type != vaString) throw EPropertyError(Expects(info, obj, "a string", v));
        info.SetStr(obj, v.Text);
        return;
      case tkMethod:
        ApplyMethod(obj, info, v);
        return;
      case tkClass:
        ApplyClass(obj, info, v);
        return;
    }
  }

  static const char* KindValue(TTypeKind kind) {
    switch (kind) {
      case tkInteger:
        return "an integer";
      case tkChar:
        return "a character";
      case tkEnumeration:
        return "an identifier";
      case tkSet:
        return "a set";
      default:
        return "a value";
    }
  }

  // Accepts by kind. An integer fits integer, char or enumeration properties, but not sets. An
  // identifier fits enumerations, or integers that have an identifier map. A name list fits sets
  // only, and a one-character string fits chars. The result is range-checked before SetOrd.
  void ApplyOrdinal(TObject& obj, const TPropInfo& info, const TFormValue& v) {
    std::int64_t value = 0;
    std::optional<std::int64_t> named;
    switch (v.Type) {
      case vaInteger:
        if (info.Kind == tkSet) throw EPropertyError(Expects(info, obj, "a set", v));
        value = v.Integer;
        break;
      case vaIdent:
        if (info.Kind == tkSet || info.Kind == tkChar || (info.Kind == tkInteger && !info.IdentMap))
          throw EPropertyError(Expects(info, obj, info.Kind == tkSet ? "a set" : "a number", v));
        named = info.Kind == tkEnumeration
                    ? (info.EnumInfo->Value(v.Text) >= 0
                           ? std::optional<std::int64_t>(info.EnumInfo->Value(v.Text))
                           : std::nullopt)
                    : info.IdentMap->ToValue(v.Text);
        if (!named)
          throw EPropertyError("'" + v.Text + "' is not a value of " + info.TypeName +
                               " (property " + info.Name + " of " + obj.ClassName() + ")");
        value = *named;
        break;
      case vaSet: {
        if (info.Kind != tkSet) throw EPropertyError(Expects(info, obj, "a single value", v));
        std::uint64_t bits = 0;
        for (const std::string& name : v.Names) {
          int e = info.EnumInfo->Value(name);
          if (e < 0)
            throw EPropertyError("'" + name + "' is not a member of " + info.TypeName +
                                 " (property " + info.Name + " of " + obj.ClassName() + ")");
          // Each member sets the bit at its ordinal. Members at ordinals 0 and 2 give 0b101, the
          // value 5, and that mask is what the range check sees.
          bits |= std::uint64_t{1} << e;
        }
        value = static_cast<std::int64_t>(bits);
        break;
      }
      case vaString:
        if (info.Kind != tkChar || v.Text.size() != 1)
          throw EPropertyError(Expects(info, obj, KindValue(info.Kind), v));
        value = static_cast<unsigned char>(v.Text[0]);
        break;
      default:
        throw EPropertyError(Expects(info, obj, KindValue(info.Kind), v));
    }
    if (value < info.MinValue || value > info.MaxValue)
      rtti_detail::ThrowValueRange(info, obj, value);
    info.SetOrd(obj, value);
  }

  // The handler is looked up by name among the root's published methods only, and its signature
  // must match the event's exactly. The identifier nil clears the handler.
  void ApplyMethod(TObject& obj, const TPropInfo& info, const TFormValue& v) {
    if (v.Type != vaIdent) throw EPropertyError(Expects(info, obj, "a method name", v));
    if (SameText(v.Text, "nil")) {
      info.SetMethod(obj, TMethod{});
      return;
    }
    TMethod m = FindMethod(root_, v.Text);
    if (!m.Assigned()) throw EMethodError(root_.ClassName() + " has no published method " + v.Text);
    if (m.Signature != info.Signature)
      throw EMethodError("method " + v.Text + " does not fit property " + info.Name + " of " +
                         obj.ClassName() + " (" + info.TypeName + ")");
    info.SetMethod(obj, m);
  }

  void ApplyClass(TObject& obj, const TPropInfo& info, const TFormValue& v) {
    // A reference is only queued here, because the named component may not exist yet.
    // ResolveFixups sets it after the whole text is read.
    if (info.IsReference()) {
      if (v.Type != vaIdent) throw EPropertyError(Expects(info, obj, "a component name", v));
      if (!info.Writable())
        throw EPropertyError("property " + info.Name + " of " + obj.ClassName() + " is read-only");
      fixups_.push_back({&obj, &info, v.Text, v.Line, v.Column});
      return;
    }
    // A collection in the text replaces all items: the collection is cleared, then one item is
    // added and filled for each text item. EndUpdate runs on failure too, so every BeginUpdate is
    // matched.
    auto* collection = dynamic_cast<TCollection*>(info.GetObject(obj));
    if (v.Type == vaCollection && collection) {
      collection->BeginUpdate();
      try {
        collection->Clear();
        for (const TFormItem& item : v.Items) {
          TCollectionItem* added = collection->Add();
          for (const TFormProperty& p : item.Properties) ReadProperty(*added, p);
        }
      } catch (...) {
        collection->EndUpdate();
        throw;
      }
      collection->EndUpdate();
      return;
    }
    // Any other value for an owned object is refused, because its fields must be written as
    // Name.Field properties.
    if (v.Type == vaCollection)
      throw EPropertyError("property " + info.Name + " of " + obj.ClassName() +
                           " is no collection");
    throw EPropertyError("property " + info.Name + " of " + obj.ClassName() +
                         " is an object; set its properties by path");
  }

  // Fixups run in text order. nil stores null. Any other name must match the root's own name or
  // one of its components, case-insensitively, and the target must be of the property's class.
  void ResolveFixups() {
    for (const Fixup& f : fixups_) {
      TComponent* target = nullptr;
      if (!SameText(f.Name, "nil")) {
        target = SameText(f.Name, root_.Name()) ? &root_ : root_.FindComponent(f.Name);
        if (!target)
          Fail(f.Line, f.Column,
               "component " + f.Name + " not found for property " + f.Info->Name + " of " +
                   f.Instance->ClassName());
        if (!target->InheritsFrom(f.Info->PropClass()))
          Fail(f.Line, f.Column,
               "component " + f.Name + " is a " + target->ClassName() + ", property " +
                   f.Info->Name + " of " + f.Instance->ClassName() + " needs a " +
                   f.Info->PropClass().ClassName());
      }
      At(f.Line, f.Column, [&] { f.Info->SetObject(*f.Instance, target); });
    }
  }

  TComponent& root_;
  std::string_view source_;
  std::vector<TComponent*> loaded_;
  std::vector<Fixup> fixups_;
};

// ---------------------------------------------------------------------------------------
// Writing

class TFormWriter {
 public:
  // With an ancestor root, only values that differ from it are written, and the root becomes an
  // inherited block. Without one, values are compared with each class's defaults.
  TFormWriter(const TComponent& root, const TComponent* ancestorRoot)
      : root_(root), ancestorRoot_(ancestorRoot) {}

  TFormObject WriteRoot() {
    TFormObject obj;
    obj.Kind = ancestorRoot_ ? TFormObject::bkInherited : TFormObject::bkObject;
    obj.Name = root_.Name();
    obj.ClassName = root_.ClassName();
    WriteProperties(root_, ancestorRoot_, "", obj.Properties);
    WriteChildren(root_, obj);
    return obj;
  }

 private:
  // Child blocks follow GetChildren order. A child's ancestor counterpart is the ancestor root's
  // component of the same name and exactly the same class name. If the class changed, the child
  // becomes a new object block.
  void WriteChildren(const TComponent& component, TFormObject& obj) {
    component.GetChildren(
        [&](TComponent& child) {
          const TComponent* ancestor =
              ancestorRoot_ ? ancestorRoot_->FindComponent(child.Name()) : nullptr;
          if (ancestor && ancestor->ClassInfo().ClassName() != child.ClassName())
            ancestor = nullptr;
          TFormObject block;
          block.Kind = ancestor ? TFormObject::bkInherited : TFormObject::bkObject;
          block.Name = child.Name();
          block.ClassName = child.ClassName();
          // A new component is written against a fresh one of its class: reading creates
          // exactly that before applying the block.
          std::unique_ptr<TComponent> fresh;
          // Only classes the registry builds as components get a fresh object to compare against.
          // Other new children are compared with defaults.
          if (!ancestor && child.ClassInfo().FactoryKind() == TClassInfo::fkComponent)
            fresh.reset(child.ClassInfo().CreateComponent(nullptr));
          WriteProperties(child, ancestor ? ancestor : fresh.get(), "", block.Properties);
          WriteChildren(child, block);
          // An inherited component without differences needs no block.
          if (ancestor && block.Properties.empty() && block.Children.empty()) return;
          obj.Children.push_back(std::move(block));
        },
        root_);
  }

  // The name under which a component is stored by reference from root.
  static std::string ReferenceName(const TComponent* target, const TComponent* root) {
    // Components owned by root, and unowned ones, are stored by their plain name. Others are
    // stored as "Owner.Name", so owner Mod and component Tab give Mod.Tab.
    if (!target) return {};
    if (target == root) return target->Name();
    if (target->Owner() == root || !target->Owner()) return target->Name();
    return target->Owner()->Name() + "." + target->Name();
  }

  // Only a handler bound to the root itself has a name to write. A handler bound to any other
  // object yields empty, the same as no handler.
  static std::string HandlerName(const TMethod& m, const TComponent* root) {
    return m.Assigned() && m.Data == root ? m.Name : std::string();
  }

  // Writes the published properties in class order. Then it writes the DefineProperties entries
  // that have data and whose names no published property of the instance uses. The prefix turns a
  // sub-object's properties into paths such as Frame.Width.
  void WriteProperties(const TObject& instance, const TObject* ancestor, const std::string& prefix,
                       std::vector<TFormProperty>& out) {
    std::vector<std::string> published;
    for (const TPropInfo* p : instance.ClassInfo().Properties()) {
      published.push_back(p->Name);
      if (!p->Stored(instance)) continue;
      // The ancestor object may be of a base class when the classes differ.
      const TObject* anc =
          ancestor && ancestor->ClassInfo().FindProperty(p->Name) == p ? ancestor : nullptr;
      WriteProperty(instance, anc, *p, prefix, out);
    }
    auto* persistent = dynamic_cast<const TPersistent*>(&instance);
    if (!persistent) return;
    TCollectFiler filer(dynamic_cast<const TPersistent*>(ancestor));
    // DefineProperties is not const; the collecting filer only records the entries.
    const_cast<TPersistent*>(persistent)->DefineProperties(filer);
    for (auto& e : filer.entries) {
      bool shadowed = false;
      for (const std::string& name : published) shadowed = shadowed || SameText(name, e.Name);
      if (shadowed || !e.HasData) continue;
      out.push_back({prefix + e.Name, e.Write(), 0, 0});
    }
  }

  void Add(std::vector<TFormProperty>& out, const std::string& name, TFormValue v) {
    out.push_back({name, std::move(v), 0, 0});
  }

  void WriteProperty(const TObject& instance, const TObject* anc, const TPropInfo& p,
                     const std::string& prefix, std::vector<TFormProperty>& out) {
    std::string name = prefix + p.Name;
    switch (p.Kind) {
      case tkInteger:
      case tkChar:
      case tkEnumeration:
      case tkSet: {
        if (!p.Writable()) return;
        std::int64_t v = p.GetOrd(instance);
        // With an ancestor, an equal value is skipped. Without one, only a value equal to a
        // declared Default is skipped, so a property with no Default is always written in that
        // case.
        if (anc ? v == p.GetOrd(*anc) : (p.Default && v == *p.Default)) return;
        Add(out, name, OrdinalValue(p, v));
        return;
      }
      case tkFloat: {
        if (!p.Writable()) return;
        double v = p.GetFloat(instance);
        // Without an ancestor, floats are compared with 0.0 and strings (below) with empty, not
        // with any declared Default.
        if (anc ? v == p.GetFloat(*anc) : v == 0.0) return;
        if (!std::isfinite(v)) return;  // not expressible in form text
        TFormValue value;
        value.Type = vaFloat;
        value.Float = v;
        Add(out, name, value);
        return;
      }
      case tkString: {
        if (!p.Writable()) return;
        std::string v = p.GetStr(instance);
        if (anc ? v == p.GetStr(*anc) : v.empty()) return;
        Add(out, name, TFormValue::OfString(v));
        return;
      }
      case tkMethod: {
        if (!p.Writable()) return;
        // Handlers compare by name, so a root handler X equals an ancestor root's handler X. A
        // cleared handler against a named ancestor writes nil.
        TMethod m = p.GetMethod(instance);
        std::string v = HandlerName(m, &root_);
        std::string a = anc ? HandlerName(p.GetMethod(*anc), ancestorRoot_) : std::string();
        if (v == a) return;
        if (!v.empty())
          Add(out, name, TFormValue::OfIdent(v));
        else if (!m.Assigned())
          Add(out, name, TFormValue::OfIdent("nil"));
        // An anonymous handler cannot be named in a layout; it is not written.
        return;
      }
      case tkClass:
        WriteClassProperty(instance, anc, p, name, out);
        return;
    }
  }

  // Mapped integers are written as their identifier when the map has one. Chars become
  // one-character strings and enumerations their names. Sets list the names of the set bits below
  // both 64 and the enumeration's count, so 5 gives the members at ordinals 0 and 2.
  static TFormValue OrdinalValue(const TPropInfo& p, std::int64_t v) {
    switch (p.Kind) {
      case tkInteger:
        if (p.IdentMap)
          if (const char* ident = p.IdentMap->ToIdent(v)) return TFormValue::OfIdent(ident);
        return TFormValue::OfInteger(v);
      case tkChar:
        return TFormValue::OfString(std::string(1, static_cast<char>(v)));
      case tkEnumeration:
        return TFormValue::OfIdent(p.EnumInfo->Name(v));
      default: {
        TFormValue set;
        set.Type = vaSet;
        for (int i = 0; i < p.EnumInfo->Count() && i < 64; ++i)
          if (static_cast<std::uint64_t>(v) & (std::uint64_t{1} << i))
            set.Names.push_back(p.EnumInfo->Name(i));
        return set;
      }
    }
  }

  void WriteClassProperty(const TObject& instance, const TObject* anc, const TPropInfo& p,
                          const std::string& name, std::vector<TFormProperty>& out) {
    TObject* value = p.GetObject(instance);
    // References compare by stored name, so this root's X equals the ancestor root's X. An empty
    // name is written as nil.
    if (p.IsReference()) {
      if (!p.Writable()) return;
      std::string v = ReferenceName(dynamic_cast<const TComponent*>(value), &root_);
      std::string a =
          anc ? ReferenceName(dynamic_cast<const TComponent*>(p.GetObject(*anc)), ancestorRoot_)
              : std::string();
      if (v == a) return;
      Add(out, name, TFormValue::OfIdent(v.empty() ? "nil" : v));
      return;
    }
    // An unset owned object writes nothing.
    if (!value) return;
    const TObject* ancValue = anc ? p.GetObject(*anc) : nullptr;
    if (auto* collection = dynamic_cast<const TCollection*>(value)) {
      TFormValue items = CollectionValue(*collection);
      auto* ancCollection = dynamic_cast<const TCollection*>(ancValue);
      // Collections compare as whole item lists. Without an ancestor, only an empty collection
      // counts as unchanged. Items are always written against their defaults, never against an
      // ancestor.
      bool same = ancCollection ? SameItems(items, CollectionValue(*ancCollection))
                                : collection->Count() == 0;
      if (!same) Add(out, name, std::move(items));
      return;
    }
    WriteProperties(*value, ancValue, name + ".", out);
  }

  TFormValue CollectionValue(const TCollection& collection) {
    TFormValue v;
    v.Type = vaCollection;
    for (int i = 0; i < collection.Count(); ++i) {
      TFormItem item;
      WriteProperties(*collection.Items(i), nullptr, "", item.Properties);
      v.Items.push_back(std::move(item));
    }
    return v;
  }

  // Both lists are rendered through the text formatter under a throwaway holder, so they count as
  // equal exactly when they print the same.
  static bool SameItems(const TFormValue& a, const TFormValue& b) {
    return FormObjectText(a) == FormObjectText(b);
  }
  static std::string FormObjectText(const TFormValue& v) {
    TFormObject holder;
    holder.ClassName = "T";
    holder.Properties.push_back({"X", v, 0, 0});
    return FormObjectToText(holder);
  }

  const TComponent& root_;
  const TComponent* ancestorRoot_;
};

}  // namespace

void ReadComponentObject(TComponent& root, const TFormObject& object, std::string_view sourceName) {
  TFormReader(root, sourceName).Read(object);
}

void ReadComponentText(TComponent& root, std::string_view text, std::string_view sourceName) {
  // Parsing finishes before reading starts, so a syntax error leaves root unchanged.
  TFormObject object = ParseFormText(text, sourceName);
  ReadComponentObject(root, object, sourceName);
}

TFormObject WriteComponentObject(const TComponent& root, const TComponent* ancestor) {
  return TFormWriter(root, ancestor).WriteRoot();
}

std::string WriteComponentText(const TComponent& root, const TComponent* ancestor) {
  return FormObjectToText(WriteComponentObject(root, ancestor));
}

// Writes only the differences from a freshly built instance of root's class, with root as an
// inherited block.
std::string WriteComponentDiff(const TComponent& root) {
  std::unique_ptr<TComponent> fresh(root.ClassInfo().CreateComponent(nullptr));
  return WriteComponentText(root, fresh.get());
}

// Collects every class with form text, from the instance's class up to but not including stopAt.
// The texts are read base first, so a descendant's inherited blocks find what its ancestors
// created, and its values override theirs. Returns how many texts were read, 0 when none.
int InitInheritedComponent(TComponent& instance, const TClassInfo* stopAt) {
  std::vector<const TClassInfo*> chain;
  for (const TClassInfo* c = &instance.ClassInfo(); c && c != stopAt; c = c->ClassParent())
    if (!c->FormText().Text.empty()) chain.push_back(c);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    ReadComponentText(instance, (*it)->FormText().Text, (*it)->FormText().Source);
  return static_cast<int>(chain.size());
}

}  // namespace nv
