#pragma once
// A fax job in a server's spool folder: NAME.tif, one multi-page TIFF in fax form (CCITT G4,
// 200 dots an inch, black = 1), and NAME.job, its description, written last so that a job is
// complete once its description is there (docs/mail-and-fax.md).
#include <string>
#include <vector>

#include "FaxPage.h"

namespace nv::fax {

struct TFaxJob {
  std::string Number;  // texts in the system code page
  std::string Recipient;
  std::string User;
  std::string Text;
  std::vector<TFaxPage> Pages;
};

// Writes the job into the folder (created when missing) and returns the description's file
// name. Raises EFaxError; nothing of a failed job stays behind.
std::string SpoolFaxJob(const std::string& spoolFolder, const TFaxJob& job);

// A description value on one line: "\" doubled, line ends written as \r and \n.
std::string EscapeJobValue(const std::string& value);

}  // namespace nv::fax
