// Passwords kept in document-source rule files (TARQ.FTP, TARQ.ACT). The
// scrambled form of a password of n characters (n at most 127, printable
// characters) is 2n printable characters: n that encode it and n check
// characters. The form hides a password from a glance, nothing more; it takes
// no key.
#pragma once

#include <string>
#include <string_view>

namespace brev::engine {

// Empty when the password is too long or holds a character outside 32..126.
std::string Scramble_Password(std::string_view password);
// The password; a text of one NUL character when the form is broken.
std::string Unscramble_Password(std::string_view scrambled);

}  // namespace brev::engine
