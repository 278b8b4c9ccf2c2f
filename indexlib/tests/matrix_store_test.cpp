// Stored vectors read back through the record library itself: every part
// count a vector can take (compressed in one to eight parts, raw in nine),
// stored under neighbouring numbers so that a read which strays into the
// next vector's parts would show, read unlocked (the scan) and locked (a
// keyed read per part) alike; and a missing part is a failed read either way.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "brantel32/brantel32.h"
#include "frame.h"
#include "recordio/recordio.h"
#include "testsupport/temp_dir.h"
#include "vectors.h"

namespace brev::indexlib {
namespace {

std::string last_error() {
  char text[1000];
  GetError(text, sizeof text);
  return text;
}

class MatrixStore : public ::testing::Test {
 protected:
  void SetUp() override {
    set_display_errors(false);
    ASSERT_EQ(io_connect(1, &handle_), IO_OK);
    ASSERT_EQ(io_setDirectory(handle_, folder_.path().c_str(), "TST"), IO_OK);
    std::memset(matr_.file_code, ' ', 4);
    std::memcpy(matr_.file_code, "MATR", 4);
    matr_.connection = handle_;
    ASSERT_EQ(io_create(&matr_, ""), IO_OK);
  }
  void TearDown() override {
    io_disconnect(1, handle_);
    io_appTerminate();
    set_display_errors(true);
  }
  void store(const std::vector<MatrixRecord>& parts) {
    for (const MatrixRecord& rec : parts) {
      std::memset(matr_.record, 0, sizeof matr_.record);
      std::memcpy(matr_.record, &rec, sizeof rec);
      ASSERT_EQ(io_add(&matr_), IO_OK);
    }
  }
  brev::testsupport::TempDir folder_;
  short handle_ = 0;
  FileControlBlock matr_{};
};

// Random bytes in a share of the vector: the denser, the more parts.
TermVector vector_of_density(unsigned seed, int per_mille) {
  std::mt19937 rng(seed);
  TermVector v{};
  for (auto& byte : v)
    if (int(rng() % 1000) < per_mille) byte = uint8_t(rng() % 256);
  return v;
}

TEST_F(MatrixStore, EveryPartCountReadsBackUnlockedAndLocked) {
  std::map<size_t, TermVector> by_parts;  // part count -> vector
  for (int density = 0; density <= 1000 && by_parts.size() < 9; density += 5)
    by_parts.emplace(matrix_records_for(0, vector_of_density(unsigned(density), density)).size(),
                     vector_of_density(unsigned(density), density));
  ASSERT_EQ(by_parts.size(), 9u) << "a vector for every part count from one to nine";
  int number = 100;
  std::map<int, std::pair<size_t, TermVector>> stored;
  for (const auto& [parts, v] : by_parts) {
    store(matrix_records_for(number, v));
    stored[number++] = {parts, v};
  }
  for (short lock : {short(0), short(1)})
    for (const auto& [n, expected] : stored) {
      TermVector out{};
      EXPECT_EQ(read_term_vector(out, matr_, n, lock), int(expected.first)) << n << " lock " << lock;
      EXPECT_TRUE(out == expected.second) << n << " lock " << lock;
      io_unlock(&matr_);
    }
}

TEST_F(MatrixStore, AMissingPartIsAFailedReadWhateverFollows) {
  const TermVector v = vector_of_density(7, 700);
  const auto parts = matrix_records_for(200, v);
  ASSERT_GE(parts.size(), 5u);
  struct Case {
    size_t missing;  // index of the part left out
    const char* what;
  };
  for (Case c : {Case{0, "the first"}, Case{1, "an even one"}, Case{2, "an odd one after the first"},
                 Case{parts.size() - 1, "the last"}}) {
    io_appTerminate();
    brev::testsupport::TempDir folder;
    ASSERT_EQ(io_setDirectory(handle_, folder.path().c_str(), "TST"), IO_OK);
    ASSERT_EQ(io_create(&matr_, ""), IO_OK);
    auto kept = parts;
    kept.erase(kept.begin() + long(c.missing));
    store(kept);
    store(matrix_records_for(201, v));  // a complete neighbour above
    for (short lock : {short(0), short(1)}) {
      TermVector out{};
      EXPECT_EQ(read_term_vector(out, matr_, 200, lock), -1) << c.what << " lock " << lock;
      const std::string expected = "I/O read error 4. Vector 200" + std::to_string(c.missing + 1) + ".";
      EXPECT_EQ(last_error(), expected) << c.what << " lock " << lock;
      EXPECT_EQ(read_term_vector(out, matr_, 201, lock), int(parts.size())) << "the neighbour, " << c.what;
      EXPECT_TRUE(out == v);
    }
  }
}

}  // namespace
}  // namespace brev::indexlib
