// A fixture index of a few documents opened as the engine's database, in a
// scratch current folder, for the tests of the find.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/database_open.h"
#include "engine/errors.h"
#include "engine/query/find_state.h"
#include "engine/query/testing/fixture_index.h"
#include "testsupport/temp_dir.h"

namespace brev::engine::testing {

// Texts of the fixture documents, numbered from 1.
inline std::vector<Fixture_Document> Sample_Documents() {
  return {
      {"C:\\DOCS\\CARS.TXT", "Cars", 0x2A210000,
       "The red car drove fast past the blue house.\n\nSummary of the trip: red car, long road."},
      {"C:\\DOCS\\FRUIT.TXT", "Fruit", 0x2A420000, "Red apples and green apples.\n\nA car full of apples."},
      {"C:\\ARCHIVE\\RUNNING.TXT", "Running", 0x2C210000,
       "Running runs runner ran.\n\nComputer computers computing compute.\n\nThe car is red."},
      {"C:\\ARCHIVE\\DATES.TXT", "Dates", 0x2E210000, "Meeting on 1995 and 19950 and 2001.\n\nUnlike dislike like."},
  };
}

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

  static std::set<std::int32_t> Documents(const Rlist& list) {
    std::set<std::int32_t> out;
    for (std::int32_t n = 1; n <= list.Live_Count(); ++n) out.insert(list.At(n).document);
    return out;
  }

  testsupport::TempDir temp_;
  std::filesystem::path old_cwd_;
};

}  // namespace brev::engine::testing
