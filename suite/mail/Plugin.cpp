// NVMail.so: the mail program as the automation plug-in the registry file names for
// "Outlook.Application".
#include <strings.h>

#include "MailApplication.h"
#include "platform/com/ComObj.h"

NV_COM_EXPORT nv::IDispatchObject* NvComCreateObject(const char* progID) {
  if (progID != nullptr && strcasecmp(progID, nv::mail::kMailProgID) == 0)
    return nv::mail::CreateMailApplication();
  return nullptr;
}
