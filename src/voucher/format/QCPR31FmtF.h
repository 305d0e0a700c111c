#pragma once
// QCPR31FmtF: the line-clearance record voucher. One voucher is one record of GMPTD, keyed
// by its document type and number and printed entirely in the head band over a background
// that carries the captions; the layout has no detail rows. While a voucher's first page is
// printed for real, the record's print count is raised on the server.
#include "voucher/format/VRFormatF.h"

namespace nv {

class TfrmQCPR31Fmt : public TfrmVRFormat {
  NV_CLASS(TfrmQCPR31Fmt, TfrmVRFormat)
 public:
  using TfrmVRFormat::TfrmVRFormat;

  TNVQRDBText* txtTD001 = nullptr;
  TNVQRDBText* txtTD002 = nullptr;
  TNVQRDBText* txtTD003 = nullptr;
  TNVQRDBText* txtTD004 = nullptr;
  TNVQRDBText* txtTD008 = nullptr;
  TNVQRDBText* txtTD016 = nullptr;
  TNVQRDBText* txtTD020 = nullptr;
  TNVQRDBText* txtTD021 = nullptr;
  TNVQRDBText* txtMQ002C = nullptr;

  // 1 data opened, 0 no record, -1 failure.
  int OpenData(const std::string& query) override;
  void QRGroupBeforePrint(TQRCustomBand* sender, bool& printBand) override;
  void txtTD003Print(TObject* sender, std::string& value);
  void txtTD008Print(TObject* sender, std::string& value);
  void txtTD016Print(TObject* sender, std::string& value);

  // The print-count condition of the record under the cursor, its values quoted as SQL
  // text literals.
  std::string PrintCountCondition() const;
  std::string VoucherCondition() const override { return PrintCountCondition(); }
};

}  // namespace nv
