/*
 * Supplies the English language packs for the line-clearance option window as name and body pairs.
 * CreateDemoInstallation writes each pair to MultiLanguage/ENG/<name>.Lng and adds the XML
 * declaration the bodies leave out. Each body's root element carries the pack's name, and its
 * children are component names. Their attributes give the English Caption, Hint, Msg or numbered
 * Items_n texts.
 */
#pragma once
// The English language packs of the line-clearance option window, as the suite installs them
// in the client folder's MultiLanguage\ENG: one pack per class of the window's class chain
// (UTF-8 XML bodies without their declaration). The Chinese interfaces need none: the
// window's own texts are simplified Chinese, and a traditional interface converts them.
#include <string>
#include <utility>
#include <vector>

namespace nv::demo {

// Builds a fresh vector on every call; the caller writes one file per entry in list order, so a
// duplicate name would overwrite the earlier file.
inline std::vector<std::pair<std::string, std::string>> EnglishOptionWindowPacks() {
  // "&amp;" is the XML escape for a literal "&" inside an attribute, so "Save(&amp;S)" is read as
  // "Save(&S)"; the Items_n attributes give the entries of a list by position, starting at 0.
  return {
      {"TfrmBaseGene",
       "<TfrmBaseGene>"
       "<pgOption Hint=\"Please enter the conditions\"/>"
       "<tsOption1 Caption=\"Basic\"/><tsOption2 Caption=\"System\"/>"
       "<lblToday Caption=\"Date\"/><edPrintDate Hint=\"[F2]Date picker\"/>"
       "<btnPrintDate Hint=\"Date picker\"/>"
       "<btnOk Caption=\"OK\"/><btnCancel Caption=\"Cancel\"/>"
       "<lblCondition Caption=\" Schemes\"/>"
       "<btnInsert Caption=\"Save(&amp;S)\"/><btnOpen Caption=\"Open(&amp;O)\"/>"
       "<btnDelete Caption=\"Delete(&amp;D)\"/>"
       "<ToolButton1 Caption=\"View\"/>"
       "<N2 Caption=\"Open(&amp;O)\"/><N3 Caption=\"Delete(&amp;D)\"/>"
       "<N7 Caption=\"Large Icons(&amp;G)\"/><N8 Caption=\"Small Icons(&amp;M)\"/>"
       "<N9 Caption=\"List(&amp;L)\"/><N10 Caption=\"Details(&amp;D)\"/>"
       "<sProjectName Msg=\"Scheme\"/><sCreateTime Msg=\"Created\"/>"
       "</TfrmBaseGene>"},
      {"TfrmVRBaseOpt",
       "<TfrmVRBaseOpt>"
       "<btnOk Caption=\"Print\"/><btnPreview Caption=\"Preview\"/>"
       "<btnDesign Caption=\"Design\"/><btnPrintSetup Caption=\"Printer\"/>"
       "<btnPaperSize Caption=\"Paper\"/>"
       "<lblFormStyleName Caption=\"Format\"/><btnDelFormStype Hint=\"Delete format\"/>"
       "<lblDateType Caption=\"Type\"/>"
       "<cboDateType Items_0=\"AD YYYYMMDD\" Items_1=\"AD MMDDYYYY\" Items_2=\"AD DDMMYYYY\" "
       "Items_3=\"ROC YYMMDD\" Items_4=\"ROC YYYMMDD\"/>"
       "<tsFEP Caption=\"Fax/Email\"/>"
       "<rgSendType Caption=\"Send By\" Items_0=\"Print\" Items_1=\"Fax/Email\"/>"
       "<lblSendStatus Caption=\"Fax/Email Status\"/>"
       "<cboSendStatus Items_0=\"Sent\" Items_1=\"Not Sent\" Items_2=\"All\"/>"
       "<lblSendWay Caption=\"Fax/Email To\"/>"
       "<cboSendWay Items_0=\"FAX To Supplier\" Items_1=\"Email To Supplier\" "
       "Items_2=\"FAX To Customer\" Items_3=\"Email To Customer\" Items_4=\"FAX To Other\" "
       "Items_5=\"Email To Other\"/>"
       "<sDelFormatAsk Msg=\"Delete the chosen voucher format?\"/>"
       "<sFormatMissing Msg=\"The format does not exist!\"/>"
       "<sDeleteDone Msg=\"Deleted!\"/><sDeleteFailed Msg=\"Deletion failed!\"/>"
       "<sSendStatus Msg=\"Send Status\"/>"
       "</TfrmVRBaseOpt>"},
      {"TfrmVROpt",
       "<TfrmVROpt>"
       "<grpNote Caption=\"Footer\"/><lblNoteID Caption=\"Code\"/>"
       "<edtNoteID Hint=\"[F2]Footer lookup\"/><btnNote Hint=\"Footer lookup\"/>"
       "<lblNote1 Caption=\"Line 1\"/><lblNote2 Caption=\"Line 2\"/>"
       "<lblNote3 Caption=\"Line 3\"/>"
       "<grpSignIn Caption=\"Sign-in\"/><lblSignInID Caption=\"Code\"/>"
       "<edtSignInID Hint=\"[F2]Sign-in lookup\"/><btnSignIn Hint=\"Sign-in lookup\"/>"
       "<lblSignIn1 Caption=\"Line 1\"/><lblSignIn2 Caption=\"Line 2\"/>"
       "<lblSignIn3 Caption=\"Line 3\"/>"
       "<chkNoteEPPrint Caption=\"Footer on each page\"/>"
       "<chkSignInEPPrint Caption=\"Sign-in on each page\"/>"
       "<chkTotalPrint Caption=\"Totals on each page\"/>"
       "</TfrmVROpt>"},
      {"TfrmQCPR31",
       "<TfrmQCPR31>"
       "<lblTD001 Caption=\"Doc. Type\"/><edtTD001 Hint=\"[F2]Document type lookup\"/>"
       "<btnTD001 Hint=\"Document type lookup\"/>"
       "<splTD002 Caption=\"Doc. No.\" HintWord=\"Range\" BeginWords_0=\"From\" "
       "BeginWords_1=\"From\" FinalWords_0=\"To\" FinalWords_1=\"To\"/>"
       "<splTD003 Caption=\"Doc. Date\" BeginWords_0=\"From\" BeginWords_1=\"From\" "
       "FinalWords_0=\"To\" FinalWords_1=\"To\"/>"
       "<splTD008 Caption=\"Clearance Date\" BeginWords_0=\"From\" BeginWords_1=\"From\" "
       "FinalWords_0=\"To\" FinalWords_1=\"To\"/>"
       "<chkTD015 Caption=\"Production permit issued\"/>"
       "<TabSheet1 Caption=\"Advanced\"/>"
       "<lblTD017 Caption=\"Audit Status\"/>"
       "<cboTD017 Items_0=\"Audited\" Items_1=\"Not Audited\" Items_2=\"Voided\" "
       "Items_3=\"All\"/>"
       "<lblTD021 Caption=\"Print Status\"/>"
       "<cboTD021 Items_0=\"Printed\" Items_1=\"Not Printed\" Items_2=\"All\"/>"
       "</TfrmQCPR31>"},
  };
}

}  // namespace nv::demo
