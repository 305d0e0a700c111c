#include "suite/demo/VoucherBackground.h"

#include "platform/graphics/Metafile.h"
#include "platform/rtti/FormText.h"

namespace nv::demo {

namespace {

// Two columns of fields; a caption stands before the first field of each row (the second
// field of a row is the name beside a code and needs none). Two-character captions of the
// left column are spread over four, as its other captions are long.
constexpr int kLeftFields = 62;
constexpr int kRightFields = 443;

// The frame starts under the date and page captions, which stand above it beside the
// voucher name; the divider keeps clear of the longest left field and the longest right
// caption.
constexpr int kFrameLeft = 0;
constexpr int kFrameTop = 65;
constexpr int kFrameRight = kLineClearanceBackgroundWidth - 1;
constexpr int kFrameBottom = kLineClearanceBackgroundHeight - 1;
constexpr int kDivider = 337;

// A ruling runs under every row of a column, one pixel above the next row; the last row's
// is the frame.
void AddRulings(std::vector<TBackgroundLine>& lines, int fieldLeft, int left, int right) {
  std::vector<int> tops;
  for (const TBackgroundCaption& c : LineClearanceCaptions()) {
    if (c.FieldLeft == fieldLeft) tops.push_back(c.Top);
  }
  for (std::size_t i = 0; i + 1 < tops.size(); ++i) {
    lines.push_back({left, tops[i + 1] - 1, right, tops[i + 1] - 1, true});
  }
}

std::vector<TBackgroundLine> MakeLines() {
  std::vector<TBackgroundLine> lines;
  AddRulings(lines, kLeftFields, kFrameLeft, kDivider);
  AddRulings(lines, kRightFields, kDivider, kFrameRight);
  lines.push_back({kFrameLeft, kFrameTop, kFrameRight, kFrameTop, false});
  lines.push_back({kFrameRight, kFrameTop, kFrameRight, kFrameBottom, false});
  lines.push_back({kFrameRight, kFrameBottom, kFrameLeft, kFrameBottom, false});
  lines.push_back({kFrameLeft, kFrameBottom, kFrameLeft, kFrameTop, false});
  lines.push_back({kDivider, kFrameTop, kDivider, kFrameBottom, false});
  return lines;
}

TEmfFont CaptionFont(TCaptionScript script) {
  TEmfFont font;
  font.Height = -kCaptionPixels;
  font.Charset = script == TCaptionScript::Simplified ? GB2312_CHARSET : CHINESEBIG5_CHARSET;
  font.Face = CaptionFace(script);
  return font;
}

void DrawLines(TEmfWriter& emf, bool rulings, std::uint32_t pen) {
  emf.SelectObject(pen);
  for (const TBackgroundLine& l : LineClearanceLines()) {
    if (l.Ruling != rulings) continue;
    emf.MoveTo(l.X1, l.Y1);
    emf.LineTo(l.X2, l.Y2);
  }
}

}  // namespace

const std::vector<TBackgroundCaption>& LineClearanceCaptions() {
  static const std::vector<TBackgroundCaption> captions = {
      {57, 50, "制表日期:", "製表日期:"},
      {695, 52, "页次:", "頁次:"},
      // Between the total (left-aligned from 695) and the page number (right-aligned up to
      // 734), clear of two digits of each.
      {722, 52, "/", "/"},
      {kLeftFields, 67, "清场单别:", "清場單別:"},
      {kLeftFields, 82, "清场单号:", "清場單號:"},
      {kLeftFields, 98, "单据日期:", "單據日期:"},
      {kLeftFields, 113, "类　　型:", "類　　型:"},
      {kLeftFields, 128, "工单单别:", "工單單別:"},
      {kLeftFields, 144, "工单单号:", "工單單號:"},
      {kLeftFields, 160, "加工顺序:", "加工順序:"},
      {kLeftFields, 175, "工　　艺:", "工　　藝:"},
      {kLeftFields, 190, "产品品号:", "產品品號:"},
      {kLeftFields, 206, "产品品名:", "產品品名:"},
      {kLeftFields, 221, "产品规格:", "產品規格:"},
      {kLeftFields, 237, "生产批号:", "生產批號:"},
      {kLeftFields, 252, "批号说明:", "批號說明:"},
      {kLeftFields, 269, "预计产量:", "預計產量:"},
      {kLeftFields, 285, "工作中心:", "工作中心:"},
      {kLeftFields, 300, "清场日期:", "清場日期:"},
      {kLeftFields, 315, "清场人员:", "清場人員:"},
      {kRightFields, 68, "续生产工单单别:", "續生產工單單別:"},
      {kRightFields, 83, "续生产工单单号:", "續生產工單單號:"},
      {kRightFields, 99, "续生产加工顺序:", "續生產加工順序:"},
      {kRightFields, 114, "续生产工艺:", "續生產工藝:"},
      {kRightFields, 130, "续生产品号:", "續生產品號:"},
      {kRightFields, 145, "续生产品名:", "續生產品名:"},
      {kRightFields, 161, "续生产规格:", "續生產規格:"},
      {kRightFields, 176, "续生产批号:", "續生產批號:"},
      {kRightFields, 192, "批号说明:", "批號說明:"},
      {kRightFields, 208, "已开立准产证:", "已開立准產證:"},
      {kRightFields, 222, "有效日期:", "有效日期:"},
      {kRightFields, 238, "审核码:", "審核碼:"},
      {kRightFields, 254, "审核者:", "審核者:"},
      {kRightFields, 270, "备注:", "備註:"},
      {kRightFields, 286, "签核状态:", "簽核狀態:"},
      {kRightFields, 301, "打印次数:", "打印次數:"},
      {kRightFields, 316, "传送次数:", "傳送次數:"},
  };
  return captions;
}

const std::vector<TBackgroundLine>& LineClearanceLines() {
  static const std::vector<TBackgroundLine> lines = MakeLines();
  return lines;
}

const char* CaptionFace(TCaptionScript script) {
  return script == TCaptionScript::Simplified ? "宋体" : "細明體";
}

std::string LineClearanceBackground(TCaptionScript script) {
  TEmfWriter emf(kLineClearanceBackgroundWidth, kLineClearanceBackgroundHeight);
  // Rulings are hairlines at any resolution; the frame is a logical pixel wide.
  DrawLines(emf, true, emf.CreatePen(PS_SOLID, 0, 0xA0A0A0));
  DrawLines(emf, false, emf.CreatePen(PS_SOLID, 1, 0x000000));
  emf.SelectObject(emf.CreateFont(CaptionFont(script)));
  emf.SetBkMode(TRANSPARENT);
  emf.SetTextColor(0x000000);
  emf.SetTextAlign(TA_RIGHT);
  for (const TBackgroundCaption& c : LineClearanceCaptions())
    emf.TextOutW(c.Right(), c.Top, c.Text(script));
  return emf.Bytes();
}

std::string LineClearanceBackgroundFormText() {
  TFormObject report;
  report.Kind = TFormObject::bkInherited;
  report.Name = "QuickRep1";
  report.ClassName = "TQuickRep";
  report.Properties.push_back({"Background.Data", TFormValue::OfBinary(LineClearanceBackground(
                                                      TCaptionScript::Simplified))});
  TFormObject form;
  form.Kind = TFormObject::bkInherited;
  form.Name = "frmQCPR31Fmt";
  form.ClassName = "TfrmQCPR31Fmt";
  form.Children.push_back(std::move(report));
  // Without the two blocks' first and last lines.
  std::string text = FormObjectToText(form);
  const std::string ends = "  end\nend\n";
  std::size_t begin = text.find('\n', text.find('\n') + 1) + 1;
  return text.substr(begin, text.size() - ends.size() - begin);
}

std::string LineClearanceBackgroundFile(TCaptionScript script) {
  return std::string(script == TCaptionScript::Simplified ? "CHS_" : "CHT_") + "QCPR31H.emf";
}

}  // namespace nv::demo
