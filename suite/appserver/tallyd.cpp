// tallyd: the application server program and its tools (serve, call, demo); "tallyd --help"
// and "tallyd SUBCOMMAND --help" explain them. Exit status: 0 success, 1 failure, 2 bad
// arguments.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/DateUtils.h"
#include "platform/data/SConnect.h"
#include "suite/appserver/Class1.h"
#include "suite/appserver/Database.h"
#include "suite/appserver/Json.h"
#include "suite/appserver/Server.h"
#include "suite/demo/Schema.h"

namespace {

// Points at the running server only while Serve is inside Run, so the signal handler can reach it;
// null at every other time.
nv::tallyd::TTallydServer* gServer = nullptr;

void OnSignal(int) {
  // Stop only writes to the server's wake-up pipe, which is why it may be called from a signal
  // handler.
  if (gServer != nullptr) gServer->Stop();
}

struct TOptions {
  std::string config;
  std::string address;
  // -1 means "not given", so ConfigOf keeps the configuration's port; 0 is a real choice and asks
  // for a free port.
  int port = -1;
  std::string connect;
  int records = 0;
  std::string postgres;
  std::string database = "DEMO";
  // Positional arguments in order: METHOD and JSON-ARGS for call, DIR for demo.
  std::vector<std::string> rest;
};

constexpr int kExitUsage = 2;

// A person's mistake on the command line: exit status 2 with the message.
struct TUsageError {
  std::string message;
};

struct TOptionSpec {
  const char* name;   // with the leading "--"
  const char* value;  // the value's name in the help
  const char* help;
};

const TOptionSpec kConfig{"--config", "FILE",
                          "the server configuration (default: $TALLYD_CONFIG, else BatonS.ini "
                          "in the registry's ServerPath, else ./BatonS.ini)"};
const TOptionSpec kAddress{"--address", "A",
                           "the address to listen on or call (default: the "
                           "configuration's, else 127.0.0.1)"};
const TOptionSpec kPort{"--port", "P", "the port (default: the configuration's, else 211)"};

struct TSubcommand {
  const char* name;
  const char* synopsis;
  const char* summary;
  const char* details;
  std::vector<TOptionSpec> options;
  // Checked exactly by ParseOptions: fewer or more positional arguments are a usage error.
  int positional;  // how many arguments besides the options
};

const std::vector<TSubcommand>& Subcommands() {
  static const std::vector<TSubcommand> subcommands = {
      {"serve",
       "serve [--config FILE] [--address A] [--port P]",
       "serve the application server Tallyd.Class1 over TCP",
       "Listens for the module's socket connections until SIGINT or SIGTERM. Says which\n"
       "configuration it read, or why it read none and which defaults it uses.",
       {kConfig, kAddress, kPort},
       0},
      {"call",
       "call [--config FILE] [--address A] [--port P] [--connect JSON] METHOD JSON-ARGS",
       "call one method of a running server",
       "Connects to `tallyd serve`, optionally calls Connect with JSON first, then calls\n"
       "METHOD with the JSON array JSON-ARGS and prints {\"result\":...,\"args\":...}.\n"
       "Example: tallyd call --connect '[\"QCPR31\",\"DS\",\"A01\",\"DEMO\"]' SQLType '[]'",
       {kConfig,
        kAddress,
        kPort,
        {"--connect", "JSON",
         "the array passed to Connect before METHOD (program, user, "
         "company, database)"}},
       2},
      {"demo",
       "demo DIR [--records N] [--postgres CONNINFO] [--database NAME]",
       "make a demo installation in DIR",
       "Writes the registry file, the client and server folders, BatonC.ini, BatonS.ini and the\n"
       "company database (DEMO unless --database names another) with its seed data, and copies\n"
       "the built programs and libraries where an installation keeps them. Shows progress on\n"
       "standard error when the records take longer than a second.",
       {{"--records", "N", "generated line-clearance records besides the seed data (default 0)"},
        {"--postgres", "CONNINFO", "keep the database in PostgreSQL instead of SQLite"},
        {"--database", "NAME", "the company database (default DEMO; PostgreSQL: its schema)"}},
       1},
  };
  return subcommands;
}

void PrintOptions(std::FILE* out, const std::vector<TOptionSpec>& options) {
  for (const TOptionSpec& o : options) {
    // The help text starts at column 22; a longer left part gets a single space instead. For
    // example "  --connect JSON" is 16 characters and is padded with 6 spaces.
    std::string left = std::string("  ") + o.name + " " + o.value;
    std::fprintf(out, "%s%s%s\n", left.c_str(),
                 std::string(left.size() < 22 ? 22 - left.size() : 1, ' ').c_str(), o.help);
  }
}

void PrintGeneralHelp() {
  std::printf(
      "usage: tallyd SUBCOMMAND [OPTIONS] [ARGS]\n\n"
      "The application server of the suite (Tallyd.Class1) and its tools.\n\nSubcommands:\n");
  for (const TSubcommand& c : Subcommands()) std::printf("  %-8s%s\n", c.name, c.summary);
  std::printf(
      "\n\"tallyd SUBCOMMAND --help\" explains a subcommand. Exit status: 0 success, 1 failure,\n"
      "2 bad arguments.\n");
}

void PrintSubcommandHelp(const TSubcommand& c) {
  std::printf("usage: tallyd %s\n\n%s\n\nOptions:\n", c.synopsis, c.details);
  PrintOptions(stdout, c.options);
}

const TSubcommand* FindSubcommand(const std::string& name) {
  for (const TSubcommand& c : Subcommands())
    if (name == c.name) return &c;
  return nullptr;
}

// Options of the subcommand only; "--help" is taken by the caller.
TOptions ParseOptions(const TSubcommand& command, const std::vector<std::string>& args) {
  TOptions o;
  const std::string seeHelp = " (see tallyd " + std::string(command.name) + " --help)";
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Anything not starting with "--" is positional, including "-x" and a lone "-"; after "--"
    // everything is positional, so a METHOD or JSON argument may itself begin with "--".
    if (optionsEnded || a.size() < 2 || a.compare(0, 2, "--") != 0) {
      o.rest.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    const TOptionSpec* option = nullptr;
    // Only the exact spelling matches; "--port=80" is reported as an unknown option.
    for (const TOptionSpec& known : command.options)
      if (a == known.name) option = &known;
    if (option == nullptr)
      throw TUsageError{"unknown option " + a + " for " + command.name + seeHelp};
    if (i + 1 >= args.size()) throw TUsageError{a + " needs a value: " + option->value + seeHelp};
    // The next argument is taken as the value even if it looks like an option, so "--address
    // --port" sets the address to "--port".
    const std::string& value = args[++i];
    if (a == "--config") {
      o.config = value;
    } else if (a == "--address") {
      o.address = value;
    } else if (a == "--port") {
      // A non-number becomes -1 and fails the range check below; 0 passes and lets Listen choose
      // the port.
      o.port = nv::StrToIntDef(value, -1);
      if (o.port < 0 || o.port > 65535)
        throw TUsageError{"--port: expected 0 to 65535, got \"" + value + "\"" + seeHelp};
    } else if (a == "--connect") {
      o.connect = value;
    } else if (a == "--records") {
      o.records = nv::StrToIntDef(value, -1);
      if (o.records < 0)
        throw TUsageError{"--records: expected a count, got \"" + value + "\"" + seeHelp};
    } else if (a == "--postgres") {
      o.postgres = value;
    } else if (a == "--database") {
      // the name becomes a file name or a schema name
      if (!nv::tallyd::IsValidDatabaseName(value))
        throw TUsageError{"--database: expected letters, digits and _ (at most 30), got \"" +
                          value + "\"" + seeHelp};
      o.database = value;
    }
  }
  // Example: "call SQLType" has one positional argument where two are needed, which gives "missing
  // arguments"; with three, the third is named as unexpected.
  if (static_cast<int>(o.rest.size()) != command.positional)
    throw TUsageError{(static_cast<int>(o.rest.size()) < command.positional
                           ? "missing arguments: tallyd " + std::string(command.synopsis)
                           : "unexpected argument \"" + o.rest[command.positional] + "\"") +
                      seeHelp};
  return o;
}

nv::tallyd::TServerConfig ConfigOf(const TOptions& o) {
  nv::tallyd::TServerConfig c =
      o.config.empty() ? nv::tallyd::DefaultServerConfig() : nv::tallyd::LoadServerConfig(o.config);
  if (!o.address.empty()) c.address = o.address;
  // Command-line values override the file; a port of 0 given on the command line is kept, since
  // only -1 means "not given".
  if (o.port >= 0) c.port = o.port;
  return c;
}

int Serve(const TOptions& o) {
  nv::tallyd::TServerConfig config = ConfigOf(o);
  if (config.fileProblem.empty()) {
    std::fprintf(stderr, "tallyd: configuration %s\n", config.iniFileName.c_str());
  } else {
    std::fprintf(stderr, "tallyd: cannot read the configuration %s (%s); using the defaults: %s\n",
                 config.iniFileName.c_str(), config.fileProblem.c_str(),
                 nv::tallyd::DescribeServerConfig(config).c_str());
  }
  std::mutex logMutex;
  std::ofstream logFile;
  // Opened for appending; if it cannot be opened, is_open stays false and log lines go to standard
  // error instead.
  if (!config.logFile.empty()) logFile.open(config.logFile, std::ios::app);
  auto log = [&](const std::string& line) {
    // Client threads log concurrently, so the mutex keeps each stamped line whole.
    std::lock_guard<std::mutex> lock(logMutex);
    std::string stamped =
        "[" + nv::FormatDateTime("yyyy\"/\"mm\"/\"dd hh\":\"nn\":\"ss\":\"zzz", nv::Now()) + "] " +
        line;
    (logFile.is_open() ? static_cast<std::ostream&>(logFile) : std::cerr) << stamped << std::endl;
  };
  nv::tallyd::TTallydServer server(config, log);
  server.Listen(config.address, config.port);
  // gServer is set only after Listen succeeds, and the handlers are installed after that, so a
  // signal arriving earlier still has its default effect.
  gServer = &server;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  // Without this, writing to a connection the peer has closed would kill the process instead of
  // returning an error.
  std::signal(SIGPIPE, SIG_IGN);
  // server.Port() is printed rather than config.port, so with port 0 the port actually bound shows
  // up; the flush lets a process reading the pipe see this line at once.
  std::printf("tallyd listening on %s:%d\n", config.address.c_str(), server.Port());
  std::fflush(stdout);
  server.Run();
  // Cleared before server is destroyed at the end of the function, so a late signal never reaches
  // a dead object.
  gServer = nullptr;
  return 0;
}

int Call(const TOptions& o) {
  nv::tallyd::TServerConfig config = ConfigOf(o);
  // The server's own configuration holds its key, and its certificate is the one to trust.
  nv::Variant server =
      nv::ConnectRemoteServer(config.address, config.port, nv::tallyd::kServerProgID, {},
                              {config.installationKey, config.certificateFile});
  if (!o.connect.empty()) {
    // The whole parsed JSON array is passed as one Variant argument to Connect.
    server.Call("Connect", {nv::tallyd::ParseJson(o.connect, config.dbCodePage)});
  }
  // ParseOptions guarantees exactly two positional arguments here: rest[0] is METHOD and rest[1]
  // is JSON-ARGS.
  nv::Variant args = nv::tallyd::ParseJson(o.rest[1], config.dbCodePage);
  if (!args.IsArray()) throw nv::EConvertError("JSON-ARGS must be an array");
  std::vector<nv::Variant> list;
  // The bounds come from the Variant array itself, because its first index need not be 0.
  for (int i = args.LowBound(); i <= args.HighBound(); ++i) list.push_back(args[i]);
  nv::Variant result = server.CallRef(o.rest[0], list);
  // The same list passed to CallRef is printed after the call, under "args".
  std::string out = "{\"result\":" + nv::tallyd::ToJson(result, config.dbCodePage) + ",\"args\":" +
                    nv::tallyd::ToJson(nv::Variant::ArrayOf(list), config.dbCodePage) + "}";
  std::printf("%s\n", out.c_str());
  return 0;
}

std::string ProgramFolder(const char* argv0) {
  char buf[4096];
  // readlink does not add a terminating NUL, so the length n is used and one byte of buf is left
  // spare; without /proc the folder comes from argv0.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string path = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string(argv0);
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

int Demo(const TOptions& o, const char* argv0) {
  nv::demo::TDemoOptions d;
  d.folder = o.rest[0];
  d.records = o.records;
  d.programFolder = ProgramFolder(argv0);
#ifdef QC_BUILD_FOLDER
  // The build folder is known only when the build defines QC_BUILD_FOLDER.
  d.buildFolder = QC_BUILD_FOLDER;
#endif
  d.pgConnInfo = o.postgres;
  d.database = o.database;
  // Progress only when the wait is long enough to wonder about it.
  const auto start = std::chrono::steady_clock::now();
  bool shown = false;
  d.progress = [&](int done, int total) {
    // Silent during the first second; once a line has been shown, every later update is shown too.
    if (!shown && std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) return;
    shown = true;
    // "\r" overwrites the same line on the terminal; the newline comes only at the last record,
    // for example after "1000 of 1000 records".
    std::fprintf(stderr, "\rtallyd: %d of %d records%s", done, total, done == total ? "\n" : "");
    std::fflush(stderr);
  };
  for (const std::string& line : nv::demo::CreateDemoInstallation(d))
    std::printf("%s\n", line.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fprintf(stderr, "tallyd: no subcommand given (see tallyd --help)\n");
    return kExitUsage;
  }
  // "tallyd help serve" shows the subcommand's help; an unknown or missing second word shows the
  // general help, and help always exits 0.
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    const TSubcommand* about = args.size() > 1 ? FindSubcommand(args[1]) : nullptr;
    if (about != nullptr)
      PrintSubcommandHelp(*about);
    else
      PrintGeneralHelp();
    return 0;
  }
  const TSubcommand* command = FindSubcommand(args[0]);
  if (command == nullptr) {
    std::fprintf(stderr, "tallyd: unknown subcommand \"%s\" (see tallyd --help)\n",
                 args[0].c_str());
    return kExitUsage;
  }
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  // A "--help" before any "--" wins over parsing, so "tallyd call --port x --help" prints help
  // instead of complaining about the port.
  for (const std::string& a : rest) {
    if (a == "--") break;
    if (a == "--help" || a == "-h") {
      PrintSubcommandHelp(*command);
      return 0;
    }
  }
  TOptions o;
  try {
    o = ParseOptions(*command, rest);
  } catch (const TUsageError& e) {
    std::fprintf(stderr, "tallyd: %s\n", e.message.c_str());
    return kExitUsage;
  }
  try {
    if (command->name == std::string("serve")) return Serve(o);
    if (command->name == std::string("call")) return Call(o);
    // FindSubcommand returns only the three listed subcommands, so anything other than serve or
    // call is demo.
    return Demo(o, argv[0]);
  } catch (const nv::EServerError& e) {
    // Errors raised by the server print the server's exception class before the message.
    std::fprintf(stderr, "tallyd: %s: %s\n", e.ServerClassName().c_str(), e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tallyd: %s\n", e.what());
    return 1;
  }
}
