/*
 * Rewrites dates in metadata text, picks their day and month order from the environment, and looks
 * up values in "Field: value" lines.
 */
#include "pdfmodule/metadata_text.h"

#include <cstdlib>
#include <regex>

namespace brev::pdfmodule {
namespace {

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Folded(std::string text) {
  for (char& c : text) c = Fold(c);
  return text;
}

}  // namespace

// With month_first, 2004-05-06T10:20:30+10:00 becomes 05/06/2004 10:20:30: the zone is dropped,
// not applied. Digits are not checked for range.
std::string Rewrite_Dates(const std::string& text, bool month_first) {
  static const std::regex xmp_date(
      R"((\d{1}|\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})([zZ]|[+-]\d{2}:\d{2})?)");
  static const std::regex pdf_date(R"((\d{4})(\d{2})(\d{2})(\d{2})(\d{2})(\d{2})([zZ]|[+-]\d{2}'\d{2}')?)");
  const char* replacement = month_first ? "$2/$3/$1 $4:$5:$6" : "$3/$2/$1 $4:$5:$6";
  return std::regex_replace(std::regex_replace(text, xmp_date, replacement), pdf_date, replacement);
}

bool Locale_Puts_Month_First() {
  // The first variable that is set and not empty decides, even when a later one names en_US.
  for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return std::string(value).rfind("en_US", 0) == 0;
  }
  return false;
}

std::string Find_Meta_Value(const std::string& text, const std::string& field, char paragraph) {
  // Folding changes no lengths, so the offset found also fits the original text. The match may
  // begin inside a word: title finds "Subtitle: x" and gives x.
  const std::size_t at = Folded(text).find(Folded(field) + ": ");
  if (at == std::string::npos) return {};
  const std::size_t start = at + field.size() + 2;
  const std::size_t end = text.find(paragraph, start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace brev::pdfmodule
