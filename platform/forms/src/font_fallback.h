// Inside the runtime: the faces the forms were designed with, drawn with
// installed faces of the same metrics, so that texts fit the twip layouts.
#pragma once

class QFont;

namespace brev::forms {

// Once per program, before its first window: the design faces ("MS Sans
// Serif", "Arial", "Times New Roman", "Courier New" ...) stand for installed
// faces of their widths, and the program's own font is the design default,
// 8-point "MS Sans Serif".
void UseDesignFonts();

// A fixed-pitch face the forms name ("Andale Mono") falls back to the
// desktop's fixed-pitch font when it is not installed, so that columns
// padded with blanks stay columns. The font keeps the name it was given.
void ApplyFontFallback(QFont& font);

}  // namespace brev::forms
