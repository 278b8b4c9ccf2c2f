// Fixture of the indexing tests: an index folder and a documents folder on
// drive D: of a private drive map, host records collected, and readers of
// what UPDATE wrote (catalogue, vocabulary, posting chains).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/frame/database_open.h"
#include "engine/frame/database_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/host_link.h"
#include "engine/frame/host_messages.h"
#include "engine/frame/index_config.h"
#include "engine/query/indexing/posting_blocks.h"
#include "engine/query/maintenance/index_commands.h"
#include "paths/paths.h"
#include "testsupport/temp_dir.h"

namespace brev::engine::testing {

class IndexingFixture : public ::testing::Test {
 protected:
  IndexingFixture() = default;
  // The drive under `root`: /tmp where other accounts must reach it,
  // whatever $TMPDIR is.
  explicit IndexingFixture(const std::filesystem::path& root) : root_(root) {}

  void SetUp() override {
    paths::DriveMap map;
    map.drives['D'] = paths::Drive{root_.path().string(), ""};
    map.drives['Z'] = paths::Drive{"/", ""};  // temporary files
    paths::SetDriveMap(map);
    std::filesystem::create_directories(root_ / "IDX");
    std::filesystem::create_directories(root_ / "DOCS");
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(root_ / "IDX");
    previous_sender_ = Set_Host_Message_Sender([this](int32_t, uint32_t, intptr_t, intptr_t l) {
      const auto* block = reinterpret_cast<const char*>(l);
      records_.emplace_back(block, kHostBlockSize);
      return intptr_t{1};
    });
    State().host_window = 77;
    Begin_Export_Call();
    Write("IDX/TARQ.CWD", "the and of\r\na\r\n");
    Write("IDX/TARQ.CFG", "VERSION 6\r\nUNDER D:\\\r\nASCII DOCS\\*.TXT\r\n");
  }
  void TearDown() override {
    Close_Database_Files();
    Database().database_folder.clear();
    Set_Host_Message_Sender(previous_sender_);
    State().host_window = 0;
    Config() = IndexConfig();
    std::filesystem::current_path(old_cwd_);
    paths::ReloadDriveMap();
  }

  void Write(const std::string& relative, const std::string& text, int minutes_old = 10) {
    const auto path = root_ / relative;
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << text;
    }
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                               std::chrono::minutes(minutes_old));
  }

  static std::string Lines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "line" + std::to_string(i) + "\n";
    return text;
  }

  // Runs a command line; the message lines it sent.
  std::vector<std::string> Command(const std::string& line) {
    records_.clear();
    Begin_Export_Call();
    Run_Index_Command_Line(line);
    std::vector<std::string> lines;
    for (const std::string& r : records_)
      if (!r.empty() && r[0] == 'M') lines.push_back(r.substr(1, r.find('\0', 1) - 1));
    return lines;
  }

  // The report lines the last command sent.
  std::vector<std::string> Reports() const {
    std::vector<std::string> out;
    for (const std::string& r : records_)
      if (!r.empty() && r[0] == 'R') out.push_back(r.substr(1, r.find('\0', 1) - 1));
    return out;
  }

  static bool Has(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  // Opens the index for reading (closed by the next command or TearDown).
  void OpenForReading() {
    Database().database_folder.clear();
    Open_Database_Files(false, FileAccessMode::kRead);
    ASSERT_FALSE(Aborted()) << Message_Area_Text();
  }

  // Document name -> references (document, paragraph, word) of a word, oldest first.
  std::vector<PostingTriple> Postings(const std::string& word) {
    IndexStore& store = *Database().store;
    std::int32_t block = 0, field = 0;
    store.trees.Tree_Find(store.vocabulary, word, block, field);
    std::vector<PostingTriple> out;
    if (!store.trees.tree_found || block <= 0) return out;
    EXPECT_TRUE(Read_Posting_Chain(store.blocks, store.report, block, out));
    std::reverse(out.begin(), out.end());
    return out;
  }

  // Names of the catalogue's documents, by number (empty for a removed one).
  std::map<std::int32_t, std::string> Catalogue() {
    IndexStore& store = *Database().store;
    std::map<std::int32_t, std::string> out;
    for (std::int32_t n = 1; n <= store.catalogue.Record_Count(); ++n) {
      TDocumentRecord record{};
      store.catalogue.Read(n, record);
      out[n] = Record_Name(record);
    }
    return out;
  }

  testsupport::TempDir root_;
  std::filesystem::path old_cwd_;
  std::vector<std::string> records_;
  HostMessageSender previous_sender_;
};

}  // namespace brev::engine::testing
