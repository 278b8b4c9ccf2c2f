/*
 * Turns each character into a code character and a check character, both shifted by its position
 * and kept in the printable range. The codes come first and the checks after them, so "AB" becomes
 * "LPNV". Reading back decodes each position and recomputes its check before accepting it.
 */
#include "engine/frame/password.h"

namespace brev::engine {

namespace {

constexpr int kFirst = 32;
constexpr int kRange = 95;  // printable characters 32..126
constexpr std::size_t kMaxLength = 127;

int Encode(int c, int i) { return kFirst + (c - kFirst + 3 * i + 11) % kRange; }
// A remainder can be negative in C++, so 190 is added before the second one. For 'L' at position
// 0, 76 - 32 - 11 = 33 gives 65, which is 'A'.
int Decode(int s, int i) { return kFirst + ((s - kFirst - 3 * i - 11) % kRange + 2 * kRange) % kRange; }
int Check(int c, int i) { return kFirst + ((c - kFirst) * 7 + i + 5) % kRange; }
bool Printable(int c) { return c >= kFirst && c < kFirst + kRange; }

}  // namespace

std::string Scramble_Password(std::string_view password) {
  if (password.size() > kMaxLength) return {};
  std::string coded, checks;
  for (std::size_t i = 0; i < password.size(); ++i) {
    const int c = static_cast<unsigned char>(password[i]);
    if (!Printable(c)) return {};
    coded += static_cast<char>(Encode(c, static_cast<int>(i)));
    checks += static_cast<char>(Check(c, static_cast<int>(i)));
  }
  return coded + checks;
}

std::string Unscramble_Password(std::string_view scrambled) {
  // One NUL character marks a broken form, because empty input is the valid form of an empty
  // password.
  const std::string broken(1, '\0');
  if (scrambled.size() % 2 != 0 || scrambled.size() / 2 > kMaxLength) return broken;
  const std::size_t n = scrambled.size() / 2;
  std::string password;
  for (std::size_t i = 0; i < n; ++i) {
    const int s = static_cast<unsigned char>(scrambled[i]);
    const int check = static_cast<unsigned char>(scrambled[n + i]);
    if (!Printable(s) || !Printable(check)) return broken;
    const int c = Decode(s, static_cast<int>(i));
    if (Check(c, static_cast<int>(i)) != check) return broken;
    password += static_cast<char>(c);
  }
  return password;
}

}  // namespace brev::engine
