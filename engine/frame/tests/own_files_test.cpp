// A link where one of the engine's files should be: every way the engine
// writes, truncates, copies over, renames or removes its files refuses it
// with error 1005 and leaves both the link and the file behind it alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/frame/errors.h"
#include "engine/frame/file_modes.h"
#include "engine/frame/own_files.h"
#include "engine/frame/share_mode.h"
#include "testsupport/files.h"
#include "testsupport/temp_dir.h"

namespace brev::engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRefused = "File will not open, possible security problem";
constexpr const char* kPrivateBytes = "another member's private notes\n";

class OwnFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    Begin_Export_Call();
    testsupport::WriteFileBytes(victim_, kPrivateBytes);
    fs::create_symlink(victim_, link_);
    testsupport::WriteFileBytes(other_, "the engine's own bytes");
  }

  void Expect_Refused(const std::string& what) {
    const std::string message = Message_Area_Text();
    EXPECT_NE(message.find(kRefused), std::string::npos) << what << ": " << message;
    EXPECT_NE(message.find("TARQ.NET"), std::string::npos) << what << ": " << message;
    EXPECT_EQ(testsupport::ReadFileBytes(victim_), kPrivateBytes) << what;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link_))) << what << ": the link must stay to be seen";
  }

  testsupport::TempDir temp_;
  const fs::path victim_ = temp_ / "private.txt";
  const fs::path link_ = temp_ / "TARQ.NET";
  const fs::path other_ = temp_ / "TARQ.OLD";
};

TEST_F(OwnFiles, EveryWriteRenameAndRemoveRefusesALink) {
  const std::string link = link_.string(), other = other_.string();
  const struct {
    const char* what;
    std::function<bool()> refused;
  } cases[] = {
      {"output, truncating", [&] { return !Open_Output_File(link, std::ios::trunc).is_open(); }},
      {"output, appending", [&] { return !Open_Output_File(link, std::ios::app).is_open(); }},
      {"open or create", [&] { return Open_Or_Create_File(link, O_RDWR) < 0; }},
      {"shared open for update",
       [&] { return SharedFile().Open(link, FileAccessMode::kUpdate, OpenDisposition::kOpenExisting) != kIoOk; }},
      {"shared create", [&] { return SharedFile().Open(link, FileAccessMode::kExclusive, OpenDisposition::kCreateAlways) != kIoOk; }},
      {"copy over", [&] { return static_cast<bool>(Copy_File_Contents(other, link)); }},
      {"replace through a temporary", [&] { return !Replace_File_Through(link + ".new", link, "new"); }},
      {"truncate", [&] { return !Truncate_Own_File(link, 0); }},
      {"remove", [&] { return !Remove_Own_File(link); }},
      {"rename onto", [&] { return !Rename_Own_File(other, link); }},
      {"rename from", [&] { return !Rename_Own_File(link, other); }},
  };
  for (const auto& c : cases) {
    Begin_Export_Call();
    EXPECT_TRUE(c.refused()) << c.what;
    Expect_Refused(c.what);
  }
  EXPECT_EQ(testsupport::ReadFileBytes(other_), "the engine's own bytes");
}

TEST_F(OwnFiles, AWrittenFileSwappedUnderItsTemporaryNameIsNotPutInPlace) {
  const std::string temporary = (temp_ / "TARQ.NET.new").string(), target = (temp_ / "TARQ.CFG").string();
  testsupport::WriteFileBytes(target, "old settings");
  Output_File written = Open_New_Output_File(temporary);
  ASSERT_TRUE(written.is_open());
  // Another member puts a file of their own under the temporary name.
  fs::remove(temporary);
  testsupport::WriteFileBytes(temporary, "planted settings");

  EXPECT_FALSE(Put_In_Place(written, temporary, target, "new settings"));
  EXPECT_NE(Message_Area_Text().find(kRefused), std::string::npos) << Message_Area_Text();
  EXPECT_EQ(testsupport::ReadFileBytes(target), "old settings");
}

TEST_F(OwnFiles, OwnFilesAreWrittenReplacedAndRemovedAsBefore) {
  const std::string file = (temp_ / "TARQ.LOG").string();
  {
    Output_File log = Open_Output_File(file, std::ios::trunc);
    log << "first\r\n";
  }
  {
    Output_File log = Open_Output_File(file, std::ios::app);
    log << "second\r\n";
  }
  EXPECT_EQ(testsupport::ReadFileBytes(file), "first\r\nsecond\r\n");
  EXPECT_TRUE(Replace_File_Through(file + ".new", file, "replaced"));
  EXPECT_EQ(testsupport::ReadFileBytes(file), "replaced");
  EXPECT_FALSE(fs::exists(file + ".new"));
  EXPECT_TRUE(Remove_Own_File(file));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(Message_Area_Text(), "");
}

}  // namespace
}  // namespace brev::engine
