// The line-clearance statement (both branches, all joins, ORDER BY) over generated records,
// through provider "Provider1" into a client data set, on SQLite and PostgreSQL, in-process
// and over TCP. Prints rows per second of processor time (this process's, and on PostgreSQL
// also that of the server process that ran the statement, so a machine shared with other work
// skews the figures little), rows per second on the clock, the memory the data set's records
// take and the peak memory of the process that ran it.
// Then the print counts of `--vouchers` records raised one call per voucher, and in one call
// for all of them, as a print sends them.
//   provider_bench [--records N] [--backend sqlite|postgres|both] [--pg CONNINFO] [--keep]
//                  [--vouchers N]
// --keep leaves the generated records (SQLite /tmp/qc-provider-bench-N, PostgreSQL schema
// bench) and uses them again when they are there, so a change can be measured in seconds.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "BenchMeasures.h"
#include "platform/data/DBClient.h"
#include "suite/appserver/Class1.h"
#include "suite/appserver/Server.h"
#include "suite/demo/Schema.h"
#include "suite/demo/Statement.h"

namespace {

using nv::Variant;
using Clock = std::chrono::steady_clock;

struct TSetup {
  nv::tallyd::TServerConfig config;
  std::string database = "BENCH";
  std::string pg;  // the connection string without the bench's application name
  // Tells the bench's PostgreSQL server process from the others.
  std::string application = "qc_provider_bench_" + std::to_string(::getpid());
};

// Runs f in a child process; returns its exit status and peak resident memory in KiB.
template <class F>
bool InChild(F&& f, long& peakKb) {
  std::fflush(stdout);
  pid_t pid = ::fork();
  if (pid == 0) {
    int rc = 1;
    try {
      rc = f() ? 0 : 1;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "provider_bench: %s\n", e.what());
    }
    std::fflush(stdout);
    ::_exit(rc);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  peakKb = usage.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Processor seconds of the PostgreSQL server process serving the bench's connection; 0 on
// SQLite or when it cannot be told.
double BackendSeconds(const TSetup& s) {
  if (s.pg.empty()) return 0;
  auto db = nv::tallyd::OpenPostgres(s.pg, "public", 936);
  std::vector<Variant> name{Variant(s.application)};
  nv::tallyd::TRows r =
      db->Query("SELECT pid FROM pg_stat_activity WHERE application_name=?1", name);
  if (r.rows.size() != 1) return 0;
  std::ifstream stat("/proc/" + nv::VarToStr(r.rows[0][0]) + "/stat");
  std::string line;
  std::getline(stat, line);
  // After the command in parentheses: state is field 3, utime 14 and stime 15.
  std::size_t at = line.rfind(')');
  if (at == std::string::npos) return 0;
  std::istringstream fields(line.substr(at + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) ticks += std::atof(field.c_str());
  }
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

bool Measure(const TSetup& s, bool overTcp, int records) {
  std::unique_ptr<nv::tallyd::TTallydServer> server;
  std::thread serving;
  nv::TSocketConnection connection;
  connection.SetServerName("Tallyd.Class1");
  if (overTcp) {
    server = std::make_unique<nv::tallyd::TTallydServer>(s.config, [](const std::string&) {});
    server->Listen("127.0.0.1", 0);
    serving = std::thread([&] { server->Run(); });
    connection.SetAddress("127.0.0.1");
    connection.SetPort(server->Port());
    connection.Open();
  } else {
    connection.SetAppServer(Variant(nv::tallyd::CreateTallydClass1(s.config, nullptr)));
  }
  connection.AppServer().Call("Connect",
                              {Variant::ArrayOf({Variant("QCPR31"), Variant("DS"), Variant("A01"),
                                                 Variant(s.database), Variant("GMPTD")})});
  nv::TwwClientDataSet ds;
  ds.SetRemoteServer(&connection);
  ds.SetProviderName("Provider1");
  double backendStart = BackendSeconds(s);
  auto start = Clock::now();
  nv::bench::TInstant processorStart = nv::bench::Now();
  ds.DataRequest(Variant(nv::demo::LineClearanceStatement(" AND (TD001='QC09')")));
  ds.Open();
  auto opened = Clock::now();
  double processorOpen = nv::bench::Seconds(processorStart);
  long touched = 0;
  nv::TField& number = ds.FieldByName("TD002");
  nv::TField& product = ds.FieldByName("TA034");
  nv::TField& centre = ds.FieldByName("MD002");
  for (ds.First(); !ds.Eof(); ds.Next()) {
    touched += static_cast<long>(number.AsString().size() + product.AsString().size() +
                                 centre.AsString().size());
  }
  double processor = nv::bench::Seconds(processorStart);
  auto done = Clock::now();
  double backend = BackendSeconds(s) - backendStart;
  double openSeconds = std::chrono::duration<double>(opened - start).count();
  double allSeconds = std::chrono::duration<double>(done - start).count();
  int rows = ds.RecordCount();
  std::printf(
      "  %-3s  rows %d  processor %.3f s (open %.3f s, server process %.3f s)  %.0f rows/s  "
      "clock: open %.3f s  open+walk %.3f s  %.0f rows/s  records %.1f MiB",
      overTcp ? "tcp" : "in", rows, processor + backend, processorOpen, backend,
      rows / (processor + backend), openSeconds, allSeconds, rows / allSeconds,
      static_cast<double>(ds.RecordMemoryBytes()) / (1024.0 * 1024.0));
  ds.Close();
  connection.Close();
  if (server) {
    server->Stop();
    serving.join();
  }
  return rows == records && touched > 0;
}

// The print counts of the first `vouchers` generated records: raised one call per voucher,
// then in one call for all of them.
bool RaisePrintCounts(const TSetup& s, int vouchers) {
  Variant server(nv::tallyd::CreateTallydClass1(s.config, nullptr));
  server.Call("Connect", {Variant::ArrayOf({Variant("QCPR31"), Variant("DS"), Variant("A01"),
                                            Variant(s.database), Variant("GMPTD")})});
  std::vector<Variant> conditions;
  char condition[64];
  for (int i = 0; i < vouchers; ++i) {
    std::snprintf(condition, sizeof condition, "TD001='QC09' and TD002='%011d'", i + 1);
    conditions.emplace_back(condition);
  }
  const auto raise = [&](const Variant& given) {
    return server.Call("UpdatePrintCount",
                       {Variant::ArrayOf({Variant("$$GMPTD"), Variant("TD021"), given})});
  };
  int raised = 0;
  for (bool together : {false, true}) {
    auto start = Clock::now();
    nv::bench::TInstant processorStart = nv::bench::Now();
    if (together) {
      raised += raise(Variant::ArrayOf(conditions)).AsInteger();
    } else {
      for (const Variant& c : conditions) raised += raise(c).AsInteger();
    }
    std::printf("  print counts of %d vouchers, %s: processor %.3f s  clock %.3f s\n", vouchers,
                together ? "one call" : "one call each", nv::bench::Seconds(processorStart),
                std::chrono::duration<double>(Clock::now() - start).count());
  }
  return raised == 2 * vouchers;
}

// Whether a kept database already holds exactly the generated records.
bool HasRecords(const TSetup& s, int records) {
  try {
    auto db = nv::tallyd::OpenDatabase(s.config, s.database);
    nv::tallyd::TRows r =
        db->Query("SELECT COUNT(*) FROM " + db->TablePrefix() + "GMPTD WHERE TD001='QC09'");
    return !r.rows.empty() && r.rows[0][0].AsInteger() == records;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "provider_bench: %s\n", e.what());
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  int records = 100000;
  std::string backends = "both";
  bool keep = false;
  int vouchers = 1000;
  const char* env = std::getenv("QC_PG_CONNINFO");
  std::string pg = env != nullptr && *env != '\0'
                       ? env
                       : "host=127.0.0.1 port=55432 dbname=qc_test user=qc_test";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--keep") keep = true;
    if (i + 1 >= argc) continue;
    if (a == "--records") records = std::atoi(argv[i + 1]);
    if (a == "--backend") backends = argv[i + 1];
    if (a == "--pg") pg = argv[i + 1];
    if (a == "--vouchers") vouchers = std::atoi(argv[i + 1]);
  }
  bool ok = true;
  for (const char* backend : {"sqlite", "postgres"}) {
    if (backends != "both" && backends != backend) continue;
    TSetup s;
    std::string folder;
    if (std::string(backend) == "sqlite") {
      if (keep) {
        folder = "/tmp/qc-provider-bench-" + std::to_string(records);
        std::filesystem::create_directories(folder);
      } else {
        char tmpl[] = "/tmp/qc-bench-XXXXXX";
        folder = ::mkdtemp(tmpl);
      }
      s.config.dataLocation = folder + "/";
    } else {
      s.config.backend = nv::tallyd::TBackendKind::bkPostgreSQL;
      s.config.dataLocation = pg + " application_name=" + s.application;
      s.pg = pg;
    }
    long peak = 0;
    auto t0 = Clock::now();
    bool made = true;
    if (keep && HasRecords(s, records)) {
      std::printf("%s: %d generated records kept from an earlier run\n", backend, records);
    } else {
      made = InChild(
          [&] {
            auto db = nv::tallyd::CreateDatabase(s.config, s.database);
            nv::demo::InstallSchema(*db);
            nv::demo::SeedDemoData(*db);
            nv::demo::GenerateRecords(*db, records);
            return true;
          },
          peak);
      std::printf("%s: %d generated records in %.1f s\n", backend, records,
                  std::chrono::duration<double>(Clock::now() - t0).count());
    }
    if (!made) {
      std::printf("  %s not available, skipped\n", backend);
      ok = false;
      continue;
    }
    for (bool tcp : {false, true}) {
      bool measured = InChild([&] { return Measure(s, tcp, records); }, peak);
      std::printf("  peak %.1f MiB%s\n", peak / 1024.0, measured ? "" : "  (FAILED)");
      ok = ok && measured;
    }
    if (vouchers > 0) {
      bool raised = InChild([&] { return RaisePrintCounts(s, std::min(vouchers, records)); }, peak);
      if (!raised) std::printf("  print counts FAILED\n");
      ok = ok && raised;
    }
    if (keep) continue;
    if (!folder.empty()) {
      std::filesystem::remove_all(folder);
    } else {
      auto db = nv::tallyd::OpenPostgres(pg, "public", 936);
      db->Execute("DROP SCHEMA IF EXISTS bench CASCADE");
    }
  }
  return ok ? 0 : 1;
}
