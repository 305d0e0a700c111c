/*
 * Parses the user's data-rights text into table and condition pairs, checks them, and rewrites SQL
 * so each "$$TABLE" reference to a restricted table becomes a filtered subquery under the alias
 * the statement used. ParseDataRights applies a textual check, CheckDataRights has the database
 * prepare each condition, and ApplyDataRights performs the rewrite; the manager calls them in that
 * order. Text inside quotes is copied unchanged and never rewritten.
 */
#include "suite/manager/DataRights.h"

#include <cctype>

#include "suite/appserver/SqlText.h"

namespace nv::manager {

namespace {
constexpr char kFieldEnd = '\x03';

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Each field ends at the character with code 3. A last field without that terminator is kept when
// it is not empty, so "Y", "1" and "ORD X>1" each followed by code 3 give three fields.
std::vector<std::string> SplitFields(std::string_view text) {
  std::vector<std::string> fields;
  std::string current;
  for (char c : text) {
    if (c == kFieldEnd) {
      fields.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) fields.push_back(current);
  return fields;
}

// A condition stays inside its brackets: no statement end, comment or stray bracket outside
// quoted texts.
bool IsSingleCondition(std::string_view condition) {
  // quote holds the opening quote character while inside a quoted text. Nothing inside is examined
  // until the same character closes it.
  char quote = 0;
  int depth = 0;
  for (std::size_t i = 0; i < condition.size(); ++i) {
    char c = condition[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
      continue;
    }
    char next = i + 1 < condition.size() ? condition[i + 1] : '\0';
    if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';' || (c == '-' && next == '-') || (c == '/' && next == '*')) {
      return false;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth < 0) {
      return false;
    }
  }
  // An unclosed quote, an unclosed bracket or a blank condition is also rejected.
  return quote == 0 && depth == 0 && !Trim(std::string(condition)).empty();
}

TDataRight ParseEntry(const std::string& entry) {
  std::string text = Trim(entry);
  // The table name is the text up to the first blank. An entry without a blank gets an empty
  // condition, which IsSingleCondition rejects.
  std::size_t blank = text.find(' ');
  std::string table = UpperCase(text.substr(0, blank));
  std::string condition = blank == std::string::npos ? std::string() : Trim(text.substr(blank));
  // The table name must be one identifier with no dot, and the condition must pass the textual
  // check.
  if (!tallyd::IsSafeIdentifier(table) || table.find('.') != std::string::npos ||
      !IsSingleCondition(condition)) {
    throw EDataRightsError("Data-rights entry '" + text +
                           "' is not a table name followed by one condition");
  }
  return {table, condition};
}

bool IsKeyword(const std::string& word) {
  // These words can follow a table reference without being its alias. So in "FROM $$ORD WHERE ..."
  // the table name itself stays as the alias.
  static const char* const kWords[] = {"WHERE", "ON",    "INNER",   "LEFT",  "RIGHT",  "FULL",
                                       "CROSS", "JOIN",  "ORDER",   "GROUP", "UNION",  "HAVING",
                                       "LIMIT", "OUTER", "NATURAL", "USING", "EXCEPT", "INTERSECT"};
  for (const char* k : kWords) {
    if (SameText(word, k)) return true;
  }
  return false;
}

std::string WordAt(std::string_view s, std::size_t& i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
  std::size_t start = i;
  while (i < s.size() && IsNameChar(s[i])) ++i;
  return std::string(s.substr(start, i - start));
}

// The alias after a table name at `end`; moves `end` past it. The table's own name when none.
std::string TakeAlias(std::string_view s, std::size_t& end, const std::string& table) {
  std::size_t i = end;
  std::string word = WordAt(s, i);
  // "AS" followed by a name gives that name as the alias, and end moves past both words. Otherwise
  // any following non-keyword word is taken as the alias.
  if (SameText(word, "AS")) {
    std::size_t j = i;
    std::string alias = WordAt(s, j);
    if (!alias.empty()) {
      end = j;
      return alias;
    }
  }
  if (!word.empty() && !IsKeyword(word)) {
    end = i;
    return word;
  }
  return table;
}

const TDataRight* RightFor(const std::vector<TDataRight>& rights, std::string_view table) {
  for (const TDataRight& r : rights) {
    if (SameText(r.table, table)) return &r;
  }
  return nullptr;
}
}  // namespace

std::vector<TDataRight> ParseDataRights(std::string_view text) {
  std::vector<std::string> fields = SplitFields(text);
  // The flag is compared after trimming and upper-casing, so " y " also enables the rights.
  if (fields.size() < 2 || UpperCase(Trim(fields[0])) != "Y") return {};
  int count = StrToIntDef(Trim(fields[1]), 0);
  std::vector<TDataRight> rights;
  // The count limits how many entries are read. When there are fewer fields, reading stops early,
  // and blank entries are skipped rather than rejected.
  for (int i = 0; i < count && static_cast<std::size_t>(i) + 2 < fields.size(); ++i) {
    if (Trim(fields[static_cast<std::size_t>(i) + 2]).empty()) continue;
    rights.push_back(ParseEntry(fields[static_cast<std::size_t>(i) + 2]));
  }
  return rights;
}

void CheckDataRights(const std::vector<TDataRight>& rights, tallyd::TDatabase& db) {
  for (const TDataRight& r : rights) {
    try {
      // A failure from the database's own parser is raised again as EDataRightsError naming the
      // entry.
      db.CheckCondition(r.table, r.condition);
    } catch (const tallyd::EDatabaseFailure& e) {
      throw EDataRightsError("Data-rights entry '" + r.table + " " + r.condition +
                             "' is not a table name followed by one condition: " + e.Message());
    }
  }
}

std::string ApplyDataRights(std::string_view statement, const std::vector<TDataRight>& rights) {
  if (rights.empty()) return std::string(statement);
  std::string out;
  char quote = 0;
  std::size_t i = 0;
  while (i < statement.size()) {
    char c = statement[i];
    if (quote != 0 || c == '\'' || c == '"') {
      // This toggles the quote state: it enters on a quote character and leaves on the same
      // character. Everything in between is copied as it is, so "$$" inside a string literal is
      // left alone.
      quote = quote != 0 ? (c == quote ? 0 : quote) : c;
      out.push_back(c);
      ++i;
      continue;
    }
    // "$$" only starts a table reference when no name character comes before it, so "X$$ORD" is
    // left as it is.
    bool tableStart = c == '$' && i + 2 < statement.size() && statement[i + 1] == '$' &&
                      (i == 0 || !IsNameChar(statement[i - 1]));
    if (!tableStart) {
      out.push_back(c);
      ++i;
      continue;
    }
    std::size_t end = i + 2;
    while (end < statement.size() && IsNameChar(statement[end])) ++end;
    std::string table(statement.substr(i + 2, end - i - 2));
    const TDataRight* right = RightFor(rights, table);
    if (right == nullptr) {
      out.append(statement.substr(i, end - i));
      i = end;
      continue;
    }
    std::string alias = TakeAlias(statement, end, table);
    // For example, with the right (ORD, ORD.STATUS='A'), "FROM $$ORD o" becomes "FROM (SELECT *
    // FROM $$ORD ORD WHERE (ORD.STATUS='A')) o". The inner alias is the table name, so
    // TABLE.COLUMN names in the condition resolve.
    out +=
        "(SELECT * FROM $$" + table + " " + table + " WHERE (" + right->condition + ")) " + alias;
    i = end;
  }
  return out;
}

}  // namespace nv::manager
