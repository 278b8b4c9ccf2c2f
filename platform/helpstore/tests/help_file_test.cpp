// Help files read through the help-file store: whole ones list and read their
// pages; damaged ones (tests/fixtures, made by make_help_fixtures.py, which
// the fuzz target starts from too) are read as far as they are whole or
// refused, in bounded time and memory, never crashing the process.
#include "helpstore/help_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/time_cap.h"

namespace brev::helpstore {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = HELP_FIXTURES;

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(HelpFile, AWholeFileListsItsStreamsAndReadsItsPages) {
  HelpFile file;
  ASSERT_TRUE(file.Open((kFixtures / "whole.chm").string()));
  const std::vector<std::string> paths = file.Stream_Paths();
  for (const char* listed : {"a.htm", "b.htm", "#SYSTEM"})
    EXPECT_NE(std::find(paths.begin(), paths.end(), listed), paths.end()) << listed;
  for (const std::string& path : paths) EXPECT_FALSE(path.starts_with("::") || path.starts_with("/")) << path;
  std::uint64_t size = 0;
  ASSERT_TRUE(file.Stream_Size("b.htm", size));
  EXPECT_EQ(size, 57u);
  std::vector<std::uint8_t> page;
  ASSERT_TRUE(file.Read_Stream("b.htm", page));
  EXPECT_EQ(Text(page), "<html><body>Beta page with a few more words</body></html>");
  ASSERT_TRUE(file.Read_Stream("a.htm", page));
  EXPECT_EQ(Text(page), "<html><body>Alpha page</body></html>");
  EXPECT_FALSE(file.Read_Stream("c.htm", page));
  EXPECT_FALSE(file.Stream_Size("c.htm", size));
}

TEST(HelpFile, ADirectoryOfSeveralChunksUnderAnIndexReadsItsPages) {
  HelpFile file;
  ASSERT_TRUE(file.Open((kFixtures / "whole-indexed.chm").string()));
  const std::vector<std::string> paths = file.Stream_Paths();
  EXPECT_NE(std::find(paths.begin(), paths.end(), "page1299.htm"), paths.end());
  std::vector<std::uint8_t> page;
  ASSERT_TRUE(file.Read_Stream("PAGE1299.HTM", page)) << "names are compared without regard to case";
  EXPECT_EQ(Text(page), "<html><body>Page 299</body></html>");
}

TEST(HelpFile, WhatIsNoHelpFileIsRefused) {
  HelpFile file;
  EXPECT_FALSE(file.Open((kFixtures / "no such file.chm").string()));
  EXPECT_FALSE(file.Open(kFixtures.string())) << "a folder";
  EXPECT_FALSE(file.Open((kFixtures / "make_help_fixtures.py").string()));
  EXPECT_FALSE(file.is_open());
  EXPECT_TRUE(file.Stream_Paths().empty());
}

// Opens the file, lists its streams and reads each, in a child process with
// 512 MiB of address space at most: "refused", "read" or what became of it.
// The address sanitizer's shadow memory alone needs terabytes of address
// space, so its build reads without the cap.
std::string Read_Whole_File(const fs::path& path) {
  const std::string outcome = testsupport::RunWithin(std::chrono::seconds(15), [&] {
#ifndef __SANITIZE_ADDRESS__
    const rlimit memory{512ULL << 20, 512ULL << 20};
    setrlimit(RLIMIT_AS, &memory);
#endif
    HelpFile file;
    if (!file.Open(path.string())) return false;
    std::vector<std::uint8_t> stream;
    std::uint64_t size = 0;
    for (const std::string& stream_path : file.Stream_Paths()) {
      file.Stream_Size(stream_path, size);
      file.Read_Stream(stream_path, stream);
    }
    return true;
  });
  return outcome == "failed" ? "refused" : outcome == "ok" ? "read" : outcome;
}

TEST(HelpFile, EveryDamagedFileIsReadAsFarAsItIsWholeOrRefused) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(kFixtures))
    if (entry.path().extension() == ".chm") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 15u);
  for (const fs::path& file : files) {
    const std::string outcome = Read_Whole_File(file);
    EXPECT_TRUE(outcome == "read" || outcome == "refused") << file.filename() << ": " << outcome;
  }
}

// What a damaged file still gives: the pages it really holds, and no page
// that would need the decoder to look a table up through an index chunk
// chain that comes back to where it started (it would never return).
TEST(HelpFile, DamagedFilesGiveThePagesTheyStillHold) {
  const struct {
    const char* file;
    const char* page;
    const char* text;  // nullptr: the page is not read
  } cases[] = {
      {"content-past-file-end.chm", "a.htm", "<html><body>Alpha page</body></html>"},
      {"reset-table-count-past-end.chm", "b.htm", "<html><body>Beta page with a few more words</body></html>"},
      {"reset-table-block-length-zero.chm", "a.htm", nullptr},
      {"reset-table-outside-section-0.chm", "a.htm", nullptr},
      {"file-cut-in-content.chm", "b.htm", nullptr},
      {"index-loop-when-span-info-is-sought.chm", "page1299.htm", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    HelpFile file;
    ASSERT_TRUE(file.Open((kFixtures / c.file).string()));
    EXPECT_FALSE(file.Stream_Paths().empty());
    std::vector<std::uint8_t> page{1, 2, 3};
    EXPECT_EQ(file.Read_Stream(c.page, page), c.text != nullptr);
    EXPECT_EQ(Text(page), c.text ? c.text : "");
  }
}

}  // namespace
}  // namespace brev::helpstore
