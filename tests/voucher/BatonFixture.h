#pragma once
// The host shell on a demo installation, as a clerk runs it: a script of steps whose output is
// read back, and the PDF the file printer wrote, read as text.
#include <filesystem>
#include <fstream>
#include <string>

#include "delivery/DeliveryFixture.h"

namespace nv::testing {

// Runs the script (UTF-8) with the installation's own shell, whose module finds the suite
// libraries beside it; printing goes to the file printer, into printFolder. The registry
// file is the one BATON_REGISTRY names. Standard error is part of the output.
inline TCommandRun RunBatonScript(const std::string& clientPath, const std::string& script,
                                  const std::string& printFolder) {
  std::filesystem::create_directories(printFolder);
  const std::string file = printFolder + "/steps.baton";
  std::ofstream(file, std::ios::binary) << script;
  return RunCommand("NV_FILE_PRINTER_DIR='" + printFolder +
                    "' CUPS_SERVER=/nonexistent/cups.sock '" + clientPath + "baton' run '" + file +
                    "'");
}

// The text of the last PDF the run reports ("printed ... on PDF file: PATH"); "" when none.
// With layout, each line keeps the texts that stand on it side by side.
inline std::string PrintedPdfText(const std::string& output, bool layout = false) {
  const std::string marker = " on PDF file: ";
  const std::size_t at = output.rfind(marker);
  if (at == std::string::npos) return "";
  const std::size_t from = at + marker.size();
  const std::string pdf = output.substr(from, output.find('\n', from) - from);
  return RunCommand(std::string("pdftotext ") + (layout ? "-layout '" : "'") + pdf + "' -").out;
}

}  // namespace nv::testing
