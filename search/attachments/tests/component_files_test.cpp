// Component files: the type table, temporary copies, the image number
// counter "ids" shared by several processes, and the question asked for a
// file that belongs to another attachment or document already.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "version_store_fixture.h"
#include "attachments/component_files.h"
#include "attachments/image_numbers.h"
#include "attachments/version_control.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/network_paths.h"
#include "core/pick_values.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/session.h"
#include "forms/testing/harness.h"
#include "paths/paths.h"

namespace brev::attachments {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Goes from functions that only work on names, through the file dialog, to the counter file,
// temporary copies and component records on a prepared store. The counter tests write a starting
// text with WriteIds, draw through NextImageNumber and read the file back, and two of them fork
// processes to compete for it. The record tests add their rows first and then call
// InitVersionControl, because the work areas are loaded from the records at that point. Questions
// to the user are answered by queueing the answer before the call that asks.
TEST(FileTypeFromName, ExtensionsInAnyCase) {
  // Names without an extension give 33, the same code as .pdf. The last case has a dot in the
  // folder name, which must not be taken for an extension.
  const std::pair<const char*, int> cases[] = {
      {"C:\\A\\NOTES.TXT", 1}, {"x.htm", 1},   {"x.asp", 1},   {"x.hex", 2},    {"x.Doc", 5},  {"x.db", 9},
      {"x.wk3", 10},           {"x.xls", 11},  {"x.wpd", 9999}, {"x.ppt", 9999}, {"x.avi", 9999}, {"x.pif", 30},
      {"x.grp", 31},           {"x.pdf", 33},  {"README", 33}, {"C:\\A.B\\README", 33}};
  for (const auto& [name, code] : cases) EXPECT_EQ(FileTypeFromName(name), code) << name;
}

// The search goes on behind each match, so "aa" is found twice in "aaaa", not three times. An
// empty search text counts as 0 instead of matching everywhere.
TEST(CountSubstring, NonOverlapping) {
  EXPECT_EQ(CountSubstring("C:\\Docs a.doc b.doc", " "), 2);
  EXPECT_EQ(CountSubstring("aaaa", "aa"), 2);
  EXPECT_EQ(CountSubstring("abc", ""), 0);
}

// A folder holds 283 numbers, and folders and slots both count from 1. Number 282 is the last of
// the first folder, slot 0283, and 283 begins folder 00000002 at slot 0001. The sequence fills the
// last four digits, and the extension keeps its case.
TEST(FormatImageFileName, FolderSlotAndSequence) {
  std::string name;
  FormatImageFileName(0, 1, "C:\\T\\12345678.doc", name);
  EXPECT_EQ(name, "00000001\\00010001.doc");
  FormatImageFileName(282, 2, "x.TIF", name);
  EXPECT_EQ(name, "00000001\\02830002.TIF");
  FormatImageFileName(283, 3, "x.TIF", name);
  EXPECT_EQ(name, "00000002\\00010003.TIF");
}

// The dialog's own list of paths: names with blanks stay whole, several
// files and the root of a drive need no taking apart of a text.
class DialogHolder : public forms::Form {
 public:
  DialogHolder() : Form("frmHolder") { dialog = Add<forms::CommonDialog>("dlgFile"); }
  forms::CommonDialog* dialog;
};

TEST(SelectComponentFiles, TakesTheDialogsPaths) {
  forms::testing::Harness h;
  // The dialog belongs to a form loaded in the harness, so h must live as long as the pointer is
  // used.
  forms::CommonDialog* dialog = h.Load<DialogHolder>().dialog;
  struct Case {
    bool several;
    std::vector<std::string> chosen;
  } cases[] = {
      {false, {"C:\\My Docs\\a b.doc"}},
      {true, {"C:\\Docs\\a.doc", "C:\\Docs\\b c.doc"}},
      {true, {"C:\\a.doc", "C:\\b.doc"}},
  };
  for (const Case& c : cases) {
    h.Ui().QueueFiles(c.chosen);
    // Starts with an old entry to show that a selection replaces the list instead of adding to it.
    std::vector<std::string> files = {"left over"};
    EXPECT_EQ(SelectComponentFiles(*dialog, files, c.several), static_cast<int16_t>(c.chosen.size()));
    EXPECT_EQ(files, c.chosen);
    EXPECT_EQ(core::DialogOkFlag, 1);
    // The two values differ by 512, a single flag bit, which is set when several files may be
    // chosen.
    EXPECT_EQ(h.Ui().FileDialogs().back().request.flags, c.several ? 20996 : 20484);
    EXPECT_EQ(h.Ui().FileDialogs().back().request.title, "Select the files that belong to this version");
  }
  // No files are queued now, which the harness treats as a cancelled dialog. The list must stay as
  // it was and DialogOkFlag must fall back to 0 from the 1 of the loop.
  std::vector<std::string> files = {"kept"};
  EXPECT_EQ(SelectComponentFiles(*dialog, files, true), 0);  // cancelled
  EXPECT_EQ(files, std::vector<std::string>{"kept"});
  EXPECT_EQ(core::DialogOkFlag, 0);
}

using ComponentFiles = testing::VersionStoreFixture;

// The next image number, waiting as the write-back does.
bool Draw(int32_t& number, int16_t& code) { return NextImageNumber(number, code, kImageNumberWait); }

TEST_F(ComponentFiles, AnEmptyCounterHandsOutZeroThenCountsOn) {
  WriteIds("");
  // The folder of the first block is removed to show that drawing number 0 makes it again.
  fs::remove_all(image_folder_ + "/00000001");
  // Both start at -1, so the zeros expected below must have been written by the call.
  int32_t number = -1;
  int16_t code = -1;
  ASSERT_TRUE(Draw(number, code)) << code << " " << core::ComponentStoreDir << " " << core::ImageDir;
  EXPECT_EQ(number, 0);
  EXPECT_EQ(code, 0);
  // The counter file holds the last number handed out, as eight digits and a carriage return, not
  // the next one to give.
  EXPECT_EQ(ReadIds(), "00000000\r");
  EXPECT_TRUE(fs::is_directory(image_folder_ + "/00000001"));
  ASSERT_TRUE(Draw(number, code)) << code << " " << core::ComponentStoreDir << " " << core::ImageDir;
  EXPECT_EQ(number, 1);
  EXPECT_EQ(ReadIds(), "00000001\r");
}

TEST_F(ComponentFiles, TheBlockFolderIsMadeAtEachBlockAndMayExistAlready) {
  // 282 is the last number of the first block, so no second folder may appear yet. 283 opens the
  // second block, and finding its folder already there must not count as a failure.
  WriteIds("00000281");
  int32_t number = 0;
  int16_t code = 0;
  ASSERT_TRUE(Draw(number, code)) << code << " " << core::ComponentStoreDir << " " << core::ImageDir;
  EXPECT_EQ(number, 282);
  EXPECT_FALSE(fs::exists(image_folder_ + "/00000002"));
  fs::create_directory(image_folder_ + "/00000002");  // made by a drawer that stopped before writing
  ASSERT_TRUE(Draw(number, code)) << code << " " << core::ComponentStoreDir << " " << core::ImageDir;
  EXPECT_EQ(number, 283);
  EXPECT_EQ(ReadIds().substr(0, 8), "00000283");
}

TEST_F(ComponentFiles, ACounterThatIsNotEightDigitsIsRefused) {
  for (const char* bad : {"0000012x", "123", "abcdefgh"}) {
    SCOPED_TRACE(bad);
    // Wrong digits, too short and no digits at all. Each is refused with a code, the caller's
    // number stays at -7 and the file keeps its text, so a damaged counter is not restarted from
    // some guessed value.
    WriteIds(bad);
    int32_t number = -7;
    int16_t code = 0;
    EXPECT_FALSE(Draw(number, code));
    EXPECT_EQ(number, -7);
    EXPECT_NE(code, 0);
    EXPECT_EQ(ReadIds(), bad);
  }
  WriteIds("0000012x");
  std::string name;
  // The same refusal seen one level up: GenerateImageFileName returns false and shows the user a
  // message.
  EXPECT_FALSE(GenerateImageFileName(1, "a.doc", name));
  EXPECT_THAT(h_.Ui().MessageBoxes().back().prompt, HasSubstr("Can't generate image number (PIDS) - access denied("));
}

TEST_F(ComponentFiles, AMissingImageFolderIsReported) {
  fs::remove_all(image_folder_);
  int32_t number = 0;
  int16_t code = 0;
  EXPECT_FALSE(Draw(number, code));
  EXPECT_EQ(h_.Ui().MessageBoxes().front().prompt, " Image directory does not exist ");
}

// A forked child killed and reaped when the test leaves by any path, so that
// a failed assertion does not leave it holding its lock for its lifetime.
class ForkedChild {
 public:
  explicit ForkedChild(pid_t pid) : pid_(pid) {}
  ~ForkedChild() { Kill(); }
  // Copying is ruled out because two owners would each signal and wait for the same process id.
  ForkedChild(const ForkedChild&) = delete;
  ForkedChild& operator=(const ForkedChild&) = delete;
  void Kill() {
    // Must come before kill: a process id of 0 or -1 would address a whole group of processes, not
    // one child. It covers a failed fork as well as a second call from the destructor.
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // Waiting until the child is gone matters for the lock too: its descriptor is closed by then,
    // so the counter is free when Kill returns.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_;
};

TEST_F(ComponentFiles, ACounterHeldElsewhereIsWaitedForThenRefused) {
  WriteIds("00000005");
  // The child writes a byte once it has tried for the lock, and the parent waits for that byte, so
  // the draw does not start before the holder does.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t test_process = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // Dies with the test process too, should that end before the guard runs.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended between fork and prctl, and then no signal would ever come. A
    // changed parent id shows that case.
    if (getppid() != test_process) _exit(0);
    const int fd = open(ids_.c_str(), O_RDWR);
    // Zeroed because an open file description lock requires l_pid to be 0; start and length 0
    // cover the whole file.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    fcntl(fd, F_OFD_SETLK, &lock);
    (void)!write(ready[1], "x", 1);
    for (;;) pause();  // holds the lock until the test ends it
  }
  ASSERT_GT(pid, 0) << "no holder process";
  // Made before any later ASSERT can leave the test, so each way out ends the holder.
  ForkedChild holder(pid);
  close(ready[1]);  // a holder that dies before it is ready ends the read
  char byte;
  const ssize_t got = read(ready[0], &byte, 1);
  close(ready[0]);
  ASSERT_EQ(got, 1);
  // Shorter than a test should have to stand still for, but long enough to measure. Only the lower
  // bound is checked, since a busy machine may take longer.
  constexpr std::chrono::milliseconds kWait{600};
  const auto start = std::chrono::steady_clock::now();
  int32_t number = 0;
  int16_t code = 0;
  EXPECT_FALSE(NextImageNumber(number, code, kWait));
  EXPECT_GE(std::chrono::steady_clock::now() - start, kWait) << "waited up to the limit";
  EXPECT_NE(code, 0);
  holder.Kill();
  EXPECT_TRUE(Draw(number, code));
  // The refused attempt used up no number: 5 is followed by 6.
  EXPECT_EQ(number, 6);
}

TEST_F(ComponentFiles, FourProcessesDrawDistinctNumbers) {
  WriteIds("");
  constexpr int kProcesses = 4, kEach = 100;
  std::vector<std::string> outputs;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    outputs.push_back(image_folder_ + "/drawn" + std::to_string(p));
    // The child leaves through _exit, so it does not run the remaining tests or the fixture's
    // clean-up that belong to the parent.
    const pid_t child = fork();
    if (child == 0) {
      std::ofstream out(outputs.back());
      for (int i = 0; i < kEach; ++i) {
        int32_t number = 0;
        int16_t code = 0;
        if (!Draw(number, code)) _exit(1);
        out << number << "\n";
      }
      // Closed by hand because _exit does not run destructors, and the buffered numbers would be
      // lost.
      out.close();
      _exit(0);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // A set drops duplicates. Size 400 together with a largest number of 399, counting from 0, means
  // each number from 0 to 399 was drawn once and none was skipped.
  std::set<int> drawn;
  for (const auto& output : outputs) {
    std::ifstream in(output);
    for (int number; in >> number;) drawn.insert(number);
  }
  EXPECT_EQ(drawn.size(), static_cast<size_t>(kProcesses * kEach));
  EXPECT_EQ(*drawn.rbegin(), kProcesses * kEach - 1);
  // 399 lies beyond 282, so the processes also crossed into the second block while competing.
  EXPECT_TRUE(fs::is_directory(image_folder_ + "/00000002"));
}

TEST_F(ComponentFiles, TemporaryCopiesArePrivateAndAnEmptySourceFails) {
  const fs::path source = fs::path(image_folder_) / "source file.doc";
  std::ofstream(source) << "content";
  ComponentEntry entry;
  entry.original_name = paths::ToWindows(source.string());
  // With false the file is taken from original_name, and with true from stored_name, as the
  // refused name further down shows.
  const std::string copy = FetchComponentFile(entry, false);
  ASSERT_FALSE(copy.empty());
  const fs::path posix = paths::ToPosix(copy);
  EXPECT_TRUE(paths::IsInside(posix.string(), paths::ToPosix(core::TempDir))) << posix << " " << core::TempDir;
  EXPECT_EQ(posix.extension(), ".doc");
  // Read and write for the owner only, in a folder that only the owner can enter, so other users
  // of the machine cannot read the copy.
  EXPECT_EQ(fs::status(posix).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(posix.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  std::ifstream in(posix);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "content");

  ComponentEntry nothing;
  EXPECT_TRUE(FetchComponentFile(nothing, false).empty());
  EXPECT_THAT(h_.Ui().MessageBoxes().back().prompt, HasSubstr("Sharing Violation Error."));
  ComponentEntry odd;
  // A stored name that climbs out of the store with .. is refused before copying, and the message
  // quotes it.
  odd.stored_name = "..\\..\\etc\\passwd";
  EXPECT_TRUE(FetchComponentFile(odd, true).empty());
  EXPECT_EQ(h_.Ui().MessageBoxes().back().prompt, "Invalid component name: ..\\..\\etc\\passwd");
  // Empties the areas so the count of 0 below shows that the failed entry was not added.
  versions_.ClearWorkAreas();
  EXPECT_FALSE(versions_.AddComponentEntry(0, nothing));
  EXPECT_EQ(versions_.EntryCount(kComponentTable, 0), 0);
  // A scanned image is copied by the writer it is handed, or not at all.
  ComponentEntry scanned;
  scanned.file_type = kScannedImage;
  EXPECT_FALSE(versions_.AddComponentEntry(0, scanned));
  std::string written_with;
  const ScannedImageWriter writer = [&](const std::string& path, const std::string& settings) {
    written_with = settings;
    return static_cast<bool>(std::ofstream(path) << "scanned page");
  };
  // The writer receives the path to fill and the current scan settings. The entry is updated in
  // place: local_copy then names the new .TIF. The final count is 1 because the two earlier
  // attempts added nothing.
  ASSERT_TRUE(versions_.AddComponentEntry(0, scanned, writer));
  EXPECT_EQ(written_with, versions_.ScanSettings());
  EXPECT_EQ(fs::path(paths::ToPosix(scanned.local_copy)).extension(), ".TIF");
  EXPECT_EQ(versions_.EntryCount(kComponentTable, 0), 1);
}

TEST_F(ComponentFiles, AFileInUseIsSeen) {
  const fs::path file = fs::path(image_folder_) / "letter.odt";
  std::ofstream(file) << "x";
  EXPECT_TRUE(FileIsNotInUse(paths::ToWindows(file.string())));
  // LibreOffice marks an open document with a file of this name beside it, so its presence alone
  // counts as in use.
  std::ofstream(fs::path(image_folder_) / ".~lock.letter.odt#") << "user";
  EXPECT_FALSE(FileIsNotInUse(paths::ToWindows(file.string())));
  // Removed so the next check depends on the kernel lock alone.
  fs::remove(fs::path(image_folder_) / ".~lock.letter.odt#");
  const int fd = open(file.c_str(), O_RDWR);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  // An open file description lock also conflicts with another descriptor of the same process. A
  // classic record lock would not, and the check made from this process would miss it.
  ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
  EXPECT_FALSE(FileIsNotInUse(paths::ToWindows(file.string())));
  close(fd);
}

TEST_F(ComponentFiles, SequencesCountTheDocumentsStoredFiles) {
  constexpr int32_t kDocument = 9001;
  versions_.InitVersionControl(kDocument, true);
  // With no components on file the first sequence is 1.
  EXPECT_EQ(versions_.NextComponentSequence(0), 1);
  core::ClearRecordBuffer(kAtts);
  core::SetField(core::ATTS_docintno, kDocument);
  core::SetField(core::ATTS_no, 1);
  core::db_io_add(kAtts);
  ASSERT_EQ(core::db_io_erc, 0);
  int16_t version = 0;
  // Each name becomes the single component of a further version, 1 to 3. The last has no stored
  // name yet but is still listed as an entry.
  for (const char* stored : {"00000001\\00040003.DOC", "00000002\\00010001.TIF", ""}) {
    core::ClearRecordBuffer(kVers);
    core::SetField(core::VERS_docintno, kDocument);
    core::SetField(core::VERS_att_no, 1);
    core::SetField(core::VERS_no, ++version);
    core::db_io_add(kVers);
    core::ClearRecordBuffer(kComp);
    core::SetField(core::COMP_docintno, kDocument);
    core::SetField(core::COMP_att_no, 1);
    core::SetField(core::COMP_ver_no, version);
    core::SetField(core::COMP_no, 1);
    core::SetField(core::COMP_filename, std::string(stored));
    core::db_io_add(kComp);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  // Loaded again because the areas still reflect the document before the records were added.
  versions_.InitVersionControl(kDocument, true);
  ASSERT_EQ(versions_.EntryCount(kComponentTable, 0), 3);
  // Three components and a highest sequence of 0003 in the stored names both lead to 4.
  EXPECT_EQ(versions_.NextComponentSequence(0), 4);
}

class ComponentInUse : public ComponentFiles {
 protected:
  // Adds attachment 2, described as "Minutes", with one component. The areas are not loaded here,
  // so each test calls InitVersionControl after adding its own records.
  void SetUp() override {
    ComponentFiles::SetUp();
    core::ClearRecordBuffer(kAtts);
    core::SetField(core::ATTS_docintno, 9001);
    core::SetField(core::ATTS_no, 2);
    core::SetField(core::ATTS_description, std::string("Minutes"));
    core::db_io_add(kAtts);
    core::ClearRecordBuffer(kComp);
    core::SetField(core::COMP_docintno, 9001);
    core::SetField(core::COMP_att_no, 2);
    core::SetField(core::COMP_ver_no, 1);
    core::SetField(core::COMP_no, 1);
    core::SetField(core::COMP_original_name, std::string("C:\\DOCS\\MINUTES.DOC"));
    core::db_io_add(kComp);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  // An entry for the same file under a chosen attachment number: 2 is the attachment that has it
  // already, 1 is another one.
  static ComponentEntry Minutes(int16_t attachment) {
    ComponentEntry entry;
    entry.attachment_no = attachment;
    entry.original_name = "C:\\DOCS\\MINUTES.DOC";
    return entry;
  }
};

TEST_F(ComponentInUse, SameAttachmentPassesOtherAttachmentAsks) {
  versions_.InitVersionControl(9001, true);
  EXPECT_FALSE(versions_.CheckComponentInUse(0, Minutes(2)));
  EXPECT_TRUE(h_.Ui().MessageBoxes().empty());
  // True means the file must not be used. No therefore gives true, while Yes below accepts the
  // sharing and gives false.
  h_.Ui().QueueAnswer(forms::vbNo);
  EXPECT_TRUE(versions_.CheckComponentInUse(0, Minutes(1)));
  EXPECT_THAT(h_.Ui().MessageBoxes().back().prompt, HasSubstr("is already part of another attachment (Minutes).\rDo you want"));
  h_.Ui().QueueAnswer(forms::vbYes);
  EXPECT_FALSE(versions_.CheckComponentInUse(0, Minutes(1)));
  ComponentEntry scanned = Minutes(1);
  // A scanned image has no source file that could belong elsewhere, so the same name passes, and
  // no answer is queued because no question is expected.
  scanned.file_type = kScannedImage;
  EXPECT_FALSE(versions_.CheckComponentInUse(0, scanned));
}

// Check-in stores the name upper-cased by code page 1252; a name chosen in
// mixed case, accented letters included, still finds the stored component.
TEST_F(ComponentInUse, NameInOtherCaseFindsTheStoredComponent) {
  core::ClearRecordBuffer(kComp);
  core::SetField(core::COMP_docintno, 9001);
  core::SetField(core::COMP_att_no, 2);
  core::SetField(core::COMP_ver_no, 1);
  core::SetField(core::COMP_no, 2);
  // Byte E9 is the small é of code page 1252 and C9 the capital. The name looked up mixes both, so
  // changing only the letters A to Z would leave the two names different, and the question would
  // not be asked.
  core::SetField(core::COMP_original_name, StoredOriginalName("C:\\Docs\\r\xe9sum\xe9.doc"));
  core::db_io_add(kComp);
  ASSERT_EQ(core::db_io_erc, 0);
  versions_.InitVersionControl(9001, true);
  ComponentEntry resume = Minutes(1);
  resume.original_name = "c:\\docs\\R\xc9SUM\xe9.Doc";
  h_.Ui().QueueAnswer(forms::vbNo);
  EXPECT_TRUE(versions_.CheckComponentInUse(0, resume));
  EXPECT_THAT(h_.Ui().MessageBoxes().back().prompt, HasSubstr("another attachment (Minutes)"));
}

}  // namespace
}  // namespace brev::attachments
