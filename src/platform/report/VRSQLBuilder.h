#pragma once
// The suite's SQL builder of the report extensions: a format form's layout carries one, named
// after the format class it serves. It offers related tables' columns as extension fields
// and numbers the components made for them; the relation tables and the query widening come
// with the extension fields.
#include <string>

#include "platform/rtti/Classes.h"

namespace nv {

class TVRSQLBuilder : public TComponent {
  NV_CLASS(TVRSQLBuilder, TComponent)
 public:
  explicit TVRSQLBuilder(TComponent* owner) : TComponent(owner) {}
  std::string OwnerFormClass;
  bool Enabled = true;
  // The number the next component made for an extension field carries.
  int MaxComponentNum = 0;
};

}  // namespace nv
