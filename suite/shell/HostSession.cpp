/*
 * Finds the report module and drives its controller for the shell, writing each step's answer as a
 * line on the output stream. The free functions pick the client folder, registry file and module
 * path: an option first, then the shell's registry key, then the current folder or the demo build.
 * Start loads the module, takes the controller and attaches the service object and the notify
 * callback; every wrapper then goes through Controller(), which raises until Start has run. Open,
 * RunRequest, ExecuteCommand and GetIdentity call ExplainFailure on a nonzero answer. Finish, also
 * run by the destructor, drains messages before destroying the controller.
 */
#include "shell/HostSession.h"

#include <cstdlib>
#include <filesystem>

#include "platform/com/ComObj.h"
#include "platform/core/CodePage.h"
#include "platform/core/Deliveries.h"
#include "platform/os/FileUtils.h"
#include "platform/os/Modules.h"
#include "platform/os/Registry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace nv {

namespace {

constexpr const char* kModuleName = "QCPR31C.so";
constexpr const char* kServiceProgID = "VantaWorkCenter.Manager";
constexpr const char* kNotOpen = "the report is not open (open it first)";

// The number of headless dialogs recorded so far. A step reads it before its call so that
// ExplainFailure quotes only the entries added after that point.
std::size_t DialogCount() {
  return HeadlessInteraction().Journal().size();
}

// These are the codes that the failure message names as report commands. Any other failing code
// gets the "no command" reason.
bool IsReportCommand(std::int32_t code) {
  return code == 5 || code == 6 || code == 11;
}

// A value of the shell's own registry key, "" when it holds no text of that name.
std::string ShellSetting(const char* name) {
  TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  if (!registry.OpenKeyReadOnly("Software\\NVT\\Baton")) return {};
  if (registry.GetDataType(name) != TRegDataType::rdString) return {};
  return registry.ReadString(name);
}

}  // namespace

std::string TerminalText(const std::string& ansiText) {
  return AnsiToUtf8(ansiText);
}

std::string RegistryClientFolder() {
  return ShellSetting("ClientPath");
}

std::string RegistryDatabaseName() {
  return ShellSetting("DatabaseName");
}

std::string ChooseClientFolder(const std::string& option) {
  if (!option.empty()) return option;
  std::string registered = RegistryClientFolder();
  if (!registered.empty()) return registered;
  // A current folder counts only when it holds the module directly or in C_NVBIN. It is returned
  // with a trailing delimiter, e.g. /opt/client/ when /opt/client/C_NVBIN/QCPR31C.so exists.
  const std::string here = IncludeTrailingPathDelimiter(std::filesystem::current_path().string());
  if (FileExists(here + kModuleName) || FileExists(here + "C_NVBIN/" + kModuleName)) return here;
  return {};
}

std::string AdoptInstallationRegistry(const std::string& clientFolder) {
  // An existing registry file always wins: nothing is adopted and "" is answered.
  if (FileExists(RegistryFileName())) return {};
  std::string folder = ExcludeTrailingPathDelimiter(
      NativePath(clientFolder.empty() ? std::filesystem::current_path().string() : clientFolder));
  // ExtractFilePath of the folder without its trailing delimiter gives its parent. For
  // /srv/app/client the candidate is /srv/app/registry.reg, beside the client folder.
  const std::string candidate = ExtractFilePath(folder) + "registry.reg";
  if (folder.empty() || !FileExists(candidate)) return {};
  // The last argument 1 makes setenv overwrite any earlier BATON_REGISTRY value.
  setenv("BATON_REGISTRY", candidate.c_str(), 1);
  return candidate;
}

std::string FindModuleFile(const THostOptions& options) {
  // An explicit module file is never searched for: it must exist, or the call raises.
  if (!options.moduleFile.empty()) {
    if (!FileExists(options.moduleFile)) {
      throw EHostError("module \"" + options.moduleFile + "\" does not exist");
    }
    return options.moduleFile;
  }
  std::vector<std::string> candidates;
  std::string client = options.clientFolder.empty() ? RegistryClientFolder() : options.clientFolder;
  if (!client.empty()) {
    client = IncludeTrailingPathDelimiter(NativePath(client));
    candidates.push_back(client + kModuleName);
    candidates.push_back(client + "C_NVBIN/" + kModuleName);
  }
  // In the build tree the module sits at src/module beside suite/shell.
  if (options.demo)
    candidates.push_back(GetHostProgramFolder() + "../../src/module/" + kModuleName);
  // Candidates are tried in order: the client folder, then its C_NVBIN, then the demo build path.
  // The first file that exists wins.
  for (const std::string& file : candidates) {
    if (FileExists(file)) return file;
  }
  std::string message = "cannot find the module " + std::string(kModuleName);
  // With no candidates, the message says how to name a client folder; otherwise it lists every
  // path tried.
  if (candidates.empty()) {
    message +=
        ": no client folder (give --client DIR, start baton in the client folder, or set "
        "ClientPath in the registry file " +
        RegistryFileName() + ")";
  } else {
    message += "; looked for";
    for (const std::string& file : candidates) message += " " + file;
  }
  throw EHostError(message);
}

THostSession::THostSession(THostOptions options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err) {}

// Finish may raise while the controller is destroyed. The error is written here rather than let
// out of the destructor, where it would end the program.
THostSession::~THostSession() {
  try {
    Finish();
  } catch (const std::exception& e) {
    err_ << "baton: " << TerminalText(e.what()) << "\n";
  }
}

void THostSession::Line(const std::string& text) {
  out_ << TerminalText(text) << "\n";
  // Each line is flushed so it appears before any error-stream text written after it.
  out_.flush();
}

// Each notification from the controller becomes a line "notify CODE".
void THostSession::Notify(std::int32_t code, TDLLBaseController* sender) {
  Line("notify " + std::to_string(code));
}

void THostSession::Start() {
  std::string file = FindModuleFile(options_);
  // The module stays loaded for the life of the shell: its controller's code lives there.
  HMODULE module = LoadLibrary(file);
  if (module == nullptr) throw EHostError(LastLibraryError());
  auto getController =
      reinterpret_cast<TGetControllerFunc>(GetProcAddress(module, "GetController"));
  if (getController == nullptr)
    throw EHostError("module \"" + file + "\" exports no GetController");
  // The session owns the controller the module hands back, and Finish destroys it.
  controller_.reset(getController());
  // The service object is created only after the controller exists, so failing to create it still
  // leaves a usable controller.
  try {
    controller_->ShellServices = CreateOleObject(kServiceProgID);
  } catch (const std::exception& e) {
    err_ << "baton: no service object, going on without it: " << TerminalText(e.what()) << "\n";
  }
  // The callback binds this session. The destructor runs Finish, which destroys the controller
  // before the session's members go.
  controller_->OnNotify = TDLLNotifyEvent::Of<&THostSession::Notify>(this);
}

TDLLBaseController& THostSession::Controller() {
  if (!controller_) throw EHostError("no controller: the module is not loaded");
  return *controller_;
}

Variant THostSession::OpenParams() const {
  // [user ID, company code, database name, the shell's main window, a required extra]
  return Variant::ArrayOf(
      {options_.userID, options_.companyCode, options_.databaseName, 0, Variant()});
}

std::int32_t THostSession::Open() {
  return Open(OpenParams());
}

void THostSession::ExplainFailure(const std::string& step, const std::string& reason,
                                  std::size_t dialogsBefore) {
  // The reason and the texts of the dialogs shown since dialogsBefore are joined with "; ". For
  // example, an empty reason plus dialogs A and B gives: the report said "A"; the report said "B".
  std::string why = reason;
  const std::vector<TDialogRecord>& journal = HeadlessInteraction().Journal();
  for (std::size_t i = dialogsBefore; i < journal.size(); ++i) {
    // Dialogs without text add nothing.
    if (journal[i].Request.Text.empty()) continue;
    why += (why.empty() ? "the report said \"" : "; the report said \"") +
           TerminalText(Trim(journal[i].Request.Text)) + "\"";
  }
  // Output is flushed first so the failure line follows the step's answer line.
  out_.flush();
  err_ << "baton: " << step << " failed: " << (why.empty() ? "the report gave no reason" : why)
       << "\n";
}

std::int32_t THostSession::Open(const Variant& params) {
  // This is read before the call because an already open report is what explains a failing Open.
  const bool wasOpen = !Controller().IsClosed();
  const std::size_t dialogs = DialogCount();
  std::int32_t result = Controller().Open(params);
  Line("open " + std::to_string(result));
  if (result != 0)
    ExplainFailure("open", wasOpen ? "the report is open already (it opens once)" : "", dialogs);
  return result;
}

void THostSession::SetVisible(bool visible) {
  Controller().SetVisible(visible ? 1 : 0);
  // The line shows the visibility read back from the controller, not the one that was asked for.
  Line(std::string(visible ? "show" : "hide") +
       " visible=" + (Controller().GetVisible() != 0 ? "true" : "false"));
}

std::int32_t THostSession::ShowModal() {
  // the shell's message loop has run since the last step: a form its last modal run
  // released is gone before another modal run starts
  ProcessMessages();
  Variant result;
  Controller().ShowModal(result);
  Line("modal " + VarToStr(result));
  // The result is printed as text but returned as an integer.
  return result.AsInteger();
}

std::int32_t THostSession::RunRequest(const Variant& request) {
  // The state is taken before the call, as in Open, so that a closed report can explain the
  // failure.
  const bool open = !Controller().IsClosed();
  const std::size_t dialogs = DialogCount();
  std::int32_t result = Controller().RunRequest(request);
  Line("request " + std::to_string(result));
  if (result != 0) ExplainFailure("request", open ? "" : kNotOpen, dialogs);
  return result;
}

std::int32_t THostSession::ExecuteCommand(std::int32_t code, const Variant& args) {
  const bool open = !Controller().IsClosed();
  const std::size_t dialogs = DialogCount();
  std::int32_t result = Controller().ExecuteCommand(code, args);
  const std::string step = "command " + std::to_string(code);
  Line(step + " " + std::to_string(result));
  if (result != 0) {
    std::string reason;
    // A report that is not open takes priority. An open report gets a reason only for codes other
    // than 5, 6 and 11; for those three, the reasons come from the dialogs alone.
    if (!open)
      reason = kNotOpen;
    else if (!IsReportCommand(code))
      reason = "the report has no command " + std::to_string(code) +
               " (5 prints or previews, 6 prints or previews named documents, 11 writes pictures)";
    ExplainFailure(step, reason, dialogs);
  }
  return result;
}

std::int32_t THostSession::GetIdentity() {
  Variant identity;
  std::int32_t result = Controller().GetIdentity(identity);
  Line("identity " + std::to_string(result));
  // DialogCount is taken after the call here, so this step quotes no dialogs of its own.
  if (result != 0)
    ExplainFailure("identity", Controller().IsClosed() ? kNotOpen : "", DialogCount());
  // Only a successful array answer is printed: one named line per element, for at most the first
  // four. A shorter array prints fewer lines.
  if (result == 0 && identity.IsArray()) {
    const char* names[] = {"user", "company", "program", "name"};
    for (int i = 0; i < 4 && i <= identity.HighBound(); ++i) {
      Line(std::string("identity ") + names[i] + " " + VarToStr(identity[i]));
    }
  }
  return result;
}

void THostSession::GetVersionTag() {
  std::u16string tag;
  Controller().GetVersionTag(tag);
  // The wide tag goes to the ANSI code page, and Line then turns it into UTF-8 for the terminal.
  Line("version " + WideToAnsi(tag));
}

void THostSession::EndDesign() {
  Controller().EndDesign();
  Line("end-design");
}

void THostSession::ExtraNotify() {
  Controller().DoExtraNotify();
}

void THostSession::CloseForm() {
  Controller().CloseForm();
  // The line reports whether the controller counts as closed after CloseForm.
  Line(std::string("close closed=") + (Controller().IsClosed() ? "true" : "false"));
}

bool THostSession::IsClosed() {
  return Controller().IsClosed();
}

// The module's forms post to the desktop this process shares with them.
void THostSession::ProcessMessages() {
  Application()->ProcessMessages();
}

int THostSession::ReportDeliveries() {
  for (const TDelivery& d : Deliveries()) Line(DeliveryText(d));
  return static_cast<int>(Deliveries().size());
}

void THostSession::Finish() {
  // A session that was never started, or has already finished, does nothing here, so the
  // destructor after an explicit Finish skips the work.
  if (!controller_) return;
  // Pending messages are handled while the controller still exists.
  ProcessMessages();
  controller_.reset();
}

}  // namespace nv
