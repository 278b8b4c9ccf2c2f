// Small layouts for the record library tests, and a database folder fixture.
//   FOLD: folders, unique key 0 = number + part, non-unique key 1 = title.
//   MOVS: movements, key 0 = folder + date (newest first) + time (newest first).
//   CFG:  two record kinds in one file ("C00" release text, "C10" a count).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "layouts/schema.h"
#include "recordio/recordio.h"

namespace brev::recordio::testing {

const layouts::FileLayout* FixtureLayout(std::string_view code);

// A fresh folder with a connection selected on it (prefix "tst") and the
// fixture layouts installed.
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
