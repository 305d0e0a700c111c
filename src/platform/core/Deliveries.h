#pragma once
// What a run delivered: print jobs handed to a printer, files written for the user, pages
// mailed or faxed to a recipient. The module and the host shell share one list per process,
// so the host can say where the output went without asking the module; tests read it too.
#include <string>
#include <vector>

namespace nv {

struct TDelivery {
  enum TKind { Printed, Written, Mailed, Faxed } Kind = Written;
  // the printer's name, the file written, the e-mail address or the fax number (system text)
  std::string Target;
  std::string File;  // the file printer's PDF of a print job
  int Pages = 0;     // printed sheets, pages in the file, or pages sent
  int Vouchers = 0;  // vouchers in it, when the writer knows them
};

void RecordDelivery(TDelivery delivery);
const std::vector<TDelivery>& Deliveries();
void ClearDeliveries();
// The vouchers of the last delivery recorded, when the writer knew them only afterwards.
void SetLastDeliveryVouchers(int vouchers);
// "printed 3 vouchers (2 pages) on PDF file: /tmp/x.pdf" / "wrote /tmp/QCPR31_01.bmp" /
// "mailed 2 pages to a@example.com" / "faxed 1 page to 0571-1234".
std::string DeliveryText(const TDelivery& delivery);

}  // namespace nv
