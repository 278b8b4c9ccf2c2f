/*
 * These tests feed hand-built transaction files to the indexer and check the counts it reports and
 * the documents a word leads to afterwards. TransactionWriter strings records together behind the
 * file's magic; Apply stores the bytes, processes them and returns the message lines; DocumentsOf
 * then opens the index, looks a word up and closes it again. Records take effect in file order, so
 * later ones may rely on earlier ones.
 */
#include <gtest/gtest.h>

#include "engine/query/maintenance/transaction_file.h"
#include "indexing_test_support.h"

namespace brev::engine {
namespace {

using testing::IndexingFixture;

// Builds a transaction file record by record.
class TransactionWriter {
 public:
  // Four bytes of magic without a closing zero; the records follow at once.
  TransactionWriter() : bytes_("TQTX") {}
  // Layout after type and name: level, packed time stamp, format byte, content size, content. The
  // size is written from the content itself, so a record is only inconsistent when a test cuts the
  // finished bytes.
  TransactionWriter& Embedded(std::uint8_t type, const std::string& name, const std::string& content,
                              std::int32_t level = 0) {
    Head(type, name);
    Int(level);
    Int(0x5A210000);  // 2025-01-01
    bytes_.push_back(2);  // ASCII
    Int(static_cast<std::int32_t>(content.size()));
    bytes_ += content;
    return *this;
  }
  TransactionWriter& Deleted(const std::string& name) {
    Head(2, name);
    return *this;
  }
  TransactionWriter& Level(const std::string& name, std::int32_t level) {
    Head(5, name);
    Int(level);
    return *this;
  }
  TransactionWriter& FromFile(const std::string& name, const std::string& source, bool remove) {
    Head(6, name);
    Text(source);
    Int(0);
    bytes_.push_back(2);
    bytes_.append(2, '\0');
    bytes_.push_back(remove ? 1 : 0);
    return *this;
  }
  TransactionWriter& Renamed(const std::string& name, const std::string& to) {
    Head(7, name);
    Text(to);
    return *this;
  }
  std::string bytes() const { return bytes_; }

 private:
  // The part shared by all record types: one type byte, then the name the record applies to.
  void Head(std::uint8_t type, const std::string& name) {
    bytes_.push_back(static_cast<char>(type));
    Text(name);
  }
  // One length byte before the text, so names and paths may have at most 255 characters; a longer
  // one would get a wrong length.
  void Text(const std::string& text) {
    bytes_.push_back(static_cast<char>(text.size()));
    bytes_ += text;
  }
  // Appends the four bytes as they lie in memory, so the files have the byte order of the machine
  // running the test.
  void Int(std::int32_t v) { bytes_.append(reinterpret_cast<const char*>(&v), 4); }
  std::string bytes_;
};

class TransactionTest : public IndexingFixture {
 protected:
  // Earlier records are cleared first so that the returned lines belong to this run alone.
  std::vector<std::string> Apply(const std::string& bytes, std::int32_t expiry = 0) {
    Write("IDX/T.TQX", bytes);
    records_.clear();
    Begin_Export_Call();
    Process_Transaction_File("D:\\IDX", "D:\\IDX\\T.TQX", expiry);
    std::vector<std::string> lines;
    // Message records begin with M, and their text runs to the first zero byte; without one, the
    // rest of the record is taken.
    for (const std::string& r : records_)
      if (!r.empty() && r[0] == 'M') lines.push_back(r.substr(1, r.find('\0', 1) - 1));
    return lines;
  }
  // Gives one name for each posting, so a document holding the word twice would be listed twice.
  // Closing the files here leaves the index free for the next Apply.
  std::vector<std::string> DocumentsOf(const std::string& word) {
    OpenForReading();
    const auto catalogue = Catalogue();
    std::vector<std::string> out;
    for (const auto& t : Postings(word)) out.push_back(catalogue.at(static_cast<std::int32_t>(t.document)));
    Close_Database_Files();
    return out;
  }
};

TEST_F(TransactionTest, EveryRecordType) {
  auto lines = Apply(TransactionWriter()
                         .Embedded(4, "DOC1", "alpha beta\n")
                         .Embedded(3, "DOC2", "beta gamma\n", 7)
                         .Embedded(4, "DOC5", "delta\n")
                         .bytes());
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_TRUE(Has(lines, " New entries = 3")) << lines.size();
  EXPECT_EQ(DocumentsOf("BETA"), (std::vector<std::string>{"DOC1", "DOC2"}));

  Write("DOCS/SRC.TXT", "omega from a file\n");
  // Type 4 for the known DOC2 replaces its text and counts as changed. The level goes to DOC3, a
  // name that exists only since the rename before it. Deleting UNKNOWN does no harm and is not
  // counted, so the total of deleted entries stays 1.
  lines = Apply(TransactionWriter()
                    .Deleted("DOC1")
                    .Embedded(4, "DOC2", "epsilon\n")
                    .Renamed("DOC5", "DOC3")
                    .Level("DOC3", 9)
                    .FromFile("DOC4", "D:\\DOCS\\SRC.TXT", true)
                    .Deleted("UNKNOWN")
                    .bytes());
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_TRUE(Has(lines, " Changed entries = 1"));
  EXPECT_TRUE(Has(lines, " New entries = 1"));
  EXPECT_TRUE(Has(lines, " Deleted entries = 1"));
  EXPECT_TRUE(Has(lines, " Renamed entries = 1"));
  EXPECT_TRUE(Has(lines, "Transaction processing complete."));
  // DOC1 was deleted and DOC2 has new text, so both of the word's references must be gone.
  EXPECT_TRUE(DocumentsOf("BETA").empty());
  EXPECT_EQ(DocumentsOf("DELTA"), (std::vector<std::string>{"DOC3"}));
  EXPECT_EQ(DocumentsOf("EPSILON"), (std::vector<std::string>{"DOC2"}));
  EXPECT_EQ(DocumentsOf("OMEGA"), (std::vector<std::string>{"DOC4"}));
  EXPECT_FALSE(std::filesystem::exists(root_ / "DOCS/SRC.TXT")) << "indexed, so its source goes";
  OpenForReading();
  // The level is not part of the messages, so it is read from the catalogue record itself.
  for (const auto& [n, name] : Catalogue()) {
    TDocumentRecord record{};
    Database().store->catalogue.Read(n, record);
    if (name == "DOC3") {
      EXPECT_EQ(record.transaction_value, 9);
    }
  }
}

TEST_F(TransactionTest, MagicOnlyCutAndForeignFiles) {
  auto lines = Apply("TQTX");
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_TRUE(Has(lines, " New entries = 0"));
  EXPECT_TRUE(Has(lines, "Transaction processing complete."));

  std::string cut = TransactionWriter().Embedded(4, "KEPT", "kappa\n").Embedded(4, "CUT", "lambda mu\n").bytes();
  // The last record announces 10 bytes of content but only the 6 of "lambda" remain. That word is
  // complete, so its absence below shows the cut record is dropped whole, without a message, while
  // KEPT before it stays.
  cut.resize(cut.size() - 4);
  Apply(cut);
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_EQ(DocumentsOf("KAPPA"), (std::vector<std::string>{"KEPT"}));
  EXPECT_TRUE(DocumentsOf("LAMBDA").empty());

  Apply("XXXX whatever");
  EXPECT_NE(Message_Area_Text().find("Not a valid transaction file"), std::string::npos) << Message_Area_Text();
}

// A TARQ.CFG that did not read whole (a bad line before its rules) changes
// nothing: the run stops with the line's error before its first record.
TEST_F(TransactionTest, AConfigurationWithABadLineAppliesNothing) {
  // Run before the configuration is spoilt, so that there is a document for the refused run to
  // leave alone.
  Apply(TransactionWriter().Embedded(4, "DOC1", "alpha\n").bytes());
  ASSERT_EQ(DocumentsOf("ALPHA"), (std::vector<std::string>{"DOC1"}));
  Write("IDX/TARQ.CFG", "VERSION 6\r\nFORMAT ASCII\r\nUNDER D:\\\r\nASCII DOCS\\*.TXT\r\n");
  // One removal and one addition, so either taking effect would show in the checks below.
  const auto lines = Apply(TransactionWriter().Deleted("DOC1").Embedded(4, "DOC2", "beta\n").bytes());
  EXPECT_NE(Message_Area_Text().find("Unrecognized keyword in TARQ.CFG: FORMAT"), std::string::npos)
      << Message_Area_Text();
  EXPECT_FALSE(Has(lines, "Transaction processing complete."));
  EXPECT_EQ(DocumentsOf("ALPHA"), (std::vector<std::string>{"DOC1"}));
  EXPECT_TRUE(DocumentsOf("BETA").empty());
}

// Both records ask for their source to be removed, and both sources stay. The link is still
// followed for its text, which is indexed as B.
TEST_F(TransactionTest, TypeSixKeepsAFolderOrALinkAsSource) {
  std::filesystem::create_directories(root_ / "DOCS/FOLDER.TXT");
  Write("DOCS/REAL.TXT", "linked words\n");
  std::filesystem::create_symlink(root_ / "DOCS/REAL.TXT", root_ / "DOCS/LINK.TXT");
  Apply(TransactionWriter()
            .FromFile("A", "D:\\DOCS\\FOLDER.TXT", true)
            .FromFile("B", "D:\\DOCS\\LINK.TXT", true)
            .bytes());
  EXPECT_TRUE(std::filesystem::exists(root_ / "DOCS/FOLDER.TXT"));
  EXPECT_TRUE(std::filesystem::is_symlink(root_ / "DOCS/LINK.TXT"));
  EXPECT_EQ(DocumentsOf("LINKED"), (std::vector<std::string>{"B"}));
}

}  // namespace
}  // namespace brev::engine
