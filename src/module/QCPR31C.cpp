// The library's start-up: the option form the voucher controller creates.
#include "module/DLLFunc.h"
#include "module/VROptFormLink.h"
#include "voucher/options/QCPR31Optf.h"

namespace nv {
namespace {

void StartLibrary() {
  RegisterVoucherOptionClasses();
  frmVRBaseOptClass = &TVROptFormLink::Create<TfrmQCPR31>;
}

const bool kStartupSet = (DLLLibraryStartup = &StartLibrary, true);

}  // namespace
}  // namespace nv
