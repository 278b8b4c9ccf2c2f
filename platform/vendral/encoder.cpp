/*
 * Converts one UTF-32 character at a time to the bytes of a code page through an iconv descriptor
 * held for the encoder's lifetime. A character that can't be converted becomes "?", so Append adds
 * something for every character.
 */
#include "encoder.h"

namespace brev::vendral {
namespace {

// For example 1250 opens "CP1250". A page iconv doesn't know falls back to CP1252; if that fails
// too, the descriptor is -1 and Append writes "?" for anything beyond ASCII.
iconv_t Open_For(std::int32_t code_page) {
  const std::string name = code_page == 65001 ? "UTF-8" : "CP" + std::to_string(code_page);
  iconv_t cd = iconv_open(name.c_str(), "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("CP1252", "UTF-32LE");
  return cd;
}

}  // namespace

Encoder::Encoder(std::int32_t code_page) : code_page_(code_page), cd_(Open_For(code_page)) {}

Encoder::~Encoder() {
  if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
}

void Encoder::Append(char32_t c, std::string& out) {
  if (c < 0x80) {  // every code page the library serves keeps ASCII
    out.push_back(static_cast<char>(c));
    return;
  }
  // Lays the bytes out lowest first by hand, to fit UTF-32LE on any host.
  char in[4] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF), static_cast<char>((c >> 16) & 0xFF),
                static_cast<char>((c >> 24) & 0xFF)};
  char bytes[8];
  char* in_p = in;
  char* out_p = bytes;
  std::size_t in_left = sizeof in;
  std::size_t out_left = sizeof bytes;
  if (cd_ == reinterpret_cast<iconv_t>(-1) ||
      iconv(cd_, &in_p, &in_left, &out_p, &out_left) == static_cast<std::size_t>(-1)) {
    // Puts the descriptor back in its initial state, so a failed character doesn't affect the
    // next.
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    out.push_back('?');
    return;
  }
  // Takes only the bytes iconv wrote: U+20AC gives three in UTF-8 and one in CP1252.
  out.append(bytes, static_cast<std::size_t>(out_p - bytes));
}

}  // namespace brev::vendral
