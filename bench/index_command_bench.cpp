// The index command's UPDATE that finds nothing changed, over an index of the
// runner's own against the same over an index shared with a group, which
// checks every document it meets against what the group may read
// (indexcommand/include/indexcommand/shared_index_checks.h). Both indexes
// cover the same 5,000 unchanged text files in 10 folders, and both UPDATEs
// give the same answer ("Indexes are up to date"), which is checked.
//
// Each UPDATE is the installed program, brevindex, in a process of its own:
// the first run after CREATE (cold: the engine starts afresh and its index is
// read for the first time since it was written) and the median of 5 runs
// after it (warm: the file cache holds the index and the documents'
// folders). Time is wall-clock and varies on a loaded machine; with
// valgrind installed one more UPDATE of each runs under callgrind, whose
// instruction counts repeat from run to run. Goal: shared at most 1.3 times
// private, by instructions where counted, else by warm time.
//
//   index_command_bench [work folder]   (INDEX_COMMAND_BENCH_DOCS: documents)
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
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "paths/paths.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 10;
constexpr int kWarmRuns = 5;
constexpr double kGoal = 1.3;

const char* const kWords[] = {"harbour", "pier",   "quay",  "tender", "berth",  "granite", "winter", "storm",
                              "board",   "ledger", "crane", "tide",   "pontoon", "cargo",  "survey", "dredge"};

struct Run {
  int status = -1;
  std::string out;
  double seconds = 0;
};

// brevindex with these arguments, its standard output kept; `prefix` runs it
// under another program (valgrind).
Run RunCommand(const std::vector<std::string>& prefix, const std::vector<std::string>& arguments,
               const fs::path& out_file) {
  std::vector<std::string> words = prefix;
  words.push_back(BREVINDEX_PROGRAM);
  words.insert(words.end(), arguments.begin(), arguments.end());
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

// An index folder over the documents' folders; `shared`: the group may write
// it (as a shared data folder's are), so that a run checks what it reads.
fs::path MakeIndex(const fs::path& work, const std::string& name, const std::vector<fs::path>& folders,
                   bool shared) {
  const fs::path index = work / name;
  fs::create_directories(index);
  fs::permissions(index, shared ? fs::perms::owner_all | fs::perms::group_all | fs::perms::set_gid
                                : fs::perms::owner_all);
  std::ofstream cfg(index / "TARQ.CFG", std::ios::binary);
  const std::string first = brev::paths::ToWindows(folders.front().string());
  cfg << "VERSION 6\r\nCONCURRENT\r\nUNDER " << first.substr(0, 2) << "\r\n";
  for (const fs::path& folder : folders)
    cfg << "ASCII " << brev::paths::ToWindows(folder.string()).substr(3) << "\\*.TXT\r\n";
  std::ofstream(index / "TARQ.CWD", std::ios::binary) << "a the of\r\n";
  return index;
}

// Instructions of one run under callgrind; nullopt without valgrind.
std::optional<unsigned long long> Instructions(const fs::path& index, const fs::path& work, const std::string& name) {
  if (std::system("valgrind --version >/dev/null 2>&1") != 0) return std::nullopt;
  const fs::path counts = work / (name + ".callgrind");
  const Run run = RunCommand({"valgrind", "--tool=callgrind", "--callgrind-out-file=" + counts.string()},
                             {"--folder", index.string(), "UPDATE"}, work / (name + ".out"));
  if (run.status != 0) return std::nullopt;
  std::ifstream in(counts);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
      return std::stoull(line.substr(line.find(':') + 1));
  }
  return std::nullopt;
}

struct Figures {
  double cold = 0, warm = 0;
  std::optional<unsigned long long> instructions;
};

bool UpToDate(const Run& run, const std::string& name) {
  if (run.status == 0 && run.out.find("Indexes are up to date") != std::string::npos) return true;
  std::cerr << name << ": the UPDATE did not find its index up to date (status " << run.status << ")\n"
            << run.out.substr(0, 2000) << "\n";
  return false;
}

std::optional<Figures> Measure(const fs::path& work, const std::string& name, const fs::path& index) {
  const Run created = RunCommand({}, {"--folder", index.string(), "CREATE"}, work / (name + ".out"));
  if (created.status != 0) {
    std::cerr << name << ": CREATE failed\n" << created.out.substr(0, 2000) << "\n";
    return std::nullopt;
  }
  Figures figures;
  const Run cold = RunCommand({}, {"--folder", index.string(), "UPDATE"}, work / (name + ".out"));
  if (!UpToDate(cold, name)) return std::nullopt;
  figures.cold = cold.seconds;
  std::vector<double> warm;
  for (int i = 0; i < kWarmRuns; ++i) {
    const Run run = RunCommand({}, {"--folder", index.string(), "UPDATE"}, work / (name + ".out"));
    if (!UpToDate(run, name)) return std::nullopt;
    warm.push_back(run.seconds);
  }
  std::sort(warm.begin(), warm.end());
  figures.warm = warm[warm.size() / 2];
  figures.instructions = Instructions(index, work, name);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const char* count_text = std::getenv("INDEX_COMMAND_BENCH_DOCS");
  const int documents = count_text != nullptr ? std::max(kFolders, std::atoi(count_text)) : 5000;
  char pattern[] = "/tmp/index_command_bench.XXXXXX";
  const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::path(::mkdtemp(pattern));
  fs::create_directories(work);
  // Anyone may pass through to the documents, and read them: every one of
  // them is the group's to read, so both indexes take in all of them.
  fs::permissions(work, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  std::vector<fs::path> folders;
  for (int f = 0; f < kFolders; ++f) {
    folders.push_back(work / "docs" / ("folder" + std::to_string(f)));
    fs::create_directories(folders.back());
  }
  for (int n = 0; n < documents; ++n) {
    std::ofstream file(folders[static_cast<std::size_t>(n % kFolders)] / ("letter" + std::to_string(n) + ".txt"));
    for (int w = 0; w < 40; ++w) file << kWords[(n * 7 + w * 3) % 16] << (w % 10 == 9 ? ".\n" : " ");
  }
  const std::optional<Figures> own = Measure(work, "private", MakeIndex(work, "private", folders, false));
  const std::optional<Figures> shared = Measure(work, "shared", MakeIndex(work, "shared", folders, true));
  if (argc <= 1) fs::remove_all(work);
  if (!own || !shared) return 1;
  std::printf("UPDATE of %d unchanged documents in %d folders, brevindex in a process of its own:\n", documents,
              kFolders);
  std::printf("  cold (first after CREATE): private %.3f s, shared %.3f s, shared/private %.2f\n", own->cold,
              shared->cold, shared->cold / own->cold);
  std::printf("  warm (median of %d):       private %.3f s, shared %.3f s, shared/private %.2f\n", kWarmRuns,
              own->warm, shared->warm, shared->warm / own->warm);
  double ratio = shared->warm / own->warm;
  if (own->instructions && shared->instructions) {
    ratio = static_cast<double>(*shared->instructions) / static_cast<double>(*own->instructions);
    std::printf("  instructions (callgrind):  private %llu, shared %llu, shared/private %.2f\n", *own->instructions,
                *shared->instructions, ratio);
  }
  std::printf("shared/private %.2f (goal at most %.1f)%s\n", ratio, kGoal, ratio <= kGoal ? "" : "  MISSED");
  return 0;
}
