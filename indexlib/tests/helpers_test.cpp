// The helper, transfer, log and program-instance exports, over a temporary
// C: drive, a private session and an in-memory record library.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>

#include "brantel32/brantel32.h"
#include "fake_records.h"
#include "frame.h"
#include "ipcstore/ipcstore.h"
#include "ipcstore/session.h"
#include "paths/paths.h"
#include "testsupport/files.h"
#include "testsupport/temp_dir.h"

namespace fs = std::filesystem;
using brev::testsupport::ScopedEnv;
using brev::testsupport::TempDir;

using brev::testsupport::ReadFileBytes;
using brev::testsupport::WriteFileBytes;

namespace {

// Call it directly after the export under test, before another failure can replace the text.
std::string last_error() {
  char text[1000];
  GetError(text, sizeof text);
  return text;
}

// The length leaves out the ending zero byte and travels as a short, so values must stay below
// 32,768 bytes.
void put_text(const char* name, const std::string& value) { ipc_write(name, value.data(), short(value.size())); }

}  // namespace

// The directories are declared before the environment overrides that name them. They are therefore
// created first and removed last, and the overrides are already in force when SetUp begins the
// session.
class Helpers : public ::testing::Test {
 protected:
  void SetUp() override {
    brev::paths::DriveMap map;
    map.drives['C'] = {drive_.path().string(), ""};
    brev::paths::SetDriveMap(map);
    // The temporary-name export puts its files in PROG\TMP, so the folder has to exist beforehand.
    fs::create_directories(drive_ / "PROG" / "TMP");
    brev::ipcstore::BeginSession();
    fake_records::reset();
  }
  // Runs before the members are destroyed, so the environment overrides still hold during the
  // reload.
  void TearDown() override { brev::paths::ReloadDriveMap(); }

  TempDir drive_;
  TempDir runtime_;
  TempDir config_;
  ScopedEnv runtime_env_{"XDG_RUNTIME_DIR", runtime_.path().string()};
  ScopedEnv config_env_{"XDG_CONFIG_HOME", config_.path().string()};
  ScopedEnv program_env_{"BREVWIN_PROGRAM_DIR", (drive_.path() / "PROG").string()};
};

TEST_F(Helpers, DisplayErrorsIsOnlyAYInEitherCase) {
  struct Case { const char* ini; bool on; };
  // Section and key names match in either case, but the value has to be the single letter: "yes"
  // counts as off, as do an empty value and the key under another section.
  for (const Case& c : {Case{"[DEBUG]\nDisplayErrors=Y\n", true}, Case{"[debug]\ndisplayerrors=y\n", true},
                        Case{"[DEBUG]\nDisplayErrors=N\n", false}, Case{"[DEBUG]\nDisplayErrors=yes\n", false},
                        Case{"[DEBUG]\nDisplayErrors=\n", false}, Case{"[OTHER]\nDisplayErrors=Y\n", false}}) {
    WriteFileBytes(drive_ / "PROG" / "BREVWIN.INI", c.ini);
    EXPECT_EQ(brev::indexlib::load_display_errors(), c.on) << c.ini;
  }
  fs::remove(drive_ / "PROG" / "BREVWIN.INI");
  EXPECT_FALSE(brev::indexlib::load_display_errors()) << "no settings file";
}

TEST_F(Helpers, DelayAlwaysSucceeds) {
  for (uint32_t count : {0u, 1u, 5000u}) {
    // Starts at 7 so that the 0 expected below must have been written by the call.
    short status = 7;
    EXPECT_EQ(c_delay(&status, &count), 0);
    EXPECT_EQ(status, 0) << count;
  }
}

TEST_F(Helpers, TextCounts) {
  // Two line ends plus the unfinished last line make 3.
  EXPECT_EQ(CountNol("a\r\nb\r\nc", 7), 3);
  // The first two bytes hold the carriage return but not the line feed, so only one line is seen.
  EXPECT_EQ(CountNol("a\r\nb", 2), 1) << "only the first length bytes count";
  EXPECT_EQ(CountNol("abc", 0), 0);
  // The text is far shorter than 501 bytes, so the length has to be refused before the text is
  // read.
  EXPECT_EQ(CountNol("abc", 501), -1);
  EXPECT_EQ(CountNol("abc", -1), -1);
  EXPECT_EQ(CountEffLen("ABC  ", 5), 3);
  // Zero bytes and blanks at the end are both dropped, even when mixed, which leaves AB.
  EXPECT_EQ(CountEffLen("AB\0 \0", 5), 2);
  EXPECT_EQ(CountEffLen("   ", 3), 0);
  EXPECT_EQ(CountEffLen("ABC", 0), 0);

  char text[] = "Abc\xe9xyZ";
  // Four bytes take in the accented one, which stays as it is because only the letters A to Z
  // change case. The xyZ behind the limit is untouched.
  short four = 4;
  upper(text, &four);
  EXPECT_STREQ(text, "ABC\xe9xyZ");
  short all = 7;
  lower(text, &all);
  EXPECT_STREQ(text, "abc\xe9xyz");

  char buffer[] = "0123456789";
  // Offsets count from 0: three bytes from offset 3 of the source, "def", replace "234" in the
  // target.
  MemoryCopy(buffer, 2, "abcdef", 3, 3);
  EXPECT_STREQ(buffer, "01def56789");
  EXPECT_EQ(IsWin32(), -1);
}

TEST_F(Helpers, SplitPathLikeTheRunTime) {
  char drive[256], folder[256], name[256], ext[256];
  struct Case { const char* path; const char* d; const char* f; const char* n; const char* e; };
  // The extension starts at the last dot and includes it, so SCAN.01.TIF has the name SCAN.01. The
  // folder keeps its closing backslash, a share path has no drive and its server belongs to the
  // folder, and D:X.TXT has a drive but no folder.
  for (Case c : {Case{"C:\\DATA\\IMAGES\\SCAN.01.TIF", "C:", "\\DATA\\IMAGES\\", "SCAN.01", ".TIF"},
                 Case{"REPORT", "", "", "REPORT", ""},
                 Case{"\\\\SRV\\SHARE\\A.B", "", "\\\\SRV\\SHARE\\", "A", ".B"},
                 Case{"D:X.TXT", "D:", "", "X", ".TXT"}}) {
    SplitPath(c.path, drive, folder, name, ext);
    EXPECT_STREQ(drive, c.d) << c.path;
    EXPECT_STREQ(folder, c.f) << c.path;
    EXPECT_STREQ(name, c.n) << c.path;
    EXPECT_STREQ(ext, c.e) << c.path;
  }
}

TEST_F(Helpers, DatesAndTimes) {
  // Six characters each with no room for an ending zero, so the checks below pass explicit
  // lengths.
  char date[6], time6[6];
  c_time(date, time6);
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char year[8];
  std::snprintf(year, sizeof year, "%02d", tm.tm_year % 100);
  EXPECT_EQ(std::string(date, 2), year);
  for (char c : std::string(time6, 6)) EXPECT_TRUE(c >= '0' && c <= '9');

  // Four binary bytes: century, year within the century, month and day.
  unsigned char d4[4];
  CBL_Time(d4, time6);
  EXPECT_EQ(d4[0], tm.tm_year + 1900 < 2000 ? 19 : 20);
  EXPECT_EQ(d4[2], tm.tm_mon + 1);

  // 5 March 2026, a day and month that cannot be confused when their order changes.
  const unsigned char march5[4] = {20, 26, 3, 5};
  char text[60];
  CBL_Convdate(march5, text);
  EXPECT_EQ(std::string(text, 60), "05/03/26" + std::string(52, ' ')) << "default pattern dd/mm/yy";
  fs::create_directories(config_ / "brevwin");
  // Only the order of the parts is taken from the pattern: M/d/yyyy still prints two digits for
  // each. Rewriting the file between calls also shows that a new setting takes effect at once.
  WriteFileBytes(config_ / "brevwin" / "win.ini", "[intl]\nsShortDate=M/d/yyyy\n");
  CBL_Convdate(march5, text);
  EXPECT_EQ(std::string(text, 8), "03/05/26");
  WriteFileBytes(config_ / "brevwin" / "win.ini", "[intl]\nsShortDate=yyyy-MM-dd\n");
  CBL_Convdate(march5, text);
  EXPECT_EQ(std::string(text, 8), "26/03/05") << "the separator written is always '/'";
  // A century of 0 marks a missing date, which comes out as 60 blanks.
  const unsigned char none[4] = {0, 26, 3, 5};
  CBL_Convdate(none, text);
  EXPECT_EQ(std::string(text, 60), std::string(60, ' '));
}

TEST_F(Helpers, BinaryFilesByHandle) {
  // Relative names get this text put in front as it stands, so it needs its closing backslash.
  put_text("BREVWIN_PATH", "C:\\PROG\\");
  short status = -7, handle = 0, length = 10, count = 5, done = 0;
  // The length of 10 ends the name at REPORT.TXT; the letters behind it must be ignored.
  c_bopen(&status, &handle, "REPORT.TXTjunk", &length, "E");
  ASSERT_EQ(status, 0);
  c_bwrite(&status, &handle, "hello", &count, &done);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(done, 5);
  c_bclose(&status, &handle);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFileBytes(drive_ / "PROG" / "REPORT.TXT"), "hello") << "relative names go to the program folder";

  length = 18;
  c_bopen(&status, &handle, "C:\\PROG\\REPORT.TXT", &length, "R");
  ASSERT_EQ(status, 0);
  char buffer[16] = {};
  // Asking for 16 bytes of a 5-byte file is no error: the status stays 0 and done carries the real
  // count.
  count = 16;
  c_bread(&status, &handle, buffer, &count, &done);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::string(buffer, size_t(done)), "hello");
  c_bclose(&status, &handle);

  struct Case { const char* name; short length; const char* mode; };
  // An unknown mode, an empty name and a missing file opened with R or U all give status 1.
  for (Case c : {Case{"REPORT.TXT", 10, "X"}, Case{"REPORT.TXT", 0, "R"}, Case{"MISSING.TXT", 11, "R"},
                 Case{"MISSING.TXT", 11, "U"}}) {
    status = 0;
    c_bopen(&status, &handle, c.name, &c.length, c.mode);
    EXPECT_EQ(status, 1) << c.name << " " << c.mode;
  }
  const std::string long_name(95, 'N');
  length = short(long_name.size());
  c_bopen(&status, &handle, long_name.c_str(), &length, "C");
  EXPECT_EQ(status, 1) << "with the program folder in front the name reaches 100 characters";

  handle = 0;
  c_bclose(&status, &handle);
  EXPECT_EQ(status, 999);
  // Descriptor 2 is the standard error stream. The call must refuse it, and fcntl then proves that
  // it is still open.
  handle = 2;  // a descriptor the library did not hand out
  c_bclose(&status, &handle);
  EXPECT_NE(status, 0);
  EXPECT_NE(fcntl(2, F_GETFD), -1);
}

TEST_F(Helpers, TemporaryNamesAreCreatedExclusively) {
  std::set<std::string> names;
  // The second letter runs from A to W, 23 letters, so 24 rounds wrap round once and the set ends
  // with 23 entries. Removing each file does not restart the letters.
  for (int k = 0; k < 24; ++k) {
    short status = -1, length = 0;
    char name[260];
    CBL_Mktemp(&status, name, &length);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(short(std::strlen(name)), length);
    const std::string posix = brev::paths::ToPosix(name);
    struct stat st {};
    ASSERT_EQ(::stat(posix.c_str(), &st), 0) << name;
    // Only the owner may read or write the new file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(fs::path(posix).parent_path(), drive_ / "PROG" / "TMP");
    names.insert(fs::path(posix).filename().string().substr(0, 2));
    short removed = -5;
    CBL_Remove(&removed, name);
    EXPECT_EQ(removed, 0);
    EXPECT_FALSE(fs::exists(posix));
  }
  EXPECT_EQ(names.size(), 23u) << "letters A to W";
  EXPECT_TRUE(names.count("TA") && names.count("TW"));
  short status = 0;
  CBL_Remove(&status, "C:\\PROG\\NOPE");
  EXPECT_EQ(status, -1);
}

TEST_F(Helpers, CopyEDFileInBlocks) {
  // An empty file, one just under 30,000 bytes, an exact multiple of that and one with an odd
  // remainder, to exercise full and partial blocks.
  for (size_t size : {size_t(0), size_t(29999), size_t(60000), size_t(75001)}) {
    std::string data(size, '\0');
    // The pattern repeats every 251 bytes, which does not divide round block sizes, so a block
    // that is repeated or misplaced would show.
    for (size_t k = 0; k < size; ++k) data[k] = char(k * 7 % 251);
    WriteFileBytes(drive_ / "SRC.BIN", data);
    ASSERT_EQ(CopyEDFile("C:\\DST.BIN", "C:\\SRC.BIN"), 0) << size;
    EXPECT_EQ(ReadFileBytes(drive_ / "DST.BIN"), data) << size;
  }
  // The target comes first in the argument list. A source that cannot be opened gives -1, a target
  // that cannot be created gives -2.
  EXPECT_EQ(CopyEDFile("C:\\DST.BIN", "C:\\NONE.BIN"), -1);
  // Compares only the beginning, since the error code that follows may differ.
  EXPECT_EQ(last_error().rfind("CopyEDFile() error: can't open the source file C:\\NONE.BIN. Erc = ", 0), 0u);
  EXPECT_EQ(CopyEDFile("C:\\NOFOLDER\\DST.BIN", "C:\\SRC.BIN"), -2);
}

TEST_F(Helpers, TransfersReplaceTheTargetOnlyWhenTheCopySucceeded) {
  std::string data(5000, 'x');
  for (size_t k = 0; k < data.size(); ++k) data[k] = char('a' + k % 26);
  WriteFileBytes(drive_ / "LOCAL.DAT", data);
  // A directory other than the transfer's, so that a missing restore would be noticed.
  io_setDirectory(1, "HOME", "ABC");
  // Longer than the 5,000 bytes that replace it, so any leftover tail would make the comparison
  // fail.
  fake_records::dam_files()["D:\\STORE|DOC.DAT"] = std::string(9000, 'o');

  EXPECT_EQ(FCopyLocalRemote(1, "C:\\LOCAL.DAT", "D:\\STORE\\DOC.DAT"), 0);
  EXPECT_EQ(fake_records::dam_files()["D:\\STORE|DOC.DAT"], data) << "the old content is replaced completely";
  EXPECT_EQ(fake_records::dam_files().count("D:\\STORE|DOC.DAT.~tmp"), 0u);
  EXPECT_EQ(fake_records::directory(1), "HOME") << "the directory is restored";
  EXPECT_EQ(fake_records::open_direct_files(), 0u);

  WriteFileBytes(drive_ / "BACK.DAT", "old local");
  EXPECT_EQ(FCopyRemoteLocal(1, "D:\\STORE\\DOC.DAT", "C:\\BACK.DAT"), 0);
  EXPECT_EQ(ReadFileBytes(drive_ / "BACK.DAT"), data);
  struct stat copied {};
  ASSERT_EQ(::stat((drive_ / "BACK.DAT").c_str(), &copied), 0);
  EXPECT_EQ(copied.st_mtim.tv_sec, fake_records::kStoredFileTime) << "the copy keeps the stored file's time";

  // A stored file that is not there is told so: no copy, and nothing made in
  // the store.
  EXPECT_EQ(FCopyRemoteLocal(1, "D:\\STORE\\NONE.DAT", "C:\\BACK.DAT"), -6);
  // Uses count because the map's index operator would itself create the entry being looked for.
  EXPECT_EQ(fake_records::dam_files().count("D:\\STORE|NONE.DAT"), 0u);
  EXPECT_EQ(ReadFileBytes(drive_ / "BACK.DAT"), data);
  EXPECT_EQ(fake_records::open_direct_files(), 0u);

  // A failing transfer leaves both targets as they were.
  fake_records::fail_dam_writes_after(1);
  WriteFileBytes(drive_ / "LOCAL.DAT", std::string(6000, 'n'));
  EXPECT_EQ(FCopyLocalRemote(1, "C:\\LOCAL.DAT", "D:\\STORE\\DOC.DAT"), -5);
  EXPECT_EQ(fake_records::dam_files()["D:\\STORE|DOC.DAT"], data);
  EXPECT_EQ(fake_records::open_direct_files(), 0u);
  // Whichever remote write fails, the target holds either its old content or
  // the whole new file, never a part or nothing.
  const std::string fresh(4100, 'f');  // three blocks
  WriteFileBytes(drive_ / "LOCAL.DAT", fresh);
  // With 0, 1 or 2 successful writes the copy of three blocks fails with -5 and the old data
  // stays; with 3 it returns 0 and the new content is in place.
  for (int writes = 0; writes <= 3; ++writes) {
    // Put back in each round, so one result cannot hide the next.
    fake_records::dam_files()["D:\\STORE|DOC.DAT"] = data;
    fake_records::fail_dam_writes_after(writes);
    const short rc = FCopyLocalRemote(1, "C:\\LOCAL.DAT", "D:\\STORE\\DOC.DAT");
    EXPECT_EQ(fake_records::dam_files()["D:\\STORE|DOC.DAT"], rc == 0 ? fresh : data) << writes;
    EXPECT_EQ(rc, writes == 3 ? 0 : -5) << writes;
    EXPECT_EQ(fake_records::dam_files().count("D:\\STORE|DOC.DAT.~tmp"), 0u) << writes;
  }
  fake_records::dam_files()["D:\\STORE|DOC.DAT"] = data;
  // Failures are switched off again, so the errors below can only come from the missing paths.
  fake_records::fail_dam_writes_after(-1);

  // Both directions use -2 for a local path that cannot be used; the message tells a missing
  // folder from a missing file.
  EXPECT_EQ(FCopyRemoteLocal(1, "D:\\STORE\\DOC.DAT", "C:\\NOFOLDER\\BACK.DAT"), -2);
  EXPECT_EQ(last_error(), "Path C:\\NOFOLDER\\BACK.DAT not found");
  EXPECT_EQ(FCopyLocalRemote(1, "C:\\NONE.DAT", "D:\\STORE\\DOC.DAT"), -2);
  EXPECT_EQ(last_error(), "File C:\\NONE.DAT not found");

  EXPECT_EQ(ReadFileBytes(drive_ / "BACK.DAT"), data);
  // A staging file would carry the target's name with something added after a dot.
  for (const auto& entry : fs::directory_iterator(drive_.path()))
    EXPECT_EQ(entry.path().filename().string().find("BACK.DAT."), std::string::npos) << "no staging file left";
}

TEST_F(Helpers, SetCurDirNeedsBothSessionValues) {
  EXPECT_EQ(SetCurDir(2), -1);
  // The prefix alone is not enough; the directory has to be set as well.
  put_text("DB_PREFIX", "XYZ");
  EXPECT_EQ(SetCurDir(2), -1);
  put_text("DATABASEDIR", "D:\\DATA\\DB1");
  EXPECT_EQ(SetCurDir(2), 0);
  EXPECT_EQ(fake_records::directory(2), "D:\\DATA\\DB1");
}

TEST_F(Helpers, ProgramInstanceValues) {
  EXPECT_EQ(FindAppIndex(), -1);
  // The index is read from the digits at the end of the name, here 17.
  WriteAppIdxInst("AppIdxInst17");
  EXPECT_EQ(FindAppIndex(), 17);
  // An entry holding another process's number must not be taken for this one, so the lookup has to
  // compare the stored value and not just the name.
  int32_t other = FindAppInstance() + 1;
  ipc_write("AppIdxInst03", &other, 4);
  EXPECT_EQ(FindAppIndex(), 17);
  EXPECT_EQ(FindAppInstance(), int32_t(getpid()));
}

// --- the document-management log -----------------------------------------------------

class DmsLog : public Helpers {
 protected:
  // The base SetUp comes first: it starts the session that put_text writes to and empties the
  // store before CONF is defined. The A and B fillings, with marks at offsets 24 and 84, show
  // which block and position each log field was copied from.
  void SetUp() override {
    Helpers::SetUp();
    fake_records::define("CONF", 3);
    c00_ = fake_records::block("CONF");
    log_ = fake_records::block("DMS ");
    std::memset(a_.record, 'A', sizeof a_.record);
    std::memset(b_.record, 'B', sizeof b_.record);
    std::memcpy(a_.record + 24, "A24-----", 8);
    std::memcpy(b_.record + 84, "B84-----", 8);
    put_text("USER_ID", "jsmith");
  }
  // The sequence must be exactly six characters, or the rest of the record would shift.
  void store_c00(char logging, const char* sequence) {
    std::string rec(1536, ' ');
    rec.replace(0, 3, "C00");
    rec[384] = logging;
    rec.replace(395, 6, sequence);
    fake_records::put("CONF", rec);
  }
  // Reads through a block of its own, so c00_ keeps what the export left in it and the two can be
  // compared.
  std::string stored_sequence() {
    FileControlBlock probe = fake_records::block("CONF");
    std::memcpy(probe.record, "C00", 3);
    io_read(&probe, 0, 0);
    return std::string(probe.record + 395, 6);
  }
  FileControlBlock c00_, log_, a_{}, b_{};
};

TEST_F(DmsLog, WritesNumberedRecordsWhenLoggingIsOn) {
  store_c00('N', "000041");
  EXPECT_EQ(io_write_dmslog(&c00_, &log_, &a_, &b_, 'C', "VALUE12345", -1), 0);
  EXPECT_TRUE(fake_records::written("DMS ").empty());
  // With logging off, action C returns 0 but M returns -1, and neither appends a record.
  EXPECT_EQ(io_write_dmslog(&c00_, &log_, &a_, &b_, 'M', "VALUE12345", -1), -1);
  EXPECT_TRUE(fake_records::written("DMS ").empty());

  store_c00('Y', "000041");
  // -1 means success here, and 0 means that nothing was logged.
  EXPECT_EQ(io_write_dmslog(&c00_, &log_, &a_, &b_, 'C', "VALUE12345", -1), -1);
  ASSERT_EQ(fake_records::written("DMS ").size(), 1u);
  std::string rec = fake_records::written("DMS ")[0].substr(0, 128);
  // The stored 000041 is raised by one before use, and the action letter follows it.
  EXPECT_EQ(rec.substr(4, 7), "000042C");
  // Action C fills this group from the B block and puts zeros in the A group at offset 43.
  EXPECT_EQ(rec.substr(11, 8), "B84-----");
  EXPECT_EQ(rec.substr(19, 20), std::string(20, 'B'));
  EXPECT_EQ(rec.substr(43, 8), "00000000");
  // The user name is turned to capitals and filled with blanks to 30 characters.
  EXPECT_EQ(rec.substr(61, 30), "JSMITH" + std::string(24, ' '));
  EXPECT_EQ(rec.substr(91, 37), std::string(37, ' '));
  EXPECT_TRUE(rec[0] == 19 || rec[0] == 20);
  EXPECT_EQ(stored_sequence(), "000042") << "the update flag rewrites C00";

  EXPECT_EQ(io_write_dmslog(&c00_, &log_, &a_, &b_, 'E', "VALUE12345", -1), -1);
  rec = fake_records::written("DMS ")[1].substr(0, 128);
  EXPECT_EQ(rec.substr(4, 7), "000043E");
  // Action E is the reverse of C: the B group is zeros and the A block supplies the other.
  EXPECT_EQ(rec.substr(11, 8), "00000000");
  EXPECT_EQ(rec.substr(43, 8), "A24-----");
  EXPECT_EQ(rec.substr(51, 10), std::string(10, 'A'));

  // The last argument of 0 leaves C00 in the store alone, so the store stays at 43 while the block
  // reaches 44. The value is written for D, whereas C left that area blank.
  EXPECT_EQ(io_write_dmslog(&c00_, &log_, &a_, &b_, 'D', "VALUE12345", 0), -1);
  rec = fake_records::written("DMS ")[2].substr(0, 128);
  EXPECT_EQ(rec.substr(4, 7), "000044D");
  EXPECT_EQ(rec.substr(91, 10), "VALUE12345");
  EXPECT_EQ(stored_sequence(), "000043") << "without the update flag only the caller's block moves on";
  EXPECT_EQ(std::string(c00_.record + 395, 6), "000044");
}

TEST_F(DmsLog, FailedWriteKeepsTheSequence) {
  store_c00('Y', "000041");
  fake_records::fail_writes(true);
  EXPECT_EQ(io_write_dmslog(&c00_, &log_, &a_, &b_, 'C', "VALUE12345", -1), 0);
  EXPECT_EQ(stored_sequence(), "000041");
  // Neither the store nor the caller's block moves on, so a failed write uses up no number.
  EXPECT_EQ(std::string(c00_.record + 395, 6), "000041");
  fake_records::erase("CONF", "C00");
  // Writes work again, so the 0 below can only come from the missing C00 record.
  fake_records::fail_writes(false);
  EXPECT_EQ(io_write_dmslog(&c00_, &log_, &a_, &b_, 'C', "VALUE12345", -1), 0) << "C00 missing";
}
