/*
 * Stores the report's base query parts and widens them with the relation tables whose fields are
 * marked used. PrepareSQL or LoadSQL saves the base select, from, group and order texts and then
 * calls BuildExtendedSQL at once. That call appends one column and one grouping term for each used
 * field, and one LEFT JOIN for each relation that has a used field. The Ext texts then keep those
 * values until the next build. RelationsChanged refills the hidden field list from the same
 * relations_ vector, so the list and the query read one shared state.
 */
#include "platform/report/VRSQLBuilder.h"

#include "platform/core/SysUtils.h"
#include "platform/ui/ComCtrls.h"

namespace nv {

namespace {

// Gives an empty string for a non-array or a missing index, so a Variant with fewer than five
// parts leaves the later parts empty. The index counts from the array's low bound: i 0 on an array
// bounded 1..5 reads element 1.
std::string Part(const Variant& parts, int i) {
  if (!parts.IsArray() || parts.ElementCount() <= i) return {};
  return VarToStr(parts[parts.LowBound() + i]);
}

// Removes trailing bytes at or below the space code (spaces, tabs, line ends), so the text
// appended after it follows the last word directly.
std::string TrimmedRight(std::string text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
  return text;
}

}  // namespace

// Enabled and MaxComponentNum declare defaults, so the form writer leaves them out of a layout's
// text while they hold true and 0.
NV_PUBLISH(TVRSQLBuilder) {
  b.Prop("Enabled", &TVRSQLBuilder::Enabled, &TVRSQLBuilder::Enabled).Default(true);
  b.Prop("MaxComponentNum", &TVRSQLBuilder::MaxComponentNum, &TVRSQLBuilder::MaxComponentNum)
      .Default(0);
  b.Prop("OwnerFormClass", &TVRSQLBuilder::OwnerFormClass, &TVRSQLBuilder::OwnerFormClass);
}

// Alias RT0 and field MQ002 give RT0_MQ002. FindFieldByAlias applies the same rule to go back from
// a column name to its field.
std::string TFieldProps::SelectAlias(const std::string& tableAlias) const {
  return tableAlias + "_" + FieldName;
}

TVRSQLBuilder::TVRSQLBuilder(TComponent* owner) : TComponent(owner) {
  // the builder's own windows, owned by it and never part of a stored layout
  fieldList_ = new TListView(this);
  fieldList_->SetName("lvExtending");
  fieldList_->SetVisible(false);
  labelButton_ = new TToolButton(this);
  labelButton_->SetName("tbLabel");
  labelButton_->SetVisible(false);
}

// Both indexes are checked before indexing, and a bad pair raises Exception naming both numbers.
// The returned reference points into relations_, so it is valid only until that vector or the
// relation's Fields vector is resized.
TFieldProps& TVRSQLBuilder::Field(int relation, int field) {
  if (relation < 0 || relation >= static_cast<int>(relations_.size()) || field < 0 ||
      field >= static_cast<int>(relations_[relation].Fields.size()))
    throw Exception("The SQL builder has no field " + std::to_string(field) + " in relation " +
                    std::to_string(relation));
  return relations_[relation].Fields[field];
}

// Compares case-insensitively and returns the first match in relation order, then field order. An
// empty name matches nothing, even a field whose ComponentName is empty too.
TFieldProps* TVRSQLBuilder::FindFieldByComponent(const std::string& componentName) {
  for (TRelationTable& r : relations_)
    for (TFieldProps& f : r.Fields)
      if (!componentName.empty() && SameText(f.ComponentName, componentName)) return &f;
  return nullptr;
}

// Each field's alias is rebuilt from its relation's current index, so aliases follow the order of
// relations_. Removing a relation renumbers the later ones (RT2 becomes RT1), and they then answer
// to different aliases.
TFieldProps* TVRSQLBuilder::FindFieldByAlias(const std::string& alias, int* relation) {
  for (int i = 0; i < static_cast<int>(relations_.size()); ++i)
    for (TFieldProps& f : relations_[i].Fields)
      if (SameText(f.SelectAlias(TableAlias(i)), alias)) {
        if (relation != nullptr) *relation = i;
        return &f;
      }
  return nullptr;
}

// Clears the list and adds one row per field across all relations. Each row's sub-items run field
// name, display name, caption, relation index, field index, so a chosen row leads back to its
// field through Field(r, f).
void TVRSQLBuilder::RelationsChanged() {
  TListItems& items = *fieldList_->Items();
  items.Clear();
  for (int r = 0; r < static_cast<int>(relations_.size()); ++r) {
    for (int f = 0; f < static_cast<int>(relations_[r].Fields.size()); ++f) {
      const TFieldProps& field = relations_[r].Fields[f];
      TListItem* item = items.Add();
      item->SetCaption(field.Caption);
      for (const std::string& sub : {field.FieldName, field.DisplayName, field.Caption,
                                     std::to_string(r), std::to_string(f)})
        item->SubItems()->Add(sub);
    }
  }
}

// Group and order are trimmed, while select and from are kept as given. The extended texts are
// rebuilt here even when the result is false.
bool TVRSQLBuilder::PrepareSQL(const std::string& select, const std::string& from,
                               const std::string& where, const std::string& group,
                               const std::string& order) {
  baseSelect_ = select;
  baseJoin_ = from;
  baseGroup_ = Trim(group);
  baseOrder_ = Trim(order);
  BuildExtendedSQL();
  return !Trim(select).empty() && !Trim(from).empty();
}

// Mode 1 marks the builder as designing, and HasExtensions then reports true while Enabled holds.
// Later calls here with mode 0 leave the mark set.
void TVRSQLBuilder::LoadSQL(const Variant& parts, int mode) {
  if (mode == 1) designing_ = true;
  PrepareSQL(Part(parts, 0), Part(parts, 1), Part(parts, 2), Part(parts, 3), Part(parts, 4));
}

bool TVRSQLBuilder::IsSQLNull() const {
  return Trim(baseSelect_).empty();
}

bool TVRSQLBuilder::HasExtensions() const {
  return Enabled && (MaxComponentNum > 0 || designing_);
}

// Relations are visited in index order. Each field with Used equal to 1 adds ", RTn.Field AS
// RTn_Field" to the columns and ", RTn.Field" to the grouping. A relation with at least one such
// field adds " LEFT JOIN $$Table AS RTn ON condition".
void TVRSQLBuilder::BuildExtendedSQL() {
  std::string columns;
  std::string joins;
  std::string groups;
  for (int r = 0; r < static_cast<int>(relations_.size()); ++r) {
    const TRelationTable& relation = relations_[r];
    const std::string alias = TableAlias(r);
    bool used = false;
    for (const TFieldProps& f : relation.Fields) {
      if (f.Used != 1) continue;
      used = true;
      columns += ", " + alias + "." + f.FieldName + " AS " + f.SelectAlias(alias);
      groups += ", " + alias + "." + f.FieldName;
    }
    if (used)
      joins +=
          " LEFT JOIN $$" + relation.TableName + " AS " + alias + " ON " + relation.JoinCondition;
  }
  // With no used field the base texts pass through unchanged. Otherwise the base is right-trimmed
  // before the additions, and a trailing space ends the result.
  extSelect_ = columns.empty() ? baseSelect_ : TrimmedRight(baseSelect_) + columns + " ";
  extJoin_ = joins.empty() ? baseJoin_ : TrimmedRight(baseJoin_) + joins + " ";
  // Grouping terms are appended only when the base already has group text, so an ungrouped query
  // stays ungrouped even when fields are used.
  extGroup_ = baseGroup_.empty() || groups.empty() ? baseGroup_ : baseGroup_ + groups;
  extOrder_ = baseOrder_;
}

// Only stores the context values for the accessors. Nothing here rebuilds the query from them.
void TVRSQLBuilder::InitVRInfo(const std::string& programCode, const std::string& userId,
                               const std::string& mainTable, const std::string& databaseName,
                               const std::string& companyCode) {
  programCode_ = programCode;
  userId_ = userId;
  mainTable_ = mainTable;
  databaseName_ = databaseName;
  companyCode_ = companyCode;
}

}  // namespace nv
