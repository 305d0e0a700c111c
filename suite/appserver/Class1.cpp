/*
 * Serves the calls a client module makes by member name: Invoke looks the name up in a table built
 * once and runs the matching method, logging the member, user, program and last failing statement
 * before rethrowing any exception. Connect must come first; it records program, user and company
 * and opens the database that every statement goes through, and until then Db() throws. Each
 * statement gets its $$ table prefix resolved and is timed into the optional trace. State carries
 * between calls: the scheme owner and program read by pvdConSave, the statements stored by
 * AS_DataRequest, and the format lock that RunUpdFlagSQL grants and RunInsUpdSQL consumes.
 */
#include "suite/appserver/Class1.h"

#include <chrono>
#include <optional>

#include "platform/com/ComObj.h"
#include "platform/core/CodePage.h"
#include "platform/core/DateUtils.h"
#include "platform/data/DataPacket.h"
#include "suite/appserver/SqlText.h"

namespace nv::tallyd {

namespace {

// Limits in bytes of the name after conversion to the database code page, so a multibyte character
// counts by its bytes: ten two-byte characters pass at 20, eleven fail.
constexpr std::size_t kMaxFormatNameBytes = 20;
constexpr std::size_t kMaxSchemeNameBytes = 20;

// Writes the rows of a provider statement straight into a data packet.
class TPacketSink : public TRowSink {
 public:
  // The code page is the one each UTF-8 text cell is converted to as it is written into the
  // packet.
  explicit TPacketSink(int codePage) : codePage_(codePage) {}
  void Columns(const std::vector<TFieldDesc>& columns) override {
    // The writer is built from the column list, so Row relies on Columns having come first.
    writer_ = std::make_unique<DataPacketWriter>(columns);
  }
  bool Row(std::span<const TCell> cells) override {
    for (const TCell& c : cells) {
      switch (c.kind) {
        case TCell::Null:
          writer_->Null();
          break;
        case TCell::Integer:
          writer_->Integer(c.integer);
          break;
        case TCell::Float:
          writer_->Float(c.number);
          break;
        case TCell::Text:
          writer_->TextFromUtf8(c.text, codePage_);
          break;
      }
    }
    writer_->EndRow();
    return true;
  }
  // When no columns were ever reported, the packet of an empty writer is returned, so the caller
  // always gets a packet.
  std::string Finish() { return writer_ ? writer_->Finish() : DataPacketWriter({}).Finish(); }
  std::uint32_t Rows() const { return writer_ ? writer_->RowCount() : 0; }

 private:
  int codePage_;
  std::unique_ptr<DataPacketWriter> writer_;
};

// Counts rows and discards their cells; RunFreeSQL answers a query with this count.
class TCountSink : public TRowSink {
 public:
  void Columns(const std::vector<TFieldDesc>&) override {}
  bool Row(std::span<const TCell>) override {
    ++rows_;
    return true;
  }
  int rows_ = 0;
};

// The counter a format update must carry: the locked one plus one, 999 followed by 1 (a
// counter that is no number counts as 0), as the format form raises it.
int NextFormatCounter(const std::string& locked) {
  // Worked values: " 41 " gives 42 after trimming, "999" gives 1, and "" or "x" gives 0+1 = 1.
  int counter = StrToIntDef(Trim(locked), 0);
  return (counter == 999 ? 0 : counter) + 1;
}

// What RunUpdFlagSQL found: RunInsUpdSQL accepts an update only for this class and name, and
// writes only while the stored counter still equals counterText.
struct TFormatLock {
  std::string formatClass;
  std::string name;
  std::string counterText;
};

class TTallydClass1 final : public TDispatchBase {
 public:
  TTallydClass1(TServerConfig config, std::shared_ptr<TStatementTrace> trace, TServerLog log)
      : config_(std::move(config)), trace_(std::move(trace)), log_(std::move(log)) {}

  std::string DispatchName() const override { return kServerProgID; }
  // failedStatement_ is cleared on entry so LogFailure reports only a statement of this call;
  // after logging, the exception is rethrown, so the caller still receives it.
  Variant Invoke(std::string_view member, InvokeKind kind, std::span<Variant> args) override {
    failedStatement_.clear();
    try {
      return Table().Invoke(*this, kServerProgID, member, kind, args);
    } catch (const std::exception& e) {
      LogFailure(member, e.what());
      throw;
    }
  }

 private:
  static const TDispatchTable<TTallydClass1>& Table();

  // --- helpers -------------------------------------------------------------------------

  // Who asked for what, and why it was refused: the support desk's first question.
  void LogFailure(std::string_view member, const std::string& why) const {
    // Nothing is written when no log function was given, as with the argument-less
    // CreateTallydClass1.
    if (!log_) return;
    // User, program, reason and statement are held in the database code page and converted to
    // UTF-8 here; an empty user or program shows as "-".
    const auto utf8 = [&](const std::string& ansi) { return AnsiToUtf8(ansi, config_.dbCodePage); };
    std::string line = "user " + (user_.empty() ? std::string("-") : utf8(user_)) + ", program " +
                       (program_.empty() ? std::string("-") : utf8(program_)) + ": " +
                       std::string(member) + " refused: " + utf8(why);
    if (!failedStatement_.empty()) line += " [statement: " + utf8(failedStatement_) + "]";
    log_(line);
  }

  // A text argument in the database code page (wide texts are converted to it).
  std::string Ansi(const Variant& v) const {
    // Only wide-string variants are converted with the database code page; any other type goes
    // through VarToStr unchanged.
    if (v.Type() == VarType::OleStr) return WideToAnsi(v.AsWideString(), config_.dbCodePage);
    return VarToStr(v);
  }
  Variant Text(const Variant& v) const { return Variant(Ansi(v)); }
  // Turns a UTF-8 message literal into the database code page, the form in which refusals are
  // answered to the module.
  Variant Msg(const char* utf8) const { return Variant(Utf8ToAnsi(utf8, config_.dbCodePage)); }

  TDatabase& Db() {
    // Every statement passes through here, so any call made before Connect fails with this
    // exception and is logged by Invoke.
    if (!db_) throw EDatabaseFailure("Tallyd.Class1: Connect has not been called");
    return *db_;
  }

  // Every statement, including one sent by the module, gets the database's table prefix resolved
  // before it runs.
  std::string Resolve(std::string_view sql) { return ResolveTablePrefix(sql, Db().TablePrefix()); }

  template <class F>
  auto Timed(const std::string& sql, F&& run) {
    // Only run() is timed, not the prefix resolution; done() appends user, statement and
    // milliseconds to the trace on both outcomes, so failing statements are traced too.
    auto start = std::chrono::steady_clock::now();
    auto done = [&] {
      if (trace_) {
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        trace_->Append(user_, sql, ms);
      }
    };
    try {
      auto result = run();
      done();
      return result;
    } catch (...) {
      done();
      failedStatement_ = sql;
      throw;
    }
  }

  // maxRows is passed to the database unchanged; callers that test existence or read one row pass
  // 1.
  TRows Query(std::string_view sql, std::vector<Variant> params, int maxRows = -1) {
    std::string s = Resolve(sql);
    return Timed(s, [&] { return Db().Query(s, params, maxRows); });
  }
  std::int64_t Execute(std::string_view sql, std::vector<Variant> params) {
    std::string s = Resolve(sql);
    return Timed(s, [&] { return Db().Execute(s, params); });
  }

  // Today's date as year, month and day digits, the form written to CREATE_DATE and MODI_DATE.
  std::string Today() const { return FormatDateTime("yyyymmdd", Date()); }

  // --- calls of the module -------------------------------------------------------------

  Variant Connect(TDispatchArgs& a) {
    // Fields are read relative to the array's lower bound: program (upper-cased), user, company,
    // database, and an optional fifth, the main table.
    const Variant& info = a.Array(1, 4);
    int low = info.LowBound();
    program_ = UpperCase(Ansi(info[low]));
    user_ = Ansi(info[low + 1]);
    company_ = Ansi(info[low + 2]);
    std::string database = Ansi(info[low + 3]);
    mainTable_ = info.HighBound() >= low + 4 ? Ansi(info[low + 4]) : "";
    // The database is opened on the first Connect or when its name changes; a repeated Connect to
    // the same database keeps the open connection, and the old one is released before the new one
    // opens.
    if (!db_ || database != database_) {
      db_.reset();
      db_ = OpenDatabase(config_, database);
      database_ = database;
    }
    // Each Connect drops any format lock and points the scheme list at the connected user and
    // program until LoadTable changes it.
    lock_.reset();
    schemeUser_ = user_;
    schemeProgram_ = program_;
    return {};
  }

  // [0] row condition, [1] "text,flag,flag,function rights,text,text", [2] and [3] texts,
  // [4] "Y" when per-table data rights apply, [5] [count, "TABLE condition", ...].
  Variant PowerData(TDispatchArgs&) {
    // At most one row each is read for the user's rights in this program and for the user's group;
    // data rights are all rows in MP002 order.
    TRows r = Query(
        "SELECT MR004,MR006,MR003,MR007,MR008,MR009,MR010,MR005 FROM $$ADMMR WHERE MR001=?1 AND "
        "MR002=?2",
        {Variant(user_), Variant(program_)}, 1);
    TRows group = Query("SELECT MF004 FROM $$ADMMF WHERE MF001=?1", {Variant(user_)}, 1);
    TRows data =
        Query("SELECT MP002,MP003 FROM $$ADMMP WHERE MP001=?1 ORDER BY MP002", {Variant(user_)});
    Variant rights = Variant::Array(0, 6);
    // Count first at index 0, then one entry per data-rights row; with no rows the array is just
    // [0].
    Variant dataRights = Variant::Array(0, static_cast<int>(data.rows.size()) + 1);
    dataRights[0] = Variant(static_cast<int>(data.rows.size()));
    for (std::size_t i = 0; i < data.rows.size(); ++i) {
      dataRights[static_cast<int>(i) + 1] =
          Variant(DataRightEntry(VarToStr(data.rows[i][0]), VarToStr(data.rows[i][1])));
    }
    // The second flag of rights[1] is Y only for group ADMIN, the third Y when the user has any
    // data-rights row.
    bool admin = !group.rows.empty() && VarToStr(group.rows[0][0]) == "ADMIN";
    // A user with no rights row for the program gets empty texts, both flags N and eight N
    // function rights, even when in group ADMIN.
    if (r.rows.empty()) {
      rights[0] = Variant("");
      rights[1] = Variant(std::string(",N,N,NNNNNNNN,,"));
      rights[2] = Variant("");
      rights[3] = Variant("");
      rights[4] = Variant("N");
    } else {
      const auto& row = r.rows[0];
      rights[0] = Variant(VarToStr(row[0]));
      rights[1] = Variant(VarToStr(row[1]) + "," + (admin ? "Y" : "N") + "," +
                          (data.rows.empty() ? "N" : "Y") + "," + VarToStr(row[2]) + "," +
                          VarToStr(row[3]) + "," + VarToStr(row[4]));
      rights[2] = Variant(VarToStr(row[5]));
      rights[3] = Variant(VarToStr(row[6]));
      // Anything other than exactly "Y" in MR005 reads as "N".
      rights[4] = Variant(VarToStr(row[7]) == "Y" ? "Y" : "N");
    }
    rights[5] = dataRights;
    return rights;
  }

  // The module pastes a data-rights entry into its statements as it stands, so the entry
  // must be one condition that reads its own table only. One that is not lets no record of
  // its table through: a broken rights entry must not widen what the user sees.
  std::string DataRightEntry(const std::string& table, const std::string& condition) {
    try {
      // Only EDatabaseFailure is turned into the closed entry; any other exception travels on to
      // Invoke.
      Db().CheckCondition(table, condition);
      return table + " " + condition;
    } catch (const EDatabaseFailure&) {
      return table + " 1=0";
    }
  }

  // Always answers 0, whatever the arguments.
  Variant SQLType(TDispatchArgs&) { return Variant(0); }

  // --- condition schemes ---------------------------------------------------------------

  Variant InsertConTable(TDispatchArgs& a) {
    // Elements relative to the lower bound: name, creator, date, program, two condition texts, and
    // the replace flag at 6.
    const Variant& v = a.Array(1, 7);
    int l = v.LowBound();
    std::string name = Ansi(v[l]);
    // Refusals come back as a message text rather than an exception; success is an empty text.
    if (Trim(name).empty()) return Msg("方案名不可空白!");
    if (name.size() > kMaxSchemeNameBytes) return Msg("方案名长度不可大于20!");
    Variant user = Text(v[l + 1]);
    Variant date = Text(v[l + 2]);
    Variant program = Text(v[l + 3]);
    bool replace = v[l + 6].AsBoolean();
    // A scheme is keyed by name, creator and program together, so the same name may exist for
    // another user or program.
    TRows found =
        Query("SELECT NCONDITION FROM $$ADMCS WHERE NCONDITION=?1 AND CREATOR=?2 AND PROGRAMME=?3",
              {Variant(name), user, program}, 1);
    if (!found.rows.empty()) {
      if (!replace) return Msg("此方案名称已经存在！");
      // With the replace flag only the two condition texts and the date change; the key stays as
      // it was.
      Execute(
          "UPDATE $$ADMCS SET SCONDITION=?1, VCONDITION=?2, CREATE_DATE=?3 WHERE NCONDITION=?4 AND "
          "CREATOR=?5 AND "
          "PROGRAMME=?6",
          {Text(v[l + 4]), Text(v[l + 5]), date, Variant(name), user, program});
      return Variant("");
    }
    Execute(
        "INSERT INTO $$ADMCS (NCONDITION,CREATOR,PROGRAMME,SCONDITION,VCONDITION,CREATE_DATE) "
        "VALUES "
        "(?1,?2,?3,?4,?5,?6)",
        {Variant(name), user, program, Text(v[l + 4]), Text(v[l + 5]), date});
    return Variant("");
  }

  Variant DeleteConTable(TDispatchArgs& a) {
    const Variant& k = a.Array(1, 3);
    int l = k.LowBound();
    std::int64_t n =
        Execute("DELETE FROM $$ADMCS WHERE NCONDITION=?1 AND CREATOR=?2 AND PROGRAMME=?3",
                {Text(k[l]), Text(k[l + 1]), Text(k[l + 2])});
    // The deleted row count decides the answer: zero rows gives the not-found message.
    return n > 0 ? Variant("") : Msg("方案不存在, 无法删除!");
  }

  Variant ChangeConName(TDispatchArgs& a) {
    const Variant& o = a.Array(1, 3);
    const Variant& n = a.Array(2, 3);
    int lo = o.LowBound();
    int ln = n.LowBound();
    std::string newName = Ansi(n[ln]);
    // Only the new name is checked for blank and length; the old key is used as given.
    if (Trim(newName).empty()) return Msg("方案名不可空白!");
    if (newName.size() > kMaxSchemeNameBytes) return Msg("方案名长度不可大于20!");
    // The clash test uses the new creator and program, so moving a scheme to a user who already
    // has that name is refused.
    TRows clash =
        Query("SELECT NCONDITION FROM $$ADMCS WHERE NCONDITION=?1 AND CREATOR=?2 AND PROGRAMME=?3",
              {Variant(newName), Text(n[ln + 1]), Text(n[ln + 2])}, 1);
    if (!clash.rows.empty()) return Msg("此方案名称已经存在！");
    std::int64_t changed = Execute(
        "UPDATE $$ADMCS SET NCONDITION=?1, CREATOR=?2, PROGRAMME=?3 WHERE NCONDITION=?4 AND "
        "CREATOR=?5 AND "
        "PROGRAMME=?6",
        {Variant(newName), Text(n[ln + 1]), Text(n[ln + 2]), Text(o[lo]), Text(o[lo + 1]),
         Text(o[lo + 2])});
    // Creator and program may change along with the name; zero rows changed means the old key did
    // not exist.
    return changed > 0 ? Variant("") : Msg("方案不存在, 无法更名!");
  }

  Variant LoadTable(TDispatchArgs& a) {
    const Variant& k = a.Array(1, 2);
    // Only sets whose schemes pvdConSave lists next; nothing is read or checked here.
    schemeUser_ = Ansi(k[k.LowBound()]);
    schemeProgram_ = Ansi(k[k.LowBound() + 1]);
    return Variant("");
  }

  // --- voucher formats -----------------------------------------------------------------

  Variant GetBlobField(TDispatchArgs& a) {
    const Variant& key = a.Array(1, 2);
    int l = key.LowBound();
    TRows r = Query("SELECT NT003,NT004 FROM $$WARRANT WHERE NT001=?1 AND NT002=?2",
                    {Text(key[l]), Text(key[l + 1])}, 1);
    // Answers 0 when the class and name have no format, else 1, and fills an optional second
    // argument with [counter, layout text].
    if (r.rows.empty()) return Variant(0);
    if (a.Has(2))
      a.Ref(2) =
          Variant::ArrayOf({Variant(VarToStr(r.rows[0][0])), Variant(VarToStr(r.rows[0][1]))});
    return Variant(1);
  }

  // The optimistic lock: granted only while the stored counter is still the one read.
  Variant RunUpdFlagSQL(TDispatchArgs& a) {
    const Variant& v = a.Array(1, 4);
    int l = v.LowBound();
    // Element 1 is the counter as the client read it, 2 the class, 3 the name; element 0 is not
    // read. The comparison is of text, so " 5" and "5" differ.
    std::string counterText = Ansi(v[l + 1]);
    std::string formatClass = Ansi(v[l + 2]);
    std::string name = Ansi(v[l + 3]);
    TRows r = Query("SELECT NT003 FROM $$WARRANT WHERE NT001=?1 AND NT002=?2",
                    {Variant(formatClass), Variant(name)}, 1);
    if (r.rows.empty() || VarToStr(r.rows[0][0]) != counterText) {
      // Any refusal also clears an earlier lock, so RunInsUpdSQL cannot use a lock from a previous
      // attempt.
      lock_.reset();
      return Variant(-1);
    }
    lock_ = TFormatLock{formatClass, name, counterText};
    return Variant(1);
  }

  Variant RunInsUpdSQL(TDispatchArgs& a) {
    // Arguments: 1 the update flag, 2 the layout lines, 3 the format info, and an optional 4 that
    // receives the size.
    a.ExpectCount(3, 4);
    bool isUpdate = a.Boolean(1);
    const Variant& lines = a.Array(2);
    const Variant& info = a.Array(3, 7);
    std::string layout;
    // Lines are joined with CRLF, none after the last; sizeKb rounds down, so 3000 bytes gives 2.
    for (int i = lines.LowBound(); i <= lines.HighBound(); ++i) {
      if (i > lines.LowBound()) layout += "\r\n";
      layout += Ansi(lines[i]);
    }
    int sizeKb = static_cast<int>(layout.size() / 1024);
    int l = info.LowBound();
    std::string today = Today();
    std::int64_t done = 0;
    // Insert info: 0 company, 1 creator, 2 group, 3 class, 4 name, 6 the NT006 text; the counter
    // starts as '1' and FLAG as 1.
    if (!isUpdate) {
      std::string name = Ansi(info[l + 4]);
      if (name.size() > kMaxFormatNameBytes) return Variant(-1);
      TRows exists = Query("SELECT NT002 FROM $$WARRANT WHERE NT001=?1 AND NT002=?2",
                           {Text(info[l + 3]), Variant(name)}, 1);
      // An existing key answers -1 without writing anything.
      if (!exists.rows.empty()) return Variant(-1);
      try {
        done = Execute(
            "INSERT INTO $$WARRANT "
            "(COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG,NT001,NT002,NT003,NT004,NT005,"
            "NT006) VALUES (?1,?2,?3,?4,1,?5,?6,'1',?7,?8,?9)",
            {Text(info[l]), Text(info[l + 1]), Text(info[l + 2]), Variant(today), Text(info[l + 3]),
             Variant(name), Variant(layout), Variant(sizeKb), Text(info[l + 6])});
      } catch (const EDatabaseFailure&) {
        return Variant(-1);  // another client inserted the same key meanwhile
      }
    } else {
      std::string formatClass = Ansi(info[l + 4]);
      std::string name = Ansi(info[l + 5]);
      // An update needs the lock for this very class and name (info 4 and 5); info 3 is the
      // counter the client computed.
      if (!lock_ || lock_->formatClass != formatClass || lock_->name != name) return Variant(-1);
      // The server decides the new counter; a save that does not raise it would let the next
      // save of the same counter overwrite this one unseen.
      int counter = NextFormatCounter(lock_->counterText);
      std::string sent = Trim(Ansi(info[l + 3]));
      std::string locked = lock_->counterText;
      // The lock is released before the counter check, so each lock serves a single attempt.
      // Example: locked "41", the client sends "42" and the row is written with "42"; a client
      // sending "41" gets -1 and must lock again.
      lock_.reset();
      if (StrToIntDef(sent, -1) != counter) return Variant(-1);
      // The NT003 condition makes the write conditional: if another client saved in between, no
      // row matches, done is 0 and the answer is -1. FLAG counts updates, starting from 0 when
      // null.
      done = Execute(
          "UPDATE $$WARRANT SET NT003=?1, NT004=?2, NT005=?3, NT006=?4, MODIFIER=?5, MODI_DATE=?6, "
          "FLAG=COALESCE(FLAG,0)+1 WHERE NT001=?7 AND NT002=?8 AND NT003=?9",
          {Variant(IntToStr(counter)), Variant(layout), Variant(sizeKb), Text(info[l + 6]),
           Text(info[l + 1]), Variant(today), Variant(formatClass), Variant(name),
           Variant(locked)});
    }
    if (done <= 0) return Variant(-1);
    // The size is handed back only on success.
    if (a.Has(4)) a.Ref(4) = Variant(sizeKb);
    return Variant(1);
  }

  Variant RunDeleteSQL(TDispatchArgs& a) {
    const Variant& key = a.Array(1, 2);
    int l = key.LowBound();
    // Answers the number of deleted rows, 0 when none matched.
    return Variant(static_cast<int>(Execute("DELETE FROM $$WARRANT WHERE NT001=?1 AND NT002=?2",
                                            {Text(key[l]), Text(key[l + 1])})));
  }

  // --- statements the module sends ------------------------------------------------------

  Variant RunFreeSQL(TDispatchArgs& a) {
    // The module's statement runs with no parameters; a blank one answers 0 without running
    // anything.
    std::string sql = Resolve(Ansi(a.Value(1)));
    if (Trim(sql).empty()) return Variant(0);
    // A query answers its row count, counted without keeping cells; any other statement answers
    // its affected-row count.
    if (IsQueryStatement(sql)) {
      TCountSink count;
      Timed(sql, [&] {
        Db().Query(sql, {}, count);
        return 0;
      });
      return Variant(count.rows_);
    }
    return Variant(static_cast<int>(RunStatement(sql)));
  }

  // One atomic increment of a print or send counter per condition. The third element is one
  // condition, or an array of them: a print raises the counts of all its vouchers in one
  // transaction (one write to disk, not one per voucher), all of them or none.
  Variant UpdatePrintCount(TDispatchArgs& a) {
    const Variant& v = a.Array(1, 3);
    int l = v.LowBound();
    // Table and field are trimmed and checked because both are pasted into the statement text; the
    // field also may not be qualified with a dot.
    std::string table = Trim(Ansi(v[l]));
    std::string field = Trim(Ansi(v[l + 1]));
    if (!IsSafeIdentifier(table))
      throw EDatabaseFailure("UpdatePrintCount: '" + table + "' is not a table name");
    if (!IsSafeIdentifier(field) || field.find('.') != std::string::npos) {
      throw EDatabaseFailure("UpdatePrintCount: '" + field + "' is not a column name");
    }
    // Every condition is checked and every statement built before any runs, so one bad condition
    // stops the call with nothing changed.
    std::vector<std::string> statements;
    for (const std::string& condition : Conditions(v[l + 2]))
      statements.push_back(PrintCountStatement(table, field, condition));
    // A single condition runs without an explicit transaction.
    if (statements.size() == 1) return Variant(static_cast<int>(RunStatement(statements[0])));
    // Example: three conditions matching 1, 1 and 0 rows commit together and answer 2. An empty
    // array gives no statements, an empty transaction and 0.
    std::int64_t changed = 0;
    Db().Begin();
    try {
      for (const std::string& sql : statements) changed += RunStatement(sql);
    } catch (...) {
      Db().Rollback();
      throw;
    }
    Db().Commit();
    return Variant(static_cast<int>(changed));
  }

  std::vector<std::string> Conditions(const Variant& given) const {
    // A value that is not an array is taken as one condition.
    if (!given.IsArray()) return {Ansi(given)};
    std::vector<std::string> conditions;
    for (int i = given.LowBound(); i <= given.HighBound(); ++i)
      conditions.push_back(Ansi(given[i]));
    return conditions;
  }

  // The increment for one condition, once the condition proved to be one condition on table.
  std::string PrintCountStatement(const std::string& table, const std::string& field,
                                  const std::string& condition) {
    // Without a condition the increment would reach every record of the table.
    if (Trim(condition).empty()) throw EDatabaseFailure("UpdatePrintCount: the condition is empty");
    try {
      Db().CheckCondition(table, condition);
    } catch (const EDatabaseFailure& e) {
      // The message names the table upper-cased and without the $$, so "$$abc" reads "ABC".
      throw EDatabaseFailure("UpdatePrintCount: the condition is not one condition on " +
                             UpperCase(table.substr(table.starts_with("$$") ? 2 : 0)) + ": " +
                             e.Message());
    }
    // COALESCE makes a null count become 1 on its first increment.
    return Resolve("UPDATE " + table + " SET " + field + "=COALESCE(" + field + ",0)+1 WHERE " +
                   condition);
  }

  std::int64_t RunStatement(const std::string& sql) {
    // The statement runs without parameters and answers its affected-row count.
    return Timed(sql, [&] { return Db().Execute(sql, {}); });
  }

  // --- workflow sign-off ----------------------------------------------------------------

  struct TFormKey {
    // The key of one Form element: form type, sheet number, parameters 3 and 4.
    std::string type, sheet, p3, p4;
  };

  // Looks for the name followed by optional spaces, '=', optional spaces and a quoted value, and
  // answers the text between the matching quotes, so wfSheetNo = "12" gives 12. An occurrence not
  // followed by '=' is skipped; a missing attribute or unclosed quote gives an empty text.
  // Entities are not decoded.
  static std::string Attribute(std::string_view element, std::string_view name) {
    std::size_t at = 0;
    while ((at = element.find(name, at)) != std::string_view::npos) {
      std::size_t i = at + name.size();
      while (i < element.size() && element[i] == ' ') ++i;
      if (i < element.size() && element[i] == '=') {
        ++i;
        while (i < element.size() && element[i] == ' ') ++i;
        if (i < element.size() && (element[i] == '\'' || element[i] == '"')) {
          char q = element[i];
          std::size_t end = element.find(q, i + 1);
          if (end == std::string_view::npos) return {};
          return std::string(element.substr(i + 1, end - i - 1));
        }
      }
      at += name.size();
    }
    return {};
  }

  static std::vector<TFormKey> ParseRequest(std::string_view xml) {
    std::vector<TFormKey> forms;
    std::size_t at = 0;
    // Each "<Form " start tag yields one key, with attributes it lacks left empty; a tag with no
    // closing '>' ends the scan.
    while ((at = xml.find("<Form ", at)) != std::string_view::npos) {
      std::size_t end = xml.find('>', at);
      if (end == std::string_view::npos) break;
      std::string_view e = xml.substr(at, end - at);
      forms.push_back({Attribute(e, "wfFormType"), Attribute(e, "wfSheetNo"),
                       Attribute(e, "wfParameter3"), Attribute(e, "wfParameter4")});
      at = end;
    }
    return forms;
  }

  TRows History(const TFormKey& f) {
    // One form's sign-off steps in QH003 order, with the fourteen columns QH004 to QH017.
    return Query(
        "SELECT "
        "QH004,QH005,QH006,QH007,QH008,QH009,QH010,QH011,QH012,QH013,QH014,QH015,QH016,QH017 FROM "
        "$$ADMQH "
        "WHERE QH001=?1 AND QH002=?2 ORDER BY QH003",
        {Variant(f.type), Variant(f.sheet)});
  }

  // [F, form 1 .. form F]; a form is [Empty, type, sheet, parameter 3, parameter 4, table],
  // the table two-dimensional: field 0..12 by sign-off step.
  Variant GetQMData(TDispatchArgs& a) {
    std::vector<Variant> forms;
    for (const TFormKey& f : ParseRequest(Ansi(a.Value(1)))) {
      TRows h = History(f);
      // Forms without history are left out, so F counts only the forms found.
      if (h.rows.empty()) continue;
      // Only the first thirteen history columns go into the table; the fourteenth is used by
      // GetWebserviceQMData alone.
      Variant table = Variant::Array2D({0, 13}, {0, static_cast<int>(h.rows.size())});
      for (std::size_t s = 0; s < h.rows.size(); ++s) {
        for (int field = 0; field < 13; ++field) {
          table.At(field, static_cast<int>(s)) =
              Variant(VarToStr(h.rows[s][static_cast<std::size_t>(field)]));
        }
      }
      forms.push_back(Variant::ArrayOf(
          {Variant(), Variant(f.type), Variant(f.sheet), Variant(f.p3), Variant(f.p4), table}));
    }
    // Same count-first shape as the data rights of PowerData: [F, form 1 .. form F].
    Variant answer = Variant::Array(0, static_cast<int>(forms.size()) + 1);
    answer[0] = Variant(static_cast<int>(forms.size()));
    for (std::size_t i = 0; i < forms.size(); ++i) answer[static_cast<int>(i) + 1] = forms[i];
    return answer;
  }

  static std::string XmlEscape(const std::string& s) {
    // Escapes the five XML special characters; every other byte, multibyte text included, passes
    // unchanged.
    std::string out;
    for (char c : s) {
      switch (c) {
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '&':
          out += "&amp;";
          break;
        case '\'':
          out += "&apos;";
          break;
        case '"':
          out += "&quot;";
          break;
        default:
          out.push_back(c);
      }
    }
    return out;
  }

  // A FormSet document: per form its sign-off lines separated by "||", the final result last.
  Variant GetWebserviceQMData(TDispatchArgs& a) {
    std::string xml = "<FormSet>";
    for (const TFormKey& f : ParseRequest(Ansi(a.Value(1)))) {
      TRows h = History(f);
      if (h.rows.empty()) continue;
      std::string body;
      std::string status;
      // Each line joins history columns 0, 1, 10, 12, 6, 5 and 13 with two spaces; status keeps
      // column 6 of the last step, so only the final step picks the closing text.
      for (const auto& step : h.rows) {
        std::string line = VarToStr(step[0]) + "  " + VarToStr(step[1]) + "  " +
                           VarToStr(step[10]) + "  " + VarToStr(step[12]) + "  " +
                           VarToStr(step[6]) + "  " + VarToStr(step[5]) + "  " + VarToStr(step[13]);
        body += line + "||";
        status = VarToStr(step[6]);
      }
      // Status "3" selects the first message, any other the second; Msg converts it and Ansi takes
      // the text back out.
      body += Ansi(status == "3" ? Msg("已核准") : Msg("签核中"));
      // Attribute values and body are escaped here, after joining; the "||" separators pass
      // unchanged.
      xml += "<Form wfFormType='" + XmlEscape(f.type) + "' wfSheetNo='" + XmlEscape(f.sheet) +
             "'>" + XmlEscape(body) + "</Form>";
    }
    xml += "</FormSet>";
    return Variant(xml);
  }

  // --- providers ------------------------------------------------------------------------

  Variant DataRequest(TDispatchArgs& a) {
    std::string provider = a.Text(1);
    CheckProvider(provider);
    // Stored under the upper-cased name, so GetRecords finds it whatever the case; a second
    // request replaces the first, and a missing statement stores an empty text that GetRecords
    // refuses.
    requests_[UpperCase(provider)] = Ansi(a.ValueOr(2, Variant()));
    return {};
  }

  static void CheckProvider(const std::string& name) {
    // Names are compared without regard to case; only these four are known.
    for (const char* known : {"Provider1", "Provider2", "pvdConSave", "pvdTemp"}) {
      if (SameText(name, known)) return;
    }
    throw EDatabaseFailure("Provider '" + name + "' not found");
  }

  Variant GetRecords(TDispatchArgs& a) {
    std::string provider = a.Text(1);
    CheckProvider(provider);
    std::string sql;
    std::vector<Variant> params;
    // pvdConSave ignores any stored request and lists the schemes of the user and program set by
    // Connect or LoadTable, ordered by name.
    if (SameText(provider, "pvdConSave")) {
      sql =
          "SELECT NCONDITION,CREATOR,PROGRAMME,SCONDITION,VCONDITION,CREATE_DATE FROM $$ADMCS "
          "WHERE CREATOR=?1 AND "
          "PROGRAMME=?2 ORDER BY NCONDITION";
      params = {Variant(schemeUser_), Variant(schemeProgram_)};
    } else {
      auto it = requests_.find(UpperCase(provider));
      if (it == requests_.end() || Trim(it->second).empty()) {
        throw EDatabaseFailure("Provider '" + provider + "' has no data request");
      }
      sql = it->second;  // the module's statement runs as sent
    }
    sql = Resolve(sql);
    // Rows go into the packet as they arrive, texts converted from UTF-8 to the database code
    // page.
    TPacketSink sink(config_.dbCodePage);
    Timed(sql, [&] {
      Db().Query(sql, params, sink);
      return 0;
    });
    return Variant(sink.Finish());
  }

  TServerConfig config_;
  std::shared_ptr<TStatementTrace> trace_;
  TServerLog log_;
  std::string failedStatement_;  // of the call under way
  // Owned by this object; only Connect replaces it.
  std::unique_ptr<TDatabase> db_;
  std::string database_;
  std::string program_, user_, company_, mainTable_;
  std::string schemeUser_, schemeProgram_;
  // Empty while no lock is held; set by RunUpdFlagSQL, cleared by Connect, a refused lock or any
  // update attempt.
  std::optional<TFormatLock> lock_;
  // Keyed by the upper-cased provider name.
  std::map<std::string, std::string> requests_;
};

const TDispatchTable<TTallydClass1>& TTallydClass1::Table() {
  // Built once, on the first call; the two provider calls are exposed under names with an AS_
  // prefix.
  static const TDispatchTable<TTallydClass1> table = [] {
    TDispatchTable<TTallydClass1> t;
    using C = TTallydClass1;
    t.Method("Connect", &C::Connect)
        .Method("PowerData", &C::PowerData)
        .Method("SQLType", &C::SQLType)
        .Method("InsertConTable", &C::InsertConTable)
        .Method("DeleteConTable", &C::DeleteConTable)
        .Method("ChangeConName", &C::ChangeConName)
        .Method("LoadTable", &C::LoadTable)
        .Method("GetBlobField", &C::GetBlobField)
        .Method("RunUpdFlagSQL", &C::RunUpdFlagSQL)
        .Method("RunInsUpdSQL", &C::RunInsUpdSQL)
        .Method("RunDeleteSQL", &C::RunDeleteSQL)
        .Method("RunFreeSQL", &C::RunFreeSQL)
        .Method("UpdatePrintCount", &C::UpdatePrintCount)
        .Method("GetQMData", &C::GetQMData)
        .Method("GetWebserviceQMData", &C::GetWebserviceQMData)
        .Method("AS_DataRequest", &C::DataRequest)
        .Method("AS_GetRecords", &C::GetRecords);
    return t;
  }();
  return table;
}

}  // namespace

IDispatchObject* CreateTallydClass1(const TServerConfig& config,
                                    std::shared_ptr<TStatementTrace> trace, TServerLog log) {
  // The configuration is copied; trace and log are passed on as given.
  return new TTallydClass1(config, std::move(trace), std::move(log));
}

IDispatchObject* CreateTallydClass1() {
  TServerConfig config = DefaultServerConfig();
  std::shared_ptr<TStatementTrace> trace;
  // The trace writes to the configured file only when the configuration switches tracing on; no
  // log function is given, so failures are not logged.
  if (config.traceEnabled) trace = std::make_shared<TStatementTrace>(config.traceFile);
  return new TTallydClass1(config, trace, {});
}

void RegisterTallydClass1() {
  // The registered factory calls the argument-less CreateTallydClass1 for each object it makes.
  RegisterComClass(kServerProgID, [] { return CreateTallydClass1(); });
}

}  // namespace nv::tallyd
