// The index command over an index of the runner's own against the same over
// an index shared with a group, which checks every document it meets against
// what the group may read (indexcommand/include/indexcommand/shared_index_checks.h).
// Four kinds of work, each on the same documents for both indexes and with
// the same answer, which is checked:
//
//   - an UPDATE that finds nothing changed: 5,000 text files in 10 folders
//     ("Indexes are up to date");
//   - a first index (CREATE) of dBASE tables whose every record has a memo;
//   - a first index of ZIP archives of text members;
//   - a first index of mail messages, each with a text and a ZIP attachment;
//
// the last three read many documents from one file (a record with its memo
// file, a member, an attachment), and the same number of documents is in
// both indexes.
//
// Each run is the installed program, brevindex, in a process of its own: the
// first run (cold: the engine starts afresh, and for an UPDATE its index is
// read for the first time since it was written) and the median of 3 runs
// after it (warm: the file cache holds the index and the documents). Time is
// wall-clock and varies on a loaded machine; with valgrind installed one more
// run of each goes under callgrind, whose instruction counts repeat from run
// to run, and with strace one more counts the system calls. Every run starts
// from the same state: its index folder and the documents' folders have been
// still for a moment, as a user's are, since a name looked up without case in
// a folder changed a moment ago costs the folder read again. Goal: shared at
// most 1.3 times private in instructions and in system calls, for each kind
// (by warm time where neither is counted).
//
//   index_command_bench [work folder]   (INDEX_COMMAND_BENCH_DOCS: text files)
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dbase_maker.h"
#include "mail_maker.h"
#include "paths/paths.h"
#include "testsupport/wait.h"
#include "zip_maker.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTextFolders = 10;
constexpr int kWarmRuns = 3;
constexpr double kGoal = 1.3;

const char* const kWords[] = {"harbour", "pier",   "quay",  "tender", "berth",  "granite", "winter", "storm",
                              "board",   "ledger", "crane", "tide",   "pontoon", "cargo",  "survey", "dredge"};

// A line of `count` words, varied by `seed`.
std::string Words(int seed, int count) {
  std::string text;
  for (int w = 0; w < count; ++w) text += std::string(kWords[(seed * 7 + w * 3) % 16]) + (w % 10 == 9 ? ".\n" : " ");
  return text;
}

struct Run {
  int status = -1;
  std::string out;
  double seconds = 0;
};

// brevindex with these arguments, its standard output kept; `prefix` runs it
// under another program (valgrind, strace).
Run RunCommand(const std::vector<std::string>& prefix, const std::vector<std::string>& arguments,
               const fs::path& out_file) {
  std::vector<std::string> words = prefix;
  words.push_back(BREVINDEX_PROGRAM);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::fflush(nullptr);  // the child's reopened streams would write what is buffered again
  const auto started = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (!std::freopen(out_file.c_str(), "w", stdout) || !std::freopen("/dev/null", "w", stderr)) _exit(127);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(out_file);
  run.out.assign(std::istreambuf_iterator<char>(in), {});
  return run;
}

// Waits until nothing has changed in `folder` for a moment.
void Settle(const fs::path& folder) {
  const auto still = [&] {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return true;
    const auto stamp = [](const timespec& t) {
      return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    };
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return now - std::max(stamp(st.st_mtim), stamp(st.st_ctim)) > std::chrono::milliseconds(150);
  };
  if (!brev::testsupport::WaitUntil(still, std::chrono::seconds(5)))
    std::cerr << folder.string() << ": still changing\n";
}

bool Installed(const char* program) {
  return std::system((std::string(program) + " --version >/dev/null 2>&1").c_str()) == 0;
}

// One kind of work: its documents' rules, and the command measured.
struct Work {
  std::string name;
  std::string rules;    // the TARQ.CFG lines after VERSION and UNDER
  bool update = false;  // an UPDATE after a CREATE, else a first CREATE
};

// An index folder over the work's documents; `shared`: the group may write
// it (as a shared data folder's are), so that a run checks what it reads.
fs::path MakeIndex(const fs::path& folder, const Work& work, bool shared) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::permissions(folder, shared ? fs::perms::owner_all | fs::perms::group_all | fs::perms::set_gid
                                 : fs::perms::owner_all);
  // A group that holds the runner alone would leave the index the runner's
  // own: the shared one's group is one with other accounts in it, or none.
  if (shared) {
    const group* others = ::getgrnam("nogroup");
    if (others == nullptr) others = ::getgrnam("users");
    if (others == nullptr || ::chown(folder.c_str(), static_cast<uid_t>(-1), others->gr_gid) != 0)
      std::cerr << folder.string() << ": cannot be given a group of others\n";
  }
  std::ofstream(folder / "TARQ.CFG", std::ios::binary)
      << "VERSION 6\r\nCONCURRENT\r\nUNDER " << brev::paths::ToWindows(folder.string()).substr(0, 2) << "\r\n"
      << work.rules;
  std::ofstream(folder / "TARQ.CWD", std::ios::binary) << "a the of\r\n";
  Settle(folder);
  return folder;
}

// The rule that reads the files of a folder the pattern names, in a format.
std::string Rule(const std::string& keyword, const fs::path& folder, const std::string& pattern) {
  return keyword + " " + brev::paths::ToWindows(folder.string()).substr(3) + "\\" + pattern + "\r\n";
}

// The number a counter's "total" line gives: callgrind's instructions, or the
// calls column of strace's summary.
std::optional<unsigned long long> Counted(const std::vector<std::string>& prefix, const fs::path& counts,
                                          const std::vector<std::string>& arguments, const fs::path& out,
                                          bool strace) {
  if (RunCommand(prefix, arguments, out).status != 0) return std::nullopt;
  std::ifstream in(counts);
  for (std::string line; std::getline(in, line);) {
    if (!strace && (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0))
      return std::stoull(line.substr(line.find(':') + 1));
    std::istringstream fields(line);
    std::vector<std::string> words{std::istream_iterator<std::string>(fields), {}};
    if (strace && words.size() >= 5 && words.back() == "total") return std::stoull(words[3]);
  }
  return std::nullopt;
}

struct Figures {
  double cold = 0, warm = 0;
  std::optional<unsigned long long> instructions, calls;
  std::string answer;
};

// The answer both indexes must give: that an UPDATE found nothing to do, or
// how many documents a CREATE took in.
std::optional<std::string> Answer(const Work& work, const fs::path& index, const Run& run, const fs::path& out) {
  if (run.status != 0) return std::nullopt;
  if (work.update) {
    if (run.out.find("Indexes are up to date") == std::string::npos) return std::nullopt;
    return "up to date";
  }
  const Run listed = RunCommand({}, {"--folder", index.string(), "LIST"}, out);
  std::smatch found;
  if (!std::regex_search(listed.out, found, std::regex("Number of documents +([0-9]+)")) || found[1] == "0")
    return std::nullopt;
  return found[1].str() + " documents";
}

std::optional<Figures> Measure(const fs::path& root, const Work& work, bool shared) {
  const std::string name = work.name + (shared ? "-shared" : "-private");
  const fs::path out = root / (name + ".out");
  // The index a run works on: for an UPDATE one index, made and filled once;
  // for a CREATE a fresh one each time.
  fs::path index;
  int made = 0;
  const auto fresh_index = [&] { index = MakeIndex(root / (name + "-" + std::to_string(made++)), work, shared); };
  if (work.update) {
    fresh_index();
    if (RunCommand({}, {"--folder", index.string(), "CREATE"}, out).status != 0) return std::nullopt;
  }
  const std::string command = work.update ? "UPDATE" : "CREATE";
  Figures figures;
  std::vector<double> warm;
  for (int i = 0; i <= kWarmRuns; ++i) {
    if (!work.update) fresh_index();
    const Run run = RunCommand({}, {"--folder", index.string(), command}, out);
    const std::optional<std::string> answer = Answer(work, index, run, out);
    if (!answer || (i > 0 && *answer != figures.answer)) {
      std::cerr << name << ": " << command << " gave no answer or another (status " << run.status << ")\n"
                << run.out.substr(0, 2000) << "\n";
      return std::nullopt;
    }
    figures.answer = *answer;
    if (i == 0)
      figures.cold = run.seconds;
    else
      warm.push_back(run.seconds);
  }
  std::sort(warm.begin(), warm.end());
  figures.warm = warm[warm.size() / 2];
  if (Installed("valgrind")) {
    if (!work.update) fresh_index();
    const fs::path counts = root / (name + ".callgrind");
    figures.instructions = Counted({"valgrind", "--tool=callgrind", "--callgrind-out-file=" + counts.string()},
                                   counts, {"--folder", index.string(), command}, out, false);
  }
  if (Installed("strace")) {
    if (!work.update) fresh_index();
    const fs::path counts = root / (name + ".strace");
    figures.calls = Counted({"strace", "-f", "-c", "-o", counts.string()}, counts,
                            {"--folder", index.string(), command}, out, true);
  }
  return figures;
}

// The documents of each kind of work, made under `docs`.
std::vector<Work> MakeDocuments(const fs::path& docs, int text_files) {
  using brev::engine::testing::DBaseMaker;
  using brev::engine::testing::Make_Zip;
  using brev::engine::testing::Member;
  std::vector<Work> works;

  Work text{"update", "", true};
  for (int f = 0; f < kTextFolders; ++f) {
    const fs::path folder = docs / "text" / ("folder" + std::to_string(f));
    fs::create_directories(folder);
    text.rules += Rule("ASCII", folder, "*.TXT");
  }
  for (int n = 0; n < text_files; ++n) {
    const fs::path folder = docs / "text" / ("folder" + std::to_string(n % kTextFolders));
    std::ofstream(folder / ("letter" + std::to_string(n) + ".txt")) << Words(n, 40);
  }
  works.push_back(text);

  const fs::path tables = docs / "tables";
  fs::create_directories(tables);
  for (int t = 0; t < 10; ++t) {
    DBaseMaker maker(0x83, {{"NAME", 'C', 8}, {"NOTES", 'M', 10}});
    for (int r = 0; r < 50; ++r) maker.Record({"R" + std::to_string(r), maker.Memo(Words(t * 50 + r, 30))});
    std::ofstream(tables / ("ledger" + std::to_string(t) + ".dbf"), std::ios::binary) << maker.Table();
    std::ofstream(tables / ("ledger" + std::to_string(t) + ".dbt"), std::ios::binary) << maker.Memo_File();
  }
  works.push_back({"tables", Rule("DBASEIII", tables, "*.DBF"), false});

  const fs::path zips = docs / "zips";
  fs::create_directories(zips);
  for (int z = 0; z < 50; ++z) {
    std::vector<Member> members;
    for (int m = 0; m < 10; ++m)
      members.push_back(Member{"minutes" + std::to_string(m) + ".txt", Words(z * 10 + m, 40)});
    std::ofstream(zips / ("board" + std::to_string(z) + ".zip"), std::ios::binary) << Make_Zip(members);
  }
  works.push_back({"zips", "FORMATS ASCII ZIP\r\n" + Rule("ASCII", zips, "*.ZIP"), false});

  const fs::path mail = docs / "messages";
  fs::create_directories(mail);
  for (int n = 0; n < 100; ++n)
    std::ofstream(mail / ("note" + std::to_string(n) + ".eml"), std::ios::binary)
        << brev::engine::testing::With_Attachments();
  works.push_back({"messages", "FORMATS ASCII ZIP EML\r\n" + Rule("AUTO", mail, "*.EML"), false});
  for (const auto& entry : fs::recursive_directory_iterator(docs))
    if (entry.is_directory()) Settle(entry.path());
  Settle(docs);
  return works;
}

void Print(const std::string& what, double own, double shared, const char* unit, double* worst) {
  const double ratio = shared / own;
  *worst = std::max(*worst, ratio);
  std::printf("    %-13s private %12.3f%s, shared %12.3f%s, shared/private %.2f\n", what.c_str(), own, unit, shared,
              unit, ratio);
}

}  // namespace

int main(int argc, char** argv) {
  const char* count_text = std::getenv("INDEX_COMMAND_BENCH_DOCS");
  const int text_files = count_text != nullptr ? std::max(kTextFolders, std::atoi(count_text)) : 5000;
  char pattern[] = "/tmp/index_command_bench.XXXXXX";
  const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::path(::mkdtemp(pattern));
  fs::create_directories(root);
  // Anyone may pass through to the documents, and read them: every one of
  // them is the group's to read, so both indexes take in all of them.
  fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  const std::vector<Work> works = MakeDocuments(root / "docs", text_files);
  bool met = true;
  for (const Work& work : works) {
    const std::optional<Figures> own = Measure(root, work, false);
    const std::optional<Figures> shared = Measure(root, work, true);
    if (!own || !shared || own->answer != shared->answer) {
      std::printf("%s: the two indexes did not give one answer (private: %s, shared: %s)  MISSED\n",
                  work.name.c_str(), own ? own->answer.c_str() : "none", shared ? shared->answer.c_str() : "none");
      met = false;
      continue;
    }
    std::printf("%s (%s), brevindex in a process of its own:\n",
                work.update ? "UPDATE of unchanged text files" : ("first index of " + work.name).c_str(),
                own->answer.c_str());
    double worst = 0, timed = 0;
    Print("cold", own->cold, shared->cold, " s", &timed);
    Print("warm (median)", own->warm, shared->warm, " s", &timed);
    if (own->instructions && shared->instructions)
      Print("instructions", static_cast<double>(*own->instructions), static_cast<double>(*shared->instructions), "",
            &worst);
    if (own->calls && shared->calls)
      Print("system calls", static_cast<double>(*own->calls), static_cast<double>(*shared->calls), "", &worst);
    if (worst == 0) worst = shared->warm / own->warm;
    std::printf("  shared/private at most %.2f (goal at most %.1f)%s\n", worst, kGoal,
                worst <= kGoal ? "" : "  MISSED");
    met = met && worst <= kGoal;
  }
  if (argc <= 1) fs::remove_all(root);
  std::printf("%s\n", met ? "every goal met" : "a goal MISSED");
  return met ? 0 : 1;
}
