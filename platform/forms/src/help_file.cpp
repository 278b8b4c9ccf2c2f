/*
 * Parses a line-based help text into a HelpDocument: a signature line, a title, then topics with
 * context number, title, key words and text. ReadHelpFile goes through the lines once, and key
 * word and text lines belong to the topic begun last, so their order matters. The first bad line
 * ends the reading, with its number in the error text. Topic is a linear search, which the reader
 * also uses to refuse a context number given twice.
 */
#include "forms/help_file.h"

#include <charconv>

namespace brev::forms {

namespace {

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The lines are views into the bytes, which must outlive them. A final newline makes no extra
// empty line: "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> Lines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

}  // namespace

const HelpTopic* HelpDocument::Topic(int context) const {
  for (const HelpTopic& topic : topics)
    if (topic.context == context) return &topic;
  return nullptr;
}

bool IsHelpFile(std::string_view bytes) {
  const auto lines = Lines(bytes.substr(0, 64));
  return !lines.empty() && lines.front() == kHelpFileSignature;
}

std::optional<HelpDocument> ReadHelpFile(std::string_view bytes, std::string& error) {
  const auto lines = Lines(bytes);
  if (lines.empty() || lines.front() != kHelpFileSignature) {
    error = "line 1: not a help file of this format";
    return std::nullopt;
  }
  HelpDocument document;
  auto fail = [&](size_t index, const std::string& what) {
    error = "line " + std::to_string(index + 1) + ": " + what;
    return std::nullopt;
  };
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.starts_with(".title ")) {
      document.title = Trimmed(line.substr(7));
    } else if (line.starts_with(".topic ")) {
      const std::string_view rest = Trimmed(line.substr(7));
      HelpTopic topic;
      // Reading stops at the first character that is no digit, and the title starts there: "12
      // Printing" gives 12 and "Printing".
      const auto [end, status] = std::from_chars(rest.data(), rest.data() + rest.size(), topic.context);
      if (status != std::errc() || topic.context <= 0) return fail(i, "a topic needs a context number above 0");
      if (document.Topic(topic.context)) return fail(i, "context number " + std::to_string(topic.context) + " twice");
      topic.title = Trimmed(rest.substr(static_cast<size_t>(end - rest.data())));
      if (topic.title.empty()) return fail(i, "a topic needs a title");
      document.topics.push_back(std::move(topic));
    } else if (line.starts_with(".keywords ")) {
      if (document.topics.empty()) return fail(i, "key words outside a topic");
      std::string_view rest = line.substr(10);
      while (!rest.empty()) {
        // Without a further semicolon find gives npos, which min turns into the rest's length. "a;
        // b;;" gives "a" and "b"; empty pieces are dropped.
        const size_t end = std::min(rest.find(';'), rest.size());
        const std::string_view keyword = Trimmed(rest.substr(0, end));
        if (!keyword.empty()) document.topics.back().keywords.emplace_back(keyword);
        rest.remove_prefix(std::min(end + 1, rest.size()));
      }
    } else if (line.starts_with(".")) {
      return fail(i, "unknown line \"" + std::string(line.substr(0, 20)) + "\"");
    } else if (!document.topics.empty()) {
      std::string& text = document.topics.back().text;
      // Blank lines in a row make one paragraph break, and the lines of a paragraph are joined by
      // a space: "a", "b", "", "c" become "a b\n\nc". HelpWindow splits the text at the same
      // "\n\n".
      if (Trimmed(line).empty()) {
        if (!text.empty() && !text.ends_with("\n\n")) text += "\n\n";
      } else {
        if (!text.empty() && !text.ends_with("\n\n")) text += ' ';
        text += Trimmed(line);
      }
    } else if (!Trimmed(line).empty()) {
      return fail(i, "text before the first topic");
    }
  }
  for (HelpTopic& topic : document.topics)
    while (topic.text.ends_with('\n')) topic.text.pop_back();
  if (document.topics.empty()) return fail(lines.size() - 1, "no topic");
  return document;
}

}  // namespace brev::forms
