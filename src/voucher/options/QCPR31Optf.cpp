/*
 * Option form for a voucher report over GMPTD. SetupFields configures the base option form
 * (document type kind, main table, format class, required and date fields, send ways). The
 * condition handlers turn the controls into seven value slots, and BuildStatement and
 * FinishStatement build the SQL from those slots. When SQLType() is 0 the statement is a UNION ALL
 * of two SELECTs: rows with TD004 '1' join MOCTA, and rows with TD004 '2' also join SFCTA. Every
 * filter is added to both WHERE clauses, and FinishStatement appends the second branch that
 * BuildStatement stored. The document type field is checked against CMSMQ when the user leaves it
 * or a lookup fills it.
 */
#include "voucher/options/QCPR31Optf.h"

#include "controls/ControlClasses.h"
#include "platform/core/SysUtils.h"
#include "runtime/LibStrs.h"
#include "voucher/format/QCPR31FmtF.h"

NV_FORM_TEXT_DECLARE(QCPR31Optf)

namespace nv {

namespace {

// Sent with every CMSMQ query and lookup, so only types of this kind are offered or accepted.
constexpr const char* kDocumentTypeKind = "Y2";
constexpr const char* kMainTable = "GMPTD";
// Passed to SetSentCountColumn; both branches select this column as well.
constexpr const char* kSentCountColumn = "TD022";
// The send ways in the order of cboSendWay: each a fax or e-mail target that is typed.
constexpr const char* kSendWays = "FAX,,;EMAIL,,;FAX,,;EMAIL,,;FAX,,;EMAIL,,;";

// Items of the status combo boxes.
constexpr int kAllAuditItem = 3;
// Item of cboTD021 set as the default in SetupFields.
constexpr int kNotPrintedItem = 1;
// Print-state item that BuildStatement skips entirely, adding no TD021 condition.
constexpr int kAllPrintItem = 2;

// The two branches differ in how they reach the order and operation tables (columns 12 to
// 18 and their joins); the result takes its column names from the first.
constexpr const char* kSelectOrder =
    " SELECT TD001,TD002,TD003,TD004,TD005,TD006,TD023,TD007, CMSMQ.MQ002 AS MQ002,CMSMQB.MQ002 "
    "AS MQ002B,CMSMW.MW002 AS MW002, TA006,TA034,TA035,TA057,TA058,TA015,TA021,CMSMD.MD002 AS "
    "MD002, TD008,TD010,TD011,TD024,TD012,TD013,TD025,TD026,TD014, "
    "TD027,TD015,TD016,TD017,TD018,TD019,TD020,TD021,TD009, CMSMWB.MW002 AS MW002B, TD022,MV002 "
    "as CMSMV002";
// Differs from kSelectOrder by qualifying the order columns with MOCTA and taking column 18 from
// SFCTA.TA006 instead of TA021.
constexpr const char* kSelectOperation =
    " SELECT TD001,TD002,TD003,TD004,TD005,TD006,TD023,TD007, CMSMQ.MQ002 AS MQ002,CMSMQB.MQ002 "
    "AS MQ002B,CMSMW.MW002 AS MW002, "
    "MOCTA.TA006,MOCTA.TA034,MOCTA.TA035,MOCTA.TA057,MOCTA.TA058,MOCTA.TA015,SFCTA.TA006,CMSMD."
    "MD002 AS MD002, TD008,TD010,TD011,TD024,TD012,TD013,TD025,TD026,TD014, "
    "TD027,TD015,TD016,TD017,TD018,TD019,TD020,TD021,TD009, CMSMWB.MW002 AS MW002B, TD022,MV002 "
    "as CMSMV002";
// Appended to both selects; kCreatorJoins supplies the AA and BB aliases they read.
constexpr const char* kCreatorColumns =
    ", AA.MF001 AS AAMF001, AA.MF002 AS AAMF002, BB.MF002 AS BBMF002 ";
constexpr const char* kFrom = " FROM $$GMPTD AS GMPTD ";
constexpr const char* kJoinOrder =
    " LEFT  JOIN $$MOCTA AS MOCTA ON TA001=TD005 AND TA002=TD006  LEFT  JOIN $$CMSMQ AS CMSMQ ON "
    "TD001=CMSMQ.MQ001  LEFT  JOIN $$CMSMQ AS CMSMQB ON TA001=CMSMQB.MQ001  LEFT  JOIN $$CMSMQ AS "
    "CMSMQC ON TD010=CMSMQC.MQ001  LEFT  JOIN $$CMSMW AS CMSMW ON TD007=CMSMW.MW001  LEFT  JOIN "
    "$$CMSMW AS CMSMWB ON TD012=CMSMWB.MW001  LEFT  JOIN $$CMSMD AS CMSMD ON TA021=CMSMD.MD001  "
    "LEFT  JOIN $$CMSMV AS CMSMV ON TD009=CMSMV.MV001 ";
// Joins SFCTA on TD005, TD006, TD023 and TD007, and takes CMSMQB and CMSMD from SFCTA rather than
// from MOCTA.
constexpr const char* kJoinOperation =
    " LEFT  JOIN $$MOCTA AS MOCTA ON MOCTA.TA001=TD005 AND MOCTA.TA002=TD006  LEFT  JOIN $$SFCTA "
    "AS SFCTA ON TD005=SFCTA.TA001 AND TD006=SFCTA.TA002 AND TD023=SFCTA.TA003 AND "
    "TD007=SFCTA.TA004  LEFT  JOIN $$CMSMQ AS CMSMQ ON TD001=CMSMQ.MQ001  LEFT  JOIN $$CMSMQ AS "
    "CMSMQB ON SFCTA.TA001=CMSMQB.MQ001  LEFT  JOIN $$CMSMQ AS CMSMQC ON TD010=CMSMQC.MQ001  LEFT  "
    "JOIN $$CMSMW AS CMSMW ON TD007=CMSMW.MW001  LEFT  JOIN $$CMSMW AS CMSMWB ON "
    "TD012=CMSMWB.MW001  LEFT  JOIN $$CMSMD AS CMSMD ON SFCTA.TA006=CMSMD.MD001  LEFT  JOIN "
    "$$CMSMV AS CMSMV ON TD009=CMSMV.MV001 ";
constexpr const char* kCreatorJoins =
    " LEFT JOIN $$ADMMF AS AA ON AA.MF001 = GMPTD.CREATOR  LEFT JOIN $$ADMMF AS BB ON BB.MF001 = "
    "TD018 ";
// Appended once, after the second branch, so it orders the whole union.
constexpr const char* kOrderBy = " ORDER BY TD001,TD002 ";

// Reads values[index] as text; gives empty text when values is not an array or the index is out of
// bounds.
std::string Slot(const Variant& values, int index) {
  if (!values.IsArray() || index < values.LowBound() || index > values.HighBound()) return {};
  return VarToStr(values[index]);
}

// An equality with a typed text, quoted as an SQL literal.
std::string Equals(const std::string& value) {
  // Empty input stays empty; A01 becomes ='A01'.
  return value.empty() ? value : "=" + QuotedStr(value);
}

}  // namespace

TfrmQCPR31::TfrmQCPR31(TComponent* owner) : TfrmVROpt(owner) {}

void TfrmQCPR31::SetupFields() {
  TfrmVROpt::SetupFields();
  SetExtensionFields(false);
  SetDocumentTypeKind(kDocumentTypeKind);
  SetMainTable(kMainTable);
  SetFormatClass(&TfrmQCPR31Fmt::StaticClassInfo());
  SetConditionCount(kOwnConditions);
  AddPageEndControl(chkTD015);
  AddPageEndControl(cboTD021);
  // Maximum input lengths: 4 for the type, 11 for the number range, 10 for the two date ranges.
  edtTD001->SetMaxLength(4);
  splTD002->edBegin->SetMaxLength(11);
  splTD002->edFinal->SetMaxLength(11);
  for (TSelectPanel* panel : {splTD008, splTD003}) {
    panel->edBegin->SetMaxLength(10);
    panel->edFinal->SetMaxLength(10);
  }
  // Defaults: no audit filter (item kAllAuditItem) and the kNotPrintedItem print state.
  cboTD017->SetItemIndex(kAllAuditItem);
  cboTD021->SetItemIndex(kNotPrintedItem);
  SetRequiredFields("edtTD001");
  SetDateFields("splTD008,splTD003");
  // a visible Fax/E-mail page means fax and e-mail work: each way takes a typed target
  SetSendWayTable(SysParam("Sys042") == "N" ? "" : kSendWays);
  SetSentCountColumn(kSentCountColumn);
}

// ---------------------------------------------------------------------------------------
// Conditions

bool TfrmQCPR31::CollectConditionInfo(Variant& values, int count) {
  if (!TfrmVROpt::CollectConditionInfo(values, count)) return false;
  // A type is required; without one the user is sent to the first page and the field, and
  // collection fails.
  if (edtTD001->Text().empty()) {
    ShowMessageById("E", "000003", {}, {Variant(lblTD001->Caption())});
    pgOption->SetActivePage(tsOption1);
    if (edtTD001->CanFocus()) edtTD001->SetFocus();
    return false;
  }
  try {
    // Combo indexes map to condition text: audit 0-2 give 'Y', 'N', 'V' and 3 gives none; print 0
    // gives <>0, 1 gives =0 and 2 gives none. Any other index, such as -1, gives no condition.
    const char* audits[] = {"='Y' ", "='N' ", "='V' ", ""};
    const char* prints[] = {"<>0", "=0", ""};
    const int audit = cboTD017->ItemIndex();
    const int print = cboTD021->ItemIndex();
    // Slot order is type, number range, TD003 range, TD008 range, audit, print, TD015;
    // BuildStatement reads the slots by these positions.
    values[1] = edtTD001->Text();
    PanelConditionValue(splTD002, values, 2);
    DateRangeValue(splTD003->edBegin->Text(), splTD003->edFinal->Text(), values, 3);
    DateRangeValue(splTD008->edBegin->Text(), splTD008->edFinal->Text(), values, 4);
    values[5] = std::string(audit >= 0 && audit <= kAllAuditItem ? audits[audit] : "");
    values[6] = std::string(print >= 0 && print <= kAllPrintItem ? prints[print] : "");
    // The checkbox always filters: unchecked selects 'N' rather than dropping the condition.
    values[7] = std::string(chkTD015->Checked() ? "='Y'" : "='N'");
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TfrmQCPR31::CollectConditionText(Variant& texts, int count) {
  if (!TfrmVROpt::CollectConditionText(texts, count)) return false;
  const char* captions[] = {"TD001", "TD002", "TD003", "TD008", "TD017", "TD021", "TD015"};
  // Each slot's text is its column code, in the same order as the value slots.
  for (int i = 1; i <= kOwnConditions; ++i) texts[i] = std::string(captions[i - 1]);
  return true;
}

// ---------------------------------------------------------------------------------------
// Document type

void TfrmQCPR31::edtTD001Enter(TObject* sender) {
  // Remembers the text on entry, so leaving the field without a change skips the server check.
  enteredType_ = edtTD001->Text();
}

void TfrmQCPR31::edtTD001Exit(TObject* sender) {
  SetValidationFailed(false);
  if (edtTD001->Text().empty()) {
    txtTD001->SetCaption("");
    return;
  }
  // A type that is unchanged or that passes CheckDocumentType is accepted as is.
  if (edtTD001->Text() == enteredType_ || CheckDocumentType()) return;
  // A rejected type marks validation as failed and takes focus back; clearing enteredType_ makes
  // the next exit check again.
  SetValidationFailed(true);
  if (edtTD001->CanFocus()) edtTD001->SetFocus();
  enteredType_.clear();
}

// Restoring saved options replays entering and leaving edtTD001, so a restored type is checked and
// captioned like a typed one.
void TfrmQCPR31::BeforeRestoreControl(TComponent* control, const std::string& value) {
  if (control == edtTD001) edtTD001Enter(control);
}

void TfrmQCPR31::AfterRestoreControl(TComponent* control, const std::string& value) {
  if (control == edtTD001) edtTD001Exit(control);
}

// Two checks: the type must exist with kDocumentTypeKind in CMSMQ, and ApplyDocumentType must
// return a record; failing either clears the field and its caption.
bool TfrmQCPR31::CheckDocumentType() {
  const auto clear = [this] {
    edtTD001->SetText("");
    txtTD001->SetCaption("");
  };
  Variant found;
  if (!QueryServer("CMSMQ", "08", false, found,
                   Variant::ArrayOf({Variant(edtTD001->Text()), Variant(kDocumentTypeKind)}))) {
    ShowMessageById("E", "100007", {}, {Variant("")});
    clear();
    return false;
  }
  Variant record;
  ApplyDocumentType(edtTD001->Text(), false, record);
  if (record.IsEmpty()) {
    clear();
    return false;
  }
  // The caption shows the record's first slot, or nothing when the record is not an array.
  txtTD001->SetCaption(record.IsArray() ? VarToStr(record[record.LowBound()]) : "");
  return true;
}

// After the base lookup, the focused control decides: the number range looks up GMPTD within the
// typed type, the type field takes the first CMSMQ row, and the date ranges open a date picker.
void TfrmQCPR31::OpenLookup(Word key, TWinControl* control) {
  TfrmVROpt::OpenLookup(key, control);
  if (control == nullptr) return;
  const auto inside = [control](TSelectPanel* panel) {
    return control == panel->edBegin || control == panel->edFinal || control == panel->ListBox;
  };
  if (inside(splTD002)) {
    LookupIntoPanel(control, "GMPTD", false, control->Text(),
                    Variant::ArrayOf({Variant(edtTD001->Text())}), "04");
  } else if (control == edtTD001) {
    Variant rows;
    FetchLookupData("CMSMQ", "06", rows, false, edtTD001->Text(),
                    Variant::ArrayOf({Variant(kDocumentTypeKind)}));
    if (!rows.IsArray() || rows.ElementCount() == 0) return;
    const Variant& row = rows[rows.LowBound()];
    if (!row.IsArray()) return;
    edtTD001->SetText(Slot(row, row.LowBound()));
    // Setting enteredType_ means a later exit sees no change; the check runs here instead.
    enteredType_ = edtTD001->Text();
    txtTD001->SetCaption(Slot(row, row.LowBound() + 1));
    CheckDocumentType();
  } else if (inside(splTD008) || inside(splTD003)) {
    std::string picked;
    PickDate(control->Text(), picked);
    control->SetText(picked);
  }
}

// ---------------------------------------------------------------------------------------
// Statement

void TfrmQCPR31::SetJoins(const std::string& text) {
  // A trailing space is kept so later text can be appended directly, as SetJoins(join_ + ...) and
  // FinishStatement do.
  join_ = Trim(text) + " ";
}

void TfrmQCPR31::BuildStatement(int mode, const Variant& values, Variant& statement) {
  TfrmVROpt::BuildStatement(mode, values, statement);
  std::string first;
  std::string second;
  // The two-branch select, from, joins and WHERE heads are set only when SQLType() is 0.
  if (SQLType() == 0) {
    SetSelect(kSelectOrder);
    // Reads back the select just set and extends it; the second SetJoins below extends join_ the
    // same way.
    SetSelect(SelectText() + kCreatorColumns);
    SetFrom(kFrom);
    SetJoins(kJoinOrder);
    SetJoins(join_ + kCreatorJoins);
    first = " WHERE TD004='1' ";
    select2_ = std::string(kSelectOperation) + kCreatorColumns;
    from2_ = kFrom;
    join2_ = std::string(kJoinOperation) + kCreatorJoins;
    second = " WHERE TD004='2' ";
  }
  // Adds the same condition to both branches, so the two halves of the union filter alike.
  const auto both = [&](const char* column, const std::string& value) {
    AddCondition(first, column, value);
    AddCondition(second, column, value);
  };
  // By conditions, the slots from CollectConditionInfo drive the filters; otherwise values holds a
  // type and number pair from its low bound, matched exactly.
  if (mode == kByConditions) {
    both("TD001", Equals(Slot(values, 1)));
    // Range slots go through SPSQLStr for each branch; a values that is not an array passes an
    // empty Variant.
    for (auto [column, slot] : {std::pair{"TD002", 2}, {"TD008", 4}, {"TD003", 3}}) {
      SPSQLStr(first, column, values.IsArray() ? values[slot] : Variant(), 1);
      SPSQLStr(second, column, values.IsArray() ? values[slot] : Variant(), 1);
    }
    both("TD017", Slot(values, 5));
    // With the kAllPrintItem choice no TD021 condition is added.
    if (cboTD021->ItemIndex() != kAllPrintItem) both("TD021", Slot(values, 6));
    both("TD015", Slot(values, 7));
  } else {
    const int low = values.IsArray() ? values.LowBound() : 0;
    both("TD001", Equals(Slot(values, low)));
    both("TD002", Equals(Slot(values, low + 1)));
  }
  SetWhere(first);
  SetOrderBy(kOrderBy);
  // Kept for FinishStatement, which adds the second branch after UNION ALL.
  where2_ = second;
}

void TfrmQCPR31::FinishStatement(Variant& statement) {
  TfrmVROpt::FinishStatement(statement);
  // When all parts of the first branch are empty the statement is empty and no union is built.
  std::string text = SelectText() + FromText() + join_ + WhereText();
  if (text.empty()) {
    statement = std::string();
    return;
  }
  // ORDER BY comes once, after the second branch, so it sorts the combined rows.
  text += " UNION ALL " + select2_ + from2_ + join2_ + where2_ + OrderText();
  statement = text;
}

// Binds the components and the enter and exit handlers by the names the form resource uses.
NV_PUBLISH(TfrmQCPR31) {
  b.FormText(NV_FORM_TEXT(QCPR31Optf));
  b.Field("lblTD001", &TfrmQCPR31::lblTD001);
  b.Field("edtTD001", &TfrmQCPR31::edtTD001);
  b.Field("btnTD001", &TfrmQCPR31::btnTD001);
  b.Field("txtTD001", &TfrmQCPR31::txtTD001);
  b.Field("splTD002", &TfrmQCPR31::splTD002);
  b.Field("splTD003", &TfrmQCPR31::splTD003);
  b.Field("splTD008", &TfrmQCPR31::splTD008);
  b.Field("chkTD015", &TfrmQCPR31::chkTD015);
  b.Field("TabSheet1", &TfrmQCPR31::TabSheet1);
  b.Field("lblTD017", &TfrmQCPR31::lblTD017);
  b.Field("cboTD017", &TfrmQCPR31::cboTD017);
  b.Field("lblTD021", &TfrmQCPR31::lblTD021);
  b.Field("cboTD021", &TfrmQCPR31::cboTD021);
  b.Method("edtTD001Enter", &TfrmQCPR31::edtTD001Enter);
  b.Method("edtTD001Exit", &TfrmQCPR31::edtTD001Exit);
}

// Registers the control and format classes first, then each option class that GetClass does not
// yet know, so a second call registers nothing twice.
void RegisterVoucherOptionClasses() {
  RegisterControlClasses();
  RegisterVoucherFormatClasses();
  for (const TClassInfo* info : {&TfrmVRBaseOpt::StaticClassInfo(), &TfrmVROpt::StaticClassInfo(),
                                 &TfrmQCPR31::StaticClassInfo()})
    if (!GetClass(info->ClassName())) RegisterClass(*info);
}

}  // namespace nv
