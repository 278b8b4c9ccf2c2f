#include "forms/text1252.h"

#include <array>

#include "codepage/codepage.h"

namespace brev::forms {

namespace {

// The character of each byte, taken once from the code page library: every
// 1252 character is one UTF-16 unit, so a text crosses a unit a byte (the
// forms cross every caption, cell and list item this way).
const std::array<char16_t, 256>& CharacterOfByte() {
  static const std::array<char16_t, 256> table = [] {
    std::array<char16_t, 256> characters{};
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      characters[static_cast<size_t>(b)] =
          QString::fromUtf8(codepage::Cp1252ToUtf8(std::string_view(&byte, 1))).at(0).unicode();
    }
    return characters;
  }();
  return table;
}

}  // namespace

QString ToQt(std::string_view text1252) {
  const std::array<char16_t, 256>& character = CharacterOfByte();
  QString text(static_cast<qsizetype>(text1252.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (const char byte : text1252) *out++ = QChar(character[static_cast<unsigned char>(byte)]);
  return text;
}

std::string FromQt(const QString& text) {
  QByteArray utf8 = text.toUtf8();
  return codepage::Utf8ToCp1252(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

}  // namespace brev::forms
