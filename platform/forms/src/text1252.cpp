#include "forms/text1252.h"

#include "codepage/codepage.h"

namespace brev::forms {

QString ToQt(std::string_view text1252) { return QString::fromUtf8(codepage::Cp1252ToUtf8(text1252)); }

std::string FromQt(const QString& text) {
  QByteArray utf8 = text.toUtf8();
  return codepage::Utf8ToCp1252(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

}  // namespace brev::forms
