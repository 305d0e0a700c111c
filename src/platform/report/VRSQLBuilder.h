#pragma once
// The suite's SQL builder of the report extensions: a format form's layout carries one, named
// after the format class it serves. Its relation tables offer columns of related tables as
// extension fields, listed in the field list "lvExtending" beside the label button "tbLabel";
// the designer drags them onto bands. The builder numbers the components made for them and
// widens the report's query by the relations whose fields a component shows.
#include <string>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/rtti/Classes.h"

namespace nv {

class TListView;
class TToolButton;

// One column a relation offers.
struct TFieldProps {
  std::string FieldName;  // the column of the related table
  std::string DisplayName;
  std::string Caption;
  int BarCode = 0;  // 1: prints as a bar code
  int Used = 0;     // 1 while a component shows it
  std::string ComponentName;
  // The column's name in the widened select list, for the relation's table alias.
  std::string SelectAlias(const std::string& tableAlias) const;
};

// A related table joined to the report's main table: the join condition names the table by
// its alias ("RT0.MQ001=GMPTD.TD001").
struct TRelationTable {
  std::string TableName;
  std::string JoinCondition;
  std::vector<TFieldProps> Fields;
};

class TVRSQLBuilder : public TComponent {
  NV_CLASS(TVRSQLBuilder, TComponent)
 public:
  explicit TVRSQLBuilder(TComponent* owner);
  std::string OwnerFormClass;
  bool Enabled = true;
  // The number the next component made for an extension field carries.
  int MaxComponentNum = 0;

  // ---- Relations ----
  std::vector<TRelationTable>& RelationTables() { return relations_; }
  const std::vector<TRelationTable>& RelationTables() const { return relations_; }
  static std::string TableAlias(int relation) { return "RT" + std::to_string(relation); }
  // Get insists: an index outside the tables raises.
  TFieldProps& Field(int relation, int field);
  TFieldProps* FindFieldByComponent(const std::string& componentName);
  // The field whose select alias is alias (relation index through relation).
  TFieldProps* FindFieldByAlias(const std::string& alias, int* relation = nullptr);
  // The relations changed: the field list shows them again.
  void RelationsChanged();

  // ---- The report's query ----
  // The option form's six parts (select, from, where, group, order, 0); false when the
  // statement has no select or from text to widen.
  bool PrepareSQL(const std::string& select, const std::string& from, const std::string& where,
                  const std::string& group, const std::string& order);
  // The same parts as a Variant array, with the mode: 0 printing or after a load, 1 design.
  void LoadSQL(const Variant& parts, int mode);
  bool IsSQLNull() const;
  // The layout carries extension components, or a design run prepared the builder.
  bool HasExtensions() const;
  // Extended texts from the relations whose fields are used.
  void BuildExtendedSQL();
  const std::string& BaseSelect() const { return baseSelect_; }
  const std::string& BaseJoin() const { return baseJoin_; }
  const std::string& BaseGroupBy() const { return baseGroup_; }
  const std::string& BaseOrderBy() const { return baseOrder_; }
  const std::string& ExtSelect() const { return extSelect_; }
  const std::string& ExtJoin() const { return extJoin_; }
  const std::string& ExtGroupBy() const { return extGroup_; }
  const std::string& ExtOrderBy() const { return extOrder_; }

  // ---- Context ----
  void InitVRInfo(const std::string& programCode, const std::string& userId,
                  const std::string& mainTable, const std::string& databaseName,
                  const std::string& companyCode);
  const std::string& ProgramCode() const { return programCode_; }
  const std::string& MainTable() const { return mainTable_; }
  // The data fields the layout has already: field char 3 hint char 3, repeated.
  std::string FieldListText;

  // The field list: caption; sub-items column, display name, caption, relation index,
  // field index. And the tool button that makes a new label.
  TListView* FieldList() const { return fieldList_; }
  TToolButton* LabelButton() const { return labelButton_; }

 private:
  std::vector<TRelationTable> relations_;
  std::string baseSelect_, baseJoin_, baseGroup_, baseOrder_;
  std::string extSelect_, extJoin_, extGroup_, extOrder_;
  bool designing_ = false;
  std::string programCode_, userId_, mainTable_, databaseName_, companyCode_;
  TListView* fieldList_ = nullptr;
  TToolButton* labelButton_ = nullptr;
};

}  // namespace nv
