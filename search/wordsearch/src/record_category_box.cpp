/*
 * Joins a locked text box and a button into a field for choosing a record category. The button
 * opens the term picker, and the picked term is turned into an id. The id is kept in the text
 * box's Tag, while the text shows the id padded to the code column and then the term. Closing the
 * picker without a pick returns both to *ALL.
 */
#include "wordsearch/record_category_box.h"

#include "app/available_forms.h"
#include "app/search_menu.h"
#include "core/form_helpers.h"
#include "core/pick_values.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/keys.h"
#include "forms/ui_services.h"
#include "core/record_category.h"
#include "code_column.h"

namespace brev::wordsearch {

namespace {
const std::string kAllLine = core::PadToLength("*ALL", kCodeColumn) + "SELECT ALL";
}  // namespace

bool PickTerm() {
  forms::Form& picker = app::LoadForm(kTermPicker);
  // Lines up the right edges: a main window at 100 with width 1000 and a picker of width 300 put
  // the picker at 800.
  if (app::SearchMenu* main = app::MainWindow())
    picker.Move(main->Left() + main->Width() - picker.Width(), main->Top(), picker.Width(), picker.Height());
  // The result comes back through these shared variables, so an earlier pick must be cleared or it
  // would count again.
  core::PickMade = 0;
  core::PickedValue.clear();
  picker.Show(forms::vbModal);
  return core::PickMade == 1;
}

RecordCategoryBox::RecordCategoryBox(forms::TextBox& text, forms::CommandButton& button)
    : text_(text), button_(button) {
  text_.SetLocked(true);
  button_.Click.Connect([this] { Choose(); });
  text_.DblClick.Connect([this] {
    text_.SetSelStart(0);
    text_.SetSelLength(static_cast<int>(text_.Text().size()));
  });
  text_.KeyUp.Connect([this](int& KeyCode, int) { KeyUp(KeyCode); });
}

void RecordCategoryBox::Reset() {
  text_.SetText(kAllLine);
  text_.SetTag("*ALL");
  button_.SetEnabled(app::FormAvailable(kTermPicker));
}

void RecordCategoryBox::Choose() {
  forms::Form& form = text_.Parent();
  core::ShowHourglass(form);
  if (PickTerm()) {
    const std::string term = core::Trim(core::PickedValue);
    const std::string id = term.empty() ? std::string() : core::Trim(core::GetRecordCategoryId(core::PickedValue));
    if (id.empty()) {
      // An empty Tag would restrict the list to records without a category.
      core::ShowMessage("No record category was selected.", forms::vbOKOnly + forms::vbInformation, "");
    } else {
      text_.SetText(core::PadToLength(id, kCodeColumn) + term);
      text_.SetTag(id);
    }
  } else {
    text_.SetText(kAllLine);
    text_.SetTag("*ALL");
  }
  core::ShowDefaultPointer(form);
}

void RecordCategoryBox::KeyUp(int key) {
  // An empty box passes as well, since 0 equals 0, and is merely emptied again.
  const bool whole = text_.SelLength() == static_cast<int>(text_.Text().size());
  if (whole && (key == forms::vbKeyBack || key == forms::vbKeyDelete || key == forms::vbKeySpace)) {
    text_.SetText("");
    text_.SetTag("");
  }
}

}  // namespace brev::wordsearch
