// The text the viewer shows, in its chunk form: text files as they are, any
// other document through the office suite's text export (PDFs through the
// PDF text extractor when the office suite cannot read them).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brev::docviewer {

struct Document_Text {
  std::string bytes;                      // chunk form: 1 paragraph end, 2 line end
  std::vector<std::int32_t> page_starts;  // text offsets where pages 2, 3 ... begin
};

// Plain text in chunk form: a line end ends its line; after the last of a
// run of blank lines it ends a paragraph as well (the blank lines are lines
// of their own), a form feed starts a page; bytes below 8 become blanks.
Document_Text Text_From_Plain(const std::string& text);
// The office suite's export: one paragraph a line, UTF-8 with a byte-order mark.
Document_Text Text_From_Office_Export(const std::string& utf8);

// The text of a document file (a host path); nullopt when it cannot be read.
std::optional<Document_Text> Read_Document_Text(const std::string& path);

}  // namespace brev::docviewer
