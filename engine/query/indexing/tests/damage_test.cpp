// Damaged index files under UPDATE and removal: every round ends with an
// error or a consistent index, never a crash, and never the fatal internal
// error that ends the host but for the nybble reader's own ("HwDb-16": a
// block head counting nybbles past the last of any block).
#include <gtest/gtest.h>

#include <random>

#include "engine/frame/message_box.h"
#include "engine/frame/process_exit.h"
#include "indexing_test_support.h"

namespace brev::engine {
namespace {

using testing::IndexingFixture;

struct FatalExit {
  int code;
};
void Throw_On_Exit(int code) { throw FatalExit{code}; }

class DamageTest : public IndexingFixture {
 protected:
  void SetUp() override {
    IndexingFixture::SetUp();
    previous_exit_ = Set_Process_Exit_Handler(Throw_On_Exit);
    previous_boxes_ = Set_Message_Box_Service([](const std::string&, const std::string&, unsigned) { return kAnswerOk; });
  }
  void TearDown() override {
    Set_Process_Exit_Handler(previous_exit_);
    Set_Message_Box_Service(previous_boxes_);
    IndexingFixture::TearDown();
  }
  std::vector<std::uint8_t> Read(const std::string& name) {
    std::ifstream in(root_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void Put(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(root_ / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ProcessExitHandler previous_exit_ = nullptr;
  MessageBoxService previous_boxes_;
};

TEST_F(DamageTest, BitFlippedIndexFilesGiveAnErrorNeverACrash) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "word" + std::to_string(i % 50) + " ";
  for (int d = 0; d < 6; ++d) Write("DOCS/D" + std::to_string(d) + ".TXT", text + "\n" + Lines(d));
  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  const std::vector<std::string> files = {"IDX/TARQ.IXB", "IDX/TARQ.IXC", "IDX/TARQ.IXA"};
  std::map<std::string, std::vector<std::uint8_t>> pristine;
  for (const std::string& f : files) pristine[f] = Read(f);
  std::mt19937 random(2027);
  int fatal = 0, errors = 0;
  for (int round = 0; round < 300; ++round) {
    for (const std::string& f : files) Put(f, pristine[f]);
    const std::string& target = files[round % 2];  // IXB and IXC; IXA every third round too
    for (const std::string& f : {target, round % 3 == 0 ? files[2] : target}) {
      std::vector<std::uint8_t> bytes = pristine[f];
      for (int flips = 0; flips < 1 + round % 4; ++flips) {
        const std::size_t at = random() % bytes.size();
        bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
      }
      Put(f, bytes);
    }
    // One changed and one deleted document: removal and indexing both run.
    Write("DOCS/D1.TXT", "changed " + std::to_string(round) + "\n", 3 + round % 5);
    std::filesystem::remove(root_ / "DOCS/D2.TXT");
    try {
      Command("UPDATE");
      if (!Message_Area_Text().empty()) ++errors;
    } catch (const FatalExit&) {
      if (Message_Area_Text().find("quote code: HwDb-16") == std::string::npos) {
        ++fatal;
        ADD_FAILURE() << "round " << round << ": " << Message_Area_Text();
      }
    }
    Close_Database_Files();
    Write("DOCS/D2.TXT", text);
  }
  EXPECT_EQ(fatal, 0);
  EXPECT_GT(errors, 0) << "damage is reported";
}

}  // namespace
}  // namespace brev::engine
