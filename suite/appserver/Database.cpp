/*
 * Implements the backend-independent part of the company database. It opens a database by a
 * validated name, converts Variant parameters to UTF-8 TParams, converts result cells back to
 * Variants in the database code page, and checks filter conditions. Query, Execute and ExecuteMany
 * convert the statement text to UTF-8 and pass it, with the converted parameters, to the backend's
 * RunQuery, RunExecute or RunMany. The Query overload that returns TRows collects rows through a
 * private sink that runs every cell through CellValue. OpenDatabase and CreateDatabase share one
 * opener that picks PostgreSQL or SQLite from the configuration.
 */
#include "suite/appserver/Database.h"

#include <cctype>
#include <filesystem>

#include "platform/core/CodePage.h"
#include "suite/appserver/SqlText.h"

namespace nv::tallyd {

namespace {
// Row sink that copies each cell into a TRows as a Variant through the database's CellValue, so
// texts end up in its code page. It stops the query once maxRows rows are held; a negative maxRows
// means no limit.
class TCollectRows : public TRowSink {
 public:
  TCollectRows(const TDatabase& db, TRows& out, int maxRows)
      : db_(db), out_(out), maxRows_(maxRows) {}
  void Columns(const std::vector<TFieldDesc>& columns) override { out_.columns = columns; }
  bool Row(std::span<const TCell> cells) override {
    // Returning false tells the backend to stop. With maxRows 0 the first row already stops it, so
    // only the columns arrive.
    if (maxRows_ >= 0 && static_cast<int>(out_.rows.size()) >= maxRows_) return false;
    std::vector<Variant> row;
    row.reserve(cells.size());
    // Cells are converted here because a TCell's text is valid only until the next row.
    for (const TCell& c : cells) row.push_back(db_.CellValue(c));
    out_.rows.push_back(std::move(row));
    return true;
  }

 private:
  const TDatabase& db_;
  TRows& out_;
  int maxRows_;
};
}  // namespace

// Accepts 1 to 30 characters, each a letter or digit by std::isalnum, or '_'. For example
// "acme_01" passes, while "acme-01" and a 31-character name fail. The name is later built into a
// file path or a schema name, so nothing else may pass.
bool IsValidDatabaseName(std::string_view name) {
  if (name.empty() || name.size() > 30) return false;
  for (char c : name) {
    // The cast to unsigned char keeps std::isalnum defined for bytes above 127.
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '_') return false;
  }
  return true;
}

namespace {
// Names the database, not where the server keeps it: the text goes to the client.
std::string MissingMessage(const std::string& name) {
  return "Company database '" + name + "' does not exist on this server";
}

// Validates before building anything from the name. PostgreSQL uses the lower-cased name as the
// schema. SQLite concatenates dataLocation as it stands, so it must end with a separator: "/data/"
// and "ACME" give "/data/ACME.db".
std::unique_ptr<TDatabase> OpenCompany(const TServerConfig& config, const std::string& name,
                                       bool create) {
  if (!IsValidDatabaseName(name)) {
    throw EDatabaseFailure("Invalid company database name '" + name +
                           "': letters, digits and _ only, at most 30");
  }
  if (config.backend == TBackendKind::bkPostgreSQL) {
    try {
      return OpenPostgres(config.dataLocation, LowerCase(name), config.dbCodePage, create);
    } catch (const EDatabaseMissing&) {
      // The backend's message names the schema; this one names the database as the client gave it.
      throw EDatabaseMissing(MissingMessage(name));
    }
  }
  const std::string file = config.dataLocation + name + ".db";
  // Without create, a missing file raises EDatabaseMissing with the client message before the
  // SQLite opener is called.
  if (!create && !std::filesystem::exists(file)) throw EDatabaseMissing(MissingMessage(name));
  return OpenSqlite(file, config.dbCodePage, config.busyTimeoutMs, create);
}
}  // namespace

std::unique_ptr<TDatabase> OpenDatabase(const TServerConfig& config,
                                        const std::string& databaseName) {
  return OpenCompany(config, databaseName, false);
}

std::unique_ptr<TDatabase> CreateDatabase(const TServerConfig& config,
                                          const std::string& databaseName) {
  return OpenCompany(config, databaseName, true);
}

// Produces one TParam per Variant, in order. Empty and Null keep the default Null kind. SmallInt
// and Integer bind as integers; Double and Date bind as the double they convert to. Boolean binds
// as "Y"/"N" text, and both string kinds bind as UTF-8 text. Any other type throws, naming the
// type, before the backend sees the statement.
std::vector<TDatabase::TParam> TDatabase::ToParams(std::span<const Variant> params) const {
  std::vector<TParam> out;
  out.reserve(params.size());
  for (const Variant& v : params) {
    TParam p;
    switch (v.Type()) {
      case VarType::Empty:
      case VarType::Null:
        break;
      case VarType::SmallInt:
      case VarType::Integer:
        p.kind = TParam::Integer;
        p.integer = v.AsInteger();
        break;
      case VarType::Boolean:
        // Flags are stored as the suite's "Y"/"N" texts.
        p.kind = TParam::Text;
        p.text = v.AsBoolean() ? "Y" : "N";
        break;
      case VarType::Double:
      case VarType::Date:
        p.kind = TParam::Float;
        p.number = v.AsDouble();
        break;
      case VarType::OleStr:
        p.kind = TParam::Text;
        p.text = WideToUtf8(v.AsWideString());
        break;
      case VarType::String:
        p.kind = TParam::Text;
        p.text = AnsiToUtf8(v.AsString(), codePage_);
        break;
      default:
        throw EDatabaseFailure(std::string("A ") + VarTypeName(v.Type()) +
                               " cannot be a statement parameter");
    }
    out.push_back(std::move(p));
  }
  return out;
}

// An integer that fits in 32 bits becomes an int Variant; a wider one becomes a double, so
// 3000000000 returns 3.0e9. Text is converted from UTF-8 to the database code page.
Variant TDatabase::CellValue(const TCell& cell) const {
  switch (cell.kind) {
    case TCell::Null:
      return Variant::Null();
    case TCell::Integer:
      if (cell.integer >= INT32_MIN && cell.integer <= INT32_MAX)
        return Variant(static_cast<int>(cell.integer));
      return Variant(static_cast<double>(cell.integer));
    case TCell::Float:
      return Variant(cell.number);
    case TCell::Text:
      return Variant(Utf8ToAnsi(cell.text, codePage_));
  }
  // Reached only for a kind outside the enum; returns an empty Variant.
  return {};
}

void TDatabase::Query(std::string_view sql, std::span<const Variant> params, TRowSink& sink) {
  // The statement text is converted as well, since literals inside it are in the code page too.
  RunQuery(AnsiToUtf8(sql, codePage_), ToParams(params), sink);
}

// Rows are collected by TCollectRows during the call; maxRows -1 keeps every row.
TRows TDatabase::Query(std::string_view sql, std::span<const Variant> params, int maxRows) {
  TRows rows;
  TCollectRows sink(*this, rows, maxRows);
  Query(sql, params, sink);
  return rows;
}

std::int64_t TDatabase::Execute(std::string_view sql, std::span<const Variant> params) {
  return RunExecute(AnsiToUtf8(sql, codePage_), ToParams(params));
}

// Every row is converted before the backend starts, so an unconvertible value throws before any
// row is written.
void TDatabase::ExecuteMany(std::string_view sql, const std::vector<std::vector<Variant>>& rows) {
  std::vector<std::vector<TParam>> converted;
  converted.reserve(rows.size());
  for (const auto& r : rows) converted.push_back(ToParams(r));
  RunMany(AnsiToUtf8(sql, codePage_), converted);
}

// Upper-cases the name, drops one leading "$$", and refuses a dotted or unsafe name. The probe
// aliases the table with its own name so the condition may write NAME.col. For table "$$ledger"
// and condition "AMOUNT > 0", the probe is "SELECT 1 FROM $$LEDGER LEDGER WHERE (AMOUNT > 0)".
// ResolveTablePrefix then applies prefix_, and ProbeCondition gets the UTF-8 text and "LEDGER".
void TDatabase::CheckCondition(std::string_view table, std::string_view condition) {
  std::string name = UpperCase(table);
  if (name.starts_with("$$")) name.erase(0, 2);
  if (!IsSafeIdentifier(name) || name.find('.') != std::string::npos)
    throw EDatabaseFailure("'" + std::string(table) + "' is not a table name");
  // An empty or whitespace-only condition would leave "WHERE ()", so it is refused here with its
  // own message.
  if (Trim(std::string(condition)).empty()) throw EDatabaseFailure("the condition is empty");
  std::string sql =
      "SELECT 1 FROM $$" + name + " " + name + " WHERE (" + std::string(condition) + ")";
  ProbeCondition(AnsiToUtf8(ResolveTablePrefix(sql, prefix_), codePage_), name);
}

// Classifies by the upper-cased, trimmed part before '('. Any name containing INT becomes integer;
// REAL, FLOAT, NUMERIC, DECIMAL or anything containing DOUBLE becomes float; TEXT or CLOB becomes
// memo; everything else becomes string. Only strings take a size: "varchar(11)" gives a string of
// 11, and "NUMERIC(10,2)" a float with no size.
TFieldDesc DescribeDeclaredType(std::string name, std::string_view declared) {
  TFieldDesc d;
  d.name = std::move(name);
  std::string t = UpperCase(declared);
  auto paren = t.find('(');
  // With no '(' the npos length takes the whole text.
  std::string base = Trim(t.substr(0, paren));
  if (base.find("INT") != std::string::npos) {
    d.type = TFieldType::ftInteger;
  } else if (base == "REAL" || base == "FLOAT" || base == "DOUBLE" || base == "NUMERIC" ||
             base == "DECIMAL" || base.find("DOUBLE") != std::string::npos) {
    d.type = TFieldType::ftFloat;
  } else if (base == "TEXT" || base == "CLOB") {
    d.type = TFieldType::ftMemo;
  } else {
    d.type = TFieldType::ftString;
  }
  if (paren != std::string::npos && d.type == TFieldType::ftString) {
    std::string n;
    for (std::size_t i = paren + 1;
         i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) != 0; ++i)
      n += t[i];
    // A missing or empty digit run after '(' gives size 0.
    d.size = static_cast<std::uint32_t>(StrToIntDef(n, 0));
  }
  return d;
}

}  // namespace nv::tallyd
