// Help files of the programs' own format: a text file (Windows-1252, CR LF or
// LF) that starts with the line "BREVANT HELP 1", then the window title and
// topics, each with its context number, title, key words and text:
//
//   BREVANT HELP 1
//   .title Launcher Help
//   .topic 1 Contents
//   .keywords sign on; modules
//   Text of the topic; an empty line starts a new paragraph.
//
// The reader is bounded by its input and answers a damaged file with the
// line number and what is wrong there.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brev::forms {

inline constexpr std::string_view kHelpFileSignature = "BREVANT HELP 1";

struct HelpTopic {
  int context = 0;
  std::string title;
  std::vector<std::string> keywords;
  std::string text;  // paragraphs separated by "\n\n"
};

struct HelpDocument {
  std::string title;
  std::vector<HelpTopic> topics;
  const HelpTopic* Topic(int context) const;
};

// Whether the bytes are a help file of this format (its first line).
bool IsHelpFile(std::string_view bytes);
// The document, or empty with `error` set ("line N: ...").
std::optional<HelpDocument> ReadHelpFile(std::string_view bytes, std::string& error);

}  // namespace brev::forms
