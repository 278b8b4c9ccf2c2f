// Inside the runtime: fonts the forms name that the desktop may not have.
#pragma once

class QFont;

namespace brev::forms {

// A fixed-pitch face the forms name ("Andale Mono") falls back to the
// desktop's fixed-pitch font when it is not installed, so that columns
// padded with blanks stay columns. The font keeps the name it was given.
void ApplyFontFallback(QFont& font);

}  // namespace brev::forms
