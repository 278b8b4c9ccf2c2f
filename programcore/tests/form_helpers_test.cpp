/*
 * Checks the helpers that act on forms: read-only mode, message boxes, pointers, caption fitting
 * and date entry. The tests run against a small form loaded in the harness, which records prompts,
 * pointer and event pumping for the checks to read back. Two tests follow one piece of shared
 * state, whether the last open of the records found them unreachable, from the record layer into
 * the text of later boxes. Message handler, completion hook and date switch are global too, so the
 * fixture puts them back after each test.
 */
#include "core/form_helpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>

#include "core/record_layer.h"
#include "core/show_message.h"
#include "core/unreachable_records.h"
#include "forms/button_controls.h"
#include "forms/list_controls.h"
#include "forms/screen.h"
#include "forms/testing/harness.h"
#include "forms/text_controls.h"
#include "testsupport/temp_dir.h"

namespace brev::core {
namespace {

// Holds one control of each kind that the read-only test tells apart. The pointers returned by Add
// are kept so that tests reach the controls without a lookup by name.
class Detail : public forms::Form {
 public:
  Detail() : Form("detail") {
    text = Add<forms::TextBox>("Title");
    combo = Add<forms::ComboBox>("Kind");
    check = Add<forms::CheckBox>("Vital");
    label = Add<forms::Label>("lblTitle");
    button = Add<forms::CommandButton>("cmdOK");
    date = Add<forms::MaskEdBox>("DateDue");
  }
  forms::TextBox* text;
  forms::ComboBox* combo;
  forms::CheckBox* check;
  forms::Label* label;
  forms::CommandButton* button;
  forms::MaskEdBox* date;
};

class FormHelpers : public ::testing::Test {
 protected:
  // The form is loaded through h, so h must stay declared before form: members are built in
  // declaration order, whatever the initializer list says.
  FormHelpers() : form(h.Load<Detail>()) { InstallFormServices(); }
  // These settings outlive the fixture. Without the reset, a handler or date switch from one test
  // would still act in the next.
  ~FormHelpers() override {
    SetMessageHandler(nullptr);
    forms::SetMessageCompletion(nullptr);
    DateEntrySwitch = "N";
  }
  // No short-date setting of the user: dates read day first.
  testsupport::TempDir settings;
  // Built after settings, whose path it uses, and before the harness, so the form is loaded with
  // the empty configuration folder already in place.
  testsupport::ScopedEnv config{"XDG_CONFIG_HOME", settings.path().string()};
  forms::testing::Harness h;
  Detail& form;
};

// Read-only acts differently by kind: text and combo boxes are locked, the text box also leaves
// the tab order, and the check box is disabled. Label, button and masked box stay enabled. Passing
// 0 must undo what -1 did.
TEST_F(FormHelpers, ReadOnlyByControlKind) {
  SetFormReadOnly(form, -1);
  EXPECT_TRUE(form.text->Locked());
  EXPECT_FALSE(form.text->TabStop());
  EXPECT_TRUE(form.combo->Locked());
  EXPECT_FALSE(form.check->Enabled());
  EXPECT_TRUE(form.label->Enabled());
  EXPECT_TRUE(form.button->Enabled());
  EXPECT_TRUE(form.date->Enabled());

  SetFormReadOnly(form, 0);
  EXPECT_FALSE(form.text->Locked());
  EXPECT_TRUE(form.text->TabStop());
  EXPECT_TRUE(form.check->Enabled());
}

TEST_F(FormHelpers, MessagesPointersAndMeasures) {
  ShowMessage("Saved", 0, "Title");
  EXPECT_EQ(h.Ui().Prompts(), std::vector<std::string>{"Saved"});

  // The count is taken just before the call because only the difference matters: the hourglass
  // helper lets events run twice.
  const int events = h.Ui().DoEventsCount();
  ShowHourglass(form);
  EXPECT_EQ(form.MousePointer(), forms::vbHourglass);
  EXPECT_EQ(h.Ui().DoEventsCount(), events + 2);
  ShowDefaultPointer(form);
  EXPECT_EQ(form.MousePointer(), forms::vbDefault);
  SetScreenPointer(forms::vbHourglass);
  EXPECT_EQ(h.Ui().Pointer(), forms::vbHourglass);

  // The height comes from the form's own font, so the check holds on any machine. A box ten text
  // lines high counts as showing nine.
  const int line = form.TextHeight("I");
  form.text->Move(0, 0, 2000, line * 10);
  EXPECT_EQ(LinesPerControl(form, *form.text), 9);

  form.label->Move(0, 0, 600, 300);
  const std::string caption = "A caption far too long for a narrow label";
  SizeControlToCaption(caption, *form.label, form);
  // The label must show a real beginning of the caption: shorter than the whole, found at position
  // 0 by rfind, and no wider than the label's 600. The uncut caption is kept beside it.
  const std::string shown = form.label->Text();
  EXPECT_LT(shown.size(), caption.size());
  EXPECT_EQ(caption.rfind(shown, 0), 0u);
  EXPECT_LE(form.TextWidth(shown), 600);
  EXPECT_EQ(form.label->CutCaption(), caption) << "kept whole for the layout check";
  // At a width of 20000 the new caption fits, and the cut caption remembered from the narrow label
  // must be emptied, not left behind.
  form.label->Move(0, 0, 20000, 300);
  SizeControlToCaption("Short", *form.label, form);
  EXPECT_EQ(form.label->Text(), "Short");
  EXPECT_EQ(form.label->CutCaption(), "") << "shown whole";
}

// The record layer's open answered as `status`.
void OpenAnswered(short status) {
  // Static, so the lambda can read it without a capture. It is assigned on a separate line because
  // an initializer would run on the first call only, and later calls would still answer with the
  // first status.
  static short answer;
  answer = status;
  SetRecordCalls({.open = [](FileControlBlock*, const char*) { return answer; }});
  db_io_open(kFile, "");
  // The replaced calls are dropped at once; what the open left behind, reachable or not, is what
  // the tests go on to use.
  SetRecordCalls({});
}

// Once the records could not be reached, every box names them after its own
// words: one a window shows itself as one shown through ShowMessage, once.
TEST_F(FormHelpers, EveryBoxNamesUnreachableRecordsOnce) {
  OpenAnswered(kUnreachable);
  const std::string told = UnreachableRecordsMessage();
  // Boxes repeat only the reason, so the part from the last " Erc = " on is cut off before
  // comparing.
  const std::string reason = told.substr(0, told.rfind(" Erc = "));
  ShowMessage("Document read error: 94", 0, "");
  forms::MsgBox("Error #94 while reading doc. rec.");
  forms::Ui().MsgBox("Attachment List", forms::vbOKOnly, "");
  // This text already is the unreachable message, so nothing may be added to it; the expected list
  // holds it unchanged.
  ShowMessage(told, 0, "");
  // An answer of "not found" shows that the records were reached, which ends the state: "Saved"
  // appears without the reason.
  OpenAnswered(IO_NOT_FOUND);
  forms::MsgBox("Saved");
  EXPECT_EQ(h.Ui().Prompts(),
            (std::vector<std::string>{"Document read error: 94\n" + reason, "Error #94 while reading doc. rec.\n" + reason,
                                      "Attachment List\n" + reason, told, "Saved"}));
}

// A key or a click in one of the program's windows begins the user's next
// action: a box it shows without a failed read of its own names no failure
// of reads before it (the server may be back since). Keys and clicks in a
// message box answer the action that showed it and forget nothing.
TEST_F(FormHelpers, TheNextActionOfTheUserNamesNoFailureOfReadsBeforeIt) {
  OpenAnswered(kUnreachable);
  // The box is never shown. Sending the key straight to it is enough to pass through the
  // application's event handling.
  QMessageBox box;
  QKeyEvent answer(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&box, &answer);
  ShowMessage("Error #94 while reading FILE rec.", 0, "");
  EXPECT_NE(h.Ui().Prompts().back(), "Error #94 while reading FILE rec.") << "the reason follows";
  EXPECT_TRUE(db_io_records_unreachable());
  const struct {
    const char* action;
    QEvent::Type type;
  } actions[] = {{"a key", QEvent::KeyPress}, {"a click", QEvent::MouseButtonPress}};
  for (const auto& a : actions) {
    // The state is set again in each round, since the key of the first round has cleared it.
    // Otherwise the click would pass without having cleared anything.
    OpenAnswered(kUnreachable);
    if (a.type == QEvent::KeyPress) {
      QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
      QApplication::sendEvent(form.text->Widget(), &key);
    } else {
      QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
      QApplication::sendEvent(form.button->Widget(), &click);
    }
    EXPECT_FALSE(db_io_records_unreachable()) << a.action;
    ShowMessage("No record selected", 0, "");
    EXPECT_EQ(h.Ui().Prompts().back(), "No record selected") << a.action;
  }
}

// Follows one date through the box: the digits 120549 fill the mask as 12/05/49__, and the
// conversion writes 12/05/2049 back into the same control, completing the year to four digits.
TEST_F(FormHelpers, DateChecksOnAMaskedBox) {
  ControlDateBox box(*form.date);
  SetDateMask(box);
  EXPECT_EQ(form.date->Mask(), "##/##/####");
  h.Type(form, "DateDue", "120549");
  ASSERT_EQ(form.date->Text(), "12/05/49__");
  DateEntrySwitch = "N";
  EXPECT_EQ(MaskTextToDate(box), true);
  EXPECT_EQ(form.date->Text(), "12/05/2049");

  form.date->SetText("");
  // The same empty box gives two answers: mode 3 accepts it, mode 2 rejects it. The single prompt
  // at the end proves that only the rejection speaks to the user.
  EXPECT_EQ(ValidateDateControl(box, 3, "Due"), kDateEmptyAllowed);
  EXPECT_EQ(ValidateDateControl(box, 2, "Due"), kDateInvalid);
  EXPECT_EQ(h.Ui().Prompts(), std::vector<std::string>{"Invalid Date: Due"});
}

}  // namespace
}  // namespace brev::core
