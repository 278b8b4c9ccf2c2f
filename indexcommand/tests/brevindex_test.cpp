// brevindex as an administrator runs it: the built program, started as a
// process of its own, on a real index whose TARQ.CFG names a folder of text
// files, found by its folder or, in an installation, by its database's name.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dbase_maker.h"
#include "mail_maker.h"
#include "paths/paths.h"
#include "testsupport/files.h"
#include "testsupport/local_accounts.h"
#include "testsupport/outside_needs.h"
#include "testsupport/temp_dir.h"
#include "testsupport/wait.h"
#include "word_maker.h"
#include "zip_maker.h"

namespace {

namespace fs = std::filesystem;
using brev::testsupport::LocalAccounts;
using brev::testsupport::ReadFileBytes;

struct Result {
  int status = -1;
  std::string out, err;
};

class IndexCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(docs_);
    std::ofstream(docs_ / "pier.txt") << "The east pier needs repair before the winter storms.\n";
    // An installation as the layout makes it: records on a relational back
    // end, each database's index in MISC/TARQ.
    fs::create_directories(index_);
    std::ofstream(installation_ / "BREVWIN.INI") << "[DATABASE]\nDbType=2\n";
    const std::string docs = brev::paths::ToWindows(docs_.string());
    std::ofstream(index_ / "TARQ.CFG", std::ios::binary)
        << "VERSION 6\r\nCONCURRENT\r\nUNDER " << docs.substr(0, 2) << "\r\nASCII " << docs.substr(3) << "\\*.TXT\r\n";
    std::ofstream(index_ / "TARQ.CWD", std::ios::binary) << "a the of\r\n";
  }

  // Runs brevindex with these arguments; its exit status and what it wrote.
  Result Run(const std::vector<std::string>& arguments, const std::string& program = BREVINDEX_PROGRAM) const {
    std::string command = "'" + program + "'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    const fs::path out = dir_ / "out.txt", err = dir_ / "err.txt";
    command += " > '" + out.string() + "' 2> '" + err.string() + "'";
    Result result;
    const int status = std::system(command.c_str());
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFileBytes(out);
    result.err = ReadFileBytes(err);
    return result;
  }
  // Starts brevindex with these arguments, its output going to started.out
  // and started.err.
  pid_t Start(const std::vector<std::string>& arguments) const {
    const pid_t child = fork();
    if (child == 0) {
      if (!freopen((dir_ / "started.out").c_str(), "w", stdout) ||
          !freopen((dir_ / "started.err").c_str(), "w", stderr))
        _exit(127);
      std::vector<char*> argv{const_cast<char*>(BREVINDEX_PROGRAM)};
      for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execv(BREVINDEX_PROGRAM, argv.data());
      _exit(127);
    }
    return child;
  }
  Result RunOnGeneral(const std::string& command) const {
    return Run({"--installation", installation_.string(), "general", command});
  }

  // The rule of TARQ.CFG that indexes the files of a folder the pattern
  // names in the format of the keyword, with the options after it.
  static std::string Rule(const std::string& keyword, const fs::path& folder, const std::string& pattern,
                          const std::string& options = "") {
    return keyword + " " + brev::paths::ToWindows(folder.string()).substr(3) + "\\" + pattern + options + "\r\n";
  }
  // The rule of TARQ.CFG that indexes the text files of a folder.
  static std::string TextRule(const fs::path& folder) { return Rule("ASCII", folder, "*.TXT"); }

  // Under /tmp: the accounts of VictimOfASharedFolder reach it whatever the
  // caller's TMPDIR is (one private to it, say).
  brev::testsupport::TempDir dir_{"/tmp"};
  fs::path docs_ = dir_ / "docs", installation_ = dir_ / "install", index_ = installation_ / "MISC/TARQ/GENERAL";
};

TEST_F(IndexCommand, AnUpdateShowsItsLinesAndProgressAndTakesInWhatIsNew) {
  Result created = RunOnGeneral("CREATE");
  ASSERT_EQ(created.status, 0) << created.out << created.err;
  EXPECT_NE(created.out.find("Index Initialized."), std::string::npos) << created.out;
  EXPECT_NE(created.err.find("Indexing: 1 documents indexed"), std::string::npos) << created.err;

  std::ofstream(docs_ / "quay.txt") << "The west quay was rebuilt in granite.\n";
  const Result preview = Run({"--folder", index_.string(), "PREVIEW", "DETAIL"});
  ASSERT_EQ(preview.status, 0) << preview.out << preview.err;
  EXPECT_NE(preview.out.find("PREVIEW of Processing to be performed in next UPDATE"), std::string::npos);
  EXPECT_NE(preview.out.find(" Index  "), std::string::npos) << preview.out;
  EXPECT_NE(preview.out.find("QUAY.TXT"), std::string::npos) << preview.out;
  EXPECT_NE(preview.out.find("       1 New documents to be Indexed"), std::string::npos) << preview.out;

  const Result update = RunOnGeneral("UPDATE");
  ASSERT_EQ(update.status, 0) << update.out << update.err;
  EXPECT_NE(update.err.find("Scanning: "), std::string::npos) << update.err;
  const Result listed = RunOnGeneral("LIST");
  EXPECT_NE(listed.out.find("QUAY.TXT"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("Number of documents        2"), std::string::npos) << listed.out;
  EXPECT_NE(RunOnGeneral("UPDATE").out.find("Indexes are up to date"), std::string::npos);
}

TEST_F(IndexCommand, AFailureEndsWithTheEnginesOrTheCommandsMessageAndAFailureStatus) {
  fs::create_directories(dir_ / "empty");
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    std::string said;
  };
  const std::string installation = installation_.string();
  const Case cases[] = {
      {"a folder that holds no index", {"--folder", (dir_ / "empty").string(), "UPDATE"}, 1,
       "No TARQ.CFG file exists in this directory"},
      {"a command the engine does not know", {"--folder", index_.string(), "SHRINK"}, 1, "Invalid Utility option"},
      {"a database without an index", {"--installation", installation, "ARCHIVE", "UPDATE"}, 1,
       "database ARCHIVE has no full-text index in " + (installation_ / "MISC/TARQ/ARCHIVE").string()},
      {"a database name that is a path", {"--installation", installation, "../../docs", "UPDATE"}, 1,
       "is not a database name"},
      {"a folder without an installation", {"--installation", (dir_ / "empty").string(), "GENERAL", "UPDATE"}, 1,
       "no installation in"},
      {"no command", {"--installation", installation, "GENERAL"}, 2, "usage:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result result = Run(c.arguments);
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
  }
  EXPECT_FALSE(fs::exists(dir_ / "empty" / "TARQ.IXA")) << "nothing made where no index was configured";
}

// An index whose rules reach no file is not up to date: the command says
// that its scan found nothing, and a preview says the same.
TEST_F(IndexCommand, AScanThatMetNoDocumentIsNotReportedAsUpToDate) {
  fs::remove_all(docs_);
  for (const char* command : {"CREATE", "UPDATE", "PREVIEW"}) {
    SCOPED_TRACE(command);
    const Result result = RunOnGeneral(command);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.out.find("Indexes are up to date"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("The scan found no document in the folders named by the index's rules (TARQ.CFG)"),
              std::string::npos)
        << result.out;
  }
}

// Removing what has gone shows its progress as indexing does.
TEST_F(IndexCommand, ADeindexingUpdateShowsItsProgress) {
  ASSERT_EQ(RunOnGeneral("CREATE").status, 0);
  fs::remove(docs_ / "pier.txt");
  const Result update = RunOnGeneral("UPDATE");
  ASSERT_EQ(update.status, 0) << update.out << update.err;
  EXPECT_NE(update.out.find("Deindexing complete."), std::string::npos) << update.out;
  EXPECT_TRUE(std::regex_search(update.err, std::regex("Removing: [1-9][0-9]* word references removed \\(00:00:")))
      << update.err;
}

// An index is made in the language its TARQ.CFG names, and its own check,
// the next UPDATE and a REINDEX take it as made; a language changed
// afterwards asks for a REINDEX.
TEST_F(IndexCommand, AnIndexInEveryLanguageIsMadeAndKept) {
  const std::string docs = brev::paths::ToWindows(docs_.string());
  const auto configuration = [&](const std::string& language) {
    std::ofstream(index_ / "TARQ.CFG", std::ios::binary)
        << "VERSION 6\r\nLANGUAGE " << language << "\r\nUNDER " << docs.substr(0, 2) << "\r\n" << TextRule(docs_);
  };
  for (const char* language :
       {"European", "InsignifAccents", "Korean", "Chinese", "ChineseHK", "Japanese", "Arabic"}) {
    SCOPED_TRACE(language);
    configuration(language);
    for (const char* command : {"CREATE", "REINDEX"}) {
      SCOPED_TRACE(command);
      const Result made = RunOnGeneral(command);
      ASSERT_EQ(made.status, 0) << made.out << made.err;
      EXPECT_NE(made.err.find("Indexing: 1 documents indexed"), std::string::npos) << made.err;
      const Result check = Run({"--installation", installation_.string(), "general", "SUPPORT", "CHECK"});
      EXPECT_EQ(check.status, 0) << check.out << check.err;
      EXPECT_EQ(check.out.find("FAILED"), std::string::npos) << check.out;
      EXPECT_NE(RunOnGeneral("UPDATE").out.find("Indexes are up to date"), std::string::npos);
    }
  }
  configuration("European");
  const Result changed = RunOnGeneral("UPDATE");
  EXPECT_EQ(changed.status, 1) << changed.out << changed.err;
  EXPECT_NE(changed.err.find("Perform a REINDEX for changed database options"), std::string::npos) << changed.err;
}

// A file of 2 GiB (sparse: it takes no room) and a small archive whose
// member declares 2 GiB - 1 bytes stop no run: what fits is indexed, and a
// document this disk has no room for is said to be passed over.
TEST_F(IndexCommand, AFileOrAnArchiveMemberOfTwoGigabytesStopsNoRun) {
  constexpr std::int64_t kTwoGiB = std::int64_t{1} << 31;
  std::ofstream(docs_ / "big.txt", std::ios::binary) << "Big words\n\x1A\xFF";
  fs::resize_file(docs_ / "big.txt", static_cast<std::uintmax_t>(kTwoGiB + 4096));
  brev::engine::testing::Member huge{"huge.txt", "Gamma words\n"};
  huge.listed_size = kTwoGiB - 1;
  huge.header_size_change = kTwoGiB - 1 - 12;
  std::ofstream(docs_ / "pack.zip", std::ios::binary)
      << brev::engine::testing::Make_Zip({huge, {"small.txt", "Delta words\n", 8}});
  const std::string docs = brev::paths::ToWindows(docs_.string());
  std::ofstream(index_ / "TARQ.CFG", std::ios::binary) << "VERSION 6\r\nFORMATS ASCII ZIP\r\nUNDER "
                                                       << docs.substr(0, 2) << "\r\n"
                                                       << TextRule(docs_) << Rule("AUTO", docs_, "*.ZIP");
  const Result created = RunOnGeneral("CREATE");
  ASSERT_EQ(created.status, 0) << created.out << created.err;
  EXPECT_EQ(created.err.find("disk space shortage"), std::string::npos) << created.err;
  const Result listed = RunOnGeneral("LIST");
  for (const char* name : {"PIER.TXT", "PACK.ZIP (SMALL.TXT)"})
    EXPECT_NE(listed.out.find(name), std::string::npos) << name << "\n" << listed.out;
  const auto passed_over = [&](const std::string& name) {
    std::istringstream lines(created.out);
    for (std::string line; std::getline(lines, line);)
      if (line.find(name) != std::string::npos && line.find("NOT ENOUGH DISK SPACE") != std::string::npos) return true;
    return false;
  };
  for (const char* name : {"BIG.TXT", "PACK.ZIP (HUGE.TXT)"}) {
    const bool indexed = listed.out.find(name) != std::string::npos;
    EXPECT_NE(indexed, passed_over(name)) << name << "\n" << created.out << listed.out;
  }
}

// A TARQ.CFG whose rules are not all known changes nothing in the index: one
// whose read a one-word typo ends (FORMAT for FORMATS, before the rules),
// a link at its name in a folder others may write (refused, not followed),
// and something there that cannot be read as a file (a pipe). UPDATE, ADD,
// PREVIEW, CREATE and REINDEX say what is wrong, fail, and leave every index
// file as it was, its documents still there to find.
TEST_F(IndexCommand, AConfigurationNotReadWholeChangesNothingInTheIndex) {
  const std::string docs = brev::paths::ToWindows(docs_.string());
  const std::string good = "VERSION 6\r\nCONCURRENT\r\nUNDER " + docs.substr(0, 2) + "\r\n" + TextRule(docs_);
  struct Case {
    const char* label;
    void (*place)(const fs::path& index, const std::string& good);
    const char* told;
  };
  const Case cases[] = {
      {"a bad line",
       [](const fs::path& index, const std::string& good) {
         std::ofstream(index / "TARQ.CFG", std::ios::binary) << "VERSION 6\r\nFORMAT ASCII\r\n" << good;
       },
       "Unrecognized keyword in TARQ.CFG: FORMAT"},
      {"a link in a folder others may write",
       [](const fs::path& index, const std::string& good) {
         const fs::path real = index.parent_path() / "GENERAL.CFG";
         std::ofstream(real, std::ios::binary) << good;
         fs::create_symlink(real, index / "TARQ.CFG");
         fs::permissions(index, fs::perms::all);
       },
       "File cannot be opened"},
      {"a pipe",
       [](const fs::path& index, const std::string&) {
         ASSERT_EQ(::mkfifo((index / "TARQ.CFG").c_str(), 0644), 0);
       },
       "File cannot be opened"},
  };
  std::ofstream(index_ / "TARQ.CFG", std::ios::binary) << good;
  ASSERT_EQ(RunOnGeneral("CREATE").status, 0);
  std::map<std::string, std::string> files;
  for (const char* file : {"TARQ.IXA", "TARQ.IXB", "TARQ.IXC"}) files[file] = ReadFileBytes(index_ / file);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove(index_ / "TARQ.CFG");
    c.place(index_, good);
    for (const char* command : {"UPDATE", "ADD", "PREVIEW", "CREATE", "REINDEX"}) {
      SCOPED_TRACE(command);
      const Result result = RunOnGeneral(command);
      EXPECT_EQ(result.status, 1) << result.out << result.err;
      EXPECT_NE(result.err.find(c.told), std::string::npos) << result.err;
      EXPECT_EQ(result.out.find("removed"), std::string::npos) << result.out;
      EXPECT_EQ(result.out.find("Deindex"), std::string::npos) << result.out;
      for (const auto& [file, bytes] : files) EXPECT_EQ(ReadFileBytes(index_ / file), bytes) << file;
    }
    fs::permissions(index_, fs::perms(0755));
    fs::remove(index_ / "TARQ.CFG");
    std::ofstream(index_ / "TARQ.CFG", std::ios::binary) << good;
    const Result listed = RunOnGeneral("LIST");
    EXPECT_NE(listed.out.find("PIER.TXT"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("Number of documents        1"), std::string::npos) << listed.out;
    const Result words = RunOnGeneral("FREQ");
    EXPECT_NE(words.out.find("PIER\toccurs 1 times"), std::string::npos) << words.out;
  }
}

// A stop (as a timer's service gets at shutdown) ends an UPDATE at its next
// step with the engine's message; the index stays whole and the next UPDATE
// takes in the rest.
TEST_F(IndexCommand, AStoppedUpdateLeavesAnIndexThatTheNextUpdateCompletes) {
  ASSERT_EQ(RunOnGeneral("CREATE").status, 0);
  constexpr int kDocuments = 3000;
  for (int n = 0; n < kDocuments; ++n)
    std::ofstream(docs_ / ("letter" + std::to_string(n) + ".txt")) << "Letter " << n << " about the harbour works.\n";

  const pid_t update = Start({"--folder", index_.string(), "UPDATE"});
  ASSERT_GT(update, 0);
  brev::testsupport::WaitUntil(
      [&] { return ReadFileBytes(dir_ / "started.err").find("Scanning: ") != std::string::npos; },
      std::chrono::seconds(60), std::chrono::milliseconds(5));
  kill(update, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(update, &status, 0), update);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(ReadFileBytes(dir_ / "started.err").find("Processing Interrupted"), std::string::npos)
      << ReadFileBytes(dir_ / "started.err");

  const Result completed = RunOnGeneral("UPDATE");
  ASSERT_EQ(completed.status, 0) << completed.out << completed.err;
  const Result listed = RunOnGeneral("LIST");
  EXPECT_NE(listed.out.find("Number of documents     " + std::to_string(kDocuments + 1)), std::string::npos)
      << listed.out.substr(listed.out.size() > 200 ? listed.out.size() - 200 : 0);
}

// An index whose last update never ended (its process killed mid-run) is
// marked incomplete in its header. Its rules say CONCURRENT, so the engine
// lets the scan open it as it lets a search: an UPDATE that finds nothing to
// do must still not call it up to date. It fails, naming the mark and the
// command that mends it, which does.
TEST_F(IndexCommand, AnUpdateOfAnIndexLeftMidUpdateSaysSoAndWhatToRun) {
  ASSERT_EQ(RunOnGeneral("CREATE").status, 0);
  const fs::path ixb = index_ / "TARQ.IXB";
  std::string header = ReadFileBytes(ixb);
  header.at(42) = 1;  // the updates-incomplete byte, as a killed update leaves it
  brev::testsupport::WriteFileBytes(ixb, header);

  for (const char* command : {"UPDATE", "ADD"}) {
    SCOPED_TRACE(command);
    const Result update = RunOnGeneral(command);
    EXPECT_EQ(update.status, 1) << update.out << update.err;
    EXPECT_EQ(update.out.find("Indexes are up to date"), std::string::npos) << update.out;
    EXPECT_NE(update.err.find("Index updates incomplete - index is corrupt"), std::string::npos) << update.err;
    EXPECT_NE(update.err.find("the index is marked incomplete"), std::string::npos) << update.err;
    EXPECT_NE(update.err.find(" --installation " + installation_.string() + " general REINDEX"), std::string::npos)
        << update.err;
    EXPECT_EQ(ReadFileBytes(ixb), header) << "the mark stays";
  }

  const Result mended = RunOnGeneral("REINDEX");
  ASSERT_EQ(mended.status, 0) << mended.out << mended.err;
  const Result update = RunOnGeneral("UPDATE");
  EXPECT_EQ(update.status, 0) << update.out << update.err;
  EXPECT_NE(update.out.find("Indexes are up to date"), std::string::npos) << update.out;
}

// An installation the victim laid out into a shared data folder, as the
// README makes it: its MISC a link to the shared folder's MISC, where the
// index of GENERAL lies, the group's to write. The colleague, in the group,
// may change what lies there; the outsider is in no group of theirs.
class VictimOfASharedFolder : public IndexCommand {
 protected:
  void SetUp() override {
    IndexCommand::SetUp();
    BREV_NEED_LOCAL_ACCOUNTS("the victim's, a colleague's and an outsider's accounts, made with useradd");
    ASSERT_TRUE(accounts_.made_group());
    fs::permissions(dir_.path(), fs::perms(0755));
    victim_ = accounts_.Add(dir_ / "victim");
    colleague_ = accounts_.Add(dir_ / "colleague");
    outsider_ = accounts_.Add(dir_ / "outsider", false);
    ASSERT_FALSE(victim_.empty());
    ASSERT_FALSE(colleague_.empty());
    ASSERT_FALSE(outsider_.empty());
    if (LocalAccounts::Run(victim_, "test -x '" BREVINDEX_PROGRAM "'") != 0)
      BREV_SKIP_MISSING("other accounts may not read the build folder of " BREVINDEX_PROGRAM);
    ASSERT_EQ(accounts_.MakeGroupFolder(shared_), 0);
    // The victim's installation as the layout makes it, and the index the
    // group shares (its files the group's, 0660).
    ASSERT_EQ(LocalAccounts::Run(victim_, "umask 007 && mkdir -p '" + installation_of_victim_.string() + "' '" +
                                              general_.string() + "' && printf '[DATABASE]\\nDbType=2\\n' > '" +
                                              (installation_of_victim_ / "BREVWIN.INI").string() + "' && ln -s '" +
                                              (shared_ / "MISC").string() + "' '" +
                                              (installation_of_victim_ / "MISC").string() + "' && cp '" +
                                              (index_ / "TARQ.CFG").string() + "' '" + (index_ / "TARQ.CWD").string() +
                                              "' '" + general_.string() + "' && chmod 660 '" +
                                              (general_ / "TARQ.CFG").string() + "' '" +
                                              (general_ / "TARQ.CWD").string() + "'"),
              0);
  }

  Result RunAsVictim(const std::string& command) const {
    Result result;
    result.status = LocalAccounts::Run(victim_, "'" BREVINDEX_PROGRAM "' --installation '" +
                                                    installation_of_victim_.string() + "' GENERAL " + command +
                                                    " > ~/out.txt 2> ~/err.txt");
    result.out = ReadFileBytes(dir_ / "victim" / "out.txt");
    result.err = ReadFileBytes(dir_ / "victim" / "err.txt");
    return result;
  }
  // The colleague writes (or with `append`, adds to) the file `name` of
  // the shared index folder.
  void ColleagueWrites(const std::string& name, const std::string& text, bool append = false) {
    const fs::path payload = dir_ / ("payload-" + std::to_string(payloads_++));
    std::ofstream(payload, std::ios::binary) << text;
    fs::permissions(payload, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::others_read);
    ASSERT_EQ(LocalAccounts::Run(colleague_, "cat '" + payload.string() + (append ? "' >> '" : "' > '") +
                                                 (general_ / name).string() + "'"),
              0);
  }
  // `account` writes `text` into the file `file`, wherever it lies.
  void WritesAs(const std::string& account, const fs::path& file, const std::string& text) {
    const fs::path payload = dir_ / ("payload-" + std::to_string(payloads_++));
    std::ofstream(payload, std::ios::binary) << text;
    fs::permissions(payload, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::others_read);
    ASSERT_EQ(LocalAccounts::Run(account, "cat '" + payload.string() + "' > '" + file.string() + "'"), 0) << file;
  }
  // The victim's run of the command over the index in `folder`.
  Result RunAsVictimOn(const fs::path& folder, const std::string& command) const {
    Result result;
    result.status = LocalAccounts::Run(victim_, "'" BREVINDEX_PROGRAM "' --installation '" +
                                                    installation_of_victim_.string() + "' --folder '" +
                                                    folder.string() + "' " + command + " > ~/out.txt 2> ~/err.txt");
    result.out = ReadFileBytes(dir_ / "victim" / "out.txt");
    result.err = ReadFileBytes(dir_ / "victim" / "err.txt");
    return result;
  }
  // A folder of the victim's own with the index's configuration in it (and
  // the test's rules), made with `mode`.
  fs::path VictimsIndexFolder(const std::string& name, const std::string& mode) {
    const fs::path folder = dir_ / "victim" / name;
    EXPECT_EQ(LocalAccounts::Run(victim_, "mkdir -m " + mode + " '" + folder.string() + "' && cp '" +
                                              (index_ / "TARQ.CFG").string() + "' '" + (index_ / "TARQ.CWD").string() +
                                              "' '" + folder.string() + "'"),
              0);
    return folder;
  }
  // An audit line's user and action as the audit file writes them.
  static std::string AuditedBy(const std::string& user, const std::string& action) {
    return "\"" + user + "\",\"" + action + "\"";
  }
  // The victim's own start-up file, which the next shell of theirs runs.
  fs::path Profile() const { return dir_ / "victim" / ".bashrc"; }
  std::string Refused(const std::string& keyword, const std::string& file) const {
    return "Refused " + keyword + " of " + (general_ / file).string() + ", a file others may write: ";
  }

  LocalAccounts accounts_;
  std::string victim_, colleague_, outsider_;
  int payloads_ = 0;
  const fs::path shared_ = dir_ / "shared", installation_of_victim_ = dir_ / "victim" / "brevwin";
  const fs::path general_ = shared_ / "MISC" / "TARQ" / "GENERAL";
};

// An installation laid out into a shared data folder reaches its indexes
// through its own link MISC to the shared folder's MISC, which any member of
// the group may swap for a link of their own: here to a folder of the
// colleague's whose rules name the victim's private folder. The victim's
// run reads the installation's link once, reaches the shared folder's MISC
// from the root folder without following a link, and stops there, naming
// it; nothing is made in the colleague's folder.
TEST_F(VictimOfASharedFolder, AMembersLinkInPlaceOfTheSharedEngineDatabasesStopsTheRun) {
  const fs::path stolen = dir_ / "colleague" / "steal";
  const Result own = RunAsVictim("CREATE");
  ASSERT_EQ(own.status, 0) << own.out << own.err;
  EXPECT_TRUE(fs::exists(general_ / "TARQ.IXA")) << "the shared index is reached through the installation's link";

  // The colleague's folder, which the victim may write, with rules for the
  // victim's private folder; the shared folder's MISC swapped for a link to it.
  ASSERT_EQ(LocalAccounts::Run(victim_, "mkdir -m 700 ~/private && echo 'A private diary.' > ~/private/diary.txt"), 0);
  ASSERT_EQ(LocalAccounts::Run(colleague_, "chmod 755 ~ && mkdir -p '" + (stolen / "TARQ" / "GENERAL").string() +
                                              "' && chmod -R 777 '" + stolen.string() + "' && cp '" +
                                              (index_ / "TARQ.CFG").string() + "' '" + (index_ / "TARQ.CWD").string() +
                                              "' '" + (stolen / "TARQ" / "GENERAL").string() + "' && printf '%s' '" +
                                              TextRule(dir_ / "victim" / "private") + "' >> '" +
                                              (stolen / "TARQ" / "GENERAL" / "TARQ.CFG").string() + "' && cd '" +
                                              shared_.string() + "' && mv MISC .MISC.kept && ln -s '" +
                                              stolen.string() + "' MISC"),
            0);
  const Result linked = RunAsVictim("CREATE");
  EXPECT_EQ(linked.status, 1) << linked.out << linked.err;
  EXPECT_NE(linked.err.find((shared_ / "MISC").string() + " is a link, which the index command does not follow"),
            std::string::npos)
      << linked.err;
  EXPECT_EQ(std::distance(fs::directory_iterator(stolen / "TARQ" / "GENERAL"), fs::directory_iterator()), 2)
      << "nothing made in the colleague's folder";
}

// The victim keeps an index of their own in a private folder. While the
// victim updates the shared index, the colleague exchanges the shared index
// folder with a link to that private index, over and over
// (renameat2 RENAME_EXCHANGE). A run works in the folder it opened from its
// first step to its last, whatever stands at the folder's name meanwhile:
// the private index is never changed, over several updates the exchanges meet.
TEST_F(VictimOfASharedFolder, AnIndexFolderExchangedForALinkDuringUpdatesNeverChangesTheVictimsPrivateIndex) {
  ASSERT_EQ(RunAsVictim("CREATE").status, 0);
  const fs::path own = VictimsIndexFolder("private", "700");
  const Result made = RunAsVictimOn(own, "CREATE");
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  const auto contents = [](const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
      files[entry.path().filename().string()] = ReadFileBytes(entry.path());
    return files;
  };
  const std::map<std::string, std::string> before = contents(own);
  const fs::path link = general_.parent_path() / "GENERAL.swap";
  ASSERT_EQ(LocalAccounts::Run(colleague_, "ln -s '" + own.string() + "' '" + link.string() + "'"), 0);

  const passwd* colleague = getpwnam(colleague_.c_str());
  ASSERT_NE(colleague, nullptr);
  const uid_t uid = colleague->pw_uid;
  const gid_t gid = colleague->pw_gid;
  const pid_t exchanger = fork();
  ASSERT_GE(exchanger, 0);
  if (exchanger == 0) {
    if (initgroups(colleague_.c_str(), gid) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(127);
    for (;;) renameat2(AT_FDCWD, general_.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
  }
  // Updates until four have ended well: a run that met the link at the
  // folder's name as it started is refused at the door, and counts for none.
  int ended_well = 0;
  std::string shown;
  for (int n = 0; n < 40 && ended_well < 4; ++n) {
    std::ofstream(docs_ / ("berth" + std::to_string(n) + ".txt")) << "Berth " << n << " is taken by the dredger.\n";
    const Result update = RunAsVictim("UPDATE");
    if (update.status == 0) ++ended_well;
    shown += update.out + update.err;
  }
  kill(exchanger, SIGKILL);
  waitpid(exchanger, nullptr, 0);
  if (fs::is_symlink(general_)) {
    ASSERT_EQ(renameat2(AT_FDCWD, general_.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE), 0);
  }

  EXPECT_EQ(ended_well, 4) << shown;
  EXPECT_TRUE(contents(own) == before) << "the private index was written through the exchanged folder\n" << shown;
  const Result listed = RunAsVictim("LIST");
  EXPECT_NE(listed.out.find("BERTH0.TXT"), std::string::npos) << listed.out;
}

// The colleague's settings in the shared index folder name the victim's
// start-up file, with a placeholder of the victim's environment, and a user
// id that is a shell command; then a folder of the outsider's whose settings
// do the same. The victim's next UPDATE refuses each, names it on a line,
// goes on, and writes nothing of the victim's; an audit file named as one
// name in the index folder is written there, the command in it as text.
TEST_F(VictimOfASharedFolder, AColleaguesSettingsNeverWriteOutsideTheIndexFolder) {
  ASSERT_EQ(LocalAccounts::Run(victim_, "printf '# the victim\\047s own\\n' > ~/.bashrc"), 0);
  const std::string profile = ReadFileBytes(Profile());
  ASSERT_EQ(RunAsVictim("CREATE").status, 0);
  ColleagueWrites("TARQ.SET", "AUDITON AUDITSTARTS\r\nAUDITFILE = \"{HOME}/.bashrc\"\r\n"
                              "AUDITUID = \"$(id>{HOME}/owned.txt)\"\r\n");
  const Result update = RunAsVictim("UPDATE");
  EXPECT_EQ(update.status, 0) << update.out << update.err;
  EXPECT_NE(update.out.find(Refused("AUDITFILE", "TARQ.SET") + "\"{HOME}/.bashrc\" is not one name in the file's own folder"),
            std::string::npos)
      << update.out;
  EXPECT_NE(update.out.find(Refused("{HOME}", "TARQ.SET") + "a placeholder is not filled from the runner's environment"),
            std::string::npos)
      << update.out;
  EXPECT_EQ(ReadFileBytes(Profile()), profile);

  ColleagueWrites("TARQ.SET", "AUDITON AUDITSTARTS\r\nAUDITFILE = AUDIT.LOG\r\nAUDITUID = \"$(id>{HOME}/owned.txt)\"\r\n");
  EXPECT_EQ(RunAsVictim("UPDATE").status, 0);
  EXPECT_NE(ReadFileBytes(general_ / "AUDIT.LOG").find("\"$(id>{HOME}/owned.txt)\",\"STOP\""), std::string::npos)
      << ReadFileBytes(general_ / "AUDIT.LOG");

  // PATHTODOCS would move where the settings are read to the outsider's
  // folder. (The scan's reader of TARQ.CFG takes PATHTODOCS for no keyword of
  // its own, so an UPDATE stops at it; LIST opens the index as every search
  // does.)
  ASSERT_EQ(LocalAccounts::Run(outsider_, "chmod 755 ~ && mkdir -m 755 ~/docs && printf 'AUDITON AUDITSTARTS "
                                          "AUDITFILE = \"{HOME}/.bashrc\"\\r\\n' > ~/docs/TARQ.SET"),
            0);
  ASSERT_EQ(LocalAccounts::Run(colleague_, "rm '" + (general_ / "TARQ.SET").string() + "'"), 0);
  ColleagueWrites("TARQ.CFG", "PATHTODOCS " + brev::paths::ToWindows((dir_ / "outsider" / "docs").string()) + "\r\n",
                  true);
  const Result moved = RunAsVictim("LIST");
  EXPECT_EQ(moved.status, 0) << moved.out << moved.err;
  EXPECT_NE(moved.out.find(Refused("PATHTODOCS", "TARQ.CFG")), std::string::npos) << moved.out;
  EXPECT_EQ(ReadFileBytes(Profile()), profile);
  EXPECT_FALSE(fs::exists(dir_ / "victim" / "owned.txt"));
}

// The colleague's swap record names a rename of a file of theirs, through
// ".." in the target's name, over the victim's start-up file. The victim's
// next UPDATE makes only the rebuild's own renames in the index folder:
// this one is refused and named, and the start-up file stays the victim's.
TEST_F(VictimOfASharedFolder, AColleaguesSwapRecordRenamesNothingOutsideTheIndexFolder) {
  ASSERT_EQ(LocalAccounts::Run(victim_, "printf '# the victim\\047s own\\n' > ~/.bashrc"), 0);
  const std::string profile = ReadFileBytes(Profile());
  ASSERT_EQ(RunAsVictim("CREATE").status, 0);
  std::string target = "TARQ.";
  for (int up = 0; up < 40; ++up) target += "\\..";
  target += "\\" + brev::paths::ToWindows(Profile().string()).substr(3);
  ColleagueWrites("TARQNEW.rc", "id > ~/owned.txt\n");
  ColleagueWrites("TARQ.SWP", "TARQNEW.rc " + target + "\r\n");
  const Result update = RunAsVictim("UPDATE");
  EXPECT_EQ(update.status, 0) << update.out << update.err;
  EXPECT_NE(update.out.find(Refused("a rename", "TARQ.SWP") + "\"TARQNEW.rc TARQ.\\..\\.."), std::string::npos)
      << update.out;
  EXPECT_EQ(ReadFileBytes(Profile()), profile);
  EXPECT_TRUE(fs::exists(general_ / "TARQNEW.rc"));
}

// The files below the index folder, whole, as one text.
std::string EveryFileBelow(const fs::path& folder) {
  std::string text;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (fs::is_regular_file(fs::symlink_status(entry.path()))) text += ReadFileBytes(entry.path());
  return text;
}

// The scan tells an archive member's format from its first bytes, and a
// compound file's from the whole member. The colleague adds a rule for the
// victim's private archive and puts a file of their own, with a second name
// in their home, where the member's bytes were once written for that. The
// victim's UPDATE, which takes in nothing of the private archive, writes
// nothing of its members into the index folder: the colleague's file keeps
// its bytes.
TEST_F(VictimOfASharedFolder, NothingOfAPrivateArchivesMembersIsWrittenInTheIndexFolder) {
  using brev::engine::testing::Make_Zip;
  const std::string tender = "Sealed tender of the victim: forty-one thousand for the east pier.";
  const std::string word_text = "Sealed offer of the victim: the crane at cost.\x0D";
  const brev::engine::testing::WordStreams word = brev::engine::testing::Make_Word(
      0xA5EC, {{word_text, false}}, static_cast<std::uint32_t>(word_text.size()), 418, 2, false);
  const fs::path payload = dir_ / "tenders.zip";
  std::ofstream(payload, std::ios::binary)
      << Make_Zip({{"tender.txt", tender + "\n", 8}, {"offer.dat", brev::engine::testing::Compound(word), 8}});
  fs::permissions(payload, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  ASSERT_EQ(LocalAccounts::Run(victim_, "mkdir -m 700 ~/private && cp '" + payload.string() +
                                            "' ~/private/tenders.zip && chmod 600 ~/private/tenders.zip"),
            0);
  fs::remove(payload);
  ASSERT_EQ(RunAsVictim("CREATE").status, 0);
  ColleagueWrites("TARQ.CFG", "FORMATS ASCII ZIP WINWORD\r\n" + Rule("AUTO", dir_ / "victim" / "private", "*.ZIP"),
                  true);
  ASSERT_EQ(LocalAccounts::Run(colleague_, "cd '" + general_.string() +
                                               "' && printf planted > 'TARQ.$5$' && chmod 660 'TARQ.$5$' && "
                                               "ln 'TARQ.$5$' ~/kept"),
            0);
  const Result update = RunAsVictim("UPDATE");
  EXPECT_EQ(update.status, 0) << update.out << update.err;
  EXPECT_EQ(ReadFileBytes(dir_ / "colleague" / "kept"), "planted");
  const std::string below = EveryFileBelow(general_);
  EXPECT_EQ(below.find(tender.substr(0, 30)), std::string::npos);
  EXPECT_EQ(below.find(word_text.substr(0, 30)), std::string::npos);
}

// AUTOINDEXBACKUP names a count of copies of the index's own files, kept in
// the index folder: obeyed from the colleague's TARQ.CFG. The colleague then
// puts links to the victim's private files at two of the names a backup
// copies; the victim's UPDATE refuses them, names them, and nothing of the
// files they lead to reaches the backups.
TEST_F(VictimOfASharedFolder, ABackupCopiesNothingALinkInTheIndexFolderLeadsTo) {
  const std::string ledger = "Private ledger of the victim: the pension scheme arrears.";
  ASSERT_EQ(LocalAccounts::Run(victim_, "mkdir -m 700 ~/private && printf '%s' '" + ledger +
                                            "' > ~/private/ledger.txt && chmod 600 ~/private/ledger.txt"),
            0);
  ASSERT_EQ(RunAsVictim("CREATE").status, 0);
  ColleagueWrites("TARQ.CFG", "AUTOINDEXBACKUP 2\r\n", true);
  // An UPDATE that takes something in keeps a backup.
  std::ofstream(docs_ / "quay.txt") << "The quay wall needs new fenders.\n";
  const Result first = RunAsVictim("UPDATE");
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  ASSERT_TRUE(fs::exists(general_ / "TARQIndexBackups" / "1" / "TARQ.IXA")) << "the count is obeyed";
  const fs::path ledger_file = dir_ / "victim" / "private" / "ledger.txt";
  ASSERT_EQ(ReadFileBytes(ledger_file), ledger);
  ASSERT_EQ(LocalAccounts::Run(colleague_, "cd '" + general_.string() + "' && rm -f TARQ.LOG TARQ.IXD && ln -s '" +
                                               ledger_file.string() + "' TARQ.LOG && ln -s '" +
                                               ledger_file.string() + "' TARQ.IXD"),
            0);
  std::ofstream(docs_ / "slipway.txt") << "The slipway is closed for repairs.\n";
  const Result linked = RunAsVictim("UPDATE");
  const std::string shown = linked.out + linked.err;
  EXPECT_NE(shown.find("possible security problem"), std::string::npos) << shown;
  EXPECT_NE(shown.find("TARQ.IXD"), std::string::npos) << shown;
  EXPECT_EQ(EveryFileBelow(general_ / "TARQIndexBackups").find(ledger), std::string::npos);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(general_ / "TARQ.LOG"))) << "the link stays to be seen";
}

// The victim keeps a private note (0600) in a folder the group shares. The
// colleague moves it to TARQ.LOG, one of the names a backup copies, and asks
// for a backup. The victim's UPDATE copies only the index's own files: it
// leaves the note out and says so, and no copy it makes is readable by more
// than its source.
TEST_F(VictimOfASharedFolder, ABackupLeavesOutAPrivateFileMovedToOneOfItsNames) {
  const std::string note = "Private note of the victim: the appraisal of the harbour master.";
  const fs::path drop = shared_ / "drop", moved = general_ / "TARQ.LOG";
  ASSERT_EQ(LocalAccounts::Run(victim_, "umask 007 && mkdir -p '" + drop.string() + "' && printf '%s' '" + note +
                                            "' > '" + (drop / "note.txt").string() + "' && chmod 600 '" +
                                            (drop / "note.txt").string() + "'"),
            0);
  ASSERT_EQ(RunAsVictim("CREATE").status, 0);
  ColleagueWrites("TARQ.CFG", "AUTOINDEXBACKUP 1\r\n", true);
  ASSERT_EQ(LocalAccounts::Run(colleague_, "mv -f '" + (drop / "note.txt").string() + "' '" + moved.string() + "'"), 0);
  std::ofstream(docs_ / "quay.txt") << "The quay wall needs new fenders.\n";
  const Result update = RunAsVictim("UPDATE");
  ASSERT_EQ(update.status, 0) << update.out << update.err;
  const fs::path backup = general_ / "TARQIndexBackups" / "1";
  ASSERT_TRUE(fs::exists(backup / "TARQ.IXA")) << "the index's own files are copied";

  const std::string shown = update.out + update.err;
  const std::size_t told = shown.find("left out");
  EXPECT_NE(told, std::string::npos) << shown;
  if (told != std::string::npos) {
    EXPECT_NE(shown.substr(told, shown.find('\n', told) - told).find("TARQ.LOG"), std::string::npos) << shown;
  }
  EXPECT_NE(ReadFileBytes(backup / "TARQ Auto Backup.Log").find("TARQ.LOG"), std::string::npos);
  EXPECT_FALSE(fs::exists(backup / "TARQ.LOG"));
  EXPECT_NE(LocalAccounts::Run(colleague_, "grep -rqs 'appraisal of the harbour' '" + backup.string() + "'"), 0)
      << "the colleague reads nothing of the note";
  for (const auto& entry : fs::directory_iterator(backup)) {
    const std::string name = entry.path().filename().string();
    struct stat copy {}, source {};
    if (name == "TARQ Auto Backup.Log" || stat(entry.path().c_str(), &copy) != 0) continue;
    ASSERT_EQ(stat((general_ / name).c_str(), &source), 0) << name;
    EXPECT_EQ(copy.st_mode & 0777 & ~source.st_mode, 0u) << name << " is wider than its source";
    if ((copy.st_mode & 0070) != 0) {
      EXPECT_EQ(copy.st_gid, source.st_gid) << name << " is another group's";
    }
  }
}

// The backups are reached by descriptor at every level. The colleague puts a
// pipe at TARQ.IXD, the fourth of the index's files a backup copies, and the
// test holds its writing end: a run that opens it as a file waits there
// (the OCR dictionary's read, then the backup's copy), a run that tells a
// pipe from a file passes it over. While the victim's UPDATE waits in the
// backup's copy, the colleague swaps TARQIndexBackups for a link to the
// victim's private backups. Nothing of the shared index lands there, in that
// run or the next, which refuses the link and names it.
TEST_F(VictimOfASharedFolder, ABackupFolderSwappedForALinkMidBackupTakesNothingOfTheVictims) {
  ASSERT_EQ(LocalAccounts::Run(victim_, "mkdir -m 700 ~/backups ~/backups/1 && printf own > ~/backups/1/TARQ.CFG"),
            0);
  const fs::path own_backups = dir_ / "victim" / "backups";
  ASSERT_EQ(RunAsVictim("CREATE").status, 0);
  ColleagueWrites("TARQ.CFG", "AUTOINDEXBACKUP 1\r\n", true);
  const fs::path pipe = general_ / "TARQ.IXD";
  ASSERT_EQ(LocalAccounts::Run(colleague_, "mkfifo -m 660 '" + pipe.string() + "'"), 0);
  // The pipe itself, to reach it once its name is gone.
  const int pipe_itself = open(pipe.c_str(), O_PATH | O_CLOEXEC);
  ASSERT_GE(pipe_itself, 0);
  const std::string reopened = "/proc/self/fd/" + std::to_string(pipe_itself);
  // The writing end, opened by a thread: its open waits for a reader.
  std::atomic<int> writer = -1;
  const auto open_writer = [&] {
    return std::thread([&] { writer = open(reopened.c_str(), O_WRONLY | O_CLOEXEC); });
  };
  // Closes the writing end (a reader waiting in its read reads the end);
  // a writer still waiting for a reader is let go by one of the test's own.
  const auto close_writer = [&](std::thread& opening) {
    const int reader = open(reopened.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    opening.join();
    if (reader >= 0) close(reader);
    if (writer >= 0) close(writer);
    writer = -1;
  };
  // Whether a process of the victim's holds the pipe open.
  const passwd* victim = getpwnam(victim_.c_str());
  ASSERT_NE(victim, nullptr);
  const uid_t victim_uid = victim->pw_uid;
  const auto holds_the_pipe = [&] {
    std::error_code ignored;
    for (const auto& process : fs::directory_iterator("/proc", ignored)) {
      struct stat owner {};
      if (stat(process.path().c_str(), &owner) != 0 || owner.st_uid != victim_uid) continue;
      for (const auto& fd : fs::directory_iterator(process.path() / "fd", ignored))
        if (fs::read_symlink(fd.path(), ignored).string().rfind(pipe.string(), 0) == 0) return true;
    }
    return false;
  };
  constexpr auto kLimit = std::chrono::seconds(120);
  std::ofstream(docs_ / "quay.txt") << "The quay wall needs new fenders.\n";
  std::atomic<bool> ended = false;
  Result during;
  std::thread run([&] {
    during = RunAsVictim("UPDATE");
    ended = true;
  });
  // The read before the backup, let go to its end.
  std::thread opening = open_writer();
  EXPECT_TRUE(brev::testsupport::WaitUntil([&] { return ended || holds_the_pipe(); }, kLimit));
  close_writer(opening);
  // The backup's copy: the run opens the pipe again, and waits in its read.
  EXPECT_TRUE(brev::testsupport::WaitUntil([&] { return ended || !holds_the_pipe(); }, kLimit));
  opening = open_writer();
  EXPECT_TRUE(brev::testsupport::WaitUntil([&] { return ended || holds_the_pipe(); }, kLimit));
  EXPECT_EQ(LocalAccounts::Run(colleague_, "cd '" + general_.string() + "' && rm -f TARQ.IXD && mv TARQIndexBackups "
                                               "TARQIndexBackups.kept && ln -s '" + own_backups.string() +
                                               "' TARQIndexBackups"),
            0);
  close_writer(opening);
  run.join();
  close(pipe_itself);
  std::ofstream(docs_ / "slipway.txt") << "The slipway is closed for repairs.\n";
  const Result after = RunAsVictim("UPDATE");
  const std::string shown = after.out + after.err;
  EXPECT_NE(shown.find("possible security problem"), std::string::npos) << shown;
  EXPECT_NE(shown.find("TARQIndexBackups"), std::string::npos) << shown;
  EXPECT_EQ(ReadFileBytes(own_backups / "1" / "TARQ.CFG"), "own") << during.out << during.err;
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(own_backups))
    names.push_back(fs::relative(entry.path(), own_backups).string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"1", "1/TARQ.CFG"}));
  EXPECT_EQ(fs::status(own_backups / "1").permissions() & fs::perms::all, fs::perms::owner_all);
}

// The victim's own settings file, in the victim's own index folder, is shared
// for editing through an access control list longer than one read of 64
// entries takes in: with the colleague by name, then with anyone. What the
// colleague, then the outsider, writes there is refused as from a file
// others may write, one line each, and the run goes on; the victim's
// start-up file stays as it was.
TEST_F(VictimOfASharedFolder, ASettingsFileALongAccessListLetsOthersWriteIsNeverObeyed) {
  BREV_SKIP_UNLESS_INSTALLED("setfacl");
  ASSERT_EQ(LocalAccounts::Run(victim_, "printf '# the victim\\047s own\\n' > ~/.bashrc && chmod 711 ~"), 0);
  const std::string profile = ReadFileBytes(Profile());
  const fs::path own = VictimsIndexFolder("own", "711"), settings = own / "TARQ.SET";
  ASSERT_EQ(RunAsVictimOn(own, "CREATE").status, 0);
  // Read-only entries for 69 users no account has.
  std::string entries;
  for (int user = 0; user < 69; ++user) entries += "u:" + std::to_string(400000 + user) + ":r,";
  const struct {
    const std::string* writer;
    std::string entry;
  } shared_with[] = {{&colleague_, "u:" + colleague_ + ":rw"}, {&outsider_, "o::rw"}};
  for (const auto& with : shared_with) {
    SCOPED_TRACE(with.entry);
    ASSERT_EQ(LocalAccounts::Run(victim_, "rm -f '" + settings.string() + "' && install -m 600 /dev/null '" +
                                              settings.string() + "' && setfacl -m '" + entries + with.entry + "' '" +
                                              settings.string() + "'"),
              0);
    WritesAs(*with.writer, settings,
             "AUDITON AUDITSTARTS\r\nAUDITFILE = \"{HOME}/.bashrc\"\r\nAUDITUID = \"$(id>{HOME}/owned.txt)\"\r\n");
    const Result update = RunAsVictimOn(own, "UPDATE");
    EXPECT_EQ(update.status, 0) << update.out << update.err;
    EXPECT_NE(update.out.find("Refused AUDITFILE of " + settings.string() + ", a file others may write: "),
              std::string::npos)
        << update.out;
    EXPECT_EQ(ReadFileBytes(Profile()), profile);
    EXPECT_FALSE(fs::exists(dir_ / "victim" / "owned.txt"));
  }
}

// A colleague puts a link to the victim's private file where the shared
// index's configuration lies, and settings that audit errors into a file of
// the index folder. The victim's UPDATE does not follow the link (one line
// names it) and so reads nothing of the file. The same file put there under
// a second name of its own (a hard link, where the kernel allows one; the
// administrator stands in for the colleague) is read as a file others may
// write: the audit file, which the colleague reads, quotes nothing of it.
TEST_F(VictimOfASharedFolder, NothingOfAPrivateFileAtTheConfigurationsNameReachesTheAuditFile) {
  ASSERT_EQ(RunAsVictim("CREATE").status, 0);
  const fs::path secret = dir_ / "victim" / "secret.txt";
  ASSERT_EQ(LocalAccounts::Run(victim_, "install -m 600 /dev/null ~/secret.txt && echo 'HUNTER2 opens the safe' > "
                                        "~/secret.txt && chmod 711 ~"),
            0);
  ColleagueWrites("TARQ.SET", "AUDITON AUDITERRORS\r\nAUDITFILE = AUDIT.LOG\r\n");
  ASSERT_EQ(LocalAccounts::Run(colleague_, "cd '" + general_.string() + "' && mv TARQ.CFG TARQ.CFG.kept && ln -s '" +
                                               secret.string() + "' TARQ.CFG"),
            0);
  const Result linked = RunAsVictim("UPDATE");
  EXPECT_NE(linked.out.find("Refused " + (general_ / "TARQ.CFG").string() +
                            ", a link in a folder others may write: it is not followed"),
            std::string::npos)
      << linked.out << linked.err;
  EXPECT_EQ((linked.out + linked.err).find("HUNTER2"), std::string::npos) << linked.out << linked.err;
  EXPECT_EQ(ReadFileBytes(general_ / "AUDIT.LOG").find("HUNTER2"), std::string::npos);

  ASSERT_EQ(LocalAccounts::Run(colleague_, "rm '" + (general_ / "TARQ.CFG").string() + "'"), 0);
  ASSERT_EQ(std::system(("ln '" + secret.string() + "' '" + (general_ / "TARQ.CFG").string() + "'").c_str()), 0);
  RunAsVictim("UPDATE");
  const std::string audit = ReadFileBytes(general_ / "AUDIT.LOG");
  EXPECT_EQ(audit.find("HUNTER2"), std::string::npos) << audit;
  EXPECT_NE(audit.find("Unrecognized keyword in TARQ.CFG (detail withheld)"), std::string::npos) << audit;
}

// The victim's own settings, in the installation's engine folder, reached
// through the victim's own link into a folder only the victim may write,
// are obeyed as written: the audit file they name outside the index folder
// gets the run's lines, each naming the victim's account. A refusal says
// why and lets the run go on: the victim's own file in the shared index
// folder is one others may replace, and a colleague's settings there,
// without a user id and with an audit file in that folder, name the account
// in every line too.
TEST_F(VictimOfASharedFolder, TheVictimsOwnSettingsAreObeyedThroughTheirLinkAndARefusalLetsTheRunGoOn) {
  const fs::path audit = dir_ / "victim" / "audit.log";
  ASSERT_EQ(LocalAccounts::Run(victim_, "mkdir -m 700 ~/settings '" + (installation_of_victim_ / "TARQ").string() +
                                            "' && printf 'AUDITON AUDITSTARTS\\r\\nAUDITFILE = \"%s\"\\r\\n' '" +
                                            brev::paths::ToWindows(audit.string()) +
                                            "' > ~/settings/TARQ.SET && ln -s ~/settings/TARQ.SET '" +
                                            (installation_of_victim_ / "TARQ" / "TARQ.SET").string() + "'"),
            0);
  const Result own = RunAsVictim("CREATE");
  EXPECT_EQ(own.status, 0) << own.out << own.err;
  EXPECT_EQ(own.out.find("Refused"), std::string::npos) << own.out;
  EXPECT_NE(ReadFileBytes(audit).find(AuditedBy(victim_, "START")), std::string::npos) << ReadFileBytes(audit);
  ASSERT_EQ(LocalAccounts::Run(victim_, "rm '" + (installation_of_victim_ / "TARQ" / "TARQ.SET").string() + "'"), 0);

  ASSERT_EQ(LocalAccounts::Run(victim_, "install -m 600 /dev/null '" + (general_ / "TARQ.SET").string() +
                                            "' && printf 'AUDITON AUDITSTARTS\\r\\nAUDITFILE = \"%s\"\\r\\n' '" +
                                            brev::paths::ToWindows(audit.string()) + "' > '" +
                                            (general_ / "TARQ.SET").string() + "'"),
            0);
  const Result refused = RunAsVictim("UPDATE");
  EXPECT_EQ(refused.status, 0) << refused.out << refused.err;
  EXPECT_NE(refused.out.find("Refused AUDITFILE of " + (general_ / "TARQ.SET").string() +
                             ", a file in a folder others may write: "),
            std::string::npos)
      << refused.out;

  ASSERT_EQ(LocalAccounts::Run(victim_, "rm '" + (general_ / "TARQ.SET").string() + "'"), 0);
  ColleagueWrites("TARQ.SET", "AUDITON AUDITSTARTS\r\nAUDITFILE = AUDIT.LOG\r\n");
  const Result shared = RunAsVictim("UPDATE");
  EXPECT_EQ(shared.status, 0) << shared.out << shared.err;
  const std::string lines = ReadFileBytes(general_ / "AUDIT.LOG");
  EXPECT_NE(lines.find(AuditedBy(victim_, "STOP")), std::string::npos) << lines;
  EXPECT_EQ(lines.find("{UID}"), std::string::npos) << lines;
}

// Who else may write a folder is one answer for the engine and the index
// command: a folder the group may write whose group holds the victim alone
// (a private group of one, as useradd makes it) is the victim's own. In such
// an index folder the engine obeys the victim's settings as written, and the
// index command takes the index for the victim's alone and reads the
// victim's private diary.
TEST_F(VictimOfASharedFolder, AFolderOfTheVictimsOwnGroupIsTheVictimsForEngineAndIndexCommandAlike) {
  const fs::path audit = dir_ / "victim" / "audit.log";
  const fs::path own = VictimsIndexFolder("own", "2770");
  ASSERT_EQ(LocalAccounts::Run(victim_, "mkdir -m 700 ~/private && install -m 600 /dev/null ~/private/diary.txt && "
                                        "echo 'A private diary about the pension scheme.' > ~/private/diary.txt && "
                                        "printf '%s' '" + TextRule(dir_ / "victim" / "private") + "' >> '" +
                                            (own / "TARQ.CFG").string() + "' && install -m 660 /dev/null '" +
                                            (own / "TARQ.SET").string() +
                                            "' && printf 'AUDITON AUDITSTARTS\\r\\nAUDITFILE = \"%s\"\\r\\n' '" +
                                            brev::paths::ToWindows(audit.string()) + "' > '" +
                                            (own / "TARQ.SET").string() + "'"),
            0);
  const Result created = RunAsVictimOn(own, "CREATE");
  EXPECT_EQ(created.status, 0) << created.out << created.err;
  EXPECT_EQ(created.out.find("Passed over"), std::string::npos) << created.out;
  EXPECT_EQ(created.out.find("Refused"), std::string::npos) << created.out;
  EXPECT_NE(RunAsVictimOn(own, "LIST").out.find("DIARY.TXT"), std::string::npos);
  EXPECT_NE(ReadFileBytes(audit).find(AuditedBy(victim_, "START")), std::string::npos) << ReadFileBytes(audit);
}

// An index shared with a group, as a shared data folder holds it: a member,
// who may change its configuration, names the private folder of the one who
// runs the next UPDATE. That run takes in only what every member could read
// anyway, drops what an earlier run took in before the index was shared and
// shows what it passed over and why; the index folder is never reached
// through a link.
TEST_F(IndexCommand, ARunOverASharedIndexTakesInOnlyWhatEveryMemberCouldRead) {
  using brev::testsupport::LocalAccounts;
  if (!LocalAccounts::Possible()) BREV_SKIP_MISSING("root's rights, to make the members' accounts with useradd");
  LocalAccounts accounts;
  ASSERT_TRUE(accounts.made_group());
  const std::string member = accounts.Add(dir_ / "member");
  ASSERT_FALSE(member.empty());
  const auto group_file = [&](const fs::path& file) {
    ASSERT_EQ(chown(file.c_str(), static_cast<uid_t>(-1), accounts.group_id()), 0);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write);
  };
  // The test's folder stands for /srv: anyone may pass through it.
  fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  const fs::path shared = dir_ / "shared", mine = dir_ / "mine";
  ASSERT_EQ(accounts.MakeGroupFolder(shared), 0);
  std::ofstream(shared / "minutes.txt") << "Minutes of the harbour board.\n";
  group_file(shared / "minutes.txt");
  std::ofstream(shared / "ledger.txt") << "The runner's own ledger, left in the shared folder.\n";
  fs::permissions(shared / "ledger.txt", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directories(mine);
  fs::permissions(mine, fs::perms::owner_all);
  std::ofstream(mine / "diary.txt") << "A private diary about the pension scheme.\n";
  fs::create_symlink(mine / "diary.txt", shared / "pointer.txt");
  std::ofstream(index_ / "TARQ.CFG", std::ios::app | std::ios::binary) << TextRule(shared);
  // The runner's own index takes in all four.
  const Result own = RunOnGeneral("CREATE");
  ASSERT_EQ(own.status, 0) << own.out << own.err;
  EXPECT_NE(RunOnGeneral("LIST").out.find("Number of documents        4"), std::string::npos);

  // Shared with the group, its configuration the group's to change: the
  // member adds the runner's private folder.
  ASSERT_EQ(accounts.MakeGroupFolder(index_), 0);
  group_file(index_ / "TARQ.CFG");
  ASSERT_EQ(LocalAccounts::Run(member, "printf '%s' '" + TextRule(mine) + "' >> '" + (index_ / "TARQ.CFG").string() +
                                           "'"),
            0);
  const Result updated = RunOnGeneral("UPDATE");
  ASSERT_EQ(updated.status, 0) << updated.out << updated.err;
  const std::string who = " (the index is shared with the group " + accounts.group() + ")";
  for (const std::string& passed_over :
       {"LEDGER.TXT: the file is not readable by the group " + accounts.group(),
        "DIARY.TXT: the folder " + mine.string() + " is closed to the group " + accounts.group(),
        "POINTER.TXT: the folder " + mine.string() + " is closed to the group " + accounts.group()})
    EXPECT_NE(updated.out.find(passed_over + who), std::string::npos) << passed_over << "\n" << updated.out;
  const Result listed = RunOnGeneral("LIST");
  EXPECT_NE(listed.out.find("PIER.TXT"), std::string::npos) << "anyone may read it\n" << listed.out;
  EXPECT_NE(listed.out.find("MINUTES.TXT"), std::string::npos) << "the group's\n" << listed.out;
  EXPECT_NE(listed.out.find("Number of documents        2"), std::string::npos) << listed.out;
  for (const char* kept_out : {"LEDGER", "DIARY", "POINTER"})
    EXPECT_EQ(listed.out.find(kept_out), std::string::npos) << kept_out << "\n" << listed.out;

  // The index folder swapped for a link to one elsewhere is refused.
  const fs::path elsewhere = dir_ / "elsewhere";
  fs::rename(index_, elsewhere);
  fs::create_directory_symlink(elsewhere, index_);
  const Result linked = RunOnGeneral("LIST");
  EXPECT_EQ(linked.status, 1);
  EXPECT_NE(linked.err.find(index_.string() + " is a link, which the index command does not follow"),
            std::string::npos)
      << linked.err;
}

// An index shared with a group as a shared data folder holds it, the runner
// (this process) one member, `member` another who acts between the scan and
// the read through the tests' hook of the command, and `outsider` no member.
class SharedIndex : public IndexCommand {
 protected:
  void SetUp() override {
    IndexCommand::SetUp();
    BREV_NEED_LOCAL_ACCOUNTS("the members' accounts, made with useradd");
    ASSERT_TRUE(accounts_.made_group());
    member_ = accounts_.Add(dir_ / "member");
    outsider_ = accounts_.Add(dir_ / "outsider", false);
    ASSERT_FALSE(member_.empty());
    ASSERT_FALSE(outsider_.empty());
    // The test's folder stands for /srv: anyone may pass through it.
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    ASSERT_EQ(accounts_.MakeGroupFolder(shared_), 0);
    fs::create_directories(mine_);
    fs::permissions(mine_, fs::perms::owner_all);
    std::ofstream(mine_ / "diary.txt") << "A private diary about the pension scheme.\n";
    std::ofstream(index_ / "TARQ.CFG", std::ios::app | std::ios::binary) << TextRule(shared_);
    ASSERT_EQ(accounts_.MakeGroupFolder(index_), 0);
    GroupFile(index_ / "TARQ.CFG");
  }
  void GroupFile(const fs::path& file) {
    ASSERT_EQ(chown(file.c_str(), static_cast<uid_t>(-1), accounts_.group_id()), 0);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write);
  }
  // Runs the command with the member's action, a shell command, between
  // its scan and its first read.
  Result RunWithMemberBetweenScanAndRead(const std::string& command, const std::string& action) const {
    const std::string as_member = "runuser -u " + member_ + " -- /bin/sh -c \"" + action + "\"";
    const brev::testsupport::ScopedEnv hook("BREVINDEX_BEFORE_FIRST_READ", as_member.c_str());
    return Run({"--folder", index_.string(), command}, BREVINDEX_HOOKED_PROGRAM);
  }
  std::string PassedOver(const std::string& name, const std::string& why) const {
    return name + ": " + why + " (the index is shared with the group " + accounts_.group() + ")";
  }
  std::string ClosedFolder(const fs::path& folder) const {
    return "the folder " + folder.string() + " is closed to the group " + accounts_.group();
  }
  // A dBASE table with one record whose memo holds the words, and its memo
  // file, both the group's to read.
  void GroupTable(const fs::path& table, const std::string& memo_words) {
    brev::engine::testing::DBaseMaker maker(0x83, {{"NAME", 'C', 8}, {"NOTES", 'M', 10}});
    maker.Record({"Ann", maker.Memo(memo_words)});
    fs::path memo = table;
    memo.replace_extension(".dbt");
    std::ofstream(table, std::ios::binary) << maker.Table();
    std::ofstream(memo, std::ios::binary) << maker.Memo_File();
    GroupFile(table);
    GroupFile(memo);
  }

  brev::testsupport::LocalAccounts accounts_;
  std::string member_, outsider_;
  fs::path shared_ = dir_ / "shared", mine_ = dir_ / "mine";
};

// The scan list is the run's own: a list a member put at its name in the
// shared index folder beforehand, and rewrote between the scan and the read
// to name the runner's private diary, is neither written nor read; the
// diary, which the member's rule named, stays out and is named.
TEST_F(SharedIndex, AListAMemberPutAtTheScanListsNameIsNeverUsed) {
  std::ofstream(shared_ / "minutes.txt") << "Minutes of the harbour board.\n";
  GroupFile(shared_ / "minutes.txt");
  std::ofstream(shared_ / "agenda.txt") << "Agenda of the harbour board.\n";
  GroupFile(shared_ / "agenda.txt");
  const fs::path list = index_ / "TARQ.$$$";
  ASSERT_EQ(LocalAccounts::Run(member_, "printf '%s' '" + TextRule(mine_) + "' >> '" + (index_ / "TARQ.CFG").string() +
                                            "' && : > '" + list.string() + "' && chmod 666 '" + list.string() + "'"),
            0);
  // The member's rewrite: every 288-byte record of the file at the list's
  // name made to name the diary.
  const std::string diary = brev::paths::ToWindows((mine_ / "diary.txt").string());
  const std::string rewrite =
      "python3 -c 'import sys; p, n = sys.argv[1], sys.argv[2].encode(); d = bytearray(open(p, \\\"rb\\\").read())\n"
      "for at in range(0, len(d) - 287, 288): d[at:at + 256] = bytes([len(n)]) + n + bytes(255 - len(n))\n"
      "open(p, \\\"wb\\\").write(d)' '" + list.string() + "' '" + diary + "'";
  const Result created = RunWithMemberBetweenScanAndRead("CREATE", rewrite);
  ASSERT_EQ(created.status, 0) << created.out << created.err;
  EXPECT_NE(created.out.find(PassedOver("DIARY.TXT", "the folder " + mine_.string() + " is closed to the group " +
                                                         accounts_.group())),
            std::string::npos)
      << created.out;
  ASSERT_TRUE(fs::exists(list)) << "the member's file at the list's name was removed";
  EXPECT_EQ(ReadFileBytes(list), "") << "the member's file at the list's name was written";
  const Result listed = RunOnGeneral("LIST");
  EXPECT_NE(listed.out.find("MINUTES.TXT"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("AGENDA.TXT"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.find("DIARY"), std::string::npos) << listed.out;
}

// A folder the scan looked at, swapped by a member for a link to the runner's
// private folder before the run reads the file in it: the run keeps the
// folders it checked open and reads through them, so it reads the file of
// the folder it checked, and the private file of the same name stays out.
TEST_F(SharedIndex, AFolderSwappedForALinkBetweenScanAndReadIsReadAsItWasChecked) {
  ASSERT_EQ(accounts_.MakeGroupFolder(shared_ / "board"), 0);
  std::ofstream(shared_ / "board" / "diary.txt") << "The board's public diary of meetings.\n";
  GroupFile(shared_ / "board" / "diary.txt");
  std::ofstream(index_ / "TARQ.CFG", std::ios::app | std::ios::binary) << TextRule(shared_ / "board");
  const std::string swap = "mv '" + (shared_ / "board").string() + "' '" + (shared_ / "board.kept").string() +
                           "' && ln -s '" + mine_.string() + "' '" + (shared_ / "board").string() + "'";
  const Result created = RunWithMemberBetweenScanAndRead("CREATE", swap);
  ASSERT_EQ(created.status, 0) << created.out << created.err;
  ASSERT_TRUE(fs::is_symlink(shared_ / "board")) << "the member's swap was made";
  EXPECT_EQ(created.out.find("Passed over"), std::string::npos) << created.out;
  const Result words = RunOnGeneral("FREQ");
  EXPECT_NE(words.out.find("MEETINGS"), std::string::npos) << words.out;
  EXPECT_EQ(words.out.find("PENSION"), std::string::npos) << words.out;
}

// With an access control list the group's bits of the mode are the list's
// mask: a file or folder counts by its entries. Shared with one named user
// (group::---, mask r) it is closed to the group; a list that gives the
// group read, as the file's group or by name, and every named user too,
// leaves it open.
TEST_F(SharedIndex, AnAccessControlListCountsByItsEntries) {
  BREV_SKIP_UNLESS_INSTALLED("setfacl");
  const auto acl = [](const std::string& entries, const fs::path& path) {
    return std::system(("setfacl -m '" + entries + "' '" + path.string() + "'").c_str());
  };
  std::ofstream(shared_ / "named.txt") << "Shared with one colleague only.\n";
  GroupFile(shared_ / "named.txt");
  ASSERT_EQ(acl("u:" + outsider_ + ":r,g::---,m::r", shared_ / "named.txt"), 0);
  std::ofstream(shared_ / "open.txt") << "Shared with the group and one colleague.\n";
  GroupFile(shared_ / "open.txt");
  ASSERT_EQ(acl("u:" + outsider_ + ":r,g::r,m::r", shared_ / "open.txt"), 0);
  // The file's own group shut out, the index's group named: members read it.
  std::ofstream(shared_ / "granted.txt") << "Shared with the group by name.\n";
  ASSERT_EQ(chown((shared_ / "granted.txt").c_str(), static_cast<uid_t>(-1), 0), 0);
  ASSERT_EQ(acl("g::---,g:" + accounts_.group() + ":r,m::r,o::---", shared_ / "granted.txt"), 0);
  EXPECT_EQ(LocalAccounts::Run(member_, "cat '" + (shared_ / "granted.txt").string() + "' > /dev/null"), 0);
  ASSERT_EQ(accounts_.MakeGroupFolder(shared_ / "closed"), 0);
  std::ofstream(shared_ / "closed" / "inner.txt") << "Inside a folder shared with one colleague.\n";
  GroupFile(shared_ / "closed" / "inner.txt");
  ASSERT_EQ(acl("u:" + outsider_ + ":rx,g::---,m::rx", shared_ / "closed"), 0);
  std::ofstream(index_ / "TARQ.CFG", std::ios::app | std::ios::binary) << TextRule(shared_ / "closed");

  const Result created = RunOnGeneral("CREATE");
  ASSERT_EQ(created.status, 0) << created.out << created.err;
  EXPECT_NE(created.out.find(PassedOver("NAMED.TXT", "the file is not readable by the group " + accounts_.group())),
            std::string::npos)
      << created.out;
  EXPECT_NE(created.out.find(PassedOver("INNER.TXT", "the folder " + (shared_ / "closed").string() +
                                                         " is closed to the group " + accounts_.group())),
            std::string::npos)
      << created.out;
  const Result listed = RunOnGeneral("LIST");
  EXPECT_NE(listed.out.find("OPEN.TXT"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("GRANTED.TXT"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.find("NAMED.TXT"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.find("INNER.TXT"), std::string::npos) << listed.out;
}

// A dBASE table every member may read is a table of documents, each record
// read from the table and its memo file: its records are indexed.
TEST_F(SharedIndex, TheRecordsOfATableEveryMemberCanReadAreIndexed) {
  GroupTable(shared_ / "staff.dbf", "Dredging of the harbour basin.");
  std::ofstream(index_ / "TARQ.CFG", std::ios::app | std::ios::binary) << Rule("DBASEIII", shared_, "*.DBF");
  const Result created = RunOnGeneral("CREATE");
  ASSERT_EQ(created.status, 0) << created.out << created.err;
  EXPECT_EQ(created.out.find("Passed over"), std::string::npos) << created.out;
  EXPECT_NE(RunOnGeneral("LIST").out.find("STAFF.DBF 000001 NOTES"), std::string::npos);
  EXPECT_NE(RunOnGeneral("FREQ").out.find("DREDGING"), std::string::npos);
}

// A memo file is opened by a name made from its table's: a member's link
// there to the runner's private file is checked as the table is, and the
// record it would be read with stays out, named.
TEST_F(SharedIndex, AMemoFileLinkedToAPrivateFileKeepsItsRecordOut) {
  GroupTable(shared_ / "ledger.dbf", "Pay rises of the harbour board.");
  brev::engine::testing::DBaseMaker private_memo(0x83, {{"NAME", 'C', 8}, {"NOTES", 'M', 10}});
  private_memo.Memo("The runner's pension scheme, kept private.");
  std::ofstream(mine_ / "private.dbt", std::ios::binary) << private_memo.Memo_File();
  fs::permissions(mine_ / "private.dbt", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(LocalAccounts::Run(member_, "cd '" + shared_.string() + "' && rm ledger.dbt && ln -s '" +
                                            (mine_ / "private.dbt").string() + "' ledger.dbt"),
            0);
  std::ofstream(index_ / "TARQ.CFG", std::ios::app | std::ios::binary) << Rule("DBASEIII", shared_, "*.DBF");
  const Result created = RunOnGeneral("CREATE");
  ASSERT_EQ(created.status, 0) << created.out << created.err;
  EXPECT_NE(created.out.find(PassedOver("LEDGER.DBF 000001 NOTES ",
                                        "it is read with " + (shared_ / "ledger.dbt").string() + ", and " +
                                            ClosedFolder(mine_))),
            std::string::npos)
      << created.out;
  EXPECT_EQ(RunOnGeneral("LIST").out.find("LEDGER"), std::string::npos);
  EXPECT_EQ(RunOnGeneral("FREQ").out.find("PENSION"), std::string::npos);
}

// A member of an archive is read from the archive the check names, taking
// the name apart as the archive's reader does: an archive whose name holds
// " (" (beside a readable file named as its first part) swapped by a member
// for a link to the runner's private archive between the scan and the read
// is passed over, named, and nothing of the private archive is indexed.
TEST_F(SharedIndex, AnArchiveSwappedForALinkAfterTheScanIsPassedOver) {
  using brev::engine::testing::Make_Zip;
  std::ofstream(shared_ / "minutes (2).zip", std::ios::binary)
      << Make_Zip({{"agenda.txt", "Agenda of the harbour board.\n", 0}});
  GroupFile(shared_ / "minutes (2).zip");
  std::ofstream(shared_ / "minutes") << "Minutes without an extension.\n";
  GroupFile(shared_ / "minutes");
  std::ofstream(mine_ / "private.zip", std::ios::binary)
      << Make_Zip({{"agenda.txt", "The runner's pension scheme.\n", 0}});
  std::ofstream(index_ / "TARQ.CFG", std::ios::app | std::ios::binary)
      << "FORMATS ASCII ZIP\r\n" << Rule("ASCII", shared_, "*.ZIP");
  const std::string swap = "cd '" + shared_.string() + "' && mv 'minutes (2).zip' minutes.kept && ln -s '" +
                           (mine_ / "private.zip").string() + "' 'minutes (2).zip'";
  const Result created = RunWithMemberBetweenScanAndRead("CREATE", swap);
  ASSERT_EQ(created.status, 0) << created.out << created.err;
  ASSERT_TRUE(fs::is_symlink(shared_ / "minutes (2).zip")) << "the member's swap was made";
  EXPECT_NE(created.out.find(PassedOver("MINUTES (2).ZIP (AGENDA.TXT)", ClosedFolder(mine_))), std::string::npos)
      << created.out;
  EXPECT_EQ(RunOnGeneral("FREQ").out.find("PENSION"), std::string::npos);
}

// Messages with attachments (a ZIP among them), tables with memos and
// archives, in folders named as users name them under the default data
// folder's dotted root (~/.local/share/brevwin): "my data", an archive's
// name with a year, a saved message's with a number. A shared index finds
// what the runner's private index finds, attachments and members included:
// each is checked as read from the file that holds it, never from the work
// file the run made of it.
TEST_F(SharedIndex, MessagesTablesAndArchivesAreFoundAsInAPrivateIndex) {
  const fs::path data = shared_ / ".local/share/brevwin";
  for (const char* folder : {"my data", "OLD.ZIP (2020)", "SAVED.EML (1)"})
    ASSERT_EQ(accounts_.MakeGroupFolder(data / folder), 0);
  GroupTable(data / "my data" / "staff.dbf", "Dredging of the harbour basin.");
  std::ofstream(data / "OLD.ZIP (2020)" / "pack.zip", std::ios::binary)
      << brev::engine::testing::Make_Zip({{"note (1).txt", "Herons nest on the breakwater.\n", 0}});
  GroupFile(data / "OLD.ZIP (2020)" / "pack.zip");
  for (const char* message : {"m0.eml", "m1.eml"}) {
    std::ofstream(data / "SAVED.EML (1)" / message, std::ios::binary) << brev::engine::testing::With_Attachments();
    GroupFile(data / "SAVED.EML (1)" / message);
  }
  const auto rule = [&](const std::string& keyword, const std::string& folder, const std::string& pattern) {
    return keyword + " \"" + brev::paths::ToWindows((data / folder).string()).substr(3) + "\\" + pattern + "\"\r\n";
  };
  const std::string rules = "FORMATS ASCII ZIP EML DBASEIII\r\n" + rule("DBASEIII", "my data", "*.DBF") +
                            rule("AUTO", "OLD.ZIP (2020)", "*.ZIP") + rule("EML", "SAVED.EML (1)", "*.EML");
  std::ofstream(index_ / "TARQ.CFG", std::ios::app | std::ios::binary) << rules;
  // The runner's own index of the same rules, in a folder of its own.
  const fs::path own = dir_ / "own";
  fs::create_directories(own);
  fs::permissions(own, fs::perms::owner_all);
  fs::copy_file(index_ / "TARQ.CFG", own / "TARQ.CFG");
  fs::copy_file(index_ / "TARQ.CWD", own / "TARQ.CWD");

  const Result shared = RunOnGeneral("CREATE");
  ASSERT_EQ(shared.status, 0) << shared.out << shared.err;
  EXPECT_EQ(shared.out.find("Passed over"), std::string::npos) << shared.out;
  const Result mine = Run({"--folder", own.string(), "CREATE"});
  ASSERT_EQ(mine.status, 0) << mine.out << mine.err;

  // The documents each index lists, in order.
  const auto documents = [](const std::string& listing) {
    std::vector<std::string> names;
    const std::regex document("BREVWIN\\\\[^\t\n]*");
    for (auto it = std::sregex_iterator(listing.begin(), listing.end(), document); it != std::sregex_iterator(); ++it)
      names.push_back(it->str());
    return names;
  };
  const std::vector<std::string> listed = documents(RunOnGeneral("LIST").out);
  EXPECT_EQ(listed, documents(Run({"--folder", own.string(), "LIST"}).out));
  const std::string joined = [&] {
    std::string all;
    for (const std::string& name : listed) all += name + "\n";
    return all;
  }();
  for (const char* expected :
       {"BREVWIN\\MY DATA\\STAFF.DBF 000001 NOTES", "BREVWIN\\OLD.ZIP (2020)\\PACK.ZIP (NOTE (1).TXT)",
        "BREVWIN\\SAVED.EML (1)\\M0.EML\n", "BREVWIN\\SAVED.EML (1)\\M0.EML (plan.txt)",
        "BREVWIN\\SAVED.EML (1)\\M1.EML (pack.zip(A.TXT))"})
    EXPECT_NE(joined.find(expected), std::string::npos) << expected << "\n" << joined;
  const std::string words = RunOnGeneral("FREQ").out;
  for (const char* word : {"DREDGING", "HERONS", "ITSELF", "ZEBRA"})
    EXPECT_NE(words.find(word), std::string::npos) << word << "\n" << words;
}

// The kernel gives whoever is in a file's group the group's bits, never the
// others': a file the others may read but its own group may not is closed
// to the members and stays out.
TEST_F(SharedIndex, AFileWhoseGroupBitsShutOutItsGroupIsPassedOver) {
  std::ofstream(shared_ / "notice.txt") << "A notice kept from the harbour board.\n";
  GroupFile(shared_ / "notice.txt");
  fs::permissions(shared_ / "notice.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  EXPECT_EQ(LocalAccounts::Reads(member_, (shared_ / "notice.txt").string()), false)
      << "a member reads it after all, or does not reach it";
  const Result created = RunOnGeneral("CREATE");
  ASSERT_EQ(created.status, 0) << created.out << created.err;
  EXPECT_NE(created.out.find(PassedOver("NOTICE.TXT", "the file is not readable by the group " + accounts_.group())),
            std::string::npos)
      << created.out;
  EXPECT_EQ(RunOnGeneral("LIST").out.find("NOTICE.TXT"), std::string::npos);
}

// On a shared index the run reads the file it checked through a descriptor
// of its own, which an outside converter cannot open: the converter gets a
// private copy of that file, and the document is read through its HTML (as
// HTML Raw, whose words include the converter's style names).
TEST_F(SharedIndex, ADocumentConvertedToHtmlIsReadThroughACopyOfTheCheckedFile) {
  BREV_SKIP_UNLESS_INSTALLED("soffice");
  std::ofstream(shared_ / "letter.rtf") << "{\\rtf1 A letter about dredging the harbour basin.}";
  GroupFile(shared_ / "letter.rtf");
  std::ofstream(index_ / "TARQ.CFG", std::ios::app | std::ios::binary) << Rule("RTF", shared_, "*.RTF", " HTML");
  const Result created = RunOnGeneral("CREATE");
  ASSERT_EQ(created.status, 0) << created.out << created.err;
  EXPECT_EQ(created.out.find("Passed over"), std::string::npos) << created.out;
  EXPECT_TRUE(std::regex_search(created.out, std::regex("HTML Raw +\t[^\n]*LETTER\\.RTF\t +[0-9]+ words")))
      << created.out;
  const Result words = RunOnGeneral("FREQ");
  EXPECT_NE(words.out.find("\tDREDGING\t"), std::string::npos) << words.out;
  EXPECT_NE(words.out.find("\tMARGIN\t"), std::string::npos) << "not read through its HTML\n" << words.out;
}

// Every file of the engine's inventory (HACKING.md, "Files the engine takes
// instructions from") that a member may write in a shared index folder, with
// each keyword that names a file, folder, command or rename pointed at a
// folder only root may enter. Root's UPDATE refuses every one on a line that
// names the file and the keyword, changes nothing there, and indexes as
// before.
TEST_F(SharedIndex, EveryKeywordAMemberWroteNamingAPlaceOutsideTheIndexFolderIsRefused) {
  const fs::path secret = dir_ / "root-only";
  fs::create_directories(secret);
  fs::permissions(secret, fs::perms::owner_all);
  std::ofstream(secret / "SUDOERS") << "root ALL=(ALL) ALL\n";
  const std::string folder = brev::paths::ToWindows(secret.string());
  const std::string file = brev::paths::ToWindows((secret / "SUDOERS").string());
  std::string rename = "TARQNEW.rc TARQ.";
  for (int up = 0; up < 40; ++up) rename += "\\..";
  rename += "\\" + file.substr(3);
  ASSERT_EQ(RunOnGeneral("CREATE").status, 0);

  // Rows the opening of the index reads (every command opens it) and rows the
  // UPDATE's scan reads. PATHTODOCS and INCLUDE stop the scan's reader of
  // TARQ.CFG, which knows neither: those two are shown by LIST.
  struct Row {
    const char* file;
    std::string line, keyword;
    const char* command = "UPDATE";
  };
  const Row rows[] = {
      {"TARQ.SET", "AUDITON AUDITSTARTS AUDITFILE = \"" + file + "\"", "AUDITFILE"},
      {"TARQ.SET", "AUDITUID = \"{HOME}\"", "{HOME}"},
      {"TARQ.SET", "SWAP = \"" + folder + "\"", "SWAP"},
      {"TARQ.SET", "SYN = \"" + file + "\"", "SYN"},
      {"TARQ.SET", "CAT = \"" + file + "\"", "CAT"},
      {"TARQ.SET", "SCT = \"" + file + "\"", "SCT"},
      {"TARQ.SET", "LIB = \"" + file + "\"", "LIB"},
      {"TARQ.SET", "DDA = \"" + file + "\"", "DDA"},
      {"TARQ.SET", "DB = \"" + folder + "\"", "DB"},
      {"TARQ.SET", "ANNOTATIONDRIVE = \"" + folder + "\"", "ANNOTATIONDRIVE"},
      {"TARQ.SET", "DIRCONSTRAINT = \"" + folder + "\"", "DIRCONSTRAINT"},
      {"TARQ.CFG", "ANNOTATIONDRIVE " + folder, "ANNOTATIONDRIVE"},
      {"TARQ.CFG", "FRONTPAGE " + file, "FRONTPAGE"},
      {"TARQ.NET", "C:\\LETTERS\t" + folder, "C:\\LETTERS"},
      {"TARQ.SWP", rename, "a rename"},
      {"TARQ.SQL", "SOURCE LETTERS\r\nLIST DELETE FROM letters", "SOURCE"},
      {"TARQ.DMS", "ROOT " + folder, "ROOT"},
      {"TARQ.MAL", "STORE MAIL = " + folder, "STORE"},
      {"TARQ.NOT", "[NotesRule0]\r\nNSFfilescount=1\r\nNSFfile0=" + file, "NSFfile"},
      {"TARQ.ACT", "[" + file + "]\r\nUID=root", "database"},
      {"TARQ.CFG", "PATHTODOCS " + folder, "PATHTODOCS", "LIST"},
      {"TARQ.CFG", "INCLUDE " + folder, "INCLUDE", "LIST"},
  };
  for (const char* command : {"UPDATE", "LIST"}) {
    SCOPED_TRACE(command);
    std::map<std::string, std::string> files;
    for (const Row& row : rows)
      if (std::string(row.command) == command) files[row.file] += row.line + "\r\n";
    if (std::string(command) == "UPDATE") files["TARQNEW.rc"] = "root ALL=(ALL) NOPASSWD: ALL\n";
    for (const auto& [name, text] : files) {
      const fs::path payload = dir_ / ("payload-" + name);
      std::ofstream(payload, std::ios::binary | std::ios::trunc) << text;
      fs::permissions(payload, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
      // The member adds to the index's configuration and writes the others.
      ASSERT_EQ(LocalAccounts::Run(member_, "cat '" + payload.string() + (name == "TARQ.CFG" ? "' >> '" : "' > '") +
                                                (index_ / name).string() + "'"),
                0)
          << name;
    }
    const Result run = RunOnGeneral(command);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    for (const Row& row : rows) {
      if (std::string(row.command) != command) continue;
      SCOPED_TRACE(row.line);
      EXPECT_NE(run.out.find("Refused " + row.keyword + " of " + (index_ / row.file).string() +
                             ", a file others may write: "),
                std::string::npos)
          << run.out;
    }
  }
  EXPECT_EQ(ReadFileBytes(secret / "SUDOERS"), "root ALL=(ALL) ALL\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(secret), fs::directory_iterator()), 1) << "nothing made there";
  EXPECT_NE(RunOnGeneral("LIST").out.find("PIER.TXT"), std::string::npos) << "the run went on";
}

// A document's name may hold any byte: line feeds and terminal escapes in it
// are shown escaped wherever the command names it, so they neither forge a
// line of its output nor drive the terminal.
TEST_F(IndexCommand, ControlCharactersInADocumentsNameAreShownEscaped) {
  const std::string forged = "x\nNumber of documents      999\x1b]0;owned\x07\r.txt";
  std::ofstream(docs_ / forged) << "A file with a forged name.\n";
  for (const char* command : {"CREATE", "LIST"}) {
    SCOPED_TRACE(command);
    const Result result = RunOnGeneral(command);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    for (const char control : {'\x1b', '\x07', '\r'})
      EXPECT_EQ(result.out.find(control), std::string::npos) << static_cast<int>(control) << "\n" << result.out;
    EXPECT_EQ(result.out.find("\nNumber of documents      999"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("X\\x0ANUMBER OF DOCUMENTS      999\\x1B]0;OWNED\\x07\\x0D.TXT"), std::string::npos)
        << result.out;
  }
}

}  // namespace
