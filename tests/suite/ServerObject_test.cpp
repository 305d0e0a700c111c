// Tallyd.Class1 against both backends: every call the report makes, with the shapes it
// relies on, on the demo company database.
#include <gtest/gtest.h>

#include "Backends.h"
#include "platform/core/CodePage.h"
#include "platform/data/DBClient.h"
#include "suite/appserver/Class1.h"
#include "suite/demo/Statement.h"

namespace nv::testing {
namespace {

// Converts a UTF-8 literal to code page 936 before wrapping it, so the test sends and compares the
// same bytes the server stores. Each Chinese character used here takes two bytes in that code
// page, which is why ten of them fill a 20-byte field exactly.
Variant A(const char* utf8) {
  return Variant(Utf8ToAnsi(utf8, 936));
}

// Runs every test once per backend, and builds a new demo company in SetUp for each test. The
// fixed counts the tests expect (6 CMSMQ rows, 16 GMPTD rows, one data right for QA01) describe
// that demo data before any test has changed it.
class ServerObject : public ::testing::TestWithParam<TBackend> {
 protected:
  void SetUp() override {
    QC_REQUIRE_BACKEND(GetParam());
    // A new TTestCompany per test, so rows one test inserts or counters it raises are not seen by
    // the next test through this object.
    company_ = std::make_unique<TTestCompany>(GetParam());
  }
  // Creates the server object and calls Connect with the five values every client sends: program,
  // user, company code, the company database name and the main table. The server log lines in the
  // TCP tests show the first two as "program QCPR31" and "user DS".
  Variant NewServer(const char* user = "DS") {
    Variant s(tallyd::CreateTallydClass1(company_->Config(), nullptr));
    s.Call("Connect", {Variant::ArrayOf({Variant("QCPR31"), Variant(user), Variant("A01"),
                                         Variant(company_->Name()), Variant("GMPTD")})});
    return s;
  }
  // Reads the print counter straight from the database through a connection of its own, not
  // through the server object. The tests then check what was stored, not what the server reports.
  int PrintCount(const char* type, const char* number) {
    auto db = company_->Open();
    tallyd::TRows r = db->Query("SELECT TD021 FROM GMPTD WHERE TD001=?1 AND TD002=?2",
                                std::vector<Variant>{Variant(type), Variant(number)});
    // at() throws if the voucher has no row, so a wrong key fails the test instead of reading past
    // the end.
    return r.rows.at(0).at(0).AsInteger();
  }
  std::unique_ptr<TTestCompany> company_;
};

// PowerData answers with an array indexed 0 to 5. Element 1 is the user's rights as one
// comma-joined string. Element 5 is a nested array: its element 0 counts the data-right entries
// that follow, and each entry is "TABLE condition".
TEST_P(ServerObject, ConnectPowerDataAndSqlType) {
  Variant s = NewServer("QA01");
  Variant rights = s.Call("PowerData");
  ASSERT_TRUE(rights.IsArray());
  EXPECT_EQ(rights.LowBound(), 0);
  EXPECT_EQ(rights.HighBound(), 5);
  EXPECT_EQ(rights[1].AsString(), "QA,N,Y,YNNYYYNN,,");
  EXPECT_EQ(rights[4].AsString(), "Y");
  ASSERT_TRUE(rights[5].IsArray());
  EXPECT_EQ(rights[5][0].AsInteger(), 1);
  EXPECT_EQ(rights[5][1].AsString(), "GMPTD GMPTD.TD001 IN ('QC01','QC02','QC03')");
  // Both backends report the same SQLType, 0.
  EXPECT_EQ(s.Call("SQLType").AsInteger(), 0);

  // A user with no rights still connects; PowerData gives the all-N string and zero data-right
  // entries, not an error.
  Variant stranger = NewServer("NOBODY");
  Variant none = stranger.Call("PowerData");
  EXPECT_EQ(none[1].AsString(), ",N,N,NNNNNNNN,,");
  EXPECT_EQ(none[5][0].AsInteger(), 0);
}

// The server object refuses every call until Connect has succeeded. Connect checks the database
// name before it opens anything.
TEST_P(ServerObject, CallsBeforeConnectAndBadDatabaseNamesAreRefused) {
  Variant s(tallyd::CreateTallydClass1(company_->Config(), nullptr));
  try {
    s.Call("RunFreeSQL", {Variant("select 1")});
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Tallyd.Class1: Connect has not been called");
  }
  try {
    // The name "../x" would reach a file path on SQLite. The rule refuses it: letters, digits and
    // underscore only, at most 30 characters.
    s.Call("Connect", {Variant::ArrayOf({Variant("QCPR31"), Variant("DS"), Variant("A01"),
                                         Variant("../x"), Variant("")})});
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(),
                 "Invalid company database name '../x': letters, digits and _ only, at most 30");
  }
}

// Formats are keyed by form class and name. GetBlobField returns 0 and leaves its out slot alone
// when the key is absent. When the key exists it returns 1 and fills the slot with [counter,
// text]. RunInsUpdSQL reports refusal as -1, not as an exception.
TEST_P(ServerObject, FormatStoreInsertReadDelete) {
  Variant s = NewServer();
  // args[1] is the by-reference slot. CallRef writes the server's value back into it, so the same
  // vector is read again after the second GetBlobField.
  std::vector<Variant> args{Variant::ArrayOf({Variant("TfrmQCPR31Fmt"), Variant("A")}), Variant()};
  EXPECT_EQ(s.CallRef("GetBlobField", args).AsInteger(), 0);

  // Insert layout: [0] false selects insert. [1] holds the text lines, which are stored joined by
  // CRLF. [2] holds the record fields, with the form class at index 3 and the format name at index
  // 4. [3] is 0.
  std::vector<Variant> save{
      Variant(false),
      Variant::ArrayOf({Variant("inherited frmQCPR31Fmt: TfrmQCPR31Fmt"), Variant("end")}),
      Variant::ArrayOf({Variant("A01"), Variant("DS"), Variant("ADMIN"), Variant("TfrmQCPR31Fmt"),
                        Variant("A"), Variant(""), Variant("SendWay=0")}),
      Variant(0)};
  EXPECT_EQ(s.CallRef("RunInsUpdSQL", save).AsInteger(), 1);
  // The second insert has the same class and name, so it is refused with -1 and nothing is
  // overwritten.
  EXPECT_EQ(s.CallRef("RunInsUpdSQL", save).AsInteger(), -1) << "the same key twice";

  EXPECT_EQ(s.CallRef("GetBlobField", args).AsInteger(), 1);
  ASSERT_TRUE(args[1].IsArray());
  // A newly inserted format starts with counter "1", sent back as a string.
  EXPECT_EQ(args[1][0].AsString(), "1");
  EXPECT_EQ(args[1][1].AsString(), "inherited frmQCPR31Fmt: TfrmQCPR31Fmt\r\nend");

  Variant list;
  std::vector<Variant> names{Variant::ArrayOf({Variant("TfrmQCPR31Fmt"), Variant("A")})};
  // RunDeleteSQL returns the number of rows removed. Deleting the same key again returns 0, not an
  // error.
  EXPECT_EQ(s.Call("RunDeleteSQL", {Variant::ArrayOf({Variant("TfrmQCPR31Fmt"), Variant("A")})})
                .AsInteger(),
            1);
  EXPECT_EQ(s.Call("RunDeleteSQL", {Variant::ArrayOf({Variant("TfrmQCPR31Fmt"), Variant("A")})})
                .AsInteger(),
            0);

  // Names longer than the declared 20 bytes are refused (ten Chinese characters fit).
  save[2][4] = A("一二三四五六七八九十");
  // A new name, so it does not clash with "A". Ten characters take 20 bytes, exactly the limit, so
  // the insert is accepted.
  EXPECT_EQ(s.CallRef("RunInsUpdSQL", save).AsInteger(), 1);
  save[2][4] = A("一二三四五六七八九十一");
  // Eleven characters take 22 bytes, over the limit, so the insert returns -1.
  EXPECT_EQ(s.CallRef("RunInsUpdSQL", save).AsInteger(), -1);
}

// Two clients share one format with counter "1". Each RunUpdFlagSQL call takes a lock only while
// the stored counter matches the one sent. A save must then carry the next counter, so only the
// first save can raise it.
TEST_P(ServerObject, OptimisticLockLetsExactlyOneOfTwoSavesWin) {
  Variant first = NewServer();
  Variant second = NewServer("QA01");
  std::vector<Variant> insert{
      Variant(false), Variant::ArrayOf({Variant("v1")}),
      Variant::ArrayOf({Variant("A01"), Variant("DS"), Variant("ADMIN"), Variant("TfrmQCPR31Fmt"),
                        Variant("Shared"), Variant(""), Variant("")}),
      Variant(0)};
  ASSERT_EQ(first.CallRef("RunInsUpdSQL", insert).AsInteger(), 1);
  // Lock layout: a flag, the counter the client read, the form class and the name.
  Variant lock =
      Variant::ArrayOf({Variant(1), Variant("1"), Variant("TfrmQCPR31Fmt"), Variant("Shared")});
  // Both read counter "1" and both take the lock while it still matches.
  ASSERT_EQ(first.Call("RunUpdFlagSQL", {lock}).AsInteger(), 1);
  ASSERT_EQ(second.Call("RunUpdFlagSQL", {lock}).AsInteger(), 1);
  // Update layout differs from insert: [0] is true, and [2] carries the new counter at index 3,
  // followed by form class and name at indexes 4 and 5.
  auto update = [](const char* text, const char* user) {
    return std::vector<Variant>{
        Variant(true), Variant::ArrayOf({Variant(text)}),
        Variant::ArrayOf({Variant("A01"), Variant(user), Variant(""), Variant("2"),
                          Variant("TfrmQCPR31Fmt"), Variant("Shared"), Variant("")}),
        Variant(0)};
  };
  auto a = update("from first", "DS");
  auto b = update("from second", "QA01");
  EXPECT_EQ(first.CallRef("RunInsUpdSQL", a).AsInteger(), 1);
  // The second save also asks for "2", but the stored counter is already "2" after the first save.
  // Raising it to the same value is refused, so the text stays "from first".
  EXPECT_EQ(second.CallRef("RunInsUpdSQL", b).AsInteger(), -1);
  std::vector<Variant> read{Variant::ArrayOf({Variant("TfrmQCPR31Fmt"), Variant("Shared")}),
                            Variant()};
  first.CallRef("GetBlobField", read);
  EXPECT_EQ(read[1][0].AsString(), "2");
  EXPECT_EQ(read[1][1].AsString(), "from first");
  // A lock on the stale counter is refused, and an update without a lock is too.
  EXPECT_EQ(second.Call("RunUpdFlagSQL", {lock}).AsInteger(), -1);
  EXPECT_EQ(second.CallRef("RunInsUpdSQL", b).AsInteger(), -1);
}

// Sets the counter in WARRANT directly, takes a lock on it and then saves with another counter.
// The table shows the rule: a save is accepted only when it sends the stored value plus one. 999
// is followed by 1, and a stored value that is no number counts as 0, so "1" follows it.
TEST_P(ServerObject, FormatCountersAreTheServersToDecide) {
  Variant s = NewServer();
  std::vector<Variant> insert{
      Variant(false), Variant::ArrayOf({Variant("v0")}),
      Variant::ArrayOf({Variant("A01"), Variant("DS"), Variant("ADMIN"), Variant("TfrmQCPR31Fmt"),
                        Variant("C"), Variant(""), Variant("")}),
      Variant(0)};
  ASSERT_EQ(s.CallRef("RunInsUpdSQL", insert).AsInteger(), 1);
  // stored is written to the database, sent goes in the save, result is the expected return value,
  // and after is the counter read back.
  struct Case {
    const char* stored;
    const char* sent;
    int result;
    const char* after;
  } cases[] = {
      {"1", "1", -1, "1"},       // not raised: it would let the next save overwrite this one
      {"1", "7", -1, "1"},       // raised by more than one
      {"1", "2", 1, "2"},        // the locked one plus one
      {"998", "999", 1, "999"},  //
      {"999", "1000", -1, "999"}, {"999", "1", 1, "1"},  // 999 is followed by 1
      {"abc", "1", 1, "1"},                              // a counter that is no number counts as 0
  };
  // Format records live in WARRANT. NT002 holds the name, NT003 the counter, and NT004 the saved
  // text ("new" after a success, still "old" after a refusal).
  auto db = company_->Open();
  for (const Case& c : cases) {
    // Resets the counter and the text before each case, so no case depends on what the one before
    // it left.
    db->Execute("UPDATE WARRANT SET NT003=?1, NT004='old' WHERE NT002='C'",
                std::vector<Variant>{Variant(c.stored)});
    Variant lock =
        Variant::ArrayOf({Variant(0), Variant(c.stored), Variant("TfrmQCPR31Fmt"), Variant("C")});
    // The lock always matches the stored value, so any refusal in the table comes from the save's
    // counter, not from the lock.
    ASSERT_EQ(s.Call("RunUpdFlagSQL", {lock}).AsInteger(), 1) << c.stored;
    std::vector<Variant> update{
        Variant(true), Variant::ArrayOf({Variant("new")}),
        Variant::ArrayOf({Variant("A01"), Variant("DS"), Variant(""), Variant(c.sent),
                          Variant("TfrmQCPR31Fmt"), Variant("C"), Variant("")}),
        Variant(0)};
    // For example, stored "999" with sent "1" returns 1 and leaves "1". Sent "1000" returns -1 and
    // the counter stays "999".
    EXPECT_EQ(s.CallRef("RunInsUpdSQL", update).AsInteger(), c.result) << c.stored << c.sent;
    tallyd::TRows r = db->Query("SELECT NT003, NT004 FROM WARRANT WHERE NT002='C'");
    EXPECT_EQ(VarToStr(r.rows.at(0).at(0)), c.after) << c.stored << c.sent;
    EXPECT_EQ(VarToStr(r.rows.at(0).at(1)), c.result > 0 ? "new" : "old") << c.stored << c.sent;
    // A refused update has used up its lock.
    EXPECT_EQ(s.CallRef("RunInsUpdSQL", update).AsInteger(), -1);
  }
}

// Every statement in the list must throw EDatabaseFailure. Afterwards the temporary folder must
// still be empty, so none of them wrote a file outside the company database.
TEST_P(ServerObject, StatementsStayInsideTheirDatabase) {
  Variant s = NewServer();
  // mkdtemp creates an empty folder with a unique name. The rmdir at the end succeeds only if
  // nothing was written into it.
  char tmpl[] = "/tmp/qc-outside-XXXXXX";
  std::string outside = ::mkdtemp(tmpl);
  std::vector<std::string> refused = {"SELECT 1; DELETE FROM $$GMPTD",
                                      "DELETE FROM $$GMPTD WHERE 1=0; DELETE FROM $$GMPTD"};
  // Each backend has its own ways to reach files, other databases, extensions or settings, so the
  // list grows per backend.
  if (GetParam() == TBackend::SQLite) {
    refused.push_back("ATTACH DATABASE '" + outside + "/a.db' AS a");
    refused.push_back("VACUUM INTO '" + outside + "/v.db'");
    refused.push_back("PRAGMA journal_mode=DELETE");
    refused.push_back("SELECT load_extension('" + outside + "/x.so')");
  } else {
    refused.push_back("COPY (SELECT 1) TO '" + outside + "/c.txt'");
    refused.push_back("SELECT pg_read_file('/etc/hostname')");
  }
  for (const std::string& sql : refused)
    EXPECT_THROW(s.Call("RunFreeSQL", {Variant(sql)}), tallyd::EDatabaseFailure) << sql;
  // A second statement after the first is refused with the shared message constant.
  try {
    s.Call("RunFreeSQL", {Variant("SELECT 1; DELETE FROM $$GMPTD")});
  } catch (const tallyd::EDatabaseFailure& e) {
    EXPECT_STREQ(e.what(), tallyd::kTrailingStatementError);
  }
  // For a SELECT, RunFreeSQL returns the number of rows. A trailing semicolon followed only by
  // spaces still counts as one statement.
  EXPECT_EQ(s.Call("RunFreeSQL", {Variant("SELECT * FROM $$CMSMQ; ")}).AsInteger(), 6)
      << "a closing semicolon is no second statement";
  EXPECT_EQ(s.Call("RunFreeSQL", {Variant("SELECT * FROM $$GMPTD")}).AsInteger(), 16);
  EXPECT_EQ(std::system(("rmdir '" + outside + "'").c_str()), 0) << "no file was created";
}

// An ADMMP data right whose condition tries to close its brackets and join a UNION is replaced by
// "1=0", which lets no row through. The user's well-formed GMPTD right is kept. The count becomes
// 2, and the replaced entry is listed first.
TEST_P(ServerObject, DataRightsThatAreNotOneConditionLetNothingThrough) {
  auto db = company_->Open();
  // The condition text mixes quotes, a bracketed name, closing parentheses and a comment marker.
  db->Execute(
      "INSERT INTO ADMMP (MP001,MP002,MP003) VALUES ('QA01','ADMMB',"
      "'EXISTS (SELECT 1 AS [a'']))) ADMMB UNION SELECT MR001 FROM ADMMR --'')')");
  Variant rights = NewServer("QA01").Call("PowerData");
  ASSERT_EQ(rights[5][0].AsInteger(), 2);
  EXPECT_EQ(rights[5][1].AsString(), "ADMMB 1=0");
  EXPECT_EQ(rights[5][2].AsString(), "GMPTD GMPTD.TD001 IN ('QC01','QC02','QC03')");
}

// The role check happens when the connection is opened, before any statement runs.
TEST_P(ServerObject, StatementsNeverRunAsASuperuser) {
  if (GetParam() != TBackend::PostgreSQL) GTEST_SKIP() << "a PostgreSQL role";
  try {
    tallyd::OpenPostgres(PgConnInfo() + " user=postgres", "public", 936);
    FAIL();
  } catch (const tallyd::EDatabaseFailure& e) {
    EXPECT_STREQ(e.what(),
                 "PostgreSQL role 'postgres' has superuser or server-file rights; the server runs "
                 "statements only as a role without them");
  }
}

// InsertConTable takes name, creator, date, program, field list, values and a replace flag. It
// returns "" on success, or a message in code page 936. A duplicate name is refused unless replace
// is true. A name of 21 characters is over the limit of 20.
TEST_P(ServerObject, SchemesThroughTheCallsAndProviderPvdConSave) {
  Variant s = NewServer();
  auto scheme = [](const char* name, const char* values, bool replace) {
    return Variant::ArrayOf({Variant(name), Variant("DS"), Variant("20240320"), Variant("QCPR31"),
                             Variant("edtTD001.text;"), Variant(values), Variant(replace)});
  };
  EXPECT_EQ(s.Call("InsertConTable", {scheme("Monthly", "QC01\r\n", false)}).AsString(), "");
  EXPECT_EQ(s.Call("InsertConTable", {scheme("Monthly", "QC02\r\n", false)}).AsString(),
            Utf8ToAnsi("此方案名称已经存在！", 936));
  EXPECT_EQ(s.Call("InsertConTable", {scheme("Monthly", "QC02\r\n", true)}).AsString(), "");
  EXPECT_EQ(s.Call("InsertConTable", {scheme("Aweekly", "QC03\r\n", false)}).AsString(), "");
  EXPECT_EQ(s.Call("InsertConTable", {scheme("123456789012345678901", "", false)}).AsString(),
            Utf8ToAnsi("方案名长度不可大于20!", 936));

  // LoadTable returns "" here too.
  EXPECT_EQ(s.Call("LoadTable", {Variant::ArrayOf({Variant("DS"), Variant("QCPR31")})}).AsString(),
            "");
  // Reads the stored schemes through the pvdConSave provider with a client data set, using the
  // same server object the calls above changed.
  TSocketConnection connection;
  connection.SetAppServer(s);
  TClientDataSet ds;
  ds.SetRemoteServer(&connection);
  ds.SetProviderName("pvdConSave");
  // The index sorts by name, creator and program, so "Aweekly" comes before "Monthly" and is the
  // first record after Open.
  ds.IndexDefs()->Add("Index1", "NCONDITION;CREATOR;PROGRAMME");
  ds.SetIndexName("Index1");
  ds.Open();
  ASSERT_EQ(ds.RecordCount(), 2);
  EXPECT_EQ(ds.FieldByName("NCONDITION").AsString(), "Aweekly");
  ASSERT_TRUE(ds.Locate("NCONDITION;CREATOR;PROGRAMME",
                        Variant::ArrayOf({Variant("Monthly"), Variant("DS"), Variant("QCPR31")})));
  // The replace call overwrote the values, so the scheme now holds "QC02" rather than "QC01".
  EXPECT_EQ(ds.FieldByName("VCONDITION").AsString(), "QC02\r\n");
  EXPECT_EQ(ds.FieldByName("CREATE_DATE").AsString(), "20240320");

  Variant oldKey = Variant::ArrayOf({Variant("Monthly"), Variant("DS"), Variant("QCPR31")});
  // Renaming onto a name that already exists gives the same message as a duplicate insert. A
  // rename to a free name returns "".
  EXPECT_EQ(
      s.Call("ChangeConName",
             {oldKey, Variant::ArrayOf({Variant("Aweekly"), Variant("DS"), Variant("QCPR31")})})
          .AsString(),
      Utf8ToAnsi("此方案名称已经存在！", 936));
  EXPECT_EQ(
      s.Call("ChangeConName",
             {oldKey, Variant::ArrayOf({Variant("Quarterly"), Variant("DS"), Variant("QCPR31")})})
          .AsString(),
      "");
  EXPECT_EQ(s.Call("DeleteConTable",
                   {Variant::ArrayOf({Variant("Quarterly"), Variant("DS"), Variant("QCPR31")})})
                .AsString(),
            "");
  // The scheme was already deleted, so the second delete returns a non-empty message instead of
  // "".
  EXPECT_NE(s.Call("DeleteConTable",
                   {Variant::ArrayOf({Variant("Quarterly"), Variant("DS"), Variant("QCPR31")})})
                .AsString(),
            "");
  // Reopening fetches the rows again, leaving only "Aweekly".
  ds.Close();
  ds.Open();
  EXPECT_EQ(ds.RecordCount(), 1);
}

// Provider1 runs whatever statement the client sends through DataRequest. The demo statement has
// two branches and is given the type filter. The fields checked include names like MQ002B,
// CMSMV002, AAMF001 and BBMF002, alongside the plain columns.
TEST_P(ServerObject, Provider1RunsTheTwoBranchStatementAsSent) {
  Variant s = NewServer();
  TSocketConnection connection;
  connection.SetAppServer(s);
  TwwClientDataSet ds;
  ds.SetRemoteServer(&connection);
  ds.SetProviderName("Provider1");
  ds.DataRequest(Variant(demo::LineClearanceStatement(" AND (TD001 IN ('QC01','QC02'))")));
  ds.Open();
  ASSERT_EQ(ds.RecordCount(), 14);
  ASSERT_EQ(ds.FieldCount(), 43);
  const char* names[] = {"TD001", "TD002", "TD003", "TD004",    "MQ002",   "MQ002B",
                         "TA006", "TA021", "MD002", "CMSMV002", "AAMF001", "BBMF002"};
  // FindField returns nullptr for a missing field, so each name must appear in the result set.
  for (const char* n : names) EXPECT_NE(ds.FindField(n), nullptr) << n;
  // Sorted over both branches by type and number.
  EXPECT_EQ(ds.FieldByName("TD001").AsString(), "QC01");
  EXPECT_EQ(ds.FieldByName("TD002").AsString(), "20240301001");
  EXPECT_EQ(ds.FieldByName("MQ002").AsString(), Utf8ToAnsi("工单清场单", 936));
  EXPECT_EQ(ds.FieldByName("MQ002B").AsString(), Utf8ToAnsi("厂内工单", 936));
  EXPECT_EQ(ds.FieldByName("TA034").AsString(), Utf8ToAnsi("阿莫西林胶囊", 936));
  EXPECT_EQ(ds.FieldByName("MD002").AsString(), Utf8ToAnsi("固体制剂一车间", 936));
  EXPECT_EQ(ds.FieldByName("CMSMV002").AsString(), Utf8ToAnsi("王丽", 936));
  EXPECT_EQ(ds.FieldByName("AAMF002").AsString(), Utf8ToAnsi("系统管理员", 936));
  EXPECT_EQ(ds.FieldByName("TA015").AsFloat(), 120000);
  // The field size matches the 11-character voucher number.
  EXPECT_EQ(ds.FieldByName("TD002").Size(), 11);
  // A routing-operation record takes its work centre from the operation (column 18).
  ASSERT_TRUE(
      ds.Locate("TD001;TD002", Variant::ArrayOf({Variant("QC02"), Variant("20240305001")})));
  EXPECT_EQ(ds.FieldByName("TD004").AsString(), "2");
  EXPECT_EQ(ds.FieldByName("TA021").AsString(), "WC03");
  EXPECT_EQ(ds.FieldByName("MD002").AsString(), Utf8ToAnsi("包装车间", 936));

  ds.Close();
  // A catalog query in syscolumns/sysobjects form is answered on both backends. It gives 20 for
  // WARRANT.NT002, the byte limit the format test checks.
  ds.DataRequest(
      Variant("select col.length from syscolumns col inner join sysobjects obj on obj.id=col.id "
              "where obj.name = 'WARRANT' AND col.name ='NT002'"));
  ds.Open();
  EXPECT_EQ(ds.Fields(0).AsInteger(), 20);

  // An unknown provider name fails at Open with the provider named in the message.
  TClientDataSet unknown;
  unknown.SetRemoteServer(&connection);
  unknown.SetProviderName("pvdNone");
  try {
    unknown.Open();
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Provider 'pvdNone' not found");
  }
}

// RunFreeSQL returns the row count for a SELECT and the number of changed rows for an INSERT or
// UPDATE. The demo company has 8 QC01 vouchers.
TEST_P(ServerObject, RunFreeSqlCountsRowsOrChanges) {
  Variant s = NewServer();
  EXPECT_EQ(s.Call("RunFreeSQL", {Variant("SELECT * FROM $$ADMMQ WHERE MQ002='QC02'")}).AsInteger(),
            1);
  EXPECT_EQ(s.Call("RunFreeSQL", {Variant("SELECT * FROM $$ADMMQ WHERE MQ002='QC01'")}).AsInteger(),
            0);
  std::string log =
      "INSERT INTO $$ADMTA "
      "(COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG,TA001,TA002,TA003,TA004,TA005,TA006) "
      "VALUES('A01','DS','ADMIN','20240320','1','QCPR31','Email','N','Create Outlook "
      "error!','10:11:12','20240320')";
  EXPECT_EQ(s.Call("RunFreeSQL", {Variant(log)}).AsInteger(), 1);
  EXPECT_EQ(s.Call("RunFreeSQL", {Variant("SELECT * FROM $$ADMTA")}).AsInteger(), 1);
  EXPECT_EQ(s.Call("RunFreeSQL", {Variant("UPDATE $$GMPTD SET TD019='x' WHERE TD001='QC01'")})
                .AsInteger(),
            8);
  try {
    // The error text differs between backends in case, so only the lower-cased table name is
    // looked for.
    s.Call("RunFreeSQL", {Variant("SELECT * FROM $$NOSUCH")});
    FAIL();
  } catch (const tallyd::EDatabaseFailure& e) {
    EXPECT_NE(LowerCase(e.what()).find("nosuch"), std::string::npos) << e.what();
  }
}

// UpdatePrintCount raises the named column by one for the rows the condition selects, and returns
// the number of conditions applied. Table and column must be bare names, and the condition must be
// one non-empty condition that reads only GMPTD. The final check shows none of the refused cases
// raised anything.
TEST_P(ServerObject, UpdatePrintCountIncrementsOnceAndRefusesBadNames) {
  Variant s = NewServer();
  int before = PrintCount("QC01", "20240301001");
  // Argument layout: table, counter column, then the condition as a plain string.
  std::vector<Variant> args{Variant::ArrayOf(
      {Variant("$$GMPTD"), Variant("TD021"), Variant("TD001='QC01' and TD002='20240301001'")})};
  EXPECT_EQ(s.CallRef("UpdatePrintCount", args).AsInteger(), 1);
  EXPECT_EQ(PrintCount("QC01", "20240301001"), before + 1);
  struct Case {
    const char* table;
    const char* field;
    const char* condition;
    const char* message;
  } cases[] = {
      {"$$GMPTD; DROP TABLE GMPTD", "TD021", "1=1",
       "UpdatePrintCount: '$$GMPTD; DROP TABLE GMPTD' is not a table name"},
      {"$$GMPTD", "TD021=0,TD019", "1=1", "UpdatePrintCount: 'TD021=0,TD019' is not a column name"},
      {"$$GMPTD", "TD021", "  ", "UpdatePrintCount: the condition is empty"},
      {"$$GMPTD", "TD021", "TD001 IN (SELECT MR001 FROM $$ADMMR)",
       "UpdatePrintCount: the condition is not one condition on GMPTD: it reads ADMMR"},
      {"$$GMPTD", "TD021", "TD001='QC01'); DELETE FROM GMPTD WHERE (1=1",
       "UpdatePrintCount: the condition is not one condition on GMPTD: One statement per call: "
       "the text goes on after the end of its first statement"},
  };
  // ADD_FAILURE, not FAIL, so one case that does not throw does not stop the remaining cases.
  for (const Case& c : cases) {
    try {
      s.Call("UpdatePrintCount",
             {Variant::ArrayOf({Variant(c.table), Variant(c.field), Variant(c.condition)})});
      ADD_FAILURE() << c.message;
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_EQ(PrintCount("QC01", "20240301001"), before + 1);
}

// A print sends the conditions of all its vouchers at once: each raise happens once per
// condition (a record named twice rises twice), and a batch with a refused condition raises
// nothing.
TEST_P(ServerObject, UpdatePrintCountRaisesABatchOfConditionsTogether) {
  Variant s = NewServer();
  const int first = PrintCount("QC01", "20240301001");
  const int second = PrintCount("QC01", "20240302001");
  // Same layout as the single call, but the third element is an array of conditions.
  const auto batch = [](std::vector<Variant> conditions) {
    return std::vector<Variant>{Variant::ArrayOf(
        {Variant("$$GMPTD"), Variant("TD021"), Variant::ArrayOf(std::move(conditions))})};
  };
  const Variant one("TD001='QC01' and TD002='20240301001'");
  const Variant two("TD001='QC01' and TD002='20240302001'");
  // Three conditions return 3. The first voucher is named twice, so its counter rises by 2.
  EXPECT_EQ(s.Call("UpdatePrintCount", batch({one, two, one})).AsInteger(), 3);
  EXPECT_EQ(PrintCount("QC01", "20240301001"), first + 2);
  EXPECT_EQ(PrintCount("QC01", "20240302001"), second + 1);
  // The refused condition is in the middle of the batch, yet the counts stay unchanged, so the
  // first condition was not applied either.
  try {
    s.Call("UpdatePrintCount", batch({one, Variant("TD001 IN (SELECT MR001 FROM $$ADMMR)"), two}));
    ADD_FAILURE() << "a batch with a refused condition";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(),
                 "UpdatePrintCount: the condition is not one condition on GMPTD: it reads ADMMR");
  }
  EXPECT_EQ(PrintCount("QC01", "20240301001"), first + 2);
  EXPECT_EQ(PrintCount("QC01", "20240302001"), second + 1);
  // An empty batch returns 0 and is not an error.
  EXPECT_EQ(s.Call("UpdatePrintCount", batch({})).AsInteger(), 0);
}

// GetQMData takes a FormSet of forms and answers [count, form, ...], listing only forms that have
// sign-off history. GetWebserviceQMData returns the same data as one XML string.
TEST_P(ServerObject, SignOffAnswersInBothExchanges) {
  Variant s = NewServer();
  std::string request =
      "<FormSet>  <Form wfProgramID=''  wfFormType='QC02'  wfSheetNo ='20240301001'  "
      "wfParameter3=''  wfParameter4='' /> \r\n"
      "  <Form wfProgramID=''  wfFormType='QC01'  wfSheetNo ='20240301001'  wfParameter3=''  "
      "wfParameter4='' /> \r\n</FormSet> ";
  std::vector<Variant> args{Variant(request)};
  Variant answer = s.CallRef("GetQMData", args);
  ASSERT_TRUE(answer.IsArray());
  ASSERT_EQ(answer[0].AsInteger(), 1) << "only QC02 has sign-off history";
  const Variant& form = answer[1];
  EXPECT_EQ(form[1].AsString(), "QC02");
  EXPECT_EQ(form[2].AsString(), "20240301001");
  // The history table is two-dimensional: the first dimension runs 0 to 12 and the second 0 to 1.
  // At(5, 0) holds a timestamp, and At(10, 1) and At(12, 1) hold text.
  const Variant& table = form[5];
  ASSERT_EQ(table.DimCount(), 2);
  EXPECT_EQ(table.HighBound(1), 12);
  EXPECT_EQ(table.HighBound(2), 1);
  EXPECT_EQ(table.At(10, 1).AsString(), Utf8ToAnsi("张敏", 936));
  EXPECT_EQ(table.At(12, 1).AsString(), Utf8ToAnsi("QA主管", 936));
  EXPECT_EQ(table.At(5, 0).AsString(), "2024-03-01 08:35:12");

  std::vector<Variant> ws{Variant(request), Variant("QCPR31")};
  std::string xml = s.CallRef("GetWebserviceQMData", ws).AsString();
  // rfind(prefix, 0) == 0 checks that the XML starts with the prefix, with the attributes
  // normalised.
  EXPECT_EQ(xml.rfind("<FormSet><Form wfFormType='QC02' wfSheetNo='20240301001'>", 0), 0u) << xml;
  EXPECT_NE(xml.find(Utf8ToAnsi("||已核准</Form></FormSet>", 936)), std::string::npos) << xml;
}

// Runs every ServerObject test on SQLite and on PostgreSQL. BackendName gives each instance its
// name.
INSTANTIATE_TEST_SUITE_P(Backends, ServerObject,
                         ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL), BackendName);

}  // namespace
// Checks the name rules without a demo company. The data location does not exist, so the expected
// message can only come from the name check.
TEST(CompanyDatabase, NamesThatWouldReachAStatementAreRefused) {
  tallyd::TServerConfig config;
  config.dataLocation = "/nonexistent/";
  try {
    tallyd::OpenDatabase(config, "DEMO;DROP");
    FAIL();
  } catch (const tallyd::EDatabaseFailure& e) {
    EXPECT_STREQ(
        e.what(),
        "Invalid company database name 'DEMO;DROP': letters, digits and _ only, at most 30");
  }
  try {
    // The schema name is checked before any connection is used, with its own message that has no
    // length rule.
    tallyd::OpenPostgres("host=127.0.0.1", "public; DROP SCHEMA demo", 936);
    FAIL();
  } catch (const tallyd::EDatabaseFailure& e) {
    EXPECT_STREQ(e.what(),
                 "Invalid schema name 'public; DROP SCHEMA demo': letters, digits and _ only");
  }
}

}  // namespace nv::testing
