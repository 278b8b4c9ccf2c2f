// The searches run for real, in both dialects, over extended metadata and
// note rows the record library wrote; built once for SQLite and once for
// the PostgreSQL server the test script names.
#include <gtest/gtest.h>

#include <cstring>

#include "extmeta/addressee_statement.h"
#include "extmeta/extended_statement.h"
#include "extmeta/search_runs.h"
#include "recordio/recordio.h"
#include "sql_backend_fixture.h"

namespace brev::extmeta {
namespace {

using Numbers = std::vector<std::string>;

// Each test gets a new fixture object with the same eight rows: three documents, a folder and
// three addressee rows in abc_ext, and one note in abc_note. The rows go in through the record
// library, while the searches read them back through a separate SQL connection. Extended and
// Addressees build a statement and hand it to Run, which returns the numbers found.
class SearchRunsBase : public ado::testing::SqlBackendTest {
 protected:
  void SetUp() override {
    SqlBackendTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so without this
    // check the connect below would still run.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(io_connect(1, &handle_), IO_OK);
    ASSERT_EQ(io_setDirectory(handle_, dir_.path().c_str(), "ABC"), IO_OK);
    for (auto* block : {&ext_, &note_}) {
      // The code is four bytes, blank-padded and copied without a terminator; it and the
      // connection must be set before io_create.
      std::memcpy(block->file_code, block == &ext_ ? "EXT " : "NOTE", 4);
      block->connection = handle_;
      ASSERT_EQ(io_create(block, ""), IO_OK);
    }
    AddExt("D", "00000101", "Invoice 2004", "JOHN SMITH", "", "5", "2.50");
    AddExt("D", "00000102", "x' OR '1'='1", "", "", "12", "");
    // The blank after \x80 also ends the escape: c, a and f are hexadecimal digits and would
    // otherwise be read into it.
    AddExt("D", "00000103", "receipt \x80 caf\xE9", "", "", "7", "-1.5");
    AddExt("F", "00000201", "Invoice folder", "", "", "", "");
    AddExt("A", "00000101", "", "John Smith; Anne O'Neil", "Legal 50% dept", "", "");
    AddExt("A", "00000102", "", "Bob Jones", "smith", "", "");
    AddExt("A", "00000000", "", "smith without a document", "", "", "");
    AddNote("00000103", "D", "the lease ends in May");
  }
  // gtest runs TearDown after a skipped or failed SetUp too, so handle_ may still be 0 here.
  void TearDown() override {
    if (handle_) io_disconnect(1, handle_);
    io_appTerminate();
    SqlBackendTest::TearDown();
  }
  // Lays the fields at fixed offsets: kind at 0, number at 1 to 8, then text, memos, numbers and
  // decimals. The copies check no lengths, so a value must fit its field; numb1, for instance,
  // starts 48 bytes before deci1, a space shared by three numbers of 16.
  void AddExt(const char* kind, const char* number, const std::string& text1, const std::string& memo1,
              const std::string& memo2, const std::string& numb1, const std::string& deci1) {
    std::memset(ext_.record, ' ', sizeof ext_.record);
    // Must follow the blank fill, which would otherwise leave blanks in the twelve date bytes.
    std::memset(ext_.record + 1215, 0, 12);  // no dates
    std::memcpy(ext_.record, kind, 1);
    std::memcpy(ext_.record + 1, number, 8);
    std::memcpy(ext_.record + 9, text1.data(), text1.size());
    std::memcpy(ext_.record + 609, memo1.data(), memo1.size());
    std::memcpy(ext_.record + 864, memo2.data(), memo2.size());
    std::memcpy(ext_.record + 1119, numb1.data(), numb1.size());
    std::memcpy(ext_.record + 1167, deci1.data(), deci1.size());
    ASSERT_EQ(io_add(&ext_), IO_OK);
  }
  // A note starts with the number and then the kind, the reverse of an extended metadata row.
  void AddNote(const char* number, const char* kind, const std::string& text) {
    std::memset(note_.record, ' ', sizeof note_.record);
    std::memcpy(note_.record, number, 8);
    std::memcpy(note_.record + 8, kind, 1);
    std::memcpy(note_.record + 9, "001", 3);
    std::memcpy(note_.record + 12, text.data(), text.size());
    ASSERT_EQ(io_add(&note_), IO_OK);
  }

  // The numbers an extended search of the criteria finds, in order.
  Numbers Extended(char dialect, std::vector<CriteriaRow> rows, const std::string& key = "C11") {
    // The dates stay empty, so a criterion on a date slot (18 to 20) would get no statement here.
    ExtendedSearchInput input{key, std::string(1, dialect), "abc", "%d/%m/%y", std::move(rows), {}};
    const ExtendedStatementResult built = BuildExtendedSearchSql(input);
    // Fails the test by itself, since the empty answer below could pass for a search that rightly
    // found nothing.
    EXPECT_TRUE(built.statement);
    return built.statement ? Run(dialect, *built.statement) : Numbers{};
  }
  // The first two texts are looked for in ext_memo1, the last two in ext_memo2; join links only
  // the first two.
  Numbers Addressees(char dialect, std::array<std::string, 4> typed, SetJoin join = SetJoin::Or) {
    AddresseeSets sets;
    for (size_t i = 0; i < 4; ++i) sets.sets[i] = NormaliseSet(typed[i]);
    sets.addressee_join = join;
    return Run(dialect, BuildAddresseeQuery(std::string(1, dialect), "abc", sets));
  }
  Numbers Run(char dialect, const BoundStatement& statement) {
    auto connection = Connect(dialect);
    Numbers numbers;
    const SearchRun run = RunStatementOn(*connection, statement, numbers, 500, true);
    EXPECT_TRUE(run.ok) << run.error << "\n" << statement.text;
    // Element 0 is a blank entry that is there even after a failed run, so results start at 1 and
    // begin() + 1 stays valid.
    EXPECT_EQ(static_cast<size_t>(run.stored) + 1, numbers.size());
    Numbers found(numbers.begin() + 1, numbers.end());
    // The statements have no ORDER BY, so sorting makes the comparison independent of the order
    // the server answers in.
    std::sort(found.begin(), found.end());
    return found;
  }

  short handle_ = 0;
  FileControlBlock ext_{}, note_{};
};

#ifdef ADO_TEST_POSTGRES
using PgSearchRuns = SearchRunsBase;
// TEST_F expands its argument, so the tests are reported under a different suite name in each
// build.
#define SearchRuns PgSearchRuns
#else
using SqliteSearchRuns = SearchRunsBase;
#define SearchRuns SqliteSearchRuns
#endif

TEST_F(SearchRuns, ExtendedCriteriaFindTheirRecordsInBothDialects) {
  for (char d : {'S', 'O'}) {
    SCOPED_TRACE(d);
    EXPECT_EQ(Extended(d, {{"T", "Contains", "nvoice", 0}}), Numbers{"00000101"});
    // C10 selects folders, so 201 is found and document 101 is not, though both texts hold the
    // word.
    EXPECT_EQ(Extended(d, {{"T", "Contains", "invoice", 0}}, "C10"), Numbers{"00000201"});
    EXPECT_EQ(Extended(d, {{"N", "= ", "5", 12}}), Numbers{"00000101"});
    // Document 102 has a blank decimal, which must not count as below zero.
    EXPECT_EQ(Extended(d, {{"D", "< ", "0", 15}}), Numbers{"00000103"});
    EXPECT_EQ(Extended(d, {{"Notes", "Contains", "lease", 11}}), Numbers{"00000103"});
    // Criteria are joined by AND: the note belongs to 103, the number 5 to 101.
    EXPECT_EQ(Extended(d, {{"Notes", "Contains", "lease", 11}, {"N", "= ", "5", 12}}), Numbers{});
    EXPECT_EQ(Extended(d, {{"T", "Contains", "\x80 caf\xE9", 0}}), Numbers{"00000103"});
    // What the user types is looked for as typed: "_" and "%" are no wildcards.
    for (const char* typed : {"_", "%", "2_04", "e%r", "\\"}) {
      // As a pattern "2_04" would match the 2004 of document 101, and a lone "%" would match any
      // text.
      EXPECT_EQ(Extended(d, {{"T", "Contains", typed, 0}}), Numbers{}) << typed;
      EXPECT_EQ(Extended(d, {{"Notes", "Contains", typed, 11}}), Numbers{}) << typed;
    }
    EXPECT_EQ(Extended(d, {{"T", "Contains", "1'='", 0}}), Numbers{"00000102"});
    EXPECT_EQ(Extended(d, {}), (Numbers{"00000101", "00000102", "00000103"})) << "no criterion: every document";
  }
  // Only S converts the column to an integer, so 12 is above 6. O compares the padded digits as
  // text, where "12" comes before "6".
  EXPECT_EQ(Extended('S', {{"N", "> ", "6", 12}}), (Numbers{"00000102", "00000103"}));
  EXPECT_EQ(Extended('S', {{"T", "Equal To", "Invoice 2004", 0}}), Numbers{"00000101"});
}

TEST_F(SearchRuns, InjectionProbesFindOnlyRowsHoldingThemAndTheTablesSurvive) {
  for (char d : {'S', 'O'}) {
    SCOPED_TRACE(d);
    // Read as SQL, the probe would make the condition true for other rows; as a value it equals
    // the text of 102 alone.
    EXPECT_EQ(Extended(d, {{"T", "Equal To", "x' OR '1'='1", 0}}), Numbers{"00000102"});
    EXPECT_EQ(Extended(d, {{"T", "Equal To", "'; DROP TABLE abc_ext --", 0}}), Numbers{});
    EXPECT_EQ(Extended(d, {{"Notes", "Equal To", "'; DROP TABLE abc_note --", 11}}), Numbers{});
    EXPECT_EQ(Extended(d, {{"T", "Contains", "\\'", 0}}), Numbers{});
    EXPECT_EQ(Addressees(d, {"x' OR '1'='1", "", "", ""}), Numbers{});
    EXPECT_EQ(Addressees(d, {"'; DROP TABLE abc_ext --", "", "", ""}), Numbers{});
  }
  auto connection = Connect('S');
  // Three documents, one folder and three addressee rows make seven.
  EXPECT_EQ(Rows(*connection, "select count(*) from abc_ext"), Numbers{"7"});
  EXPECT_EQ(Rows(*connection, "select count(*) from abc_note"), Numbers{"1"});
}

TEST_F(SearchRuns, AddresseeSetsJoinAsTheWindowChose) {
  for (char d : {'S', 'O'}) {
    SCOPED_TRACE(d);
    EXPECT_EQ(Addressees(d, {"smith", "", "", ""}), Numbers{"00000101"}) << "the row of number 0 is not stored";
    EXPECT_EQ(Addressees(d, {"", "", "smith", ""}), Numbers{"00000102"});
    EXPECT_EQ(Addressees(d, {"smith", "jones", "", ""}, SetJoin::Or), (Numbers{"00000101", "00000102"}));
    EXPECT_EQ(Addressees(d, {"smith", "o'neil", "", ""}, SetJoin::And), Numbers{"00000101"});
    // 101 holds both names and drops out; the row of number 0 holds only the first, but its number
    // is not stored.
    EXPECT_EQ(Addressees(d, {"smith", "o'neil", "", ""}, SetJoin::ButNot), Numbers{});
    EXPECT_EQ(Addressees(d, {"", "", "50%", ""}), Numbers{"00000101"}) << "the typed wildcard keeps its meaning";
    EXPECT_EQ(Addressees(d, {"*all", "", "", ""}), (Numbers{"00000101", "00000102"}));
  }
}

TEST_F(SearchRuns, CountsStopAtTheLimitAndFailuresSayWhy) {
  auto connection = Connect('S');
  Numbers numbers;
  const BoundStatement every = *BuildExtendedSearchSql({"C11", "S", "abc", "", {}, {}}).statement;
  // With the last argument true, counting goes on past the limit of 2, so found is 3 while two
  // numbers are stored.
  SearchRun run = RunStatementOn(*connection, every, numbers, 2, true);
  EXPECT_TRUE(run.ok);
  EXPECT_EQ(run.stored, 2);
  EXPECT_EQ(run.found, 3);
  EXPECT_EQ(numbers.size(), 3u);
  run = RunStatementOn(*connection, every, numbers, 2, false);
  EXPECT_EQ(run.found, 2) << "the addressee search stops at its limit";

  const int64_t before = SearchStatementsRun();
  // No tables have this prefix, so the server refuses the statement.
  run = RunStatementOn(*connection, *BuildExtendedSearchSql({"C11", "S", "nope", "", {}, {}}).statement, numbers, 2,
                       true);
  EXPECT_FALSE(run.ok);
  EXPECT_FALSE(run.error.empty());
  // The numbers of the earlier run are cleared, leaving just the blank first entry.
  EXPECT_EQ(numbers, Numbers{""});
  // A statement that fails is counted as run too.
  EXPECT_EQ(SearchStatementsRun(), before + 1);
  // rfind from position 0 can match only at the start, so this checks the prefix and leaves the
  // server's own wording open.
  EXPECT_EQ(SearchFailureMessage(run).rfind("The search could not be run: ", 0), 0u);
}

}  // namespace
}  // namespace brev::extmeta
