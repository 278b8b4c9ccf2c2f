// Leaving a control with Validate, dropping one control on another, and the
// fixed-pitch face the code lists name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QMimeData>
#include <QTest>

#include "forms/button_controls.h"
#include "forms/drag_drop.h"
#include "forms/list_controls.h"
#include "forms/testing/harness.h"
#include "forms/text_controls.h"

namespace brev::forms {
namespace {

using testing::Harness;

// A box that refuses to be left while it holds "bad", and a button behind it.
class Entry : public Form {
 public:
  Entry() : Form("frmEntry") {
    Move(0, 0, 6000, 3000);
    box = Add<TextBox>("txtDate");
    box->Move(120, 120, 2000, 315);
    ok = Add<CommandButton>("cmdOk");
    ok->Move(120, 600, 1200, 375);
    other = Add<TextBox>("txtOther");
    other->Move(120, 1200, 2000, 315);
    box->Validate.Connect([this](int& Cancel) {
      ++validations;
      if (box->Text() == "bad") Cancel = -1;
    });
    box->LostFocus.Connect([this] { ++box_lost; });
    ok->GotFocus.Connect([this] { ++ok_got; });
    ok->Click.Connect([this] { ++clicks; });
  }
  TextBox* box;
  CommandButton* ok;
  TextBox* other;
  int validations = 0, box_lost = 0, ok_got = 0, clicks = 0;
};

TEST(FocusValidation, CancelKeepsTheFocusAndTheClickDoesNotRun) {
  Harness h;
  auto& form = h.Load<Entry>();
  h.Type(form, "txtDate", "bad");
  h.Click(form, "cmdOk");
  EXPECT_EQ(form.validations, 1);
  EXPECT_EQ(form.clicks, 0);
  EXPECT_EQ(QApplication::focusWidget(), form.box->Widget());
  EXPECT_EQ(form.box_lost, 0) << "the box never lost the focus";
  EXPECT_EQ(form.ok_got, 0);

  // Tabbing away is refused the same way.
  QTest::keyClick(form.box->Widget(), Qt::Key_Tab);
  h.Process();
  EXPECT_EQ(form.validations, 2);
  EXPECT_EQ(QApplication::focusWidget(), form.box->Widget());

  // The next click, after the refused one, is a click again once the box is mended.
  form.box->SetText("good");
  h.Click(form, "cmdOk");
  EXPECT_EQ(form.validations, 3);
  EXPECT_EQ(form.clicks, 1);
  EXPECT_EQ(QApplication::focusWidget(), form.ok->Widget());
  EXPECT_EQ(form.box_lost, 1);
  EXPECT_EQ(form.ok_got, 1);
}

TEST(FocusValidation, OnlyControlsThatCauseValidationAsk) {
  Harness h;
  auto& form = h.Load<Entry>();
  form.ok->SetCausesValidation(false);
  h.Type(form, "txtDate", "bad");
  h.Click(form, "cmdOk");
  EXPECT_EQ(form.validations, 0);
  EXPECT_EQ(form.clicks, 1);
  // From the button (no Validate handler) to the other box: nothing to ask.
  h.Focus(form, "txtOther");
  EXPECT_EQ(QApplication::focusWidget(), form.other->Widget());
  EXPECT_EQ(form.validations, 0);
}

class Target : public Form {
 public:
  Target() : Form("frmTarget") {
    Move(0, 0, 6000, 3000);
    Text1 = Add<TextBox>("Text1");
    Text1->Move(120, 120, 3000, 315);
    Plain = Add<TextBox>("Plain");
    Plain->Move(120, 600, 3000, 315);
    Text1->DragDrop.Connect([this](Control& Source, int, int) { dropped.push_back(Source.Name() + "=" + Source.Text()); });
  }
  TextBox* Text1;
  TextBox* Plain;
  std::vector<std::string> dropped;
};

class SourceForm : public Form {
 public:
  SourceForm() : Form("frmSource") {
    Move(0, 0, 4000, 2000);
    lblCode = Add<Label>("lblCode");
    lblCode->SetText("A1\tfirst line");
    lblCode->SetDragMode(vbAutomatic);
  }
  Label* lblCode;
};

TEST(DragDrop, AControlDroppedOnAnotherReachesItsHandler) {
  Harness h;
  auto& source = h.Load<SourceForm>();
  auto& target = h.Load<Target>();
  h.Drop(target, "Text1", *source.lblCode);
  EXPECT_EQ(target.dropped, (std::vector<std::string>{"lblCode=A1\tfirst line"}));

  // A box without a DragDrop handler keeps its text.
  target.Plain->SetText("kept");
  h.Drop(target, "Plain", *source.lblCode);
  EXPECT_EQ(target.Plain->Text(), "kept");

  // A drag of a control that is gone names nothing.
  std::unique_ptr<QMimeData> data(NewDragData(*source.lblCode));
  EXPECT_EQ(DraggedControl(data.get()), source.lblCode);
  source.Unload();
  h.Process();
  EXPECT_EQ(DraggedControl(data.get()), nullptr);
}

TEST(Fonts, AMissingFixedPitchFaceFallsBackToAFixedPitchFont) {
  Harness h;
  auto& form = h.Load<Target>();
  auto* list = form.Text1;
  list->SetFontName("Andale Mono");
  list->SetFontSize(8.25);
  EXPECT_EQ(list->FontName(), "Andale Mono");
  EXPECT_TRUE(QFontInfo(list->Widget()->font()).fixedPitch());
  QFontMetrics metrics(list->Widget()->font());
  EXPECT_EQ(metrics.horizontalAdvance("iiii"), metrics.horizontalAdvance("MMMM"));
}

}  // namespace
}  // namespace brev::forms
