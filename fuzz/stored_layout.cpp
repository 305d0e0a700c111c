// Stored voucher layouts come from the central store, which any client with the design right
// writes to: reading one onto the line-clearance voucher must never crash; a layout that
// cannot be read is reported and the form keeps what it had.
#include <string>

#include "platform/ui/Dialogs.h"
#include "voucher/format/QCPR31FmtF.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  using namespace nv;
  static bool registered = [] {
    RegisterVoucherFormatClasses();
    return true;
  }();
  (void)registered;
  auto* form = Create<TfrmQCPR31Fmt>(nullptr);
  form->ApplyStoredLayout(std::string(reinterpret_cast<const char*>(data), size));
  form->Free();
  HeadlessInteraction().Reset();
  return 0;
}
