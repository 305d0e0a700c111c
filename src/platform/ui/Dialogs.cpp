/*
 * Sends every dialog here through one interaction service as a TDialogRequest and reads the
 * outcome back from a TDialogAnswer. This covers message dialogs, message boxes, input queries,
 * and the file and printer dialogs. When no service is installed, a headless service answers. It
 * first takes scripted entries queued by Expect, in order, then a Responder callback, and
 * otherwise the request's default result. The headless service journals every exchange, and
 * JournalText renders the journal one line per dialog through TDialogRecord::ToString. Any field
 * an answer leaves out keeps the value the request started with, so callers can always read back
 * their own fields.
 */
#include "platform/ui/Dialogs.h"

#include "platform/ui/Forms.h"

namespace nv {

namespace {

// The service set by SetInteractionService; nullptr makes Interaction fall back to the headless
// singleton. It is not owned here.
IInteractionService* installed = nullptr;

// Returns nullptr for mtCustom and any other unlisted type, so MessageDlg then uses the
// application title as its caption.
const char* DlgTypeCaption(TMsgDlgType type) {
  switch (type) {
    case mtWarning:
      return "Warning";
    case mtError:
      return "Error";
    case mtInformation:
      return "Information";
    case mtConfirmation:
      return "Confirm";
    default:
      return nullptr;
  }
}

// Keeps a journal entry on one line. It drops CR, writes LF as \n, and escapes double quotes,
// while backslashes pass through unchanged. For example, a"b CR LF c becomes "a\"b\nc".
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n')
      out += "\\n";
    else if (c == '"')
      out += "\\\"";
    else
      out += c;
  }
  return out + "\"";
}

// Quotes text values so an empty string shows as "" and stays distinct from Empty. Other values
// convert through AsString, and "?" replaces any conversion that throws.
std::string FieldText(const Variant& v) {
  if (v.IsEmpty()) return "Empty";
  if (v.IsNull()) return "Null";
  if (v.IsArray()) return "(array)";
  if (v.IsText()) return Quoted(v.AsString());
  try {
    return v.AsString();
  } catch (const std::exception&) {
    return "?";
  }
}

// Walks the enum info, so names come out in enum order whatever order the set was written in; the
// null pointer only selects the TMsgDlgBtn overload.
std::vector<std::string> ButtonNames(TMsgDlgButtons buttons) {
  std::vector<std::string> names;
  const TEnumInfo& info = NvEnumInfo(static_cast<const TMsgDlgBtn*>(nullptr));
  for (int i = 0; i < info.Count(); ++i)
    if (buttons.Contains(static_cast<TMsgDlgBtn>(i))) names.push_back(info.Name(i));
  return names;
}

}  // namespace

// Buttons without a modal result of their own, such as mbHelp, map to mrNone.
TModalResult ButtonResult(TMsgDlgBtn button) {
  switch (button) {
    case mbYes:
      return mrYes;
    case mbNo:
      return mrNo;
    case mbOK:
      return mrOk;
    case mbCancel:
      return mrCancel;
    case mbAbort:
      return mrAbort;
    case mbRetry:
      return mrRetry;
    case mbIgnore:
      return mrIgnore;
    case mbAll:
      return mrAll;
    case mbNoToAll:
      return mrNoToAll;
    case mbYesToAll:
      return mrYesToAll;
    default:
      return mrNone;
  }
}

// The table must list mrNone..mrYesToAll in their enum order, since it is indexed by value; any
// other result prints as its number, so 42 gives "42".
std::string ModalResultName(TModalResult result) {
  static const char* names[] = {"mrNone", "mrOk", "mrCancel", "mrAbort",   "mrRetry",   "mrIgnore",
                                "mrYes",  "mrNo", "mrAll",    "mrNoToAll", "mrYesToAll"};
  if (result >= 0 && result <= mrYesToAll) return names[result];
  return std::to_string(result);
}

// Prefers OK, then Yes, then Retry. Otherwise it takes the lowest-numbered button up to mbHelp,
// and an empty set gives mbOK. For example, {mbYes, mbNo, mbCancel} gives mbYes, and {mbRetry,
// mbOK} gives mbOK.
TMsgDlgBtn DefaultButton(TMsgDlgButtons buttons) {
  for (TMsgDlgBtn b : {mbOK, mbYes, mbRetry})
    if (buttons.Contains(b)) return b;
  for (int i = 0; i <= mbHelp; ++i)
    if (buttons.Contains(static_cast<TMsgDlgBtn>(i))) return static_cast<TMsgDlgBtn>(i);
  return mbOK;
}

// Falls back to otherwise, which defaults to an empty Variant, when the answer lacks the field.
Variant TDialogAnswer::Field(const std::string& name, const Variant& otherwise) const {
  auto it = Fields.find(name);
  return it == Fields.end() ? otherwise : it->second;
}

// Builds one line: the kind, then the DlgType field when present, the quoted caption and text, the
// buttons in brackets, and "-> " with the result name. The changed fields follow in braces.
std::string TDialogRecord::ToString() const {
  std::string line = Request.Kind;
  if (auto type = Request.Fields.find("DlgType"); type != Request.Fields.end())
    line += " " + type->second.AsString();
  line += " " + Quoted(Request.Caption) + " " + Quoted(Request.Text);
  if (!Request.Buttons.empty()) {
    line += " [";
    for (std::size_t i = 0; i < Request.Buttons.size(); ++i)
      line += (i ? "," : "") + Request.Buttons[i];
    line += "]";
  }
  line += " -> " + ModalResultName(Answer.ModalResult);
  // what the user changed: fields the dialog did not start with, or with another value
  std::string changed;
  // Since Ask fills unanswered fields with their starting values, only fields the answer itself
  // set to a new value, or added, appear here.
  for (const auto& [name, value] : Answer.Fields) {
    auto start = Request.Fields.find(name);
    if (start != Request.Fields.end() && start->second == value) continue;
    changed += (changed.empty() ? "" : ", ") + name + "=" + FieldText(value);
  }
  if (!changed.empty()) line += " {" + changed + "}";
  return line;
}

// ---------------------------------------------------------------------------------------

namespace {

// An input query put again with the preset value its default answer gave means the program
// refused that value; a headless user has no other to type, so they cancel instead of looping.
bool RepeatsRefusedDefault(const std::vector<TDialogRecord>& journal,
                           const TDialogRequest& request) {
  // Only the latest input query in the journal counts, and a scripted or Responder answer never
  // does. Example: InputQuery with Value "" gets mrOk by default; if the program puts the same
  // caption, prompt and Value again, this returns true and the second query is cancelled. A
  // changed preset Value gets the default again.
  if (request.Kind != dkInputQuery) return false;
  for (auto it = journal.rbegin(); it != journal.rend(); ++it) {
    if (it->Request.Kind != dkInputQuery) continue;
    return !it->Scripted && it->Answer.ModalResult == mrOk &&
           it->Request.Caption == request.Caption && it->Request.Text == request.Text &&
           it->Request.Fields == request.Fields;
  }
  return false;
}

}  // namespace

// Answers in a fixed order: queued script, then Responder, then the request's default. A script
// entry with an empty kind matches any dialog. A mismatch throws before pop_front, so the entry
// stays queued.
TDialogAnswer THeadlessInteraction::Ask(const TDialogRequest& request) {
  TDialogRecord record;
  record.Request = request;
  if (!script_.empty()) {
    Scripted next = script_.front();
    if (!next.Kind.empty() && next.Kind != request.Kind)
      throw EInteractionScript("The dialog script expected a " + next.Kind + " dialog, got " +
                               request.Kind + " " + Quoted(request.Text));
    script_.pop_front();
    record.Answer = next.Answer;
    record.Scripted = true;
  } else if (auto answer = Responder ? Responder(request) : std::nullopt) {
    record.Answer = *answer;
    record.Scripted = true;
  } else {
    record.Answer.ModalResult =
        RepeatsRefusedDefault(journal_, request) ? TModalResult(mrCancel) : request.DefaultResult;
  }
  // fields the answer leaves out keep the values the dialog started with
  for (const auto& [name, value] : request.Fields) record.Answer.Fields.try_emplace(name, value);
  // Copied out before the record is moved into the journal.
  TDialogAnswer answer = record.Answer;
  Append(std::move(record));
  return answer;
}

// Journals an exchange answered outside Ask as not scripted, so it also takes part in the
// refused-default check.
void THeadlessInteraction::Record(const TDialogRequest& request, const TDialogAnswer& answer) {
  Append(TDialogRecord{request, answer, false});
}

// OnRecord sees the record once it is stored; the reference is valid only until the next append,
// which may reallocate the journal.
void THeadlessInteraction::Append(TDialogRecord record) {
  journal_.push_back(std::move(record));
  if (OnRecord) OnRecord(journal_.back());
}

// Entries are consumed first in, first out; an empty kind accepts whatever dialog comes next.
void THeadlessInteraction::Expect(const std::string& kind, TDialogAnswer answer) {
  script_.push_back(Scripted{kind, std::move(answer)});
}

std::string THeadlessInteraction::JournalText() const {
  std::string text;
  for (const TDialogRecord& r : journal_) text += r.ToString() + "\n";
  return text;
}

// Responder and OnRecord are kept; only queued answers and the journal go.
void THeadlessInteraction::Reset() {
  script_.clear();
  journal_.clear();
}

// Created on first use and never destroyed, so it stays usable during static destruction.
THeadlessInteraction& HeadlessInteraction() {
  static THeadlessInteraction* headless = new THeadlessInteraction;
  return *headless;
}

IInteractionService& Interaction() {
  return installed ? *installed : HeadlessInteraction();
}

// Passing nullptr restores the headless service; the caller keeps ownership and must keep the
// service alive while it is installed.
void SetInteractionService(IInteractionService* service) {
  installed = service;
}

// ---------------------------------------------------------------------------------------

TModalResult MessageDlgCaption(const std::string& caption, const std::string& text,
                               TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) {
  TDialogRequest request;
  request.Kind = dkMessageDlg;
  request.Caption = caption;
  request.Text = text;
  request.Buttons = ButtonNames(buttons);
  request.DefaultResult = ButtonResult(DefaultButton(buttons));
  // The DlgType field carries the type's enum name, which ToString prints after the kind.
  request.Fields["DlgType"] = Variant(std::string(
      NvEnumInfo(static_cast<const TMsgDlgType*>(nullptr)).Name(static_cast<int>(type))));
  // Sent only when nonzero, so a zero help context adds no field.
  if (helpContext) request.Fields["HelpContext"] = Variant(helpContext);
  return Interaction().Ask(request).ModalResult;
}

TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                        int helpContext) {
  const char* caption = DlgTypeCaption(type);
  return MessageDlgCaption(caption ? caption : Application()->Title(), text, type, buttons,
                           helpContext);
}

void ShowMessage(const std::string& text) {
  // mtCustom has no caption of its own, so the message shows under the application title.
  MessageDlg(text, mtCustom, {mbOK});
}

int MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  static const std::vector<std::vector<int>> sets = {
      {IDOK},        {IDOK, IDCANCEL},   {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
      {IDYES, IDNO}, {IDRETRY, IDCANCEL}};
  static const char* names[] = {"",        "IDOK",     "IDCANCEL", "IDABORT",
                                "IDRETRY", "IDIGNORE", "IDYES",    "IDNO"};
  // The low four bits pick the button set, and bits 8 to 11 pick the default's position within it;
  // out-of-range values fall back to the first set or button. Example: flags 0x104 gives {IDYES,
  // IDNO}, with IDNO as the default.
  unsigned set = flags & 0xF;
  const std::vector<int>& ids = sets[set < sets.size() ? set : 0];
  std::size_t def = (flags >> 8) & 0xF;
  TDialogRequest request;
  request.Kind = dkMessageBox;
  request.Caption = caption;
  request.Text = text;
  // names is indexed by the ID values themselves, so IDOK..IDNO must be 1..7 in table order.
  for (int id : ids) request.Buttons.push_back(names[id]);
  request.DefaultResult = ids[def < ids.size() ? def : 0];
  request.Fields["Flags"] = Variant(static_cast<int>(flags));
  return Interaction().Ask(request).ModalResult;
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  TDialogRequest request;
  request.Kind = dkInputQuery;
  request.Caption = caption;
  request.Text = prompt;
  request.Buttons = {"mbOK", "mbCancel"};
  request.DefaultResult = mrOk;
  request.Fields["Value"] = Variant(value);
  TDialogAnswer answer = Interaction().Ask(request);
  // The caller's value changes only on OK; an answer without Value keeps it as it was.
  if (answer.ModalResult != mrOk) return false;
  value = answer.Field("Value", Variant(value)).AsString();
  return true;
}

std::string InputBox(const std::string& caption, const std::string& prompt,
                     const std::string& defaultValue) {
  std::string value = defaultValue;
  // On cancel the caller gets defaultValue back, not any text entered.
  return InputQuery(caption, prompt, value) ? value : defaultValue;
}

// ---------------------------------------------------------------------------------------

NV_PUBLISH(TCommonDialog) {
  b.Prop("OnClose", &TCommonDialog::OnClose, &TCommonDialog::OnClose);
  b.Prop("OnShow", &TCommonDialog::OnShow, &TCommonDialog::OnShow);
}

NV_PUBLISH(TOpenDialog) {
  b.Prop("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::DefaultExt);
  b.Prop("FileName", &TOpenDialog::FileName, &TOpenDialog::FileName);
  b.Prop("Filter", &TOpenDialog::Filter, &TOpenDialog::Filter);
  b.Prop("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::FilterIndex).Default(1);
  b.Prop("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::InitialDir);
  b.Prop("Title", &TOpenDialog::Title, &TOpenDialog::Title);
}

bool TOpenDialog::Execute() {
  TDialogRequest request;
  request.Kind = Kind();
  request.Caption = Title;
  request.Buttons = {"mbOK", "mbCancel"};
  // without a preset name there is nothing to confirm: the headless user cancels
  request.DefaultResult = FileName.empty() ? mrCancel : mrOk;
  request.Fields["FileName"] = Variant(FileName);
  request.Fields["Filter"] = Variant(Filter);
  request.Fields["FilterIndex"] = Variant(FilterIndex);
  request.Fields["DefaultExt"] = Variant(DefaultExt);
  request.Fields["InitialDir"] = Variant(InitialDir);
  // OnShow fires before the request and OnClose after it, whatever the result.
  OnShow(this);
  TDialogAnswer answer = Interaction().Ask(request);
  OnClose(this);
  if (answer.ModalResult != mrOk) return false;
  // Ask fills in the FileName field the request sent, so the answer has it for the headless
  // service.
  FileName = answer.Field("FileName").AsString();
  FilterIndex = answer.Field("FilterIndex", Variant(FilterIndex)).AsInteger();
  // An OK that leaves the name empty still counts as not executed.
  return !FileName.empty();
}

NV_PUBLISH(TSaveDialog) {}

NV_PUBLISH(TPrinterSetupDialog) {}

bool TPrinterSetupDialog::Execute() {
  TDialogRequest request;
  request.Kind = Kind();
  request.Buttons = {"mbOK", "mbCancel"};
  request.DefaultResult = mrOk;
  request.Fields["PrinterIndex"] = Variant(PrinterIndex);
  // The printer list is sent only when there is one, as an array indexed from 0.
  if (!Printers.empty()) {
    Variant list = Variant::Array(0, static_cast<int>(Printers.size()));
    for (std::size_t i = 0; i < Printers.size(); ++i)
      list[static_cast<int>(i)] = Variant(Printers[i]);
    request.Fields["Printers"] = list;
  }
  // The dynamic_cast lets one Execute serve both classes; only a TPrintDialog sends and reads back
  // Copies.
  if (auto* print = dynamic_cast<TPrintDialog*>(this)) request.Fields["Copies"] = print->Copies;
  OnShow(this);
  TDialogAnswer answer = Interaction().Ask(request);
  OnClose(this);
  if (answer.ModalResult != mrOk) return false;
  PrinterIndex = answer.Field("PrinterIndex", Variant(PrinterIndex)).AsInteger();
  if (auto* print = dynamic_cast<TPrintDialog*>(this))
    print->Copies = answer.Field("Copies", Variant(print->Copies)).AsInteger();
  return true;
}

NV_PUBLISH(TPrintDialog) {
  b.Prop("Copies", &TPrintDialog::Copies, &TPrintDialog::Copies).Default(1);
}

bool TPrintDialog::Execute() {
  // Adds nothing of its own; Copies is handled by the base Execute through its dynamic_cast.
  return TPrinterSetupDialog::Execute();
}

}  // namespace nv
