/*
 * Reads a drawing object's fields one after another from a byte vector that the stream only refers
 * to, so the vector must outlive it. All reads share one bit position and one failure mark, which
 * is never cleared; the compressed forms are built on the single bit and the raw byte. Since a
 * field's length depends on its own leading bits, callers must read or skip every field in order
 * to reach a later one. Texts are collected as raw bytes and then passed through a state machine
 * that resolves their control sequences.
 */
#include "engine/readers/containers/dwg_bit_stream.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/readers/formats/ansi_text.h"
#include "engine/readers/frame/reader_state.h"

namespace brev::engine {

namespace {

constexpr std::int32_t kMaxEedPart = 8192;
constexpr std::int32_t kMaxGraphics = 8196;

// Gives -1 for a character that is no hex digit, which callers test before using the value.
int Hex_Value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper >= 'A' && upper <= 'F' ? upper - 'A' + 10 : -1;
}

}  // namespace

int DwgBitStream::B() {
  if (At_End()) {
    failed_ = true;
    return 0;
  }
  // Bit 0 of the position is the top bit of the first byte: position 10 is byte 1, shifted right
  // by 5.
  const int bit = (bytes_[position_ / 8] >> (7 - position_ % 8)) & 1;
  ++position_;
  return bit;
}

int DwgBitStream::BB() {
  // The high bit is read in a statement of its own because C++ does not fix the order in which the
  // operands of | are evaluated.
  const int high = B();
  return high << 1 | B();
}

std::uint8_t DwgBitStream::RC() {
  // With fewer than 8 bits left, the rest is given up and the position goes to the end, so later
  // reads fail too.
  if (position_ + 8 > bytes_.size() * 8) {
    position_ = bytes_.size() * 8;
    failed_ = true;
    return 0;
  }
  std::uint8_t value = 0;
  for (int i = 0; i < 8; ++i) value = static_cast<std::uint8_t>(value << 1 | B());
  return value;
}

double DwgBitStream::RD() {
  std::uint8_t raw[8];
  for (std::uint8_t& byte : raw) byte = RC();
  double value = 0;
  // The bytes are copied in stream order, which gives the right number on a little-endian host.
  std::memcpy(&value, raw, sizeof value);
  return value;
}

std::int32_t DwgBitStream::RL() {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(RC()) << (8 * i);
  return static_cast<std::int32_t>(value);
}

// A two-bit code picks the form: a signed 16-bit value with its low byte first, an unsigned byte
// (0 to 255), or the constants 0 and 256 with no further bits. At the end of the data the result
// is also 0, so only the failure mark tells the two apart.
std::int32_t DwgBitStream::BS() {
  switch (BB()) {
    case 0: {
      const std::uint32_t low = RC();
      return static_cast<std::int16_t>(low | static_cast<std::uint32_t>(RC()) << 8);
    }
    case 1:
      return RC();
    case 2:
      return 0;
    default:
      return 256;
  }
}

std::int32_t DwgBitStream::BL() {
  switch (BB()) {
    case 0:
      return RL();
    case 1:
      return RC();
    default:
      return 0;
  }
}

double DwgBitStream::BD() {
  switch (BB()) {
    case 0:
      return RD();
    case 1:
      return 1.0;
    default:
      return 0.0;
  }
}

// Patches the bytes of the default instead of storing a whole number. Code 0 keeps it, code 1
// replaces the four low bytes, and code 2 replaces bytes 4 and 5 first and then the four low ones,
// leaving the top two with sign and exponent. Code 3 reads a full double.
double DwgBitStream::DD(double default_value) {
  std::uint8_t raw[8];
  std::memcpy(raw, &default_value, sizeof raw);
  switch (BB()) {
    case 0:
      break;
    case 1:
      for (int i = 0; i < 4; ++i) raw[i] = RC();
      break;
    case 2:
      raw[4] = RC();
      raw[5] = RC();
      for (int i = 0; i < 4; ++i) raw[i] = RC();
      break;
    default:
      return RD();
  }
  double value = 0;
  std::memcpy(&value, raw, sizeof value);
  return value;
}

bool DwgBitStream::BE() {
  if (B() == 0) {
    BD();
    BD();
    BD();
  }
  return !failed_;
}

double DwgBitStream::BT() { return B() == 1 ? 0.0 : RD(); }

// Four bits of code and four of byte count, then that many bytes, which are skipped without being
// decoded. A first byte of 0x02 skips two bytes; 0x52 is refused for its code 5.
bool DwgBitStream::H() {
  int code = 0;
  for (int i = 0; i < 4; ++i) code = code << 1 | B();
  int count = 0;
  for (int i = 0; i < 4; ++i) count = count << 1 | B();
  if (code != 0 || count < 1 || failed_) return false;
  Skip_Bytes(count);
  return !failed_;
}

std::string DwgBitStream::T() {
  const std::int32_t length = BS();
  std::string raw;
  // The bound is tested before each byte, so a text cut off by the end of the data comes back
  // shortened without setting the failure mark. A negative length gives an empty text.
  for (std::int32_t i = 0; i < length && position_ + 8 <= bytes_.size() * 8; ++i)
    raw.push_back(static_cast<char>(RC()));
  return Decode_DWG_Text(raw);
}

bool DwgBitStream::EED() {
  for (;;) {
    const std::int32_t size = BS();
    // This test must precede the one for 0: past the end BS gives 0, which would pass for the
    // closing size.
    if (failed_) return false;
    if (size == 0) return true;
    if (size >= kMaxEedPart || size < 0) return false;
    Skip_Bytes(size);
    if (failed_) return false;
  }
}

bool DwgBitStream::Graphics() {
  if (B() == 0) return !failed_;
  const std::int32_t size = RL();
  if (failed_ || size <= 0 || size >= kMaxGraphics) return false;
  Skip_Bytes(size);
  return !failed_;
}

void DwgBitStream::Skip_Bytes(std::int64_t n) {
  const std::uint64_t bits = static_cast<std::uint64_t>(n) * 8;
  if (position_ + bits > bytes_.size() * 8) {
    position_ = bytes_.size() * 8;
    failed_ = true;
    return;
  }
  position_ += bits;
}

std::string Decode_DWG_Text(const std::string& text) {
  enum class State { kPlain, kPercent, kDoublePercent, kBackslash, kParameter, kUnicode, kMultibyte };
  std::string out;
  State state = State::kPlain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // characters from 0x80 up can have.
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    switch (state) {
      case State::kPlain:
        if (c == '\\')
          state = State::kBackslash;
        else if (c == '%')
          state = State::kPercent;
        else
          out.push_back(c);
        break;
      case State::kPercent:
        if (c == '%') {
          state = State::kDoublePercent;
        } else {
          out += '%';
          out += c;
          state = State::kPlain;
        }
        break;
      case State::kDoublePercent:
        if (upper == 'D')
          out += '\xB0';
        else if (upper == 'P')
          out += '\xB1';
        else if (upper == 'C' || c == '%')
          out += '\xF8';
        else
          out += std::string("%%") + c;
        state = State::kPlain;
        break;
      case State::kBackslash:
        // Plain is the default that the branches below override. A letter none of them knows is
        // dropped together with its backslash.
        state = State::kPlain;
        if (upper == 'P') {
          out += static_cast<char>(rc::kLine);  // a paragraph break ends the line
        } else if (c == '\\') {
          out += '\\';
        } else if (upper == 'U') {
          state = State::kUnicode;
        } else if (upper == 'M') {
          state = State::kMultibyte;
        } else if (std::string_view("ACFHQTW").find(upper) != std::string_view::npos) {
          state = State::kParameter;
        }
        break;
      case State::kParameter:
        // Everything up to the semicolon is dropped, so "\H2.5;Big" gives "Big"; without a
        // semicolon the rest of the text is lost.
        if (c == ';') state = State::kPlain;
        break;
      case State::kUnicode:
        state = State::kPlain;
        if (c != '+') break;
        if (i + 4 >= text.size()) {
          i = text.size();  // left open: nothing
          break;
        }
        {
          const std::string digits = text.substr(i + 1, 4);
          std::uint32_t value = 0;
          bool hex = true;
          for (const char d : digits) {
            const int v = Hex_Value(d);
            hex = hex && v >= 0;
            value = value << 4 | static_cast<std::uint32_t>(std::max(v, 0));
          }
          // Four valid digits become one character; otherwise the four characters are kept as they
          // stand.
          out += hex ? std::string(1, Wide_To_Ansi(value)) : digits;
          i += 4;
        }
        break;
      case State::kMultibyte:
        if (c != '+') break;
        state = State::kPlain;
        // In "\M+1C4E3" this steps from the plus sign to the 1; the two pairs after it give the
        // bytes 0xC4 and 0xE3.
        ++i;  // the code page's digit
        for (int pair = 0; pair < 2; ++pair) {
          if (i + 2 >= text.size()) {
            i = text.size();  // left open: nothing
            break;
          }
          const char first = text[i + 1];
          const char second = text[i + 2];
          i += 2;
          if (Hex_Value(first) < 0 || Hex_Value(second) < 0) {
            out += second;
            break;
          }
          out += static_cast<char>(Hex_Value(first) << 4 | Hex_Value(second));
        }
        break;
    }
  }
  // A percent sign the text ends with is kept, as in "50%".
  if (state == State::kPercent) out += '%';
  // Both signs were held back while waiting for a code letter, so they are written now.
  if (state == State::kDoublePercent) out += "%%";
  return out;
}

}  // namespace brev::engine
