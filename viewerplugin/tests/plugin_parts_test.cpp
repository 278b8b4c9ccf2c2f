// The plug-in's parts inside the viewer host: the plug-in is linked into the
// test and started as a file's would be, so the tests can look at its records
// and call its operations directly.
#include <QClipboard>
#include <QGuiApplication>
#include <fstream>
#include <sstream>

#include "about_box.h"
#include "debug_log.h"
#include "document_paths.h"
#include "guarded_calls.h"
#include "hit_document_store.h"
#include "plugin_globals.h"
#include "request_handlers.h"
#include "version_info.h"
#include "versioninfo/versioninfo.h"
#include "viewer_fixture.h"

// The test passes the entry point to the host by address, and its C linkage must match the
// definition's or the link fails.
extern "C" std::int32_t PlugInMain(std::uint32_t, std::uint32_t*, brev::pdfviewer::abi::SetupProc*, void*);

namespace brev::fennick {
namespace {

using namespace testing;

// One viewer serves the whole suite, so open documents and the plug-in's record list are shared
// state that TearDown resets. Menu items and the debug switch are not reset there; a test that
// changes them must put them back.
class PluginParts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (Env()) return;
    Start_Viewer([](const std::string&) { ASSERT_TRUE(pdfviewer::Start_Linked_Plugin(PlugInMain, "linked")); });
  }
  void TearDown() override {
    Close_All_Documents();
    // Records outlive the documents they name, as closing a document removes none. A leftover
    // would upset the slot numbers and list sizes that the store test counts on.
    HitDocumentList().clear();
  }

  // The record SHOWHITS makes for an open fixture.
  HitDocument* Show(const std::string& name, const vendral::testing::Fixture_Pdf& pdf, const std::string& hits,
                    Handle* document = nullptr) {
    // The hits text is appended as it stands, so it brings its own leading separator: "|0|6" is
    // page 0, offset 6. The pointer returned belongs to the store and is good only while the
    // record stays there; callers that use it test for null first.
    std::string path;
    const Handle opened = Open_Fixture(name, pdf, &path);
    if (document) *document = opened;
    EXPECT_NE(opened, 0);
    Reply("SHOWHITS|" + path + hits);
    return FindHitDocument(path);
  }
};

TEST_F(PluginParts, HighlightTextIsHandedToTheHostByteForByte) {
  std::string path;
  const Handle document = Open_Fixture("xml.pdf", Three_Pages(), &path);
  std::int32_t error = 0;
  HitDocument record(path, FindOpenDocument(path, &error));
  // With no hits yet, a text is still built and handed over, with an empty Highlight element; it
  // becomes texts[0].
  ASSERT_TRUE(record.BuildHighlightXml());
  // The hits are unsorted and hold a duplicate, and must come out in the same order with both
  // copies. Offset 65536 is one more than 16 bits hold and would turn into 0 there.
  record.AddHit(0, 12);
  record.AddHit(2, 0);
  record.AddHit(2, 0);
  record.AddHit(0, 65536);
  ASSERT_TRUE(record.BuildHighlightXml());
  const auto texts = pdfviewer::Highlight_Texts(document);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "<XML>\n<Body units=characters>\n<Highlight>\n</Highlight>\n</Body>\n</XML>\n");
  EXPECT_EQ(texts[1],
            "<XML>\n<Body units=characters>\n<Highlight>\n<loc pg=0 pos=12 len=1>\n<loc pg=2 pos=0 len=1>\n"
            "<loc pg=2 pos=0 len=1>\n<loc pg=0 pos=65536 len=1>\n</Highlight>\n</Body>\n</XML>\n");
  EXPECT_EQ(texts[1].find('\r'), std::string::npos);
  // The host marks the word of each located character: gamma (0, 2) and theta (2, 0).
  const auto marked = pdfviewer::Highlighted_Words(document);
  // Page 0 has alpha at 0, beta at 6 and gamma at 11, so offset 12 is gamma's second letter and
  // marks word 2.
  EXPECT_NE(std::find(marked.begin(), marked.end(), std::make_pair(0, 2)), marked.end());
  EXPECT_NE(std::find(marked.begin(), marked.end(), std::make_pair(2, 0)), marked.end());

  HitDocument orphan(path, 0);
  EXPECT_FALSE(orphan.BuildHighlightXml());
  EXPECT_EQ(pdfviewer::Highlight_Texts(document).size(), 2u);
}

TEST_F(PluginParts, StoreReusesEmptiedSlotsAndMatchesPathsIgnoringCase) {
  std::string a, b, c, d;
  Open_Fixture("a.pdf", Three_Pages(), &a);
  Open_Fixture("b.pdf", Three_Pages(), &b);
  Open_Fixture("c.pdf", Three_Pages(), &c);
  Open_Fixture("d.pdf", Three_Pages(), &d);
  for (const std::string& path : {a, b, c}) EXPECT_EQ(Reply("SHOWHITS|" + path), "SUCCESS|FALSE|FALSE");
  // REMOVE empties slot 1 but leaves it in the list, so the next new path, d, goes there and the
  // size stays 3 instead of growing to 4.
  EXPECT_EQ(Reply("REMOVE|" + b), "SUCCESS");
  EXPECT_EQ(Reply("SHOWHITS|" + d + "|0|6"), "SUCCESS|FALSE|FALSE");
  auto& records = HitDocumentList();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1]->path, d);

  std::string upper = a;
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  // The upper-case request finds a's record instead of adding a fourth, and the record takes over
  // the spelling of the latest request. Looking up the old spelling still gives the same record.
  EXPECT_EQ(Reply("SHOWHITS|" + upper + "|0|0"), "SUCCESS|FALSE|FALSE");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]->path, upper);
  EXPECT_EQ(records[0]->hits.size(), 1u);
  EXPECT_EQ(FindHitDocument(a), records[0].get());
}

TEST_F(PluginParts, ShowHitsForADocumentNotOpenDropsTheOldRecord) {
  std::string path;
  const Handle document = Open_Fixture("gone.pdf", Three_Pages(), &path);
  EXPECT_EQ(Reply("SHOWHITS|" + path + "|0|0"), "SUCCESS|FALSE|FALSE");
  pdfviewer::Close_Document(document);
  // The failed SHOWHITS also takes the old record away. NAVHIT in the same situation answers ERROR
  // but leaves the record for a reopened document.
  EXPECT_EQ(Reply("SHOWHITS|" + path + "|0|0"), "ERROR");
  EXPECT_EQ(FindHitDocument(path), nullptr);
}

TEST_F(PluginParts, NavigationGoesPageByPage) {
  Handle document = 0;
  HitDocument* record = Show("nav.pdf", Three_Pages(), "|0|0|0|6|2|6", &document);
  ASSERT_NE(record, nullptr);
  // Each flag starts as the opposite of what the first call must store, so a flag left unwritten
  // fails the test.
  bool previous = true, next = false;
  // The view on page 0 with the current hit 0.
  ASSERT_TRUE(record->NavigateHits(0, &previous, &next));
  EXPECT_EQ(record->currentHit, 0);
  EXPECT_FALSE(previous);
  EXPECT_TRUE(next);
  // Hits 0 and 1 are on page 0 and hit 2 is on page 2. With page 0 in view, a step forward passes
  // over hit 1 and lands on hit 2.
  ASSERT_TRUE(record->NavigateHits(1, &previous, &next));
  EXPECT_EQ(record->currentHit, 2);
  EXPECT_TRUE(previous);
  EXPECT_FALSE(next);
  ASSERT_TRUE(record->ShowCurrentHit());
  EXPECT_EQ(pdfviewer::Shown_Page(document), 2);
  ASSERT_TRUE(record->NavigateHits(-1, &previous, &next));
  EXPECT_EQ(record->currentHit, 1);  // the last hit of page 0
  // The flags tell of hits on a page other than the new hit's own, so hit 0, on the same page as
  // hit 1, doesn't count as a previous one.
  EXPECT_FALSE(previous);
  EXPECT_TRUE(next);

  // The user turned to page 2 while the current hit is on page 0: a step
  // forward stops at the next hit off the shown page, which lies before it.
  record->currentHit = 0;
  ASSERT_TRUE(pdfviewer::Go_To_Page(document, 2));
  ASSERT_TRUE(record->NavigateHits(1, &previous, &next));
  EXPECT_EQ(record->currentHit, 1);
  EXPECT_FALSE(previous);
  EXPECT_TRUE(next);

  // Out of the list: refused.
  record->currentHit = 3;
  EXPECT_FALSE(record->NavigateHits(0, &previous, &next));
  EXPECT_FALSE(record->ShowCurrentHit());
}

TEST_F(PluginParts, HitsAllOnTheShownPageRunToTheEndOfTheList) {
  HitDocument* record = Show("same.pdf", Three_Pages(), "|0|0|0|6|0|11");
  ASSERT_NE(record, nullptr);
  bool previous = true, next = true;
  // No hit lies off the shown page, so a step forward ends at the last hit and a step back at the
  // first. A larger step changes nothing: -5 and the largest int stop at the ends too.
  ASSERT_TRUE(record->NavigateHits(1, &previous, &next));
  EXPECT_EQ(record->currentHit, 2);
  EXPECT_FALSE(previous);
  EXPECT_FALSE(next);
  ASSERT_TRUE(record->NavigateHits(-5, &previous, &next));
  EXPECT_EQ(record->currentHit, 0);
  ASSERT_TRUE(record->NavigateHits(2147483647, &previous, &next));
  EXPECT_EQ(record->currentHit, 2);
}

TEST_F(PluginParts, EmptyHitListNavigatesNowhere) {
  HitDocument* record = Show("empty.pdf", Three_Pages(), "");
  ASSERT_NE(record, nullptr);
  bool previous = true, next = true;
  // An empty list is a success with both flags cleared, while a record without an open document
  // fails and leaves the flags alone.
  ASSERT_TRUE(record->NavigateHits(1, &previous, &next));
  EXPECT_FALSE(previous);
  EXPECT_FALSE(next);
  EXPECT_TRUE(record->ShowCurrentHit());
  HitDocument closed("x", 0);
  previous = next = true;
  EXPECT_FALSE(closed.NavigateHits(1, &previous, &next));
  EXPECT_TRUE(previous);  // untouched
}

TEST_F(PluginParts, HitRectangleIsThatOfTheFirstWordReachingTheOffset) {
  Handle document = 0;
  HitDocument* record = Show("rect.pdf", Three_Pages(), "|0|8|0|6|0|500", &document);
  ASSERT_NE(record, nullptr);
  // Brings the fixed-point page coordinate to the scale of Word_Rect. The cast drops the fraction,
  // hence the tolerance of 1 in the comparisons.
  auto device_left = [](abi::Fixed value) { return static_cast<int>(abi::Fixed_To_Double(value) * 1.25); };
  HitRect rect{};
  // Offset 8 is past beta's start at 6, so the first start at or after it is gamma's 11; offset 6
  // is met by beta itself. Highlighting goes by another rule: the host marks the word that holds
  // the character.
  record->currentHit = 0;  // inside "beta": the next word, "gamma"
  ASSERT_TRUE(record->GetCurrentHitRect(&rect));
  EXPECT_NEAR(device_left(rect.left), pdfviewer::Word_Rect(document, 0, 2).left(), 1);
  record->currentHit = 1;  // "beta" itself
  ASSERT_TRUE(record->GetCurrentHitRect(&rect));
  EXPECT_NEAR(device_left(rect.left), pdfviewer::Word_Rect(document, 0, 1).left(), 1);
  record->currentHit = 2;  // beyond every word: the page is shown, no rectangle
  EXPECT_FALSE(record->GetCurrentHitRect(&rect));
  EXPECT_FALSE(record->ShowCurrentHit());
}

TEST_F(PluginParts, ShowingAHitScrollsItsWordIntoView) {
  std::string path;
  const Handle document = Open_Fixture("long.pdf", Long_Page(), &path);
  const auto list = pdfviewer::Page_Word_List(document, 0);
  ASSERT_FALSE(list.empty());
  const int needle = static_cast<int>(list.size()) - 2;
  ASSERT_EQ(list[needle].first, "needle");
  const QRect word = pdfviewer::Word_Rect(document, 0, needle);
  ASSERT_FALSE(pdfviewer::Visible_Rect(document).contains(word)) << "the fixture must start out of view";
  EXPECT_EQ(Reply("SHOWHITS|" + path + "|0|" + std::to_string(list[needle].second)), "SUCCESS|FALSE|FALSE");
  EXPECT_TRUE(pdfviewer::Visible_Rect(document).contains(word));
  EXPECT_TRUE(pdfviewer::Highlighted_Words(document) == (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, needle}}));
}

TEST_F(PluginParts, GuardedCallsTurnHostErrorsIntoCodes) {
  std::string path;
  Handle document = Open_Fixture("guard.pdf", Three_Pages(), &path);
  std::int32_t error = 0;
  const Handle viewerDoc = FindOpenDocument(path, &error);
  ASSERT_EQ(viewerDoc, document);
  const Handle pdf = AcroView<abi::acroview::DocumentPdf>(viewerDoc);
  const Handle finder = PdModel<abi::pdmodel::CreateWordFinder>(pdf, Handle{0}, Handle{0}, Handle{0}, 0, 2,
                                                                 static_cast<void*>(nullptr));
  Handle words = 0;
  std::int32_t count = 0;
  // 5 is a marker: a guarded call writes the error only when the host raises one. After a success
  // the variable still holds whatever was there before, so callers must go by the result.
  error = 5;
  EXPECT_TRUE(GuardedAcquireWordList(finder, 0, &words, nullptr, nullptr, &count, &error));
  EXPECT_EQ(count, 5);
  EXPECT_EQ(error, 5);  // untouched without a raise
  // Arms one raise of 77 for entry 231 of the PDModel table, which the guard turns into false and
  // the code. The call for page 9 then fails by itself, and its error must replace the 77.
  pdfviewer::Raise_On_Next_Call("PDModel", 231, 77);
  EXPECT_FALSE(GuardedAcquireWordList(finder, 0, &words, nullptr, nullptr, &count, &error));
  EXPECT_EQ(error, 77);
  EXPECT_FALSE(GuardedAcquireWordList(finder, 9, &words, nullptr, nullptr, &count, &error));  // no page 9
  EXPECT_NE(error, 77);
  PdModel<abi::pdmodel::DestroyWordFinder>(finder);
  // Outside a frame a stale handle answers 0 instead.
  EXPECT_EQ(PdModel<abi::pdmodel::PageCount>(pdf), 3);
  pdfviewer::Close_Document(document);
  EXPECT_EQ(PdModel<abi::pdmodel::PageCount>(pdf), 0);
  EXPECT_EQ(AcroView<abi::acroview::DocumentPdf>(viewerDoc), 0);

  document = Open_Fixture("guard.pdf", Three_Pages(), &path);
  error = 5;
  EXPECT_FALSE(GuardedCopySelection(document, &error));  // nothing selected
  EXPECT_NE(error, 5);
  ASSERT_TRUE(pdfviewer::Select_Words(document, 0, 1, 2));
  error = 5;
  pdfviewer::Raise_On_Next_Call("AcroView", 61, 78);
  EXPECT_FALSE(GuardedCopySelection(document, &error));
  EXPECT_EQ(error, 78);
  error = 5;
  EXPECT_TRUE(GuardedCopySelection(document, &error));
  EXPECT_EQ(error, 5);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "beta gamma");
}

int picks = 0;
void Picked(void*) { ++picks; }

TEST_F(PluginParts, MenuItemsAreAddedOnlyWhereTheHostLets) {
  std::int32_t error = 5;
  // A menu that doesn't exist gives item 0 with no error stored, whereas a raise gives 0 with its
  // code. The two raises hit different host calls inside AddMenuItem.
  EXPECT_EQ(AddMenuItem("NoSuchMenu", "X...", "TEST:None", Picked, &error), 0);
  EXPECT_EQ(error, 5);
  pdfviewer::Raise_On_Next_Call("AcroView", 90, 79);
  EXPECT_EQ(AddMenuItem("AboutExtensions", "X...", "TEST:Raised", Picked, &error), 0);
  EXPECT_EQ(error, 79);
  pdfviewer::Raise_On_Next_Call("AcroView", 16, 80);
  EXPECT_EQ(AddMenuItem("AboutExtensions", "X...", "TEST:NoBar", Picked, &error), 0);
  EXPECT_EQ(error, 80);
  error = 5;
  const Handle item = AddMenuItem("AboutExtensions", "Test item...", "TEST:Item", Picked, &error);
  EXPECT_NE(item, 0);
  EXPECT_EQ(error, 5);
  const auto names = pdfviewer::Menu_Item_Names("AboutExtensions");
  // The exact list also shows that the three failed attempts left nothing in the menu.
  EXPECT_EQ(names, (std::vector<std::string>{"TARQ:About", "TEST:Item"}));
  ASSERT_TRUE(pdfviewer::Pick_Menu_Item("TEST:Item"));
  EXPECT_EQ(picks, 1);
  AcroView<abi::acroview::RemoveMenuItem>(item);
  EXPECT_FALSE(pdfviewer::Pick_Menu_Item("TEST:Item"));
}

// A version block in a file of its own.
std::string Version_File(const std::string& name, const versioninfo::VersionDeclaration& declaration) {
  const std::string path = Env()->Path(name);
  EXPECT_TRUE(versioninfo::WriteElfFileWithSection(path, versioninfo::kVersionSection,
                                                   versioninfo::BuildVersionBlock(declaration)));
  return path;
}

versioninfo::StringTable Strings(std::uint16_t language, const std::string& version, const std::string& text) {
  return {{language, 1252}, {{"FileVersion", version}, {"FileDescription", text}, {"LegalCopyright", "(c) " + text}}};
}

TEST_F(PluginParts, AboutTextComesFromTheTranslationOfTheUsersLanguage) {
  // A British user gets the US English block 0x0409, and an American one the German block, when it
  // is the only one. A missing string leaves its label bare. Without a translation list the
  // strings aren't reached, but the labels still appear, not the fallback name.
  struct Case {
    const char* name;
    const char* user_locale;
    versioninfo::VersionDeclaration declaration;
    const char* expected;
  } cases[] = {
      {"english.api", "en_GB.UTF-8",
       {0, 0, {Strings(0x0409, "1.0", "English")}, {{0x0409, 1252}}, true, 52},
       "File version: 1.0\nDescription: English\nCopyright: (c) English"},
      {"german.api", "en_US.UTF-8",
       {0, 0, {Strings(0x0407, "2.0", "Deutsch")}, {{0x0407, 1252}}, true, 52},
       "File version: 2.0\nDescription: Deutsch\nCopyright: (c) Deutsch"},
      {"noversion.api", "en_US.UTF-8",
       {0, 0, {{{0x0409, 1252}, {{"FileDescription", "Plain"}}}}, {{0x0409, 1252}}, true, 52},
       "File version: \nDescription: Plain\nCopyright: "},
      {"notranslations.api", "en_US.UTF-8",
       {0, 0, {Strings(0x0409, "3.0", "Hidden")}, {}, false, 52},
       "File version: \nDescription: \nCopyright: "},
  };
  for (const Case& c : cases) {
    // LC_ALL and LC_MESSAGES rank above LANG, so both are unset to let LANG decide the language;
    // the settings last for one pass of the loop.
    testsupport::ScopedEnv all("LC_ALL", std::nullopt), messages("LC_MESSAGES", std::nullopt),
        lang("LANG", std::string(c.user_locale));
    EXPECT_EQ(AboutBoxMessage(Version_File(c.name, c.declaration)), c.expected) << c.name;
  }
  EXPECT_EQ(AboutBoxMessage(Env()->Path("a.pdf")), "FENNICK.API");  // no version block
  EXPECT_EQ(AboutBoxMessage(""), "FENNICK.API");

  // The two declarations differ only in the last number, 60 against 52. With 60 the block still
  // loads, but its fixed information is all zeros; with 52 it is filled in.
  ModuleVersionInfo odd;
  ASSERT_TRUE(odd.Load(Version_File("odd.api", {0x0001000200030004, 0, {Strings(0x0409, "1", "x")},
                                                {{0x0409, 1252}}, true, 60})));
  EXPECT_TRUE(std::all_of(std::begin(odd.fixedInformation), std::end(odd.fixedInformation),
                          [](unsigned char b) { return b == 0; }));
  ModuleVersionInfo right;
  ASSERT_TRUE(right.Load(Version_File("right.api", {0x0001000200030004, 0, {Strings(0x0409, "1", "x")},
                                                    {{0x0409, 1252}}, true, 52})));
  EXPECT_FALSE(std::all_of(std::begin(right.fixedInformation), std::end(right.fixedInformation),
                           [](unsigned char b) { return b == 0; }));
}

TEST_F(PluginParts, AboutItemShowsAnAlertWithOneOkButton) {
  ASSERT_TRUE(pdfviewer::Pick_Menu_Item("TARQ:About"));
  const auto alerts = pdfviewer::Alerts_Shown();
  ASSERT_FALSE(alerts.empty());
  EXPECT_EQ(alerts.back().icon, 3);
  EXPECT_EQ(alerts.back().buttons, std::vector<std::string>{"OK"});
  // Linked into the test, there is no loaded file of the plug-in's name.
  EXPECT_EQ(alerts.back().message, "FENNICK.API");
}

std::string Read_File(const std::string& path) {
  // A file that can't be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(PluginParts, DebugLogHoldsTheHighlightTextAndTheDumpWhenTheMarkerWasThere) {
  const std::string folder = DebugFolder();
  ASSERT_FALSE(folder.empty());
  const std::string log = folder + "/FENNICK.TXT";
  std::filesystem::remove(folder + "/TARQPDF.DBG");
  std::filesystem::remove(log);
  EXPECT_FALSE(InitDebugSwitch());
  Show("quiet.pdf", Three_Pages(), "|0|6");
  EXPECT_FALSE(std::filesystem::exists(log));

  std::ofstream(folder + "/TARQPDF.DBG") << "";
  ASSERT_TRUE(InitDebugSwitch());
  std::string path;
  Open_Fixture("loud.pdf", Three_Pages(), &path);
  EXPECT_EQ(Reply("SHOWHITS|" + path + "|0|6|2|0"), "SUCCESS|FALSE|TRUE");
  const std::string text = Read_File(log);
  // Hit lines count pages from 0; the dump counts pages and words from 1 but offsets from 0. So
  // the hit "0: 0, 6" is the dump's "1, 2, 6: beta".
  EXPECT_NE(text.find("<XML>\r\n<Body units=characters>\r\n<Highlight>\r\n<loc pg=0 pos=6 len=1>\r\n"
                      "<loc pg=2 pos=0 len=1>\r\n</Highlight>\r\n</Body>\r\n</XML>\r\n\r\n" + path +
                      "\r\nTarq Hits (PageNum, PageOffset):\r\n0: 0, 6\r\n1: 2, 0\r\nAcrobat Document:\r\n"
                      "1, 1, 0: alpha\r\n1, 2, 6: beta\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("3, 3, 11: kappa\r\n"), std::string::npos);
  EXPECT_EQ(std::filesystem::status(log).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // A log that can't be written loses its entries, nothing more.
  std::filesystem::remove(log);
  std::filesystem::create_directory(log);
  EXPECT_EQ(Reply("SHOWHITS|" + path + "|0|6"), "SUCCESS|FALSE|FALSE");
  std::filesystem::remove(log);
  std::filesystem::remove(folder + "/TARQPDF.DBG");
  // Looks again now that the marker is gone, so that logging isn't left on for the tests that
  // follow.
  InitDebugSwitch();
}

TEST_F(PluginParts, NavHitFindsADocumentOpenedAgainAfterItsRecordWasMade) {
  std::string path;
  Handle document = Open_Fixture("reopen.pdf", Three_Pages(), &path);
  EXPECT_EQ(Reply("SHOWHITS|" + path + "|0|0|2|0"), "SUCCESS|FALSE|TRUE");
  pdfviewer::Close_Document(document);
  EXPECT_EQ(Reply("NAVHIT|" + path + "|1"), "ERROR");
  document = Open_Fixture("reopen.pdf", Three_Pages(), &path);
  // The record was made for the closed document's handle, so the path has to be looked up again.
  // The request stores the new handle in the record, steps to hit 1 and shows its page 2.
  EXPECT_EQ(Reply("NAVHIT|" + path + "|1"), "SUCCESS|TRUE|FALSE");
  EXPECT_EQ(FindHitDocument(path)->viewerDoc, document);
  EXPECT_EQ(pdfviewer::Shown_Page(document), 2);
}

}  // namespace
}  // namespace brev::fennick
