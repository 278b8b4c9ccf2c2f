// The XMP packet of a PDF file, found by scanning the file's last bytes and
// flattened into "NAME: value" lines, each ended by `line_end`.
#pragma once

#include <string>

namespace brev::pdfmodule {

// Empty when no packet is found or it does not parse; never throws.
std::string Read_XMP_Metadata(const std::string& host_path, char line_end);

}  // namespace brev::pdfmodule
