#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/frame/index_file.h"
#include "testsupport/temp_dir.h"

namespace brev::engine {
namespace {

// Reads kept in memory must answer exactly what the file holds, through the
// holder's own writes (within, across and past the kept bytes) and at the
// file's end; a random walk of reads and writes is checked against a copy
// of the file and against a second, plain reader of it (of a whole kept
// file, once its writes were written out; and after the close).
TEST(IndexFileTest, KeptReadsAnswerWhatTheFileHolds) {
  for (const bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "whole file" : "read-ahead window");
    testsupport::TempDir temp;
    const std::string path = (temp / "TARQ.IXB").string();
    std::mt19937 random(whole ? 7 : 11);
    std::vector<char> copy(200'000);
    for (char& c : copy) c = static_cast<char>(random());
    IndexFile file, plain;
    ASSERT_EQ(file.Create(path), iores::kOk);
    std::size_t moved = 0;
    ASSERT_EQ(file.WriteAt(copy.data(), copy.size(), 0, moved), iores::kOk);
    file.Close();
    ASSERT_EQ(file.Open(path, FileAccessMode::kUpdate), iores::kOk);
    file.Keep_Reads(whole);
    ASSERT_EQ(plain.Open(path, FileAccessMode::kRead), iores::kOk);

    std::int64_t walk = 0;  // a walk up the file, as a chain of blocks is read
    std::int64_t down = 0;  // and one down the file, as a chain is read from its newest block
    for (int step = 0; step < 3000; ++step) {
      const auto size = static_cast<std::int64_t>(copy.size());
      const std::size_t count = 1 + random() % 2200;
      std::int64_t position = 0;
      switch (random() % 5) {
        case 0: position = random() % (size + 100); break;
        case 1: position = walk = (walk + static_cast<std::int64_t>(random() % 3000)) % (size + 50); break;
        case 2: position = size - static_cast<std::int64_t>(random() % 3000); break;  // about the end
        case 3:
          down -= static_cast<std::int64_t>(count + random() % 3000);
          if (down < 0) down = size - static_cast<std::int64_t>(random() % 100);
          position = down;
          break;
        default: {
          std::vector<char> bytes(count);
          for (char& c : bytes) c = static_cast<char>(random());
          position = random() % 2 == 0 ? walk : random() % (size + 3000);
          ASSERT_EQ(file.WriteAt(bytes.data(), count, position, moved), iores::kOk);
          if (position + static_cast<std::int64_t>(count) > size) copy.resize(position + count, 0);
          std::copy(bytes.begin(), bytes.end(), copy.begin() + position);
          continue;
        }
      }
      position = std::max<std::int64_t>(position, 0);
      const std::size_t expected =
          position >= static_cast<std::int64_t>(copy.size()) ? 0 : std::min(count, copy.size() - position);
      std::vector<char> kept(count), direct(count);
      std::size_t got = 0, direct_got = 0;
      ASSERT_EQ(file.ReadAt(kept.data(), count, position, got), iores::kOk);
      ASSERT_EQ(got, expected) << "step " << step << " at " << position;
      ASSERT_TRUE(std::equal(kept.begin(), kept.begin() + got, copy.begin() + position)) << "step " << step;
      ASSERT_EQ(file.Size(), static_cast<std::int64_t>(copy.size())) << "step " << step;
      if (whole && step % 7 != 0) continue;
      if (whole) {
        ASSERT_EQ(file.Write_Kept(), iores::kOk);
      }
      ASSERT_EQ(plain.ReadAt(direct.data(), count, position, direct_got), iores::kOk);
      ASSERT_EQ(direct_got, expected) << "step " << step << " at " << position;
      ASSERT_TRUE(std::equal(direct.begin(), direct.begin() + got, copy.begin() + position)) << "step " << step;
    }
    ASSERT_EQ(file.Close(), iores::kOk);
    std::vector<char> stored(copy.size() + 1);
    std::size_t stored_got = 0;
    ASSERT_EQ(plain.ReadAt(stored.data(), stored.size(), 0, stored_got), iores::kOk);
    ASSERT_EQ(stored_got, copy.size());
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), stored.begin())) << "the close writes what was kept";
  }
}

}  // namespace
}  // namespace brev::engine
