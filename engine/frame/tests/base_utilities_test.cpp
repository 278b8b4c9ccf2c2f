/*
 * Checks the path, search, registry, document-name, password and record-file helpers, against real
 * files where they need them. The fixture's tests also lean on engine-wide state: folders,
 * settings and the neighbours' callbacks are put in place by plain assignment and taken back in
 * TearDown, so that what one test sets does not reach the next. These tests hand paths to the
 * engine in Windows form and to the standard library in host form, with Win and Host_Path turning
 * one into the other. The tests of document names and record files use none of that state and
 * stand outside the fixture.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/frame/code_pages.h"
#include "engine/frame/document_formats.h"
#include "engine/frame/document_files.h"
#include "engine/frame/dos_time.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/files.h"
#include "engine/frame/host_path.h"
#include "engine/frame/names.h"
#include "engine/frame/neighbours.h"
#include "engine/frame/password.h"
#include "engine/frame/registry_values.h"
#include "engine/frame/settings_state.h"
#include "engine_test_support.h"
#include "testsupport/temp_dir.h"

namespace brev::engine {
namespace {

using testing::EngineFixture;
using testsupport::ScopedEnv;
using testsupport::TempDir;

// Settings(), Neighbours() and State() give access to objects that outlive a test. A test that
// sets a further field of State() must have it reset in TearDown, since only the two named there
// are put back.
class BaseUtilitiesTest : public EngineFixture {
 protected:
  void SetUp() override {
    // The base fixture is set up first and torn down last, so the neighbours saved here are those
    // it leaves in place.
    EngineFixture::SetUp();
    saved_neighbours_ = Neighbours();
    Settings() = SettingsState{};
  }
  void TearDown() override {
    // A test may install a lambda that captures the fixture; left in place, it would refer to a
    // test object that no longer exists.
    Neighbours() = saved_neighbours_;
    Settings() = SettingsState{};
    State().engine_folder.clear();
    State().native_long_names = false;
    EngineFixture::TearDown();
  }
  void Touch(const std::filesystem::path& path, const std::string& contents = "") {
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary, so the file is written and closed by the end of this statement
    // and can be searched at once.
    std::ofstream(path, std::ios::binary) << contents;
  }
  std::string Win(const std::filesystem::path& path) { return Windows_Path(path.string()); }

  TempDir dir_;
  NeighbourServices saved_neighbours_;
};

TEST_F(BaseUtilitiesTest, RegistryValuesUnderTheEngineKey) {
  // Declared before the two ScopedEnv objects and so destroyed after them: the folders outlast the
  // variables that point at them.
  TempDir config, machine;
  ScopedEnv user_root("XDG_CONFIG_HOME", config.path().string());
  ScopedEnv machine_root("BREVWIN_REGISTRY_MACHINE", machine.path().string());
  char buffer[16];
  // Nothing is stored yet, so the default is copied. The result is the length without the closing
  // NUL: "Courier New" has 11 characters.
  EXPECT_EQ(Get_User_Registry_Value("QUERY", "Draft FontName", "Courier New", sizeof buffer, buffer), 11);
  EXPECT_STREQ(buffer, "Courier New");

  Set_User_Registry_Value("Query", "HiLite", "&HFF00&");
  // Written under "Query" and read under "QUERY": the section's case does not matter, and the
  // stored value wins over the default.
  EXPECT_EQ(Get_User_Registry_Value("QUERY", "HiLite", "&HFF&", sizeof buffer, buffer), 7);
  EXPECT_STREQ(buffer, "&HFF00&");
  // Of a buffer of 4, one place goes to the closing NUL, so 3 of the 7 characters fit and 3 is
  // returned.
  EXPECT_EQ(Get_User_Registry_Value("QUERY", "HiLite", "", 4, buffer), 3) << "cut to the buffer";
  EXPECT_STREQ(buffer, "&HF");

  Set_Machine_Registry_Value("WYSIWYG\\General", "HOME", "C:\\VIEW");
  EXPECT_EQ(Get_Machine_Registry_Value("WYSIWYG\\General", "HOME", "", sizeof buffer, buffer), 7);
  chmod((machine.path() / "registry-machine.ini").c_str(), 0444);
  // The superuser may write to a file of mode 0444, so the refusal is checked only where the mode
  // takes effect for the user running the test.
  if (access((machine.path() / "registry-machine.ini").c_str(), W_OK) != 0) {
    EXPECT_EQ(Get_Machine_Registry_Value("WYSIWYG\\General", "HOME", "none", sizeof buffer, buffer), 4)
        << "without full access the default stands";
  }
}

TEST_F(BaseUtilitiesTest, DirectorySearchHonoursAttributesAndNameForm) {
  Touch(dir_ / "b Long Name.doc");
  Touch(dir_ / "a.txt", "12345");
  Touch(dir_ / ".hidden");
  std::filesystem::create_directory(dir_ / "Sub");
  std::filesystem::create_directory_symlink(dir_ / "Sub", dir_ / "link to Sub");
  // Walks a whole search the way callers do: First and Next both leave their outcome in
  // State().dos_error, and the record holds an entry only while that is 0.
  auto names = [&](uint8_t attributes, Dos_Find_Entries wanted = Dos_Find_Entries::kAll) {
    std::vector<std::string> found;
    DosSearchRecord record;
    for (Dos_Find_First(Win(dir_ / "*.*"), attributes, record, wanted); State().dos_error == 0;
         Dos_Find_Next(record)) {
      found.push_back(record.name);
    }
    return found;
  };
  // With no attributes asked for, the hidden file and the folder are left out, but the link to the
  // folder is listed as a plain entry. Names come in upper case while native_long_names is off.
  EXPECT_EQ(names(0), (std::vector<std::string>{"A.TXT", "B LONG NAME.DOC", "LINK TO SUB"}));
  State().native_long_names = true;
  // With native names on, the spelling on disk is kept and the order is that of the character
  // codes, so "Sub" comes before "a.txt".
  EXPECT_EQ(names(kAttrDirectory | kAttrHidden),
            (std::vector<std::string>{".", "..", ".hidden", "Sub", "a.txt", "b Long Name.doc", "link to Sub"}));
  // A search for folders passes over files and links, as their entries show them.
  EXPECT_EQ(names(kAttrDirectory | kAttrHidden, Dos_Find_Entries::kFoldersOnly),
            (std::vector<std::string>{".", "..", "Sub"}));

  DosSearchRecord record;
  // The "?" stands for the single "x", and "A.T?T" finds "a.txt" although native names are still
  // on: matching ignores case.
  Dos_Find_First(Win(dir_ / "A.T?T"), 0, record);
  ASSERT_EQ(State().dos_error, 0);
  EXPECT_EQ(record.size, 5);
  EXPECT_EQ(record.attributes & kAttrDirectory, 0);
  EXPECT_NE(record.time, 0);
  Dos_Find_Next(record);
  // The pattern fits one file, so the second step already ends the search. A first call that finds
  // nothing, as for "*.XLS" below, is only required to leave some error.
  EXPECT_EQ(State().dos_error, kDosNoMoreFiles);
  Dos_Find_First(Win(dir_ / "*.XLS"), 0, record);
  EXPECT_NE(State().dos_error, 0);
}

TEST_F(BaseUtilitiesTest, LongFileNameRestoresEachComponent) {
  Touch(dir_ / "Long Folder" / "Some File.txt");
  const std::string real = Win(dir_ / "Long Folder" / "Some File.txt");
  // The upper-case form exists nowhere on disk; each part has to be looked up in its folder to get
  // its real spelling back.
  EXPECT_EQ(Long_File_Name(Upper_Case_String(real)), real);
  // The folder part is restored while the wildcard, which names no entry, is passed through as it
  // stands.
  EXPECT_EQ(Long_File_Name(Upper_Case_String(Win(dir_ / "Long Folder")) + "\\*.*"), Win(dir_ / "Long Folder") + "\\*.*");
  const std::string missing = Win(dir_ / "NOPE" / "X.TXT");
  // A part that is not found leaves the whole name as given; so does a bare drive, which has no
  // part to look up.
  EXPECT_EQ(Long_File_Name(missing), missing);
  EXPECT_EQ(Long_File_Name("C:"), "C:");
  EXPECT_EQ(Short_File_Name(real), real);
}

TEST_F(BaseUtilitiesTest, FreeSpaceOfKnownAndUnknownDrives) {
  // The whole free space, not a count capped at 2 GiB: other writers may
  // change it a little between the two measures.
  const int64_t free = Disk_Free(0);
  const auto available = static_cast<int64_t>(std::filesystem::space(".").available);
  EXPECT_GT(free, 0);
  // The two measures are taken one after the other, so they may differ by up to 64 MiB (64 shifted
  // left by 20 bits). Drive 0 is the current one, which is why it is compared with ".".
  EXPECT_LE(std::llabs(free - available), int64_t{64} << 20) << free << " against " << available;
  // Drives count from 1 for A:, so 17 is Q:. An unmapped drive gives -1, which cannot be mistaken
  // for a full disk's 0.
  EXPECT_EQ(Disk_Free(17), -1) << "drive Q: is not mapped";
}

TEST_F(BaseUtilitiesTest, SearchFileLooksInTheEngineFolderThenAlongPath) {
  Touch(dir_ / "engine" / "TARQ.SYN");
  Touch(dir_ / "bin" / "TARQ.NLI");
  // The engine folder is kept with its closing backslash, as the name of the file is joined to it.
  State().engine_folder = Win(dir_ / "engine") + "\\";
  // The first folder of PATH does not exist; the search has to pass over it and go on to the
  // second.
  ScopedEnv path("PATH", "/nonexistent:" + (dir_ / "bin").string());
  std::string full;
  EXPECT_TRUE(Search_File("TARQ.SYN", full));
  EXPECT_EQ(full, Win(dir_ / "engine" / "TARQ.SYN"));
  EXPECT_TRUE(Search_File("TARQ.NLI", full));
  EXPECT_EQ(full, Win(dir_ / "bin" / "TARQ.NLI"));
  EXPECT_FALSE(Search_File("TARQ.CWD", full));
  // On failure Search_File hands back the bare name it was given, whereas Locate_File answers with
  // an empty text. Callers of the first must therefore go by the result, not by the text.
  EXPECT_EQ(full, "TARQ.CWD");
  EXPECT_EQ(Locate_File("TARQ.CWD"), "");
}

TEST_F(BaseUtilitiesTest, TemporaryNamesAreFreshFilesInTheWorkFolder) {
  const std::string first = Temp_File_Name();
  const std::string second = Temp_File_Name();
  EXPECT_NE(first, second);
  EXPECT_TRUE(File_Exists(first)) << "the name is reserved by an empty file";
  EXPECT_EQ(File_Name_Part(first).substr(0, 4), "TARQ");
  // Both files were made before the swap folder was set to dir_, so they lie outside it and the
  // test removes them itself.
  std::filesystem::remove(Host_Path(first));
  std::filesystem::remove(Host_Path(second));

  Settings().swap_folder = Win(dir_.path()) + "\\";
  const std::string html = Temp_File_Name_With_Ext(".HTM");
  // Directory_Part keeps the closing backslash, so the swap folder must be set with one for the
  // two to be equal. The extension, by contrast, comes back without its dot.
  EXPECT_EQ(Directory_Part(html), Settings().swap_folder);
  EXPECT_EQ(File_Extension(html), "HTM");
  EXPECT_TRUE(File_Exists(html)) << "created exclusively, never by a later rename";
}

TEST_F(BaseUtilitiesTest, ChmFilesAreKnownByNameAndSignature) {
  // Each file but the first lacks one condition: fake.chm has the name without the signature,
  // help.txt the signature without the name. A file that does not exist is simply no help file.
  Touch(dir_ / "help.chm", "ITSF....");
  Touch(dir_ / "fake.chm", "MZ");
  Touch(dir_ / "help.txt", "ITSF");
  EXPECT_TRUE(Is_Chm_File(Win(dir_ / "help.chm")));
  EXPECT_FALSE(Is_Chm_File(Win(dir_ / "fake.chm")));
  EXPECT_FALSE(Is_Chm_File(Win(dir_ / "help.txt")));
  EXPECT_FALSE(Is_Chm_File(Win(dir_ / "none.chm")));
}

TEST_F(BaseUtilitiesTest, AnnotationFileNames) {
  const std::string docs = Win(dir_ / "docs.v2");
  EXPECT_EQ(Annotation_File_Name(docs + "\\report.doc"), docs + "\\report.ANN");
  EXPECT_EQ(Annotation_File_Name(docs + "\\README"), docs + "\\README.ANN") << "a folder's dot is no extension";
  // For an archive's member the annotation is named after the member, "inner", and placed in the
  // folder of the archive.
  EXPECT_EQ(Annotation_File_Name(docs + "\\pack.zip (inner.txt)"), docs + "\\inner.ANN");

  Settings().annotation_folder = "C:\\ANN";
  // The document's path without its drive goes under the annotation folder.
  EXPECT_EQ(Annotation_File_Name(docs + "\\pack.zip (inner.txt)"), "C:\\ANN" + docs.substr(2) + "\\inner.ANN");
  // Cleared again so that the last check below finds its annotation beside the SQL document.
  Settings().annotation_folder.clear();

  // The section is named after the prefix of the document name, and its DB entry gives the
  // database whose folder the documents belong to.
  Touch(dir_ / "db" / "TARQ.SQL", "[Orders]\r\nDB=" + Win(dir_ / "sqldata" / "orders.mdb") + "\r\n");
  Neighbours().Database_Folder = [&] { return Win(dir_ / "db") + "\\"; };
  Neighbours().Current_Document_Format = [] { return format::kSql; };
  // "Orders: 1234 " loses the blanks around its number, and the folder of orders.mdb is put before
  // it.
  EXPECT_EQ(SQL_Document_File_Name("Orders: 1234 "), Win(dir_ / "sqldata") + "\\1234.");
  // "Other" has no section in TARQ.SQL, so the database folder itself is used.
  EXPECT_EQ(SQL_Document_File_Name("Other:77"), Win(dir_ / "db") + "\\77.");
  EXPECT_EQ(Annotation_File_Name("Orders:1234"), Win(dir_ / "sqldata") + "\\1234.ANN");
}

// One reading of every composite name, where its reader splits it: after
// the container's, message's or table's own name in the last part of its
// path. The folders hold dots, blanks, parentheses and containers'
// extensions, under a dotted root as the default data folder has
// (~/.local/share/brevwin); members hold parentheses and brackets. The
// kinds the readers ask by (Is_Zip_Member_Name and its like) are read from
// the same split. Under a root that makes every name longer than 255
// characters, each name splits just as it does under the short one.
TEST(DocumentNamePartsTest, TheFileADocumentIsReadFromAndItsMember) {
  const std::string short_root = "C:\\HOME\\.LOCAL\\SHARE\\BREVWIN\\";
  // The short root has 29 characters; with 121 and 134 more the long one has 284. Position 255
  // falls within the run of B, so a name cut there would lose its last part and with it everything
  // to be split. Each single part stays below 255.
  const std::string long_root = short_root + std::string(120, 'A') + "\\" + std::string(130, 'B') + ".V2\\";
  // Rows that do not start with root are the same in both rounds; the others are tried at both
  // lengths.
  for (const std::string& root : {short_root, long_root}) {
    const struct {
      std::string name;
      std::uint8_t format;
      std::string file;
      // Members of archives, help files and binders and records of XML files are given without
      // their outer parentheses. The tail of a table or a message is kept as written, so "M0.EML
      // (note0.txt)   [0]" has the member "(note0.txt)   [0]".
      std::string member;
      const char* kind;  // z: ZIP member, c: help page, b: binder member, m: .MSG attachment, e: .EML attachment
    } cases[] = {
        {root + "DOCS\\REPORT.TXT", format::kAscii, root + "DOCS\\REPORT.TXT", "", ""},
        {root + "DOCS\\PACK.ZIP (A\\B.TXT)", format::kAscii, root + "DOCS\\PACK.ZIP", "A\\B.TXT", "z"},
        // tables in folders whose names hold blanks and dots
        {root + "MY DATA\\STAFF.DBF 000001 NOTES ANN", format::kDbase, root + "MY DATA\\STAFF.DBF",
         "000001 NOTES ANN", ""},
        {root + "V1.2 DATA\\STAFF.DBF 000001 NOTES", format::kDbase, root + "V1.2 DATA\\STAFF.DBF", "000001 NOTES", ""},
        {root + "V1.2 2020 FILES\\STAFF.DBF 000012", format::kDbase, root + "V1.2 2020 FILES\\STAFF.DBF", "000012", ""},
        {root + "MY DATA\\STAFF (1).DBF 000001 NOTES ANN (1.5) C:\\X", format::kDbase, root + "MY DATA\\STAFF (1).DBF",
         "000001 NOTES ANN (1.5) C:\\X", ""},
        {root + "MY DATA\\STAFF.DBF (000003 NOTES CAROL)", format::kDbase, root + "MY DATA\\STAFF.DBF",
         "(000003 NOTES CAROL)", ""},
        {root + "MY DATA\\STAFFDBF 000001", format::kDbase, root + "MY DATA\\STAFFDBF 000001", "", ""},
        {root + "EXPORT V1.2 202405 COPY\\STAFF.DBF 000001 NOTES", format::kDbase,
         root + "EXPORT V1.2 202405 COPY\\STAFF.DBF", "000001 NOTES", ""},
        // archives in a folder named like an archive, and members with parentheses
        {root + "OLD.ZIP (2020)\\PACK.ZIP (NOTE (1).TXT)", 0, root + "OLD.ZIP (2020)\\PACK.ZIP", "NOTE (1).TXT", "z"},
        {root + "OLD.ZIP (2020) KEPT\\PACK.ZIP (M.TXT)", 0, root + "OLD.ZIP (2020) KEPT\\PACK.ZIP", "M.TXT", "z"},
        {root + "OLD.ZIP (2020)\\NOTES (1)", 0, root + "OLD.ZIP (2020)\\NOTES (1)", "", ""},
        {root + "MINUTES (2).zip (AGENDA.TXT)", 0, root + "MINUTES (2).zip", "AGENDA.TXT", "z"},
        {root + "A.ZIP (1).ZIP (M.TXT)", 0, root + "A.ZIP (1).ZIP", "M.TXT", "z"},
        {root + "PACK.ZIP (REPORT).TXT)", 0, root + "PACK.ZIP", "REPORT).TXT", "z"},
        {root + "PACK.ZIP (REPORT (1.TXT)", 0, root + "PACK.ZIP", "REPORT (1.TXT", "z"},
        {root + "PACK.ZIP (OLD.MSG (2) [X].TXT)", 0, root + "PACK.ZIP", "OLD.MSG (2) [X].TXT", "z"},
        {"C:\\X.ENC (M.DOC)", 0, "C:\\X.ENC", "M.DOC", "z"},
        {"C:\\PACK.ZIP(NOTE.TXT)", 0, "C:\\PACK.ZIP(NOTE.TXT)", "", ""},  // no blank before the '('
        {root + "A (B)\\X.chm  (dir (1)/p.htm)", 0, root + "A (B)\\X.chm", "dir (1)/p.htm", "c"},
        {root + "BINDER.OBD (1)", 0, root + "BINDER.OBD", "1", "b"},
        // messages' attachments, in a folder named like a message
        {root + "MAIL.MSG (plan  v2 .doc)   [__attach_version1.0_#00000000]", 0, root + "MAIL.MSG",
         "(plan  v2 .doc)   [__attach_version1.0_#00000000]", "m"},
        {root + "NOTES.MSG (OLD) [1].TXT", 0, root + "NOTES.MSG (OLD) [1].TXT", "", ""},
        {root + "SAVED.EML (1)\\M0.EML (note0.txt)   [0]", 0, root + "SAVED.EML (1)\\M0.EML", "(note0.txt)   [0]", "e"},
        {root + "SAVED.EML (1)\\M0.EML (a.zip)   [1] (INNER (2).TXT)", format::kAscii, root + "SAVED.EML (1)\\M0.EML",
         "(a.zip)   [1] (INNER (2).TXT)", "ez"},
        {root + "SAVED.EML (1)\\M0.EML (t.dbf)   [2] (T.DBF 000001 NOTES)", format::kDbase,
         root + "SAVED.EML (1)\\M0.EML", "(t.dbf)   [2] (T.DBF 000001 NOTES)", "e"},
        {root + "SAVED.EML (1)\\NOTE [1].TXT", 0, root + "SAVED.EML (1)\\NOTE [1].TXT", "", ""},
        {root + "M.EML (report (v2) [draft].pdf)   [3]", 0, root + "M.EML", "(report (v2) [draft].pdf)   [3]", "e"},
        {root + "M.EML (report (1.pdf)   [2]", 0, root + "M.EML", "(report (1.pdf)   [2]", "e"},
        {root + "PAGE.MHT (logo.gif)   [0]", 0, root + "PAGE.MHT", "(logo.gif)   [0]", ""},
        // records of an XML file
        {root + "V1.2 DATA\\DATA (1).TXT (120)", format::kXml, root + "V1.2 DATA\\DATA (1).TXT", "120", ""},
        {root + "A (1)\\DATA.XML", format::kXml, root + "A (1)\\DATA.XML", "", ""},
        // no local file
        {"HTTP://HOST/PAGE.HTM", format::kHtml, "", "", ""},
        {"DMS: 4711", 0, "", "", ""},
        {"MAPI: INBOX [1-7]", format::kEmail, "", "", ""},
        {"Orders:1234", format::kSql, "", "", ""},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      // Only the split takes the format. The questions about the kind below get the name alone and
      // must reach the same reading without it.
      const Document_Name_Parts parts = Document_Name_Parts_Of(c.name, c.format);
      EXPECT_EQ(parts.file, c.file);
      EXPECT_EQ(parts.member, c.member);
      const std::string kind = c.kind;
      // An archive attached to a message gives a name of two kinds, "ez", so these two letters are
      // searched for; the other kinds stand alone in the table and are compared whole.
      EXPECT_EQ(Is_Zip_Member_Name(c.name), kind.find('z') != std::string::npos);
      EXPECT_EQ(Is_Chm_Member_Name(c.name), kind == "c");
      EXPECT_EQ(Is_Binder_Member_Name(c.name), kind == "b");
      EXPECT_EQ(Is_Msg_Member_Name(c.name), kind == "m");
      EXPECT_EQ(Is_Eml_Member_Name(c.name), kind.find('e') != std::string::npos);
    }
  }
}

// A message's attachment as the readers of messages take it apart.
TEST(DocumentNamePartsTest, AnAttachmentsMessageNameKeyAndMember) {
  // The folder's own name looks like a message followed by a number in parentheses; only the last
  // part of the path may be split.
  const std::string folder = "C:\\HOME\\.LOCAL\\SAVED.EML (1)\\";
  // In "M0.EML (a (1).zip) [12] (INNER (2).TXT)" the attachment is "a (1).zip" and the key "12".
  // Both lose their brackets, while the member of the attached archive keeps its own.
  const struct {
    std::string name;
    Attachment_Name_Parts parts;
  } cases[] = {
      {folder + "M0.EML (note0.txt)   [0]", {folder + "M0.EML", "note0.txt", "0", ""}},
      {folder + "M0.EML (a (1).zip)                [12] (INNER (2).TXT)",
       {folder + "M0.EML", "a (1).zip", "12", "(INNER (2).TXT)"}},
      {folder + "M0.EML (report (1.pdf)   [2]", {folder + "M0.EML", "report (1.pdf", "2", ""}},
      {"C:\\MAIL.MSG (plan  v2 .doc)   [__attach_version1.0_#00000001]",
       {"C:\\MAIL.MSG", "plan  v2 .doc", "__attach_version1.0_#00000001", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Attachment_Name_Parts> parts = Attachment_Name_Parts_Of(c.name);
    // Stops here for an empty result, since the checks below read through the optional.
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(parts->message, c.parts.message);
    EXPECT_EQ(parts->attachment, c.parts.attachment);
    EXPECT_EQ(parts->key, c.parts.key);
    EXPECT_EQ(parts->member, c.parts.member);
  }
  // Refused in turn: a name with no message in it, a message with no attachment, a message whose
  // name before the dot is only a blank, an empty key, and text after the key that is not a member
  // in parentheses.
  for (const std::string& other : {folder + "NOTE [1].TXT", folder + "M0.EML", std::string("C:\\ .EML (a)   [0]"),
                                   folder + "M0.EML (a)   [] ", folder + "M0.EML (a)   [0] X"})
    EXPECT_FALSE(Attachment_Name_Parts_Of(other).has_value()) << other;
}

TEST_F(BaseUtilitiesTest, ExpandFileNameResolvesDotsAgainstTheCurrentFolder) {
  const std::string here = Expand_File_Name("x.txt");
  EXPECT_EQ(File_Name_Part(here), "x.txt");
  // "." is dropped and "b" is cancelled by the ".." after it, which leaves a\c.txt. The test
  // creates none of these folders.
  EXPECT_EQ(Expand_File_Name("a\\.\\b\\..\\c.txt"), Directory_Part(here) + "a\\c.txt");
  EXPECT_EQ(Expand_File_Name("C:\\a\\..\\b"), "C:\\b");
  // Current_Directory gives upper case and a closing backslash, while Expand_File_Name keeps the
  // real case, so one side is converted first.
  EXPECT_EQ(Upper_Case_String(Directory_Part(here)), Current_Directory());
}

TEST_F(BaseUtilitiesTest, PasswordsRoundTripAndBrokenFormsReadAsEmpty) {
  // A password of 127 characters becomes 254 scrambled ones, which still fit a short string of
  // 255.
  for (const std::string& password : std::vector<std::string>{"", "secret", "P@ss word~1", std::string(127, 'x')}) {
    const std::string scrambled = Scramble_Password(password);
    EXPECT_EQ(scrambled.size(), 2 * password.size());
    // For the empty password both sides would be empty and the check would fail, so "x" stands in
    // for it.
    EXPECT_NE(scrambled.substr(0, password.size()), password.empty() ? "x" : password);
    EXPECT_EQ(Unscramble_Password(scrambled), password);
  }
  // A broken form gives a text of one NUL character, not an empty text, so it stays distinct from
  // a password that really is empty.
  const std::string broken(1, '\0');
  EXPECT_EQ(Unscramble_Password("abc"), broken) << "odd length";
  std::string tampered = Scramble_Password("secret");
  // Picks a character that differs from the present one whichever that is, so the form is changed
  // for certain.
  tampered[0] = static_cast<char>(tampered[0] == '!' ? '"' : '!');
  EXPECT_EQ(Unscramble_Password(tampered), broken);
  // A password holding a tab is not scrambled; the result is empty, the same as for an empty
  // password.
  EXPECT_EQ(Scramble_Password("tab\there"), "");
}

}  // namespace
}  // namespace brev::engine

namespace brev::engine {
namespace {

// Sizes, positions and counts of a record file are all in records, here of 6 bytes, not in bytes.
TEST(RecordFileTest, BlocksOfRecordsAndPositions) {
  testsupport::TempDir dir;
  RecordFile file;
  file.record_size = 6;
  ASSERT_EQ(file.file.Open((dir / "TARQ.IXA").string(), FileAccessMode::kUpdate, OpenDisposition::kCreateAlways),
            kIoOk);
  const char records[] = "aaaaaabbbbbbcccccc";
  int16_t count = 0;
  Block_Write(file, records, 3, count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Record_File_Size(file), 3);
  // Writing leaves the position behind the last record, so the end is reported without a seek.
  EXPECT_TRUE(Record_File_Eof(file));
  Record_File_Seek(file, 1);
  EXPECT_EQ(Record_File_Position(file), 1);
  char back[12] = {};
  // Four records are asked for, but from position 1 only two of the three remain; their 12 bytes
  // fill the buffer exactly, and count tells how many came.
  Block_Read(file, back, 4, count);
  EXPECT_EQ(count, 2) << "only two records are left";
  EXPECT_EQ(std::string(back, 12), "bbbbbbcccccc");
  int32_t dos = 0;
  // A packed DOS time holds seconds in steps of two, so an even number such as 58 comes back
  // unchanged.
  Pack_Time(DateTimeRecord{1999, 12, 31, 23, 59, 58}, dos);
  Set_File_Time(file, dos);
  int32_t read_back = 0;
  Get_File_Time(file, read_back);
  EXPECT_EQ(read_back, dos);
  EXPECT_EQ(file.io_result, 0);
}

}  // namespace
}  // namespace brev::engine
