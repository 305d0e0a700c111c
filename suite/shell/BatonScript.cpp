/*
 * Reads a script of steps and runs them against a THostSession. Parse splits each line into words,
 * takes an optional "fails" prefix, looks the step up in the StepSpecs table and checks its
 * argument count and arguments, so a bad script fails before anything runs. Run calls each step's
 * run function; a false result or an exception is a failure unless the step was marked to fail,
 * and an exception stops the script. Steps that script a later dialog (answer, choose, in) only
 * queue their answer; during Run a modal driver feeds the queued in-steps to each modal window,
 * and leftovers are reported at the end.
 */
#include "shell/BatonScript.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>

#include "platform/core/CodePage.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "shell/BatonDesign.h"
#include "shell/BatonInput.h"

namespace nv {

namespace {

// The placeholder option form answers modal runs from this variable.
constexpr const char* kModalResultVariable = "BATON_MODAL_RESULT";

// Runs a step; false when the report answered that it failed (-1).
using TStepRun = std::function<bool(THostSession&, const std::vector<std::string>&)>;

// One row of the step table: argument count limits checked by Parse, a usage text for its error, a
// check run while parsing and the function run by Run.
struct TStepSpec {
  const char* name;
  int minArgs;
  int maxArgs;  // -1: any number
  const char* usage;
  // Checks the arguments while the script is parsed (raises EBadArgument).
  std::function<void(const std::vector<std::string>&)> check;
  // Returns false when the session reported a failure; exceptions also count as failure.
  TStepRun run;
};

// A step's words as the script wrote them, blank-separated.
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

// Drops the step name; Parse never stores a line without words.
std::vector<std::string> Args(const std::vector<std::string>& words) {
  return {words.begin() + 1, words.end()};
}

// choose LOOKUP VALUE: the answer of the next lookup window ("TABLE.NUMBER", the keys of the
// chosen rows separated by commas), of the date picker ("date", yyyymmdd) or of the phrase
// list ("phrase", the phrase).
void CheckChoice(const std::vector<std::string>& a) {
  const std::string& what = a[0];
  if (SameText(what, "date") || SameText(what, "phrase")) return;
  std::size_t dot = what.find('.');
  // Only the first dot is tested and it must have text on both sides: "CMSMQ.06" passes, ".06" and
  // "CMSMQ." do not.
  if (dot == std::string::npos || dot == 0 || dot + 1 == what.size()) {
    throw EBadArgument(
        "LOOKUP: expected TABLE.NUMBER (for example CMSMQ.06), date or phrase, got \"" + what +
        "\"");
  }
}

void ScriptChoice(const std::vector<std::string>& a) {
  if (SameText(a[0], "date")) {
    // The date and phrase answers pass the second word unchanged.
    HeadlessInteraction().Expect("DatePicker", TDialogAnswer{mrOk, {{"Date", Variant(a[1])}}});
    return;
  }
  if (SameText(a[0], "phrase")) {
    HeadlessInteraction().Expect("Phrase", TDialogAnswer{mrOk, {{"Phrase", Variant(a[1])}}});
    return;
  }
  std::vector<Variant> keys;
  std::string key;
  // The appended comma flushes the last key, and empty keys are skipped: "a,,b" gives the keys a
  // and b.
  for (char c : a[1] + ",") {
    if (c == ',') {
      if (!key.empty()) keys.emplace_back(key);
      key.clear();
    } else {
      key.push_back(c);
    }
  }
  HeadlessInteraction().Expect("Lookup",
                               TDialogAnswer{mrOk,
                                             {{"Lookup", Variant(UpperCase(a[0]))},
                                              {"Keys", Variant::ArrayOf(std::move(keys))}}});
}

// answer BUTTON: the next dialog of any kind is closed with that button (mbYes or Yes).
TModalResult ButtonAnswer(const std::string& word) {
  // Adds the "mb" prefix unless the word starts with it (case-sensitive): "Yes" becomes "mbYes".
  std::string name = word.rfind("mb", 0) == 0 ? word : "mb" + word;
  int b = NvEnumInfo(static_cast<const TMsgDlgBtn*>(nullptr)).Value(name);
  // Names the enum does not know give a negative value and are rejected, as is mbHelp.
  if (b >= 0 && b != mbHelp) return ButtonResult(static_cast<TMsgDlgBtn>(b));
  throw EBadArgument(
      "BUTTON: expected Yes, No, OK, Cancel, Abort, Retry, Ignore, All, NoToAll "
      "or YesToAll, got \"" +
      word + "\"");
}

// in WINDOW STEP ...: what the user does in a modal window still to come. Each waits for
// the next showing of its window; a showing runs the ones given for it in order until one
// closes it, and leaves the rest for the next.
struct TWindowStep {
  // Matched case-insensitively against the form's name or its class name.
  std::string window;              // the form's name or class
  std::vector<std::string> words;  // set or click with their arguments
  // Set once the step has run in a window, so no later showing runs it again; Run reads it to
  // report steps that never ran.
  bool used = false;
};
// Filled by the in step's run, consumed by DriveWindow through the modal driver Run installs, and
// cleared at the start of each Run.
std::vector<TWindowStep> gWindowSteps;
// Errors raised inside a window; Run checks them after each step, because the window was shown
// during that step.
std::vector<std::string> gWindowStepErrors;

// The only steps an in step may carry.
bool InAWindow(const std::string& step) {
  return step == "set" || step == "click";
}

void RunInWindow(TForm& form, const std::vector<std::string>& words) {
  if (words[0] == "set") {
    // Words after the control name are the texts, so a selection panel gets both begin and end.
    SetControlText(words[1], {words.begin() + 2, words.end()}, &form);
  } else {
    ClickNamedControl(words[1], &form);
  }
}

// Runs the steps given for the window that shows; false when it has none.
bool DriveWindow(TForm& form) {
  bool scripted = false;
  // Queued steps are tried in order, so two steps for one window run in the order the script gave
  // them.
  for (TWindowStep& step : gWindowSteps) {
    if (step.used ||
        !(SameText(step.window, form.Name()) || SameText(step.window, form.ClassName())))
      continue;
    step.used = true;
    scripted = true;
    try {
      RunInWindow(form, step.words);
    } catch (const std::exception& e) {
      gWindowStepErrors.push_back("in " + step.window + ": " + e.what());
      // The window is cancelled instead of left open, and the error is kept for Run to report.
      form.SetModalResult(mrCancel);  // the user gives up on the window
      return true;
    }
    // Stops as soon as a step closed or hid the window; the remaining steps wait for its next
    // showing.
    if (form.ModalResult() != mrNone || !form.Visible()) return true;
  }
  return scripted;
}

// A step the report gives no answer to: it fails only by raising.
template <class F>
TStepRun Done(F step) {
  // Returns true whenever the step returns; a failure only shows as an exception.
  return [step](THostSession& s, const std::vector<std::string>& a) {
    step(s, a);
    return true;
  };
}

// Steps that script the answer of a dialog still to come.
bool ScriptsAnAnswer(const std::string& step) {
  return step == "answer" || step == "choose";
}

Variant ConvertArgs(const std::vector<std::string>& a) {
  // Words are keys, picture kind, prefix and an optional dpi: "QC09,20261211001 pdf out 300" gives
  // [["QC09","20261211001"], 3, "out", 300]. The check calls this too, so parse time and run time
  // accept the same words.
  std::vector<Variant> args{ParseKeys("keys", a[0]), ParsePictureKind("kind", a[1]), a[2]};
  if (a.size() > 3) args.push_back(ParseInteger("dpi", a[3]));
  return Variant::ArrayOf(std::move(args));
}

// Declared ahead because the in step's check looks up its inner step while the table is being
// defined.
const TStepSpec* FindStep(const std::string& name);

// A step of the run-time designer: checked and run by BatonDesign.
TStepSpec DesignStepSpec(const char* name, int minArgs, int maxArgs, const char* usage) {
  // Copied into a string so the lambdas hold their own copy of the name.
  const std::string step = name;
  return {
      name,
      minArgs,
      maxArgs,
      usage,
      [step](const std::vector<std::string>& a) { CheckDesignStep(step, a); },
      Done([step](THostSession&, const std::vector<std::string>& a) { RunDesignStep(step, a); })};
}

const std::vector<TStepSpec>& StepSpecs() {
  auto none = [](const std::vector<std::string>&) {};
  // Built once on first use; FindStep hands out pointers into it, which stay valid because the
  // vector is never changed.
  static const std::vector<TStepSpec> stepSpecs = {
      {"open", 0, 1, "open [N]",
       [](const auto& a) {
         if (!a.empty()) ParseInteger("N", a[0]);
       },
       [](THostSession& s, const auto& a) {
         Variant full = s.OpenParams();
         // N takes that many of the session's open parameters and pads with empty variants past
         // the end: with three parameters, "open 5" passes three plus two empty, "open 1" only the
         // first.
         int count = a.empty() ? full.ElementCount() : ParseInteger("N", a[0]);
         std::vector<Variant> params;
         for (int i = 0; i < count; ++i)
           params.push_back(i < full.ElementCount() ? full[i] : Variant());
         return s.Open(Variant::ArrayOf(std::move(params))) == 0;
       }},
      {"show", 0, 0, "show", none, Done([](THostSession& s, const auto&) { s.SetVisible(true); })},
      {"hide", 0, 0, "hide", none, Done([](THostSession& s, const auto&) { s.SetVisible(false); })},
      {"modal", 0, 1, "modal [RESULT]",
       [](const auto& a) {
         if (!a.empty()) ParseInteger("RESULT", a[0]);
       },
       [](THostSession& s, const auto& a) {
         if (a.empty()) {
           // With the variable unset the option form gets no scripted result.
           unsetenv(kModalResultVariable);  // the headless user cancels
         } else {
           SetModalResultScript(ParseInteger("RESULT", a[0]));
         }
         s.ShowModal();
         return true;
       }},
      {"print", 0, 1, "print [TYPE,NUMBER]",
       [](const auto& a) {
         if (!a.empty()) ParseKeys("keys", a[0]);
       },
       [](THostSession& s, const auto& a) {
         // Without keys command 5 runs, with keys command 6; the first element is false here and
         // true for preview.
         if (a.empty()) return s.ExecuteCommand(5, Variant::ArrayOf({false})) == 0;
         return s.ExecuteCommand(6, Variant::ArrayOf({false, ParseKeys("keys", a[0])})) == 0;
       }},
      {"preview", 0, 1, "preview [TYPE,NUMBER]",
       [](const auto& a) {
         if (!a.empty()) ParseKeys("keys", a[0]);
       },
       [](THostSession& s, const auto& a) {
         if (a.empty()) return s.ExecuteCommand(5, Variant::ArrayOf({true})) == 0;
         return s.ExecuteCommand(6, Variant::ArrayOf({true, ParseKeys("keys", a[0])})) == 0;
       }},
      {"convert", 3, 4, "convert TYPE,NUMBER KIND PREFIX [DPI]",
       [](const auto& a) { ConvertArgs(a); },
       [](THostSession& s, const auto& a) { return s.ExecuteCommand(11, ConvertArgs(a)) == 0; }},
      {"command", 1, -1, "command CODE [ARG...]", [](const auto& a) { ParseInteger("CODE", a[0]); },
       [](THostSession& s, const auto& a) {
         return s.ExecuteCommand(ParseInteger("CODE", a[0]),
                                 ParseArgumentList({a.begin() + 1, a.end()})) == 0;
       }},
      {"request", 1, -1, "request MODE [VALUE...]",
       [](const auto& a) { ParseInteger("MODE", a[0]); },
       [](THostSession& s, const auto& a) {
         return s.RunRequest(
                    MakeHostRequest(ParseInteger("MODE", a[0]), {a.begin() + 1, a.end()})) == 0;
       }},
      {"identity", 0, 0, "identity", none,
       [](THostSession& s, const auto&) { return s.GetIdentity() == 0; }},
      {"version", 0, 0, "version", none,
       Done([](THostSession& s, const auto&) { s.GetVersionTag(); })},
      {"end-design", 0, 0, "end-design", none,
       Done([](THostSession& s, const auto&) { s.EndDesign(); })},
      {"extra-notify", 0, 0, "extra-notify", none,
       Done([](THostSession& s, const auto&) { s.ExtraNotify(); })},
      {"close", 0, 0, "close", none, Done([](THostSession& s, const auto&) { s.CloseForm(); })},
      {"closed", 0, 0, "closed", none, Done([](THostSession& s, const auto&) {
         std::cout << "closed " << (s.IsClosed() ? "true" : "false") << "\n";
       })},
      {"messages", 0, 0, "messages", none,
       Done([](THostSession& s, const auto&) { s.ProcessMessages(); })},
      {"set", 2, 3, "set CONTROL TEXT [END]", none, Done([](THostSession&, const auto& a) {
         SetControlText(a[0], {a.begin() + 1, a.end()});
       })},
      {"click", 1, 1, "click BUTTON", none,
       Done([](THostSession&, const auto& a) { ClickNamedControl(a[0]); })},
      {"choose", 2, 2, "choose LOOKUP VALUE", CheckChoice,
       Done([](THostSession&, const auto& a) { ScriptChoice(a); })},
      {"in", 3, -1, "in WINDOW STEP ...",
       [](const auto& a) {
         const TStepSpec* inner = FindStep(a[1]);
         const int n = static_cast<int>(a.size()) - 2;
         // InAWindow is tested first, so inner is only dereferenced for set or click, which are in
         // the table. n counts the words after the inner step's name: "in dlgX set edt1 hello"
         // gives n = 2, within set's 2 to 3.
         if (!InAWindow(a[1]) || n < inner->minArgs || n > inner->maxArgs)
           throw EBadArgument("in WINDOW: expected set CONTROL TEXT [END] or click BUTTON, got \"" +
                              a[1] + "\"");
       },
       Done([](THostSession&, const auto& a) {
         // Only queued: DriveWindow runs it when a matching window shows.
         gWindowSteps.push_back({a[0], {a.begin() + 1, a.end()}});
       })},
      {"answer", 1, 1, "answer BUTTON", [](const auto& a) { ButtonAnswer(a[0]); },
       Done(
           [](THostSession&, const auto& a) { HeadlessInteraction().Answer(ButtonAnswer(a[0])); })},
      {"delivered", 0, 0, "delivered", none, Done([](THostSession& s, const auto&) {
         if (s.ReportDeliveries() == 0) throw Exception("nothing was printed, written or sent");
       })},
      {"dialogs", 0, 0, "dialogs", none, Done([](THostSession&, const auto&) {
         for (const TDialogRecord& r : HeadlessInteraction().Journal())
           std::cout << "dialog " << TerminalText(r.ToString()) << "\n";
       })},
      {"echo", 0, -1, "echo TEXT", none,
       Done([](THostSession&, const auto& a) { std::cout << Joined(a) << "\n"; })},
      {"design", 0, 0, "design", none, Done([](THostSession&, const auto&) { StartDesign(); })},
      DesignStepSpec("select", 1, -1, "select NAME..."),
      DesignStepSpec("move", 3, 3, "move NAME X Y"),
      DesignStepSpec("resize", 3, 3, "resize NAME W H"),
      DesignStepSpec("drop", 4, 4, "drop FIELD BAND X Y"),
      DesignStepSpec("label", 3, 3, "label BAND X Y"),
      DesignStepSpec("inspect", 2, 3, "inspect NAME PROP [VALUE]"),
      DesignStepSpec("delete", 0, 0, "delete"),
      DesignStepSpec("undo", 0, 0, "undo"),
      DesignStepSpec("redo", 0, 0, "redo"),
      DesignStepSpec("save", 0, 0, "save"),
      DesignStepSpec("save-as", 1, 1, "save-as NAME"),
      DesignStepSpec("stop-design", 0, 0, "stop-design"),
  };
  return stepSpecs;
}

const TStepSpec* FindStep(const std::string& name) {
  for (const TStepSpec& stepSpec : StepSpecs()) {
    // Exact, case-sensitive match of the step name.
    if (name == stepSpec.name) return &stepSpec;
  }
  return nullptr;
}

}  // namespace

// Splits on spaces, tabs and carriage returns. A # starts a comment only where a word would start.
// Inside quotes a backslash escapes only a quote or a backslash, and the closing quote ends the
// word: set e "a \"b\"" # x gives set, e and a "b". An unclosed quote returns no words and sets
// error.
std::vector<std::string> SplitScriptLine(const std::string& line, std::string& error) {
  std::vector<std::string> words;
  error.clear();
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') break;
    std::string word;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) d = line[i++];
        word.push_back(d);
      }
      if (!closed) {
        error = "a quoted text is not closed";
        return {};
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
        word.push_back(line[i++]);
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

TBatonScript TBatonScript::Parse(const std::string& text, const std::string& name) {
  TBatonScript script;
  script.name_ = name;
  std::istringstream in(text);
  std::string line;
  // Counts every line from 1, blank and comment lines included, so errors name the line as it is
  // in the file.
  int number = 0;
  auto fail = [&](const std::string& problem) {
    throw EScriptError("script " + name + ", line " + std::to_string(number) + ": " + problem);
  };
  while (std::getline(in, line)) {
    ++number;
    std::string error;
    std::vector<std::string> words = SplitScriptLine(line, error);
    if (!error.empty()) fail(error);
    // Blank and comment-only lines add no step.
    if (words.empty()) continue;
    const bool expectFailure = words[0] == "fails";
    if (expectFailure) {
      words.erase(words.begin());
      if (words.empty()) fail("fails needs the step that is expected to fail");
    }
    const TStepSpec* stepSpec = FindStep(words[0]);
    if (stepSpec == nullptr) fail("unknown step \"" + words[0] + "\" (see baton run --help)");
    int n = static_cast<int>(words.size()) - 1;
    // A maxArgs below zero means no upper limit; n excludes the step name.
    if (n < stepSpec->minArgs || (stepSpec->maxArgs >= 0 && n > stepSpec->maxArgs)) {
      fail("expected " + std::string(stepSpec->usage));
    }
    try {
      stepSpec->check(Args(words));
    } catch (const EBadArgument& e) {
      fail(e.what());
    }
    script.steps_.push_back({number, std::move(words), expectFailure});
  }
  return script;
}

int TBatonScript::Run(THostSession& session) const {
  bool failed = false;
  std::vector<const TScriptStep*> answers;      // the steps that scripted a dialog's answer
  std::vector<const TScriptStep*> windowSteps;  // the steps given for a window, in order
  const auto note = [&](const TScriptStep& step, const std::string& text) {
    std::cout.flush();
    std::cerr << "baton: script " << name_ << ", line " << step.line << ": " << text << "\n";
  };
  // Window steps from an earlier Run are dropped so the queue and the windowSteps list below start
  // aligned.
  gWindowSteps.clear();
  gWindowStepErrors.clear();
  // a window the script gives no steps for, or leaves open, goes to the driver there was (a
  // desktop's real loop; none headless: it closes as cancelled)
  const TModalDriver previous = Application()->DefaultModalDriver();
  Application()->SetDefaultModalDriver([previous](TForm& form) {
    DriveWindow(form);
    // The scripted steps go first; the earlier driver only gets a window they left open without a
    // result.
    if (previous && form.ModalResult() == mrNone && form.Visible()) previous(form);
  });
  for (const TScriptStep& step : steps_) {
    bool succeeded = false;
    std::string error;
    try {
      // Parse accepted only known step names, so the lookup has a result.
      succeeded = FindStep(step.words[0])->run(session, Args(step.words));
    } catch (const std::exception& e) {
      error = TerminalText(e.what());
    }
    if (succeeded && ScriptsAnAnswer(step.words[0])) answers.push_back(&step);
    // Each successful in step queued exactly one entry, so windowSteps[i] matches gWindowSteps[i]
    // below.
    if (succeeded && step.words[0] == "in") windowSteps.push_back(&step);
    // A window error stops the script even for a step marked fails.
    if (!gWindowStepErrors.empty()) {
      // what failed in a window the step opened stops the script as the step itself would
      for (const std::string& windowError : gWindowStepErrors)
        note(step, TerminalText(windowError));
      failed = true;
      break;
    }
    if (step.expectFailure) {
      if (succeeded) {
        note(step, step.words[0] + " was expected to fail, but it succeeded");
        failed = true;
      } else if (!error.empty()) {
        note(step, "failed as expected: " + error);
      }
      continue;
    }
    if (succeeded) continue;
    failed = true;
    // A false result without an exception is noted and the script goes on; only an exception stops
    // it.
    if (error.empty()) {
      note(step, step.words[0] + " failed (write \"fails\" before a step that is meant to fail)");
      continue;
    }
    note(step, error);
    break;  // the session may be in no state for the steps after it
  }
  // Answers are taken in order: the ones left over are the last ones scripted.
  const int unused =
      std::min<int>(HeadlessInteraction().PendingAnswers(), static_cast<int>(answers.size()));
  // Answers are used in order, so the pending ones are the last recorded: with three answers
  // recorded and one pending, the third is reported. The min keeps the range inside answers.
  for (auto it = answers.end() - unused; it != answers.end(); ++it) {
    note(**it, "\"" + TerminalText(Joined((*it)->words)) + "\" was never used by a dialog");
  }
  for (std::size_t i = 0; i < windowSteps.size(); ++i) {
    if (gWindowSteps[i].used) continue;
    note(*windowSteps[i], "\"" + TerminalText(Joined(windowSteps[i]->words)) +
                              "\" was never used: " + gWindowSteps[i].window + " did not show");
  }
  // Puts back the driver that was in place before the run.
  Application()->SetDefaultModalDriver(previous);
  return failed ? 1 : 0;
}

TBatonScript ReadScript(const std::string& fileName) {
  std::string text;
  if (fileName == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    // Read in binary so the bytes reach the code page conversion unchanged.
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw EBadArgument("cannot read script \"" + fileName + "\"");
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Scripts are written in UTF-8; the module speaks the system code page.
  return TBatonScript::Parse(Utf8ToAnsi(text), fileName);
}

void SetModalResultScript(int modalResult) {
  // The last argument 1 overwrites a value already set.
  setenv(kModalResultVariable, std::to_string(modalResult).c_str(), 1);
}

Variant MakeHostRequest(int mode, const std::vector<std::string>& values) {
  // No values give [0, [mode]]; values give [0, [mode, [false, [values]]]]: "request 3 7 abc"
  // gives [0, [3, [false, [7, "abc"]]]].
  if (values.empty()) return Variant::ArrayOf({0, Variant::ArrayOf({mode})});
  std::vector<Variant> v;
  for (const std::string& value : values) v.push_back(ParseArgument(value));
  Variant byName = Variant::ArrayOf({false, Variant::ArrayOf(std::move(v))});
  return Variant::ArrayOf({0, Variant::ArrayOf({mode, byName})});
}

// Tried in order: integer, true or false in any case, TYPE,NUMBER keys, else the word itself. "12"
// gives 12, "QC09,1" gives a key pair, and "a,b,c" stays text.
Variant ParseArgument(const std::string& word) {
  int number = 0;
  if (TryStrToInt(word, number)) return number;
  if (SameText(word, "true")) return true;
  if (SameText(word, "false")) return false;
  size_t comma = word.find(',');
  if (comma != std::string::npos && comma > 0 && comma + 1 < word.size() &&
      word.find(',', comma + 1) == std::string::npos) {
    return ParseKeys("keys", word);
  }
  return word;
}

Variant ParseArgumentList(const std::vector<std::string>& words) {
  std::vector<Variant> args;
  for (const std::string& word : words) args.push_back(ParseArgument(word));
  return Variant::ArrayOf(std::move(args));
}

Variant ParseKeys(const std::string& what, const std::string& text) {
  size_t comma = text.find(',');
  // Exactly one comma with text on both sides: "QC09,1" passes, "QC09," and "a,b,c" fail.
  if (comma == std::string::npos || comma == 0 || comma + 1 == text.size() ||
      text.find(',', comma + 1) != std::string::npos) {
    throw EBadArgument(what + ": expected TYPE,NUMBER (for example QC09,20261211001), got \"" +
                       text + "\"");
  }
  return Variant::ArrayOf({text.substr(0, comma), text.substr(comma + 1)});
}

int ParseInteger(const std::string& what, const std::string& text) {
  int value = 0;
  if (!TryStrToInt(text, value)) {
    throw EBadArgument(what + ": expected an integer, got \"" + text + "\"");
  }
  return value;
}

int ParsePictureKind(const std::string& what, const std::string& text) {
  const std::pair<const char*, int> kinds[] = {{"bmp", 0}, {"jpg", 1}, {"gif", 2}, {"pdf", 3}};
  for (const auto& [name, kind] : kinds) {
    if (SameText(text, name)) return kind;
  }
  int kind = -1;
  // Names match in any case and the numbers 0 to 3 are also taken: "PDF" and "3" both give 3, and
  // "4" fails.
  if (TryStrToInt(text, kind) && kind >= 0 && kind <= 3) return kind;
  throw EBadArgument(what + ": expected bmp, jpg, gif, pdf or 0 to 3, got \"" + text + "\"");
}

}  // namespace nv
