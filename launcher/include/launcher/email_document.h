// E-mail of the document profile last handed over by a module: the profile
// written as "metadata.txt" and the document's attachment files copied into
// a fresh private folder of the user, then handed to the e-mail sender the
// database's configuration names. The routines it uses are members of
// Brevwin (main_window.h); their bodies live in email_document.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brev::launcher {

class Brevwin;

// The attachments of a document, one element per attachment.
struct DocumentAttachments {
  std::string image_folder;               // where they are stored (Windows form, with a final "\")
  std::vector<std::string> source_names;  // the names the files were stored from
  std::vector<std::string> stored_names;  // the stored files, below the image folder
  std::vector<std::string> stored_paths;  // the stored files (Windows form)
  std::vector<std::string> names;         // the attachments' names
};

// The command of the E-mail menu's "Document Profile and Attachments".
void EmailDocumentCommand(Brevwin& window);

}  // namespace brev::launcher
