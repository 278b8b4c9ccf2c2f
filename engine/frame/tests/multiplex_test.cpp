/*
 * Calls the engine's numbered entry point, Tarq_Multiplex, whose two pointer-sized parameters
 * carry values, flags or addresses depending on the code. The fixture builds a small index with
 * one document and patches known numbers into its header, which the tests read back through the
 * codes. Opening the index, the switches and the format tables change state shared by the process,
 * so the tests and TearDown put back what would disturb others.
 */
#include "engine/frame/multiplex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/frame/database_open.h"
#include "engine/frame/errors.h"
#include "engine/frame/host_path.h"
#include "engine/frame/settings_state.h"
#include "engine/readers/frame/format_tables.h"
#include "store_test_support.h"

namespace brev::engine {
namespace {

using testing::ReadAll;
using testing::ScratchFolder;
using testing::WriteAll;

class MultiplexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(scratch.Path(""));
    std::filesystem::create_directories("IDX");
    // The index files are created in the current folder, so the fixture steps into IDX for this
    // and out again. Later calls name the folder as plain IDX.
    std::filesystem::current_path("IDX");
    Begin_Export_Call();
    Create_Index_Files();
    std::filesystem::current_path("..");
    FirstErrorReport r;
    BlockManager io(r);
    DocCatalogue catalogue(io);
    catalogue.Open("IDX\\TARQ.IXC", FileAccessMode::kExclusive);
    TDocumentRecord record{};
    Set_Record_Name(record, "C:\\ONE.TXT");
    record.word_count = 77;
    catalogue.Write(record, 1);
    auto ixb = ReadAll("IDX/TARQ.IXB");
    const std::int32_t documents = 1, indexed = 1234;
    // Writes the counts straight into the header bytes. The offsets are not multiples of four, so
    // the numbers are copied bytewise and not stored through an integer pointer.
    std::memcpy(ixb.data() + 325, &documents, 4);
    std::memcpy(ixb.data() + 333, &indexed, 4);
    ixb[397] = 1;  // built with file-name indexing
    WriteAll("IDX/TARQ.IXB", ixb);
  }
  void TearDown() override {
    // Closes the index while the current folder still lies above IDX, before the old one is
    // restored.
    Close_Database_Worker();
    Database().version_check_off = false;
    Database().skip_failing_links = false;
    std::filesystem::current_path(old_cwd_);
  }
  std::string Call(int code, intptr_t* p1, intptr_t* p2) {
    char buffer[240];
    // The fill holds no terminator, so an empty result proves that the call cleared the buffer; an
    // untouched one would come back as 240 x's.
    std::memset(buffer, 'x', sizeof buffer);
    Tarq_Multiplex(static_cast<int16_t>(code), p1, p2, buffer);
    return std::string(buffer, strnlen(buffer, sizeof buffer));
  }
  ScratchFolder scratch;
  std::filesystem::path old_cwd_;
};

TEST_F(MultiplexTest, EntryAndUnknownCodes) {
  intptr_t flag = 0;
  Tarq_Multiplex(1010, &flag, nullptr, reinterpret_cast<char*>(16));  // never touched
  EXPECT_FALSE(State().message_boxes);
  flag = -1;
  EXPECT_EQ(Call(10, &flag, nullptr), "");
  EXPECT_TRUE(State().message_boxes);
  intptr_t a = 5, b = 6;
  // Codes without an action clear the buffer but leave both parameters as they were, whether
  // negative, unused or too high.
  EXPECT_EQ(Call(200, &a, &b), "");
  EXPECT_EQ(Call(-1, &a, &b), "");
  EXPECT_EQ(Call(7, &a, &b), "");
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 6);
}

TEST_F(MultiplexTest, IndexHeaderAndCatalogueCodes) {
  intptr_t a = 9, b = 9;
  Call(20, &a, &b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);

  Open_Database_Worker("IDX", false);
  ASSERT_EQ(Message_Area_Text(), "");
  Call(20, &a, &b);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1234);
  Call(24, &a, &b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1252);
  Call(125, &a, nullptr);
  EXPECT_EQ(a, -1);
  Call(22, &a, nullptr);
  ASSERT_NE(a, 0);
  EXPECT_EQ(reinterpret_cast<const TIndexHeader*>(a)->version, 1364);

  char folder[256] = {};
  // Here the parameter carries the address of the caller's own buffer, which must have room for
  // the folder and its closing backslash.
  a = reinterpret_cast<intptr_t>(folder);
  Call(6, &a, nullptr);
  EXPECT_STREQ(folder, "IDX\\");

  TDocumentRecord record{};
  a = 1;
  b = reinterpret_cast<intptr_t>(&record);
  EXPECT_EQ(Call(15, &a, &b), "");
  EXPECT_EQ(Record_Name(record), "C:\\ONE.TXT");
  EXPECT_EQ(record.word_count, 77);

  EXPECT_EQ(Call(120, nullptr, nullptr), "");
  a = 1;
  // The record is emptied first, so the word count can only come from a new read after code 120.
  record = {};
  Call(15, &a, &b);
  EXPECT_EQ(record.word_count, 77);
}

TEST_F(MultiplexTest, VersionCheckSwitch) {
  auto ixb = ReadAll("IDX/TARQ.IXB");
  // The version is stored low byte first: 1364 is 0x554, so changing 0x54 to 0x53 makes it 1363
  // and the high byte can stay.
  ixb[32] = 0x53;  // 1363
  WriteAll("IDX/TARQ.IXB", ixb);
  Open_Database_Worker("IDX", false);
  EXPECT_NE(Message_Area_Text().find("different version"), std::string::npos);
  intptr_t on = 1;
  Call(2, &on, nullptr);
  // The refused open left its message behind, which would fail the check for an empty text below.
  Begin_Export_Call();
  Open_Database_Worker("IDX", false);
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_TRUE(Database().database_open);
}

TEST_F(MultiplexTest, SettingsKeptForTheHost) {
  intptr_t value = 4711, out = 0;
  Call(112, &value, nullptr);
  Call(113, &out, nullptr);
  EXPECT_EQ(out, 4711);
  const char* user = "JSMITH";
  const char* station = "DESK7";
  intptr_t p1 = reinterpret_cast<intptr_t>(user), p2 = reinterpret_cast<intptr_t>(station);
  Call(8, &p1, &p2);
  EXPECT_EQ(Settings().audit.user_id, "JSMITH DESK7");
  intptr_t on = 1;
  Call(42, &on, nullptr);
  EXPECT_TRUE(Database().skip_failing_links);
  EXPECT_TRUE(Multiplex_Code_Registered(120));
}

TEST_F(MultiplexTest, HtmlConversionNeedsTheFilterLibraryAndAViewerFormat) {
  // The filter library in the engine folder's VIEWER32 subfolder.
  const std::filesystem::path engine = scratch.Path("ENGINE");
  std::filesystem::create_directories(engine / "VIEWER32");
  // Eight zero bytes are no loadable library, so the answer for format 13 rests on the file being
  // there.
  WriteAll((engine / "VIEWER32" / "libkvhtml.so").string(), std::vector<std::uint8_t>(8, 0));
  const std::string kept_folder = State().engine_folder;
  State().engine_folder = Windows_Path(engine.string()) + "\\";
  const auto kept_viewer = Format_Tables().viewer;
  Format_Tables().viewer.reset();
  Add_Extra_Viewer_Formats("13,49,2");
  // Being on the added viewer list is not enough: 13, 49 and 2 are all on it, but only 13 is
  // convertible. The others are not on it, and -1 is no valid format. The answer starts at 7, so a
  // call that leaves it alone is noticed.
  const struct {
    intptr_t format;
    intptr_t convertible;
  } cases[] = {{13, -1}, {49, 0}, {2, 0}, {8, 0}, {20, 0}, {-1, 0}};
  for (const auto& c : cases) {
    intptr_t format = c.format, answer = 7;
    Call(108, &format, &answer);
    EXPECT_EQ(answer, c.convertible) << c.format;
  }
  // Folder and viewer table are shared by the process, so both go back to their former values.
  State().engine_folder = kept_folder;
  Format_Tables().viewer = kept_viewer;
}

// Compares the list of acting codes with the registrations, code by code. A code with two
// registrations would have two claims to the same number. Collecting the codes in lists makes a
// failure print all offenders at once.
TEST(MultiplexCodes, EveryActingCodeIsRegisteredOnceAndNoOtherCode) {
  std::vector<int> missing, twice, stray;
  for (int code = 0; code < kMultiplexCodes; ++code) {
    const bool acting =
        std::find(kActingMultiplexCodes.begin(), kActingMultiplexCodes.end(), code) != kActingMultiplexCodes.end();
    const int registrations = Multiplex_Registrations(code);
    if (acting && registrations == 0) missing.push_back(code);
    if (registrations > 1) twice.push_back(code);
    if (!acting && registrations > 0) stray.push_back(code);
  }
  EXPECT_EQ(missing, std::vector<int>{});
  EXPECT_EQ(twice, std::vector<int>{});
  EXPECT_EQ(stray, std::vector<int>{});
}

}  // namespace
}  // namespace brev::engine
