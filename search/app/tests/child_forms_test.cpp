// Placing child windows, finding a record's open detail window, and the
// launcher's hide, show and hand-over of the record the user is on.
#include <cstring>

#include "app/child_forms.h"
#include "app/detail_opener.h"
#include "app/launcher_link.h"
#include "app_fixture.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/field_at.h"

namespace brev::app::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ChildFormsTest : public AppFixture {
 protected:
  // Starts the program and shows the main window with at least 5000 of height inside it, the bound
  // the cascade test later goes below on purpose.
  SearchMenu& StartShown() {
    SearchMenu& main = Start();
    main.Show();
    main.Move(0, 0, 10500, 7500);
    h_.Process();
    EXPECT_GE(InsideHeight(main), 5000);
    return main;
  }
  static DoubleForm& Child(const std::string& name, const std::string& tag = "") {
    DoubleForm& form = forms::Load<DoubleForm>(name, tag);
    form.Show();
    return form;
  }
};

// Follows the shared cascade position from call to call: each placement uses CascadeLeft and
// CascadeTop as they stand and leaves them where the next child should go, so the order of the
// blocks matters.
TEST_F(ChildFormsTest, NewChildrenCascadeFromTheCornerAndStartAgainWhereTheyWouldStickOut) {
  SearchMenu& main = StartShown();
  CascadeLeft = CascadeTop = 500;  // left over from earlier windows
  DoubleForm& first = Child("one");
  CascadeChildForm(first, NextFormInstance());
  EXPECT_EQ(first.Left(), 0) << "the first child goes to the corner";
  EXPECT_EQ(first.Top(), 0);
  // Must be above zero for the rest to mean anything: with a step of 0 the comparisons below would
  // pass with every child in the corner.
  const int step = CascadeStep;
  EXPECT_GT(step, 0) << "the height of a caption bar";
  EXPECT_EQ(CascadeLeft, step);

  DoubleForm& second = Child("two");
  CascadeChildForm(second, NextFormInstance());
  EXPECT_NEAR(second.Left(), step, 15);
  EXPECT_NEAR(second.Top(), step, 15);
  EXPECT_EQ(CascadeTop, 2 * step);

  // One that would reach past the right edge goes to the corner; the next one step in.
  CascadeLeft = static_cast<int16_t>(InsideWidth(main) - 1000);
  DoubleForm& third = Child("three");
  CascadeChildForm(third, NextFormInstance());
  EXPECT_EQ(third.Left(), 0);
  EXPECT_EQ(CascadeLeft, step);
  // CascadeTop stood at 2 * step, so its return to one step shows that running out of width starts
  // the height again too.
  EXPECT_EQ(CascadeTop, step);

  // A main window with little room inside puts every child in the corner.
  main.Move(0, 0, 12000, 4000);
  h_.Process();
  ASSERT_LT(InsideHeight(main), 5000);
  DoubleForm& fourth = Child("four");
  // Made smaller than the usual 4000 by 3000, so that the corner follows from the low main window
  // and not from a large child.
  fourth.Move(0, 0, 2000, 1500);
  CascadeChildForm(fourth, NextFormInstance());
  EXPECT_EQ(fourth.Left(), 0);
  EXPECT_EQ(fourth.Top(), 0);
}

TEST_F(ChildFormsTest, InstanceNumbersCountPastTheOldSixteenBitLimit) {
  int32_t last = 0;
  // Counted from zero, 33000 calls pass 32767, where a signed 16-bit number would turn negative
  // and fail the check below.
  for (int i = 0; i < 33000; ++i) last = NextFormInstance();
  EXPECT_GT(last, 32767);
  EXPECT_EQ(NextFormInstance(), last + 1);
}

// The record buffer supplies the number and part, the expected caption is made from them, and a
// window counts as the record's own by carrying that caption.
TEST_F(ChildFormsTest, DetailWindowOfTheRecordIsFoundByItsCaptionAndBroughtBack) {
  StartShown();
  NextFormConnection = core::MainConnection;
  core::ClearRecordBuffer(kFile);
  core::SetField(core::FILE_no, std::string("F-17"));
  core::SetField(core::FieldAt(kFile, 1028, 4, core::kFieldNumber), int32_t{3});
  const std::string file_caption =
      core::FileCaptions[0] + " F-17 " + core::FileCaptions[1] + " 3  (GENERAL )";
  // Asked before any such window exists, so the later true answer can only come from the window
  // made next.
  EXPECT_FALSE(isWindowOpen("File"));
  DoubleForm& file_window = Child("FIC0", "1234");
  file_window.SetCaption(file_caption);
  // Minimised first, so that the normal state afterwards shows that the question itself restores
  // the window it finds.
  file_window.SetWindowState(forms::vbMinimized);
  EXPECT_TRUE(isWindowOpen("File"));
  EXPECT_EQ(file_window.WindowState(), forms::vbNormal);

  // A document with a blank on-file flag counts as attached; a space names no database.
  core::ClearRecordBuffer(kDocs);
  core::SetField(core::DOCS_registration, std::string("R100"));
  std::string caption;
  ASSERT_TRUE(DetailWindowCaption("Document", caption));
  EXPECT_EQ(caption, "Attached Document - " + core::DocumentCaptions[1] + ": R100  (GENERAL )");
  // The record is unchanged since the call above; the kind alone turns "Attached Document" into
  // "Loose Document".
  ASSERT_TRUE(DetailWindowCaption("Loose Document", caption));
  EXPECT_TRUE(caption.starts_with("Loose Document - "));
  core::ClearRecordBuffer(kSpce);
  core::SetField(core::SPCE_no, std::string("S-1"));
  ASSERT_TRUE(DetailWindowCaption("Space", caption));
  EXPECT_EQ(caption, core::SpaceCaptions[0] + " S-1");

  // The kind is compared exactly.
  EXPECT_FALSE(isWindowOpen("file"));
  // The list holds every box shown so far, so this also proves that the earlier questions showed
  // none.
  EXPECT_THAT(h_.Ui().Prompts(), ElementsAre("Error: Unknown object type."));
}

// A detail window stand-in that keeps what setDirInfo gave it and when.
class DoubleDetail : public DoubleForm, public AcceptsDirInfo {
 public:
  using DoubleForm::DoubleForm;
  // Copies the load count at the moment of the call: 1 means Form_Load had already run, 0 would
  // mean the folder came too early, and -1 that the call never came.
  void setDirInfo(int16_t handle, const std::string& folder, const std::string& prefix) override {
    dir_info_after_load = loads;
    handle_given = handle;
    folder_given = folder;
    prefix_given = prefix;
  }
  int dir_info_after_load = -1;
  int16_t handle_given = 0;
  std::string folder_given, prefix_given;
};

TEST_F(ChildFormsTest, OpeningADetailWindowHandsTheConnectionToANewInstanceOrBringsTheOpenOneBack) {
  StartShown();
  RegisterForm("FIC0", [] () -> forms::Form& { return forms::Load<DoubleDetail>("FIC0"); });
  core::ClearRecordBuffer(kFile);
  core::SetField(core::FILE_no, std::string("F-17"));
  core::SetField(core::FieldAt(kFile, 1028, 4, core::kFieldNumber), int32_t{1});
  // A marker value: each later check for 77 shows that opening changed the connection only for the
  // time of the load.
  NextFormConnection = 77;

  forms::Form* first = OpenDetailWindow("File", "FIC0", core::MainConnection, DetailDirInfo{"data\\other", "OTH"});
  ASSERT_NE(first, nullptr);
  auto& window = dynamic_cast<DoubleDetail&>(*first);
  // Recorded inside Form_Load, the one moment at which the new window can see the connection meant
  // for it.
  EXPECT_EQ(window.connection_at_load, core::MainConnection);
  EXPECT_EQ(window.dir_info_after_load, 1) << "loaded first, then given its folder";
  EXPECT_EQ(window.handle_given, core::MainConnection);
  EXPECT_EQ(window.folder_given, "data\\other");
  EXPECT_EQ(window.prefix_given, "OTH");
  EXPECT_TRUE(window.Visible());
  EXPECT_EQ(NextFormConnection, 77) << "put back";

  // Another record: a second instance of the same form, without setDirInfo.
  core::SetField(core::FILE_no, std::string("F-18"));
  forms::Form* second = OpenDetailWindow("File", "FIC0", core::MainConnection);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(dynamic_cast<DoubleDetail&>(*second).dir_info_after_load, -1);

  // The first record again while its window carries its caption: brought back.
  first->SetCaption(core::FileCaptions[0] + " F-17 " + core::FileCaptions[1] + " 1  (GENERAL )");
  // The buffer must name F-17 again, since the caption looked for is made from the record and has
  // to equal the one just set on the first window.
  core::SetField(core::FILE_no, std::string("F-17"));
  const int loaded = forms::Forms().Count();
  // Here nullptr means that an open window was brought back, not that opening failed; the
  // unchanged form count confirms that nothing was loaded.
  EXPECT_EQ(OpenDetailWindow("File", "FIC0", core::MainConnection), nullptr);
  EXPECT_EQ(forms::Forms().Count(), loaded);
  EXPECT_EQ(NextFormConnection, 77);

  // A form nobody registered: the error reaches the caller, the value is put back.
  EXPECT_THROW(OpenDetailWindow("Box", "BOXVIEW", 5), forms::RunTimeError);
  // Holds although the call above threw, so the value is put back on the error path as well.
  EXPECT_EQ(NextFormConnection, 77);
  UnregisterForm("FIC0");
}

TEST_F(ChildFormsTest, TagsFindFormsAndChildFormsUnloadLastFirst) {
  SearchMenu& main = StartShown();
  DoubleForm& search = Child("sdk0", "f_text_search");
  DoubleForm& box = Child("sboc", "b_text_search");
  forms::Load<DoubleForm>("frmFilesSelected");  // loaded, never shown
  // Tags match whatever their case, but a trailing space in the name asked for makes a difference.
  EXPECT_TRUE(IsFormLoaded("F_TEXT_SEARCH"));
  EXPECT_FALSE(IsFormLoaded("f_text_search "));
  EXPECT_TRUE(FindBoxSearchForm(search));
  EXPECT_FALSE(FindBoxSearchForm(box)) << "the form itself does not count";
  EXPECT_TRUE(FindOpenSearchForm(box));
  EXPECT_FALSE(FindResultSourceForm(search));
  UnloadChildForms();
  // One form left means that the one loaded but never shown was unloaded along with the visible
  // children.
  EXPECT_EQ(forms::Forms().Count(), 1);
  EXPECT_EQ(&forms::Forms().Item(0), &main);
}

// Hiding overwrites the tag of each form it hides with "1", and showing must find that mark and
// restore the former tag, because the search forms are found by their tags.
TEST_F(ChildFormsTest, HideMarksTheShownFormsAndShowGivesBackTheirTags) {
  SearchMenu& main = StartShown();
  DoubleForm& shown = Child("sdk0", "f_text_search");
  DoubleForm& minimised = Child("sak0", "d_text_search");
  minimised.SetWindowState(forms::vbMinimized);
  const winmsg::HWND window = main.SessionHandle();

  EXPECT_EQ(winmsg::SendMessage(window, winmsg::USER_MSG_HIDE, 0, 0), -1);
  EXPECT_FALSE(main.Visible());
  EXPECT_EQ(shown.Tag(), "1");
  EXPECT_TRUE(shown.Window()->isHidden());
  EXPECT_EQ(minimised.Tag(), "d_text_search") << "a minimised form is left alone";

  EXPECT_EQ(winmsg::SendMessage(window, winmsg::USER_MSG_SHOW, 0, 0), -1);
  EXPECT_TRUE(main.Visible());
  EXPECT_TRUE(shown.Visible());
  EXPECT_EQ(shown.Tag(), "f_text_search");
  EXPECT_EQ(minimised.Tag(), "d_text_search");
}

class HandOverTest : public AppFixture {
 protected:
  // The clerk's sign-on values go in before start-up, so that the program starts with the clerk's
  // session and grants.
  HandOverTest() {
    for (const auto& [name, value] : SignOnValues("CLERK")) Set(name, value);
    Start();
  }
  // The record's own security code: bookmark 3 is a code the clerk is not granted.
  static void Restrict(const core::FieldDescriptor& security) { core::SetField(security, int32_t{3}); }
};

TEST_F(HandOverTest, RecordsAreHandedOverUnlessSeveralAreSelected) {
  core::ClearRecordBuffer(kFile);
  HandFileToLauncher("F-17", "2");
  // File, part and document numbers are stored padded with blanks, here to 20, 4 and 10
  // characters; the box and space numbers below are stored as given.
  EXPECT_EQ(Value("DFAULT-FILE-NO"), "F-17                ");
  EXPECT_EQ(Value("DFAULT-PART-NO"), "2   ");
  HandDocumentToLauncher("R100");
  EXPECT_EQ(Value("DFAULT-REGNO"), "R100      ");
  HandBoxToLauncher("B-1");
  HandSpaceToLauncher("S-1");
  EXPECT_EQ(Value("DFAULT-BOX-NO"), "B-1");
  EXPECT_EQ(Value("DFAULT-SPACENO"), "S-1");

  // Removed first, so that a value found missing afterwards proves that the next call wrote
  // nothing.
  Remove("DFAULT-BOX-NO");
  // The multiple selection text is recognised in either case and with trailing blanks, and it
  // leaves earlier values standing, as the file number below shows.
  HandBoxToLauncher("multiple selection  ");
  HandFileToLauncher("Multiple Selection", "1");
  EXPECT_EQ(Value("DFAULT-BOX-NO"), std::nullopt);
  EXPECT_EQ(Value("DFAULT-FILE-NO"), "F-17                ");
}

TEST_F(HandOverTest, RestrictedRecordsTakeBackOnlyTheirOwnHandOver) {
  core::ClearRecordBuffer(kFile);
  // Differs from the numbers handed over, so that the check at the end can tell whether the buffer
  // was restored.
  core::SetField(core::FILE_no, std::string("KEPT"));
  HandFileToLauncher("F-17", "2");
  Restrict(core::FILE_sec);
  HandFileToLauncher("F-99", "2");
  EXPECT_EQ(Value("DFAULT-FILE-NO"), "F-17                ") << "another record's values stay";
  // This time the restricted record is the one whose number the launcher holds, so both the file
  // and the part number are withdrawn.
  HandFileToLauncher("F-17", "2");
  EXPECT_EQ(Value("DFAULT-FILE-NO"), std::nullopt);
  EXPECT_EQ(Value("DFAULT-PART-NO"), std::nullopt);
  std::string kept;
  core::GetField(core::FILE_no, kept);
  EXPECT_EQ(kept, "KEPT") << "the record buffer is given back";

  core::ClearRecordBuffer(kDocs);
  core::SetField(core::DOCS_on_file, std::string("N"));
  HandDocumentToLauncher("R100");
  Restrict(core::DOCS_sec);
  HandDocumentToLauncher("R100");
  EXPECT_EQ(Value("DFAULT-REGNO"), std::nullopt);

  // While the record layer is on another database's connection nothing happens.
  core::SetField(core::DOCS_sec, int32_t{0});
  // The document's security code was set to 0 just before, so the missing value below is due to
  // the connection and not to a restriction.
  core::db_io_set_connection(static_cast<int16_t>(core::MainConnection + 1));
  HandDocumentToLauncher("R200");
  core::db_io_set_connection(core::MainConnection);
  EXPECT_EQ(Value("DFAULT-REGNO"), std::nullopt);
  // Neither a restriction nor the other connection is reported to the user: the hand-over is
  // skipped silently.
  EXPECT_THAT(h_.Ui().Prompts(), IsEmpty());
}

}  // namespace
}  // namespace brev::app::testing
