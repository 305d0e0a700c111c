// The PostgreSQL backend: one schema per company database in the configured database,
// reached with libpq. Statements are the SQLite ones; "?N" placeholders become "$N", rows
// stream one at a time so a large provider request does not sit in memory twice, and column
// names come back in upper case as the schema writes them. Statements stay inside their
// database: the role may not be a superuser or hold the server-file roles, and every
// statement goes through the extended protocol, which takes one statement only.
#include <libpq-fe.h>

#include <cstdlib>
#include <vector>

#include "platform/core/CodePage.h"
#include "suite/appserver/Database.h"
#include "suite/appserver/SqlText.h"

namespace nv::tallyd {

namespace {
// Built-in type OIDs as PQftype reports them; Describe and Read switch on these.
constexpr Oid kBoolOid = 16;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kTextOid = 25;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kVarcharOid = 1043;
constexpr Oid kBpcharOid = 1042;
constexpr Oid kNumericOid = 1700;

// Functions that run a query given as text or reach the server's files; a condition that
// calls one could read anything.
constexpr const char* kQueryRunningFunctions[] = {
    "query_to_xml", "table_to_xml", "cursor_to_xml", "schema_to_xml", "database_to_xml",
    "ts_stat",      "ts_rewrite",   "dblink",        "lo_import",     "lo_export",
    "pg_read_",     "pg_ls_",       "pg_stat_file",  "set_config",    "pg_sleep"};

// The server's error text; the extended protocol's refusal of a second statement is said
// in the system's words.
std::string ErrorText(const PGresult* res, const char* fallback) {
  // The SQLSTATE and the message text must both match, so only the multiple-statement refusal is
  // replaced by kTrailingStatementError; other syntax errors keep the server's wording.
  const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
  std::string message = Trim(res != nullptr ? PQresultErrorMessage(res) : fallback);
  if (state != nullptr && std::string(state) == "42601" &&
      message.find("multiple commands") != std::string::npos) {
    return kTrailingStatementError;
  }
  return message.empty() ? fallback : message;
}

// The text between every <tag> and </tag> of an XML plan.
std::vector<std::string> ElementTexts(const std::string& xml, const std::string& tag) {
  // Scans left to right and resumes after each opening tag. It stops at an opening tag with no
  // closing tag. For example "<a>x</a><a>y</a>" with tag "a" gives {"x","y"}.
  std::vector<std::string> out;
  std::string open = "<" + tag + ">";
  std::string close = "</" + tag + ">";
  for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at)) {
    at += open.size();
    std::size_t end = xml.find(close, at);
    if (end == std::string::npos) break;
    out.push_back(xml.substr(at, end - at));
  }
  return out;
}

// One libpq connection per company database. The constructor connects, refuses a powerful role,
// and pins search_path to the schema. After that, both unqualified names and the "schema." prefix
// land in that schema. Calls on one object share the connection and take no lock here.
class TPgDatabase final : public TDatabase {
 public:
  TPgDatabase(const std::string& connInfo, const std::string& schema, int codePage, bool create)
      : TDatabase(TBackendKind::bkPostgreSQL, codePage) {
    // The schema name goes into statements as it stands: only a plain name may.
    if (!IsValidDatabaseName(schema))
      throw EDatabaseFailure("Invalid schema name '" + schema + "': letters, digits and _ only");
    conn_ = PQconnectdb(connInfo.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
      std::string why = PQerrorMessage(conn_);
      // The connection is finished here because a constructor that throws never runs the
      // destructor.
      PQfinish(conn_);
      conn_ = nullptr;
      throw EDatabaseFailure("Cannot connect to PostgreSQL: " + Trim(why));
    }
    // Every statement and parameter has already been converted to UTF-8 by TDatabase.
    PQsetClientEncoding(conn_, "UTF8");
    RefusePowerfulRole();
    // Keeps notices below warning, such as the one CREATE SCHEMA IF NOT EXISTS gives for an
    // existing schema, from reaching the client.
    Exec("SET client_min_messages TO warning");
    if (create) {
      try {
        Exec("CREATE SCHEMA IF NOT EXISTS " + schema);
      } catch (const EDatabaseFailure&) {
        // Another connection created it at the same moment; the search path below still holds.
      }
    } else if (!SchemaExists(schema)) {
      // Raises EDatabaseMissing so OpenCompany can reword it, and so the missing schema is never
      // created.
      PQfinish(conn_);
      conn_ = nullptr;
      throw EDatabaseMissing("Schema " + schema + " does not exist");
    }
    // Unqualified table names in later statements then resolve in this schema.
    Exec("SET search_path TO " + schema);
    // With schema "acme", "$$LEDGER" becomes "acme.LEDGER".
    prefix_ = schema + ".";
    schema_ = schema;
  }
  ~TPgDatabase() override { PQfinish(conn_); }

  // Transactions are plain statements on the same connection; RunMany wraps its rows in them.
  void Begin() override { Exec("BEGIN"); }
  void Commit() override { Exec("COMMIT"); }
  void Rollback() override { Exec("ROLLBACK"); }

 protected:
  void RunQuery(const std::string& sql, const std::vector<TParam>& params,
                TRowSink& sink) override {
    // Values must outlive the send, because its pointer array points into its own strings.
    Values v(params);
    // Without parameters the text is sent unchanged.
    std::string text = params.empty() ? sql : NumberPlaceholders(sql);
    // PQsendQueryParams uses the extended protocol even with zero parameters, so the server
    // refuses a second statement. Parameters and results are in text format.
    if (PQsendQueryParams(conn_, text.c_str(), static_cast<int>(params.size()), nullptr,
                          v.values.data(), nullptr, nullptr, 0) == 0) {
      throw EDatabaseFailure(Trim(PQerrorMessage(conn_)));
    }
    // Must follow the send before the first PQgetResult. Each row then arrives as
    // PGRES_SINGLE_TUPLE, and a final PGRES_TUPLES_OK arrives with no rows.
    PQsetSingleRowMode(conn_);
    bool described = false;
    bool wanted = true;
    std::string error;
    std::vector<TCell> cells;
    std::vector<std::string> scratch;
    // Drains every result until null, even after an error or a refused row, because the connection
    // takes no new command until the current one is fully read.
    while (PGresult* res = PQgetResult(conn_)) {
      ExecStatusType status = PQresultStatus(res);
      if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) {
        // For an empty result the first result is the final PGRES_TUPLES_OK, so Columns is still
        // called once.
        if (!described) {
          sink.Columns(Describe(res));
          described = true;
          cells.resize(static_cast<std::size_t>(PQnfields(res)));
        }
        // Once the sink returns false, the remaining rows are read and discarded.
        if (wanted && status == PGRES_SINGLE_TUPLE) {
          for (int c = 0; c < PQnfields(res); ++c)
            cells[static_cast<std::size_t>(c)] = Read(res, c);
          wanted = sink.Row(cells);
        }
      } else if (status != PGRES_COMMAND_OK && error.empty()) {
        error = ErrorText(res, "query failed");
      }
      PQclear(res);
    }
    // Thrown only after draining, with the message in the database code page.
    if (!error.empty()) throw EDatabaseFailure(Utf8ToAnsi(error, CodePage()));
  }

  // Runs the statement in one round trip. It returns the count from PQcmdTuples, which atoll reads
  // as 0 when empty (for example after CREATE), or the row count for a statement that returns
  // rows.
  std::int64_t RunExecute(const std::string& sql, const std::vector<TParam>& params) override {
    Values v(params);
    std::string text = params.empty() ? sql : NumberPlaceholders(sql);
    PGresult* res = PQexecParams(conn_, text.c_str(), static_cast<int>(params.size()), nullptr,
                                 v.values.data(), nullptr, nullptr, 0);
    ExecStatusType status = PQresultStatus(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      std::string why = ErrorText(res, "statement failed");
      PQclear(res);
      throw EDatabaseFailure(Utf8ToAnsi(why, CodePage()));
    }
    std::int64_t affected = std::atoll(PQcmdTuples(res));
    if (status == PGRES_TUPLES_OK) affected = PQntuples(res);
    PQclear(res);
    return affected;
  }

  // Prepares the statement once as "bulk" and executes it for each row inside Begin/Commit. Any
  // failure rolls back and rethrows, so none of the rows stay.
  void RunMany(const std::string& sql, const std::vector<std::vector<TParam>>& rows) override {
    Begin();
    try {
      std::string text = NumberPlaceholders(sql);
      // The parameter count comes from the first row; with no rows it is 0 and the loop does
      // nothing.
      int count = rows.empty() ? 0 : static_cast<int>(rows.front().size());
      PGresult* prep = PQprepare(conn_, "bulk", text.c_str(), count, nullptr);
      Check(prep);
      for (const auto& row : rows) {
        Values v(row);
        Check(PQexecPrepared(conn_, "bulk", static_cast<int>(row.size()), v.values.data(), nullptr,
                             nullptr, 0));
      }
      // Releasing the name lets the next RunMany prepare "bulk" again.
      Check(PQexec(conn_, "DEALLOCATE bulk"));
    } catch (...) {
      Rollback();
      throw;
    }
    Commit();
  }

  // Prepared (parsed and checked by the server, not run), then planned: every relation the
  // plan scans must be the table itself.
  void ProbeCondition(const std::string& sql, const std::string& table) override {
    // Preparing the unnamed statement makes the server parse and analyze it without running it. It
    // raises on a syntax error, an unknown column, or a second statement.
    Check(PQprepare(conn_, "", sql.c_str(), 0, nullptr));
    // A verbose XML plan names each scanned relation and its schema, plus any function or CTE
    // scan.
    PGresult* res = PQexecParams(conn_, ("EXPLAIN (VERBOSE, FORMAT XML) " + sql).c_str(), 0,
                                 nullptr, nullptr, nullptr, nullptr, 0);
    // Check throws with the server's reason; on success res is read and cleared below.
    if (PQresultStatus(res) != PGRES_TUPLES_OK) Check(res);
    std::string plan = PQntuples(res) > 0 ? PQgetvalue(res, 0, 0) : "";
    PQclear(res);
    // For example, the condition "ID IN (SELECT ID FROM OTHER)" plans a scan of other and is
    // refused with "it reads OTHER".
    for (const std::string& relation : ElementTexts(plan, "Relation-Name")) {
      if (!SameText(relation, table)) throw EDatabaseFailure("it reads " + UpperCase(relation));
    }
    // Refuses a table of the same name in another schema.
    for (const std::string& schema : ElementTexts(plan, "Schema")) {
      if (!SameText(schema, schema_)) throw EDatabaseFailure("it reads schema " + schema);
    }
    // A function scan or CTE scan yields rows that do not come from the table.
    if (!ElementTexts(plan, "Function-Name").empty() || !ElementTexts(plan, "CTE-Name").empty())
      throw EDatabaseFailure("it reads rows that are not " + table + "'s");
    // Plain substring search of the whole lower-cased plan. Any occurrence of a listed name
    // refuses the condition; prefixes such as "pg_read_" cover a whole family.
    std::string lower = LowerCase(plan);
    for (const char* f : kQueryRunningFunctions) {
      if (lower.find(f) != std::string::npos) throw EDatabaseFailure(std::string("it calls ") + f);
    }
  }

 private:
  // A superuser or a member of the server-file roles could reach files and programs of the
  // database server from a statement; the server does not run statements as one.
  void RefusePowerfulRole() {
    // Returns one row for the current role: its name and whether it is superuser or in any
    // server-file role.
    PGresult* res = PQexec(conn_,
                           "SELECT current_user, rolsuper OR "
                           "pg_has_role(current_user, 'pg_read_server_files', 'MEMBER') OR "
                           "pg_has_role(current_user, 'pg_write_server_files', 'MEMBER') OR "
                           "pg_has_role(current_user, 'pg_execute_server_program', 'MEMBER') "
                           "FROM pg_roles WHERE rolname = current_user");
    // Anything but exactly "f" counts as powerful: a failed query, no row, or "t".
    bool powerful = PQresultStatus(res) != PGRES_TUPLES_OK || PQntuples(res) != 1 ||
                    std::string(PQgetvalue(res, 0, 1)) != "f";
    // "?" stands in for the name when the query gave no row.
    std::string role =
        PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) == 1 ? PQgetvalue(res, 0, 0) : "?";
    PQclear(res);
    if (powerful) {
      PQfinish(conn_);
      conn_ = nullptr;
      throw EDatabaseFailure("PostgreSQL role '" + role +
                             "' has superuser or server-file rights; the server runs statements "
                             "only as a role without them");
    }
  }

  // Holds text forms of the parameters and the pointer array libpq takes. A Null parameter gets a
  // null pointer, which libpq sends as SQL NULL.
  struct Values {
    explicit Values(const std::vector<TParam>& params) {
      texts.reserve(params.size());
      for (const TParam& p : params) {
        switch (p.kind) {
          case TParam::Null:
            texts.emplace_back();
            break;
          case TParam::Integer:
            texts.push_back(IntToStr(p.integer));
            break;
          case TParam::Float:
            texts.push_back(FloatToStr(p.number));
            break;
          case TParam::Text:
            texts.push_back(p.text);
            break;
        }
      }
      // Pointers are taken only after every string is in place, so no later push_back can move a
      // string they point into.
      for (std::size_t i = 0; i < params.size(); ++i) {
        values.push_back(params[i].kind == TParam::Null ? nullptr : texts[i].c_str());
      }
    }
    std::vector<std::string> texts;
    std::vector<const char*> values;
  };

  // Clears res on both paths. Any status other than COMMAND_OK or TUPLES_OK throws, with the
  // reason in the database code page.
  void Check(PGresult* res) {
    ExecStatusType status = PQresultStatus(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      std::string why = ErrorText(res, "statement failed");
      PQclear(res);
      throw EDatabaseFailure(Utf8ToAnsi(why, CodePage()));
    }
    PQclear(res);
  }

  // Simple-protocol execution, used here only for statements built inside this class.
  void Exec(const std::string& sql) { Check(PQexec(conn_, sql.c_str())); }

  // The name is bound as a parameter. A failed lookup counts as not existing.
  bool SchemaExists(const std::string& schema) {
    const char* values[] = {schema.c_str()};
    PGresult* res = PQexecParams(conn_, "SELECT 1 FROM pg_namespace WHERE nspname = $1", 1, nullptr,
                                 values, nullptr, nullptr, 0);
    const bool found = PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) > 0;
    PQclear(res);
    return found;
  }

  // Upper-cases the names because the server returns unquoted identifiers in lower case. Types not
  // in the switch, including bool values read later as text, fall back to string.
  static std::vector<TFieldDesc> Describe(PGresult* res) {
    std::vector<TFieldDesc> out;
    for (int c = 0; c < PQnfields(res); ++c) {
      TFieldDesc d;
      d.name = UpperCase(PQfname(res, c));
      Oid type = PQftype(res, c);
      int mod = PQfmod(res, c);
      switch (type) {
        case kInt2Oid:
        case kInt4Oid:
        case kInt8Oid:
          d.type = TFieldType::ftInteger;
          break;
        case kFloat4Oid:
        case kFloat8Oid:
        case kNumericOid:
          d.type = TFieldType::ftFloat;
          break;
        case kBoolOid:
          d.type = TFieldType::ftBoolean;
          break;
        case kTextOid:
          d.type = TFieldType::ftMemo;
          break;
        case kVarcharOid:
        case kBpcharOid:
          d.type = TFieldType::ftString;
          // A varchar or bpchar type modifier is the declared length plus 4, so VARCHAR(11)
          // reports 15 and gets size 11. A modifier of 4 or less, such as -1 for no declared
          // length, gives 0.
          d.size = mod > 4 ? static_cast<std::uint32_t>(mod - 4) : 0;
          break;
        default:
          d.type = TFieldType::ftString;
      }
      out.push_back(std::move(d));
    }
    return out;
  }

  // Reads row 0 because in single-row mode each result holds one row. The text view points into
  // res and is valid only until PQclear.
  static TCell Read(PGresult* res, int c) {
    TCell cell;
    // A NULL keeps the default Null kind.
    if (PQgetisnull(res, 0, c) != 0) return cell;
    const char* v = PQgetvalue(res, 0, c);
    switch (PQftype(res, c)) {
      case kInt2Oid:
      case kInt4Oid:
      case kInt8Oid:
        cell.kind = TCell::Integer;
        cell.integer = std::atoll(v);
        break;
      case kFloat4Oid:
      case kFloat8Oid:
      case kNumericOid:
        cell.kind = TCell::Float;
        cell.number = std::strtod(v, nullptr);
        break;
      default:
        cell.kind = TCell::Text;
        cell.text = std::string_view(v, static_cast<std::size_t>(PQgetlength(res, 0, c)));
    }
    return cell;
  }

  PGconn* conn_ = nullptr;
  // ProbeCondition compares each plan Schema element against this.
  std::string schema_;
};
}  // namespace

// Constructor failures, including EDatabaseMissing, propagate to the caller.
std::unique_ptr<TDatabase> OpenPostgres(const std::string& connInfo, const std::string& schema,
                                        int codePage, bool create) {
  return std::make_unique<TPgDatabase>(connInfo, schema, codePage, create);
}

}  // namespace nv::tallyd
