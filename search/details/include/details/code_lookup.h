// The coded fields of the detail windows: a code shown with " - " and the
// description from its code table. Each window decides what a code that is
// not on file shows; a code that is empty, blank or only NUL characters is
// never looked up and shows as stored.
#pragma once

#include <optional>
#include <string>

namespace brev::details {

enum class CodeTable { Code, Department, Series, Location, Officer, BoxType };

// What a box shows for a code that is not on file.
enum class NotOnFile { Emptied, CodeAlone };

struct CodedText {
  std::string text;
  bool looked_up = false;  // false for a blank code
  bool found = false;
};

// The description of the code in its table (CODE by its type letter, keyed
// by the whole 11-character key), or nullopt when not on file. Reads key 0
// without a lock through the record layer's current selection.
std::optional<std::string> LookupDescription(CodeTable table, const std::string& code, char type = ' ');

// The text of a coded box: the right-trimmed code, " - " and the description
// when found; by `missing` when not found; nothing for a blank code.
CodedText CodedFieldText(CodeTable table, const std::string& code, NotOnFile missing, char type = ' ');

}  // namespace brev::details
