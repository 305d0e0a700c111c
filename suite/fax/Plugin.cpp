// NVFax.so: the fax program as the automation plug-in the registry file names for
// "DEVIDA.APP". Its configuration, NVFax.ini, lies beside it.
#include <strings.h>

#include "FaxApplication.h"
#include "platform/com/ComObj.h"
#include "platform/os/FileUtils.h"
#include "platform/os/Modules.h"

NV_COM_EXPORT nv::IDispatchObject* NvComCreateObject(const char* progID) {
  if (progID == nullptr || strcasecmp(progID, nv::fax::kFaxProgID) != 0) return nullptr;
  std::string library = nv::GetModuleFileNameOf(reinterpret_cast<const void*>(&NvComCreateObject));
  return nv::fax::CreateFaxApplication(nv::ExtractFilePath(library) + nv::fax::kFaxConfigName);
}
