// The form's own focus: a form takes the focus when it is given it in code
// (SetFocus) or when the user clicks where no control is; its controls' focus
// is theirs and does not reach the form.
#include <QFocusEvent>

#include "forms/form.h"

namespace brev::forms {

void Form::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (IsLoaded()) RunOwnHandler("Form_GotFocus", [this] { Form_GotFocus(); });
}

}  // namespace brev::forms
