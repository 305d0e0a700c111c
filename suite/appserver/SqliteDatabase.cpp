// The SQLite backend: one file per company database, write-ahead log so readers never wait
// for the writer, and a busy time-out so concurrent writers queue instead of failing.
// Statements stay inside their database: an authorizer refuses attaching, pragma writes and
// extension loading, and no database may be attached (which VACUUM INTO needs).
#include <sqlite3.h>

#include "platform/core/CodePage.h"
#include "suite/appserver/Database.h"

namespace nv::tallyd {

namespace {
// Passed to SQLITE_LIMIT_SQL_LENGTH below: 4 << 20 is 4,194,304 bytes, and any longer statement
// fails to prepare.
constexpr int kMaxStatementBytes = 4 << 20;

class TSqliteDatabase final : public TDatabase {
 public:
  // With create false, a missing file makes the open fail instead of creating an empty database.
  TSqliteDatabase(const std::string& fileName, int codePage, int busyTimeoutMs, bool create)
      : TDatabase(TBackendKind::bkSQLite, codePage) {
    // SQLITE_OPEN_NOMUTEX drops SQLite's per-connection locking, so a connection may be used by
    // only one thread at a time.
    int rc = sqlite3_open_v2(
        fileName.c_str(), &db_,
        SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      // SQLite can hand back a handle even when opening fails; its message is more specific than
      // the bare code, and the handle must still be closed.
      std::string why = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      sqlite3_close(db_);
      db_ = nullptr;
      throw EDatabaseFailure("Cannot open database " + fileName + ": " + why);
    }
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    // A limit of zero attached databases makes every ATTACH fail, in addition to the authorizer's
    // refusal.
    sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_limit(db_, SQLITE_LIMIT_SQL_LENGTH, kMaxStatementBytes);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_set_authorizer(db_, &TSqliteDatabase::Authorize, this);
  }
  ~TSqliteDatabase() override { sqlite3_close_v2(db_); }

  // IMMEDIATE takes the write lock at BEGIN, so a competing writer waits in the busy time-out at
  // the start rather than failing part-way through the transaction.
  void Begin() override { Exec("BEGIN IMMEDIATE"); }
  void Commit() override { Exec("COMMIT"); }
  void Rollback() override { Exec("ROLLBACK"); }

 protected:
  void RunQuery(const std::string& sql, const std::vector<TParam>& params,
                TRowSink& sink) override {
    // Statement prepares exactly one statement and finalizes it when the scope ends, also when
    // Bind or a step throws.
    Statement st(*this, sql);
    Bind(st.stmt, params);
    int columns = sqlite3_column_count(st.stmt);
    std::vector<TCell> cells(static_cast<std::size_t>(columns));
    bool described = false;
    for (;;) {
      int rc = sqlite3_step(st.stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) Fail(sql);
      // Columns are described at the first row, because only then does sqlite3_column_type report
      // the value types of expression columns.
      if (!described) {
        sink.Columns(Describe(st.stmt, true));
        described = true;
      }
      // Read returns text as a view into SQLite's buffer, which stays valid only until the next
      // step, so sink.Row must copy whatever it keeps.
      for (int c = 0; c < columns; ++c) cells[static_cast<std::size_t>(c)] = Read(st.stmt, c);
      // A false return from the sink stops the query early; the rest of the rows are never
      // stepped.
      if (!sink.Row(cells)) break;
    }
    // An empty result still reports its columns, with expression columns typed as strings.
    if (!described) sink.Columns(Describe(st.stmt, false));
  }

  std::int64_t RunExecute(const std::string& sql, const std::vector<TParam>& params) override {
    Statement st(*this, sql);
    Bind(st.stmt, params);
    int rc;
    // Any rows a statement returns, such as a RETURNING clause, are stepped through and discarded.
    while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) Fail(sql);
    return sqlite3_changes(db_);
  }

  void RunMany(const std::string& sql, const std::vector<std::vector<TParam>>& rows) override {
    // All rows run in one transaction: any failure rolls back every row, and an empty rows list
    // just begins and commits.
    Begin();
    try {
      Statement st(*this, sql);
      for (const auto& row : rows) {
        // Each row reuses the single prepared statement; clearing the bindings means values from
        // the previous row never carry over.
        sqlite3_reset(st.stmt);
        sqlite3_clear_bindings(st.stmt);
        Bind(st.stmt, row);
        if (sqlite3_step(st.stmt) != SQLITE_DONE) Fail(sql);
      }
    } catch (...) {
      // st is already finalized by stack unwinding when this handler runs.
      Rollback();
      throw;
    }
    Commit();
  }

  void ProbeCondition(const std::string& sql, const std::string& table) override {
    // While probeTable_ is set, Authorize allows only reading that table. Preparing the statement
    // is enough to check it; it is never stepped.
    probeTable_ = table;
    probeRefusal_.clear();
    try {
      Statement st(*this, sql);
    } catch (const EDatabaseFailure& e) {
      probeTable_.clear();
      // When the authorizer refused something, its reason replaces SQLite's generic message,
      // unless the failure was a second statement in the text.
      if (!probeRefusal_.empty() && e.Message() != kTrailingStatementError)
        throw EDatabaseFailure(probeRefusal_);
      throw;
    }
    probeTable_.clear();
  }

 private:
  struct Statement {
    Statement(TSqliteDatabase& db, const std::string& sql) {
      const char* tail = nullptr;
      if (sqlite3_prepare_v2(db.db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail) !=
          SQLITE_OK) {
        db.Fail(sql);
      }
      // SQL made only of blanks or comments prepares successfully but yields no statement.
      if (stmt == nullptr) throw EDatabaseFailure("Empty statement");
      // A tail of blanks, comments and semicolons prepares to nothing; anything else is a
      // second statement.
      sqlite3_stmt* next = nullptr;
      // Example: for "SELECT 1; SELECT 2" the tail " SELECT 2" prepares to a statement and is
      // refused, while for "SELECT 1; -- end" next stays null.
      int rc = sqlite3_prepare_v2(db.db_, tail, -1, &next, nullptr);
      sqlite3_finalize(next);
      if (rc != SQLITE_OK || next != nullptr) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
        throw EDatabaseFailure(kTrailingStatementError);
      }
    }
    ~Statement() { sqlite3_finalize(stmt); }
    sqlite3_stmt* stmt = nullptr;
  };

  static int Authorize(void* self, int action, const char* a1, const char* a2, const char*,
                       const char*) {
    auto* db = static_cast<TSqliteDatabase*>(self);
    switch (action) {
      case SQLITE_ATTACH:
      case SQLITE_DETACH:
        return SQLITE_DENY;
      case SQLITE_PRAGMA:
        return a2 != nullptr ? SQLITE_DENY : SQLITE_OK;  // reading a pragma is harmless
      case SQLITE_FUNCTION:
        return a2 != nullptr && SameText(a2, "load_extension") ? SQLITE_DENY : SQLITE_OK;
      default:
        break;
    }
    // Outside a probe, every action not refused above is allowed.
    if (db->probeTable_.empty()) return SQLITE_OK;
    // Probing a condition: it may read its own table and nothing else.
    if (action == SQLITE_SELECT || action == SQLITE_FUNCTION || action == SQLITE_RECURSIVE)
      return SQLITE_OK;
    if (action == SQLITE_READ && a1 != nullptr && SameText(a1, db->probeTable_)) return SQLITE_OK;
    // Only the first refusal is recorded, because that is the reason reported for the whole
    // condition.
    if (db->probeRefusal_.empty()) {
      db->probeRefusal_ = action == SQLITE_READ && a1 != nullptr
                              ? "it reads " + UpperCase(a1)
                              : "it does more than read " + db->probeTable_;
    }
    return SQLITE_DENY;
  }

  [[noreturn]] void Fail(const std::string&) const {
    // sqlite3_errmsg is UTF-8; it is converted to the database's code page so messages read like
    // the rest of the data. The SQL argument is not used.
    throw EDatabaseFailure(Utf8ToAnsi(sqlite3_errmsg(db_), CodePage()));
  }

  void Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::string why = err != nullptr ? err : "unknown error";
      sqlite3_free(err);
      throw EDatabaseFailure(why);
    }
  }

  void Bind(sqlite3_stmt* st, const std::vector<TParam>& params) {
    int wanted = sqlite3_bind_parameter_count(st);
    // Extra parameters are ignored; having too few is an error, checked before anything is bound.
    if (wanted > static_cast<int>(params.size())) {
      throw EDatabaseFailure("Statement needs " + IntToStr(wanted) + " parameters, got " +
                             IntToStr(static_cast<int>(params.size())));
    }
    for (int i = 0; i < wanted; ++i) {
      const TParam& p = params[static_cast<std::size_t>(i)];
      // SQLite numbers its parameters from 1.
      int at = i + 1;
      switch (p.kind) {
        case TParam::Null:
          sqlite3_bind_null(st, at);
          break;
        case TParam::Integer:
          sqlite3_bind_int64(st, at, p.integer);
          break;
        case TParam::Float:
          sqlite3_bind_double(st, at, p.number);
          break;
        case TParam::Text:
          // SQLITE_STATIC avoids a copy; it works because params outlives the statement, which is
          // stepped and finalized within the same call.
          sqlite3_bind_text(st, at, p.text.data(), static_cast<int>(p.text.size()), SQLITE_STATIC);
          break;
      }
    }
  }

  static std::vector<TFieldDesc> Describe(sqlite3_stmt* st, bool haveRow) {
    std::vector<TFieldDesc> out;
    int n = sqlite3_column_count(st);
    for (int c = 0; c < n; ++c) {
      const char* name = sqlite3_column_name(st, c);
      const char* declared = sqlite3_column_decltype(st, c);
      if (declared != nullptr) {
        // A column that comes straight from a table has a declared type, which decides the field
        // type; expressions have none.
        out.push_back(DescribeDeclaredType(name != nullptr ? name : "", declared));
        continue;
      }
      TFieldDesc d;
      d.name = name != nullptr ? name : "";
      // Without a row nothing shows the value type, so the column is reported as a string.
      int type = haveRow ? sqlite3_column_type(st, c) : SQLITE_TEXT;
      d.type = type == SQLITE_INTEGER ? TFieldType::ftInteger
               : type == SQLITE_FLOAT ? TFieldType::ftFloat
                                      : TFieldType::ftString;
      out.push_back(std::move(d));
    }
    return out;
  }

  static TCell Read(sqlite3_stmt* st, int c) {
    TCell cell;
    switch (sqlite3_column_type(st, c)) {
      case SQLITE_NULL:
        break;
      case SQLITE_INTEGER:
        cell.kind = TCell::Integer;
        cell.integer = sqlite3_column_int64(st, c);
        break;
      case SQLITE_FLOAT:
        cell.kind = TCell::Float;
        cell.number = sqlite3_column_double(st, c);
        break;
      // BLOBs also arrive here and become text; the length comes from sqlite3_column_bytes, read
      // after sqlite3_column_text, so embedded zero bytes are kept.
      default: {
        cell.kind = TCell::Text;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        cell.text = std::string_view(text != nullptr ? text : "",
                                     static_cast<std::size_t>(sqlite3_column_bytes(st, c)));
      }
    }
    return cell;
  }

  sqlite3* db_ = nullptr;
  // Non-empty only during ProbeCondition; it switches Authorize to its probing rules.
  std::string probeTable_;  // while a condition is probed
  // The first refusal seen during a probe, used as the error message.
  std::string probeRefusal_;
};
}  // namespace

std::unique_ptr<TDatabase> OpenSqlite(const std::string& fileName, int codePage, int busyTimeoutMs,
                                      bool create) {
  return std::make_unique<TSqliteDatabase>(fileName, codePage, busyTimeoutMs, create);
}

}  // namespace nv::tallyd
