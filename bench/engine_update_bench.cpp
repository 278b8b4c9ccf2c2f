// UPDATE against Xapian and SQLite FTS5 indexing the same files.
//
// Two corpora are copied once into a scratch folder as .TXT files (the plain
// files under /usr/share/doc, and generated text with Zipf word frequencies)
// and read once untimed. Each indexer is then timed from its first file read
// to its index closed: the engine's UPDATE (scan, runs, merges) after CREATE
// NOUPDATE, Xapian's indexing and commit, FTS5's inserts and COMMIT. UPDATE
// runs in a child process whose peak resident size is reported. Last, 1% of
// the files are touched and each indexer brings its index up to date again.
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xapian.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/indexing/index_commands.h"
#include "paths/paths.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Holds the paths of the scratch copies, not of the sources; megabytes counts text bytes in units
// of 1024 * 1024.
struct Corpus {
  std::string name;
  fs::path folder;
  std::vector<fs::path> files;
  double megabytes = 0;
};

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// Copies files until total reaches limit. The sum is tested before each file is taken, so it can
// pass limit by less than one file of at most 512 KiB. If the source folder cannot be opened, the
// iterator equals the end iterator and the corpus stays empty.
Corpus SystemDocs(const fs::path& root, std::size_t limit) {
  Corpus c;
  c.name = "/usr/share/doc";
  c.folder = root / "DOCS";
  fs::create_directories(c.folder);
  std::size_t total = 0;
  int n = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator("/usr/share/doc", fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator() && total < limit; it.increment(ec)) {
    if (ec || !it->is_regular_file(ec) || it->path().extension() == ".gz") continue;
    const auto size = it->file_size(ec);
    if (ec || size == 0 || size > 512 * 1024) continue;
    std::string text = ReadFile(it->path());
    // A NUL byte is taken as the sign of a binary file, which is left out.
    if (text.find('\0') != std::string::npos) continue;
    // Numbered names keep files of the same name from different source folders from overwriting
    // each other.
    const fs::path target = c.folder / ("D" + std::to_string(n++) + ".TXT");
    WriteFile(target, text);
    c.files.push_back(target);
    total += text.size();
  }
  c.megabytes = static_cast<double>(total) / (1024.0 * 1024.0);
  return c;
}

// Builds texts from 20,000 made-up words. The fixed seed gives the same word list on every run, so
// figures from different runs stay comparable.
Corpus Generated(const fs::path& root, std::size_t limit) {
  Corpus c;
  c.name = "generated";
  c.folder = root / "DOCS";
  fs::create_directories(c.folder);
  std::mt19937 random(7);
  std::vector<std::string> words;
  for (int i = 0; i < 20000; ++i) {
    std::string w;
    // Lengths run from 3 to 10 letters, since random() % 8 gives 0 to 7.
    for (int k = 0, len = 3 + static_cast<int>(random() % 8); k < len; ++k) w.push_back(static_cast<char>('a' + random() % 26));
    words.push_back(w);
  }
  std::vector<double> weights;
  // The word of rank i weighs 1/i: the first is drawn about twice as often as the second and ten
  // times as often as the tenth.
  for (int i = 1; i <= 20000; ++i) weights.push_back(1.0 / i);
  std::discrete_distribution<int> zipf(weights.begin(), weights.end());
  std::size_t total = 0;
  for (int n = 0; total < limit; ++n) {
    std::string text;
    // The bound is drawn anew at each test. Below 4,000 bytes the text always grows, and from
    // 11,999 bytes on it always stops, so lengths vary between those ends, give or take the last
    // word.
    while (text.size() < 4000 + random() % 8000) {
      text += words[static_cast<std::size_t>(zipf(random))];
      text += (random() % 12 == 0) ? ".\n" : " ";
    }
    const fs::path target = c.folder / ("G" + std::to_string(n) + ".TXT");
    WriteFile(target, text);
    c.files.push_back(target);
    total += text.size();
  }
  c.megabytes = static_cast<double>(total) / (1024.0 * 1024.0);
  return c;
}

struct EngineRun {
  double seconds = 0;
  long peak_kib = 0;
};

// UPDATE in a child process; its time and peak resident size.
EngineRun EngineUpdate(const fs::path& index) {
  // Carries one double, the seconds measured in the child, back to the parent.
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    // Only the child changes folder here. The command names no index folder, so the current one
    // has to be the index.
    fs::current_path(index);
    brev::engine::Begin_Export_Call();
    const auto start = Clock::now();
    brev::engine::Run_Index_Command_Line("UPDATE");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The parent blocks in its read until this value arrives or the last write end closes, which
    // is why it closes its own copy first.
    [[maybe_unused]] const ssize_t written = ::write(pipe_fds[1], &seconds, sizeof seconds);
    ::_exit(brev::engine::Message_Area_Text().empty() ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  EngineRun run;
  // If the child ends without writing, the read returns nothing and seconds keeps its initial 0.
  [[maybe_unused]] const ssize_t got = ::read(pipe_fds[0], &run.seconds, sizeof run.seconds);
  ::close(pipe_fds[0]);
  int status = 0;
  struct rusage usage {};
  ::wait4(child, &status, 0, &usage);
  // wait4 reports the usage of this one child; on Linux ru_maxrss is in KiB.
  run.peak_kib = usage.ru_maxrss;
  return run;
}

// Times opening, reading, indexing and commit together. The file reads fall inside the clock, as
// they do for the other indexers.
double XapianIndex(const fs::path& db, const std::vector<fs::path>& files) {
  const auto start = Clock::now();
  // The first call creates the database; the call for the touched files opens the same one again.
  Xapian::WritableDatabase database(db.string(), Xapian::DB_CREATE_OR_OPEN);
  Xapian::TermGenerator generator;
  for (const fs::path& f : files) {
    Xapian::Document document;
    generator.set_document(document);
    generator.index_text(ReadFile(f));
    database.replace_document("Q" + f.filename().string(), document);
  }
  database.commit();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Deletes any row of the same name before inserting, because an FTS5 table has no unique key to do
// it. The same code therefore serves both the first build and the update.
double Fts5Index(const fs::path& db, const std::vector<fs::path>& files) {
  const auto start = Clock::now();
  sqlite3* handle = nullptr;
  sqlite3_open(db.string().c_str(), &handle);
  sqlite3_exec(handle, "CREATE VIRTUAL TABLE IF NOT EXISTS docs USING fts5(name UNINDEXED, body)", nullptr, nullptr, nullptr);
  // One transaction spans all files; without it each statement would commit by itself and the time
  // would mostly measure commits.
  sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(handle, "DELETE FROM docs WHERE name = ?", -1, &remove, nullptr);
  sqlite3_prepare_v2(handle, "INSERT INTO docs(name, body) VALUES (?, ?)", -1, &insert, nullptr);
  for (const fs::path& f : files) {
    const std::string name = f.filename().string(), body = ReadFile(f);
    sqlite3_bind_text(remove, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(remove);
    // A stepped statement must be reset before it can be bound again for the next file.
    sqlite3_reset(remove);
    sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, body.c_str(), static_cast<int>(body.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  // Both statements must be finalized before sqlite3_close, which refuses to close a connection
  // that still has any.
  sqlite3_finalize(remove);
  sqlite3_finalize(insert);
  sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(handle);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Run(Corpus corpus, const fs::path& root) {
  // Brings the files into the system's page cache, so that the indexer timed first does not pay
  // for disk reads the later ones are spared.
  for (const fs::path& f : corpus.files) ReadFile(f);  // one untimed read
  const fs::path index = root / "IDX";
  fs::create_directories(index);
  // main maps drive D: to root, and both corpus builders write into root/DOCS, so the pattern
  // reaches exactly the copied files.
  WriteFile(index / "TARQ.CFG", "VERSION 6\r\nUNDER D:\\\r\nASCII DOCS\\*.TXT\r\n");
  WriteFile(index / "TARQ.CWD", "the and of a to in is\r\n");
  fs::current_path(index);
  brev::engine::Begin_Export_Call();
  brev::engine::Run_Index_Command_Line("CREATE NOUPDATE");
  const EngineRun engine = EngineUpdate(index);
  const double xapian = XapianIndex(root / "xapian", corpus.files);
  const double fts5 = Fts5Index(root / "fts5.db", corpus.files);
  // A run without a time, such as one whose pipe failed, gives a rate of 0 instead of a division
  // by zero.
  const auto rate = [&](double s) { return s > 0 ? corpus.megabytes / s : 0; };
  std::printf("%-16s %7.1f MB  engine %7.2f MB/s  xapian %7.2f MB/s  fts5 %7.2f MB/s  engine/xapian %5.2f  "
              "engine/fts5 %5.2f  UPDATE peak %ld KiB\n",
              corpus.name.c_str(), corpus.megabytes, rate(engine.seconds), rate(xapian), rate(fts5),
              rate(engine.seconds) / rate(xapian), rate(engine.seconds) / rate(fts5), engine.peak_kib);

  // 1% of the files touched: each brings its index up to date again.
  std::vector<fs::path> touched;
  // Takes files 0, 100, 200 and so on: 250 files give 3 touched ones, and a corpus with any file
  // gives at least one.
  for (std::size_t i = 0; i < corpus.files.size(); i += 100) {
    // The old text is read in full before WriteFile is entered and truncates the file.
    WriteFile(corpus.files[i], ReadFile(corpus.files[i]) + " touched words\n");
    // Has to follow the write, which would otherwise set the modification time again.
    fs::last_write_time(corpus.files[i], fs::file_time_type::clock::now() - std::chrono::minutes(5));
    touched.push_back(corpus.files[i]);
  }
  const EngineRun again = EngineUpdate(index);
  // The Xapian and FTS5 updates run while these arguments are evaluated, in an order the language
  // leaves open; each takes its own time.
  std::printf("%-16s 1%% touched (%zu files): engine UPDATE %.3f s  xapian %.3f s  fts5 %.3f s\n",
              corpus.name.c_str(), touched.size(), again.seconds, XapianIndex(root / "xapian", touched),
              Fts5Index(root / "fts5.db", touched));
}

}  // namespace

int main() {
  const std::size_t limit = 24u * 1024 * 1024;
  // Each corpus in a process of its own, so that the UPDATE child's peak
  // resident size starts from a small parent.
  for (int which = 0; which < 2; ++which) {
    // Text still buffered at the fork would be copied into the child and printed twice.
    std::fflush(stdout);
    const pid_t corpus_process = ::fork();
    if (corpus_process != 0) {
      int status = 0;
      ::waitpid(corpus_process, &status, 0);
      continue;
    }
    // mkdtemp overwrites the X characters in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/engine-update-bench.XXXXXX";
    const fs::path root = ::mkdtemp(pattern);
    brev::paths::DriveMap map;
    map.drives['D'] = brev::paths::Drive{root.string(), ""};
    map.drives['Z'] = brev::paths::Drive{"/", ""};
    brev::paths::SetDriveMap(map);
    Run(which == 0 ? SystemDocs(root, limit) : Generated(root, limit), root);
    // Run leaves the process inside root/IDX, so it steps out before that folder is removed.
    fs::current_path("/");
    fs::remove_all(root);
    // _exit does not flush stdio buffers, so the figures would be lost without this.
    std::fflush(stdout);
    ::_exit(0);
  }
  return 0;
}
