/*
 * Copies a help page to a stream while rebuilding the links in its tags. Write_Rewritten_Page
 * passes plain text through byte by byte and gathers the characters from '<' to the next '>',
 * which Rewrite_HTML_Tag tests against a constant element table. A tag that matches is not patched
 * but built anew: it is split into words, the attributes in the table are looked up among them,
 * and the values found are written in table order. Link values are first matched against the help
 * file's stream list.
 */
#include "engine/readers/containers/html_tag_rewriting.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/frame/code_pages.h"

namespace brev::engine {

namespace {

constexpr std::size_t kShortText = 255;
const char kStorePrefix[] = "mk:@MSITStore:";

std::string Ascii_Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool Same_Word(const std::string& a, const std::string& b) { return Ascii_Lower(a) == Ascii_Lower(b); }

// Word_In_List: case ignored.
bool Word_In_List(const std::string& word, const std::vector<std::string>& list) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& w) { return Same_Word(word, w); });
}

std::string File_Name_Part(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An attribute's value: the word after its name; for a multi-word
// attribute every following word up to a stop word, joined by blanks.
std::string Attribute(const std::vector<std::string>& words, const std::string& name,
                      const std::vector<std::string>& stop_words = {}) {
  // The first word equal to the name decides. With the words img, src, my, pic.gif, width, 20 and
  // the src stop words, the value is "my pic.gif": the quotes are already gone by now, so a stop
  // word is the only sign, short of the last word, that the value has ended.
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!Same_Word(words[i], name)) continue;
    if (i + 1 >= words.size()) return {};
    if (stop_words.empty()) return words[i + 1].substr(0, kShortText);
    std::string value = words[i + 1];
    for (std::size_t k = i + 2; k < words.size() && !Word_In_List(words[k], stop_words); ++k) value += " " + words[k];
    return value.substr(0, kShortText);
  }
  return {};
}

// How a value is written back. kPlain goes out bare and kQuoted in quotes. Both link kinds become
// a quoted help-storage address when the value names a listed stream; otherwise kLink is quoted
// and kPlainLink stays bare.
enum class Kind { kPlain, kQuoted, kLink, kPlainLink };

struct Literal {
  const char* attribute;  // as read, lower case
  const char* literal;
  Kind kind;
};

struct Element {
  const char* name;
  const char* start;
  std::vector<Literal> literals;  // in the order they are written
  // Attributes read over several words, each up to its stop words.
  std::vector<std::pair<std::string, std::vector<std::string>>> multi_words;
};

// The table decides what survives a rebuild: an attribute not listed for its element is left out
// of the new tag, so class="k" on a link is dropped. A name in multi_words must be spelled exactly
// as in literals, since Value_Of compares the two with case.
const std::vector<Element>& Elements() {
  static const std::vector<std::string> src_stops = {"alt",    "width", "height", "hspace", "vspace",
                                                     "border", "align", "usemap", "title"};
  static const std::vector<std::string> alt_stops = {"src",    "width", "height", "hspace", "vspace",
                                                     "border", "align", "usemap", "title"};
  static const std::vector<Element> elements = {
      {"a",
       "<A",
       {{"href", " HREF=", Kind::kLink}, {"target", " TARGET=", Kind::kPlain}, {"name", " NAME=", Kind::kQuoted}},
       {{"name", {"href", "target"}}}},
      {"img",
       "<IMG",
       {{"src", " SRC=", Kind::kLink},
        {"width", " WIDTH=", Kind::kPlain},
        {"height", " HEIGHT=", Kind::kPlain},
        {"hspace", " HSPACE=", Kind::kPlain},
        {"vspace", " VSPACE=", Kind::kPlain},
        {"border", " BORDER=", Kind::kPlain},
        {"align", " ALIGN=", Kind::kPlain},
        {"alt", " ALT=", Kind::kQuoted},
        {"usemap", " USEMAP=", Kind::kPlain}},
       {{"src", src_stops}, {"alt", alt_stops}}},
      {"body",
       "<BODY",
       {{"background", " BACKGROUND=", Kind::kPlainLink},
        {"bgcolor", " BGCOLOR=", Kind::kPlain},
        {"text", " TEXT=", Kind::kPlain},
        {"link", " LINK=", Kind::kPlain},
        {"vlink", " VLINK=", Kind::kPlain},
        {"alink", " ALINK=", Kind::kPlain},
        {"leftmargin", " LeftMargin=", Kind::kPlain},
        {"topmargin", " TopMargin=", Kind::kPlain},
        {"bgproperties", " BgProperties=", Kind::kPlain}},
       {}},
      {"link",
       "<LINK",
       {{"href", " HREF=", Kind::kLink},
        {"type", " TYPE=", Kind::kQuoted},
        {"rel", " REL=", Kind::kQuoted},
        {"rev", " REV=", Kind::kQuoted},
        {"title", " TITLE=", Kind::kQuoted},
        {"media", " MEDIA=", Kind::kQuoted}},
       {}},
      {"frame",
       "<FRAME",
       {{"name", " NAME=", Kind::kQuoted},
        {"src", " SRC=", Kind::kLink},
        {"scrolling", " SCROLLING=", Kind::kQuoted},
        {"marginheight", " MARGINHEIGHT=", Kind::kPlain},
        {"marginwidth", " MARGINWIDTH=", Kind::kPlain},
        {"frameborder", " FRAMEBORDER=", Kind::kPlain},
        {"align", " ALIGN=", Kind::kPlain}},
       {}},
  };
  return elements;
}

std::string Value_Of(const std::vector<std::string>& words, const Element& element, const std::string& attribute) {
  for (const auto& [name, stops] : element.multi_words)
    if (name == attribute) return Attribute(words, attribute, stops);
  return Attribute(words, attribute);
}

}  // namespace

std::vector<std::string> Split_Tag_Words(const std::string& tag) {
  std::vector<std::string> words;
  std::string word;
  for (std::size_t i = 0; i < tag.size(); ++i) {
    const char c = tag[i];
    // Quotes separate words just as blanks do, so <a href="b.htm"> yields a, href and b.htm, and a
    // quoted value containing blanks falls into several words that Attribute may have to join
    // again.
    const bool separator = c == ' ' || c == '"' || c == '<' || c == '=' || c == '>' || i + 1 == tag.size();
    if (!separator) {
      word.push_back(c);
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

// The first occurrence of the element name must directly follow the first '<'. In </a> the name is
// found at 2 instead of 1, so an end tag fails.
bool Is_HTML_Tag(const std::string& tag, const std::string& element) {
  const std::string lower = Ascii_Lower(tag);
  const std::size_t at = lower.find(element);
  const std::size_t lt = lower.find('<');
  const std::size_t gt = lower.find('>');
  if (at == std::string::npos || lt == std::string::npos || gt == std::string::npos) return false;
  const std::size_t end = at + element.size();
  if (at != lt + 1 || end > gt) return false;
  const std::size_t slash = lower.find('/');
  if (slash != std::string::npos && slash < end) return false;
  const unsigned char next = end < lower.size() ? static_cast<unsigned char>(lower[end]) : 0;
  // A letter right after the name means a longer name: <frameset> is not frame and <abbr> is not
  // a. The 0x80 check keeps high bytes away from isalpha, whose answer for them depends on the
  // locale.
  return !(next < 0x80 && std::isalpha(next) != 0);
}

// Folders in a link are not resolved; comparing file names alone is what lets ../img/logo.gif find
// img/logo.gif. Paths are tried in list order and the first hit ends the search. The result keeps
// the stored case of the path, and on false `page` is left as it was.
bool Find_CHM_Page(const std::string& link, const std::vector<std::string>& pages, std::string& page) {
  const std::string upper = Upper_Case_String(link);
  const std::string link_file = File_Name_Part(upper);
  for (const std::string& path : pages) {
    const std::string upper_path = Upper_Case_String(path);
    const std::string path_file = File_Name_Part(upper_path);
    if (upper == upper_path || upper == path_file || link_file == path_file) {
      page = path;
      return true;
    }
  }
  return false;
}

std::string Rewrite_HTML_Tag(const std::string& tag, const std::vector<std::string>& pages,
                             const std::string& help_file) {
  for (const Element& element : Elements()) {
    if (!Is_HTML_Tag(tag, element.name)) continue;
    const std::vector<std::string> words = Split_Tag_Words(tag);
    std::string out = element.start;
    for (const Literal& literal : element.literals) {
      const std::string value = Value_Of(words, element, literal.attribute);
      // A missing attribute and one without a value both come back empty, and neither is written.
      if (value.empty()) continue;
      out += literal.literal;
      std::string page;
      if ((literal.kind == Kind::kLink || literal.kind == Kind::kPlainLink) && Find_CHM_Page(value, pages, page))
        out += "\"" + std::string(kStorePrefix) + help_file + "::/" + page + "\"";
      else if (literal.kind == Kind::kLink || literal.kind == Kind::kQuoted)
        out += "\"" + value + "\"";
      else
        out += value;
    }
    out += ">";
    return out.substr(0, kShortText);
  }
  // End tags arrive here too, so </a> leaves as it came.
  return tag;
}

std::int64_t Write_Rewritten_Page(const std::vector<std::uint8_t>& page, const std::vector<std::string>& pages,
                                  const std::string& help_file, std::ostream& out) {
  std::int64_t written = 0;
  std::string tag;
  bool collecting = false;
  const auto put = [&](const std::string& text) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    written += static_cast<std::int64_t>(text.size());
  };
  for (const std::uint8_t byte : page) {
    const char c = static_cast<char>(byte);
    // Once a tag is being collected only '>' ends it; a further '<' becomes part of it.
    if (!collecting && c == '<') {
      collecting = true;
      tag.assign(1, c);
      continue;
    }
    if (!collecting) {
      out.put(c);
      ++written;
      continue;
    }
    tag.push_back(c);
    if (c == '>') {
      put(Rewrite_HTML_Tag(tag, pages, help_file));
      collecting = false;
    }
  }
  // A page that ends inside a tag still gets its last characters, unrewritten.
  if (collecting) put(tag);
  return written;
}

}  // namespace brev::engine
