#pragma once
// The designer-support package: which lines of a layout difference are worth storing, and
// the local layout file, a form written as its differences from the standard layout of its
// class and read back onto a live form of that class (docs/designer.md).
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtti/FormText.h"
#include "platform/rtti/StringList.h"

namespace nv {

// A local layout file that is not one, or is damaged, or belongs to another form class.
NV_DECLARE_EXCEPTION(ELayoutFileError, EReadError);

// The lines of a layout difference (form text written against a fresh instance) to keep:
// what defines the voucher's layout, without the state of the design session. Blocks stay
// balanced. Raises EFormTextError when the lines are no form text.
std::vector<std::string> GetMyNeedProp(const TStrings& lines);

// Writes the form's differences from a fresh instance of its class to the file (replacing
// it only once the whole file is written). Raises EFOpenError when it cannot be written.
void SaveMyFormToFile(const TComponent& form, const std::string& fileName);
// Reads a file written by SaveMyFormToFile onto a live form of the same class. The whole
// file is checked, and tried on a fresh instance, before the form changes. Raises
// EFOpenError (missing file), ELayoutFileError or EFormTextError (damaged file).
void LoadMyFormFromFile(TComponent& form, const std::string& fileName);

// The same without the file: the file's content for a layout text, and reading a content
// (sourceName starts the error messages).
std::string LayoutFileContent(std::string_view className, std::string_view layoutText);
void LoadMyFormFromText(TComponent& form, std::string_view content, std::string_view sourceName);

// The form's differences from a fresh instance of its class.
std::string LayoutDifference(const TComponent& form);

}  // namespace nv
