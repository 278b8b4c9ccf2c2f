/*
 * Drives the ACT reader against a small SQLite database that is built afresh for each test. One
 * test opens contacts directly, one runs CREATE and UPDATE over the whole section, and one goes
 * through three refusals. The fixture writes the database and its rules, then points the engine at
 * the bridge folder; the two sides agree on user and password until a test changes one of them.
 * Document names are the section, four blanks and the contact's id in square brackets.
 */
#include "engine/readers/sources/act_source.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sqlite3.h>

#include <filesystem>
#include <set>

#include "engine/frame/password.h"
#include "engine/frame/short_strings.h"
#include "engine/readers/frame/document_open.h"
#include "indexing_test_support.h"
#include "module_test_support.h"

namespace brev::engine {
namespace {
namespace fs = std::filesystem;

// Serves both as the section heading in the rules and as the front part of each document name.
// Drive D: is the fixture's root folder, so it names the file that Make_Database creates under
// ACT.
constexpr char kSection[] = "D:\\ACT\\CLIENTS.ADB";

// A multi-user contact database at D:\ACT\CLIENTS.ADB (user "ann") with two
// contacts, and TARQ.ACT naming it with the fields 4, 9 and 5.
class ActSourceTest : public testing::IndexingFixture {
 protected:
  void SetUp() override {
    IndexingFixture::SetUp();
    fs::create_directories(root_ / "ACT");
    Make_Database();
    Write_Rules("tide42");
    testing::Use_Engine_Folder(BRIDGE_FOLDER);
  }
  void TearDown() override {
    // Unloaded here so that the next test binds the object anew from the folder it sets.
    Unload_ACT_Object();
    State().engine_folder.clear();
    IndexingFixture::TearDown();
  }
  void Write_Rules(const std::string& password) {
    // Quoted: a scrambled password may begin or end with a blank.
    Write("IDX/TARQ.ACT", std::string("[") + kSection + "]\r\nUID=ann\r\nPW=\"" + Scramble_Password(password) +
                              "\"\r\nFields=4 9 5\r\n");
  }
  void Make_Database() {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((root_ / "ACT" / "CLIENTS.ADB").c_str(), &db), SQLITE_OK);
    const std::string salt = "0123456789abcdef";
    unsigned char hash[32];
    // The stored hash is PBKDF2 with HMAC-SHA-256 over the 16 salt bytes, 10000 rounds, 32 bytes
    // out. The password must equal the one SetUp gives to Write_Rules, and its length, 6, is
    // written by hand, so a longer one needs both arguments changed.
    PKCS5_PBKDF2_HMAC("tide42", 6, reinterpret_cast<const unsigned char*>(salt.data()), 16, 10000, EVP_sha256(), 32,
                      hash);
    // Number 26 is not among the configured fields, yet its value comes back as the document's
    // title. C1 has no value for 9, C2 has none for 4, 9 or 5, and history type 77 is one without
    // a name, so the gaps in this data are what the first test relies on.
    std::string sql =
        "CREATE TABLE info(multiuser INTEGER); INSERT INTO info VALUES (1);"
        "CREATE TABLE users(name TEXT, salt BLOB, hash BLOB);"
        "CREATE TABLE fields(number INTEGER PRIMARY KEY, label TEXT);"
        "INSERT INTO fields VALUES (4, 'Company'), (9, 'Phone'), (5, 'Title');"
        "CREATE TABLE contacts(id TEXT PRIMARY KEY); INSERT INTO contacts VALUES ('C1'), ('C2');"
        "CREATE TABLE contact_values(contact TEXT, number INTEGER, kind INTEGER, value TEXT);"
        "INSERT INTO contact_values VALUES ('C1', 26, 1, 'Ann Lee'), ('C1', 4, 1, 'Harbour Ltd'),"
        " ('C1', 5, 2, '2024-12-31 00:30:00'), ('C2', 26, 1, 'Bo Grey');"
        "CREATE TABLE history(contact TEXT, position INTEGER, date TEXT, type INTEGER, text TEXT, attachment TEXT);"
        "INSERT INTO history VALUES ('C1', 1, '2025-04-01 14:05:09', 1, 'rang' || char(10) || 'about the quay',"
        " 'quay.doc'), ('C2', 1, '2025-04-02 09:00:00', 100, 'lighthouse visit', NULL),"
        " ('C2', 2, '2025-04-03 12:00:00', 77, 'odd type', '');";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO users VALUES ('ann', ?, ?)", -1, &s, nullptr);
    // Salt and hash are raw bytes, so they are bound as blobs rather than written into the SQL
    // text.
    sqlite3_bind_blob(s, 1, salt.data(), 16, SQLITE_TRANSIENT);
    sqlite3_bind_blob(s, 2, hash, 32, SQLITE_TRANSIENT);
    sqlite3_step(s);
    sqlite3_finalize(s);
    sqlite3_close(db);
  }
  static std::int32_t Checksum(const std::string& text) {
    std::int32_t sum = 0;
    // The length is narrowed to 16 bits, so the text must stay below 32768 bytes.
    Compute_Checksum(sum, reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<std::int16_t>(text.size()));
    return sum;
  }
};

TEST_F(ActSourceTest, AContactRendersItsFieldsAndHistory) {
  ReaderState r;
  r.format = 61;
  ASSERT_EQ(Open_Document_Reader(r, std::string(kSection) + "    [C1]"), open_result::kOpened);
  // Fields come in the configured order 4, 9, 5: Company, nothing for the missing Phone, then
  // Title, whose hour 00 is shown as 12 am. The line break in the history text becomes a zero
  // byte, so that piece needs its length: 4 + 1 + 14 + 1 = 20. The literals are split before "Apr"
  // and "Attachment" because \x0D would otherwise take the A as a further hex digit.
  const std::string expected = std::string("Company: Harbour Ltd\x0ETitle: Dec 31 2024 12:30:00 am\x0E\x0E") +
                               "\x0E------\x0D" + "Apr 01 2025 02:05:09 pm   Call Completed\x0D" +
                               std::string("rang\0about the quay\x0D", 20) + "Attachment: quay.doc\x0D";
  EXPECT_EQ(Memory_Image_Text(r.image), expected);
  EXPECT_EQ(r.meta_title, "Ann Lee");
  // The time stamp is the checksum of the rendered text, not a file date.
  EXPECT_EQ(Get_Current_Document_Time_Stamp(r), Checksum(expected));
  Close_Document_Reader(r);

  // No configured field has a value: the paragraph mark, then the history;
  // an unknown history type has no name and an empty attachment no line.
  ReaderState bare;
  bare.format = 61;
  ASSERT_EQ(Open_Document_Reader(bare, std::string(kSection) + "    [C2]"), open_result::kOpened);
  EXPECT_EQ(Memory_Image_Text(bare.image), "\x0E\x0E------\rApr 02 2025 09:00:00 am   Note\rlighthouse visit\r"
                                           "\x0E------\rApr 03 2025 12:00:00 pm   \rodd type\r");
  Close_Document_Reader(bare);

  // In turn: an id without brackets, a contact that is not in the database, and a database that
  // the rules do not name.
  for (const std::string& name : {std::string(kSection) + "    C1", std::string(kSection) + "    [C9]",
                                 std::string("D:\\ACT\\OTHER.ADB    [C1]")}) {
    ReaderState bad;
    bad.format = 61;
    EXPECT_EQ(Open_Document_Reader(bad, name), open_result::kCannotOpen) << name;
    Close_Document_Reader(bad);
  }
}

TEST_F(ActSourceTest, UpdateListsEveryContactOfTheSection) {
  Command("CREATE");
  const auto lines = Command("UPDATE");
  // The count is of contacts, although the line calls them files; the section has a single
  // database file.
  EXPECT_TRUE(Has(lines, std::string("ACT ") + kSection + "\t 2 files.")) << ::testing::PrintToString(lines);
  OpenForReading();
  std::set<std::string> names;
  for (const auto& [number, name] : Catalogue()) names.insert(name);
  EXPECT_TRUE(names.count(std::string(kSection) + "    [C1]") && names.count(std::string(kSection) + "    [C2]"))
      << ::testing::PrintToString(names);
  EXPECT_EQ(Postings("QUAY").size(), 2u);  // the history text and the attachment line
  EXPECT_EQ(Postings("LIGHTHOUSE").size(), 1u);
}

TEST_F(ActSourceTest, RefusalsAreReportedAndStopTheStage) {
  // The arrangements add up, because nothing is restored between cases: the second still has the
  // wrong password, and the third has neither the right password nor a database. The expected
  // messages therefore also fix the order of the checks: object first, then database, then login.
  const struct {
    const char* what;
    std::function<void()> arrange;
    const char* message;
  } cases[] = {
      {"wrong password", [&] { Write_Rules("tide43"); }, "ACT UserID and Password are not valid"},
      {"no database", [&] { fs::remove(root_ / "ACT" / "CLIENTS.ADB"); }, "ACT database failed to open"},
      {"no object", [&] { testing::Use_Engine_Folder(root_.path().string()); }, "ACT not installed on this machine"},
  };
  for (const auto& c : cases) {
    c.arrange();
    // An object kept from the case before would hide the change of folder in the last case.
    Unload_ACT_Object();
    Command("CREATE");
    const auto lines = Command("UPDATE");
    EXPECT_TRUE(Has(lines, std::string("ACT ") + kSection)) << c.what;
    EXPECT_TRUE(Has(lines, c.message)) << c.what << ::testing::PrintToString(lines);
    // The section is still announced, but without the tab and file count that follow it on
    // success.
    EXPECT_FALSE(Has(lines, "files.\t") || Has(lines, std::string("ACT ") + kSection + "\t")) << c.what;
    // "tide4" begins both passwords used here, so either one would be caught.
    for (const auto& line : lines) EXPECT_EQ(line.find("tide4"), std::string::npos) << "no password shown";
    std::string error;
    Open_ACT_Database(kSection, error);
    EXPECT_EQ(error, c.message) << c.what;
  }
}

}  // namespace
}  // namespace brev::engine
