// baton: the host shell. It stands where the suite's client shell stands: it loads a report
// module from the client folder, opens the report and drives it by the controller contract.
// Exit status: 0 success, 1 a step failed, 2 bad arguments.
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/CodePage.h"
#include "platform/core/Deliveries.h"
#include "platform/core/SysUtils.h"
#include "platform/os/Modules.h"
#include "platform/os/PlatformInit.h"
#include "shell/BatonScript.h"
#include "shell/HostSession.h"

namespace nv {
namespace {

// Main returns one of these exit statuses: a run yields kExitOk or kExitFailed, while argument and
// script errors end as kExitUsage.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// ParseArguments reads a spec's value to tell a switch from a value option. A switch, marked by a
// null value, is rejected when written as "--name=VALUE".
struct TOptionSpec {
  const char* name;   // without the leading "--"
  const char* value;  // the value's name in the help, nullptr for a switch
  const char* help;
};

// Every subcommand accepts these options. ParseArguments puts the subcommand's own specs after
// them, and Main's first scan consults only this list when it skips a global option's separate
// value word.
const std::vector<TOptionSpec> kGlobalOptions = {
    {"client", "DIR",
     "the client folder (default: ClientPath in the registry file, else\n"
     "                          the current folder when it holds the module)"},
    {"module", "FILE", "the module library (default: QCPR31C.so in the client folder)"},
    {"user", "ID", "user ID passed to Open (default DS)"},
    {"company", "CODE", "company code passed to Open (default A01)"},
    {"database", "NAME", "database name passed to Open (default: the installation's, else DEMO)"},
    {"demo", nullptr,
     "the demo's start parameters; the module built beside baton\n"
     "                          when no client folder has one"},
    {"gui", nullptr,
     "show the report in real windows (the desktop front-end; needs a\n"
     "                          display); without a subcommand: show"},
    {"help", nullptr, "explain the subcommand and exit"},
};

// With --gui: the desktop front-end's loop, which returns when the user has closed the
// report's windows. Headless nobody can work in a window, so there is nothing to wait for.
std::function<void()> waitForUser = [] {};

// Loads the desktop front-end from beside the shell; it must come before the report makes
// its first form, so that every control gets a window.
void StartDesktop() {
  HMODULE library = LoadLibrary("libnv_desktop.so");
  if (!library) throw EHostError("--gui: " + LastLibraryError());
  auto start = reinterpret_cast<const char* (*)()>(GetProcAddress(library, "NvDesktopStart"));
  auto run = reinterpret_cast<void (*)()>(GetProcAddress(library, "NvDesktopRunWhileFormsShow"));
  if (!start || !run) throw EHostError("--gui: libnv_desktop.so is not the desktop front-end");
  // start answers null on success and otherwise an error text. waitForUser keeps its headless
  // no-op unless both entry points resolve and start succeeds.
  if (const char* error = start()) throw EHostError(std::string("--gui: ") + error);
  waitForUser = run;
}

// Option names are stored without "--". A switch is stored with an empty value, so Has, not Get,
// tells whether it was given. Map assignment overwrites, so a repeated option keeps its last
// value.
struct TParsed {
  std::map<std::string, std::string> options;
  std::vector<std::string> positional;
  bool Has(const std::string& name) const { return options.count(name) != 0; }
  // The fallback is used only when the option is absent. An option given with an empty value, as
  // in "--user=", returns the empty text.
  std::string Get(const std::string& name, const std::string& fallback = {}) const {
    auto it = options.find(name);
    return it != options.end() ? it->second : fallback;
  }
};

using TRun = std::function<int(THostSession&)>;

// One entry drives both the help and the run. Main checks the positional count against
// minPositional and maxPositional, then calls prepare, which captures the parsed values in a TRun
// closure that Main later calls with the started session.
struct TSubcommand {
  const char* name;
  const char* synopsis;
  const char* summary;
  const char* details;
  std::vector<TOptionSpec> options;
  int minPositional = 0;
  int maxPositional = 0;  // -1: any number
  // Checks the arguments (EBadArgument) before anything is loaded, and returns the session.
  std::function<TRun(const TParsed&)> prepare;
  bool positionalTexts = false;  // the arguments are texts for the report, not file names
};

// Options whose values are texts for the report rather than file names.
const char* const kTextOptions[] = {"user", "company", "database", "keys", "extra"};

// Terminal arguments are UTF-8; the report reads system texts (the ANSI code page), as it
// writes them back to the terminal in UTF-8.
void ToSystemTexts(TParsed& parsed, bool positional) {
  // Only the listed names are converted. client, module, kind, prefix, dpi and result stay in
  // UTF-8. Main calls this before prepare, so ParseKeys and the texts captured by request and
  // command see the converted words.
  for (const char* name : kTextOptions) {
    auto it = parsed.options.find(name);
    if (it != parsed.options.end()) it->second = Utf8ToAnsi(it->second);
  }
  // Positional words are converted only for subcommands flagged positionalTexts (request and
  // command), so run's SCRIPT path stays as typed.
  if (positional)
    for (std::string& word : parsed.positional) word = Utf8ToAnsi(word);
}

// Prints or previews: with keys the named documents (command 6), else the conditions (5).
// A print that delivered nothing has failed, whatever the module answered.
int PrintOrPreview(THostSession& s, const std::optional<Variant>& keys, bool preview) {
  // Earlier deliveries are cleared before opening, because the count ReportDeliveries returns at
  // the end decides whether a print succeeded.
  ClearDeliveries();
  // A non-zero Open answer returns kExitFailed before any window is shown, and CloseForm is not
  // called.
  if (s.Open() != 0) return kExitFailed;
  s.ProcessMessages();
  s.SetVisible(true);
  s.ProcessMessages();
  // Command 6 gets [preview, keys] and command 5 gets [preview] alone. For example, "print --keys
  // TYPE,NUMBER" calls ExecuteCommand(6, [false, keys]).
  std::int32_t result = keys ? s.ExecuteCommand(6, Variant::ArrayOf({preview, *keys}))
                             : s.ExecuteCommand(5, Variant::ArrayOf({preview}));
  s.ProcessMessages();
  s.SetVisible(false);
  s.CloseForm();
  // The count is taken after CloseForm. A preview passes on the module's answer alone, but a print
  // fails with zero deliveries even when the answer is 0.
  const int delivered = s.ReportDeliveries();
  if (!preview && delivered == 0) return kExitFailed;
  return result == 0 ? kExitOk : kExitFailed;
}

// print and preview share this spec, so both accept the same optional --keys.
const TOptionSpec kKeysOption{"keys", "TYPE,NUMBER",
                              "the document to print: document type and number, without the "
                              "conditions (command 6)"};

// The table is rebuilt on each call. Main keeps one copy and points command into it, so that
// vector must outlive the pointer.
std::vector<TSubcommand> Subcommands() {
  return {
      {"open",
       "open",
       "open the report, show and hide its window, close it",
       "Runs one life cycle of the option form and prints each notification:\n"
       "notify 256 (created), 272 (shown), 288 (hidden), 304 (destroyed).",
       {},
       0,
       0,
       [](const TParsed&) -> TRun {
         // open shows and then hides the form without waiting. It succeeds whenever Open answers
         // 0, because the later calls' answers are not checked.
         return [](THostSession& s) {
           if (s.Open() != 0) return kExitFailed;
           s.ProcessMessages();
           s.SetVisible(true);
           s.ProcessMessages();
           s.SetVisible(false);
           s.ProcessMessages();
           s.CloseForm();
           return kExitOk;
         };
       }},
      {"show",
       "show",
       "show the report's window until the user closes it",
       "Opens the report and shows its option window. With --gui the user works in it (type\n"
       "conditions, preview, print, design) until they close it; then the report closes.\n"
       "Headless nobody can work in the window: it shows and hides at once, as open does.",
       {},
       0,
       0,
       [](const TParsed&) -> TRun {
         return [](THostSession& s) {
           if (s.Open() != 0) return kExitFailed;
           s.ProcessMessages();
           s.SetVisible(true);
           waitForUser();
           s.ProcessMessages();
           s.SetVisible(false);
           s.CloseForm();
           // Here ReportDeliveries is called only for its printed output. Unlike print, its count
           // does not affect the exit status.
           s.ReportDeliveries();
           return kExitOk;
         };
       }},
      {"print",
       "print [--keys TYPE,NUMBER]",
       "print the vouchers",
       "Opens the report and prints the vouchers the form's present conditions select "
       "(command 5), or the document named by --keys (command 6).",
       {kKeysOption},
       0,
       0,
       [](const TParsed& p) -> TRun {
         // Keys are parsed in prepare, so a malformed --keys throws EBadArgument before the module
         // is loaded. The optional is captured by value into the closure.
         std::optional<Variant> keys;
         if (p.Has("keys")) keys = ParseKeys("--keys", p.Get("keys"));
         return [keys](THostSession& s) { return PrintOrPreview(s, keys, false); };
       }},
      {"preview",
       "preview [--keys TYPE,NUMBER]",
       "preview the vouchers",
       "As print, but opens the preview instead of printing (commands 5 and 6 with preview).",
       {kKeysOption},
       0,
       0,
       [](const TParsed& p) -> TRun {
         std::optional<Variant> keys;
         if (p.Has("keys")) keys = ParseKeys("--keys", p.Get("keys"));
         return [keys](THostSession& s) { return PrintOrPreview(s, keys, true); };
       }},
      {"convert",
       "convert --keys TYPE,NUMBER --kind KIND --prefix PREFIX [--dpi N]",
       "write one picture file per page",
       "Renders the document named by --keys and writes one file per page, named PREFIX\n"
       "followed by the page number and the extension (command 11). KIND is bmp, jpg, gif or\n"
       "pdf (or 0 to 3). Without --dpi the module uses 96 dots per inch.",
       {{"keys", "TYPE,NUMBER", "document type and number (required)"},
        {"kind", "KIND", "bmp, jpg, gif or pdf (required)"},
        {"prefix", "PREFIX", "file-name prefix, folder included (required)"},
        {"dpi", "N", "resolution in dots per inch (left out: the module's default, 96)"},
        {"extra", "TEXT", "the optional fifth element (unused by this report)"}},
       0,
       0,
       [](const TParsed& p) -> TRun {
         // ParseArguments knows no required options, so convert checks its three mandatory ones
         // here, before anything is loaded.
         for (const char* required : {"keys", "kind", "prefix"}) {
           if (!p.Has(required)) throw EBadArgument(std::string("--") + required + " is required");
         }
         // The array's order is keys, picture kind and prefix, then the optional dpi and extra.
         // For example, "--dpi 150" without --extra yields four elements, with 150 last.
         std::vector<Variant> args{ParseKeys("--keys", p.Get("keys")),
                                   ParsePictureKind("--kind", p.Get("kind")), p.Get("prefix")};
         // ParseInteger accepts any integer, so a resolution of 0 or below is refused here. For
         // example, "--dpi 0" exits with status 2.
         if (p.Has("dpi")) {
           int dpi = ParseInteger("--dpi", p.Get("dpi"));
           if (dpi < 1)
             throw EBadArgument("--dpi: expected a positive resolution, got " + p.Get("dpi"));
           args.push_back(dpi);
         }
         // extra must sit at index 4. When dpi is absent, an empty Variant keeps that position.
         if (p.Has("extra")) {
           if (!p.Has("dpi")) args.push_back(Variant());  // element 3 unreadable: the default
           args.push_back(p.Get("extra"));
         }
         Variant commandArgs = Variant::ArrayOf(std::move(args));
         // convert never makes the form visible. It succeeds only when command 11 answers 0 and at
         // least one delivery was written.
         return [commandArgs](THostSession& s) {
           ClearDeliveries();
           if (s.Open() != 0) return kExitFailed;
           s.ProcessMessages();
           std::int32_t result = s.ExecuteCommand(11, commandArgs);
           s.CloseForm();
           const int written = s.ReportDeliveries();
           return result == 0 && written > 0 ? kExitOk : kExitFailed;
         };
       }},
      {"identity",
       "identity [--no-open]",
       "print the version tag and the report's identity",
       "Opens the report, prints its version tag and GetIdentity's answer (user, company,\n"
       "program code, program name), and closes it. With --no-open no form exists and\n"
       "GetIdentity answers -1.",
       {{"no-open", nullptr, "ask without opening the report first"}},
       0,
       0,
       [](const TParsed& p) -> TRun {
         bool noOpen = p.Has("no-open");
         return [noOpen](THostSession& s) {
           // --no-open inverts the test: with no form, success means GetIdentity answers -1, and
           // nothing is opened or closed.
           if (noOpen) return s.GetIdentity() == -1 ? kExitOk : kExitFailed;
           if (s.Open() != 0) return kExitFailed;
           // The version tag's answer is ignored. Only GetIdentity's answer decides the exit
           // status.
           s.GetVersionTag();
           std::int32_t result = s.GetIdentity();
           s.CloseForm();
           return result == 0 ? kExitOk : kExitFailed;
         };
       }},
      {"modal",
       "modal [--result N]",
       "show the report modally under a scripted user",
       "Opens the report and shows it modally; the headless user answers with the modal\n"
       "result N (default 2, cancel). Prints the modal result.",
       {{"result", "N", "the modal result the scripted user gives (1 OK, 2 cancel)"}},
       0,
       0,
       [](const TParsed& p) -> TRun {
         std::optional<int> scripted;
         if (p.Has("result")) scripted = ParseInteger("--result", p.Get("result"));
         return [scripted](THostSession& s) {
           // The scripted result is set before Open. Without --result nothing is set, and
           // ShowModal's outcome never changes the exit status once Open has answered 0.
           if (scripted) SetModalResultScript(*scripted);
           if (s.Open() != 0) return kExitFailed;
           s.ShowModal();
           s.CloseForm();
           return kExitOk;
         };
       }},
      {"request",
       "request MODE [VALUE...]",
       "run a host request (RunRequest)",
       "Opens the report and passes the request [0, [MODE, [false, [VALUE...]]]] (no values:\n"
       "[0, [MODE]]). Prints RunRequest's answer.",
       {},
       1,
       -1,
       [](const TParsed& p) -> TRun {
         // positional[0] exists because minPositional is 1 and Main checks the count before
         // prepare. The remaining words become the request's values, and MODE must parse as an
         // integer.
         Variant request = MakeHostRequest(ParseInteger("MODE", p.positional[0]),
                                           {p.positional.begin() + 1, p.positional.end()});
         return [request](THostSession& s) {
           if (s.Open() != 0) return kExitFailed;
           std::int32_t result = s.RunRequest(request);
           s.CloseForm();
           return result == 0 ? kExitOk : kExitFailed;
         };
       },
       true},
      {"command",
       "command CODE [ARG...]",
       "run any ExecuteCommand code",
       "Opens the report and calls ExecuteCommand with CODE and the arguments as an array\n"
       "(integers, true/false, TYPE,NUMBER keys or texts). Codes other than 5, 6 and 11\n"
       "answer -1.",
       {},
       1,
       -1,
       [](const TParsed& p) -> TRun {
         // Each word after CODE becomes one element of the argument array. "command 5 false"
         // therefore passes a one-element array, as print does without keys.
         int code = ParseInteger("CODE", p.positional[0]);
         Variant args = ParseArgumentList({p.positional.begin() + 1, p.positional.end()});
         return [code, args](THostSession& s) {
           if (s.Open() != 0) return kExitFailed;
           std::int32_t result = s.ExecuteCommand(code, args);
           s.CloseForm();
           return result == 0 ? kExitOk : kExitFailed;
         };
       },
       true},
      {"end-design",
       "end-design",
       "tell the report to end a running format design",
       "Opens the report, calls EndDesign and closes it.",
       {},
       0,
       0,
       [](const TParsed&) -> TRun {
         return [](THostSession& s) {
           if (s.Open() != 0) return kExitFailed;
           s.EndDesign();
           s.CloseForm();
           return kExitOk;
         };
       }},
      {"run",
       "run SCRIPT",
       "run a scripted session",
       "Runs the steps of SCRIPT (a file, or - for standard input), one a line; # starts a\n"
       "comment. Steps:\n" BATON_SCRIPT_STEPS_HELP,
       {},
       1,
       1,
       [](const TParsed& p) -> TRun {
         // ReadScript runs in prepare, so the script is read before anything is loaded. The
         // shared_ptr lets the copyable TRun carry the script without copying it.
         auto script = std::make_shared<TBatonScript>(ReadScript(p.positional[0]));
         return [script](THostSession& s) { return script->Run(s); };
       }},
  };
}

void PrintOptions(std::ostream& out, const std::vector<TOptionSpec>& options) {
  for (const TOptionSpec& o : options) {
    // The left part is padded to column 26 to match the help texts' continuation indent, and a
    // longer left part gets one space. For example, "  --prefix PREFIX" is 17 characters, so 9
    // spaces follow.
    std::string left = std::string("  --") + o.name + (o.value ? std::string(" ") + o.value : "");
    out << left << std::string(left.size() < 26 ? 26 - left.size() : 1, ' ') << o.help << "\n";
  }
}

void PrintGeneralHelp(std::ostream& out, const std::vector<TSubcommand>& subcommands) {
  out << "usage: baton [OPTIONS] SUBCOMMAND [ARGS]\n\n"
         "The host shell: loads the report module QCPR31C from the client folder, opens the\n"
         "report and drives it. Every notification prints as \"notify <code>\".\n\n"
         "Subcommands:\n";
  for (const TSubcommand& c : subcommands) {
    std::string left = std::string("  ") + c.name;
    // Names are padded to column 14. For example, "  end-design" is 12 characters and gets 2
    // spaces.
    out << left << std::string(14 - left.size(), ' ') << c.summary << "\n";
  }
  out << "\nOptions (for every subcommand):\n";
  PrintOptions(out, kGlobalOptions);
  out << "\n\"baton SUBCOMMAND --help\" explains a subcommand. Exit status: 0 success, 1 a step\n"
         "failed, 2 bad arguments.\n";
}

void PrintSubcommandHelp(std::ostream& out, const TSubcommand& c) {
  out << "usage: baton [OPTIONS] " << c.synopsis << "\n\n" << c.details << "\n";
  if (!c.options.empty()) {
    out << "\nOptions:\n";
    PrintOptions(out, c.options);
  }
  out << "\nOptions for every subcommand: see baton --help.\n";
}

// The name compared is without "--" and without any "=VALUE", and the first exact match wins.
const TOptionSpec* FindOption(const std::vector<TOptionSpec>& options, std::string_view name) {
  for (const TOptionSpec& o : options) {
    if (name == o.name) return &o;
  }
  return nullptr;
}

// Options may stand before or after the subcommand; "--name VALUE" or "--name=VALUE".
TParsed ParseArguments(const std::vector<std::string>& args, const TSubcommand* command,
                       std::vector<TOptionSpec> commandOptions) {
  // Global specs come first, so a subcommand option with a global option's name would always
  // resolve to the global spec.
  std::vector<TOptionSpec> known = kGlobalOptions;
  known.insert(known.end(), commandOptions.begin(), commandOptions.end());
  TParsed parsed;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A word shorter than two characters or not starting with "--" is positional. So "-" (standard
    // input for run) and "-1" both count as positional.
    if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      parsed.positional.push_back(arg);
      continue;
    }
    // A bare "--" ends option parsing, and every later word is positional even if it starts with
    // "--".
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = arg.substr(2);
    std::optional<std::string> value;
    // Only the first '=' splits. For example, "--extra=a=b" gives extra the value "a=b".
    if (size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    const TOptionSpec* option = FindOption(known, name);
    if (option == nullptr) {
      throw EBadArgument("unknown option --" + name +
                         (command ? std::string(" for ") + command->name : std::string()));
    }
    if (option->value == nullptr) {
      if (value) throw EBadArgument("--" + name + " takes no value");
      parsed.options[name] = "";
      continue;
    }
    // Without '=', the next word is taken whatever it looks like. For example, "--user --demo"
    // sets user to "--demo".
    if (!value) {
      if (i + 1 >= args.size())
        throw EBadArgument("--" + name + " needs a value: " + option->value);
      value = args[++i];
    }
    parsed.options[name] = *value;
  }
  return parsed;
}

int Main(int argc, char** argv) {
  // The arguments are read in two passes. A first scan finds the subcommand word, and
  // ParseArguments then reads everything else, so options may stand on either side of the
  // subcommand.
  std::vector<std::string> args(argv + 1, argv + argc);
  std::vector<TSubcommand> subcommands = Subcommands();
  // The subcommand is the first word that is neither an option nor a global option's value.
  const TSubcommand* command = nullptr;
  size_t commandAt = args.size();
  // The loop stops at the first subcommand word. A global value option without '=' skips its value
  // word, so in "baton --user print open" print is the user ID and open is the subcommand.
  for (size_t i = 0; i < args.size() && command == nullptr; ++i) {
    const std::string& a = args[i];
    if (a.compare(0, 2, "--") == 0) {
      const TOptionSpec* option = FindOption(kGlobalOptions, a.substr(2));
      if (option != nullptr && option->value != nullptr && a.find('=') == std::string::npos) ++i;
      continue;
    }
    // "baton help NAME" prints NAME's help and "baton help" prints the general help, both with
    // exit status 0. An unknown NAME gives status 2.
    if (a == "help") {
      if (i + 1 < args.size()) {
        for (const TSubcommand& c : subcommands) {
          if (args[i + 1] == c.name) {
            PrintSubcommandHelp(std::cout, c);
            return kExitOk;
          }
        }
        std::cerr << "baton: unknown subcommand \"" << args[i + 1] << "\" (see baton --help)\n";
        return kExitUsage;
      }
      PrintGeneralHelp(std::cout, subcommands);
      return kExitOk;
    }
    for (const TSubcommand& c : subcommands) {
      if (a == c.name) {
        command = &c;
        commandAt = i;
      }
    }
    if (command == nullptr) {
      std::cerr << "baton: unknown subcommand \"" << a << "\" (see baton --help)\n";
      return kExitUsage;
    }
  }
  try {
    // Only the subcommand word is removed. Options before it are parsed again together with those
    // after it.
    std::vector<std::string> rest(args);
    if (command != nullptr) rest.erase(rest.begin() + static_cast<long>(commandAt));
    TParsed parsed =
        ParseArguments(rest, command, command ? command->options : std::vector<TOptionSpec>{});
    // --help is honoured before the positional count is checked, so "baton request --help" works
    // without MODE.
    if (parsed.Has("help")) {
      if (command != nullptr) {
        PrintSubcommandHelp(std::cout, *command);
      } else {
        PrintGeneralHelp(std::cout, subcommands);
      }
      return kExitOk;
    }
    // --gui given without a subcommand selects show.
    if (command == nullptr && parsed.Has("gui")) {
      for (const TSubcommand& c : subcommands)
        if (std::string_view(c.name) == "show") command = &c;
    }
    if (command == nullptr) {
      std::cerr << "baton: no subcommand given (see baton --help)\n";
      return kExitUsage;
    }
    int n = static_cast<int>(parsed.positional.size());
    // maxPositional -1 sets no upper bound. The error names the first extra word: "baton open x"
    // reports "x", which sits at index maxPositional (0).
    if (n < command->minPositional || (command->maxPositional >= 0 && n > command->maxPositional)) {
      throw EBadArgument(n < command->minPositional
                             ? "missing arguments: " + std::string(command->synopsis)
                             : "unexpected argument \"" +
                                   parsed.positional[command->maxPositional] + "\"");
    }
    // A non-empty answer is the registry file chosen when none was given. It is reported on
    // standard error and the run goes on.
    const std::string registry = AdoptInstallationRegistry(parsed.Get("client"));
    if (!registry.empty()) std::cerr << "baton: no registry file given; using " << registry << "\n";
    InitPlatformFromRegistry();
    ToSystemTexts(parsed, command->positionalTexts);
    THostOptions options;
    options.clientFolder = ChooseClientFolder(parsed.Get("client"));
    options.moduleFile = parsed.Get("module");
    // Each default is THostOptions' initial value. The database is taken from --database, else
    // from the registry's name, else from that default.
    options.userID = parsed.Get("user", options.userID);
    options.companyCode = parsed.Get("company", options.companyCode);
    const std::string installed = RegistryDatabaseName();
    options.databaseName =
        parsed.Get("database", installed.empty() ? options.databaseName : installed);
    options.demo = parsed.Has("demo");
    // Arguments are checked before anything is loaded: a usage error never opens the report.
    TRun run = command->prepare(parsed);
    // The front-end is started only after prepare has accepted the arguments, and before the
    // session starts.
    if (parsed.Has("gui")) StartDesktop();
    THostSession session(options, std::cout, std::cerr);
    session.Start();
    // Finish is reached only when run returns. An exception from Start or run goes straight to the
    // handlers below.
    int status = run(session);
    session.Finish();
    return status;
  } catch (const EBadArgument& e) {
    std::cerr << "baton: " << e.what() << " (see baton " << (command ? command->name : "")
              << (command ? " " : "") << "--help)\n";
    return kExitUsage;
  } catch (const EScriptError& e) {
    std::cerr << "baton: " << TerminalText(e.what()) << "\n";
    return kExitUsage;
  } catch (const std::exception& e) {
    std::cerr << "baton: " << TerminalText(e.what()) << "\n";
    return kExitFailed;
  }
}

}  // namespace
}  // namespace nv

int main(int argc, char** argv) {
  return nv::Main(argc, argv);
}
