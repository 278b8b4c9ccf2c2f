// The full-text road on a copy of the sample installation with the real
// engine: an engine database built by the engine's own indexing over the
// attachments' texts, the menu command, a find whose word counts reach the
// word list through WM_SETTEXT, the hit list of registration numbers, the
// display drawing the hit in red and stepping to the next hit, Close
// removing the local copy, and View Profile opening the document's window.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>

#include <QImage>
#include <QPixmap>

#include "core/dictionary_fields.h"
#include "core/texts.h"
#include "fulltext/attachment_results_window.h"
#include "fulltext/attachment_search_window.h"
#include "fulltext/display_window.h"
#include "fulltext/hit_state.h"
#include "fulltext_fixture.h"
#include "winmsg/qt_event_loop.h"

namespace brev::fulltext::testing {
namespace {

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The display draws a hit in bold, underlined red.
bool DrawsHit(DisplayWindow& display, const std::string& word) {
  for (const forms::DrawnText& run : display.PBRender->Drawn())
    if (run.text == word && run.colour == forms::Rgb(255, 0, 0) && run.bold && run.underline) return true;
  return false;
}

class FullTextRoad : public FullTextFixture {
 protected:
  FullTextRoad() {
    const std::string first = "Minutes of the board\n\nThe zebra crossing was discussed\n\nno decision\n\n"
                              "line four\n\nA second zebra was seen\n";
    const std::string second = "Letter about a zebra\n";
    // The engine indexes each component under the name the display copies it to.
    const fs::path indexing = dir_.path() / "indexing";
    Write(indexing / "DOCS" / "00000002.TXT", first);
    Write(indexing / "DOCS" / "00000003.TXT", second);
    Write(indexing / "DOCS" / "00000004.TXT", "no animals here\n");
    Write(indexing / "IDX" / "TARQ.CWD", "the and of\r\na\r\n");
    const std::string command = std::string(OMBREL_UPDATE_FOLDER) + " '" + indexing.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    for (const auto& entry : fs::directory_iterator(indexing / "IDX"))
      fs::copy(entry.path(), dir_.path() / "MISC/TARQ/GENERAL" / entry.path().filename());
    // The components on the server, in the image folder of GENERAL; the
    // server's file store reaches them through no link.
    fs::remove(program_dir_ / "images");
    Write(program_dir_ / "images/general/00000001/00000002.TXT", first);
    Write(program_dir_ / "images/general/00000002/00000003.TXT", second);
    Attachment(1, 1, 2, "00000001\\00000002.TXT", "C:\\minutes.txt");
    Attachment(2, 1, 1, "00000002\\00000003.TXT", "C:\\letter.txt");
    for (const char* detail : {"DocFrm", "ADV0"})
      app::RegisterForm(detail, [name = std::string(detail)]() -> forms::Form& {
        return forms::Load<app::testing::DoubleForm>(name);
      });
  }
  ~FullTextRoad() override {
    app::UnregisterForm("DocFrm");
    app::UnregisterForm("ADV0");
  }
};

TEST_F(FullTextRoad, FindListDisplayStepCloseAndProfile) {
  TextSearch& form = OpenSearch();
  ASSERT_EQ(h_.Ui().Prompts(), std::vector<std::string>{});
  Find(form, "zebra");
  auto& words = *form.lstDisplay;
  ASSERT_GE(words.Rows(), 4);
  EXPECT_EQ(words.TextMatrix(1, 0), "ZEBRA") << "the term as the engine reports it";
  EXPECT_EQ(words.TextMatrix(1, 1), "3");
  EXPECT_EQ(words.TextMatrix(words.Rows() - 1, 0), "Final Result:");

  auto& hits = *form.lstHitList;
  ASSERT_EQ(hits.Rows(), 3);
  std::vector<std::string> registrations = {hits.TextMatrix(1, 0), hits.TextMatrix(2, 0)};
  std::sort(registrations.begin(), registrations.end());
  EXPECT_EQ(registrations, (std::vector<std::string>{"D000001", "D000002"}));
  if (const char* shot = std::getenv("BREV_SEARCH_SCREENSHOT")) form.grab().save(shot);

  const int minutes = hits.TextMatrix(1, 0) == "D000001" ? 1 : 2;
  hits.SetRow(minutes);
  h_.Click(form, "cmdall", 5);
  auto* display = dynamic_cast<DisplayWindow*>(forms::Forms().FindByName("frmDisplay"));
  ASSERT_NE(display, nullptr) << ::testing::PrintToString(h_.Ui().Prompts());
  EXPECT_TRUE(fs::exists(dir_.path() / "TMP" / "00000002.TXT")) << "the local copy of the attachment";
  EXPECT_TRUE(DrawsHit(*display, "zebra"));
  EXPECT_EQ(display->txtCurrent[0]->Text(), "D000001");

  h_.Click(*display, "cmdall", 2);
  const int32_t first_hit = display->CurrentLine;
  EXPECT_GT(first_hit, 1);
  EXPECT_EQ(display->BVScroll1->Value(), first_hit);
  h_.Click(*display, "cmdall", 2);
  EXPECT_GT(display->CurrentLine, first_hit);

  h_.Click(*display, "cmdall", 4);
  h_.Process();
  EXPECT_EQ(forms::Forms().FindByName("frmDisplay"), nullptr);
  EXPECT_FALSE(fs::exists(dir_.path() / "TMP" / "00000002.TXT")) << "Close removes the copy";
  EXPECT_TRUE(form.Enabled());

  h_.Click(form, "cmdall", 3);
  EXPECT_TRUE(forms::Forms().FindByName("DocFrm") != nullptr || forms::Forms().FindByName("ADV0") != nullptr)
      << "View Profile opens the document's detail window";
  h_.Ui().ClearRecords();
  form.Unload();
  EXPECT_EQ(TarqInstanceOpen, 0);
  EXPECT_EQ(TarqDatabaseOpen, 0);
}

// A find the engine could not run (a bracket out of place, signs alone, no
// engine database open) is told with the engine's reason and lists no word:
// it never reads as a word not found. A find that ran and found nothing
// lists what the engine counted, and its "no references" is not shown.
TEST_F(FullTextRoad, AFailedFindIsToldAndListsNoWord) {
  struct Case {
    const char* query;
    bool database_open;
    const char* told;  // the reason shown; "" for a find that ran
    std::vector<std::string> words;
  } cases[] = {
      {"(zebra", true, "Not enough closing brackets", {}},
      {"zebra)", true, "Too many closing brackets", {}},
      {"%_*?[](\\<>&", true, "Not enough closing brackets", {}},
      {"zebra", false, "No database is currently selected", {}},
      {"giraffe", true, "", {"GIRAFFE~", "", "Final Result:"}},
      {"giraffe okapi", true, "", {}},
  };
  for (const Case& c : cases) {
    TextSearch& form = OpenSearch();
    if (!c.database_open) CloseTarqDatabase();
    h_.Ui().ClearRecords();
    Find(form, c.query);
    const std::vector<std::string> prompts = h_.Ui().Prompts();
    if (*c.told == '\0') {
      EXPECT_EQ(prompts, std::vector<std::string>{}) << c.query;
    } else {
      ASSERT_EQ(prompts.size(), 1u) << c.query << ::testing::PrintToString(prompts);
      EXPECT_NE(prompts[0].find(c.told), std::string::npos) << c.query << ": " << prompts[0];
    }
    std::vector<std::string> words;
    for (int r = 1; r < form.lstDisplay->Rows(); ++r) words.push_back(form.lstDisplay->TextMatrix(r, 0));
    EXPECT_EQ(words, c.words) << c.query;
    for (int r = 1; r < form.lstDisplay->Rows(); ++r) {
      if (!words[static_cast<std::size_t>(r - 1)].empty()) {
        EXPECT_EQ(form.lstDisplay->TextMatrix(r, 1), "None") << c.query << " " << words[static_cast<std::size_t>(r - 1)];
      }
    }
    EXPECT_EQ(form.lstHitList->Rows(), 1) << c.query;
    form.Unload();
  }
}

// The same road on the sample installation itself: its attachments, and the
// engine database of GENERAL built by the sample generator over them.
class SampleFullTextRoad : public FullTextFixture {
 protected:
  SampleFullTextRoad() {
    UseSqlDataSource();
    // The server's file store reaches the stored components through no link.
    fs::remove(program_dir_ / "images");
    fs::copy(dir_.path() / "images", program_dir_ / "images", fs::copy_options::recursive);
    const std::string command = std::string(BREVSAMPLE_PROGRAM) + " --engine-databases '" + dir_.path().string() +
                                "' '" + dir_.path().string() + "' >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    for (const char* detail : {"DocFrm", "ADV0"})
      app::RegisterForm(detail, [name = std::string(detail)]() -> forms::Form& {
        return forms::Load<app::testing::DoubleForm>(name);
      });
  }
  ~SampleFullTextRoad() override {
    for (const char* name : {"DocFrm", "ADV0", "frmAttSearch", "frmAttName"}) app::UnregisterForm(name);
  }

  // The registration number of the document a stored component belongs to.
  static std::string RegistrationOf(const std::string& stored) {
    core::ClearRecordBuffer(kComp);
    core::SetField(core::COMP_filename, stored);
    core::db_io_read(kComp, 2, 0);
    if (core::db_io_erc != 0) return "no component " + stored;
    core::ClearRecordBuffer(kDocs);
    core::SetField(core::DOCS_internal_no, core::FieldNumber(core::COMP_docintno));
    core::db_io_read(kDocs, 1, 0);
    return core::db_io_erc == 0 ? core::Trim(core::FieldText(core::DOCS_registration)) : "no document of " + stored;
  }

  // Finds the word, which only the one stored component holds, and opens its
  // hit; nullptr when no display window opened.
  DisplayWindow* FindAndOpenTheOnlyHit(TextSearch& form, const std::string& word, const std::string& stored,
                                       const std::string& source) {
    Find(form, word);
    auto& hits = *form.lstHitList;
    EXPECT_EQ(hits.Rows(), 2) << ::testing::PrintToString(h_.Ui().Prompts());
    if (hits.Rows() != 2) return nullptr;
    EXPECT_EQ(hits.TextMatrix(1, 0), RegistrationOf(stored));
    EXPECT_EQ(hits.TextMatrix(1, 1), source);
    hits.SetRow(1);
    h_.Click(form, "cmdall", 5);
    auto* display = dynamic_cast<DisplayWindow*>(forms::Forms().FindByName("frmDisplay"));
    EXPECT_NE(display, nullptr) << ::testing::PrintToString(h_.Ui().Prompts());
    return display;
  }
};

TEST_F(SampleFullTextRoad, AWordOfTwoAttachmentsIsFoundShownAndTheirNamesSearched) {
  const std::string survey = RegistrationOf("00000001\\00040001.TXT"), fees = RegistrationOf("00000001\\00060001.RTF");
  ASSERT_NE(survey, fees);
  TextSearch& form = OpenSearch();
  ASSERT_EQ(h_.Ui().Prompts(), std::vector<std::string>{});
  Find(form, "harbour");
  auto& words = *form.lstDisplay;
  ASSERT_GE(words.Rows(), 3);
  EXPECT_EQ(words.TextMatrix(1, 0), "HARBOUR");
  EXPECT_EQ(words.TextMatrix(1, 1), "3") << "twice in the survey (text), once in the fees (word processor)";

  auto& hits = *form.lstHitList;
  ASSERT_EQ(hits.Rows(), 3);
  std::vector<std::string> registrations = {hits.TextMatrix(1, 0), hits.TextMatrix(2, 0)};
  std::sort(registrations.begin(), registrations.end());
  std::vector<std::string> expected = {survey, fees};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(registrations, expected);

  const int row = hits.TextMatrix(1, 0) == survey ? 1 : 2;
  EXPECT_EQ(hits.TextMatrix(row, 1), "C:\\DOCUMENTS\\HARBOUR WALL SURVEY.TXT");  // as check-in stores it
  hits.SetRow(row);
  h_.Click(form, "cmdall", 5);
  auto* display = dynamic_cast<DisplayWindow*>(forms::Forms().FindByName("frmDisplay"));
  ASSERT_NE(display, nullptr) << ::testing::PrintToString(h_.Ui().Prompts());
  EXPECT_TRUE(fs::exists(dir_.path() / "TMP" / "00040001.TXT")) << "the local copy, as the engine indexed it";
  EXPECT_TRUE(DrawsHit(*display, "harbour"));
  h_.Click(*display, "cmdall", 2);
  const int32_t first_hit = display->CurrentLine;
  h_.Click(*display, "cmdall", 2);
  EXPECT_GT(display->CurrentLine, first_hit) << "the second hit is on a later line";
  // Save As offers the file's own type, which its stored name keeps.
  h_.Ui().QueueFile(std::nullopt);
  h_.Click(*display, "cmdall", 6);
  ASSERT_FALSE(h_.Ui().FileDialogs().empty());
  EXPECT_EQ(h_.Ui().FileDialogs().back().request.filter, "All Files (*.*)|*.*|(*.TXT)|*.TXT|");
  h_.Click(*display, "cmdall", 4);
  h_.Process();
  EXPECT_FALSE(fs::exists(dir_.path() / "TMP" / "00040001.TXT")) << "Close removes the copy";
  h_.Ui().ClearRecords();
  form.Unload();

  // Search by Name lists the latest version of each text attachment of GENERAL.
  h_.Click(*main_, "attname");
  auto* criteria = dynamic_cast<AttachmentSearch*>(app::LoadedForm("frmAttSearch"));
  ASSERT_NE(criteria, nullptr);
  criteria->txtSearch->SetText("*.txt");
  h_.Click(*criteria, "cmdSearch");
  auto* results = dynamic_cast<AttachmentResults*>(app::LoadedForm("frmAttName"));
  ASSERT_TRUE(results != nullptr && results->IsLoaded()) << ::testing::PrintToString(h_.Ui().Prompts());
  std::vector<std::string> names;
  for (int item = 1; item <= results->lsvTable->ItemCount(); ++item) names.push_back(results->lsvTable->SubItem(item, 5));
  std::sort(names.begin(), names.end());
  // The dumped document's attachments are listed too: their records stay.
  EXPECT_EQ(names, (std::vector<std::string>{"Berth allocation.txt", "Harbour wall survey.txt", "Lease agreement.txt",
                                             "Schedule of rents.txt", "Site plan.txt", "Tender report.txt"}));
}

// A PDF attachment of the sample, indexed and read through the PDF module
// the engine folder holds.
TEST_F(SampleFullTextRoad, APdfAttachmentIsFoundAndShown) {
  TextSearch& form = OpenSearch();
  DisplayWindow* display =
      FindAndOpenTheOnlyHit(form, "estuary", "00000001\\00050002.PDF", "C:\\DOCUMENTS\\TIDE TABLES.PDF");
  ASSERT_NE(display, nullptr);
  EXPECT_TRUE(DrawsHit(*display, "estuary"));
  h_.Click(*display, "cmdall", 4);
  h_.Process();
  h_.Ui().ClearRecords();
  form.Unload();
}

// The sample's attachment that the engine reads through its document viewer
// (from the engine folder's VIEWER32 subfolder): found by its words, and
// shown in the display as lines with its hits marked, as every other
// document is.
TEST_F(SampleFullTextRoad, AWysiwygAttachmentIsFoundAndShownWithItsHits) {
  // The viewer's messages reach the engine through the program's event loop.
  ASSERT_TRUE(winmsg::qt::ConnectEventLoop());
  TextSearch& form = OpenSearch();
  DisplayWindow* display =
      FindAndOpenTheOnlyHit(form, "pontoon", "00000001\\00070002.TXT", "C:\\DOCUMENTS\\BERTH ALLOCATION.TXT");
  ASSERT_NE(display, nullptr);
  void* library = dlopen((dir_.path() / "TARQ" / "VIEWER32" / "libkvvapi.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(library, nullptr) << "read through the document viewer";
  if (library != nullptr) dlclose(library);

  EXPECT_GT(display->LineCount, 0) << "the document comes as lines";
  EXPECT_TRUE(DrawsHit(*display, "pontoon"));
  h_.Click(*display, "cmdall", 2);
  const int32_t first_hit = display->CurrentLine;
  EXPECT_GT(first_hit, 0) << "Next Hit finds the first hit line";
  h_.Click(*display, "cmdall", 2);
  EXPECT_GT(display->CurrentLine, first_hit) << "and then the second";
  h_.Click(*display, "cmdall", 4);
  h_.Process();
  h_.Ui().ClearRecords();
  form.Unload();
}

}  // namespace
}  // namespace brev::fulltext::testing
