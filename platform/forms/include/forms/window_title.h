// Room for a window's title: the window manager draws it in its own title
// font, bolder and wider than the programs' text, beside the title bar's
// icon and buttons. A window narrower than that shows its title cut.
#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace brev::forms {

// The width (pixels, the window's inside) at which the title shows whole.
int WidthForTitle(const QString& title);

// A message box takes no minimum width of its own: one as narrow as its
// short prompt is widened to the width of its title.
void KeepTitleShown(QMessageBox& box);

// The same for every message box the dialog opens of its own (a file
// dialog's "File not found", its question before a file is replaced), while
// the dialog lives.
void KeepMessageTitlesShown(QWidget& dialog);

}  // namespace brev::forms
