// The document opener: opens a file with the program the desktop associates
// with its type. Results above 32 mean the file was handed over.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace brev::attachments {

class DocumentOpener {
 public:
  // `mode` is accepted for the callers' sake (they pass 1); `path` is in the
  // programs' Windows form.
  void ShellOpen(int16_t mode, const std::string& path, int32_t& result);
  // Opens the file in the viewer for its type: here the same desktop opener.
  void ExternalOpen(int16_t mode, const std::string& path, int32_t& result);
};

// Tests: opens through this function instead (`external` for ExternalOpen);
// an empty function gives the desktop's opener back.
using FileOpenFunction = std::function<int32_t(const std::string& path, bool external)>;
void SetFileOpenFunction(FileOpenFunction open);

// The program's one opener, made at start-up and kept for the run.
DocumentOpener& FileOpener();

// File types (extensions, any case) that are programs or launchers: never
// handed to an opener, which would run them.
bool IsRunnableType(const std::string& extension);

}  // namespace brev::attachments
