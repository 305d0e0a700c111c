// The relation wizard: the relations a format class offers as extension fields are data in
// the suite's database (table ADMRL, one row per field). The wizard reads them through the
// data set it is given, fills the SQL builder's relation tables, marks the fields that the
// form's components already show, and builds the builder's extended texts.
#include "RelationWizard.h"

#include "platform/data/DBClient.h"
#include "platform/report/NvQRCtrls.h"
#include "platform/report/QRCtrls.h"
#include "platform/report/VRSQLBuilder.h"
#include "platform/ui/Forms.h"

namespace {

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

int Number(const std::string& text) {
  int value = 0;
  return nv::TryStrToInt(nv::Trim(text), value) ? value : -1;
}

std::string ShownField(const nv::TComponent& c) {
  if (auto* text = dynamic_cast<const nv::TQRDBText*>(&c)) return text->DataField;
  if (auto* barcode = dynamic_cast<const nv::TNvQRDBBarcode*>(&c)) return barcode->DataField;
  return {};
}

void ReadRelations(nv::TClientDataSet& data, const std::string& formatClass,
                   std::vector<nv::TRelationTable>& relations) {
  data.DataRequest(nv::Variant(
      "SELECT RL002,RL003,RL004,RL005,RL006,RL007,RL008,RL009 FROM $$ADMRL WHERE RL001=" +
      Quoted(formatClass) + " ORDER BY RL002,RL005"));
  data.Open();
  for (data.First(); !data.Eof(); data.Next()) {
    auto text = [&](const char* column) { return nv::Trim(data.FieldByName(column).AsString()); };
    const int relation = Number(text("RL002"));
    const int field = Number(text("RL005"));
    // definitions count their relations and fields from 0 without gaps
    if (relation < 0 || relation > static_cast<int>(relations.size())) continue;
    if (relation == static_cast<int>(relations.size()))
      relations.push_back({text("RL003"), text("RL004"), {}});
    std::vector<nv::TFieldProps>& fields = relations[relation].Fields;
    if (field != static_cast<int>(fields.size())) continue;
    nv::TFieldProps props;
    props.FieldName = text("RL006");
    props.DisplayName = text("RL007");
    props.Caption = text("RL008");
    props.BarCode = Number(text("RL009")) == 1 ? 1 : 0;
    fields.push_back(props);
  }
  data.Close();
}

}  // namespace

extern "C" void GetSQLFixed(nv::TForm* formatForm, nv::TVRSQLBuilder* builder,
                            nv::TClientDataSet* dataSet) {
  if (formatForm == nullptr || builder == nullptr || dataSet == nullptr) return;
  std::vector<nv::TRelationTable> relations;
  ReadRelations(*dataSet, formatForm->ClassName(), relations);
  builder->RelationTables() = std::move(relations);
  for (const nv::TComponent* c : formatForm->Components()) {
    const std::string alias = ShownField(*c);
    if (alias.empty()) continue;
    auto* printable = dynamic_cast<const nv::TQRPrintable*>(c);
    if (printable != nullptr && !printable->Enabled()) continue;
    if (nv::TFieldProps* field = builder->FindFieldByAlias(alias)) {
      field->Used = 1;
      field->ComponentName = c->Name();
    }
  }
  builder->BuildExtendedSQL();
  builder->RelationsChanged();
}
