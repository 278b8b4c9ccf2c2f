// The attachment display on the recording engine: lines drawn run by run,
// keys and hit steps, the answers of a failed open, the steps between
// attachments within the hit list, and the local copies at close.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include <QFrame>

#include "attachments/secure_store.h"
#include "forms/colour.h"
#include "fulltext/display_window.h"
#include "fulltext/doc_profile.h"
#include "fulltext/hit_state.h"
#include "fulltext_fixture.h"
#include "testsupport/local_accounts.h"
#include "testsupport/outside_needs.h"

namespace brev::fulltext::testing {
namespace {

const forms::Colour kRed = forms::Rgb(255, 0, 0);

// A test adds the engine's documents with Document first, because the double reports as many finds
// as it holds, and then calls Show to run the search and open the window on a row. The two
// attachments made here are what ties an engine document to a registration, by the file name both
// carry.
class Display : public FullTextOnDouble {
 protected:
  Display() {
    Attachment(1, 1, 1, "00000001\\00000002.TXT", "C:\\first.txt");
    Attachment(2, 1, 1, "00000002\\00000003.TXT", "C:\\second.txt");
    // fs::remove takes away a plain file or an empty directory and throws on a directory with
    // content, so this has to come before Server builds the tree below images.
    fs::remove(program_dir_ / "images");
    Server("00000001/00000002.TXT", "first on the server");
    Server("00000002/00000003.TXT", "second on the server");
  }
  // An ofstream makes no directories, so the parents come first. Writing again under the same name
  // replaces the old bytes.
  void Server(const std::string& name, const std::string& text) {
    fs::create_directories((program_dir_ / "images/general" / name).parent_path());
    std::ofstream(program_dir_ / "images/general" / name, std::ios::binary) << text;
  }
  // A file that cannot be opened reads as an empty string, so comparing with the expected text
  // also fails when the file has gone.
  std::string ServerText(const std::string& name) {
    std::ifstream in(program_dir_ / "images/general" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The engine numbers documents by their place in this list, the first being 1. Finish with the
  // returned reference before adding another document, as growth of the list may move the
  // elements.
  DoubleDocument& Document(const std::string& name) {
    DoubleDocument document;
    document.file_name = Windows("TMP") + "\\" + name;
    document.words = 10;
    document.hits = 1;
    engine_.documents.push_back(document);
    return engine_.documents.back();
  }
  // Finds, and shows the hit list's row `row`.
  DisplayWindow* Show(int row) {
    // The row counts in the hit list, not in the engine's documents. When the open fails no form
    // of that name is found, and the cast of a null pointer gives null, which tests use as the
    // sign of a refused display.
    search_ = &OpenSearch();
    Find(*search_, "zebra");
    search_->lstHitList->SetRow(row);
    h_.Click(*search_, "cmdall", 5);
    return dynamic_cast<DisplayWindow*>(forms::Forms().FindByName("frmDisplay"));
  }
  TextSearch* search_ = nullptr;
};

TEST_F(Display, DrawsEachLineRunByRun) {
  // Code 6 switches to the hit style and code 2 back to plain. The character after an escape must
  // not be a hex digit, or the compiler would take it into the code.
  Document("00000002.TXT").lines = {"abc\x06hit\x02 def", "x\x03  \x02y", "   indented  ", "tail\x03\x02"};
  DisplayWindow* display = Show(1);
  ASSERT_NE(display, nullptr);
  const int h = display->PBRender->TextHeight("X");
  std::vector<forms::DrawnText> drawn = display->PBRender->Drawn();
  // Seven runs come from four lines: three from the first, two from the second, where the blank
  // run is dropped, and one each from the last two.
  ASSERT_EQ(drawn.size(), 7u);
  EXPECT_EQ(drawn[0], (forms::DrawnText{0, 0, "abc", false, false, false, 0}));
  EXPECT_EQ(drawn[1].text, "hit");
  EXPECT_TRUE(drawn[1].bold && drawn[1].underline && drawn[1].colour == kRed);
  EXPECT_EQ(drawn[1].x, display->PBRender->TextWidth("abc"));
  // The blank before def stays because it lies inside the line, whereas the blanks at both ends of
  // the third line are gone and its text starts at 0.
  EXPECT_EQ(drawn[2].text, " def");
  EXPECT_FALSE(drawn[2].bold || drawn[2].underline || drawn[2].colour == kRed);
  EXPECT_EQ(drawn[3], (forms::DrawnText{0, h, "x", false, false, false, 0}));
  EXPECT_EQ(drawn[4].text, "y");
  EXPECT_EQ(drawn[4].x, drawn[3].x + display->PBRender->TextWidth("x")) << "the blank run takes no room";
  EXPECT_EQ(drawn[5], (forms::DrawnText{0, 2 * h, "indented", false, false, false, 0}));
  EXPECT_EQ(drawn[6].text, "tail") << "a code at the end switches and is not drawn";
  EXPECT_EQ(display->Caption(), "D000001 C:\\first.txt");
}

TEST_F(Display, KeysScrollWithinTheRangeAndHitStepsWrap) {
  DoubleDocument& document = Document("00000002.TXT");
  for (int i = 1; i <= 100; ++i) document.lines.push_back("line " + std::to_string(i));
  // The double walks this list in order and returns the first match, so the hit lines must be
  // ascending.
  document.hit_lines = {3, 50};
  DisplayWindow* display = Show(1);
  ASSERT_NE(display, nullptr);
  ASSERT_GT(display->PageLines, 0);
  // The scroll bar stands inside the text area's frame, along its right edge.
  const auto* area = qobject_cast<const QFrame*>(display->PBRender->Widget());
  ASSERT_NE(area, nullptr);
  // A widget's geometry is given in its parent's coordinates, so comparing it with the area's
  // contentsRect means something only because the area is the bar's parent, as the next check
  // makes sure.
  const QRect bar = display->BVScroll1->Widget()->geometry();
  EXPECT_EQ(display->BVScroll1->Widget()->parentWidget(), area);
  EXPECT_TRUE(area->contentsRect().contains(bar)) << bar.x() << "," << bar.y() << " " << bar.width() << "x"
                                                  << bar.height();
  EXPECT_EQ(bar.right(), area->contentsRect().right());
  EXPECT_EQ(bar.height(), area->contentsRect().height());
  EXPECT_EQ(display->BVScroll1->Value(), 1);
  h_.Key(*display, "PBRender", Qt::Key_End);
  EXPECT_EQ(display->BVScroll1->Value(), 100);
  EXPECT_EQ(display->CurrentLine, 100);
  // From 100 a page more would pass the last line. The step is refused as a whole and not cut down
  // to the end, which the value alone could not tell apart here.
  h_.Key(*display, "PBRender", Qt::Key_PageDown);
  EXPECT_EQ(display->BVScroll1->Value(), 100) << "beyond the range: refused";
  // Home goes to 0, one below the value 1 the window opens with, so the next page down lands
  // exactly on PageLines.
  h_.Key(*display, "PBRender", Qt::Key_Home);
  EXPECT_EQ(display->BVScroll1->Value(), 0);
  h_.Key(*display, "PBRender", Qt::Key_PageDown);
  EXPECT_EQ(display->BVScroll1->Value(), display->PageLines);
  h_.Key(*display, "PBRender", Qt::Key_Down);
  EXPECT_EQ(display->BVScroll1->Value(), display->PageLines + 1);

  h_.Key(*display, "PBRender", Qt::Key_Home);
  std::vector<int32_t> steps;
  for (int i = 0; i < 4; ++i) {
    h_.Click(*display, "cmdall", 2);
    steps.push_back(display->CurrentLine);
  }
  EXPECT_EQ(steps, (std::vector<int32_t>{3, 50, 0, 3}));
  EXPECT_EQ(display->BVScroll1->Value(), 3);
  // The current line is 3, and the double finds no hit below it, so it answers 0 and the window
  // goes there instead of wrapping to 50.
  h_.Click(*display, "cmdall", 1);
  EXPECT_EQ(display->CurrentLine, 0) << "no hit before the first";
}

TEST_F(Display, FailedOpensTellWhyAndClose) {
  // The first number answers an open in mode 0, the second a repeat in mode 1. A result of -2
  // leads to the repeat, and the reason is shown when that fails too. For -3 and -1 the repeat is
  // set to succeed, so the expected refusal shows that none was tried.
  struct Case {
    int16_t first, second;
    std::vector<std::string> prompts;
    bool shown;
  } cases[] = {
      {-2, 0, {}, true},
      {-2, -2, {"ERROR: The document has changed since indexing."}, false},
      {-3, 0, {"ERROR: attachment already exclusively open or insufficient rights."}, false},
      {-1, 0, {"ERROR: opening attachment"}, false},
  };
  for (const Case& c : cases) {
    // With the list emptied, the new document is number 1 again, as the logged calls below expect.
    engine_.documents.clear();
    DoubleDocument& document = Document("00000002.TXT");
    document.open_result = c.first;
    document.reopen_result = c.second;
    document.lines = {"text"};
    h_.Ui().ClearRecords();
    engine_.calls.clear();
    DisplayWindow* display = Show(1);
    EXPECT_EQ(h_.Ui().Prompts(), c.prompts) << c.first << " " << c.second;
    EXPECT_EQ(display != nullptr, c.shown);
    // The search window is disabled exactly while the display is open, so a failed open has to
    // leave it usable.
    EXPECT_TRUE(search_->Enabled() != c.shown);
    if (c.first == -2) {
      EXPECT_EQ(engine_.CallsOf("Open_Document"),
                (std::vector<std::string>{"Open_Document 1 0", "Open_Document 1 1"}));
    }
    // This judges the failed cases alone; while the display is shown its copy may exist.
    EXPECT_FALSE(fs::exists(dir_.path() / "TMP" / "00000002.TXT") && !c.shown) << "no copy stays";
    // The first case leaves its display open, and the second expects to find none, so the search
    // must be unloaded before the next round.
    search_->Unload();
  }
}

TEST_F(Display, AttachmentStepsStayOnTheHitListAndCloseReleasesEverything) {
  // The middle document has no attachment registered and gets no row. Rows 1 and 2 therefore stand
  // for engine documents 1 and 3, and a step to the next row must skip number 2.
  Document("00000002.TXT").lines = {"one"};
  Document("00000099.TXT").lines = {"unlisted"};
  Document("00000003.TXT").lines = {"two"};
  DisplayWindow* display = Show(1);
  ASSERT_NE(display, nullptr);
  EXPECT_FALSE(display->cmdall[0]->Enabled());
  EXPECT_TRUE(display->cmdall[3]->Enabled());
  EXPECT_TRUE(fs::exists(dir_.path() / "TMP" / "00000002.TXT"));

  // The log is emptied so that its front is the first call of the step: the old slot, 100 for
  // document 1, is closed before document 3 is opened.
  engine_.calls.clear();
  h_.Click(*display, "cmdall", 3);
  EXPECT_EQ(SelectedHitDocument, 3);
  EXPECT_EQ(display->txtCurrent[0]->Text(), "D000002");
  EXPECT_EQ(engine_.calls.front(), "Close_Document 100");
  EXPECT_EQ(engine_.CallsOf("Open_Document"), std::vector<std::string>{"Open_Document 3 0"});
  EXPECT_TRUE(display->cmdall[0]->Enabled());
  EXPECT_FALSE(display->cmdall[3]->Enabled()) << "three found, but the list ends at its second row";
  // Another click on the disabled button must leave the selection on document 3.
  h_.Click(*display, "cmdall", 3);
  EXPECT_EQ(SelectedHitDocument, 3);

  // The user changed the copy of the attachment shown: it goes back.
  std::ofstream(dir_.path() / "TMP" / "00000003.TXT", std::ios::binary) << "edited";
  engine_.calls.clear();
  h_.Click(*display, "cmdall", 4);
  h_.Process();
  // The whole log is compared, so closing makes a single engine call, for slot 300. Slot 100 was
  // already given back at the step.
  EXPECT_EQ(engine_.calls, std::vector<std::string>{"Close_Document 300"});
  EXPECT_TRUE(engine_.open_slots.empty());
  EXPECT_FALSE(fs::exists(dir_.path() / "TMP" / "00000002.TXT"));
  EXPECT_FALSE(fs::exists(dir_.path() / "TMP" / "00000003.TXT"));
  EXPECT_EQ(ServerText("00000001/00000002.TXT"), "first on the server") << "unchanged copies do not go back";
  EXPECT_EQ(ServerText("00000002/00000003.TXT"), "edited");
  EXPECT_TRUE(search_->Enabled());
}

// The engine's copy lies in the installation's TMP, which every member of a
// group-shared installation may write to. Replaced before the window closes,
// by a link to another member's private file or by a file of someone
// else's, it is neither stored back nor removed, and the attachment keeps
// its bytes.
TEST_F(Display, ACopyReplacedBeforeCloseIsNotWrittenBack) {
  const fs::path copy = dir_.path() / "TMP" / "00000002.TXT", victim = dir_.path() / "private.txt";
  // Each entry puts something else at the copy's name. The lambdas capture nothing, which lets
  // them convert to plain function pointers.
  const struct {
    const char* replaced_by;
    void (*replace)(const fs::path& copy, const fs::path& victim);
  } cases[] = {
      {"a link to another member's private file",
       [](const fs::path& copy, const fs::path& victim) { fs::create_symlink(victim, copy); }},
      {"someone else's file",
       [](const fs::path& copy, const fs::path&) { std::ofstream(copy, std::ios::binary) << "planted"; }},
  };
  for (const auto& c : cases) {
    // The private file is written afresh for each round, so a change made in one cannot carry over
    // into the next.
    std::ofstream(victim, std::ios::binary) << "another member's notes";
    engine_.documents.clear();
    Document("00000002.TXT").lines = {"one"};
    DisplayWindow* display = Show(1);
    ASSERT_NE(display, nullptr) << c.replaced_by;
    struct stat made {};
    // lstat looks at the name itself, where stat would follow a link. The mask 077 picks the
    // group's and others' permission bits, and none may be set.
    ASSERT_EQ(::lstat(copy.c_str(), &made), 0) << c.replaced_by;
    EXPECT_EQ(made.st_mode & 077, 0u) << "the window's copy is its user's alone";

    // The name must be free first: create_symlink fails on an existing name, and an ofstream would
    // write into the window's own file instead of making a new one.
    fs::remove(copy);
    c.replace(copy, victim);
    h_.Click(*display, "cmdall", 4);
    h_.Process();
    EXPECT_EQ(ServerText("00000001/00000002.TXT"), "first on the server") << c.replaced_by;
    // symlink_status does not follow the link, so it is the entry at the copy's name that is
    // checked and not the file it leads to.
    EXPECT_TRUE(fs::exists(fs::symlink_status(copy))) << c.replaced_by << ": not the window's to remove";
    std::ifstream in(victim, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "another member's notes") << c.replaced_by;
    // Removing a link leaves its target, and frees the name for the next round's copy.
    fs::remove(copy);
    search_->Unload();
  }
  for (const auto& entry : fs::directory_iterator(paths::ToPosix(core::TempDir)))
    EXPECT_FALSE(entry.path().filename().string().starts_with("Display.")) << entry.path() << " stays";
}

// A member of the group that shares TMP puts a file of theirs at the copy's
// name between its making and the engine's open: the engine still reads the
// copy the window made, never the member's file, and the member's file is
// left where it is.
TEST_F(Display, TheEngineReadsTheCopyTheWindowMadeThoughAMemberSwapsItsName) {
  using testsupport::LocalAccounts;
  if (!LocalAccounts::Possible()) BREV_SKIP_MISSING("root's rights, to make a member's account with useradd");
  LocalAccounts accounts;
  ASSERT_TRUE(accounts.made_group());
  const std::string member = accounts.Add(dir_.path() / "member");
  ASSERT_FALSE(member.empty());
  // Execute permission without read lets the member pass through this directory to TMP but not
  // list it.
  fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const fs::path tmp = dir_.path() / "TMP", copy = tmp / "00000002.TXT";
  ASSERT_EQ(accounts.MakeGroupFolder(tmp), 0);
  Document("00000002.TXT").lines = {"one"};
  // Starting at -1 makes the later check fail if the hook did not run, as well as when the command
  // failed.
  int swapped = -1;
  // The double calls this before it reads the file. The move within one directory renames the
  // member's file over the copy's name, so the window's own file is not written into.
  engine_.before_open = [&] {
    swapped = LocalAccounts::Run(member, "printf 'the member s own words' > '" + (tmp / ".planted").string() +
                                             "' && mv -f '" + (tmp / ".planted").string() + "' '" + copy.string() +
                                             "'");
  };
  DisplayWindow* display = Show(1);
  ASSERT_NE(display, nullptr);
  // The hook holds references to locals of this test and must not outlive them.
  engine_.before_open = nullptr;
  ASSERT_EQ(swapped, 0) << "the member could not replace the copy";
  // The double turns the document's Windows name into a path after the swap, so these bytes show
  // that the name led to the window's copy rather than to what then lay in TMP.
  EXPECT_EQ(engine_.opened_bytes, std::vector<std::string>{"first on the server"});
  h_.Click(*display, "cmdall", 4);
  h_.Process();
  EXPECT_EQ(paths::ToPosix(Windows("TMP") + "\\00000002.TXT"), copy.string()) << "pinned only while shown";
  std::ifstream planted(copy, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(planted), {}), "the member s own words");
  EXPECT_EQ(ServerText("00000001/00000002.TXT"), "first on the server");
}

TEST_F(Display, TheSecureStoreFetchesEachAttachmentShownAndReleasesEveryFetchAtClose) {
  Document("00000002.TXT").lines = {"one"};
  Document("00000003.TXT").lines = {"two"};
  std::vector<std::string> transfers;
  // Option -1 is a fetch and 1 a release. The answer false makes the fetch of the second
  // attachment fail while its call is still recorded.
  SetComponentTransfer([&transfers](const std::string& name, int16_t option) {
    transfers.push_back(std::to_string(option) + " " + name);
    return name != "00000002\\00000003.TXT" || option != -1;  // the second fetch fails
  });
  attachments::SetSecureComponentsLoaded(-1);
  DisplayWindow* display = Show(1);
  ASSERT_NE(display, nullptr);
  h_.Click(*display, "cmdall", 3);
  h_.Click(*display, "cmdall", 0);
  h_.Click(*display, "cmdall", 4);
  h_.Process();
  // Both settings reach beyond this test, and the hook refers to the local list, so they are put
  // back before it ends.
  attachments::SetSecureComponentsLoaded(0);
  SetComponentTransfer(nullptr);
  // The first attachment is fetched on opening and again on stepping back, yet released once, and
  // the failed second one is not released.
  EXPECT_EQ(transfers, (std::vector<std::string>{"-1 00000001\\00000002.TXT", "-1 00000002\\00000003.TXT",
                                                 "-1 00000001\\00000002.TXT", "1 00000001\\00000002.TXT"}))
      << "one release for each stored name fetched, none for the failed fetch";
}

TEST_F(Display, ViewProfileOpensTheDocumentsWindowOrTellsWhy) {
  for (const char* detail : {"DocFrm", "ADV0"})
    app::RegisterForm(detail, [name = std::string(detail)]() -> forms::Form& {
      return forms::Load<app::testing::DoubleForm>(name);
    });
  // The record is read before it is rewritten so that its other fields keep their values. A failed
  // assertion in here leaves the lambda alone, not the test.
  auto set_document = [&](const std::string& number, const std::string& flag, int32_t code) {
    core::ClearRecordBuffer(kDocs);
    core::SetField(core::DOCS_registration, number);
    core::db_io_read(kDocs, 2, 1);
    ASSERT_EQ(core::db_io_erc, 0) << number;
    core::SetField(core::DOCS_on_file, flag);
    core::SetField(core::DOCS_sec, code);
    core::db_io_rewrite(kDocs);
  };
  set_document("D000001", "N", 0);
  set_document("D000002", "Y", 0);
  set_document("D000004", "N", 999);
  // Security codes must count for this test, or the code 999 on D000004 would not keep its profile
  // shut.
  core::SecurityUnrestricted = false;
  // The on-file flag chooses the window: N on D000001 opens DocFrm and Y on D000002 opens ADV0. A
  // refusal opens neither and gives one prompt.
  struct Case {
    const char* registration;
    const char* window;
    std::vector<std::string> prompts;
  } cases[] = {
      {"NOSUCH", nullptr, {"No record found with specified registration number"}},
      {"D000004", nullptr, {"Insufficient security code to view document profile"}},
      {"D000001", "DocFrm", {}},
      {"D000002", "ADV0", {}},
  };
  for (const Case& c : cases) {
    h_.Ui().ClearRecords();
    ViewDocProfile(c.registration);
    EXPECT_EQ(h_.Ui().Prompts(), c.prompts) << c.registration;
    // Both names are looked up in each case, so opening the wrong window fails as well as opening
    // none. An open one is unloaded, or the next case would find it.
    for (const char* window : {"DocFrm", "ADV0"}) {
      const bool expected = c.window != nullptr && std::string(c.window) == window;
      EXPECT_EQ(forms::Forms().FindByName(window) != nullptr, expected) << c.registration << " " << window;
      if (forms::Form* open = forms::Forms().FindByName(window)) open->Unload();
    }
  }
  app::UnregisterForm("DocFrm");
  app::UnregisterForm("ADV0");
}

}  // namespace
}  // namespace brev::fulltext::testing
