// A fresh database folder with a connection selected on it (prefix "tst")
// and the fixture layouts installed.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixture_layouts.h"
#include "recordio/recordio.h"

namespace brev::recordio::testing {

class RecordFolder : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A block for a file code on the fixture connection, created and open.
  FileControlBlock Open(const char* code);
  static void Put(FileControlBlock& block, int offset, std::string_view text);
  static std::string Get(const FileControlBlock& block, int offset, int length);
  static void Blank(FileControlBlock& block) { std::memset(block.record, ' ', sizeof block.record); }
  std::string DatabasePath() const { return folder_ + "/records.db"; }

  std::string folder_;
  short handle_ = 0;
};

}  // namespace brev::recordio::testing
