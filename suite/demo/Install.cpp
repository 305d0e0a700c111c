// `tallyd demo DIR`: a complete demo installation in one folder, the way the suite's setup
// leaves a machine: the registry file, a client folder with BatonC.ini and the voucher
// backgrounds, a server folder with BatonS.ini, and the company database DEMO with its seed
// data and generated records.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/core/CodePage.h"
#include "platform/core/SysUtils.h"
#include "suite/demo/LanguagePacks.h"
#include "suite/demo/Schema.h"
#include "suite/demo/VoucherBackground.h"

namespace nv::demo {

namespace {
// Builds a demo installation under one folder. It creates the client and server folder trees and
// copies built plug-ins and libraries into them. It writes voucher backgrounds, English language
// packs, a registry file and the client, fax and server ini files, then creates and fills the
// company database. CreateDemoInstallation is the only exported entry. It checks the database name
// before writing anything, then runs the steps in order, because copies and written files land in
// folders made earlier. Plug-ins the registry file points at must be found or it throws; other
// files go to a missing list, and the result is a list of summary lines.
void MakeFolder(const std::string& path) {
  // The prefix grows one character at a time and is created whenever it reaches a slash or the
  // last character, so "/tmp/a/b" makes "/tmp/", then "/tmp/a/", then "/tmp/a/b".
  std::string partial;
  for (std::size_t i = 0; i < path.size(); ++i) {
    partial.push_back(path[i]);
    // The size check skips the lone leading "/" of an absolute path, which needs no creating.
    if ((path[i] == '/' || i + 1 == path.size()) && partial.size() > 1) {
      // EEXIST is accepted, so folders that already exist, as on a rerun, pass; any other failure
      // throws naming the prefix that failed.
      if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
        throw EOSError("Cannot create folder " + partial + ": " + std::strerror(errno));
      }
    }
  }
}

void WriteText(const std::string& file, const std::string& text) {
  // Binary mode writes the "\r\n" line ends of the ini and registry texts exactly as given, and
  // trunc replaces an earlier file of the same name.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw EFOpenError("Cannot write " + file);
  out << text;
}

std::string Absolute(std::string path) {
  // A relative path gets the current directory in front, so "demo" run from /home/u becomes
  // "/home/u/demo/"; if getcwd fails the path is left relative.
  if (!path.empty() && path[0] != '/') {
    char buf[4096];
    if (::getcwd(buf, sizeof buf) != nullptr) path = std::string(buf) + "/" + path;
  }
  // The trailing slash lets callers append file and folder names directly.
  if (path.back() != '/') path += '/';
  return path;
}

// A built file: beside tallyd (an installed suite), else where the build tree makes it.
std::string FindBuilt(const TDemoOptions& o, const std::string& file, const std::string& sub) {
  // Candidates are tried in order, the program folder first and then the build folder plus the
  // sub-folder; the first regular file wins, and an empty string means neither option was set or
  // no candidate exists.
  std::vector<std::string> places;
  if (!o.programFolder.empty()) places.push_back(Absolute(o.programFolder) + file);
  if (!o.buildFolder.empty()) places.push_back(Absolute(o.buildFolder) + sub + file);
  for (const std::string& p : places) {
    if (std::filesystem::is_regular_file(p)) return p;
  }
  return {};
}

// Holds bare file names, not paths, of what was copied and what was not found, for the summary
// lines.
struct TInstalled {
  std::vector<std::string> copied;
  std::vector<std::string> missing;
};

void CopyInto(const std::string& from, const std::string& folder, TInstalled& done) {
  // The copy keeps the source's file name, so folder must end with '/', as Absolute and the
  // callers make it.
  std::string name = std::filesystem::path(from).filename().string();
  std::error_code ec;
  // overwrite_existing lets a rerun refresh files from a newer build instead of failing.
  std::filesystem::copy_file(from, folder + name, std::filesystem::copy_options::overwrite_existing,
                             ec);
  if (ec) throw EFOpenError("Cannot copy " + from + " to " + folder + ": " + ec.message());
  done.copied.push_back(name);
}

// Copies one built file; a plug-in the registry file names must be there, the rest may be
// missing from a partial build.
void Install(const TDemoOptions& o, const std::string& file, const std::string& sub,
             const std::string& folder, bool required, TInstalled& done) {
  std::string from = FindBuilt(o, file, sub);
  // An empty result means FindBuilt found nothing: a required file throws and names the places
  // searched, an optional one is only recorded.
  if (from.empty()) {
    if (required) {
      throw EFOpenError(file + " not found beside tallyd" +
                        (o.buildFolder.empty() ? "" : " or in " + o.buildFolder + sub));
    }
    done.missing.push_back(file);
    return;
  }
  CopyInto(from, folder, done);
}

// Every library of one folder of the build's suite library folder.
void CopyLibraries(const std::string& from, const std::string& folder, TInstalled& done) {
  for (const auto& entry : std::filesystem::directory_iterator(from)) {
    // Only regular .so files at this level are copied; sub-folders are handled by
    // InstallSuiteLibraries.
    if (entry.is_regular_file() && entry.path().extension() == ".so")
      CopyInto(entry.path().string(), folder, done);
  }
}

// The suite libraries: every library of the build's suite library folder (its sub-folders go
// to the client folder's sub-folders of the same name, C_NVBIN), or the known ones beside
// tallyd.
void InstallSuiteLibraries(const TDemoOptions& o, const std::string& client, TInstalled& done) {
  // With a build folder whose suite/libs/bin exists, everything there is copied and the fallback
  // list is skipped; otherwise the known names are looked up by FindBuilt with no sub-folder, all
  // optional.
  std::string built = o.buildFolder.empty() ? "" : Absolute(o.buildFolder) + "suite/libs/bin/";
  if (!built.empty() && std::filesystem::is_directory(built)) {
    CopyLibraries(built, client, done);
    for (const auto& entry : std::filesystem::directory_iterator(built)) {
      if (!entry.is_directory()) continue;
      std::string sub = entry.path().filename().string() + "/";
      // Each sub-folder of the build's library folder gets a client folder of the same name, made
      // first so CopyInto has somewhere to write.
      MakeFolder(client + sub);
      CopyLibraries(entry.path().string(), client + sub, done);
    }
    return;
  }
  for (const char* name : {"Nvlanguage.so", "NVDownLoad.so", "RelationWizard.so"})
    Install(o, name, "", client, false, done);
  // C_NVBIN already exists because CreateDemoInstallation makes it before InstallFiles runs.
  Install(o, "NVBmpToFile.so", "", client + "C_NVBIN/", false, done);
}

TInstalled InstallFiles(const TDemoOptions& o, const std::string& client,
                        const std::string& server) {
  TInstalled done;
  // The four required files are exactly the ones registry.reg names as InprocServer32 paths, so a
  // missing one would leave the registry pointing at nothing.
  Install(o, "Tallyd.so", "suite/appserver/", server, true, done);
  Install(o, "VantaWorkCenter.so", "suite/manager/", client, true, done);
  Install(o, "NVMail.so", "suite/mail/", client, true, done);
  Install(o, "NVFax.so", "suite/fax/", client, true, done);
  Install(o, "QCPR31C.so", "src/module/", client, false, done);
  Install(o, "baton", "suite/shell/", client, false, done);
  // the desktop front-end the shell loads with --gui (a build without Qt has none)
  Install(o, "libnv_desktop.so", "suite/shell/", client, false, done);
  // The server program beside the shell, where a user looks for the suite's commands.
  Install(o, "tallyd", "suite/appserver/", client, false, done);
  InstallSuiteLibraries(o, client, done);
  return done;
}

std::string Listed(const std::vector<std::string>& names) {
  std::string out;
  // Joins with ", ", so {"a", "b"} gives "a, b" and an empty list gives an empty string.
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// Where a Chinese interface looks for the line-clearance voucher's background.
std::vector<std::string> WriteBackgrounds(const std::string& client) {
  std::vector<std::string> names;
  // One background per Chinese script goes into C_DATA, which must already exist; the file names
  // are returned for the summary.
  for (TCaptionScript script : {TCaptionScript::Simplified, TCaptionScript::Traditional}) {
    names.push_back(LineClearanceBackgroundFile(script));
    WriteText(client + "C_DATA/" + names.back(), LineClearanceBackground(script));
  }
  return names;
}

std::string RegistryQuoted(const std::string& s) {
  std::string out;
  for (char c : s) {
    // Backslashes and double quotes get a backslash in front, as registry string values need, so a
    // folder named my"demo is written as my\"demo.
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}
}  // namespace

std::vector<std::string> CreateDemoInstallation(const TDemoOptions& options) {
  // the name becomes a file name or a schema name: refused before anything is written
  if (!tallyd::IsValidDatabaseName(options.database))
    throw EConvertError("Invalid company database name '" + options.database +
                        "': letters, digits and _ only, at most 30");
  // root ends with '/', so the client and server paths below are plain concatenations.
  std::string root = Absolute(options.folder);
  std::string client = root + "client/";
  std::string server = root + "server/";
  // C_DATA must exist before the backgrounds are written and C_NVBIN before InstallFiles copies
  // into it, so all folders are made first.
  for (const char* sub : {"C_DATA", "C_NVBIN", "C_PKG", "Log", "MultiLanguage"})
    MakeFolder(client + sub);
  for (const char* sub : {"data", "S_PKG", "Log"}) MakeFolder(server + sub);
  // Throws if a required plug-in is missing, after the folders exist but before any ini or
  // registry file is written.
  TInstalled files = InstallFiles(options, client, server);
  std::vector<std::string> backgrounds = WriteBackgrounds(client);
  // The pack bodies lack an XML declaration, so one is prepended to each <name>.Lng file written
  // here.
  MakeFolder(client + "MultiLanguage/ENG");
  for (const auto& [name, body] : EnglishOptionWindowPacks())
    WriteText(client + "MultiLanguage/ENG/" + name + ".Lng",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body);

  // The database name goes in unquoted because the check at the start allows only letters, digits
  // and _; the paths go through RegistryQuoted.
  WriteText(root + "registry.reg",
            "REGEDIT4\r\n\r\n"
            "; the demo installation of the Baton suite\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\NVT\\Baton]\r\n"
            "\"ClientPath\"=\"" +
                RegistryQuoted(client) +
                "\"\r\n"
                "\"ServerPath\"=\"" +
                RegistryQuoted(server) +
                "\"\r\n"
                "\"ProfileType\"=\"0\"\r\n"
                "\"DatabaseName\"=\"" +
                options.database +
                "\"\r\n\r\n"
                "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage]\r\n"
                "\"ACP\"=\"936\"\r\n\r\n"
                "[HKEY_CLASSES_ROOT\\Tallyd.Class1\\InprocServer32]\r\n"
                "@=\"" +
                RegistryQuoted(server + "Tallyd.so") +
                "\"\r\n\r\n"
                "[HKEY_CLASSES_ROOT\\VantaWorkCenter.Manager\\InprocServer32]\r\n"
                "@=\"" +
                RegistryQuoted(client + "VantaWorkCenter.so") +
                "\"\r\n\r\n"
                "[HKEY_CLASSES_ROOT\\Outlook.Application\\InprocServer32]\r\n"
                "@=\"" +
                RegistryQuoted(client + "NVMail.so") +
                "\"\r\n\r\n"
                "[HKEY_CLASSES_ROOT\\DEVIDA.APP\\InprocServer32]\r\n"
                "@=\"" +
                RegistryQuoted(client + "NVFax.so") + "\"\r\n");

  // The client settings are fixed: port 211 matches the [DBPasswordCtrl] port in BatonS.ini, and
  // the mail port matches the loopback test server named in the comment text.
  WriteText(client + "BatonC.ini",
            "[Client Components]\r\nLangType=CHS\r\n\r\n"
            "[ProductVersion]\r\nVersion=5.0\r\n\r\n"
            "[CodePage]\r\nUICodePage=936\r\nDBCodePage=936\r\n\r\n"
            "[Server Information]\r\n"
            "; 127.0.0.1 creates the application server in the report's own process;\r\n"
            "; any other address reaches `tallyd serve` over TCP.\r\n"
            "ComputerName=127.0.0.1\r\nServerPort=211\r\nSupportCallBack=0\r\n"
            "; InstallationKey= the server's key; Certificate= the server certificate to trust\r\n"
            "; (TLS).\r\n\r\n"
            "[UserDefine]\r\nCreateGifBeforeSendQM=Y\r\n\r\n"
            "[Mail]\r\n"
            "; the SMTP server e-mailed vouchers go through: here the test mail server that\r\n"
            "; scripts/services.d/smtp starts on loopback.\r\n"
            "Server=127.0.0.1\r\nPort=2525\r\nSender=Ornix-ERP <erp@demo.example>\r\n"
            "Security=None\r\n");

  // The fax program's servers: the local one spools beside the client data; the second
  // stands for a fax server that is switched off.
  WriteText(client + "NVFax.ini", Utf8ToAnsi("[本地传真]\r\n", kCodePageGB) +
                                      "Address=127.0.0.1\r\nSpool=C_DATA/FaxSpool\r\n\r\n" +
                                      Utf8ToAnsi("[分厂传真]\r\n", kCodePageGB) +
                                      "Address=10.0.0.2\r\nRefuse=1\r\n");

  // A non-empty connection string selects PostgreSQL both in BatonS.ini and when the database is
  // opened below, so the two always agree.
  bool pg = !options.pgConnInfo.empty();
  WriteText(
      server + "BatonS.ini",
      "[ProductVersion]\r\nVersion=5.0\r\n\r\n"
      "[CodePage]\r\nUICodePage=936\r\nDBCodePage=936\r\n\r\n"
      "[DBE Setting]\r\n"
      "MainAlias=Vanta\r\nMainDBName=" +
          options.database + "\r\n" +
          std::string(pg ? "MainDBType=POSTGRESQL\r\nMainServerName=" + options.pgConnInfo + "\r\n"
                         : "MainDBType=SQLITE\r\nMainServerName=data\r\n") +
          "\r\n[DBPasswordCtrl]\r\nComputerName=127.0.0.1\r\nServerPort=211\r\n\r\n"
          "[Tallyd]\r\nMaxClients=64\r\nReadTimeoutSeconds=30\r\nIdleTimeoutSeconds=900\r\n"
          "LogFile=Log/tallyd.log\r\n"
          "; InstallationKey= is required to listen on any address but loopback;\r\n"
          "; Certificate= and PrivateKey= (PEM) turn on TLS.\r\n\r\n"
          "[Trace]\r\n; Enabled=1 appends every statement the server runs to File.\r\n"
          "Enabled=0\r\nFile=Log/tallyd-trace.log\r\n");

  // Owns whichever backend is opened; the schema, seed and record steps all work through it.
  std::unique_ptr<tallyd::TDatabase> db;
  if (pg) {
    // the server's own mapping of a database name to its schema
    db = tallyd::OpenPostgres(options.pgConnInfo, LowerCase(options.database), 936, true);
  } else {
    // The SQLite file sits in server/data and is named after the database, matching
    // MainServerName=data in BatonS.ini.
    std::string file = server + "data/" + options.database + ".db";
    ::unlink(file.c_str());
    // The old file is unlinked first, so a rerun starts from an empty database; unlink on a
    // missing file just fails silently.
    db = tallyd::OpenSqlite(file, 936, 10000, true);
  }
  // The order matters: the tables must exist before the seed rows, and the seed rows before the
  // generated records.
  InstallSchema(*db);
  SeedDemoData(*db);
  // A record count of zero or less skips generation, and the summary then reports that count.
  if (options.records > 0) GenerateRecords(*db, options.records, options.progress);

  // The PostgreSQL schema name is lowercased here as it is when opening, so the summary names the
  // schema actually used.
  std::vector<std::string> lines = {
      "demo installation in " + root,
      "  registry file  " + root + "registry.reg   (export BATON_REGISTRY=" + root +
          "registry.reg)",
      "  client folder  " + client + "   BatonC.ini: server 127.0.0.1:211 (in-process)",
      "  server folder  " + server + "   BatonS.ini: " +
          (pg ? "PostgreSQL schema " + LowerCase(options.database)
              : "SQLite data/" + options.database + ".db"),
      "  database " + options.database + ", company A01, users DS, QA01, PD01, EN01; " +
          IntToStr(options.records) + " generated records of document type QC09",
      "  installed      " + Listed(files.copied),
      "  backgrounds    C_DATA: " + Listed(backgrounds)};
  // The "not built" line appears only when some optional file was missing.
  if (!files.missing.empty()) lines.push_back("  not built      " + Listed(files.missing));
  return lines;
}

}  // namespace nv::demo
