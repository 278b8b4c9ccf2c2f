#include "engine/frame/doc_catalogue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>

#include "engine/frame/code_pages.h"
#include "engine/frame/kept_catalogue_records.h"
#include "engine/frame/names.h"
#include "store_test_support.h"
#include "testsupport/wait.h"

namespace brev::engine {
namespace {

using testing::ReadAll;
using testing::ScratchFolder;
using testing::WriteAll;

TEST(DocumentNameRewrite, DriveLetterAndDocumentsFolder) {
  struct Case {
    const char* stored;
    NameRewrite rewrite;
    const char* expected;
  };
  const Case cases[] = {
      // Created on C:, opened from E: without TARQ.NET: names on C: follow the index.
      {"C:\\DOCS\\A.TXT", {false, "E:\\IDX\\", 'C', ""}, "E:\\DOCS\\A.TXT"},
      {"D:\\OTHER\\B.TXT", {false, "E:\\IDX\\", 'C', ""}, "D:\\OTHER\\B.TXT"},
      // With a TARQ.NET table the drive letter is never changed.
      {"C:\\DOCS\\A.TXT", {true, "E:\\IDX\\", 'C', ""}, "C:\\DOCS\\A.TXT"},
      // Same drive, or a network folder: nothing to change.
      {"C:\\DOCS\\A.TXT", {false, "C:\\IDX\\", 'C', ""}, "C:\\DOCS\\A.TXT"},
      {"C:\\DOCS\\A.TXT", {false, "\\\\SRV\\IDX\\", 'C', ""}, "C:\\DOCS\\A.TXT"},
      // PATHTODOCS replaces the "X:\" start; other names stay.
      {"C:\\DOCS\\A.TXT", {true, "E:\\IDX\\", 'C', "\\\\SRV\\SHARE\\"}, "\\\\SRV\\SHARE\\DOCS\\A.TXT"},
      {"\\\\HOST\\X\\A.TXT", {true, "E:\\IDX\\", 'C', "F:\\D\\"}, "\\\\HOST\\X\\A.TXT"},
      {"C:", {true, "E:\\IDX\\", 'C', "F:\\D\\"}, "F:\\D\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(Rewrite_Document_Name(c.stored, c.rewrite), c.expected) << c.stored;
}

TEST(HostDocumentRecord, BlankPaddedFieldsAndTitleFallback) {
  TDocumentRecord record{};
  Set_Record_Name(record, "C:\\DOCS\\LETTER.DOC");
  record.word_count = 321;
  THostDocumentRecord host = Build_Host_Document_Record(7, record, 4, 2, 88);
  EXPECT_EQ(host.document_number, 7);
  EXPECT_EQ(std::string(host.name, 18), "C:\\DOCS\\LETTER.DOC");
  EXPECT_EQ(host.name[18], ' ');
  EXPECT_EQ(host.name[254], ' ');
  EXPECT_EQ(std::string(host.title, 18), "C:\\DOCS\\LETTER.DOC");
  EXPECT_EQ(std::string(host.blanks, 3), "   ");
  EXPECT_EQ(host.word_count, 321);
  EXPECT_EQ(host.hit_count, 4);
  EXPECT_EQ(host.hit_groups, 2);
  EXPECT_EQ(host.relevance, 88);
  Set_Record_Title(record, "Letter");
  host = Build_Host_Document_Record(7, record, 0, 0, 20);
  EXPECT_EQ(std::string(host.title, 7), "Letter ");
}

// Names shown as stored are copied from the record; every other name goes
// through its display form and the member conversion, as before the copy.
TEST(HostDocumentRecord, NamesMatchTheirDisplayAndMemberForms) {
  const std::string long_name = "C:\\" + std::string(251, 'L');
  const std::string long_member = "C:\\A.ZIP (" + std::string(239, 'M') + ")";
  const std::string names[] = {
      "C:\\DOCS\\LETTER.DOC",
      "",
      "D:\\GENFILES\\17.TXT",
      "C:\\OLD: NOTES.TXT",                        // ": " as in a mail-store name
      "MAPI: Inbox\\Offer\tfrom Bob [00AB12]",     // mail store: id and tab go
      "MAPI: Inbox\\Offer (draft) [00AB12]",
      "INET:x",                                    // a colon without a blank
      "C:\\MAIL\\NOTE.MSG (ATTACH.TXT)   [__attach_version1.0_#00000000]",  // message member
      "C:\\MAIL\\NOTE.EML (PART 2)   [2]",
      "C:\\MAIL\\ NOTE .EML (PART 2)   [2]",
      "C:\\BOOK [DRAFT].DOC",                      // a "[" that ends nothing
      "C:\\BOOK.DOC [DRAFT]",                      // a bracketed end
      "C:\\BOOK.DOC]",
      "C:\\ARCH.ZIP (\x81" "BER.TXT)",                  // archive member in the OEM code page
      "C:\\ARCH.ENC (inner.txt)",
      "C:\\HELP.CHM (topic.htm)",                  // ends in ")" but is no archive member
      "C:\\NOTES (OLD)",
      "C:\\MAIL\\NOTE.EML (A.ZIP)   [0] (\x84.TXT)",
      "(",
      ")",
      long_name,
      long_member,
  };
  for (const std::string& name : names) {
    TDocumentRecord record{};
    Set_Record_Name(record, name);
    const std::string stored = Record_Name(record);
    std::string expected = Display_Document_Name(stored);
    if (Is_Zip_Member_Name(expected)) expected = Oem_Member_To_Ansi(expected);
    expected.resize(sizeof(THostDocumentRecord::name), ' ');
    const THostDocumentRecord host = Build_Host_Document_Record(3, record, 1, 1, 50);
    EXPECT_EQ(std::string(host.name, sizeof host.name), expected) << name;
    std::string title = stored.substr(0, 150);
    title.resize(sizeof(THostDocumentRecord::title), ' ');
    EXPECT_EQ(std::string(host.title, sizeof host.title), title) << name;
  }
}

TEST(DocCatalogueFile, RecordsRoundTripAndBadNumbersFail) {
  ScratchFolder scratch;
  FirstErrorReport r;
  BlockManager io(r);
  DocCatalogue catalogue(io);
  catalogue.Create(scratch.Folder() + "TARQ.IXC");
  ASSERT_FALSE(r.Aborted());
  TDocumentRecord a{}, b{};
  Set_Record_Name(a, "C:\\A.TXT");
  Set_Record_Name(b, "C:\\B.TXT");
  b.word_hash[127] = 0x80;
  b.reserved[3] = 9;  // reserved bytes are kept as they are
  catalogue.Write(a, 1);
  catalogue.Write(b, 2);
  EXPECT_EQ(catalogue.Record_Count(), 2);
  TDocumentRecord back{};
  ASSERT_TRUE(catalogue.Read(2, back));
  EXPECT_EQ(std::memcmp(&back, &b, sizeof b), 0);
  EXPECT_EQ(Record_Name(back), "C:\\B.TXT");

  EXPECT_FALSE(catalogue.Read(3, back));
  EXPECT_EQ(r.first.code, err::kReadFailure);
  const std::uint8_t zeros[sizeof back] = {};
  EXPECT_EQ(std::memcmp(&back, zeros, sizeof back), 0);
  catalogue.Close();

  // A CD-optimised catalogue: 484-byte records, no word-hash set.
  auto bytes = ReadAll(scratch.Path("TARQ.IXC"));
  std::vector<std::uint8_t> cd;
  for (int n = 0; n < 2; ++n) cd.insert(cd.end(), bytes.begin() + 612 * n, bytes.begin() + 612 * n + 484);
  WriteAll(scratch.Path("TARQ.IXC"), cd);
  FirstErrorReport r2;
  BlockManager io2(r2);
  DocCatalogue cd_catalogue(io2);
  cd_catalogue.Open(scratch.Folder() + "TARQ.IXC", FileAccessMode::kRead);
  cd_catalogue.SetRecordLength(kCdDocumentRecordLength);
  EXPECT_EQ(cd_catalogue.Record_Count(), 2);
  ASSERT_TRUE(cd_catalogue.Read(2, back));
  EXPECT_EQ(Record_Name(back), "C:\\B.TXT");
  EXPECT_EQ(back.word_hash[127], 0);
  EXPECT_FALSE(r2.Aborted());
}

// A file status with the given size and stamps `age` before now.
struct stat Status_Aged(std::chrono::nanoseconds age, off_t size, ino_t inode = 7) {
  struct stat status {};
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const std::int64_t ns = static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec - age.count() + 1;
  status.st_ino = inode;
  status.st_size = size;
  status.st_mtim = status.st_ctim = timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  return status;
}

TEST(KeptCatalogueRecords, KeptOnlyUnderASettledConfirmedIdentity) {
  using namespace std::chrono_literals;
  TDocumentRecord a{}, back{};
  Set_Record_Name(a, "C:\\A.TXT");
  const auto kept = [&](Kept_Catalogue_Records& records, std::int32_t n) {
    std::memset(&back, 0, sizeof back);
    return records.Copy(n, back) && std::memcmp(&back, &a, sizeof a) == 0;
  };
  Kept_Catalogue_Records records;
  records.Keep(1, a);
  EXPECT_FALSE(kept(records, 1)) << "nothing is kept before an identity is confirmed";
  const struct stat settled = Status_Aged(10s, 612);
  records.Confirm(settled, true);
  records.Keep(1, a);
  EXPECT_TRUE(kept(records, 1));
  EXPECT_FALSE(records.Copy(2, back));
  EXPECT_FALSE(records.Copy(1 + static_cast<std::int32_t>(Kept_Catalogue_Records::kSlots), back));
  records.Confirm(settled, true);
  EXPECT_TRUE(kept(records, 1)) << "the same identity keeps its records";
  // Any change of the identity drops them: size, inode, either stamp.
  struct stat larger = settled, other_inode = settled, modified = settled, changed = settled;
  larger.st_size += 612;
  other_inode.st_ino += 1;
  modified.st_mtim.tv_nsec ^= 1;
  changed.st_ctim.tv_sec -= 1;
  for (const struct stat& other : {larger, other_inode, modified, changed}) {
    records.Confirm(settled, true);
    records.Keep(1, a);
    records.Confirm(other, true);
    EXPECT_FALSE(kept(records, 1));
  }
  // Stamps too recent to tell writes apart, or an owner that may not keep: nothing is kept.
  records.Confirm(Status_Aged(1ms, 612), true);
  records.Keep(1, a);
  EXPECT_FALSE(kept(records, 1));
  records.Confirm(settled, false);
  records.Keep(1, a);
  EXPECT_FALSE(kept(records, 1));
  // Numbers that share their slots: two stay, a third pushes out the one used less recently.
  records.Confirm(settled, true);
  const auto slots = static_cast<std::int32_t>(Kept_Catalogue_Records::kSlots);
  const std::int32_t sharing[] = {5, 5 + slots / 2, 5 + slots};
  records.Keep(sharing[0], a);
  records.Keep(sharing[1], a);
  EXPECT_TRUE(kept(records, sharing[0]));
  EXPECT_TRUE(kept(records, sharing[1]));
  EXPECT_TRUE(kept(records, sharing[0]));
  records.Keep(sharing[2], a);
  EXPECT_TRUE(kept(records, sharing[0]));
  EXPECT_FALSE(kept(records, sharing[1]));
  EXPECT_TRUE(kept(records, sharing[2]));
  // At most kSlots records.
  for (std::int32_t n = 1; n <= 3 * slots; ++n) records.Keep(n, a);
  std::int32_t found = 0;
  for (std::int32_t n = 1; n <= 3 * slots; ++n) found += records.Copy(n, back) ? 1 : 0;
  EXPECT_EQ(found, slots);
  records.Forget();
  EXPECT_FALSE(kept(records, 3 * slots));
}

// Waits until the file's stamps are old enough for its identity to be trusted.
void Wait_Until_Settled(const std::filesystem::path& path) {
  testsupport::WaitUntil([&] {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && Stamps_Settled({File_Identity_Of(status)});
  }, std::chrono::seconds(4), std::chrono::milliseconds(100));
}

void Overwrite_Record(const std::filesystem::path& path, int n, const TDocumentRecord& record) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(n - 1) * kDocumentRecordLength);
  file.write(reinterpret_cast<const char*>(&record), sizeof record);
}

TEST(DocCatalogueFile, KeptRecordsFollowTheFileAndItsDamage) {
  ScratchFolder scratch;
  TDocumentRecord a{}, b{}, b2{}, back{};
  Set_Record_Name(a, "C:\\A.TXT");
  Set_Record_Name(b, "C:\\B.TXT");
  Set_Record_Name(b2, "C:\\B2.TXT");
  {
    FirstErrorReport r;
    BlockManager io(r);
    DocCatalogue writer(io);
    writer.Create(scratch.Folder() + "TARQ.IXC");
    writer.Write(a, 1);
    writer.Write(b, 2);
    writer.Close();
  }
  const auto path = scratch.Path("TARQ.IXC");
  Wait_Until_Settled(path);
  const auto reads = [&](DocCatalogue& catalogue, int n, const TDocumentRecord& expected) {
    return catalogue.Read(n, back) && std::memcmp(&back, &expected, sizeof back) == 0;
  };

  FirstErrorReport r;
  BlockManager io(r);
  DocCatalogue catalogue(io);
  catalogue.Open(scratch.Folder() + "TARQ.IXC", FileAccessMode::kRead);
  EXPECT_EQ(catalogue.Record_Count(), 2);
  EXPECT_TRUE(reads(catalogue, 2, b));
  EXPECT_TRUE(reads(catalogue, 2, b)) << "a kept record is the one read";
  // Rewritten by another writer: until the next look at the file the kept
  // record stands (as a pooled block does); that look drops it.
  Overwrite_Record(path, 2, b2);
  EXPECT_TRUE(reads(catalogue, 2, b));
  EXPECT_EQ(catalogue.Record_Count(), 2);
  EXPECT_TRUE(reads(catalogue, 2, b2));
  EXPECT_TRUE(reads(catalogue, 1, a));
  // Cut short (a damaged catalogue): the cut record is an error again, never a kept copy.
  std::filesystem::resize_file(path, kDocumentRecordLength + 100);
  EXPECT_EQ(catalogue.Record_Count(), 1);
  EXPECT_FALSE(catalogue.Read(2, back));
  EXPECT_EQ(r.first.code, err::kReadFailure);
  const std::uint8_t zeros[sizeof back] = {};
  EXPECT_EQ(std::memcmp(&back, zeros, sizeof back), 0);
  catalogue.Close();

  // Open for update, or shared with an updater: every read is the file's.
  std::filesystem::resize_file(path, 2 * kDocumentRecordLength);
  for (const bool concurrent : {false, true}) {
    Overwrite_Record(path, 2, b);
    Wait_Until_Settled(path);
    FirstErrorReport r2;
    BlockManager io2(r2);
    io2.concurrent = concurrent;
    DocCatalogue other(io2);
    other.Open(scratch.Folder() + "TARQ.IXC", concurrent ? FileAccessMode::kRead : FileAccessMode::kUpdate);
    EXPECT_EQ(other.Record_Count(), 2);
    EXPECT_TRUE(reads(other, 2, b));
    Overwrite_Record(path, 2, b2);
    EXPECT_TRUE(reads(other, 2, b2)) << concurrent;
    other.Close();
  }
}

}  // namespace
}  // namespace brev::engine
