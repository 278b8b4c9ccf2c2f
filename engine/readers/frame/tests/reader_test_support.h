// Helpers of the reader tests: documents written into a scratch current
// folder and read through the reader protocol.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/frame/errors.h"
#include "engine/frame/index_config.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/format_tables.h"
#include "testsupport/temp_dir.h"

namespace brev::engine::testing {

class ReaderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(temp_.path());
    Begin_Export_Call();
    Config() = IndexConfig();
    for (int i = 2; i < kFormatCount; ++i) Config().formats_set.set(static_cast<std::size_t>(i));
    Load_Allowed_Formats();
  }
  void TearDown() override {
    Close_Document_Reader(reader_);
    Config() = IndexConfig();
    std::filesystem::current_path(old_cwd_);
  }

  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  // Opens `bytes` as a document of `format`; the open's result.
  int Open(const std::string& bytes, std::uint8_t format, std::uint16_t flags = 0, const std::string& name = "DOC.TXT") {
    Write(name, bytes);
    reader_ = ReaderState();
    reader_.format = format;
    reader_.flags = flags;
    return Open_Document_Reader(reader_, name);
  }

  // Every character up to the end (the first one, read by the open, included).
  std::string Characters(std::size_t limit = 100000) {
    std::string out;
    while (reader_.current != rc::kEnd && out.size() < limit) {
      out.push_back(static_cast<char>(reader_.current));
      Read_Reader_Character(reader_);
    }
    return out;
  }

  // The characters a format's reader delivers for `bytes`.
  std::string Read(const std::string& bytes, std::uint8_t format, std::uint16_t flags = 0) {
    EXPECT_EQ(Open(bytes, format, flags), 0);
    return Characters();
  }

  ReaderState reader_;
  testsupport::TempDir temp_;
  std::filesystem::path old_cwd_;
};

}  // namespace brev::engine::testing
