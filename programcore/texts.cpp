/*
 * Trims, compares, wraps and pads texts, many of them blank-padded fields, and reports run-time
 * errors. Padding means the blank alone (code 32), so a tab or a zero byte counts as content when
 * trimming or comparing. ReportRunTimeError sends its words both to ShowMessage and to the trace.
 * The one piece of shared state is the beep handler, and Beep does nothing until SetBeepHandler
 * has set one.
 */
#include "core/texts.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "codepage/codepage.h"
#include "core/show_message.h"
#include "trace.h"

namespace brev::core {

namespace {
void (*g_beep_handler)() = nullptr;

// Codes from 127 up count as well, so accented 1252 letters are replaced along with control
// characters.
bool IsNonPrintable(unsigned char c) { return c <= 31 || c >= 127; }
}  // namespace

bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// True for empty, all-blank or all-zero text; a mixture of zero bytes and blanks gives false.
bool IsNulString(std::string_view text) {
  if (IsBlank(text)) return true;
  return text.find_first_not_of('\0') == std::string_view::npos;
}

// The result points into the caller's text, which must outlive it. For AB and ten blanks, the
// first loop drops eight blanks at once and the second the other two.
std::string_view TrimTrailingBlanks(std::string_view text) {
  // Eight blanks at a time first: long text fields are mostly padding.
  constexpr uint64_t kEightBlanks = 0x2020202020202020ULL;
  size_t end = text.size();
  for (uint64_t chunk; end >= 8; end -= 8) {
    // Copied, not read through a cast pointer, because the text may start at an unaligned address.
    std::memcpy(&chunk, text.data() + end - 8, sizeof chunk);
    if (chunk != kEightBlanks) break;
  }
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

std::string TrimRight(std::string_view text) { return std::string(TrimTrailingBlanks(text)); }

std::string Trim(std::string_view text) {
  const size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  return std::string(text.substr(begin, text.find_last_not_of(' ') - begin + 1));
}

bool SameText(std::string_view a, std::string_view b) {
  return codepage::EqualsNoCase1252(TrimTrailingBlanks(a), TrimTrailingBlanks(b));
}

void ReplaceNonPrintable(std::string& text, std::string_view replacement) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (IsNonPrintable(static_cast<unsigned char>(c)))
      out += replacement;
    else
      out += c;
  }
  text = std::move(out);
}

// Cuts at CR LF or after width characters, even inside a word. An empty text gives one empty line,
// and a closing CR LF adds none.
std::vector<std::string> WrapText(std::string_view text, int width) {
  std::vector<std::string> lines;
  if (width < 1) width = 1;
  const size_t w = static_cast<size_t>(width);
  size_t start = 0;
  do {
    size_t end, next;
    const size_t crlf = text.find("\r\n", start);
    // A break right after a full line belongs to that line: at width 4, abcd CR LF ef gives abcd
    // and ef with no empty line between. It also keeps a cut from parting CR from LF.
    if (crlf != std::string_view::npos && crlf - start <= w) {
      end = crlf;
      next = crlf + 2;
    } else {
      end = std::min(start + w, text.size());
      next = end;
    }
    std::string line(text.substr(start, end - start));
    ReplaceNonPrintable(line, " ");
    lines.push_back(std::move(line));
    start = next;
  } while (start < text.size());
  return lines;
}

void JoinWrappedLines(std::string& text) {
  size_t pos = 0;
  while ((pos = text.find("\r\r\n", pos)) != std::string::npos) {
    text[pos] = ' ';
    pos += 2;
  }
}

std::string PadToLength(std::string_view text, int length) {
  if (length <= 0) return {};
  std::string out(text.substr(0, static_cast<size_t>(length)));
  out.resize(static_cast<size_t>(length), ' ');
  return out;
}

// The sign takes one place, so -7 at width 4 gives -007; a number too long for the width is
// written in full.
std::string ZeroPadded(long long number, int width) {
  const bool negative = number < 0;
  // Negated as unsigned, since the lowest long long has no positive counterpart.
  const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(number) : number;
  char digits[24];
  const size_t count = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
  const size_t places = static_cast<size_t>(std::max(width - (negative ? 1 : 0), 0));
  std::string text(negative ? 1 : 0, '-');
  if (count < places) text.append(places - count, '0');
  text.append(digits, count);
  return text;
}

void TraceMsg(std::string_view text) {
  const std::string line(text);
  TRACE_Msg8(line.c_str());
}

void SetBeepHandler(void (*handler)()) { g_beep_handler = handler; }

void Beep() {
  if (g_beep_handler) g_beep_handler();
}

void ReportRunTimeError(std::string_view module, std::string_view procedure, const RunTimeErrorInfo& error) {
  if (error.failed_read) {
    // Told as every window tells a read that failed (core::TellFailedRead):
    // its own words, the server named after them while it is away.
    constexpr int kExclamation = 48;
    TraceMsg(error.description + " in " + std::string(module) + "-" + std::string(procedure));
    ShowMessage(error.description, kExclamation, "");
    return;
  }
  Beep();
  if (error.number == kErrOutOfMemory) {
    const std::string text = "Cannot proceed due to too many forms open.  Please close some before proceeding.";
    ShowMessage(text, 4096, "");
    TraceMsg(text);
    return;
  }
  const std::string text = "Quillon Run Time Error: " + std::to_string(error.number) + " " + error.description +
                           " in " + std::string(module) + "-" + std::string(procedure);
  ShowMessage(text, 0, "");
  TraceMsg(text);
}

}  // namespace brev::core
