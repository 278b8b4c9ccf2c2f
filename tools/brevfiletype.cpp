// Enters a program in the user's file-type table, as the installation does
// for the PDF viewer: files with the extension then open with the program.
//
//   brevfiletype EXTENSION TYPE PROGRAM      e.g. .pdf Brev.PdfDocument /opt/brev/DOVRANE/brevpdfview
//
// PROGRAM is a POSIX path; the table keeps its Windows form.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "paths/paths.h"
#include "process/process.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s EXTENSION TYPE PROGRAM\n", argv[0]);
    return 2;
  }
  const std::string extension = argv[1];
  const std::string type = argv[2];
  if (extension.size() < 2 || extension[0] != '.' || extension.find_first_of("\\/ ", 1) != std::string::npos ||
      type.empty() || type.find_first_of("\\/ ") != std::string::npos) {
    std::fprintf(stderr, "%s: %s is not an extension with a type name\n", argv[0], argv[1]);
    return 2;
  }
  std::error_code error;
  const std::filesystem::path program = std::filesystem::absolute(argv[3], error);
  if (error || access(program.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "%s: %s is not a program\n", argv[0], argv[3]);
    return 1;
  }
  const std::string windows = brev::paths::ToWindows(program.string());
  if (windows.empty() || !brev::process::RegisterFileType(extension, type, windows)) {
    std::fprintf(stderr, "%s: the file-type table could not be written\n", argv[0]);
    return 1;
  }
  return 0;
}
