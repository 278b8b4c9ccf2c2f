/*
 * Turns the open document's display lines into one HTML page whose hit runs are highlighted
 * anchors linked to their neighbours, and keeps the markup fragments that serve template pages in
 * the same way. The page takes two passes: Page_Lines drops scripts and rebases links,
 * Count_Marked_Runs counts the runs in those finished lines, and Write_Document_As_HTML numbers
 * the anchors against that count. The fragments, the link style and the template option share one
 * state part, which gets its default fragments on first use. The page writer builds its own
 * navigation images and does not read the fragments.
 */
#include "engine/query/browse/hit_html.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <vector>

#include "engine/frame/code_pages.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/file_modes.h"
#include "engine/frame/files.h"
#include "engine/frame/host_path.h"
#include "engine/query/browse/document_browse.h"
#include "engine/readers/frame/document_names.h"

namespace brev::engine {
namespace {

constexpr std::size_t kWrapWidth = 140;
constexpr const char* kHighlight = "<b style=\"background-color:#ffff66\">";

struct HitMarkup : StatePart<HitMarkup> {
  bool built = false;
  std::array<std::string, kHitFragments> fragments;
  bool link_style = false;
  bool result_template = false;
};

HitMarkup& Markup() {
  HitMarkup& m = State().Part<HitMarkup>();
  if (!m.built) {
    m.built = true;
    Build_HTML_Hit_Markup();
  }
  return m;
}

// The image name is joined on without a separator, so the engine folder has to end in one.
std::string Image_Source(const char* image) { return To_File_URL(Engine_Folder()) + image; }

// A link around a navigation image, as the document renderer writes it.
std::string Navigation_Link(std::int32_t target, const char* image, const char* alt) {
  return "<a href=\"#hit" + std::to_string(target) + "\"><img src=\"" + Image_Source(image) + "\" border=0 alt=\"" +
         alt + "\"></a>";
}

// The length test comes first, so a prefix that would run past the end is a plain mismatch. The
// casts keep toupper defined for bytes above 127.
bool Starts_Without_Case(std::string_view text, std::size_t at, std::string_view prefix) {
  if (at + prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[at + i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

std::size_t Find_Without_Case(std::string_view text, std::string_view wanted, std::size_t from = 0) {
  for (std::size_t at = from; at + wanted.size() <= text.size(); ++at)
    if (Starts_Without_Case(text, at, wanted)) return at;
  return std::string_view::npos;
}

// "<A" followed by a blank or ">" (not "<ABBR").
bool Is_Anchor_Open(std::string_view line, std::size_t at) {
  // A "<A" that ends the line counts as an anchor as well.
  return Starts_Without_Case(line, at, "<A") &&
         (at + 2 == line.size() || line[at + 2] == '>' || std::isspace(static_cast<unsigned char>(line[at + 2])));
}

// Removes SCRIPT elements (which may span lines) from a document line.
std::string Without_Scripts(const std::string& line, bool& in_script) {
  std::string out;
  std::size_t at = 0;
  while (at < line.size()) {
    // The flag belongs to the caller and outlives the call: a script left open on one line
    // swallows the following lines until its end tag turns up.
    if (in_script) {
      const std::size_t close = Find_Without_Case(line, "</SCRIPT", at);
      if (close == std::string::npos) return out;
      const std::size_t end = line.find('>', close);
      if (end == std::string::npos) return out;
      at = end + 1;
      in_script = false;
      continue;
    }
    // A longer name that merely begins with SCRIPT is skipped and the search goes on. A "<SCRIPT"
    // at the very end of the line does count.
    std::size_t open = Find_Without_Case(line, "<SCRIPT", at);
    while (open != std::string::npos && open + 7 < line.size() && line[open + 7] != '>' &&
           !std::isspace(static_cast<unsigned char>(line[open + 7])))
      open = Find_Without_Case(line, "<SCRIPT", open + 1);
    if (open == std::string::npos) {
      out.append(line, at, std::string::npos);
      break;
    }
    out.append(line, at, open - at);
    // The position stays on the opening tag and the next turn looks for the end tag from there, so
    // "a<SCRIPT>b</SCRIPT>c" gives "ac".
    at = open;
    in_script = true;
  }
  return out;
}

// The open document's lines as the page shows them: links made absolute,
// scripts left out.
std::vector<std::string> Page_Lines(const std::string& path) {
  std::vector<std::string> lines;
  bool in_script = false;
  const std::int32_t count = Document_Line_Count();
  // Lines are read in order because the script flag passes from one to the next. Scripts go first,
  // so that the SRC of a removed script is not the one value Rebase_HTML_Link rewrites.
  for (std::int32_t n = 1; n <= count; ++n)
    lines.push_back(Rebase_HTML_Link(Without_Scripts(Read_Document_Line(n), in_script), path));
  return lines;
}

// Hit runs the page will mark: code 6 outside tags.
std::int32_t Count_Marked_Runs(const std::vector<std::string>& lines) {
  std::int32_t runs = 0;
  for (const std::string& line : lines) {
    // Depth restarts on each line, exactly as in Write_Document_As_HTML. Both must judge "outside
    // a tag" alike, or the last hit would link to an anchor that does not exist.
    int depth = 0;
    for (const char c : line) {
      if (c == '<') ++depth;
      else if (c == '>' && depth > 0) --depth;
      else if (c == kHitStart && depth == 0) ++runs;
    }
  }
  return runs;
}

}  // namespace

void Build_HTML_Hit_Markup() {
  // Can be called directly, so it marks the part as built itself; otherwise the next Markup()
  // would build it again. A later call puts the defaults back over the host's fragments but leaves
  // the link style and the template option alone.
  HitMarkup& m = State().Part<HitMarkup>();
  m.built = true;
  const std::string no_more = "<img src=\"" + Image_Source("NOMORE.GIF") + "\" border=\"0\" alt=\"\">";
  m.fragments[0] = no_more;
  m.fragments[1] = "<a href=\"#hit%d\" style=\"text-decoration: none\"><img src=\"" + Image_Source("PREVHIT.GIF") +
                   "\" border=\"0\" alt=\"Previous Hit\"></a>";
  m.fragments[2] = std::string(kHighlight) + "<a name=\"hit%d\"></a>";
  m.fragments[3] = "</b>";
  m.fragments[4] = "<a href=\"#hit%d\" style=\"text-decoration: none\"><img src=\"" + Image_Source("NEXTHIT.GIF") +
                   "\" border=\"0\" alt=\"Next Hit\"></a>";
  m.fragments[5] = no_more;
  // This fragment takes two numbers: the hit's own anchor and the hit that a click on it leads to.
  m.fragments[kLinkStyleHitStart] = std::string("<a name=\"hit%d\"></a><a href=\"#hit%d\">") + kHighlight;
  m.fragments[kLinkStyleHitEnd] = "</b></a>";
}

std::string Format_Hit_Markup(int k, std::initializer_list<std::int32_t> numbers) {
  if (k < 0 || k >= kHitFragments) return {};
  const std::string& fragment = Markup().fragments[static_cast<std::size_t>(k)];
  // The fragment is data (the host may set it): only "%d" is filled, in order.
  std::string out;
  auto next = numbers.begin();
  for (std::size_t i = 0; i < fragment.size(); ++i) {
    // A "%d" beyond the numbers given stays in the text as it is. Fragment 6 with {2, 3} gives the
    // anchor hit2 and a link to #hit3.
    if (fragment[i] == '%' && i + 1 < fragment.size() && fragment[i + 1] == 'd' && next != numbers.end()) {
      out += std::to_string(*next++);
      ++i;
    } else {
      out += fragment[i];
    }
  }
  return out;
}

void Set_Host_Hit_Fragments(std::int32_t part, const std::uint8_t* fragments) {
  if (fragments == nullptr || (part != 0 && part != 1)) return;
  // Goes through Markup() so that the defaults exist first: replacing one part leaves the other
  // part filled.
  HitMarkup& m = Markup();
  const int first = part == 0 ? 0 : kLinkStyleHitStart;
  const int count = part == 0 ? 6 : 2;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* fragment = fragments + static_cast<std::size_t>(i) * kHostFragmentBytes;
    // The first byte is the length, at most 255, so a text cannot leave its 256-byte slot. The
    // host must supply 1536 bytes for part 0 and 512 for part 1, whose second fragment starts at
    // byte 256.
    m.fragments[static_cast<std::size_t>(first + i)].assign(reinterpret_cast<const char*>(fragment + 1), fragment[0]);
  }
}

void Set_Hit_Link_Style(bool on) { Markup().link_style = on; }
bool Hit_Link_Style() { return Markup().link_style; }
void Set_Result_Template_Option(bool on) { Markup().result_template = on; }
bool Take_Result_Template_Option() {
  HitMarkup& m = Markup();
  const bool on = m.result_template;
  m.result_template = false;
  return on;
}

std::string To_File_URL(std::string_view path) {
  if (Starts_Without_Case(path, 0, "HTTP")) return std::string(path);
  std::string url(path);
  if (url.size() > 1 && url[1] == ':') url[1] = '|';
  url = "file:///" + url;
  std::replace(url.begin(), url.end(), '\\', '/');
  return url;
}

std::string Wrap_HTML_Line(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  // The test includes the end itself: a text that ends in CR LF has one last empty line, which
  // keeps that break without adding another.
  while (start <= text.size()) {
    std::size_t end = text.find("\r\n", start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(start, end - start);
    while (line.size() > kWrapWidth) {
      // Looks for the last "<" among the first 140 characters and cuts at the first blank or ">"
      // after it, where HTML takes a line break as white space. With "<IMG SRC=" at 100 in a line
      // of 200, 104 characters go out and 96 remain. A line without such a place stays long.
      const std::size_t open = line.rfind('<', kWrapWidth - 1);
      if (open == std::string_view::npos) break;
      const std::size_t cut = line.find_first_of(" >", open);
      if (cut == std::string_view::npos) break;
      out.append(line.substr(0, cut));
      out += "\r\n";
      line.remove_prefix(cut);
    }
    out.append(line);
    if (last) break;
    out += "\r\n";
    start = end + 2;
  }
  return out;
}

std::string Rebase_HTML_Link(std::string line, const std::string& document_name) {
  std::size_t at = std::string::npos;
  std::size_t attribute_length = 0;
  // The names are tried in this order, so a SRC wins over an HREF that stands before it. The
  // leading blank keeps a longer name that ends in the same letters from matching.
  for (std::string_view attribute : {" SRC", " HREF", " BACKGROUND"}) {
    at = Find_Without_Case(line, attribute);
    if (at != std::string::npos) {
      attribute_length = attribute.size();
      break;
    }
  }
  if (at == std::string::npos) return line;
  std::size_t p = at + attribute_length;
  while (p < line.size() && line[p] == ' ') ++p;
  if (p >= line.size() || line[p] != '=') return line;
  ++p;
  while (p < line.size() && line[p] == ' ') ++p;
  std::size_t begin = p, end = p;
  if (p < line.size() && line[p] == '"') {
    begin = p + 1;
    end = line.find('"', begin);
    if (end == std::string::npos) end = line.size();
  } else {
    // An unquoted value also ends at its tag's ">".
    end = line.find_first_of(" >", begin);
    if (end == std::string::npos) end = line.size();
    // A value in single quotes loses them.
    if (end - begin >= 2 && line[begin] == '\'' && line[end - 1] == '\'') {
      ++begin;
      --end;
    }
  }
  const std::string value = line.substr(begin, end - begin);
  // A "#" value points into the page itself, and one with a colon already names a scheme or a
  // drive, so neither is touched.
  if (value.empty() || value[0] == '#' || value.find(':') != std::string::npos) return line;
  std::string rebased;
  // A value from the root takes only the drive of the document. For C:\A\B.HTM, "/I/X.GIF" becomes
  // C:\I\X.GIF and "X.GIF" becomes C:\A\X.GIF, before To_File_URL gives them their final form.
  if (value[0] == '/' || value[0] == '\\') {
    rebased = document_name.substr(0, std::min<std::size_t>(2, document_name.size())) + value;
  } else {
    const std::size_t slash = document_name.find_last_of("\\/");
    rebased = (slash == std::string::npos ? std::string() : document_name.substr(0, slash + 1)) + value;
  }
  // The folder part of a document name is a Windows path: one separator.
  std::replace(rebased.begin(), rebased.end(), '/', '\\');
  line.replace(begin, end - begin, To_File_URL(rebased));
  return line;
}

// Scans from the start of the line and remembers the latest anchor tag that no "</A>" has closed.
// The whole tag is returned, attributes included, so that the caller can write it again.
std::string Find_Open_Anchor(std::string_view line, std::size_t position) {
  std::size_t at = 0;
  std::string_view open;
  while (at < position && at < line.size()) {
    if (Is_Anchor_Open(line, at)) {
      const std::size_t close = line.find('>', at);
      if (close == std::string_view::npos) break;
      open = line.substr(at, close - at + 1);
      at = close + 1;
    } else if (Starts_Without_Case(line, at, "</A>")) {
      open = {};
      at += 4;
    } else {
      ++at;
    }
  }
  return std::string(open);
}

std::string Write_Document_As_HTML() {
  const std::string& path = Document_Path();
  const bool source_link = Is_URL_Document_Name(path) || File_Exists(path);
  const std::vector<std::string> lines = Page_Lines(path);
  // The anchors follow the runs the lines mark: adjacent hits merged into one
  // run are one anchor, so the last run never links past the end.
  const std::int32_t runs = Count_Marked_Runs(lines);
  // The image at either end of the hit chain links to the source document when that is a URL or an
  // existing file, and is a bare image otherwise.
  auto no_more = [&] {
    const std::string image = "<img src=\"" + Image_Source("NOMORE.GIF") + "\" border=0";
    if (!source_link) return image + ">";
    return "<a href=\"" + To_File_URL(path) + "\">" + image + " alt=\"Original File\"></a>";
  };
  std::string page;
  if (runs > 0) page += Navigation_Link(1, "NEXTHIT.GIF", "First Hit");
  std::int32_t d = 0;
  // Kept outside the line loop, with the anchor, so that a run may end on a later line than it
  // began.
  bool in_hit = false;
  std::string anchor;
  for (const std::string& line : lines) {
    int depth = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '<') {
        ++depth;
      } else if (c == '>' && depth > 0) {
        --depth;
      }
      if (c == kHitStart && depth == 0) {
        anchor = Find_Open_Anchor(line, i);
        // HTML does not nest anchors, so the document's own link is closed before the navigation
        // link and opened again for the highlighted text.
        if (!anchor.empty()) page += "</a>";
        ++d;
        page += d > 1 ? Navigation_Link(d - 1, "PREVHIT.GIF", "Previous Hit") : no_more();
        page += "<a name=\"hit" + std::to_string(d) + "\"></a>" + anchor + kHighlight;
        in_hit = true;
      } else if (in_hit && c >= kHitEnd && c <= 5) {
        page += "</b>";
        if (!anchor.empty()) page += "</a>";
        // Here d is the number of the hit just closed: of 3 runs, the first two link to 2 and 3
        // and the third gets the end image.
        page += d >= runs ? no_more() : Navigation_Link(d + 1, "NEXTHIT.GIF", "Next Hit");
        in_hit = false;
        anchor.clear();
      } else if (c == kHitStart || (c >= 0 && c <= 5) || c == 16) {
        // Layout codes outside a hit, and hit marks inside tags, are dropped.
      } else {
        // Characters are copied without escaping because the lines already carry HTML tags.
        page += c;
      }
    }
    page += "\r\n";
  }
  return page;
}

std::string Write_Document_HTML_File() {
  const std::string name = Temp_File_Name_With_Ext("HTM");
  if (name.empty()) return {};
  Output_File out = Open_Output_File(Host_Path(name), std::ios::binary | std::ios::trunc);
  out << Write_Document_As_HTML();
  // A stream that is in a failed state after the write gives an empty name.
  return out ? name : std::string();
}

}  // namespace brev::engine
