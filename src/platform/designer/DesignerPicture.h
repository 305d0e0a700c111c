#pragma once
// The design surface drawn as a page, for pictures of a design run: the report's bands one
// below the other under their names, each printable's box with its caption or data field,
// handles around the selected components, and beside them the inspector with the published
// properties of the component it shows. The designer keeps the state; this only paints it.
#include <string>

#include "platform/graphics/Page.h"

namespace nv {

class TDreamDesigner;
class TQuickRep;

TPage DesignerView(const TDreamDesigner& designer, const TQuickRep& report);
void SaveDesignerPicture(const TDreamDesigner& designer, const TQuickRep& report,
                         const std::string& pngFile, double dpi = 96);

}  // namespace nv
