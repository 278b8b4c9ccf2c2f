// The programs' own window icon.
#pragma once

#include <QIcon>

namespace brev::forms {

// The product's mark, a white "B" on the blue of the launcher's splash
// picture, at the sizes the desktop and the child windows' title bars ask
// for. The launcher, the search program and the PDF viewer give it to every
// window they show (QApplication::setWindowIcon), in place of the toolkit's
// own logo or none.
QIcon ProgramIcon();

}  // namespace brev::forms
