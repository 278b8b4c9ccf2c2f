#include "engine/readers/sources/notes_source.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <optional>

#include "engine/readers/frame/document_open.h"
#include "indexing_test_support.h"
#include "module_test_support.h"
#include "registry/registry.h"
#include "testsupport/temp_dir.h"

namespace brev::engine {
namespace {
namespace fs = std::filesystem;

// Base of the modification stamps. Make_Database adds the note's id, so the first note of a
// database carries 0x5A8B6001 and the second 0x5A8B6002, and a stamp taken from the wrong note
// shows up.
constexpr std::int32_t kModified = 0x5A8B6000;

// One row for Make_Database. A note's id is its place in the list, counted from 1, and a null
// subject means that no Subject field is stored.
struct Note {
  const char* unid;
  std::optional<std::string> content;  // nullopt: the text cannot be read
  const char* subject;
};

// Notes databases of the bridge at D:\NOTES, the Notes client folder named
// by the machine registry, and TARQ.NOT naming three database files of one
// hierarchical server (one of them empty in the rules) and a missing one.
class NotesSourceTest : public testing::IndexingFixture {
 protected:
  void SetUp() override {
    IndexingFixture::SetUp();
    fs::create_directories(root_ / "NOTES");
    fs::create_directories(root_ / "CLIENT");
    // The client libraries are empty files, so it is their presence that matters. The last test
    // removes one of them and expects the bridge not to bind.
    Write("CLIENT/libnnotes.so", "");
    Write("CLIENT/libjs32.so", "");
    Make_Database("NOTES/A.NSF", {{"U-A1", "tidal survey of the estuary", "Survey"},
                                  {"U-A2", "ferry timetable for winter", nullptr}});
    Make_Database("NOTES/B.NSF", {{"U-B1", std::nullopt, "Unreadable"}});
    // NSFfilescount covers the empty entry too: a count of 3 means the numbers 0 to 2. B.NSF is
    // reached only if the empty NSFfile1 is passed over without ending the list.
    Write("IDX/TARQ.NOT",
          "[NotesRule0]\r\nServer=Hub/Acme\r\nPort=1352\r\nDocTitle=Subject\r\nNSFfilescount=3\r\n"
          "NSFfile0=D:\\NOTES\\A.NSF\r\nNSFfile1=\r\nNSFfile2=D:\\NOTES\\B.NSF\r\n"
          "[NotesRule1]\r\nNSFfilescount=1\r\nNSFfile0=D:\\NOTES\\MISSING.NSF\r\n");
    // This goes into the registry under machine_, because machine_root_ was set when the fixture
    // was constructed, before SetUp runs.
    registry::WriteValue(registry::Root::Machine, "SOFTWARE\\Lotus\\Notes", "Path", "D:\\CLIENT");
    testing::Use_Engine_Folder(BRIDGE_FOLDER);
  }
  void TearDown() override {
    Unload_Lotus_Notes_Bridge();
    State().engine_folder.clear();
    IndexingFixture::TearDown();
  }
  // The ASSERT leaves just this function when the open fails, and SetUp goes on after it.
  void Make_Database(const std::string& relative, const std::vector<Note>& notes) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((root_ / relative).c_str(), &db), SQLITE_OK);
    sqlite3_exec(db,
                 "CREATE TABLE notes(id INTEGER PRIMARY KEY, unid TEXT, modified INTEGER, content TEXT);"
                 "CREATE TABLE fields(note INTEGER, name TEXT, value TEXT);",
                 nullptr, nullptr, nullptr);
    int id = 0;
    for (const Note& note : notes) {
      ++id;
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(db, "INSERT INTO notes VALUES (?, ?, ?, ?)", -1, &s, nullptr);
      sqlite3_bind_int(s, 1, id);
      // SQLITE_TRANSIENT makes SQLite copy the text at once, so the binding does not depend on how
      // long the caller's string lives.
      sqlite3_bind_text(s, 2, note.unid, -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(s, 3, kModified + id);
      // Without content nothing is bound. SQLite stores an unbound parameter as NULL, and the
      // bridge meets that as a note whose text cannot be read.
      if (note.content) sqlite3_bind_text(s, 4, note.content->c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(s);
      sqlite3_finalize(s);
      if (note.subject != nullptr) {
        sqlite3_prepare_v2(db, "INSERT INTO fields VALUES (?, 'Subject', ?)", -1, &s, nullptr);
        sqlite3_bind_int(s, 1, id);
        sqlite3_bind_text(s, 2, note.subject, -1, SQLITE_TRANSIENT);
        sqlite3_step(s);
        sqlite3_finalize(s);
      }
    }
    sqlite3_close(db);
  }
  static std::string Read_All(ReaderState& r) { return testing::Read_Document_Text(r, 400); }

  // machine_ must stay above machine_root_: members are initialised in the order of their
  // declaration, and the second takes its value from the path of the first.
  testsupport::TempDir machine_;
  testsupport::ScopedEnv machine_root_{"BREVWIN_REGISTRY_MACHINE", machine_.path().string()};
};

TEST_F(NotesSourceTest, UpdateListsTheNotesOfEachDatabaseLastFileFirst) {
  Command("CREATE");
  const auto lines = Command("UPDATE");
  // Both positions start one past the last line, meaning not found. Once A is known to be found, b
  // < a proves the order and also that the line for B exists.
  std::size_t b = lines.size(), a = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == "NOTES D:\\NOTES\\B.NSF\t 1 files.") b = i;
    if (lines[i] == "NOTES D:\\NOTES\\A.NSF\t 2 files.") a = i;
  }
  ASSERT_LT(a, lines.size()) << ::testing::PrintToString(lines);
  EXPECT_LT(b, a) << "NSFfile2 before NSFfile0";
  EXPECT_FALSE(Has(lines, "MISSING")) << "a database that does not open is skipped";
  OpenForReading();
  std::set<std::string> names;
  for (const auto& [number, name] : Catalogue()) names.insert(name);
  // The name is built from the rule: the slash in Hub/Acme becomes a dash because slashes separate
  // the parts of the name, the port follows a colon, the backslashes of the path turn round, and
  // DocTitle is added as title=Subject.
  EXPECT_TRUE(names.count("notes://Hub-Acme:1352/D:/NOTES/A.NSF?id=1&title=Subject")) << ::testing::PrintToString(names);
  EXPECT_EQ(Postings("ESTUARY").size(), 1u);
  EXPECT_EQ(Postings("TIMETABLE").size(), 1u);
}

TEST_F(NotesSourceTest, ANoteOpensWithItsTitleDateAndText) {
  ReaderState r;
  r.format = 63;
  ASSERT_EQ(Open_Document_Reader(r, "notes://Hub-Acme:1352/D:/NOTES/A.NSF?id=1&title=Subject"), open_result::kOpened);
  // The name carries the field to read, not the title itself. Subject is looked up in note 1 and
  // gives Survey.
  EXPECT_EQ(r.meta_title, "Survey");
  EXPECT_EQ(Get_Current_Document_Time_Stamp(r), kModified + 1);
  EXPECT_NE(Read_All(r).find("tidal survey of the estuary"), std::string::npos);
  Close_Document_Reader(r);

  ReaderState unreadable;
  unreadable.format = 63;
  ASSERT_EQ(Open_Document_Reader(unreadable, "notes://Hub-Acme:1352/D:/NOTES/B.NSF?id=1"), open_result::kOpened);
  EXPECT_EQ(unreadable.document_size, 0) << "a note whose text cannot be read opens empty";
  Close_Document_Reader(unreadable);

  for (const char* name : {"notes://Hub-Acme:1352/D:/NOTES/A.NSF?id=abc", "notes://Hub-Acme:1352/D:/NOTES/A.NSF",
                           "notes://Hub-Acme/D:/NOTES/A.NSF?id=9", "notes://Hub-Acme/D:/NOTES/NONE.NSF?id=1",
                           "D:/NOTES/A.NSF?id=1"}) {
    ReaderState bad;
    bad.format = 63;
    EXPECT_EQ(Open_Document_Reader(bad, name), open_result::kCannotOpen) << name;
    Close_Document_Reader(bad);
  }
}

TEST_F(NotesSourceTest, NamesAreMadeAndTakenApart) {
  ASSERT_TRUE(Bind_Lotus_Notes_Bridge());
  // The number 7 becomes the id. An empty port and an empty title field leave out their colon and
  // &title= as well.
  EXPECT_EQ(Make_Notes_Document_Name(false, 1, 7, "Hub/Acme/EU", "", "mail\\ann.nsf", ""),
            "notes://Hub-Acme-EU/mail/ann.nsf?id=7");
  // Parsing turns the dashes of the server back into slashes but keeps forward slashes in the
  // file. A port is looked for before the first slash, so the colon of D: stays with the file. A
  // bracketed universal id is dropped, absent parts are empty, and a name of another kind leaves
  // the whole address empty.
  const struct {
    const char* name;
    Notes_Document_Address address;
  } cases[] = {
      {"notes://Hub-Acme-EU/mail/ann.nsf?id=7", {"Hub/Acme/EU", "", "mail/ann.nsf", "7", ""}},
      {"notes://Srv:1352/D:/x.nsf?id=12&title=Subject[ABC-DEF]", {"Srv", "1352", "D:/x.nsf", "12", "Subject"}},
      {"notes://Srv", {"Srv", "", "", "", ""}},
      {"D:\\plain\\file.txt", {}},
  };
  for (const auto& c : cases) {
    const Notes_Document_Address a = Parse_Notes_Document_Name(c.name);
    EXPECT_EQ(a.server, c.address.server) << c.name;
    EXPECT_EQ(a.port, c.address.port) << c.name;
    EXPECT_EQ(a.file, c.address.file) << c.name;
    EXPECT_EQ(a.id, c.address.id) << c.name;
    EXPECT_EQ(a.title_field, c.address.title_field) << c.name;
  }
}

TEST_F(NotesSourceTest, UniversalIdsGoIntoNamesWhenAsked) {
  // Replaces the fixture's rules before UPDATE reads them. This rule has neither a server nor a
  // title field.
  Write("IDX/TARQ.NOT", "[Options]\r\nWithUNIDs=1\r\n[NotesRule0]\r\nNSFfilescount=1\r\nNSFfile0=D:\\NOTES\\A.NSF\r\n");
  Command("CREATE");
  Command("UPDATE");
  OpenForReading();
  std::set<std::string> names;
  for (const auto& [number, name] : Catalogue()) names.insert(name);
  // With no server the name runs into three slashes, and the universal id follows the number in
  // brackets. The open below must find note 2 with that addition in place.
  EXPECT_TRUE(names.count("notes:///D:/NOTES/A.NSF?id=2[U-A2]")) << ::testing::PrintToString(names);
  ReaderState r;
  r.format = 63;
  ASSERT_EQ(Open_Document_Reader(r, "notes:///D:/NOTES/A.NSF?id=2[U-A2]"), open_result::kOpened);
  EXPECT_NE(Read_All(r).find("ferry timetable"), std::string::npos);
  Close_Document_Reader(r);
}

TEST_F(NotesSourceTest, WithoutTheNotesClientNothingIsScannedOrOpened) {
  // The word registry is a marker for deleting the Path value; the other entry is a file below the
  // test's root.
  for (const char* missing : {"CLIENT/libjs32.so", "registry"}) {
    if (std::string(missing) == "registry")
      registry::DeleteValue(registry::Root::Machine, "SOFTWARE\\Lotus\\Notes", "Path");
    else
      fs::remove(root_ / missing);
    // Unloading first makes the next bind look for the client again instead of keeping an earlier
    // binding.
    Unload_Lotus_Notes_Bridge();
    EXPECT_FALSE(Bind_Lotus_Notes_Bridge()) << missing;
    Command("CREATE");
    EXPECT_FALSE(Has(Command("UPDATE"), "NOTES ")) << missing;
    ReaderState r;
    r.format = 63;
    // The same name opens in an earlier test while the client is there, so the failure here comes
    // from the client and not from the name.
    EXPECT_EQ(Open_Document_Reader(r, "notes://Hub-Acme:1352/D:/NOTES/A.NSF?id=1"), open_result::kCannotOpen);
    Close_Document_Reader(r);
  }
}

}  // namespace
}  // namespace brev::engine
