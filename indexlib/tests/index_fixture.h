// A small word index in the in-memory record store, opened as the calling
// thread's workspace.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brantel32/brantel32.h"
#include "fake_records.h"
#include "index_builder.h"

struct FixtureRecord {
  int32_t number;
  int field_group;
  std::string text;
};

// Loads the builder's files into the store under MATR, WORD and THES.
void load_index(const brev::indexbuild::IndexBuilder& builder);

class IndexTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Builds the index of the records and opens a workspace on it.
  void build(const std::vector<FixtureRecord>& records, brev::indexbuild::BuildOptions options = {},
             const std::vector<std::string>& important = {},
             const std::vector<std::pair<std::string, std::string>>& synonyms = {});
  // Runs index_next from 0 to the end.
  std::vector<int32_t> walk();
  int32_t estimate();
  short search(const std::string& line, short field, short phrase = 0);
};
