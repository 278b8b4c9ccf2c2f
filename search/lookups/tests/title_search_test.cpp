// The title search window in the search program: drilling down from level 1
// to the matched folders, the blank marker, the single match opening its
// folder, paging keys and Locate.
#include "lookups/title_search.h"

#include <QApplication>

#include "core/record_layer.h"
#include "core/texts.h"
#include "core/title_keys.h"
#include "forms/keys.h"
#include "lookup_windows_fixture.h"

namespace brev::lookups::testing {
namespace {

// Each test starts with five folders under TRF: ZT/1 to ZT/4 share a level 1 title once case and
// punctuation are set aside, and ZT/5 stands alone. AddTitled stores them, Open brings up the
// window with TRF selected, and Listed flattens its list for comparison.
class TitleSearchTest : public LookupWindows {
 protected:
  TitleSearchTest() {
    // Under TRF, which the sample leaves empty.
    AddTitled("ZT/1", {"Zz Lookup, Test", "Grants", "2024", "Spring"}, 0);
    // Differs from ZT/1 in case, in the missing comma and at level 4, so both must fall under one
    // level 1 row and part only at the last level.
    AddTitled("ZT/2", {"ZZ LOOKUP TEST", "Grants", "2024", "Autumn"}, 0);
    AddTitled("ZT/3", {"Zz lookup test", "", "", ""}, 0);
    // Withheld, and the only folder with "Hidden" at level 2: if that title shows up in a list,
    // the security check has been passed over.
    AddTitled("ZT/4", {"Zz lookup test", "Hidden", "", ""}, kWithheld);
    AddTitled("ZT/5", {"Annual reports", "x", "", ""}, 0);
  }
  // Titles alone do not make a folder searchable: the key fields are derived from them here and
  // must be written together with them.
  void AddTitled(const std::string& number, const std::array<std::string, 4>& titles, int32_t security) {
    using namespace core;
    AddFolder(number, "0001", security);
    const auto& fields = FILE_title_rows;
    const auto& prefixes = FILE_title_key_rows;
    for (int level = 0; level < 4; ++level) {
      SetField(*fields[level], titles[level]);
      SetField(*prefixes[level], MakeTitleKeys(titles[level]).prefix);
    }
    for (const FieldDescriptor* d : {&FILE_disposition, &FILE_l1key_disposition, &FILE_l12key_disposition})
      SetField(*d, std::string("TRF"));
    SetField(FILE_title_key_sep, std::string(" "));
    SetField(FILE_l1key_title1, MakeTitleKeys(titles[0]).normalised);
    SetField(FILE_l12key_title1, MakeTitleKeys(titles[0]).normalised);
    // The level 2 key takes at most 49 characters; a shorter title passes through whole.
    SetField(FILE_l12key_title2, MakeTitleKeys(titles[1]).normalised.substr(0, 49));
    db_io_rewrite(kFile);
    // A failure here leaves only this function, so the constructor still goes on to the next
    // folder.
    ASSERT_EQ(db_io_erc, 0);
  }
  // Goes the user's way: menu item, event processing, activation, then the TRF entry of the combo
  // box. Selecting that entry is what the tests rely on to fill the list.
  stl0& Open() {
    main_->Item("filetitle").PerformClick();
    h_.Process();
    auto* window = dynamic_cast<stl0*>(app::LoadedForm("stl0"));
    EXPECT_NE(window, nullptr);
    h_.Activate(*window);
    for (int i = 0; i < window->Combo1->ListCount(); ++i)
      if (window->Combo1->List(i).starts_with("TRF")) window->Combo1->SetListIndex(i);
    return *window;
  }
  // Joins the rows with "|", so one comparison checks content, order and count: two rows give
  // "Autumn|Spring".
  static std::string Listed(stl0& window) {
    std::string out;
    for (int i = 0; i < window.List1->ListCount(); ++i) out += (i > 0 ? "|" : "") + window.List1->List(i);
    return out;
  }
};

TEST_F(TitleSearchTest, DrillsDownFromTheTitlesToTheMatchedFolder) {
  stl0& window = Open();
  EXPECT_EQ(core::SearchKind, 1);
  EXPECT_EQ(QApplication::focusWidget(), window.tit[0]->Widget()) << "the first activation puts the focus in level 1";
  EXPECT_EQ(Listed(window), "Annual reports|Zz Lookup, Test") << "one row per title, whatever its punctuation";
  EXPECT_EQ(window.label7->Text(), "List of titles at level 1");
  EXPECT_FALSE(window.nxt->Enabled()) << "a short page";

  window.List1->SetListIndex(1);
  window.List1->DblClick.Raise();
  EXPECT_EQ(window.tit[0]->Text(), "Zz Lookup, Test");
  EXPECT_EQ(Listed(window), "* Intentionally blank|Grants") << "the withheld folder's title is not listed";

  // The blank level lists the folders whose lower levels are all empty; one
  // match opens its folder at once and stays listed.
  window.List1->SetListIndex(0);
  window.List1->DblClick.Raise();
  EXPECT_EQ(window.TitleMode(), kMatchedFiles);
  EXPECT_EQ(Listed(window), "ZT/3");
  EXPECT_EQ(window.label7->Text(), "List of matched files");
  ASSERT_EQ(Opened("FIC0").size(), 1u);
  EXPECT_EQ(Opened("FIC0")[0]->file_no, "ZT/3");
  EXPECT_EQ(Opened("FIC0")[0]->connection, core::MainConnection);

  // All four levels typed: two folders share the first three.
  window.tit[1]->SetText("grants");
  // Lower case "grants" must still match "Grants". With level 4 left empty the search lists the
  // titles found there, one from ZT/2 and one from ZT/1.
  window.tit[2]->SetText("2024");
  window.tit[3]->SetText("");
  h_.Click(window, "search");
  EXPECT_EQ(Listed(window), "Autumn|Spring");
  window.tit[3]->SetText("Autumn");
  h_.Click(window, "search");
  EXPECT_EQ(Listed(window), "ZT/2");
  EXPECT_EQ(window.part_no->List(0), "0001");
  // The first window came from ZT/3 and the second from ZT/2, the single match of this search.
  EXPECT_EQ(Opened("FIC0").size(), 2u);
}

TEST_F(TitleSearchTest, OpeningAFolderWithheldSinceItWasListed) {
  stl0& window = Open();
  window.tit[0]->SetText("Annual reports");
  window.tit[1]->SetText("x");
  // ZT/5 has nothing at levels 3 and 4, so the marker at level 3 leads straight to the folder
  // itself.
  window.tit[2]->SetText(kBlankTitleMarker);
  h_.Click(window, "search");
  ASSERT_EQ(Listed(window), "ZT/5");
  core::SetField(core::FILE_no, std::string("ZT/5"));
  core::SetField(core::FILE_part_no, std::string("0001"));
  // Reading the folder back first lets the rewrite change its security and keep its other fields.
  core::db_io_read(kFile, 0, 1);
  core::SetField(core::FILE_sec, kWithheld);
  core::db_io_rewrite(kFile);
  // Drops what was recorded so far, so the prompts checked below come from the double click.
  h_.Ui().ClearRecords();
  window.List1->SetListIndex(0);
  window.List1->DblClick.Raise();
  EXPECT_EQ(Prompts(), std::vector<std::string>{"Record is not available. Error:4"});
  EXPECT_EQ(Opened("FIC0").size(), 1u) << "only the single match's window";
}

TEST_F(TitleSearchTest, LocateAndClear) {
  stl0& window = Open();
  EXPECT_FALSE(window.Reposition->Enabled()) << "a short page offers no Locate";

  // Over the sample's own titles: a full page, Locate and the paging keys.
  for (int i = 0; i < window.Combo1->ListCount(); ++i)
    if (window.Combo1->List(i).starts_with("DES")) window.Combo1->SetListIndex(i);
  ASSERT_TRUE(window.nxt->Enabled());
  ASSERT_TRUE(window.Reposition->Enabled());
  const std::string first = window.List1->List(0);
  h_.Key(window, "List1", Qt::Key_PageDown);
  EXPECT_NE(window.List1->List(0), first);
  EXPECT_TRUE(window.prv->Enabled());
  h_.Key(window, "List1", Qt::Key_PageUp);
  EXPECT_EQ(window.List1->List(0), first);

  h_.Ui().ClearRecords();
  // Queued before the click because Locate asks for its position while the click is being handled.
  // "zzzz" lies past the last title.
  h_.Ui().QueueInput("zzzz");
  h_.Click(window, "Reposition");
  EXPECT_EQ(Prompts(), std::vector<std::string>{"No more entries at specified position"});
  EXPECT_EQ(window.List1->List(0), first) << "the page stays";
  EXPECT_TRUE(window.search->Enabled()) << "and the window stays usable";
  EXPECT_TRUE(window.tit[0]->Enabled());

  const std::string second = window.List1->List(1);
  h_.Ui().QueueInput(second);
  h_.Click(window, "Reposition");
  EXPECT_EQ(window.List1->List(0), second);
  EXPECT_TRUE(window.prv->Enabled()) << "the page starts after the first page's first row";

  window.tit[0]->SetText("x");
  EXPECT_TRUE(window.clear1->Enabled());
  h_.Click(window, "clear1");
  EXPECT_EQ(window.List1->ListCount(), 0);
  EXPECT_EQ(window.tit[0]->Text(), "");
  EXPECT_FALSE(window.nxt->Enabled() || window.Reposition->Enabled() || window.clear1->Enabled());
}

}  // namespace
}  // namespace brev::lookups::testing
