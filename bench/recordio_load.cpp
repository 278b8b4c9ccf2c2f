// Several workstations on one records database: N processes work through the
// record library at once on a file of 5,000 records with two keys and typed
// columns, then one process checks that nothing was lost or torn.
//
//   recordio_load [--backends sqlite,pg] [--procs 1,4,16,32] [--seconds 20] [--modes mixed,writers]
//
// mixed:   80% keyed reads, 15% locked read + rewrite (one more on the
//          record's counter), 5% adds of new records
// writers: 75% locked read + rewrite, 25% adds
// The PostgreSQL runs use the server named by BREVWIN_PG_HOST, _PORT, _USER
// and _DATABASE (each run in a database of its own); without it they are left
// out. Every run prints ops/s, p50 and p99 per operation and per library call,
// the statuses by count, the size of the write-ahead log at the end, and the
// verification: every acknowledged add present once, every record's counter
// equal to its acknowledged rewrites, no torn record, typed columns agreeing
// with the bytes.
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "pg_server.h"
#include "recordio/recordio.h"
#include "recordio/recordio_config.h"

namespace {

using brev::layouts::ColumnLayout;
using brev::layouts::FieldType;
using brev::layouts::FileLayout;
using brev::layouts::KeyLayout;
using brev::layouts::KeySegment;
using Clock = std::chrono::steady_clock;
using brev::bench::Child;
using brev::bench::Wait;

// For each combination of back end, mode and process count, RunOne makes a fresh place, seeds it,
// lets worker processes loose on it, and checks the result. The library is called in child
// processes only; the parent measures, collects and prints. Workers note what the library
// acknowledged in a Tally and hand it over through a file, and Verify compares the sum of the
// tallies with the stored records. The check rests on the record's form: its counter tells how
// often it was rewritten, and its fill byte must agree with its first fields.
constexpr int kRecords = 5000;
// Record: number (10) + part (4) = key 0; title (30) = key 1, not unique;
// counter (8 digits); writer (8); the rest a fill byte that follows the
// number and the counter, so that a torn record shows.
constexpr int kTitle = 14, kCounter = 44, kWriter = 52, kFill = 60;
constexpr std::array kKey0{KeySegment{0, 10}, KeySegment{10, 4}};
constexpr std::array kKey1{KeySegment{kTitle, 30}};
// Reads, locks and the final scan go by key 0. Key 1 gives the store a second, non-unique key to
// maintain on adds.
constexpr std::array kKeys{KeyLayout{0, true, kKey0}, KeyLayout{1, false, kKey1}};
constexpr std::array kColumns{
    ColumnLayout{"load_number", 0, 10, FieldType::Text},     ColumnLayout{"load_part", 10, 4, FieldType::Number},
    ColumnLayout{"load_title", kTitle, 30, FieldType::Text}, ColumnLayout{"load_counter", kCounter, 8, FieldType::Number},
    ColumnLayout{"load_writer", kWriter, 8, FieldType::Text},
};
constexpr FileLayout kLoad{13, "LOAD", "load", kColumns, kKeys};

// Library calls and whole operations whose times are kept.
enum Kind { kRead, kReadLocked, kRewrite, kUnlock, kAdd, kOpRead, kOpUpdate, kOpAdd, kKinds };
// Indexed by Kind, so the names must stay in the order of the enum. kKinds comes last there and
// serves as the count.
constexpr const char* kKindNames[kKinds] = {"read",    "read(lock)", "rewrite", "unlock",
                                            "add",     "op read",    "op update", "op add"};

// The defaults make 2 x 2 x 4 = 16 runs of 20 seconds each, besides seeding and checking.
struct Options {
  std::vector<std::string> backends{"sqlite", "pg"};
  std::vector<int> procs{1, 4, 16, 32};
  std::vector<std::string> modes{"mixed", "writers"};
  int seconds = 20;
};

// An empty text gives no parts, while "1,,4" gives an empty one in the middle.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
  return parts;
}

using brev::bench::Env;
using brev::bench::ServerCommand;

// Adding a million and cutting off the leading 1 pads to six digits: 42 becomes 1000042, then
// 000042, and with prefix B the number is B000042. The number field has ten bytes, so a prefix may
// have at most four characters; W32- just fits.
std::string Number(const std::string& prefix, int i) {
  const std::string digits = std::to_string(1000000 + i % 1000000).substr(1);
  return prefix + digits;
}

// Hashes the 52 bytes before the writer field, so the writer does not count. The counter's last
// digit is the last byte hashed: going from 3 to 4 raises the hash by one and normally moves the
// letter on by one. With 26 letters, different contents can still share one.
char FillByte(const char* record) {
  unsigned h = 0;
  for (int i = 0; i < kWriter; ++i) h = h * 31 + static_cast<unsigned char>(record[i]);
  return static_cast<char>('A' + h % 26);
}

// The fill must be written last, because FillByte reads the number, title and counter set before
// it. The title depends on the number alone, so a rewrite leaves key 1 as it was.
void Compose(char* record, const std::string& number, long counter, int writer) {
  std::memset(record, ' ', IO_RECORD_SIZE);
  std::memcpy(record, number.data(), number.size());
  std::memcpy(record + 10, "0001", 4);
  const std::string title = "TITLE " + std::to_string(std::hash<std::string>{}(number) % 97);
  std::memcpy(record + kTitle, title.data(), title.size());
  char digits[16];
  // The remainder keeps the counter to exactly eight digits, the width of its field.
  std::snprintf(digits, sizeof digits, "%08ld", counter % 100000000);
  std::memcpy(record + kCounter, digits, 8);
  std::snprintf(digits, sizeof digits, "%08d", writer);
  std::memcpy(record + kWriter, digits, 8);
  std::memset(record + kFill, FillByte(record), IO_RECORD_SIZE - kFill);
}

// The eight bytes are copied out because the writer's digits follow without a gap, and strtol
// would read on into them.
long CounterOf(const char* record) { return std::strtol(std::string(record + kCounter, 8).c_str(), nullptr, 10); }

// Works out the letter again from the first fields and looks for a byte that differs. A front part
// with counter 4 over a tail written for counter 3 shows up this way.
bool Torn(const char* record) {
  const char fill = FillByte(record);
  return std::any_of(record + kFill, record + IO_RECORD_SIZE, [fill](char c) { return c != fill; });
}

// One run's place: a folder (and on the server a database of its own).
struct Place {
  // The database name stays empty for SQLite, and DropPlace goes by that.
  std::string backend, folder, program, database;
};

PGconn* Maintenance(const std::string& database) { return brev::bench::ConnectServer(database); }

Place MakePlace(const std::string& backend, int run) {
  Place place{backend, {}, {}, {}};
  char pattern[] = "/tmp/recordio-load-XXXXXX";
  place.folder = mkdtemp(pattern);
  place.program = place.folder + "/program";
  std::filesystem::create_directory(place.program);
  // The child processes find these settings through the directory that OpenSession puts in the
  // environment. The stream closes on return, so the file is complete before a child is started.
  // For SQLite the section stays empty.
  std::ofstream ini(place.program + "/BREVWIN.INI");
  ini << "[DATABASE]\n";
  if (backend == "pg") {
    // The process id separates programs running at once, and the run number separates the runs of
    // one program.
    place.database = "brevload_" + std::to_string(getpid()) + "_" + std::to_string(run);
    ServerCommand("CREATE DATABASE " + place.database);
    ini << "RecordStore=PostgreSQL\nPgHost=" << Env("BREVWIN_PG_HOST") << "\nPgPort=" << Env("BREVWIN_PG_PORT")
        << "\nPgDatabase=" << place.database << "\nPgUser=" << Env("BREVWIN_PG_USER") << "\n";
  }
  return place;
}

// To be called when the children have ended, since the folder holds their database and tally
// files.
void DropPlace(const Place& place) {
  if (!place.database.empty()) ServerCommand("DROP DATABASE IF EXISTS " + place.database + " WITH (FORCE)");
  std::filesystem::remove_all(place.folder);
}

// The library in this (child) process, on the run's file.
struct Session {
  short handle = 0;
  FileControlBlock block{};
};

// The environment and the layout source are set before the first library call, which may depend on
// them. Seed alone asks for the file to be created; workers and Verify open the existing one.
bool OpenSession(const Place& place, Session* session, bool create) {
  setenv("BREVWIN_PROGRAM_DIR", place.program.c_str(), 1);
  brev::recordio::SetLayoutSource([](std::string_view code) { return code.starts_with("LOAD") ? &kLoad : nullptr; });
  io_connect(1, &session->handle);
  io_setDirectory(session->handle, place.folder.c_str(), "tst");
  std::memcpy(session->block.file_code, "LOAD", 4);
  session->block.connection = session->handle;
  return (create ? io_create(&session->block, "") : io_open(&session->block, "")) == IO_OK;
}

// Leaves the 14 bytes of key 0 for io_read to look up, such as B000042, three blanks and 0001.
void SetKey(FileControlBlock& block, const std::string& number) {
  std::memset(block.record, ' ', IO_RECORD_SIZE);
  std::memcpy(block.record, number.data(), number.size());
  std::memcpy(block.record + 10, "0001", 4);
}

// What one worker did, written to a file for the parent.
struct Tally {
  // Counts the status of every timed call, failures included.
  std::map<int, long> statuses;
  // Microseconds in 32 bits reach about 71 minutes. WriteTally and ReadTally rely on the four-byte
  // size.
  std::array<std::vector<uint32_t>, kKinds> micros;
  std::map<int, long> rewrites;  // base record -> acknowledged rewrites
  std::vector<std::string> adds;  // acknowledged adds
  long torn = 0;
};

// Failed calls are timed and counted like the others. The status is passed back so that the caller
// can decide what to do next.
template <typename Call>
short Timed(Tally& tally, Kind kind, Call call) {
  const auto start = Clock::now();
  const short status = call();
  tally.micros[kind].push_back(
      static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count()));
  ++tally.statuses[status];
  return status;
}

// Does one operation after another until the end time. The clock is looked at between operations
// only, so one that has begun is finished and noted, and the tally matches what was acknowledged.
void Work(const Place& place, int worker, bool writers_only, Clock::time_point end, Tally& tally) {
  Session session;
  // The non-zero exit code makes RunOne report that a worker failed.
  if (!OpenSession(place, &session, false)) std::_Exit(3);
  FileControlBlock& block = session.block;
  // Each worker gets its own sequence, the same in every run.
  std::mt19937 random(static_cast<unsigned>(worker * 7919 + 17));
  int added = 0;
  while (Clock::now() < end) {
    const int roll = static_cast<int>(random() % 100);
    const int target = static_cast<int>(random() % kRecords);
    const auto start = Clock::now();
    // An operation's time runs from before the record is prepared to after its last library call,
    // so an update covers locked read, rewrite and unlock together.
    auto finish = [&](Kind op) {
      tally.micros[op].push_back(
          static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count()));
    };
    // In mixed mode rolls 0 to 79 read, 80 to 94 update and 95 to 99 add. In writers mode 0 to 74
    // update and the rest add.
    if (!writers_only && roll < 80) {
      SetKey(block, Number("B", target));
      if (Timed(tally, kRead, [&] { return io_read(&block, 0, 0); }) == IO_OK && Torn(block.record)) ++tally.torn;
      finish(kOpRead);
    } else if (roll < (writers_only ? 75 : 95)) {
      SetKey(block, Number("B", target));
      // The lock is held from here to the unlock. Without it, two workers could both read counter
      // 7 and both write 8, and the counter would fall behind the acknowledged rewrites.
      if (Timed(tally, kReadLocked, [&] { return io_read(&block, 0, 1); }) == IO_OK) {
        if (Torn(block.record)) ++tally.torn;
        // The old counter is read while the arguments are evaluated, before Compose blanks the
        // same buffer.
        Compose(block.record, Number("B", target), CounterOf(block.record) + 1, worker);
        if (Timed(tally, kRewrite, [&] { return io_rewrite(&block); }) == IO_OK) ++tally.rewrites[target];
        // Also done after a failed rewrite, so that the record does not stay locked for the other
        // workers.
        Timed(tally, kUnlock, [&] { return io_unlock(&block); });
      }
      finish(kOpUpdate);
    } else {
      // The worker's number in the prefix keeps adds of different workers from meeting on the
      // unique key. The sequence moves on even when an add fails.
      const std::string number = Number("W" + std::to_string(worker) + "-", added++);
      Compose(block.record, number, 0, worker);
      if (Timed(tally, kAdd, [&] { return io_add(&block); }) == IO_OK) tally.adds.push_back(number);
      finish(kOpAdd);
    }
  }
  io_appTerminate();
}

// Counts and names go out as text and the times as raw memory, each group led by its size.
// ReadTally must take them in the same order.
void WriteTally(const std::string& path, const Tally& tally) {
  std::ofstream out(path, std::ios::binary);
  out << tally.torn << "\n" << tally.statuses.size() << "\n";
  for (const auto& [status, count] : tally.statuses) out << status << " " << count << "\n";
  out << tally.rewrites.size() << "\n";
  for (const auto& [record, count] : tally.rewrites) out << record << " " << count << "\n";
  out << tally.adds.size() << "\n";
  for (const auto& add : tally.adds) out << add << "\n";
  for (const auto& micros : tally.micros) {
    out << micros.size() << "\n";
    out.write(reinterpret_cast<const char*>(micros.data()), static_cast<std::streamsize>(micros.size() * 4));
    out << "\n";
  }
}

// Adds one worker's figures to the total and keeps what is there already. A file that cannot be
// opened adds nothing.
void ReadTally(const std::string& path, Tally& total) {
  std::ifstream in(path, std::ios::binary);
  long torn = 0;
  size_t n = 0;
  in >> torn >> n;
  total.torn += torn;
  for (size_t i = 0; i < n; ++i) {
    int status;
    long count;
    in >> status >> count;
    total.statuses[status] += count;
  }
  in >> n;
  for (size_t i = 0; i < n; ++i) {
    int record;
    long count;
    in >> record >> count;
    // Rewrites of one record are summed over the workers: three by one and four by another mean
    // its counter must show 7.
    total.rewrites[record] += count;
  }
  in >> n;
  for (size_t i = 0; i < n; ++i) {
    std::string add;
    in >> add;
    total.adds.push_back(add);
  }
  for (auto& micros : total.micros) {
    in >> n;
    // Takes just the newline after the count. Skipping white space in general could eat data, as a
    // time of 10 microseconds begins with a newline byte on a little-endian machine.
    in.get();
    const size_t at = micros.size();
    micros.resize(at + n);
    in.read(reinterpret_cast<char*>(micros.data() + at), static_cast<std::streamsize>(n * 4));
  }
}

// Returns the child's exit code, and anything but 0 makes RunOne give up the run. Writer 0 marks
// seeded records, as workers count from 1.
int Seed(const Place& place) {
  Session session;
  if (!OpenSession(place, &session, true)) return 3;
  io_transtart(session.handle, 0);
  for (int i = 0; i < kRecords; ++i) {
    Compose(session.block.record, Number("B", i), 0, 0);
    if (io_add(&session.block) != IO_OK) return 4;
  }
  return io_tranend(session.handle, 1) == IO_OK ? 0 : 5;
}

// (counter column, counter bytes) of every row, as an SQL client reads them.
std::vector<std::pair<long, long>> TypedCounters(const Place& place) {
  std::vector<std::pair<long, long>> rows;
  if (place.backend == "pg") {
    PGconn* conn = Maintenance(place.database);
    PGresult* result = PQexec(conn,
                              "SELECT load_counter, encode(substring(record from 45 for 8), 'escape') FROM tst_load");
    for (int r = 0; r < PQntuples(result); ++r)
      rows.emplace_back(std::atol(PQgetvalue(result, r, 0)), std::atol(PQgetvalue(result, r, 1)));
    PQclear(result);
    PQfinish(conn);
  } else {
    sqlite3* db = nullptr;
    sqlite3_open((place.folder + "/records.db").c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT load_counter, CAST(substr(record, 45, 8) AS TEXT) FROM tst_load", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
      rows.emplace_back(sqlite3_column_int64(stmt, 0),
                        std::atol(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  }
  return rows;
}

// Reads the whole file through the library and checks it against the
// acknowledgements; prints what is wrong and returns whether all is right.
int Verify(const Place& place, const Tally& tally) {
  Session session;
  if (!OpenSession(place, &session, false)) return 3;
  FileControlBlock& block = session.block;
  std::map<std::string, int> seen;
  std::map<std::string, long> counters;
  long torn = 0;
  std::memset(block.record, ' ', IO_RECORD_SIZE);
  io_start(&block, 0, 0, 1025);
  while (io_next(&block, 0) == IO_OK) {
    // The field is cut at its first blank to get back the number as the tallies spell it.
    // W32-000007 fills all ten bytes and is kept whole.
    const std::string number(block.record, 10);
    ++seen[number.substr(0, number.find(' '))];
    counters[number.substr(0, number.find(' '))] = CounterOf(block.record);
    if (Torn(block.record)) ++torn;
  }
  long lost_adds = 0, duplicated = 0, wrong_counters = 0, wrong_columns = 0;
  for (const auto& add : tally.adds) {
    auto found = seen.find(add);
    if (found == seen.end()) ++lost_adds;
    else if (found->second != 1) ++duplicated;
  }
  for (int i = 0; i < kRecords; ++i) {
    auto acked = tally.rewrites.find(i);
    // A record without acknowledged rewrites must still show the 0 it was seeded with.
    if (counters[Number("B", i)] != (acked == tally.rewrites.end() ? 0 : acked->second)) ++wrong_counters;
  }
  const auto typed = TypedCounters(place);
  for (const auto& [column, bytes] : typed)
    if (column != bytes) ++wrong_columns;
  // Rows are compared with distinct numbers, so a number stored twice makes the two sizes differ.
  const bool right = !lost_adds && !duplicated && !wrong_counters && !wrong_columns && !torn && !tally.torn &&
                     typed.size() == seen.size();
  std::printf("    verify: %zu records, adds lost %ld, duplicated %ld, counters wrong %ld, torn %ld (seen by workers %ld), "
              "typed columns wrong %ld -> %s\n",
              seen.size(), lost_adds, duplicated, wrong_counters, torn, tally.torn, wrong_columns,
              right ? "OK" : "FAILED");
  return right ? 0 : 1;
}

// Sorts the caller's vector in place and picks by position, without interpolating: of five values,
// p50 is the one at index 2 and p99 the one at index 4. The result is in milliseconds. A kind that
// did not occur, such as reads in writers mode, gives a dash.
std::string Percentiles(std::vector<uint32_t>& micros) {
  if (micros.empty()) return "-";
  std::sort(micros.begin(), micros.end());
  auto at = [&](double q) { return micros[std::min(micros.size() - 1, static_cast<size_t>(q * micros.size()))] / 1000.0; };
  char text[64];
  std::snprintf(text, sizeof text, "%.2f/%.2f", at(0.5), at(0.99));
  return text;
}

bool RunOne(const std::string& backend, const std::string& mode, int procs, int seconds, int run) {
  const Place place = MakePlace(backend, run);
  // Seeding in a child keeps the parent free of library state and open connections that the
  // workers would otherwise inherit.
  if (Wait(Child([&] { return Seed(place); })) != 0) {
    std::printf("%s %s N=%d: seeding failed\n", backend.c_str(), mode.c_str(), procs);
    DropPlace(place);
    return false;
  }
  // All workers start together when the parent closes the gate.
  int gate[2];
  if (pipe(gate) != 0) return false;
  std::vector<pid_t> workers;
  for (int w = 0; w < procs; ++w)
    workers.push_back(Child([&, w] {
      // A pipe reports its end only when all copies of the write side are closed, so a worker that
      // kept its own would wait forever.
      close(gate[1]);
      char byte;
      // Nothing is ever written to the pipe. The read blocks until the parent closes its end, then
      // returns 0.
      while (read(gate[0], &byte, 1) > 0) {
      }
      Tally tally;
      // The end time is worked out after the gate opens, so waiting for the other workers to start
      // does not shorten the work.
      Work(place, w + 1, mode == "writers", Clock::now() + std::chrono::seconds(seconds), tally);
      WriteTally(place.folder + "/tally." + std::to_string(w), tally);
      return 0;
    }));
  close(gate[0]);
  const auto start = Clock::now();
  close(gate[1]);
  // The log's size while the sessions work: the largest seen, and the last
  // before they end (the last session to close removes it).
  off_t wal_largest = 0, wal_last = 0;
  const std::string wal_path = place.folder + "/records.db-wal";
  // Stops 200 ms early so that the last sample is taken while the sessions are still open.
  while (backend == "sqlite" && Clock::now() < start + std::chrono::seconds(seconds) - std::chrono::milliseconds(200)) {
    struct stat wal {};
    // When the file is not there, the last size seen is kept.
    if (stat(wal_path.c_str(), &wal) == 0) wal_last = wal.st_size;
    wal_largest = std::max(wal_largest, wal_last);
    usleep(100000);
  }
  bool all_ended = true;
  // Wait stands first so that it is called for every worker, even after one has failed. The
  // tallies may be read only when all have ended.
  for (pid_t pid : workers) all_ended = Wait(pid) == 0 && all_ended;
  // Runs until the last worker has ended, so ops/s includes opening the sessions and finishing the
  // last operations.
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  Tally total;
  for (int w = 0; w < procs; ++w) ReadTally(place.folder + "/tally." + std::to_string(w), total);
  // Counts whole operations, so an update is one and not three, and failed ones are included.
  const size_t ops = total.micros[kOpRead].size() + total.micros[kOpUpdate].size() + total.micros[kOpAdd].size();
  std::printf("%-6s %-7s N=%-2d %8.0f ops/s", backend.c_str(), mode.c_str(), procs, ops / elapsed);
  for (Kind kind : {kOpRead, kOpUpdate, kOpAdd, kRewrite}) std::printf("  %s %s", kKindNames[kind], Percentiles(total.micros[kind]).c_str());
  if (backend == "sqlite") std::printf("  WAL largest %.1f MiB, at end %.1f MiB\n", wal_largest / 1048576.0, wal_last / 1048576.0);
  else std::printf("\n");
  std::printf("    calls p50/p99 ms:");
  for (Kind kind : {kRead, kReadLocked, kRewrite, kUnlock, kAdd}) std::printf(" %s %s", kKindNames[kind], Percentiles(total.micros[kind]).c_str());
  std::printf("\n    statuses:");
  for (const auto& [status, count] : total.statuses) std::printf(" %d x %ld", status, count);
  std::printf("%s\n", all_ended ? "" : "  (a worker failed)");
  // Empties the buffer before the next child is made, which would otherwise inherit the unprinted
  // text and could print it again.
  std::fflush(stdout);
  // Checking in a new process means the records come from the store and not from anything a worker
  // held in memory.
  const bool right = Wait(Child([&] { return Verify(place, total); })) == 0;
  std::fflush(stdout);
  DropPlace(place);
  return right && all_ended;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  // Options come in pairs of name and value, hence the step of two.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i], value = argv[i + 1];
    if (name == "--backends") options.backends = Split(value);
    else if (name == "--modes") options.modes = Split(value);
    else if (name == "--seconds") options.seconds = std::max(1, std::atoi(value.c_str()));
    else if (name == "--procs") {
      // A list given on the command line replaces the default counts.
      options.procs.clear();
      // Zero, a negative number or a text that is no number becomes one process.
      for (const auto& n : Split(value)) options.procs.push_back(std::max(1, std::atoi(n.c_str())));
    } else {
      std::fprintf(stderr, "usage: recordio_load [--backends sqlite,pg] [--procs 1,4,16,32] [--seconds 20] "
                           "[--modes mixed,writers]\n");
      return 2;
    }
  }
  std::printf("records %d, %d s per run, %ld cores online; op times p50/p99 in ms\n", kRecords, options.seconds,
              sysconf(_SC_NPROCESSORS_ONLN));
  bool right = true;
  int run = 0;
  for (const auto& backend : options.backends) {
    if (backend == "pg" && !brev::bench::Pg_Figures_Wanted()) {
      std::printf("pg: left out (BREVWIN_PG_HOST unset or its server without fsync)\n");
      continue;
    }
    // RunOne stands before the && so that the remaining runs still take place after a failure. The
    // growing run number gives each its own database name.
    for (const auto& mode : options.modes)
      for (int procs : options.procs) right = RunOne(backend, mode, procs, options.seconds, ++run) && right;
  }
  // The exit code is 0 only if every run that took place was verified and all its workers ended
  // well; back ends left out do not count against it.
  return right ? 0 : 1;
}
