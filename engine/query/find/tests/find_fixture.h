// A fixture index of a few documents opened as the engine's database, in a
// scratch current folder, for the tests of the find.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/frame/database_open.h"
#include "engine/frame/errors.h"
#include "engine/query/find/find_state.h"
#include "engine/query/find/testing/fixture_index.h"
#include "engine/query/find/testing/sample_documents.h"
#include "testsupport/temp_dir.h"

namespace brev::engine::testing {

// Gives each test its own scratch current folder and a database opened inside it. SetUp enters the
// folder, Open writes an index there under a relative name and opens it, and TearDown closes the
// database, resets the shared find state and then returns to the old folder. Sample and Documents
// build the input and read the result.
class FindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(temp_.path());
    Begin_Export_Call();
  }
  void TearDown() override {
    Close_Database_Worker();
    Find() = FindState{};
    std::filesystem::current_path(old_cwd_);
  }

  void Open(const Fixture_Index& index, const std::string& folder = "IDX", const Fixture_Options& options = {}) {
    index.Write(folder, options);
    Open_Database_Worker(folder, false);
    ASSERT_EQ(Message_Area_Text(), "");
  }

  static Fixture_Index Sample() {
    Fixture_Index index;
    for (const Fixture_Document& d : Sample_Documents()) index.Add_Document(d);
    return index;
  }

  // Positions in the list count from 1, and the set drops repeats, since one document may have
  // many references.
  static std::set<std::int32_t> Documents(const Rlist& list) {
    std::set<std::int32_t> out;
    for (std::int32_t n = 1; n <= list.Live_Count(); ++n) out.insert(list.At(n).document);
    return out;
  }

  testsupport::TempDir temp_;
  std::filesystem::path old_cwd_;
};

}  // namespace brev::engine::testing
