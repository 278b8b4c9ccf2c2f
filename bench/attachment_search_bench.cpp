// The attachment search by file name over 30,000 matching attachments (each
// with an older version that does not match): the search as the results
// window runs it (connect, build the query, read every row into the result
// list with the security test) against reading the same query's recordset
// alone, every column of every row, in the same run (limit 1.5). SQLite.
//
// BREV_BENCH_RECORDS sets another number of attachments.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "core/rights.h"
#include "fulltext/attachment_query.h"
#include "paths/paths.h"
#include "ratio_reporter.h"

namespace {

namespace fs = std::filesystem;
using namespace brev;

// The Data Source name is also the section name the Database constructor writes into BREVWIN.INI,
// so the two must change together.
constexpr const char* kConnection =
    "Provider=MSDASQL.1;Persist Security Info=False;User ID=brevant;Password=pw;Data Source=xewcpbd7";
// The seeding gives attachment 2 a record category and attachment 3 a security code, so a value
// below 3 would drop one of those cases.
constexpr int kAttachmentsPerDocument = 3;

// Text that is not a number becomes 0 in atoi and is then raised to 300. The result need not be a
// multiple of three: 1000 gives 333 documents and so 999 attachments.
int Attachments() {
  const char* text = std::getenv("BREV_BENCH_RECORDS");
  return text != nullptr ? std::max(300, std::atoi(text)) : 30000;
}

// sqlite3_exec runs several statements separated by semicolons, which lets the whole schema and
// the BEGIN go in one call.
void Exec(sqlite3* db, const std::string& sql) { sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

// Seeds the records database and the process-wide settings the search depends on. The process id
// in the folder name keeps simultaneous runs apart, and the destructor deletes the folder.
struct Database {
  fs::path folder;
  Database() {
    folder = fs::temp_directory_path() / ("attachment_search_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "records.db";
    setenv("BREVWIN_PROGRAM_DIR", folder.c_str(), 1);
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // connection is opened.
    std::ofstream(folder / "BREVWIN.INI") << "[SQL xewcpbd7]\nEngine=SQLite\nDatabase=" << paths::ToWindows(file.string())
                                         << "\n";
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // The keys the record library gives these files.
    Exec(db,
         "CREATE TABLE gen_doc (bookmark INTEGER PRIMARY KEY, doc_internal_no NUMERIC, doc_registration TEXT, "
         "doc_file_no TEXT, doc_file_part_no TEXT);"
         "CREATE INDEX gen_doc_k0 ON gen_doc (doc_internal_no);"
         "CREATE TABLE gen_atts (bookmark INTEGER PRIMARY KEY, atts_docintno NUMERIC, atts_no NUMERIC, "
         "atts_description TEXT, atts_num_versions NUMERIC, atts_sec NUMERIC, atts_record_category TEXT);"
         "CREATE INDEX gen_atts_k0 ON gen_atts (atts_docintno, atts_no);"
         "CREATE TABLE gen_vers (bookmark INTEGER PRIMARY KEY, vers_docintno NUMERIC, vers_att_no NUMERIC, "
         "vers_no NUMERIC, vers_filename TEXT);"
         "CREATE INDEX gen_vers_k0 ON gen_vers (vers_docintno, vers_att_no, vers_no);"
         "BEGIN");
    sqlite3_stmt* doc = nullptr;
    sqlite3_stmt* atts = nullptr;
    sqlite3_stmt* vers = nullptr;
    // The NULL bookmark lets SQLite number the rows itself. The tables must already exist here,
    // because preparing a statement checks it against the schema.
    sqlite3_prepare_v2(db, "INSERT INTO gen_doc VALUES (NULL, ?, ?, ?, '0001')", -1, &doc, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO gen_atts VALUES (NULL, ?, ?, ?, 2, ?, ?)", -1, &atts, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO gen_vers VALUES (NULL, ?, ?, ?, ?)", -1, &vers, nullptr);
    const int documents = Attachments() / kAttachmentsPerDocument;
    for (int d = 1; d <= documents; ++d) {
      char registration[16], file_no[16];
      std::snprintf(registration, sizeof registration, "R%07d", d);
      // File numbers repeat every 5000 documents: documents 1 and 5001 both get F-00001.
      std::snprintf(file_no, sizeof file_no, "F-%05d", d % 5000);
      sqlite3_bind_int(doc, 1, d);
      sqlite3_bind_text(doc, 2, registration, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(doc, 3, file_no, -1, SQLITE_TRANSIENT);
      sqlite3_step(doc);
      // A stepped statement must be reset before it can take the next row's bindings.
      sqlite3_reset(doc);
      for (int a = 1; a <= kAttachmentsPerDocument; ++a) {
        const std::string description = "Attachment " + std::to_string(a) + " of " + registration;
        sqlite3_bind_int(atts, 1, d);
        sqlite3_bind_int(atts, 2, a);
        sqlite3_bind_text(atts, 3, description.c_str(), -1, SQLITE_TRANSIENT);
        // Parameter 4 is atts_sec, since the version count is the literal 2. Every third
        // attachment carries code 2, the bookmark granted below; the others carry 0.
        sqlite3_bind_int(atts, 4, a == 3 ? 2 : 0);
        sqlite3_bind_text(atts, 5, a == 2 ? "FINANCE" : "", -1, SQLITE_STATIC);
        sqlite3_step(atts);
        sqlite3_reset(atts);
        // Document 7, attachment 2 gets DRAFT_7_2.TXT as version 1 and REPORT_7_2.TXT as version
        // 2; only the latter fits the pattern report*.txt, provided case is ignored.
        for (int v = 1; v <= 2; ++v) {
          const std::string name = (v == 2 ? "REPORT_" : "DRAFT_") + std::to_string(d) + "_" + std::to_string(a) +
                                   ".TXT";
          sqlite3_bind_int(vers, 1, d);
          sqlite3_bind_int(vers, 2, a);
          sqlite3_bind_int(vers, 3, v);
          sqlite3_bind_text(vers, 4, name.c_str(), -1, SQLITE_TRANSIENT);
          sqlite3_step(vers);
          sqlite3_reset(vers);
        }
      }
    }
    // sqlite3_close refuses to close a connection that still has unfinalized statements.
    sqlite3_finalize(doc);
    sqlite3_finalize(atts);
    sqlite3_finalize(vers);
    // Ends the transaction opened by the last statement of the schema text; without it each insert
    // would be committed on its own.
    Exec(db, "COMMIT");
    sqlite3_close(db);
    // A restricted user granted the code of bookmark 2: every row passes the
    // security test, and each is tested.
    core::SecurityUnrestricted = false;
    core::AllowedSecurityList.bookmarks.push_back(2);
    core::AllowedSecurityList.codes.push_back("CONFIDENTIAL");
  }
  ~Database() { fs::remove_all(folder); }
};

// The first call builds the database and later calls return the same one. Both benchmarks call it
// ahead of their loops, which keeps the seeding out of the timings.
Database& TheDatabase() {
  static Database database;
  return database;
}

// The arguments must equal those in WholeSearch, or the ratio would compare two different queries.
const std::string& Query() {
  static const std::string query = fulltext::BuildAttachmentQuery('S', "gen", "report*.txt", "");
  return query;
}

// The connection and the row list live inside the loop, so opening, building the query and
// destroying both count in each iteration.
void WholeSearch(benchmark::State& state) {
  TheDatabase();
  size_t found = 0;
  for (auto _ : state) {
    ado::Connection connection;
    connection.SetCommandTimeout(300);
    connection.Open(kConnection);
    std::vector<fulltext::AttachmentSearchRow> rows;
    fulltext::ReadAttachmentRows(connection, fulltext::BuildAttachmentQuery('S', "gen", "report*.txt", ""), rows);
    found = rows.size();
  }
  // Dividing and multiplying again rounds down to whole documents, as the seeding does: for 1000
  // the expected count is 999.
  if (found != static_cast<size_t>(Attachments() / kAttachmentsPerDocument * kAttachmentsPerDocument))
    state.SkipWithError("the search did not find every attachment");
  state.counters["found"] = static_cast<double>(found);
}

// The floor of the ratio: it also connects anew in each iteration, but adds up only the field
// sizes, a null counting as empty.
void RecordsetAlone(benchmark::State& state) {
  TheDatabase();
  for (auto _ : state) {
    ado::Connection connection;
    connection.Open(kConnection);
    ado::Recordset records;
    records.Open(Query(), connection);
    size_t bytes = 0;
    for (; !records.Eof(); records.MoveNext())
      for (int i = 0; i < records.FieldCount(); ++i) bytes += records.Field(i).value_or("").size();
    // Keeps the sum in use, so that the compiler cannot drop the work that produced it.
    benchmark::DoNotOptimize(bytes);
  }
}

BENCHMARK(WholeSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordsetAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The two names must match the registered benchmark functions.
  bench::RatioReporter reporter("search / recordset alone", "WholeSearch", "RecordsetAlone", 1.5);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  return 0;
}
