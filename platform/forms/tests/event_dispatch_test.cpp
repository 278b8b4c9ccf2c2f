// The one gate through which the window system calls a program's handlers:
// whatever a handler leaves untrapped (a click, the form's own focus, a
// timer, a menu command, a key) ends that handler only. An error the
// program knows is told by the program's hook; any other is a run-time
// error box that names the window and the handler, and the program goes on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "forms/button_controls.h"
#include "forms/component_controls.h"
#include "forms/event_dispatch.h"
#include "forms/testing/harness.h"
#include "forms/text_controls.h"
#include "testsupport/wait.h"

namespace brev::forms {
namespace {

using testing::Harness;

class GateWindow : public Form {
 public:
  GateWindow() : Form("frmGate") {
    SetCaption("Gate");
    Move(0, 0, 6000, 4000);
    cmdGo = Add<CommandButton>("cmdGo");
    txtKey = Add<TextBox>("txtKey");
    txtKey->Move(0, 600, 2000, 315);
    tmrPoll = Add<Timer>("tmrPoll");
    mnuFile = AddMenu("mnuFile", "&File");
    mnuGo = AddMenu("mnuGo", "&Go", mnuFile);
  }
  std::function<void()> got_focus;
  CommandButton* cmdGo;
  TextBox* txtKey;
  Timer* tmrPoll;
  Menu* mnuFile;
  Menu* mnuGo;

 protected:
  void Form_GotFocus() override {
    if (got_focus) got_focus();
  }
};

// What the program's own hook knows and tells.
struct ReadFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void GiveTheFormTheFocus(Form& form) {
  QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
  QCoreApplication::sendEvent(&form, &focus);
}

TEST(EventDispatch, AnErrorNoHandlerTrappedNamesItsWindowAndHandlerAndTheProgramGoesOn) {
  const std::function<void()> mismatch = [] { throw RunTimeError(kErrTypeMismatch, "Type mismatch"); };
  const struct {
    const char* handler;
    std::function<void(Harness&, GateWindow&)> fire;
  } cases[] = {
      {"cmdGo_Click",
       [&](Harness& h, GateWindow& w) {
         w.cmdGo->Click.Connect(mismatch);
         h.Click(w, "cmdGo");
       }},
      {"Form_GotFocus",
       [&](Harness&, GateWindow& w) {
         w.got_focus = mismatch;
         GiveTheFormTheFocus(w);
       }},
      {"tmrPoll_Elapsed",
       [&](Harness& h, GateWindow& w) {
         w.tmrPoll->Elapsed.Connect(mismatch);
         w.tmrPoll->SetInterval(1);
         w.tmrPoll->SetEnabled(true);
         testsupport::WaitUntil(
             [&] {
               QCoreApplication::processEvents();
               return !h.Ui().Prompts().empty();
             },
             std::chrono::seconds(10));
         w.tmrPoll->SetEnabled(false);
       }},
      {"mnuGo_Click",
       [&](Harness& h, GateWindow& w) {
         w.mnuGo->Click.Connect(mismatch);
         h.Click(w, "mnuGo");
       }},
      {"txtKey_KeyDown",
       [&](Harness& h, GateWindow& w) {
         w.txtKey->KeyDown.Connect([&](int&, int) { mismatch(); });
         h.Key(w, "txtKey", Qt::Key_F5);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.handler);
    Harness h;
    auto& window = h.Load<GateWindow>();
    window.Show();
    c.fire(h, window);
    ASSERT_EQ(h.Ui().MessageBoxes().size(), 1u) << ::testing::PrintToString(h.Ui().Prompts());
    EXPECT_EQ(h.Ui().MessageBoxes()[0].prompt, std::string("Run-time error '13':\r\n\r\nType mismatch\r\n\r\nIn ") +
                                                    c.handler + " of frmGate (Gate)");
    EXPECT_EQ(h.Ui().MessageBoxes()[0].buttons, vbCritical);
    EXPECT_TRUE(window.IsLoaded()) << "the window stays";
  }
}

TEST(EventDispatch, TheProgramsHookTellsWhatItKnowsAndLeavesTheRestToTheRunTimeError) {
  std::vector<std::string> told;
  const HandlerFailureHook before = SetHandlerFailureHook([&](Form* window, const std::exception& error, bool) {
    if (dynamic_cast<const ReadFailed*>(&error) == nullptr) return false;
    told.push_back((window != nullptr ? window->Name() : "(none)") + ": " + error.what());
    return true;
  });
  {
    Harness h;
    auto& window = h.Load<GateWindow>();
    window.got_focus = [] { throw ReadFailed("Error #94 while reading BXCT rec."); };
    GiveTheFormTheFocus(window);
    EXPECT_EQ(told, std::vector<std::string>{"frmGate: Error #94 while reading BXCT rec."});
    EXPECT_TRUE(h.Ui().MessageBoxes().empty()) << "the hook told it";

    window.got_focus = [] { throw std::logic_error("no such row"); };
    GiveTheFormTheFocus(window);
    EXPECT_EQ(told.size(), 1u);
    ASSERT_EQ(h.Ui().Prompts().size(), 1u);
    EXPECT_EQ(h.Ui().Prompts()[0], "Run-time error:\r\n\r\nno such row\r\n\r\nIn Form_GotFocus of frmGate (Gate)");

    // Whatever a handler throws, even what is no exception of the library's.
    window.got_focus = [] { throw 7; };
    GiveTheFormTheFocus(window);
    ASSERT_EQ(h.Ui().Prompts().size(), 2u);
    EXPECT_EQ(h.Ui().Prompts()[1],
              "Run-time error:\r\n\r\nAn error of unknown kind.\r\n\r\nIn Form_GotFocus of frmGate (Gate)");
  }
  SetHandlerFailureHook(before);
}

// The focus a failing handler's box took comes back and raises the handler
// again: the same failure is told once, until the handler runs clean or
// fails otherwise. A handler the user raises (a click) tells each time.
TEST(EventDispatch, AFailureTheFocusBringsBackIsToldOnceUntilItsCauseChanges) {
  struct Told {
    std::string what;
    bool told_before;
    bool operator==(const Told&) const = default;
  };
  std::vector<Told> hooked;
  const HandlerFailureHook before = SetHandlerFailureHook([&](Form*, const std::exception& error, bool told_before) {
    if (dynamic_cast<const ReadFailed*>(&error) == nullptr) return false;
    hooked.push_back({error.what(), told_before});
    return true;
  });
  {
    Harness h;
    auto& window = h.Load<GateWindow>();
    window.Show();
    std::string failing = "Error #94 while reading BXCT rec.";
    window.got_focus = [&] {
      if (!failing.empty()) throw ReadFailed(failing);
    };
    for (int focus = 0; focus < 3; ++focus) GiveTheFormTheFocus(window);
    EXPECT_EQ(hooked, (std::vector<Told>{{failing, false}, {failing, true}, {failing, true}}))
        << "told once; later ones only give the window back";
    failing = "Error #94 while reading FILE rec.";
    GiveTheFormTheFocus(window);
    EXPECT_EQ(hooked.back(), (Told{failing, false})) << "another cause is told";
    failing.clear();
    GiveTheFormTheFocus(window);
    failing = "Error #94 while reading FILE rec.";
    GiveTheFormTheFocus(window);
    ASSERT_EQ(hooked.size(), 5u);
    EXPECT_EQ(hooked.back(), (Told{failing, false})) << "told again once the handler ran clean";

    // A control's GotFocus and a run-time error the hook leaves to its box alike.
    window.txtKey->GotFocus.Connect([] { throw std::logic_error("no such row"); });
    for (int focus = 0; focus < 2; ++focus) {
      h.Focus(window, "cmdGo");
      h.Focus(window, "txtKey");
    }
    EXPECT_EQ(h.Ui().Prompts().size(), 1u) << ::testing::PrintToString(h.Ui().Prompts());

    window.cmdGo->Click.Connect([] { throw ReadFailed("Error #94 while reading DOCS rec."); });
    hooked.clear();
    h.Click(window, "cmdGo");
    h.Click(window, "cmdGo");
    EXPECT_EQ(hooked, (std::vector<Told>{{"Error #94 while reading DOCS rec.", false},
                                         {"Error #94 while reading DOCS rec.", false}}))
        << "each click the user makes is told";
  }
  SetHandlerFailureHook(before);
}

}  // namespace
}  // namespace brev::forms
