// The character stream, the document table and the metadata lookup, through
// the exports of the real module and the real text library beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pdf_fixture.h"
#include <fstream>

#include "pdfmodule/metadata_text.h"
#include "pemrick_library.h"
#include "testsupport/temp_dir.h"

namespace brev::pdfmodule {
namespace {

using engine::ext::Reader_Position;
using vendral::testing::Fixture_Pdf;

const std::string kModule = std::string(LIBRARY_FOLDER) + "/libpemrick.so";
const std::string kHyphens(52, '-');

// Globals, because the callback is a plain function pointer that carries no context of its own.
std::string failed_path;
std::int32_t failed_error = 0;
void Note_Failure(const char* path, std::int32_t error) {
  failed_path = path;
  failed_error = error;
}

// Loads the real module for each test and writes a three-page PDF whose Subtitle entry stands
// before Title, an order the metadata tests depend on.
class DocumentStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(module_.Loaded()) << dlerror();
    // Sends the settings before each test, so that values changed by an earlier one cannot leak
    // in: no metadata page, 0x0D, 0x0E and 0x1A as line, paragraph and end characters, engine
    // version 6 and no failure callback.
    module_.Send(21);
    module_.Send(10, 0x0D);
    module_.Send(11, 0x0E);
    module_.Send(12, 0x1A);
    module_.Send(22, 0);
    module_.Send(23, 6);
    module_.Send(31, 0);
    testing_pdf_ = (temp_ / "three.pdf").string();
    vendral::testing::Write_Fixture_Pdf(
        testing_pdf_, {{{"one"}, {"two words"}, {"three"}}, {{"Subtitle", "x"}, {"Title", "Annual report"}}, {}});
  }
  // Every character from the position to the end character, inclusive.
  std::string Read_All(std::int32_t handle, Reader_Position& position, std::vector<std::int32_t>* offsets = nullptr) {
    std::string text;
    // The bound lets a stream that never gives the end character fail the test instead of hanging
    // it.
    for (int guard = 0; guard < 100000; ++guard) {
      const std::int32_t c = module_.read(static_cast<std::int16_t>(handle), &position);
      text.push_back(static_cast<char>(c));
      if (offsets != nullptr) offsets->push_back(static_cast<std::int32_t>(position.secondary));
      // The end character is fixed at 0x1A here, so a test that sends another one with code 12 has
      // to read by itself.
      if (c == 0x1A) break;
    }
    return text;
  }
  std::string Meta(std::int32_t handle, const char* field, std::int32_t size = 256) {
    // Filled with # and longer than the default size: when the call writes nothing there is no
    // terminator, and all 300 characters come back.
    std::string buffer(300, '#');
    module_.meta(static_cast<std::int16_t>(handle), field, buffer.data(), size);
    return buffer.substr(0, buffer.find('\0'));
  }
  testing::Pemrick_Library module_{kModule};
  brev::testsupport::TempDir temp_;
  std::string testing_pdf_;
};

TEST_F(DocumentStreamTest, PagesEndInMarkAndPageEndAndTheDocumentInTheEndCharacter) {
  const std::int32_t handle = module_.Open(testing_pdf_);
  // 24 is the first handle given out; the tests below use 0 and 23 as handles that name no
  // document.
  ASSERT_EQ(handle, 24);
  Reader_Position position{};
  std::vector<std::int32_t> offsets;
  EXPECT_EQ(Read_All(handle, position, &offsets), "one\r\x0E\x0Ctwo words\r\x0E\x0Cthree\r\x0E\x0C\x1A");
  // The offset field holds the word list's number of the character returned.
  EXPECT_EQ(offsets[0], 0);
  EXPECT_EQ(offsets[2], 2);
  // Page 1 takes indexes 0 to 5, so index 10 is the fifth character of page 2; the value 4 shows
  // that the numbers restart with each page.
  EXPECT_EQ(offsets[10], 4);  // "w" of "two words" on page 2
  EXPECT_EQ(position.offset, 3);  // the page past the last stays
  // Reading once more at the end repeats the end character and must not move the position.
  EXPECT_EQ(module_.read(static_cast<std::int16_t>(handle), &position), 0x1A);
  EXPECT_EQ(position.offset, 3);
  EXPECT_GT(module_.size(static_cast<std::int16_t>(handle)), 200);
  EXPECT_NE(module_.time_stamp(static_cast<std::int16_t>(handle)), -1);
  module_.close(static_cast<std::int16_t>(handle));
}

TEST_F(DocumentStreamTest, MetadataPageComesFirstWhenEnabledAndMarkedForLaterEngines) {
  module_.Send(20);
  const std::int32_t handle = module_.Open(testing_pdf_);
  Reader_Position position{};
  std::vector<std::int32_t> offsets;
  const std::string text = Read_All(handle, position, &offsets);
  // Each value ends in the paragraph character 0x0E; one empty paragraph stands before the hyphens
  // and one after them.
  const std::string metadata = "Subtitle: x\x0ETitle: Annual report\x0E\x0E" + kHyphens + "\x0E\x0E";
  EXPECT_EQ(text.substr(0, metadata.size()), metadata);
  EXPECT_EQ(text.substr(metadata.size()), "one\r\x0E\x0Ctwo words\r\x0E\x0Cthree\r\x0E\x0C\x1A");
  EXPECT_EQ(offsets[0], -1);  // the metadata page has no offsets
  // The metadata page counts as page 0, so the three text pages are 1 to 3 and reading stops at 4.
  EXPECT_EQ(position.offset, 4);
  module_.close(static_cast<std::int16_t>(handle));

  module_.Send(23, 7);
  module_.Send(11, '|');
  const std::int32_t marked = module_.Open(testing_pdf_);
  position = {};
  // Engine version 7 gets 0x0F ahead of the metadata, which version 6 did not. The 13 characters
  // are that mark, the 11 of "Subtitle: x" and the new paragraph character.
  EXPECT_EQ(Read_All(marked, position).substr(0, 13), "\x0FSubtitle: x|");
  module_.close(static_cast<std::int16_t>(marked));
}

TEST_F(DocumentStreamTest, PositionsAndHandlesThatNameNothingGiveTheEndCharacter) {
  module_.Send(12, 0x1234A);  // the low 16 bits are returned
  const std::int32_t handle = module_.Open(testing_pdf_);
  // In each position the first number is the page and the last the index on it. Page 0 is "one"
  // plus 0x0D, 0x0E and 0x0C, indexes 0 to 5: index 5 returns 0x0C and moves to page 1, while
  // index 99 moves on too but returns the end character.
  const struct {
    const char* what;
    std::int32_t handle;
    Reader_Position position;
    std::int32_t result;
    Reader_Position after;
  } cases[] = {
      {"page at the count", handle, {3, 5, 0}, 0x234A, {3, 5, 0}},
      {"negative page", handle, {-1, 5, 0}, 0x234A, {-1, 5, 0}},
      {"negative index", handle, {0, 5, -2}, 0x234A, {0, 5, -2}},
      {"index past the end moves on", handle, {0, 5, 99}, 0x234A, {1, 0, 0}},
      {"last character moves on", handle, {0, 5, 5}, 0x0C, {1, 0, 0}},
      {"handle 0", 0, {0, 5, 0}, 0x234A, {0, 5, 0}},
      {"handle 23", 23, {0, 5, 0}, 0x234A, {0, 5, 0}},
      {"negative handle", -24, {0, 5, 0}, 0x234A, {0, 5, 0}},
      {"beyond the table", 4000, {0, 5, 0}, 0x234A, {0, 5, 0}},
  };
  for (const auto& c : cases) {
    Reader_Position position = c.position;
    EXPECT_EQ(module_.read(static_cast<std::int16_t>(c.handle), &position), c.result) << c.what;
    // Only the page and the index are compared; the middle number of the expected position is not
    // checked.
    EXPECT_EQ(position.offset, c.after.offset) << c.what;
    EXPECT_EQ(position.tertiary, c.after.tertiary) << c.what;
  }
  module_.close(static_cast<std::int16_t>(handle));
  Reader_Position position{};
  EXPECT_EQ(module_.read(static_cast<std::int16_t>(handle), &position), 0x234A) << "closed handle";
  EXPECT_EQ(module_.size(static_cast<std::int16_t>(handle)), -1);
  EXPECT_EQ(module_.time_stamp(static_cast<std::int16_t>(handle)), -1);
}

TEST_F(DocumentStreamTest, FreedSlotsAreReusedAndFailedOpensTellTheCallback) {
  module_.Send(31, reinterpret_cast<std::intptr_t>(&Note_Failure));
  const std::int32_t first = module_.Open(testing_pdf_);
  const std::int32_t second = module_.Open(testing_pdf_);
  // The handles are 24 and 25. Once 24 is closed the next open gets it back, and after the two
  // failed opens the next one is 26.
  EXPECT_EQ(second, first + 1);
  module_.close(static_cast<std::int16_t>(first));
  EXPECT_EQ(module_.Open(testing_pdf_), first);

  const std::string bad = (temp_ / "bad.pdf").string();
  std::ofstream(bad) << "not a PDF";
  // A file that is no PDF gives -2, with error 2 in the callback; a missing file gives -1.
  EXPECT_EQ(module_.Open(bad), -2);
  EXPECT_EQ(failed_path, bad);
  EXPECT_EQ(failed_error, 2);
  EXPECT_EQ(module_.Open((temp_ / "missing.pdf").string()), -1);
  EXPECT_EQ(module_.Open(testing_pdf_), second + 1) << "a failed open leaves its slot free";
  module_.close(static_cast<std::int16_t>(first));
  module_.close(static_cast<std::int16_t>(second));
  module_.close(static_cast<std::int16_t>(second + 1));
}

TEST_F(DocumentStreamTest, MetaValuesFindTheFirstMatchingLineAndFitTheDestination) {
  const std::int32_t handle = module_.Open(testing_pdf_);
  EXPECT_EQ(Meta(handle, "title"), "x") << "Subtitle comes first and matches too";
  EXPECT_EQ(Meta(handle, "SUBTITLE"), "x");
  EXPECT_EQ(Meta(handle, "Author"), "");
  // Size 1 leaves room for the terminator only, so the text is empty; with size 0 the buffer stays
  // untouched.
  EXPECT_EQ(Meta(handle, "title", 1), "");
  EXPECT_EQ(Meta(handle, "title", 0), std::string(300, '#')) << "a size below 1 copies nothing";
  EXPECT_EQ(Meta(23, "title"), std::string(300, '#'));
  module_.close(static_cast<std::int16_t>(handle));

  vendral::testing::Write_Fixture_Pdf(testing_pdf_, {{{"x"}}, {{"Title", "Annual report"}}, {}});
  const std::int32_t other = module_.Open(testing_pdf_);
  EXPECT_EQ(Meta(other, "TITLE"), "Annual report");
  // Seven bytes hold six characters and the terminator.
  EXPECT_EQ(Meta(other, "TITLE", 7), "Annual");
  module_.close(static_cast<std::int16_t>(other));
}

TEST_F(DocumentStreamTest, XmpLinesFollowTheInformationLinesWithTheirDatesRewritten) {
  const std::string xmp =
      "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
      "<xmp:CreateDate xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">2004-05-06T10:20:30+10:00</xmp:CreateDate>"
      "</x:xmpmeta><?xpacket end=\"w\"?>";
  vendral::testing::Write_Fixture_Pdf(testing_pdf_, {{{"x"}}, {{"Title", "T"}}, xmp});
  const std::int32_t handle = module_.Open(testing_pdf_);
  // The expected order comes from the same environment the module sees, so the test holds under
  // either locale. The +10:00 zone is dropped and the hour stays 10.
  const std::string date = Locale_Puts_Month_First() ? "05/06/2004 10:20:30" : "06/05/2004 10:20:30";
  // The field name is the element path, x:xmpmeta then xmp:CreateDate, in upper case with colons
  // and levels turned into underscores.
  EXPECT_EQ(Meta(handle, "X_XMPMETA_XMP_CREATEDATE"), date);
  module_.close(static_cast<std::int16_t>(handle));
  module_.Send(20);
  const std::int32_t with_page = module_.Open(testing_pdf_);
  Reader_Position position{};
  // The XMP line follows the information line with no gap, and only this much of the stream is
  // compared.
  const std::string page = "Title: T\x0EX_XMPMETA_XMP_CREATEDATE: " + date + "\x0E\x0E" + kHyphens + "\x0E\x0Ex\r";
  EXPECT_EQ(Read_All(with_page, position).substr(0, page.size()), page);
  module_.close(static_cast<std::int16_t>(with_page));
}

TEST_F(DocumentStreamTest, MultiplexBlanksTheStatusAndAnswersNoNameClaim) {
  // The output starts at -1, so the 0 proves that code 30 wrote it; the unknown code 99 below
  // leaves its 77 alone.
  EXPECT_EQ(module_.Send(30, reinterpret_cast<std::intptr_t>("C:\\A.PDF"), -1), 0);
  EXPECT_TRUE(module_.status_blank);
  EXPECT_EQ(module_.Send(99, 5, 77), 77);
  EXPECT_TRUE(module_.status_blank);
}

TEST(DatesInMetadata, XmpAndPdfDatesInEitherOrder) {
  // Fourteen digits in a row are taken as a PDF date whatever they mean: 12345678901234 splits
  // into 1234, 56, 78, 90, 12 and 34 and gives 78/56/1234 90:12:34. Thirteen digits are too few
  // and stay.
  const struct {
    const char* text;
    bool month_first;
    const char* expected;
  } cases[] = {
      {"d: 2004-05-06T10:20:30+10:00\x0E", true, "d: 05/06/2004 10:20:30\x0E"},
      {"d: 2004-05-06T10:20:30+10:00\x0E", false, "d: 06/05/2004 10:20:30\x0E"},
      {"d: D:20040506102030+10'00'\x0E", true, "d: D:05/06/2004 10:20:30\x0E"},
      {"d: 20040506102030Z", false, "d: 06/05/2004 10:20:30"},
      {"n: 12345678901234", false, "n: 78/56/1234 90:12:34"},
      {"n: 1234567890123", false, "n: 1234567890123"},
  };
  for (const auto& c : cases) EXPECT_EQ(Rewrite_Dates(c.text, c.month_first), c.expected) << c.text;
}

TEST(ModuleWithoutTextLibrary, EveryOpenGivesAnEmptyDocument) {
  brev::testsupport::TempDir folder;
  // The module and the libraries it links, but no text library.
  for (const auto& entry : std::filesystem::directory_iterator(LIBRARY_FOLDER)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("libbrev", 0) == 0 || name == "libpemrick.so") std::filesystem::copy(entry.path(), folder / name);
  }
  const auto copy = folder / "libpemrick.so";
  testing::Pemrick_Library alone(copy.string());
  ASSERT_TRUE(alone.Loaded()) << dlerror();
  const std::string pdf = (folder / "a.pdf").string();
  vendral::testing::Write_Fixture_Pdf(pdf, {{{"text"}}, {}, {}});
  // Without the text library an open gives 0, which is neither one of the negative errors nor a
  // usual handle, and reading it yields the end character at once.
  EXPECT_EQ(alone.Open(pdf), 0);
  Reader_Position position{};
  EXPECT_EQ(alone.read(0, &position), 0x1A);
}

}  // namespace
}  // namespace brev::pdfmodule

namespace brev::pdfmodule {
namespace {

// The module shows the engine its twenty calls and no other function.
TEST(ModuleExports, ExactlyTheTwentyCallsOfTheBinding) {
  // Must stay in byte order, since the names read from the library are sorted and then compared
  // with this list as a whole.
  const std::vector<std::string> expected = {
      "Ext_Close_Document",  "Ext_Finalize",      "Ext_Get_Document_Meta", "Ext_Get_File_Size",
      "Ext_Get_Time_Stamp",  "Ext_Initialize",    "Ext_Open_Document",     "Ext_Read_Character",
      "Ext_Seek",            "PDF_Create_Viewer", "PDF_Destroy_Viewer",    "PDF_Exec_Command",
      "PDF_Get_Acrobat_Path", "PDF_Get_Highlight_XML", "PDF_Install_Acrobat_PlugIn", "PDF_Multiplex",
      "PDF_Nav_Next_Hit",    "PDF_Nav_Prev_Hit",  "PDF_Show_Document",     "PDF_Show_Unfound_Document"};
  const std::string library = std::string(LIBRARY_FOLDER) + "/libpemrick.so";
  testing::Pemrick_Library module(library);
  ASSERT_TRUE(module.Loaded()) << dlerror();
  // Shows that each name resolves; the nm listing below adds the other direction, that no further
  // function is exported.
  for (const std::string& name : expected) EXPECT_NE(dlsym(module.Handle(), name.c_str()), nullptr) << name;

  std::vector<std::string> functions;
  FILE* listing = popen(("nm -D --defined-only --format=posix " + library).c_str(), "r");
  ASSERT_NE(listing, nullptr);
  char line[512];
  while (std::fgets(line, sizeof line, listing) != nullptr) {
    char name[400], type[8];
    // Only type T counts, so data and weak symbols, such as those of inline functions, do not fail
    // the test. The widths 399 and 7 leave a byte for the terminator in each array.
    if (std::sscanf(line, "%399s %7s", name, type) == 2 && std::string(type) == "T") functions.push_back(name);
  }
  pclose(listing);
  std::sort(functions.begin(), functions.end());
  EXPECT_EQ(functions, expected);
}

}  // namespace
}  // namespace brev::pdfmodule
