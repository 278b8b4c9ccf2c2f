#include "font_fallback.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace brev::forms {

namespace {

constexpr const char* kFixedPitchFaces[] = {"Andale Mono"};

bool IsFixedPitchFace(const QString& family) {
  for (const char* face : kFixedPitchFaces)
    if (family.compare(QLatin1String(face), Qt::CaseInsensitive) == 0) return true;
  return false;
}

void RegisterSubstitutes() {
  static const bool registered = [] {
    const QStringList substitutes = {QStringLiteral("DejaVu Sans Mono"),
                                     QFontDatabase::systemFont(QFontDatabase::FixedFont).family(),
                                     QStringLiteral("Monospace")};
    for (const char* face : kFixedPitchFaces)
      if (!QFontDatabase::hasFamily(QLatin1String(face))) QFont::insertSubstitutions(QLatin1String(face), substitutes);
    return true;
  }();
  (void)registered;
}

}  // namespace

void ApplyFontFallback(QFont& font) {
  if (!IsFixedPitchFace(font.family())) return;
  RegisterSubstitutes();
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
}

}  // namespace brev::forms
