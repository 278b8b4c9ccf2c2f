/*
 * Steers Qt's font matching by family name: a design or fixed-pitch face that is not installed
 * gets a substitution list, so a QFont keeps the name it asked for while Qt draws another face.
 * Function-local statics fill Qt's application-wide table once per list: the design faces when the
 * first form is constructed, the fixed-pitch ones when a font first names such a face.
 */
#include "font_fallback.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace brev::forms {

namespace {

constexpr const char* kFixedPitchFaces[] = {"Andale Mono"};

// The design faces and the installed faces made to their metrics, the
// closest first (the Liberation faces come with the installation).
struct DesignFace {
  const char* design;
  const char* installed[3];
};
constexpr DesignFace kDesignFaces[] = {
    {"MS Sans Serif", {"Liberation Sans", "Arimo", "DejaVu Sans"}},
    {"Microsoft Sans Serif", {"Liberation Sans", "Arimo", "DejaVu Sans"}},
    {"MS Shell Dlg", {"Liberation Sans", "Arimo", "DejaVu Sans"}},
    {"Tahoma", {"Liberation Sans", "Arimo", "DejaVu Sans"}},
    {"Arial", {"Liberation Sans", "Arimo", "DejaVu Sans"}},
    {"Arial Black", {"Liberation Sans", "Arimo", "DejaVu Sans"}},
    {"Times New Roman", {"Liberation Serif", "Tinos", "DejaVu Serif"}},
    {"Courier New", {"Liberation Mono", "Cousine", "DejaVu Sans Mono"}},
};

constexpr const char kDefaultFace[] = "MS Sans Serif";
constexpr double kDefaultPoints = 8;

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

void UseDesignFonts() {
  static const bool done = [] {
    // A face the desktop has under the design name is the design face itself.
    for (const DesignFace& face : kDesignFaces) {
      if (QFontDatabase::hasFamily(QLatin1String(face.design))) continue;
      QStringList installed;
      for (const char* name : face.installed) installed << QLatin1String(name);
      // Qt tries substitutes in list order: with Tahoma missing, Liberation Sans is tried first,
      // then Arimo, then DejaVu Sans.
      QFont::insertSubstitutions(QLatin1String(face.design), installed);
    }
    QFont font{QString::fromLatin1(kDefaultFace)};
    font.setPointSizeF(kDefaultPoints);
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
    return true;
  }();
  (void)done;
}

void ApplyFontFallback(QFont& font) {
  // The match ignores case, so "andale mono" counts too; a font of another family returns
  // untouched.
  if (!IsFixedPitchFace(font.family())) return;
  RegisterSubstitutes();
  // Hint and pitch are set even when the face is installed; they guide Qt's choice if neither the
  // name nor a substitute matches.
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
}

}  // namespace brev::forms
