// Opening a result list from a search form: labels in order, caption, the
// old lists gone, the caller unloaded, and the errors its trap receives.
#include <gtest/gtest.h>

#include "app/available_forms.h"
#include "app/result_handoff.h"
#include "forms/testing/harness.h"
#include "forms/text_controls.h"

namespace brev::app {
namespace {

std::vector<std::string> g_written;

// A hidden label that notes the order it was written in.
class NotingLabel : public forms::Label {
 public:
  using Label::Label;
  // Notes the write before passing it on, so the entries stand in the order of the calls, each as
  // name=text.
  void SetText(const std::string& text) override {
    g_written.push_back(Name() + "=" + text);
    Label::SetText(text);
  }
};

// Has just these four labels. The error test relies on "text2" not being among them.
class StandInList : public forms::Form {
 public:
  explicit StandInList(const std::string& name) : Form(name) {
    SetMdiChild(true);
    for (const char* label : {"DoRestriction", "SortField", "text1", "parent"}) Add<NotingLabel>(label);
  }
};

class Caller : public forms::Form {
 public:
  Caller() : Form("pdk0") { SetTag("f_phrase_search"); }
};

class HandOff : public ::testing::Test {
 protected:
  HandOff() {
    g_written.clear();
    for (const char* name : {"sal0", "sdl0"})
      RegisterForm(name, [n = std::string(name)]() -> forms::Form& { return forms::Load<StandInList>(n); });
  }
  // Registrations are not tied to the fixture object, so they are taken back here, before the next
  // test registers the names again.
  ~HandOff() override {
    UnregisterForm("sal0");
    UnregisterForm("sdl0");
  }
  forms::testing::Harness h;
};

TEST_F(HandOff, WritesTheLabelsInOrderShowsTheListAndUnloadsTheCaller) {
  auto& old_list = h.Load<StandInList>("sal0");
  old_list.SetCaption("old");
  auto& caller = h.Load<Caller>();
  HandOffToResultList(caller, "sdl0", {{"DoRestriction", "N", {}}, {"SortField", "5", {}}, {"text1", "fire  safety", {}},
                                       {"parent", "P", "phrase"}},
                      "File Folder phrase search results");
  h.Process();
  // Both lists write into g_written, so an exact match also shows that the old sal0 received no
  // text. The two spaces in "fire  safety" must arrive unchanged.
  EXPECT_EQ(g_written, (std::vector<std::string>{"DoRestriction=N", "SortField=5", "text1=fire  safety", "parent=P"}));
  forms::Form* list = LoadedForm("sdl0");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Caption(), "File Folder phrase search results");
  EXPECT_TRUE(list->Visible());
  EXPECT_EQ(list->FindControl("parent")->Tag(), "phrase");
  EXPECT_EQ(LoadedForm("sal0"), nullptr) << "the open result lists go first";
  EXPECT_EQ(LoadedForm("pdk0"), nullptr);
}

// The first call fails on the list itself. The second loads sal0 and fails on its missing label,
// before the caller's turn to be unloaded, so both forms are still loaded at the end.
TEST_F(HandOff, AMissingListOrLabelIsARunTimeErrorAndTheCallerStays) {
  auto& caller = h.Load<Caller>();
  try {
    HandOffToResultList(caller, "BCL0", {}, "x");
    ADD_FAILURE() << "BCL0 is not available";
  } catch (const forms::RunTimeError& error) {
    EXPECT_EQ(error.Number(), forms::kErrInvalidCall);
  }
  try {
    HandOffToResultList(caller, "sal0", {{"DoRestriction", "Y", {}}, {"text2", "smith", {}}}, "x");
    ADD_FAILURE() << "sal0 here has no text2";
  } catch (const forms::RunTimeError& error) {
    // 730 is the Visual Basic run-time error for a control that is not found.
    EXPECT_EQ(error.Number(), 730);
  }
  EXPECT_NE(LoadedForm("pdk0"), nullptr);
  EXPECT_NE(LoadedForm("sal0"), nullptr) << "what was loaded stays loaded";
}

}  // namespace
}  // namespace brev::app
