// The form runtime: load order and Tag lookups of the Forms collection,
// unload with QueryUnload, modal forms and message boxes answered by the
// script, MDI children, key preview and twips.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include <QApplication>
#include <QCoreApplication>
#include <QMdiArea>
#include <QLayout>
#include <QKeySequence>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTest>

#include "forms/button_controls.h"
#include "forms/component_controls.h"
#include "forms/forms_collection.h"
#include "forms/screen.h"
#include "forms/testing/harness.h"
#include "forms/text_controls.h"
#include "testsupport/wait.h"

namespace brev::forms {
namespace {

using testing::Harness;

// Logs its events; refuses to unload while `refuse` is set.
class ProbeForm : public Form {
 public:
  ProbeForm(std::string name, std::string tag, std::vector<std::string>& log) : Form(std::move(name)), log_(log) {
    SetTag(std::move(tag));
  }
  bool refuse = false;

 protected:
  void Form_Load() override { log_.push_back(Name() + " Load"); }
  void Form_Activate() override { log_.push_back(Name() + " Activate"); }
  void Form_Deactivate() override { log_.push_back(Name() + " Deactivate"); }
  void Form_QueryUnload(int& Cancel, int UnloadMode) override {
    log_.push_back(Name() + " QueryUnload " + std::to_string(UnloadMode));
    if (refuse) Cancel = -1;
  }
  void Form_Unload(int&) override { log_.push_back(Name() + " Unload"); }

 private:
  std::vector<std::string>& log_;
};

TEST(FormsCollection, ListsFormsInLoadOrderAndFindsThemByTagWithoutCase) {
  std::vector<std::string> log;  // outlives the harness, which unloads the forms
  Harness h;
  auto& a = h.Load<ProbeForm>("sdk0", "f_text_search", log);
  auto& b = h.Load<ProbeForm>("pak0", "d_phrase_search", log);
  auto& c = h.Load<ProbeForm>("sdl0", "sdl0", log);
  ASSERT_EQ(Forms().Count(), 3);
  EXPECT_EQ(&Forms().Item(0), &a);
  EXPECT_EQ(&Forms().Item(1), &b);
  EXPECT_EQ(&Forms().Item(2), &c);
  EXPECT_EQ(Forms().FindByTag("D_PHRASE_SEARCH"), &b);
  EXPECT_EQ(Forms().FindByTag("b_text_search"), nullptr);
  EXPECT_EQ(Forms().FindByName("SDL0"), &c);

  // Unloading the middle one keeps the others in their order.
  EXPECT_TRUE(b.Unload());
  ASSERT_EQ(Forms().Count(), 2);
  EXPECT_EQ(&Forms().Item(1), &c);
  EXPECT_EQ(Forms().FindByTag("d_phrase_search"), nullptr);
  EXPECT_THROW(Forms().Item(2), RunTimeError);
  EXPECT_EQ(log, (std::vector<std::string>{"sdk0 Load", "pak0 Load", "sdl0 Load", "pak0 QueryUnload 1",
                                            "pak0 Unload"}));
}

TEST(FormsCollection, QueryUnloadCancelKeepsTheFormLoaded) {
  std::vector<std::string> log;  // outlives the harness, which unloads the forms
  Harness h;
  auto& form = h.Load<ProbeForm>("frm", "", log);
  form.Show();
  form.refuse = true;
  EXPECT_FALSE(form.Unload());
  EXPECT_TRUE(form.IsLoaded());
  EXPECT_EQ(Forms().Count(), 1);
  // The user closing the window asks with the control-menu mode, and is refused too.
  form.close();
  h.Process();
  EXPECT_TRUE(form.IsLoaded());
  EXPECT_EQ(log.back(), "frm QueryUnload 0");
  form.refuse = false;
  EXPECT_TRUE(form.Unload());
  EXPECT_EQ(Forms().Count(), 0);
}

// Form_Load that gives up unloads the form again before the caller sees it.
class GivesUpOnLoad : public Form {
 public:
  GivesUpOnLoad() : Form("frmGivesUp") {}

 protected:
  void Form_Load() override { Unload(); }
};

TEST(FormsCollection, AFormThatUnloadsItselfInLoadIsNotListedAndCannotBeShown) {
  Harness h;
  auto& form = h.Load<GivesUpOnLoad>();
  EXPECT_FALSE(form.IsLoaded());
  EXPECT_EQ(Forms().Count(), 0);
  form.Show();  // ignored
  EXPECT_FALSE(form.Visible());
  h.Process();  // deleted here
  EXPECT_EQ(Forms().FindByName("frmGivesUp"), nullptr);
}

// A load that fails leaves no window behind to be shown again half filled:
// its Unload gives back what the load took, and the failure goes on to the
// code that loaded it.
TEST(FormsCollection, AFormWhoseLoadFailsIsUnloadedAndItsFailureGoesOn) {
  struct FailsToLoad : Form {
    explicit FailsToLoad(std::vector<std::string>& log) : Form("stl0"), log_(log) {}

   protected:
    void Form_Load() override {
      log_.push_back("Load");
      throw std::runtime_error("Error #94 while reading CODE rec.");
    }
    void Form_QueryUnload(int&, int) override { log_.push_back("QueryUnload"); }
    void Form_Unload(int&) override { log_.push_back("Unload"); }

   private:
    std::vector<std::string>& log_;
  };
  Harness h;
  std::vector<std::string> log;
  EXPECT_THROW(h.Load<FailsToLoad>(log), std::runtime_error);
  EXPECT_EQ(log, (std::vector<std::string>{"Load", "Unload"}));
  EXPECT_EQ(Forms().FindByName("stl0"), nullptr);
  EXPECT_EQ(Forms().Count(), 0);
}

TEST(FormsCollection, FixedDialogKeepsTheSizeTheCodeGivesIt) {
  std::vector<std::string> log;
  Harness h;
  auto& form = h.Load<ProbeForm>("frmMsgNbMax", "", log);
  form.SetBorderStyle(vbFixedDialog);
  form.SetControlBox(false);
  form.Move(3180, 2325, 5325, 1890);
  form.Show();
  h.Process();
  EXPECT_EQ(form.Width(), 5325 / 15 * 15);
  EXPECT_EQ(form.Window()->minimumSize(), form.Window()->maximumSize());
  EXPECT_FALSE(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint));
}

// Counts its Resize events.
class ResizeProbe : public Form {
 public:
  ResizeProbe() : Form("frmMain") {}
  int resizes = 0;

 protected:
  void Form_Resize() override { ++resizes; }
};

TEST(FormsCollection, MinimiseAndRestoreRaiseResizeThoughTheSizeStays) {
  Harness h;
  auto& form = h.Load<ResizeProbe>();
  form.Show();
  h.Process();
  for (int state : {vbMinimized, vbNormal}) {
    form.resizes = 0;
    form.SetWindowState(state);
    h.Process();
    EXPECT_EQ(form.WindowState(), state);
    EXPECT_GE(form.resizes, 1) << "state " << state;
  }
  form.resizes = 0;
  form.activateWindow();
  h.Process();
  EXPECT_EQ(form.resizes, 0) << "activation is no resize";
}

// A modal question: the caller reads the answer after Show returns.
class AskName : public Form {
 public:
  AskName() : Form("AskName") {
    txtName = Add<TextBox>("txtName");
    cmdOK = Add<CommandButton>("cmdOK");
    cmdOK->SetCaption("OK");
    cmdOK->SetDefault(true);
    cmdOK->Click.Connect([this] { cmdOK_Click(); });
  }
  std::string answer;
  TextBox* txtName;
  CommandButton* cmdOK;

 private:
  void cmdOK_Click() {
    answer = txtName->Text();
    Hide();
  }
};

TEST(ModalForms, TheScriptAnswersAndShowReturns) {
  Harness h;
  h.OnModal("AskName", [&](Form& form) {
    h.Type(form, "txtName", "Smith");
    h.Key(form, "txtName", Qt::Key_Return);  // Enter clicks the default button
  });
  auto& ask = h.Load<AskName>();
  ask.Show(vbModal);
  EXPECT_EQ(ask.answer, "Smith");
  EXPECT_FALSE(ask.Visible());
  EXPECT_TRUE(h.UnansweredModals().empty());
}

// A program under test that asked the application to end (its main window's
// unload does) leaves no pending request behind that would end the next
// test's modal forms before their scripts run.
TEST(ModalForms, AnEarlierTestsQuitDoesNotEndTheNextModalForm) {
  {
    Harness earlier;
    QCoreApplication::exit(0);
  }
  Harness h;
  bool scripted = false;
  h.OnModal("AskName", [&](Form& form) {
    scripted = true;
    h.Type(form, "txtName", "Jones");
    h.Key(form, "txtName", Qt::Key_Return);
  });
  auto& ask = h.Load<AskName>();
  ask.Show(vbModal);
  EXPECT_TRUE(scripted);
  EXPECT_EQ(ask.answer, "Jones");
  EXPECT_TRUE(h.UnansweredModals().empty());
}

TEST(ModalForms, AModalFormWithoutScriptIsClosedAndReported) {
  Harness h;
  auto& ask = h.Load<AskName>();
  ask.Show(vbModal);  // must not wait
  EXPECT_EQ(h.UnansweredModals(), std::vector<std::string>{"AskName"});
  EXPECT_FALSE(ask.IsLoaded());
}

// Deletes only when the user answers Yes.
class DeleteForm : public Form {
 public:
  DeleteForm() : Form("frmDelete") {
    cmdDelete = Add<CommandButton>("cmdDelete");
    cmdDelete->Click.Connect([this] { cmdDelete_Click(); });
  }
  int deleted = 0;
  CommandButton* cmdDelete;

 private:
  void cmdDelete_Click() {
    if (MsgBox("Delete this record?", vbYesNo + vbQuestion, "Confirm") == vbYes) ++deleted;
  }
};

TEST(MessageBoxes, AnswersComeFromTheScriptAndEveryBoxIsRecorded) {
  Harness h;
  SetAppTitle("Brevant");
  auto& form = h.Load<DeleteForm>();
  h.Ui().QueueAnswer(vbNo);
  h.Click(form, "cmdDelete");
  EXPECT_EQ(form.deleted, 0);
  h.Ui().QueueAnswer(vbYes);
  h.Click(form, "cmdDelete");
  EXPECT_EQ(form.deleted, 1);
  // Unscripted: the default button (the first, Yes) answers.
  h.Click(form, "cmdDelete");
  EXPECT_EQ(form.deleted, 2);
  MsgBox("Done");
  const auto& boxes = h.Ui().MessageBoxes();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].prompt, "Delete this record?");
  EXPECT_EQ(boxes[0].buttons, vbYesNo + vbQuestion);
  EXPECT_EQ(boxes[0].title, "Confirm");
  EXPECT_EQ(boxes[0].answer, vbNo);
  EXPECT_EQ(boxes[3].title, "");
  EXPECT_EQ(boxes[3].shown_title, "Brevant");
  EXPECT_EQ(boxes[3].answer, vbOK);
  // An answer the box does not offer is a fault of the script.
  h.Ui().QueueAnswer(vbRetry);
  EXPECT_THROW(MsgBox("Again?", vbYesNo), std::logic_error);
}

TEST(MessageBoxes, DefaultAnswerFollowsButtonsAndDefaultButton) {
  struct Case {
    int buttons;
    int answer;
  } cases[] = {{vbOKOnly, vbOK},
               {vbOKCancel + vbDefaultButton2, vbCancel},
               {vbYesNoCancel + vbDefaultButton3, vbCancel},
               {vbYesNo + vbDefaultButton2 + vbExclamation, vbNo},
               {vbAbortRetryIgnore, vbAbort},
               {vbRetryCancel + vbCritical, vbRetry},
               {vbOKOnly + vbDefaultButton3, vbOK}};
  for (const Case& c : cases) EXPECT_EQ(DefaultAnswer(c.buttons), c.answer) << c.buttons;
}

TEST(MessageBoxes, InputBoxesAnswerFromTheScriptAndUnscriptedOnesAreCancelled) {
  testing::Harness h;
  h.Ui().QueueInput("typed line");
  EXPECT_EQ(InputBox("Enter a line", "Asking"), "typed line");
  EXPECT_EQ(InputBox("Again"), "") << "no script: cancelled";
  ASSERT_EQ(h.Ui().InputBoxes().size(), 2u);
  EXPECT_EQ(h.Ui().InputBoxes()[0].prompt, "Enter a line");
  EXPECT_EQ(h.Ui().InputBoxes()[0].title, "Asking");
  EXPECT_EQ(h.Ui().UnusedAnswers(), 0u);
}

TEST(Screen, FifteenTwipsPerPixelAtNinetySixDpiAndControlsPlacedInTwips) {
  std::vector<std::string> log;
  Harness h;
  ASSERT_EQ(Screen::TwipsPerPixelX(), 15);
  ASSERT_EQ(Screen::TwipsPerPixelY(), 15);
  EXPECT_EQ(Screen::PixelsFromTwipsX(1440), 96);
  EXPECT_EQ(Screen::TwipsFromPixelsY(20), 300);
  auto& form = h.Load<ProbeForm>("frm", "", log);
  // Outer size set before the window has its frame, kept once it is shown.
  form.Move(600, 300, 6000, 4500);
  EXPECT_EQ(form.Width(), 6000);
  form.Show();
  h.Process();
  EXPECT_EQ(form.Width(), 6000);
  EXPECT_EQ(form.Height(), 4500);
  EXPECT_EQ(form.Left(), 600);
  EXPECT_LE(form.ScaleWidth(), 6000);
  form.SetWidth(7500);
  EXPECT_EQ(form.Width(), 7500);
}

class FieldsForm : public Form {
 public:
  explicit FieldsForm(std::vector<std::string>& log) : Form("frmFields"), log_(log) {
    Field = Add<TextBox>("Field");
    Field->Move(1200, 600, 3000, 300);
    SetKeyPreview(true);
    Field->KeyPress.Connect([this](int& KeyAscii) { log_.push_back("Field KeyPress " + std::to_string(KeyAscii)); });
  }
  TextBox* Field;

 protected:
  void Form_KeyDown(int& KeyCode, int Shift) override {
    log_.push_back("Form KeyDown " + std::to_string(KeyCode) + " " + std::to_string(Shift));
    if (KeyCode == 112) KeyCode = 0;  // F1 is the form's
  }
  void Form_KeyPress(int& KeyAscii) override {
    if (KeyAscii >= 'a' && KeyAscii <= 'z') KeyAscii -= 32;  // the form types upper case
  }

 private:
  std::vector<std::string>& log_;
};

TEST(KeyPreview, TheFormSeesKeysFirstAndMayChangeOrSwallowThem) {
  std::vector<std::string> log;  // outlives the harness, which unloads the forms
  Harness h;
  auto& form = h.Load<FieldsForm>(log);
  QWidget* widget = form.Field->Widget();
  EXPECT_EQ(widget->geometry(), QRect(80, 40, 200, 20));
  h.Type(form, "Field", "ab");
  EXPECT_EQ(form.Field->Text(), "AB");
  h.Key(form, "Field", Qt::Key_F1, Qt::ShiftModifier);
  EXPECT_EQ(log, (std::vector<std::string>{"Form KeyDown 65 0", "Field KeyPress 65", "Form KeyDown 66 0",
                                            "Field KeyPress 66", "Form KeyDown 16 1",
                                            "Form KeyDown 112 1"}));
}

TEST(MdiChildren, ShowInsideTheMainWindowAndActivateInTurn) {
  std::vector<std::string> log;  // outlives the harness, which unloads the forms
  Harness h;
  struct Main : MdiForm {
    Main() : MdiForm("SearchMenu") {}
  };
  struct Child : ProbeForm {
    Child(std::string name, std::vector<std::string>& log) : ProbeForm(std::move(name), "", log) { SetMdiChild(true); }
  };
  auto& main = h.Load<Main>();
  main.Move(0, 0, 12000, 9000);
  main.Show();
  auto& one = h.Load<Child>("one", log);
  one.Move(0, 0, 4500, 3000);
  one.Show();
  auto& two = h.Load<Child>("two", log);
  two.Move(300, 300, 4500, 3000);
  two.Show();
  h.Process();
  EXPECT_EQ(Forms().MdiMain(), &main);
  // The main window's back colour is the colour behind its children.
  EXPECT_EQ(main.BackColor(), 0x8000000Cu);
  main.SetBackColor(Rgb(0, 128, 128));
  EXPECT_EQ(main.Area()->background().color(), QColor(0, 128, 128));
  EXPECT_EQ(main.Area()->subWindowList().size(), 2);
  EXPECT_EQ(two.Window()->parentWidget(), main.Area()->viewport());
  EXPECT_EQ(two.Left(), 300);
  EXPECT_EQ(two.Width(), 4500);
  EXPECT_LT(two.ScaleHeight(), two.Height());  // the caption bar takes room
  EXPECT_EQ(main.ActiveForm(), &two);
  one.SetFocus();
  h.Process();
  EXPECT_EQ(main.ActiveForm(), &one);
  EXPECT_EQ(log, (std::vector<std::string>{"one Load", "one Activate", "two Load", "one Deactivate", "two Activate",
                                            "two Deactivate", "one Activate"}));
  // Closing the main window unloads the children first, with the MDI mode.
  log.clear();
  EXPECT_TRUE(main.Unload());
  EXPECT_EQ(log, (std::vector<std::string>{"two QueryUnload 4", "two Unload", "one QueryUnload 4", "one Unload"}));
  EXPECT_EQ(Forms().Count(), 0);
}

// A child opens inside the main window's client area, and the Windows
// menu's arrangements keep a fixed border's size and every title bar inside.
TEST(MdiChildren, OpenInsideTheClientAreaAndArrangingKeepsFixedSizes) {
  Harness h;
  struct Main : MdiForm {
    Main() : MdiForm("SearchMenu") {}
  };
  struct Child : Form {
    Child(std::string name, int border) : Form(std::move(name)) {
      SetMdiChild(true);
      SetBorderStyle(border);
    }
  };
  auto& main = h.Load<Main>();
  main.Move(0, 0, 12000, 9000);
  main.Show();
  h.Process();
  const QSize room = main.ClientSize();
  const QRect client(QPoint(0, 0), room);
  auto& fixed = h.Load<Child>("fixed", vbFixedSingle);
  fixed.Move(9000, 7000, 6990, 3000);  // the design's place runs past the right and bottom edges
  fixed.Show();
  auto& sizable = h.Load<Child>("sizable", vbSizable);
  sizable.Move(-600, 300, 3000, 2000);
  sizable.Show();
  auto& wide = h.Load<Child>("wide", vbFixedDialog);
  wide.Move(3000, 3000, 30000, 2000);  // wider than the main window: its left edge shows
  wide.Show();
  h.Process();
  for (Form* form : {static_cast<Form*>(&fixed), static_cast<Form*>(&sizable)}) {
    SCOPED_TRACE(form->Name());
    EXPECT_TRUE(client.contains(form->Window()->geometry())) << room.width() << "x" << room.height();
  }
  EXPECT_EQ(fixed.Width(), 6990);
  EXPECT_EQ(fixed.Height(), 3000);
  EXPECT_EQ(sizable.Top(), 300) << "a place inside stays";
  EXPECT_EQ(wide.Left(), 0);
  EXPECT_EQ(wide.Top(), 3000);
  wide.Unload();

  const QSize fixed_size = fixed.Window()->size(), sizable_size = sizable.Window()->size();
  sizable.BringToFront();
  main.Arrange(vbCascade);
  h.Process();
  EXPECT_EQ(fixed.Window()->size(), fixed_size);
  EXPECT_EQ(sizable.Window()->size(), sizable_size) << "cascade keeps every size";
  EXPECT_EQ(fixed.Window()->pos(), QPoint(0, 0));
  EXPECT_GT(sizable.Top(), fixed.Top()) << "the one on top one title bar below";
  EXPECT_EQ(sizable.Window()->x(), sizable.Window()->y());
  // On top, the fixed window takes the second tile: wider than its tile, it
  // is kept inside the area all the same. The sizable one fills the first
  // tile: the top half (one above the other) or the left half (side by side).
  fixed.BringToFront();
  struct Tiles {
    int arrangement;
    QRect first_tile;
  };
  for (const Tiles& tiles : {Tiles{vbTileHorizontal, QRect(0, 0, room.width(), room.height() / 2)},
                             Tiles{vbTileVertical, QRect(0, 0, room.width() / 2, room.height())}}) {
    SCOPED_TRACE(tiles.arrangement);
    main.Arrange(tiles.arrangement);
    h.Process();
    EXPECT_EQ(sizable.Window()->geometry(), tiles.first_tile) << "a sizable window fills its tile";
    EXPECT_EQ(fixed.Window()->size(), fixed_size);
    EXPECT_TRUE(client.contains(fixed.Window()->geometry())) << fixed.Window()->x() << "," << fixed.Window()->y();
  }
}

// A sizable window whose Resize sets a width of its own back against its
// tile is kept inside the area all the same.
TEST(MdiChildren, TilesKeepAWindowThatKeepsItsOwnWidthInside) {
  Harness h;
  struct Main : MdiForm {
    Main() : MdiForm("SearchMenu") {}
  };
  struct Keeper : Form {
    explicit Keeper(std::string name) : Form(std::move(name)) {
      SetMdiChild(true);
      SetBorderStyle(vbSizable);
    }
    void Form_Resize() override {
      if (Width() < 7000) SetWidth(7000);
    }
  };
  auto& main = h.Load<Main>();
  main.Move(0, 0, 12000, 9000);
  main.Show();
  h.Process();
  const QRect client(QPoint(0, 0), main.ClientSize());
  auto& first = h.Load<Keeper>("first");
  first.Show();
  auto& last = h.Load<Keeper>("last");
  last.Show();
  h.Process();
  for (int arrangement : {vbTileHorizontal, vbTileVertical}) {
    main.Arrange(arrangement);
    h.Process();
    for (Form* form : {&first, &last}) {
      const QRect shown = form->Window()->geometry();
      EXPECT_GE(form->Width(), 6990) << form->Name() << " keeps its width";
      EXPECT_TRUE(client.contains(shown)) << arrangement << " " << form->Name() << " at " << shown.x() << ","
                                          << shown.y() << " " << shown.width() << " wide in " << client.width();
    }
  }
}

// A fixed-size child window shows its whole inside within its frame, and its
// inside is what Load reads as its scale size, before the window first shows:
// windows lay out their controls and size themselves by it there.
TEST(MdiChildren, AWindowsInsideIsWithinItsFrameFromLoadOn) {
  Harness h;
  struct Main : MdiForm {
    Main() : MdiForm("SearchMenu") {}
  };
  struct Child : Form {
    explicit Child(int border) : Form("child") {
      SetMdiChild(true);
      SetBorderStyle(border);
      Move(0, 0, 6000, 3000);
    }
    void Form_Load() override { at_load = {ScaleWidth(), ScaleHeight()}; }
    std::pair<int, int> at_load;
  };
  auto& main = h.Load<Main>();
  main.Move(0, 0, 12000, 9000);
  main.Show();
  h.Process();
  for (int border : {vbFixedSingle, vbSizable}) {
    SCOPED_TRACE(border);
    auto& child = h.Load<Child>(border);
    child.Show();
    h.Process();
    EXPECT_EQ(child.Width(), 6000);
    EXPECT_EQ(child.Height(), 3000);
    const QRect room = child.Window()->layout()->contentsRect();
    EXPECT_TRUE(room.contains(child.geometry())) << "inside " << child.width() << "x" << child.height()
                                                 << ", the frame's room " << room.width() << "x" << room.height();
    EXPECT_EQ(child.at_load, std::make_pair(child.ScaleWidth(), child.ScaleHeight()));
    EXPECT_NEAR(child.ScaleHeight(), Screen::TwipsFromPixelsY(room.height()), Screen::TwipsFromPixelsY(1));
    child.Unload();
    h.Process();
  }
}

// A child window opens with the focus where its Activate put it, else in
// its first control by tab order.
TEST(Focus, AChildOpensWithTheFocusWhereItsActivatePutIt) {
  Harness h;
  struct Main : MdiForm {
    Main() : MdiForm("SearchMenu") {}
  };
  struct Child : Form {
    explicit Child(bool put) : Form("child"), put_(put) {
      SetMdiChild(true);
      Move(0, 0, 4500, 3000);
      author = Add<TextBox>("author");
      author->Move(120, 600, 1500, 300);
      hidden = Add<TextBox>("hidden");
      hidden->SetVisible(false);
      phrase = Add<TextBox>("phrase");
      phrase->Move(120, 120, 1500, 300);
      hidden->SetTabIndex(0);
      phrase->SetTabIndex(1);
    }
    TextBox *author, *hidden, *phrase;
    bool put_;

   protected:
    void Form_Activate() override {
      if (put_) author->SetFocus();
    }
  };
  auto& main = h.Load<Main>();
  main.Move(0, 0, 12000, 9000);
  main.Show();
  h.Process();
  auto& child = h.Load<Child>(true);
  child.Show();
  h.Process();
  EXPECT_EQ(QApplication::focusWidget(), child.author->Widget());
  // The menu's openers put a shown child in the normal state: the focus stays.
  child.SetWindowState(vbNormal);
  h.Process();
  EXPECT_EQ(QApplication::focusWidget(), child.author->Widget()) << "after the normal window state";
  // One whose Activate chose nothing starts in the first shown control by tab order.
  auto& other = h.Load<Child>(false);
  other.Show();
  other.SetWindowState(vbNormal);
  h.Process();
  EXPECT_EQ(QApplication::focusWidget(), other.phrase->Widget());
}

// Alt and a letter press the child window's own button that marks it, before
// the main window's menu that marks the same letter; the menu opens where the
// window has no such button shown and enabled.
TEST(AccessKeys, AChildWindowsButtonsComeBeforeTheMainWindowsMenus) {
  Harness h;
  struct Main : MdiForm {
    Main() : MdiForm("SearchMenu") {
      for (const char* caption : {"&Space", "&Attachments", "&Windows"}) {
        Menu* menu = AddMenu(std::string("mnu") + caption, caption);
        AddMenu(std::string("item") + caption, "&Open", menu);
      }
    }
  };
  struct Child : Form {
    Child() : Form("frmSearch") {
      SetMdiChild(true);
      Move(0, 0, 6000, 3000);
      words = Add<TextBox>("txtSearch");
      words->Move(120, 120, 3000, 300);
      int left = 120;
      for (const char* caption : {"&Search", "View &Attach", "&Windows", "&Print", "&Print all"}) {
        CommandButton* button = Add<CommandButton>("cmd", Member(static_cast<int>(buttons.size())));
        button->SetCaption(caption);
        button->Move(left, 600, 1100, 315);
        left += 1150;
        button->Click.Connect([this, caption] { clicked.push_back(caption); });
        buttons.push_back(button);
      }
      buttons[2]->SetEnabled(false);
    }
    TextBox* words;
    std::vector<CommandButton*> buttons;
    std::vector<std::string> clicked;
  };
  auto& main = h.Load<Main>();
  main.Move(0, 0, 12000, 9000);
  main.Show();
  auto& child = h.Load<Child>();
  child.Show();
  h.Process();
  const struct {
    Qt::Key key;
    std::vector<std::string> clicked;
    bool menu_opens;
  } cases[] = {
      {Qt::Key_S, {"&Search"}, false},
      {Qt::Key_A, {"View &Attach"}, false},
      {Qt::Key_W, {}, true},   // the window's own is disabled
      {Qt::Key_P, {}, false},  // two of the window's own: the focus moves, nothing is pressed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
    child.clicked.clear();
    h.Key(child, "txtSearch", c.key, Qt::AltModifier);
    // A button pressed by its key shows itself pressed a moment before it clicks.
    if (!c.clicked.empty()) {
      EXPECT_TRUE(testsupport::WaitUntil([&] {
        h.Process();
        return !child.clicked.empty();
      }, std::chrono::seconds(5)));
    }
    EXPECT_EQ(child.clicked, c.clicked);
    QWidget* popup = QApplication::activePopupWidget();
    EXPECT_EQ(popup != nullptr, c.menu_opens);
    if (popup != nullptr) popup->close();
    h.Process();
  }
  EXPECT_EQ(QApplication::focusWidget(), child.buttons[3]->Widget()) << "Alt+P went to the first of its two";
  h.Key(child, "cmd", Qt::Key_P, Qt::AltModifier, 3);
  EXPECT_EQ(QApplication::focusWidget(), child.buttons[4]->Widget()) << "and then to the next";
  EXPECT_TRUE(child.clicked.empty());
}

TEST(Focus, TheFormGetsItsOwnGotFocusOnlyWhenItselfTakesTheFocus) {
  Harness h;
  struct Probe : Form {
    Probe() : Form("probe") {
      Move(0, 0, 4000, 3000);
      box = Add<TextBox>("box");
      box->Move(120, 120, 1500, 315);
    }
    TextBox* box;
    int form_got_focus = 0;

   protected:
    void Form_GotFocus() override { ++form_got_focus; }
  };
  auto& form = h.Load<Probe>();
  form.Show();
  h.Process();
  form.box->SetFocus();
  h.Process();
  EXPECT_EQ(form.form_got_focus, 0) << "a control's focus is not the form's";
  form.SetFocus();
  h.Process();
  EXPECT_EQ(form.form_got_focus, 1);
}

// A message box the window's own code shows takes the activation for a
// moment and gives it back: the window raises neither Deactivate nor
// Activate for it, so the focus stays where the code put it after the box.
// Another window that takes the activation from the box instead leaves the
// window with its Deactivate first.
TEST(Activation, AWindowsOwnBoxRaisesNoActivateWhenItGivesTheActivationBack) {
  Harness h;
  struct Logon : Form {
    Logon(std::string name, std::vector<std::string>& log) : Form(std::move(name)), log_(log) {
      Move(0, 0, 4000, 3000);
      UID = Add<TextBox>("UID");
      UID->Move(120, 120, 1500, 315);
      PWD = Add<TextBox>("PWD");
      PWD->Move(120, 600, 1500, 315);
    }
    TextBox *UID, *PWD;

   protected:
    void Form_Activate() override {
      log_.push_back(Name() + " Activate");
      UID->SetFocus();
    }
    void Form_Deactivate() override { log_.push_back(Name() + " Deactivate"); }

   private:
    std::vector<std::string>& log_;
  };
  const auto wait_active = [&](QWidget& window) {
    return testsupport::WaitUntil([&] {
      h.Process();
      return QApplication::activeWindow() == &window;
    }, std::chrono::seconds(10));
  };
  std::vector<std::string> log;
  auto& login = h.Load<Logon>("login", log);
  login.Show();
  ASSERT_TRUE(wait_active(login));
  ASSERT_EQ(log, std::vector<std::string>{"login Activate"});
  log.clear();

  const auto show_a_box = [&] {
    QMessageBox box(QMessageBox::Warning, "Sign on", "Invalid user id or password");
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    EXPECT_TRUE(wait_active(box));
    box.hide();
  };
  // A refused sign-on: the box, then the password box emptied and focused.
  show_a_box();
  login.PWD->SetFocus();
  login.activateWindow();
  ASSERT_TRUE(wait_active(login));
  EXPECT_EQ(log, std::vector<std::string>{}) << "no Activate nor Deactivate for the window's own box";
  EXPECT_EQ(QApplication::focusWidget(), login.PWD->Widget());

  show_a_box();
  auto& other = h.Load<Logon>("other", log);
  other.Show();
  ASSERT_TRUE(wait_active(other));
  EXPECT_EQ(log, (std::vector<std::string>{"login Deactivate", "other Activate"}));
}

TEST(ZOrder, AControlComesInFrontOfOrGoesBehindTheOthersOfItsContainer) {
  Harness h;
  struct Probe : Form {
    Probe() : Form("probe") {
      Move(0, 0, 4000, 3000);
      first = Add<CommandButton>("first");
      second = Add<CommandButton>("second");
      first->Move(120, 120, 1500, 600);
      second->Move(300, 300, 1500, 600);
    }
    CommandButton* first;
    CommandButton* second;
  };
  auto& form = h.Load<Probe>();
  form.Show();
  h.Process();
  QWidget* surface = form.Surface();
  const QPoint overlap = form.first->Widget()->geometry().bottomRight() - QPoint(2, 2);
  auto on_top = [&] { return surface->childAt(overlap); };
  EXPECT_EQ(on_top(), form.second->Widget()) << "the later control is in front";
  form.first->ZOrder(0);
  EXPECT_EQ(on_top(), form.first->Widget());
  form.first->ZOrder(1);
  EXPECT_EQ(on_top(), form.second->Widget());
}

TEST(Pointer, ScreenPointerGoesThroughTheServices) {
  Harness h;
  Screen::SetMousePointer(vbHourglass);
  EXPECT_EQ(h.Ui().Pointer(), vbHourglass);
  EXPECT_EQ(Screen::MousePointer(), vbHourglass);
  Screen::SetMousePointer(vbDefault);
  EXPECT_EQ(h.Ui().Pointer(), vbDefault);
}

}  // namespace
}  // namespace brev::forms
