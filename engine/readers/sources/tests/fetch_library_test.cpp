/*
 * Checks that web documents come through a fetch library found in the engine folder. Each open
 * fetches the page into a work file, takes its time stamp from the library and removes the file at
 * close. The library logs its calls, which shows how initialising, fetching and finalising are
 * ordered, and failed fetches must leave neither a changed name nor a file behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/frame/files.h"
#include "engine/frame/host_path.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/sources/web_fetch.h"
#include "module_test_support.h"
#include "reader_test_support.h"

namespace brev::engine {
namespace {

testing::Recorded_Calls Fetch_Calls() {
  return testing::Recorded_Calls(testing::Module_Folder("fetch") + "/libtarqpdr.so", "Recorded_Fetch_Calls",
                                 "Clear_Fetch_Calls");
}

// With the fetch library in the engine folder, web names are fetched
// through it in place of WinInet.
class FetchLibraryTest : public testing::ReaderFixture {
 protected:
  void SetUp() override {
    testing::ReaderFixture::SetUp();
    testing::Use_Engine_Folder(testing::Module_Folder("fetch"));
  }
  void TearDown() override {
    testing::ReaderFixture::TearDown();
    // The library stays loaded between fetches, so it is unloaded here before the folder is
    // cleared.
    Unload_HTTP_Fetch_Module();
    State().engine_folder.clear();
  }
};

TEST_F(FetchLibraryTest, PagesComeFromTheLibraryIntoDatedWorkFiles) {
  // Two rounds with the same address show that the page is fetched again rather than kept.
  for (int round = 0; round < 2; ++round) {
    reader_ = ReaderState();
    reader_.format = 2;
    ASSERT_EQ(Open_Document_Reader(reader_, "HTTP://harbour.example/notes.txt"), open_result::kOpened);
    // Taken before the close, while document_name still gives the work file.
    const std::string work = Host_Path(reader_.document_name);
    EXPECT_EQ(testing::Read_Document_Text(reader_, 200), "page of HTTP://harbour.example/notes.txt");
    EXPECT_EQ(Get_Current_Document_Time_Stamp(reader_), 0x5A8B6000);
    Close_Document_Reader(reader_);
    EXPECT_FALSE(std::filesystem::exists(work)) << "the work file goes at close";
  }
  const testing::Recorded_Calls calls = Fetch_Calls();
  ASSERT_TRUE(calls.Loaded());
  // One fetch is three calls: initialise with the current directory, open, close. Finalize_Spd is
  // absent because it is called at unload, not after a fetch.
  const std::string once = "Initialize_Spd " + Current_Directory() +
                           "\nOpenSpdHttp HTTP://harbour.example/notes.txt 60\nCloseSpdHttp 7\n";
  EXPECT_EQ(calls.Text(), once + once) << "initialised before every fetch";
  calls.Clear();
  Unload_HTTP_Fetch_Module();
  EXPECT_EQ(calls.Text(), "Finalize_Spd\n");
}

TEST_F(FetchLibraryTest, PagesTheLibraryCannotGiveFailTheOpen) {
  for (const char* name : {"HTTP://harbour.example/missing.txt", "HTTPS://harbour.example/nodata.txt"}) {
    reader_ = ReaderState();
    reader_.format = 2;
    EXPECT_EQ(Open_Document_Reader(reader_, name), open_result::kCannotOpen) << name;
    Close_Document_Reader(reader_);
  }
  // The name is passed as a variable since the fetch may change it; after a failure it must still
  // hold the address.
  std::string name = "HTTP://harbour.example/nodata.txt";
  std::int32_t time_stamp = 0;
  EXPECT_FALSE(Fetch_Web_Document(name, time_stamp));
  EXPECT_EQ(name, "HTTP://harbour.example/nodata.txt");
  std::size_t left = 0;
  for (const auto& entry : std::filesystem::directory_iterator(temp_.path())) left += entry.is_regular_file();
  EXPECT_EQ(left, 0u) << "no work file is left behind";
}

}  // namespace
}  // namespace brev::engine
