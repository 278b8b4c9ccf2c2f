// Tokens and display lines over the character stream: Read_Next_Token cuts
// the stream into words, other text and layout tokens and keeps the
// paragraph and word numbers every reference carries; Apply_Layout_Code
// places one token into the display line being built.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/readers/frame/reader_state.h"
#include "engine/readers/frame/tokens.h"

namespace brev::engine {

// Token_Kind values as plain numbers, for the layout switch.
namespace token {
inline constexpr int kWord = 0;
inline constexpr int kOther = 1;
inline constexpr int kEnd = 2;
inline constexpr int kLine = 3;
inline constexpr int kParagraph = 4;
inline constexpr int kPage = 5;
inline constexpr int kTab = 6;
inline constexpr int kIndent = 7;
inline constexpr int kNothing = 8;
inline constexpr int kPlain = 9;
inline constexpr int kFifth = 13;
}  // namespace token

inline constexpr int kMaxLineWidth = 226;

int Read_Next_Token(ReaderState& r, std::string& text, int maximum = kMaxTokenLength);
void Next_Paragraph_Number(ReaderState& r);
// A document yielding more words than bytes: the indexing run reports it
// when one is active, else error 326.
void Abort_Corrupt_Document(ReaderState& r);
// Installed by the indexing run while it is active; true when it reported.
std::function<bool(ReaderState&)>& Corrupt_Document_Hook();

// Keep_Tab_Codes (multiplex code 14): lines keep tab and indent codes.
// Line wrap width of the mail-store readers (multiplex code 3).
struct LineOptions : StatePart<LineOptions> {
  bool keep_tab_codes = false;
  std::int16_t wrap_width = 144;
};

struct LayoutResult {
  bool page_break = false;
  bool line_complete = false;
  bool consumed = true;
};

LayoutResult Apply_Layout_Code(ReaderState& r, std::int16_t& column, std::string& line, int maximum,
                               std::string_view token_text, int kind, bool hit, int width, bool& paragraph_start);

// A display line kept as its length only. Placing a token into it gives the
// same result, column and reader layout state as placing it into the text,
// so a line can be passed to find where the next one starts without its
// text being built.
struct Line_Length {
  std::size_t length = 0;
  bool empty() const { return length == 0; }
  std::size_t size() const { return length; }
  void clear() { length = 0; }
};

LayoutResult Apply_Layout_Code(ReaderState& r, std::int16_t& column, Line_Length& line, int maximum,
                               std::string_view token_text, int kind, bool hit, int width, bool& paragraph_start);

}  // namespace brev::engine
