// The text search's hit list over 2,000 found documents out of 20,000
// attachment components: the window's load (each found document's record
// from the engine, its component, attachment and document, the access test
// and the row), against the same keyed COMP, ATTS and DOCS reads alone in
// the same run. Both branches: on the relational back end the engine names
// its copies, mapped to the stored names in one COMP scan per load (limit
// 2.0; the scan reads COMP's stored-name key without the records); on the
// others it names the stored file (limit 1.5). Each line ends with a digest
// of the list's rows, to compare the answers of two builds. The program runs
// offscreen on the sample database with the recording engine; SQLite.
//
// BREV_BENCH_RECORDS sets another number of components (a tenth are found).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "core/sql_literals.h"
#include "fulltext_fixture.h"
#include "program_bench.h"

namespace {

using namespace brev;
using namespace brev::fulltext;
namespace ft = brev::fulltext::testing;
namespace fs = std::filesystem;

constexpr int kFoundEvery = 10;
constexpr int kAttachmentsPerDocument = 9999;

int Components() {
  const char* count = std::getenv("BREV_BENCH_RECORDS");
  return count != nullptr && std::atoi(count) >= 100 ? std::atoi(count) : 20000;
}

std::string Digits(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%08d", n);
  return text;
}
std::string StoredName(int n) { return Digits(n / 1000 + 1) + "\\" + Digits(n) + ".TXT"; }

bool ReadByKey(RecordFile file, int16_t key) {
  core::db_io_find(file, key);
  if (core::db_io_erc != 0) return false;
  core::db_io_read(file, key, 0);
  return core::db_io_erc == 0;
}

class HitListBench : public ft::FullTextOnDouble {
 public:
  void TestBody() override {}

  int Measure() {
    UseSqlDataSource();
    const std::vector<int32_t> documents = SampleDocuments();
    if (documents.empty()) return 1;
    const int count = Components();
    core::db_io_transtart(core::MainConnection, 0);
    for (int n = 1; n <= count; ++n) {
      // Attachment numbers have four digits: each document takes up to 9,999.
      const int32_t document = documents[static_cast<size_t>(n / kAttachmentsPerDocument) % documents.size()];
      Attachment(document, n % kAttachmentsPerDocument + 1, 1, StoredName(n), "C:\\source.txt");
    }
    core::db_io_tranend(core::MainConnection, 1);

    int result = 0;
    for (const bool relational : {true, false}) {
      core::RelationalBackEnd = relational ? -1 : 0;
      if (!relational) fs::create_directories(paths::ToPosix(core::ComponentStoreDir + "TARQ"));
      engine_.documents.clear();
      for (int n = kFoundEvery; n <= count; n += kFoundEvery) {
        ft::DoubleDocument document;
        document.file_name = relational ? Windows("TMP") + "\\" + Digits(n) + ".TXT"
                                        : "C:\\IMAGES\\" + StoredName(n);
        document.words = 100;
        document.hits = 2;
        engine_.documents.push_back(document);
      }
      // The best of three runs of each, as the machine is shared; the first
      // (cold) runs are printed beside them.
      double floor = 1e9, list = 1e9, first_floor = 0, first_list = 0;
      for (int run = 0; run < 3; ++run) {
        const double seconds = bench::Seconds([&] { KeyedReads(count); });
        if (run == 0) first_floor = seconds;
        floor = std::min(floor, seconds);
      }
      if (relational) {
        ComponentNames names;
        std::printf("  one COMP scan: %.3f s\n", bench::Seconds([&] { names.Load(); }));
      }
      TextSearch& form = OpenSearch();
      for (int run = 0; run < 3; ++run) {
        const double seconds = bench::Seconds([&] { Find(form, "zebra"); });
        if (run == 0) first_list = seconds;
        list = std::min(list, seconds);
      }
      const int rows = form.lstHitList->Rows() - 1;
      // The rows' digest, to compare the answers of two builds.
      std::size_t digest = 0;
      for (int row = 1; row <= rows; ++row)
        for (int col = 0; col < 5; ++col)
          digest = digest * 31 + std::hash<std::string>{}(form.lstHitList->TextMatrix(row, col));
      form.Unload();
      const double limit = relational ? 2.0 : 1.5;
      std::printf("%s: %d rows from %d components; keyed reads %.3f s, hit list %.3f s: %.2f (limit %.1f); "
                  "first runs %.3f s, %.3f s: %.2f; rows digest %zx\n",
                  relational ? "relational back end" : "other back ends", rows, count, floor, list, list / floor,
                  limit, first_floor, first_list, first_list / first_floor, digest);
      if (rows != static_cast<int>(engine_.documents.size())) result = 1;
    }
    return result;
  }

 private:
  // The internal numbers of the sample's documents of GENERAL.
  std::vector<int32_t> SampleDocuments() {
    ado::Connection connection;
    connection.Open(core::BuildConnectionString());
    ado::Recordset records;
    records.Open("SELECT doc_internal_no FROM gen_doc", connection);
    std::vector<int32_t> numbers;
    for (; !records.Eof(); records.MoveNext()) numbers.push_back(std::stoi(*records.Field(0)));
    return numbers;
  }

  // The reads the hit list makes for each found document, alone.
  static void KeyedReads(int count) {
    for (int n = kFoundEvery; n <= count; n += kFoundEvery) {
      core::ClearRecordBuffer(kComp);
      core::SetField(core::COMP_filename, StoredName(n));
      if (!ReadByKey(kComp, 2)) continue;
      const int32_t document = core::FieldNumber(core::COMP_docintno);
      const int32_t attachment = core::FieldNumber(core::COMP_att_no);
      core::ClearRecordBuffer(kAtts);
      core::SetField(core::ATTS_no, attachment);
      core::SetField(core::ATTS_docintno, document);
      if (!ReadByKey(kAtts, 0)) continue;
      core::ClearRecordBuffer(kDocs);
      core::SetField(core::DOCS_internal_no, document);
      ReadByKey(kDocs, 1);
    }
  }
};

}  // namespace

int main() {
  HitListBench bench;
  return bench.Measure();
}
