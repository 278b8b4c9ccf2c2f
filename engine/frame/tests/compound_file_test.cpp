/*
 * Builds small compound files byte by byte, writes them to a temporary folder and reads them back
 * through the storage functions. The fixture writes a sound file before each test, and its helpers
 * turn file names into the Windows form those functions are given. One test reads streams and
 * moves about in them, another saves a stream to disk. The others break the sector chains, cut the
 * file short or offer a file of another kind, and expect an empty reference instead of a storage
 * or stream.
 */
#include "engine/frame/compound_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/frame/dos_time.h"
#include "engine/frame/host_path.h"
#include "testsupport/temp_dir.h"
#include "testsupport/time_cap.h"

namespace brev::engine {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD;

void Put32(Bytes& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(Bytes& b, std::size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Writes one 128-byte directory entry, so a 512-byte sector takes ids 0 to 3. The name is not cut
// here: it may have at most 31 characters, which with the closing zero fill the 64 bytes before
// the length field.
void Entry(Bytes& sector, int id, const std::string& name, uint8_t type, uint32_t left, uint32_t right,
           uint32_t child, uint32_t start, uint32_t size) {
  const std::size_t base = static_cast<std::size_t>(id) * 128;
  for (std::size_t i = 0; i < name.size(); ++i) Put16(sector, base + 2 * i, static_cast<uint8_t>(name[i]));
  Put16(sector, base + 64, static_cast<uint16_t>(2 * (name.size() + 1)));
  sector[base + 66] = type;
  Put32(sector, base + 68, left);
  Put32(sector, base + 72, right);
  Put32(sector, base + 76, child);
  Put32(sector, base + 116, start);
  Put32(sector, base + 120, size);
}

// A small compound file: stream "Big" (5,000 bytes in regular sectors) and
// storage "Sub" holding "\x05Small" (100 bytes in the mini stream).
Bytes Make_Compound_File(const Bytes& big, const Bytes& small) {
  // The layout is fixed: sector 0 is the FAT, 1 the directory, 2 the mini FAT, 3 to 12 hold Big
  // and 13 the mini stream. Sector s begins at byte (s + 1) * 512, which the tests use to damage
  // chosen entries.
  Bytes header(512, 0);
  const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(header.data(), signature, 8);
  Put16(header, 24, 0x3E);
  Put16(header, 26, 3);
  Put16(header, 28, 0xFFFE);
  Put16(header, 30, 9);
  Put16(header, 32, 6);
  Put32(header, 44, 1);      // FAT sectors
  Put32(header, 48, 1);      // first directory sector
  Put32(header, 56, 4096);   // mini stream cutoff
  Put32(header, 60, 2);      // first mini FAT sector
  Put32(header, 64, 1);
  Put32(header, 68, kEnd);   // no DIFAT sectors
  for (int i = 0; i < 109; ++i) Put32(header, 76 + 4 * i, i == 0 ? 0 : kFree);

  Bytes fat(512, 0xFF);
  Put32(fat, 0, kFatSector);
  Put32(fat, 4, kEnd);
  Put32(fat, 8, kEnd);
  // Big takes ten sectors, as 5,000 bytes round up to 5,120: 3 to 11 each point to the next and 12
  // ends the chain.
  for (uint32_t s = 3; s < 12; ++s) Put32(fat, 4 * s, s + 1);
  Put32(fat, 4 * 12, kEnd);
  Put32(fat, 4 * 13, kEnd);

  Bytes directory(512, 0);
  // The root's start and size describe the mini stream: sector 13, with 128 bytes for two mini
  // sectors of 64.
  Entry(directory, 0, "Root Entry", 5, kFree, kFree, 1, 13, 128);
  // Big is above the 4,096-byte cutoff, so its start, 3, is a regular sector. The small stream is
  // below it, so its start, 0, counts mini sectors. Big's right sibling is Sub, whose child is
  // entry 3.
  Entry(directory, 1, "Big", 2, kFree, 2, kFree, 3, static_cast<uint32_t>(big.size()));
  Entry(directory, 2, "Sub", 1, kFree, kFree, 3, 0, 0);
  Entry(directory, 3, "\x05Small", 2, kFree, kFree, kFree, 0, static_cast<uint32_t>(small.size()));

  Bytes mini_fat(512, 0xFF);
  // 100 bytes need two mini sectors: 0 points to 1, and 1 ends the chain.
  Put32(mini_fat, 0, 1);
  Put32(mini_fat, 4, kEnd);

  Bytes file = header;
  for (const Bytes* sector : {&fat, &directory, &mini_fat}) file.insert(file.end(), sector->begin(), sector->end());
  Bytes big_sectors = big;
  // The chains above do not follow the sizes passed in, so big may have at most 5,120 bytes and
  // small at most 128.
  big_sectors.resize(10 * 512, 0);
  file.insert(file.end(), big_sectors.begin(), big_sectors.end());
  Bytes mini_stream = small;
  mini_stream.resize(512, 0);
  file.insert(file.end(), mini_stream.begin(), mini_stream.end());
  return file;
}

class CompoundFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 5000; ++i) big_.push_back(static_cast<uint8_t>(i * 7));
    // The values run from 200 down to 101 without repeating, so a single byte shows which position
    // it was read from.
    for (int i = 0; i < 100; ++i) small_.push_back(static_cast<uint8_t>(200 - i));
    Write("doc.ole", Make_Compound_File(big_, small_));
  }
  std::string Write(const std::string& name, const Bytes& bytes) {
    std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                       static_cast<std::streamsize>(bytes.size()));
    return Windows_Path((dir_ / name).string());
  }
  std::string Name(const std::string& name) { return Windows_Path((dir_ / name).string()); }
  // Reads from the stream's current position, not from its start, until a read gives no bytes.
  static Bytes Read_All(const StreamRef& stream) {
    Bytes out;
    // 777 is no multiple of a sector or mini sector, so reads begin and end inside sectors and
    // cross their borders. Big comes as six full pieces, one of 338 bytes, then none.
    uint8_t piece[777];
    uint32_t count = 0;
    do {
      Stream_Read(stream, piece, sizeof piece, count);
      out.insert(out.end(), piece, piece + count);
    } while (count > 0);
    return out;
  }

  testsupport::TempDir dir_;
  Bytes big_, small_;
};

TEST_F(CompoundFileTest, StreamsOfRegularAndMiniSectorsReadBack) {
  EXPECT_EQ(Is_Storage_File(Name("doc.ole")), kStorageYes);
  StorageRef root;
  Open_Storage_File(Name("doc.ole"), root);
  ASSERT_TRUE(root);
  StreamRef big;
  Open_Storage_Stream(root, big, "BIG");
  ASSERT_TRUE(big) << "names compare without case";
  EXPECT_EQ(Read_All(big), big_);

  StorageRef sub;
  Open_Sub_Storage("Sub", root, sub);
  ASSERT_TRUE(sub);
  StreamRef small;
  Open_Storage_Stream(sub, small, "\x05small");
  ASSERT_TRUE(small);
  EXPECT_EQ(Read_All(small), small_);

  uint32_t position = 0;
  Stream_Seek(small, 98, 0, position);
  EXPECT_EQ(position, 98u);
  // Origin 2 counts from the end: 100 - 10 = 90. Origin 0 above counts from the start.
  Stream_Seek(small, -10, 2, position);
  EXPECT_EQ(position, 90u);
  uint8_t byte = 0;
  uint32_t count = 0;
  // This read leaves the position at 91, where the last check of this test picks up.
  Stream_Read(small, &byte, 1, count);
  EXPECT_EQ(byte, small_[90]);

  StreamRef none;
  Open_Storage_Stream(root, none, "Sub");
  EXPECT_FALSE(none) << "a storage is not a stream";
  Open_Storage_Stream(root, none, "\x05Small");
  EXPECT_FALSE(none) << "the stream lives in Sub only";
  Release_Interface(root);
  EXPECT_FALSE(root);
  EXPECT_EQ(Read_All(small), Bytes(small_.begin() + 91, small_.end())) << "a stream outlives its storage";
}

TEST_F(CompoundFileTest, DamagedFilesGiveNoStorage) {
  Bytes looped = Make_Compound_File(big_, small_);
  // Byte 512 + 4 * 8 is the FAT entry of sector 8. The chain now runs 3 to 8 and back to 3, six
  // sectors where Big needs ten. The directory's chain is untouched, so the storage still opens
  // and only the stream is refused.
  Put32(looped, 512 + 4 * 8, 3);  // the chain of Big runs back to its start before its end
  Bytes cut = Make_Compound_File(big_, small_);
  // 2,048 bytes keep the header and sectors 0 to 2; all of Big's data is gone.
  cut.resize(2048);
  Bytes plain(600, 'x');
  Write("plain.txt", plain);

  StorageRef root;
  Open_Storage_File(Write("looped.ole", looped), root);
  ASSERT_TRUE(root);
  StreamRef big;
  Open_Storage_Stream(root, big, "Big");
  EXPECT_FALSE(big);
  Open_Storage_File(Write("cut.ole", cut), root);
  // The test accepts either refusal: no storage at all, or a storage that does not give the
  // stream.
  if (root) {
    Open_Storage_Stream(root, big, "Big");
    EXPECT_FALSE(big);
  }
  EXPECT_EQ(Is_Storage_File(Name("plain.txt")), kStorageNo);
  Open_Storage_File(Name("plain.txt"), root);
  EXPECT_FALSE(root);
  Open_Storage_File(Name("missing.ole"), root);
  EXPECT_FALSE(root);
  // Starts at 5 so that the zero checked below must have been written by the call.
  uint32_t count = 5;
  Stream_Read(nullptr, nullptr, 10, count);
  EXPECT_EQ(count, 0u);
}

TEST_F(CompoundFileTest, SavedStreamKeepsItsBytesAndDate) {
  StorageRef root;
  Open_Storage_File(Name("doc.ole"), root);
  StreamRef big;
  Open_Storage_Stream(root, big, "Big");
  int32_t when = 0;
  Pack_Time(DateTimeRecord{2001, 2, 3, 4, 5, 6}, when);
  Save_Stream_To_File(big, Name("big.bin"), when);
  std::ifstream in(dir_ / "big.bin", std::ios::binary);
  const Bytes saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved, big_);
  struct stat info {};
  ASSERT_EQ(stat((dir_ / "big.bin").c_str(), &info), 0);
  // Both sides come from the same packed value, so any rounding in Pack_Time cannot make them
  // differ.
  EXPECT_EQ(info.st_mtime, Time_Of_Dos(when));
}

// A 1.6 MB file whose table claims 400 sectors of 1,024 entries each, with a
// directory chain that runs back on itself: refused at once, not after
// copying a sector for every entry of the table.
TEST_F(CompoundFileTest, ALoopThroughALargeTableIsRefusedAtOnce) {
  // FAT sectors are numbered 0 to 399, so the DIFAT sector, which lists those that do not fit in
  // the header, is number 400. With the header's own sector the file has 402.
  constexpr uint32_t kSector = 4096, kFatSectors = 400, kDifat = kFatSectors;
  Bytes file((kFatSectors + 2) * kSector, 0);
  const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(file.data(), signature, 8);
  Put16(file, 26, 4);
  Put16(file, 30, 12);
  Put16(file, 32, 6);
  Put32(file, 44, kFatSectors);
  Put32(file, 48, 1);  // the directory starts at sector 1 ...
  Put32(file, 56, 4096);
  Put32(file, 60, kEnd);
  Put32(file, 68, kDifat);
  for (uint32_t i = 0; i < 109; ++i) Put32(file, 76 + 4 * i, i);
  const std::size_t difat = (kDifat + 1) * kSector;
  // The header lists the first 109 FAT sectors and this sector the other 291. Its last four bytes
  // are the link to a next DIFAT sector, here the end mark.
  for (uint32_t i = 109; i < kFatSectors; ++i) Put32(file, difat + 4 * (i - 109), i);
  Put32(file, difat + kSector - 4, kEnd);
  // Sector 0, the first of the FAT, begins at kSector because the header fills one whole sector;
  // these are its entries 1 and 2.
  Put32(file, kSector + 4 * 1, 2);  // ... and runs 1 -> 2 -> 1
  Put32(file, kSector + 4 * 2, 1);
  const std::string name = Write("loop.ole", file);
  EXPECT_EQ(testsupport::RunWithin(std::chrono::seconds(5),
                                   [&] {
                                     StorageRef root;
                                     Open_Storage_File(name, root);
                                     // True when the root stayed empty, that is, when the file was
                                     // refused.
                                     return !root;
                                   }),
            "ok");
}

}  // namespace
}  // namespace brev::engine
