#include "module/VROptFormLink.h"

#include <cstdlib>

#include "platform/core/SysUtils.h"

namespace nv {

TVROptFormLink::TVROptFormLink(TfrmVRBaseOpt& form) : TComponent(&form), form_(form) {}

// The headless user answers with the scripted modal result, else cancels.
int TVROptFormLink::ShowModal() {
  const char* scripted = std::getenv(kModalResultVariable);
  // a visible form refuses to run modally: no driver may stay behind for the next run
  if (scripted != nullptr && !form_.Visible()) {
    int result = StrToIntDef(scripted, kModalResultCancel);
    Application()->PushModalDriver([result](TForm& form) { form.SetModalResult(result); });
  }
  return form_.ShowModal();
}

}  // namespace nv
