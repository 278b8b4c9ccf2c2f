// Fuzz target of the help window's reader of the programs' own help files:
// the input is a help file's bytes, read as the help window reads them.
// Built with -DBREV_BUILD_FUZZERS=ON (clang); run from the source folder with
// the installation's help file as its seed:
//
//   build-fuzz/bin/help_document_fuzz -max_len=65536 -rss_limit_mb=512 CORPUS help
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "forms/help_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!brev::forms::IsHelpFile(bytes)) return 0;
  std::string error;
  if (const auto document = brev::forms::ReadHelpFile(bytes, error)) {
    for (const brev::forms::HelpTopic& topic : document->topics) document->Topic(topic.context);
  }
  return 0;
}
