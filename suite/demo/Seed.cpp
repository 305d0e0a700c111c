// Seed data of the demo company: a pharmaceutical plant with three line-clearance document
// types, manufacturing orders and routing operations, operators, users, notes and sign-in
// lines, records of both kinds in every audit and print status, and some sign-off history.
#include <cstdio>

#include "platform/core/CodePage.h"
#include "suite/demo/Schema.h"

namespace nv::demo {

namespace {
using Row = std::vector<Variant>;

// Binds the seeding helpers to one database and turns UTF-8 literals into texts in that database's
// code page. It holds only a reference, so the database must outlive it.
class TSeeder {
 public:
  explicit TSeeder(tallyd::TDatabase& db) : db_(db) {}

  // A UTF-8 literal as a text in the database code page.
  Variant T(const char* utf8) const { return Variant(Utf8ToAnsi(utf8, db_.CodePage())); }

  // Builds one parameterized INSERT with a placeholder per listed column and hands every row to a
  // single ExecuteMany call. Each row must carry its cells in the column list's order. For
  // example, "CN001,CN002" gives "?,?".
  void Insert(const char* table, const char* columns, std::vector<Row> rows) {
    std::string marks;
    int n = 1;
    // The count starts at 1 because k commas separate k+1 names.
    for (const char* c = columns; *c != '\0'; ++c) n += *c == ',' ? 1 : 0;
    for (int i = 0; i < n; ++i) marks += i == 0 ? "?" : ",?";
    db_.ExecuteMany(
        std::string("INSERT INTO ") + table + " (" + columns + ") VALUES (" + marks + ")", rows);
  }

  // Texts given as UTF-8 literals, converted cell by cell.
  std::vector<Row> Texts(std::initializer_list<std::initializer_list<const char*>> rows) const {
    // Every cell becomes text through T. Rows that need numbers, like those for ADMCN and ADMPH,
    // are built by hand with Variant instead.
    std::vector<Row> out;
    for (const auto& r : rows) {
      Row row;
      for (const char* cell : r) row.push_back(T(cell));
      out.push_back(std::move(row));
    }
    return out;
  }

  // A reference to the database; the seeder does not own it.
  tallyd::TDatabase& db_;
};

// The five audit columns that Cols puts in front of a column list. Audit fills them in this same
// order.
const char* kAudit = "COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG";

// Gives the audit cells: company A01, creator DS, group ADMIN, the given date as text, and flag 1.
Row Audit(const TSeeder& s, const char* date) {
  return {s.T("A01"), s.T("DS"), s.T("ADMIN"), s.T(date), Variant(1)};
}

// Puts audit cells dated 20240301 in front of each row so that the rows line up with a Cols(...)
// list. For example, the six CMSML cells become eleven.
std::vector<Row> WithAudit(const TSeeder& s, std::vector<Row> rows) {
  for (Row& r : rows) {
    Row a = Audit(s, "20240301");
    r.insert(r.begin(), a.begin(), a.end());
  }
  return rows;
}

// Prefixes the audit columns to a column list. Use it together with WithAudit or Audit, so that
// names and cells stay in step.
std::string Cols(const char* rest) {
  return std::string(kAudit) + "," + rest;
}

// Masters go in with audit columns through Cols and WithAudit. The parameter, counter, phrase and
// file tables (ADMSP, ADMCN, ADMPH, ADMFL) are inserted without them.
void SeedMasters(TSeeder& s) {
  s.Insert("CMSML", Cols("ML001,ML002,ML003,ML004,ML005,ML006").c_str(),
           WithAudit(s, s.Texts({{"A01", "江南制药股份有限公司", "江苏省苏州市工业园区星湖街218号",
                                  "0512-62880001", "0512-62880002",
                                  "Jiangnan Pharmaceutical Co., Ltd."}})));
  // Document types: line-clearance types (kind Y2) and manufacturing-order types (kind 51).
  s.Insert(
      "CMSMQ",
      Cols("MQ001,MQ002,MQ003,MQ004,MQ005,MQ006,MQ007,MQ008,MQ009,MQ010,MQ011,MQ012,MQ013").c_str(),
      WithAudit(
          s, s.Texts({
                 {"QC01", "工单清场单", "Y2", "N01", "Y", "S01", "Y", "N", "N", "", "Y",
                  "清场记录单", "Y"},
                 {"QC02", "工艺清场单", "Y2", "N02", "Y", "QUORUM", "Y", "N", "Y", "", "Y",
                  "工艺清场单", "Y"},
                 {"QC03", "换批清场单", "Y2", "", "Y", "S02", "Y", "Y", "Y", "", "N", "换批清场单",
                  "N"},
                 {"QC09", "批量清场单", "Y2", "N01", "Y", "S01", "Y", "N", "N", "", "Y",
                  "清场记录单", "Y"},
                 {"5101", "厂内工单", "51", "", "N", "", "N", "N", "N", "", "Y", "生产工单", "Y"},
                 {"5102", "返工工单", "51", "", "N", "", "N", "N", "N", "", "Y", "返工工单", "Y"},
             })));
  // Routing operations 0010 to 0060, each with its work centre code from CMSMD.
  s.Insert("CMSMW", Cols("MW001,MW002,MW003").c_str(),
           WithAudit(s, s.Texts({{"0010", "称量配料", "WC01"},
                                 {"0020", "湿法制粒", "WC01"},
                                 {"0030", "压片", "WC01"},
                                 {"0040", "薄膜包衣", "WC02"},
                                 {"0050", "铝塑内包装", "WC03"},
                                 {"0060", "外包装", "WC03"}})));
  // Work centres WC01 to WC03. The codes in the last column are operators in CMSMV.
  s.Insert("CMSMD", Cols("MD001,MD002,MD003").c_str(),
           WithAudit(s, s.Texts({{"WC01", "固体制剂一车间", "E001"},
                                 {"WC02", "固体制剂二车间", "E002"},
                                 {"WC03", "包装车间", "E004"}})));
  // Operators E001 to E005, whom the records name as clearers in TD009.
  s.Insert("CMSMV", Cols("MV001,MV002,MV004").c_str(),
           WithAudit(s, s.Texts({{"E001", "王丽", "PROD"},
                                 {"E002", "陈军", "PROD"},
                                 {"E003", "李明", "PROD"},
                                 {"E004", "赵芳", "PACK"},
                                 {"E005", "刘强", "QA"}})));
  // The users DS, QA01, PD01 and EN01. They appear as record creators and auditors and in the
  // rights tables.
  s.Insert("ADMMF", Cols("MF001,MF002,MF004,MF005").c_str(),
           WithAudit(s, s.Texts({{"DS", "系统管理员", "ADMIN", "CHS"},
                                 {"QA01", "张敏", "QA", "CHS"},
                                 {"PD01", "周涛", "PROD", "CHT"},
                                 {"EN01", "Anna Berg", "QA", "ENG"}})));
  s.Insert(
      "CMSMT",
      Cols("MT001,MT002,MT003,MT004,MT005,MT006,MT007,MT008,MT009,MT010,MT011,MT012,MT013,MT014")
          .c_str(),
      WithAudit(s, s.Texts({{"QCPR31", "N01", "Y", "N", "Y", "清场记录单", "", "S01", "Y", "N", "",
                             "", "", ""}})));
  // Note and signature texts keyed by N01, N02, S01, S02 and QUORUM, the codes that the document
  // types in CMSMQ name.
  s.Insert("CMSMS", Cols("MS001,MS002,MS003,MS004,MS005,MS006").c_str(),
           WithAudit(s, s.Texts({
                            {"1", "N01", "1. 清场范围: 生产区域内所有设备、容器、工具及地面。",
                             "2. 清场后应无上批物料、标签、记录遗留。",
                             "3. 本记录一式两份, 一份随批记录, 一份由车间留存。", "工单清场备注"},
                            {"1", "N02", "1. 按工艺规程逐道工序清场。", "2. 清洁剂残留须经QA确认。",
                             "", "工艺清场备注"},
                            {"2", "S01", "清场人:__________", "复核人:__________",
                             "QA检查员:__________", "清场签名"},
                            {"2", "S02", "操作人:__________  日期:________",
                             "班组长:__________  日期:________", "QA:__________  日期:________",
                             "换批签名"},
                            {"2", "QUORUM", "", "", "", "电子签核"},
                        })));
  s.Insert("ADMMB", Cols("MB001,MB002,MB003,MB004,MB005,MB006,MB007,MB008,MB009").c_str(),
           WithAudit(s, s.Texts({{"QCPR31", "清场记录凭证打印", "QCP", "R", "5.0", "Y", "12310000",
                                  "", "Line-Clearance Record Voucher"}})));
  // Both format classes get the same three rows, so ADMRL ends up with six rows in two inserts.
  for (const char* formatClass : {"TfrmQCPR31Fmt", "TfrmVRFormat"}) {
    s.Insert("ADMRL", Cols("RL001,RL002,RL003,RL004,RL005,RL006,RL007,RL008,RL009").c_str(),
             WithAudit(s, s.Texts({
                              {formatClass, "0", "CMSMQ", "RT0.MQ001=GMPTD.TD001", "0", "MQ002",
                               "单别名称", "单别名称", "0"},
                              {formatClass, "0", "CMSMQ", "RT0.MQ001=GMPTD.TD001", "1", "MQ001",
                               "单别条码", "单别条码", "1"},
                              {formatClass, "1", "MOCTA",
                               "RT1.TA001=GMPTD.TD005 AND RT1.TA002=GMPTD.TD006", "0", "TA006",
                               "工单品号", "工单品号", "0"},
                          })));
  }
  s.Insert("ADMMQ", Cols("MQ001,MQ002,MQ003").c_str(),
           WithAudit(s, s.Texts({{"QCPR31", "QC02", "工艺清场电子签核"}})));
  s.Insert("QMSMC", Cols("MC001,MC002,MC003").c_str(),
           WithAudit(s, s.Texts({{"QCPR31", "QC02", "http://127.0.0.1/quorum/service"}})));
  s.Insert("ADMSP", "SP001,SP002,SP003,SP004",
           s.Texts({{"A01", "Sys001", "1", "日期格式"},
                    {"A01", "Sys002", "/", "日期分隔符"},
                    {"A01", "Sys026", "1", "民国年显示"},
                    {"A01", "Sys042", "Y", "传真及电子邮件"},
                    {"A01", "Sys060", "Y", "电子签核"},
                    {"A01", "Sys174", "N", "签核Web服务"},
                    {"A01", "NVT002", "江南制药", "公司简称"}}));
  // Mixes text and integer cells, so the rows are built directly rather than through Texts.
  s.Insert("ADMCN", "CN001,CN002", {{s.T("GMPTD"), Variant(100)}, {s.T("MOCTA"), Variant(20)}});
  s.Insert("ADMPH", "PH001,PH002,PH003",
           {{s.T("DS"), Variant(1), s.T("清场合格, 准予生产下一批。")},
            {s.T("DS"), Variant(2), s.T("清场不合格, 重新清场。")},
            {s.T("QA01"), Variant(1), s.T("已复核, 符合GMP要求。")}});
  s.Insert("ADMFL", "FL001,FL002,FL003,FL004",
           {{s.T("qcpr31s.dll"), s.T("20240301120000"), s.T("S_PKG\\qcpr31s.dll"), Variant(1)}});
}

void SeedRights(TSeeder& s) {
  // Function rights: 2 design, 3 delete formats, 6 print and preview, 7 and 8 the two flags.
  s.Insert("ADMMR", "MR001,MR002,MR003,MR004,MR005,MR006,MR007,MR008,MR009,MR010",
           s.Texts({{"DS", "QCPR31", "YYYYYYYY", "", "N", "ALL", "", "", "", ""},
                    {"QA01", "QCPR31", "YNNYYYNN", "", "Y", "QA", "", "", "", ""},
                    {"PD01", "QCPR31", "YNNYYYNN", "TD017<>'V'", "N", "PROD", "", "", "", ""},
                    {"EN01", "QCPR31", "YYYYYYYN", "", "N", "ALL", "", "", "", ""}}));
  // Gives QA01 a condition on GMPTD that names only the types QC01, QC02 and QC03.
  s.Insert("ADMMP", "MP001,MP002,MP003",
           s.Texts({{"QA01", "GMPTD", "GMPTD.TD001 IN ('QC01','QC02','QC03')"}}));
}

// One manufacturing order. SeedOrders writes its fields to MOCTA, and the records copy product,
// name, pack size, lot and note from it.
struct TOrder {
  const char* type;
  const char* number;
  const char* date;
  const char* product;
  const char* name;
  const char* packSize;
  const char* lot;
  const char* lotNote;
  double quantity;
  const char* centre;
};

// The six orders. TRecord's order and nextOrder index into this array, and GenerateRecords cycles
// through it as models.
const TOrder kOrders[] = {
    {"5101", "20240301001", "20240301", "P-1001", "阿莫西林胶囊", "0.25g×24粒/盒", "240301A",
     "首批验证批", 120000, "WC01"},
    {"5101", "20240302001", "20240302", "P-1002", "布洛芬缓释片", "0.3g×20片/盒", "240302B",
     "常规生产", 200000, "WC01"},
    {"5101", "20240305001", "20240305", "P-1003", "维生素C片", "0.1g×100片/瓶", "240305C",
     "常规生产", 500000, "WC02"},
    {"5101", "20240308001", "20240308", "P-1004", "盐酸二甲双胍片", "0.5g×48片/盒", "240308D",
     "出口批", 150000, "WC02"},
    {"5102", "20240311001", "20240311", "P-1002", "布洛芬缓释片", "0.3g×20片/盒", "240302B-R",
     "返工: 包衣色差", 20000, "WC02"},
    {"5101", "20240312001", "20240312", "P-1005", "复方甘草片", "100片/瓶", "240312E", "常规生产",
     300000, "WC03"},
};

// Each order becomes a MOCTA row (audit cells dated with the order's date, then ten values in the
// column list's order). Each order also gets six SFCTA operations, so the seed holds 6 orders and
// 36 operations.
void SeedOrders(TSeeder& s) {
  std::vector<Row> orders;
  std::vector<Row> operations;
  const char* ops[][2] = {{"0010", "WC01"}, {"0020", "WC01"}, {"0030", "WC01"},
                          {"0040", "WC02"}, {"0050", "WC03"}, {"0060", "WC03"}};
  for (const TOrder& o : kOrders) {
    Row r = Audit(s, o.date);
    Row v = {s.T(o.type),   s.T(o.number), s.T(o.date),     s.T(o.product), Variant(o.quantity),
             s.T(o.centre), s.T(o.name),   s.T(o.packSize), s.T(o.lot),     s.T(o.lotNote)};
    r.insert(r.end(), v.begin(), v.end());
    orders.push_back(std::move(r));
    int seq = 0;
    for (const auto& op : ops) {
      char number[8];
      // Sequence numbers run from 10 to 60, formatted as "0010" to "0060". They match the process
      // codes in ops position by position.
      std::snprintf(number, sizeof number, "%04d", (++seq) * 10);
      Row q = Audit(s, o.date);
      // The key cells are type, order number, sequence and process. A routing record finds its
      // operation by exactly these four values: TD005, TD006, TD023 and TD007 in the statement's
      // second branch.
      Row w = {s.T(o.type), s.T(o.number), s.T(number), s.T(op[0]), s.T(op[1]), s.T("")};
      q.insert(q.end(), w.begin(), w.end());
      operations.push_back(std::move(q));
    }
  }
  s.Insert("MOCTA", Cols("TA001,TA002,TA003,TA006,TA015,TA021,TA034,TA035,TA057,TA058").c_str(),
           std::move(orders));
  s.Insert("SFCTA", Cols("TA001,TA002,TA003,TA004,TA006,TA007").c_str(), std::move(operations));
}

// Thirty-two columns: the five audit columns, then TD001 to TD027. SeedRecords and GenerateRecords
// build every row with its cells in this exact order.
const char* kRecordColumns =
    "COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG,TD001,TD002,TD003,TD004,TD005,TD006,TD007,TD008,"
    "TD009,TD010,TD011,TD012,TD013,TD014,TD015,TD016,TD017,TD018,TD019,TD020,TD021,TD022,TD023,"
    "TD024,TD025,TD026,TD027";

// One hand-written line-clearance record. Kind "1" ties it to a manufacturing order and kind "2"
// to a routing operation. printCount goes to TD021 and sendCount to TD022.
struct TRecord {
  const char* type;
  const char* number;
  const char* date;
  const char* kind;
  int order;      // index into kOrders
  int nextOrder;  // -1: no follow-up order
  const char* process;
  const char* seq;
  const char* clearDate;
  const char* clearer;
  const char* permit;
  const char* audit;
  const char* auditor;
  const char* remark;
  const char* signStatus;
  int printCount;
  int sendCount;
  const char* creator;
};

// Sixteen records across QC01, QC02 and QC03. They cover audit statuses Y, N and V and sign
// statuses 0, 1, 2, 3, 5 and N. Every order and nextOrder value is -1 or within kOrders.
const TRecord kRecords[] = {
    {"QC01", "20240301001", "20240301", "1", 0, 1, "", "", "20240301", "E001", "Y", "Y", "QA01",
     "清场合格", "3", 1, 0, "DS"},
    {"QC01", "20240302001", "20240302", "1", 1, 2, "", "", "20240302", "E002", "Y", "Y", "QA01",
     "清场合格", "3", 0, 0, "PD01"},
    {"QC01", "20240305001", "20240305", "1", 2, 3, "", "", "20240305", "E003", "N", "N", "",
     "待QA复核", "1", 0, 0, "PD01"},
    {"QC01", "20240308001", "20240308", "1", 3, 5, "", "", "20240308", "E001", "Y", "Y", "QA01", "",
     "3", 2, 1, "DS"},
    {"QC01", "20240311001", "20240311", "1", 4, -1, "", "", "20240311", "E002", "N", "V", "QA01",
     "单据作废: 工单号录入错误", "5", 0, 0, "PD01"},
    {"QC01", "20240312001", "20240312", "1", 5, -1, "", "", "20240313", "E004", "Y", "N", "", "",
     "0", 0, 0, "DS"},
    {"QC01", "20240315001", "20240315", "1", 0, -1, "", "", "20240315", "E003", "N", "Y", "QA01",
     "二次清场后合格", "N", 1, 0, "DS"},
    {"QC01", "20240318001", "20240318", "1", 2, -1, "", "", "20240318", "E005", "Y", "N", "", "",
     "N", 0, 0, "QA01"},
    {"QC02", "20240301001", "20240301", "2", 0, 0, "0010", "0010", "20240301", "E001", "Y", "Y",
     "QA01", "称量间清场", "3", 1, 0, "DS"},
    {"QC02", "20240301002", "20240301", "2", 0, 0, "0030", "0030", "20240302", "E002", "Y", "Y",
     "QA01", "压片间清场", "3", 0, 0, "DS"},
    {"QC02", "20240302001", "20240302", "2", 1, 1, "0040", "0040", "20240303", "E003", "N", "N", "",
     "包衣锅待清洁验证", "1", 0, 0, "PD01"},
    {"QC02", "20240305001", "20240305", "2", 2, 2, "0050", "0050", "20240306", "E004", "Y", "Y",
     "QA01", "", "3", 4, 2, "PD01"},
    {"QC02", "20240308001", "20240308", "2", 3, 3, "0060", "0060", "20240309", "E004", "N", "V",
     "QA01", "重复开单作废", "5", 0, 0, "DS"},
    {"QC02", "20240312001", "20240312", "2", 5, -1, "0020", "0020", "20240312", "E001", "Y", "N",
     "", "", "2", 0, 0, "DS"},
    {"QC03", "20240305001", "20240305", "1", 1, 2, "", "", "20240305", "E002", "Y", "Y", "QA01",
     "换批: 布洛芬 → 维生素C", "N", 1, 0, "DS"},
    {"QC03", "20240308001", "20240308", "2", 2, 3, "0030", "0030", "20240308", "E003", "N", "N", "",
     "换批: 维生素C → 二甲双胍", "N", 0, 0, "PD01"},
};

// Fills TD005 and TD006 from the record's order. The follow-up columns (TD010, TD011, TD013,
// TD014, TD016, TD025 to TD027) come from nextOrder. TD012 and TD024 are filled only for kind "2"
// records that have a follow-up. Example: QC02 20240301001 with nextOrder 0 gets TD010 5101, TD011
// 20240301001, and TD012 and TD024 both 0010. QC01 20240311001 with nextOrder -1 leaves them all
// empty, including TD016.
void SeedRecords(TSeeder& s) {
  std::vector<Row> rows;
  for (const TRecord& r : kRecords) {
    const TOrder& o = kOrders[r.order];
    // nextOrder -1 leaves next null, which empties every follow-up cell below.
    const TOrder* next = r.nextOrder >= 0 ? &kOrders[r.nextOrder] : nullptr;
    Row row = {s.T("A01"),
               s.T(r.creator),
               s.T("PROD"),
               s.T(r.date),
               Variant(1),
               s.T(r.type),
               s.T(r.number),
               s.T(r.date),
               s.T(r.kind),
               s.T(o.type),
               s.T(o.number),
               s.T(r.process),
               s.T(r.clearDate),
               s.T(r.clearer),
               s.T(next != nullptr ? next->type : ""),
               s.T(next != nullptr ? next->number : ""),
               s.T(next != nullptr && *r.kind == '2' ? r.process : ""),
               s.T(next != nullptr ? next->product : ""),
               s.T(next != nullptr ? next->lot : ""),
               s.T(r.permit),
               s.T(next != nullptr ? "20250228" : ""),
               s.T(r.audit),
               s.T(r.auditor),
               s.T(r.remark),
               s.T(r.signStatus),
               Variant(r.printCount),
               Variant(r.sendCount),
               s.T(r.seq),
               s.T(next != nullptr && *r.kind == '2' ? r.seq : ""),
               s.T(next != nullptr ? next->name : ""),
               s.T(next != nullptr ? next->packSize : ""),
               s.T(next != nullptr ? next->lotNote : "")};
    rows.push_back(std::move(row));
  }
  s.Insert("GMPTD", kRecordColumns, std::move(rows));
  // Sign-off history of the workflow document type QC02.
  s.Insert("ADMQH",
           "QH001,QH002,QH003,QH004,QH005,QH006,QH007,QH008,QH009,QH010,QH011,QH012,QH013,QH014,"
           "QH015,QH016,QH017",
           {
               {s.T("QC02"), s.T("20240301001"), Variant(1), s.T("1"), s.T("0"), s.T("0001"),
                s.T("申请人"), s.T("2024-03-01 08:30:00"), s.T("2024-03-01 08:35:12"), s.T("3"),
                s.T("E001"), s.T("王丽"), s.T("E001"), s.T("王丽"), s.T("PRD01"), s.T("车间操作员"),
                s.T("同意")},
               {s.T("QC02"), s.T("20240301001"), Variant(2), s.T("2"), s.T("0"), s.T("0002"),
                s.T("复核"), s.T("2024-03-01 08:35:12"), s.T("2024-03-01 10:02:45"), s.T("3"),
                s.T("QA01"), s.T("张敏"), s.T("QA01"), s.T("张敏"), s.T("QA01"), s.T("QA主管"),
                s.T("符合要求")},
               {s.T("QC02"), s.T("20240301002"), Variant(1), s.T("1"), s.T("0"), s.T("0001"),
                s.T("申请人"), s.T("2024-03-02 09:00:00"), s.T("2024-03-02 09:05:00"), s.T("3"),
                s.T("E002"), s.T("陈军"), s.T("E002"), s.T("陈军"), s.T("PRD01"), s.T("车间操作员"),
                s.T("同意")},
               {s.T("QC02"), s.T("20240305001"), Variant(1), s.T("1"), s.T("0"), s.T("0001"),
                s.T("申请人"), s.T("2024-03-06 14:20:00"), s.T(""), s.T("1"), s.T("E004"),
                s.T("赵芳"), s.T(""), s.T(""), s.T("PRD03"), s.T(""), s.T("")},
           });
}
}  // namespace

void SeedQueryDefinitions(tallyd::TDatabase& db);

// Statistics after a bulk load, so the planner knows the joined tables' sizes (PostgreSQL
// otherwise plans the line-clearance statement for tables of one row).
void AnalyzeTables(tallyd::TDatabase& db) {
  // Issues one ANALYZE per table that SchemaTables lists.
  for (const TTableDef& t : SchemaTables()) db.Execute(std::string("ANALYZE ") + t.name);
}
void SeedMessages(tallyd::TDatabase& db);

// AnalyzeTables runs last so that its statistics count every seeded row.
void SeedDemoData(tallyd::TDatabase& db) {
  TSeeder s(db);
  SeedMasters(s);
  SeedRights(s);
  SeedOrders(s);
  SeedRecords(s);
  SeedQueryDefinitions(db);
  SeedMessages(db);
  AnalyzeTables(db);
}

// First inserts ceil(count/10) orders with six operations each, then count QC09 records, ten to an
// order. For example, count 25 gives 3 orders, and record index 24 belongs to order 90000000003.
// With count 0 no record is built and progress is never called.
void GenerateRecords(tallyd::TDatabase& db, int count, const TRecordProgress& progress) {
  TSeeder s(db);
  std::vector<Row> orders;
  std::vector<Row> operations;
  std::vector<Row> records;
  const char* processes[] = {"0010", "0020", "0030", "0040", "0050", "0060"};
  const char* centres[] = {"WC01", "WC01", "WC01", "WC02", "WC03", "WC03"};
  const char* clearers[] = {"E001", "E002", "E003", "E004", "E005"};
  const char* audits[] = {"Y", "N", "V", "Y"};
  const char* signs[] = {"0", "1", "2", "3", "N"};
  // Rounds up, so a final partial group of records still has its order (for example, 25 becomes
  // 3).
  int orderCount = (count + 9) / 10;
  char number[16];
  char text[64];
  for (int i = 0; i < orderCount; ++i) {
    // Order number i+1 becomes "9" plus ten digits, for example 90000000001. The leading 9 keeps
    // it apart from the seeded order numbers, which begin with 2024.
    std::snprintf(number, sizeof number, "9%010d", i + 1);
    // Product, name, quantity, centre and lot note come from kOrders in turn. The type is always
    // 5101, and the lot is replaced by G000001, G000002 and so on.
    const TOrder& model = kOrders[i % 6];
    Row r = Audit(s, "20240401");
    std::snprintf(text, sizeof text, "G%06d", i + 1);
    Row v = {s.T("5101"),
             s.T(number),
             s.T("20240401"),
             s.T(model.product),
             Variant(model.quantity),
             s.T(model.centre),
             s.T(model.name),
             s.T(model.packSize),
             s.T(text),
             s.T(model.lotNote)};
    r.insert(r.end(), v.begin(), v.end());
    orders.push_back(std::move(r));
    // The same six operations SeedOrders gives, so every routing record below finds its operation.
    for (int op = 0; op < 6; ++op) {
      char seq[8];
      std::snprintf(seq, sizeof seq, "%04d", (op + 1) * 10);
      Row q = Audit(s, "20240401");
      Row w = {s.T("5101"), s.T(number), s.T(seq), s.T(processes[op]), s.T(centres[op]), s.T("")};
      q.insert(q.end(), w.begin(), w.end());
      operations.push_back(std::move(q));
    }
  }
  s.Insert("MOCTA", Cols("TA001,TA002,TA003,TA006,TA015,TA021,TA034,TA035,TA057,TA058").c_str(),
           std::move(orders));
  s.Insert("SFCTA", Cols("TA001,TA002,TA003,TA004,TA006,TA007").c_str(), std::move(operations));
  // Inserted a slice at a time, so that a large run can tell how far it got.
  constexpr int kSlice = 2000;
  for (int i = 0; i < count; ++i) {
    // Record number i+1, zero-padded to eleven digits: 00000000001 onward.
    std::snprintf(number, sizeof number, "%011d", i + 1);
    char order[16];
    // Ten consecutive records share order i/10+1. Its model index, (i/10)%6, equals the one the
    // order loop used for order index i/10.
    std::snprintf(order, sizeof order, "9%010d", i / 10 + 1);
    const TOrder& model = kOrders[(i / 10) % 6];
    // Odd indexes become routing records. Since i%6 is then 1, 3 or 5, they use only processes
    // 0020, 0040 and 0060, with matching sequences. Example: i=3 gives kind 2, process 0040,
    // sequence 0040, order 90000000001.
    bool routing = i % 2 == 1;
    int op = i % 6;
    char seq[8];
    std::snprintf(seq, sizeof seq, "%04d", (op + 1) * 10);
    char date[12];
    // The month runs from April to December (4 plus 0 to 8) and the day from 1 to 28, so every
    // date is valid. Example: i=5650 gives month 4+2=6 and day 1+56%28=1, which is 20240601.
    std::snprintf(date, sizeof date, "2024%02d%02d", 4 + (i / 2800) % 9, 1 + (i / 100) % 28);
    // Statuses cycle independently. Audit cycles Y, N, V, Y, and the auditor is empty only in the
    // N position. Permit is N every fourth record, sign status cycles 0, 1, 2, 3, N, print count
    // is i%3, and every seventh record has send count 1.
    Row row = {s.T("A01"),
               s.T(i % 3 == 0 ? "PD01" : "DS"),
               s.T("PROD"),
               s.T(date),
               Variant(1),
               s.T("QC09"),
               s.T(number),
               s.T(date),
               s.T(routing ? "2" : "1"),
               s.T("5101"),
               s.T(order),
               s.T(routing ? processes[op] : ""),
               s.T(date),
               s.T(clearers[i % 5]),
               s.T("5101"),
               s.T(order),
               s.T(routing ? processes[op] : ""),
               s.T(model.product),
               s.T(model.lot),
               s.T(i % 4 == 0 ? "N" : "Y"),
               s.T("20250331"),
               s.T(audits[i % 4]),
               s.T(i % 4 == 1 ? "" : "QA01"),
               s.T("批量生成的清场记录"),
               s.T(signs[i % 5]),
               Variant(i % 3),
               Variant(i % 7 == 0 ? 1 : 0),
               s.T(routing ? seq : ""),
               s.T(routing ? seq : ""),
               s.T(model.name),
               s.T(model.packSize),
               s.T(model.lotNote)};
    records.push_back(std::move(row));
    // Writes a full slice of 2000 records or the final remainder. Example: count 4500 inserts at
    // indexes 1999, 3999 and 4499 and reports (2000,4500), (4000,4500) and (4500,4500).
    if (static_cast<int>(records.size()) == kSlice || i + 1 == count) {
      s.Insert("GMPTD", kRecordColumns, std::move(records));
      // The vector was moved from, so clear makes it a known empty vector before the next slice
      // fills it.
      records.clear();
      if (progress) progress(i + 1, count);
    }
  }
  // Refreshes statistics after the generated orders, operations and records are in.
  AnalyzeTables(db);
}

}  // namespace nv::demo
