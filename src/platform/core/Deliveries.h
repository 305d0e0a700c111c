#pragma once
// What a run delivered: print jobs handed to a printer and files written for the user. The
// module and the host shell share one list per process, so the host can say where the output
// went without asking the module; tests read it too.
#include <string>
#include <vector>

namespace nv {

struct TDelivery {
  enum TKind { Printed, Written } Kind = Written;
  std::string Target;  // the printer's name, or the file written (a system text)
  std::string File;    // the file printer's PDF of a print job
  int Pages = 0;       // printed sheets, or pages in the file
  int Vouchers = 0;    // vouchers in it, when the writer knows them
};

void RecordDelivery(TDelivery delivery);
const std::vector<TDelivery>& Deliveries();
void ClearDeliveries();
// The vouchers of the last delivery recorded, when the writer knew them only afterwards.
void SetLastDeliveryVouchers(int vouchers);
// "printed 3 vouchers (2 pages) on PDF file: /tmp/x.pdf" / "wrote /tmp/QCPR31_01.bmp".
std::string DeliveryText(const TDelivery& delivery);

}  // namespace nv
