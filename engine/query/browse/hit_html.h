// HTML pages of an open document with its hits highlighted and linked: the
// markup fragments of the hit anchors and navigation images, the helpers that
// rewrite a document's own links and wrap long lines, and the page written for
// the open document's display lines (hit runs are code 6 ... code 2).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace brev::engine {

// Fragment numbers: 0 no more hits before, 1 previous-hit link, 2 hit start,
// 3 hit end, 4 next-hit link, 5 no more hits after, 6 and 7 hit start and end
// of the link style.
inline constexpr int kHitFragments = 8;
inline constexpr int kLinkStyleHitStart = 6;
inline constexpr int kLinkStyleHitEnd = 7;
inline constexpr std::size_t kHostFragmentBytes = 256;

// The default fragments of the instance (engine folder images).
void Build_HTML_Hit_Markup();
// Fragment k with its "%d" places filled by the numbers in order.
std::string Format_Hit_Markup(int k, std::initializer_list<std::int32_t> numbers);
// Replaces the first six fragments (part 0) or the last two (part 1) by the
// host's, each a 256-byte short string; other parts do nothing.
void Set_Host_Hit_Fragments(std::int32_t part, const std::uint8_t* fragments);
void Set_Hit_Link_Style(bool on);
bool Hit_Link_Style();
// One-shot: the next template page uses the "_result" template.
void Set_Result_Template_Option(bool on);
bool Take_Result_Template_Option();

// "C:\A\B.GIF" as file:///C|/A/B.GIF; an HTTP name unchanged.
std::string To_File_URL(std::string_view path);
// Text with every line over 140 characters broken inside a tag.
std::string Wrap_HTML_Line(std::string_view text);
// The line with its first SRC, HREF or BACKGROUND value made absolute against
// the document's name.
std::string Rebase_HTML_Link(std::string line, const std::string& document_name);
// The "<A ...>" tag open at position, or empty.
std::string Find_Open_Anchor(std::string_view line, std::size_t position);

// The page of the open document's lines with hit navigation.
std::string Write_Document_As_HTML();
// Writes that page into a new temporary .HTM file; its name (empty on failure).
std::string Write_Document_HTML_File();

}  // namespace brev::engine
