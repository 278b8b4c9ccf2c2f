// The sample records database: what start-up and sign-on read is there and
// reads back through the record layer, the word index finds generated titles,
// the passwords verify only from the password store, and a second run leaves
// the data alone.
#include <gtest/gtest.h>

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "brantel32/brantel32.h"
#include "core/data_dictionary.h"
#include "core/dictionary_fields.h"
#include "core/fcb_table.h"
#include "core/field_access.h"
#include "core/password_store.h"
#include "core/record_layer.h"
#include "core/texts.h"
#include "sample_database.h"
#include "core/dates.h"
#include "sample_text.h"
#include "testsupport/files.h"
#include "testsupport/temp_dir.h"

namespace fs = std::filesystem;
using namespace brev::core;
using namespace brev::sample;

namespace {

using brev::layouts::RecordFile;
using enum brev::layouts::RecordFile;

class SampleDatabase : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new brev::testsupport::TempDir;
    brev::testsupport::RemoveAtExit(dir_->path());
    ASSERT_EQ(CreateSampleData({.data_root = dir_->path().string()}), SampleOutcome::Created);
    InitFileCodes();
    InitDataDictionary();
    db_io_connect(1, connection_);
    ASSERT_EQ(db_io_erc, 0);
  }
  static void TearDownTestSuite() {
    db_io_disconnect(1, connection_);
    db_io_appTerminate();
    delete dir_;
  }
  static fs::path Folder(std::string_view database) {
    for (const auto& info : SampleDatabases())
      if (info.name == database) return dir_->path() / info.folder;
    return {};
  }
  static void Select(std::string_view database) {
    for (const auto& info : SampleDatabases())
      if (info.name == database) db_io_setDirectory(connection_, (dir_->path() / info.folder).string(), std::string(info.prefix));
    ASSERT_EQ(db_io_erc, 0) << database;
  }
  // Every record of a file in key order, handed to `visit` in the buffer.
  template <typename Visit>
  static void Scan(RecordFile file, Visit visit, int16_t key = 0) {
    ClearRecordBuffer(file);
    db_io_start(file, key, 0, 1);
    ASSERT_EQ(db_io_erc, 0) << "file " << file;
    for (db_io_next(file, key); db_io_erc == 0; db_io_next(file, key)) visit();
    db_io_endstart(file);
  }

  static brev::testsupport::TempDir* dir_;
  static int16_t connection_;
};
brev::testsupport::TempDir* SampleDatabase::dir_ = nullptr;
int16_t SampleDatabase::connection_ = 0;

TEST_F(SampleDatabase, SignOnRecordsOfEveryUserReadBack) {
  Select("STANDARD");
  db_io_open(kUid, "");
  db_io_open(kUdb, "");
  db_io_open(kDb, "");
  ASSERT_EQ(db_io_erc, 0);
  for (const SampleUser& user : SampleUsers()) {
    ClearRecordBuffer(kUid);
    SetField(UID_user_id, std::string(user.id));
    db_io_read(kUid, 0, 0);
    ASSERT_EQ(db_io_erc, 0) << user.id;
    EXPECT_EQ(FieldText(UID_x60), "") << "no password in the user record";

    // The user's grants, as the login form scans them, each naming a DB record.
    std::vector<std::string> granted;
    ClearRecordBuffer(kUdb);
    SetField(UDB_user_id, std::string(user.id));
    SetField(UDB_database, std::string());
    db_io_start(kUdb, 0, 0, 1025);
    for (db_io_next(kUdb, 0); db_io_erc == 0 && FieldText(UDB_user_id) == user.id; db_io_next(kUdb, 0)) {
      granted.push_back(FieldText(UDB_database));
      EXPECT_EQ(FieldText(UDB_ao_no), user.ao_no) << "non-administrators need an action officer";
      EXPECT_EQ(FieldText(UDB_text), user.level);
      ClearRecordBuffer(kDb);
      SetField(DB_name, granted.back());
      db_io_read(kDb, 0, 0);
      EXPECT_EQ(db_io_erc, 0) << granted.back();
    }
    db_io_endstart(kUdb);
    EXPECT_EQ(std::set<std::string>(granted.begin(), granted.end()),
              std::set<std::string>(user.databases.begin(), user.databases.end()));
  }
  ClearRecordBuffer(kDb);
  SetField(DB_name, std::string("GENERAL"));
  db_io_read(kDb, 0, 0);
  ASSERT_EQ(db_io_erc, 0);
  EXPECT_EQ(FieldText(DB_directory), "data\\general");
  EXPECT_EQ(FieldText(DB_prefix), "GEN");
  for (RecordFile file : {kUid, kUdb, kDb}) db_io_close(file);
}

TEST_F(SampleDatabase, EveryDatabaseHasItsReleaseLevelsAndEveryFile) {
  for (const auto& info : SampleDatabases()) {
    Select(info.name);
    // Every numbered file that start-up opens exists, empty or not.
    for (RecordFile file : {kMatr, kWord, kThes, kFile, kFact, kCal, kSact, kAo, kCode, kConf, kDept, kDomv, kDocs,
                            kDwfl, kKwth, kLocn, kMove, kSndr, kBup, kUcfg, kOrg, kKrel, kStop, kAtts, kVers, kComp, kAsec,
                            kSsec, kExt, kNote, kAud, kAut, kBox, kSec, kBoxt, kBxct, kCont, kBxmv, kSpce, kRpst, kSers,
                            kUid, kDb, kUdb}) {
      db_io_open(file, "");
      EXPECT_EQ(db_io_erc, 0) << info.name << " file " << file;
      db_io_close(file);
    }
    for (const SampleUser& user : SampleUsers()) {
      db_io_TestAndSet(kPl, std::string(user.id));
      EXPECT_EQ(db_io_erc, 0) << info.name << " picking list of " << user.id;
      db_io_close(kPl);
    }

    db_io_open(kConf, "");
    ClearRecordBuffer(kConf);
    SetField(CONF_key, std::string("C00"));
    db_io_read(kConf, 0, 0);
    ASSERT_EQ(db_io_erc, 0) << info.name;
    EXPECT_EQ(FieldText(CONF_x438), "500A");
    const int32_t life = FieldNumber(CONF_x1115);
    EXPECT_TRUE(life == 0 || (life >= 15 && life <= 999)) << life;
    EXPECT_GE(FieldNumber(CONF_x1201), 0);
    EXPECT_LE(FieldNumber(CONF_x1201), 10);
    db_io_close(kConf);

    // Each level that signs on holds the search switch; only ADMIN holds the
    // administration switches.
    db_io_open(kCode, "");
    for (const SampleUser& user : SampleUsers()) {
      ClearRecordBuffer(kCode);
      SetField(CODE_type, std::string("L"));
      SetField(CODE_code, std::string(user.level));
      db_io_read(kCode, 0, 0);
      ASSERT_EQ(db_io_erc, 0) << info.name << " level " << user.level;
      std::vector<FieldValue> switches;
      GetFieldArray(CODE_switches1, switches);
      ASSERT_EQ(switches.size(), 28u);
      EXPECT_EQ(std::get<std::string>(switches[0]), "Y") << user.level;
      EXPECT_EQ(std::get<std::string>(switches[18]), user.level == "ADMIN" ? "Y" : "N") << user.level;
    }
    db_io_close(kCode);
  }
}

TEST_F(SampleDatabase, SomeRecordsAreHiddenFromTheClerkButNotFromTheAdministrator) {
  Select("STANDARD");
  db_io_open(kSec, "");
  int32_t confidential = 0;
  Scan(kSec, [&] {
    if (FieldText(SEC_code) == "CONFIDENTIAL") db_io_get_bookmark(kSec, confidential);
  });
  db_io_close(kSec);
  ASSERT_GT(confidential, 0);

  Select("GENERAL");
  auto grants_of = [&](const std::string& ao_no) {
    std::set<int32_t> codes;
    db_io_open(kAsec, "");
    Scan(kAsec, [&] {
      if (FieldText(ASEC_ao_no) == ao_no && FieldText(ASEC_access) == "A") codes.insert(FieldNumber(ASEC_sec));
    }, 1);
    db_io_close(kAsec);
    return codes;
  };
  EXPECT_TRUE(grants_of("AO001").count(confidential));
  EXPECT_FALSE(grants_of("AO003").count(confidential));
  EXPECT_FALSE(grants_of("AO003").empty());

  int confidential_folders = 0, folders = 0, attached = 0, loose = 0;
  db_io_open(kFile, "");
  Scan(kFile, [&] {
    ++folders;
    if (FieldNumber(FILE_sec) == confidential) ++confidential_folders;
  });
  db_io_close(kFile);
  db_io_open(kDocs, "");
  Scan(kDocs, [&] {
    (FieldText(DOCS_on_file) == "Y" ? attached : loose)++;
    EXPECT_NE(FieldText(DOCS_abstract), "");
    EXPECT_NE(FieldText(DOCS_author), "");
  });
  db_io_close(kDocs);
  EXPECT_GT(confidential_folders, 0);
  EXPECT_LT(confidential_folders, folders);
  EXPECT_GT(attached, 0);
  EXPECT_GT(loose, 0);
}

TEST_F(SampleDatabase, BoxesHoldFolderPartsOfTheRecordsDatabases) {
  Select("STANDARD");
  int boxes = 0;
  std::set<std::string> databases, unplaced;
  db_io_open(kBox, "");
  Scan(kBox, [&] {
    ++boxes;
    if (Trim(FieldText(BOX_space_no)).empty()) unplaced.insert(Trim(FieldText(BOX_no)));
  });
  db_io_close(kBox);
  // Every box is on a space but the last two, kept for the box list.
  EXPECT_EQ(unplaced, (std::set<std::string>{"BX00025", "BX00026"}));
  db_io_open(kBxct, "");
  Scan(kBxct, [&] { databases.insert(FieldText(BXCT_database)); });
  db_io_close(kBxct);
  EXPECT_GT(boxes, 0);
  EXPECT_EQ(databases, (std::set<std::string>{"ARCHIVE", "GENERAL"}));
}

// The C00 counter of a database (the highest record number indexed).
int32_t IndexSize(const FieldDescriptor& counter) {
  db_io_open(kConf, "");
  ClearRecordBuffer(kConf);
  SetField(CONF_key, std::string("C00"));
  db_io_read(kConf, 0, 0);
  const int32_t size = db_io_erc == 0 ? FieldNumber(counter) : 0;
  db_io_close(kConf);
  return size;
}

// The first record of a file in key 0 order: its number field and the first
// word of a text field.
std::pair<int32_t, std::string> FirstRecordWord(RecordFile file, const FieldDescriptor& number, const FieldDescriptor& text) {
  db_io_open(file, "");
  ClearRecordBuffer(file);
  db_io_start(file, 0, 0, 1);
  db_io_next(file, 0);
  std::pair<int32_t, std::string> out;
  if (db_io_erc == 0) {
    out.first = FieldNumber(number);
    out.second = FieldText(text);
    out.second = out.second.substr(0, out.second.find(' '));
  }
  db_io_endstart(file);
  db_io_close(file);
  return out;
}

// Searches the selected database's word index for a word in a field group.
std::vector<int32_t> SearchIndex(std::string word, short group, int32_t highest, short synonyms = 0) {
  for (RecordFile file : {kMatr, kWord, kThes}) {
    db_io_open(file, "");
    EXPECT_EQ(db_io_erc, 0) << file;
  }
  std::vector<int32_t> found;
  if (index_open(&Fcb(kMatr), &Fcb(kWord), &Fcb(kThes)) == 0) {
    index_option(0, 1, 2, synonyms);  // the sample's C00 search options: conflation on
    index_start(highest);
    std::vector<char> query(word.begin(), word.end());
    query.push_back('\0');
    EXPECT_EQ(index_search(query.data(), group, 0), 0) << word;
    for (int32_t record = 0; index_next(&record) == 0 && record > 0;) found.push_back(record);
    index_close();
  } else {
    ADD_FAILURE() << "index_open";
  }
  for (RecordFile file : {kMatr, kWord, kThes}) db_io_close(file);
  return found;
}

// What a user follows from record to record: a document's attachment count
// (its window's Attach Doc) is the number of its attachments, every folder
// title's subject is a record category of its database, and a space holds
// the boxes it counts as present.
TEST_F(SampleDatabase, CountsAndCategoriesLeadToTheRecordsTheyName) {
  for (std::string_view database : {"GENERAL", "ARCHIVE"}) {
    SCOPED_TRACE(std::string(database));
    Select(database);
    std::map<int32_t, int32_t> attachments;
    db_io_open(kAtts, "");
    Scan(kAtts, [&] { ++attachments[FieldNumber(ATTS_docintno)]; });
    db_io_close(kAtts);
    EXPECT_FALSE(attachments.empty());
    db_io_open(kDocs, "");
    Scan(kDocs, [&] {
      const int32_t document = FieldNumber(DOCS_internal_no);
      EXPECT_EQ(FieldNumber(DOCS_attachment_count), attachments.count(document) ? attachments[document] : 0)
          << "document " << document;
    });
    db_io_close(kDocs);

    std::set<std::string> categories;
    db_io_open(kKwth, "");
    Scan(kKwth, [&] {
      if (Trim(FieldText(KWTH_category_code)).size() > 0) categories.insert(Trim(FieldText(KWTH_term)));
    });
    db_io_close(kKwth);
    // Folders titled by a subject find it (a few carry long titles as users type them).
    int subject_folders = 0;
    db_io_open(kFile, "");
    Scan(kFile, [&] {
      const std::string title = Trim(FieldText(FILE_title1));
      const auto subjects = TitleSubjects();
      if (std::find(subjects.begin(), subjects.end(), title) == subjects.end()) return;
      ++subject_folders;
      EXPECT_TRUE(categories.count(title)) << title;
    });
    db_io_close(kFile);
    EXPECT_GT(subject_folders, 0);
  }

  Select("STANDARD");
  std::map<std::string, int32_t> boxes_on;
  db_io_open(kBox, "");
  Scan(kBox, [&] { ++boxes_on[Trim(FieldText(BOX_space_no))]; });
  db_io_close(kBox);
  int spaces = 0;
  db_io_open(kSpce, "");
  Scan(kSpce, [&] {
    ++spaces;
    const std::string space = Trim(FieldText(SPCE_no));
    EXPECT_EQ(FieldNumber(SPCE_boxes_present), boxes_on[space]) << space;
  });
  db_io_close(kSpce);
  EXPECT_GT(spaces, 0);
}

TEST_F(SampleDatabase, TheWordIndexesFindAGeneratedTitleWordAndABoxWord) {
  Select("GENERAL");
  const int32_t folders = IndexSize(CONF_file_index_size);
  ASSERT_GT(folders, 0) << "the index builder recorded the highest file folder";
  const auto [folder, title_word] = FirstRecordWord(kFile, FILE_internal_no, FILE_title1);
  const auto hits = SearchIndex(title_word, 0, folders);
  EXPECT_NE(std::find(hits.begin(), hits.end(), folder), hits.end()) << title_word << " in " << hits.size() << " hits";
  EXPECT_LT(hits.size(), static_cast<size_t>(folders)) << "a title word is not in every folder";

  Select("STANDARD");
  const int32_t boxes = IndexSize(CONF_box_index_size);
  ASSERT_GT(boxes, 0) << "boxes are indexed in the standard database";
  const auto [box, box_word] = FirstRecordWord(kBox, BOX_internal_no, BOX_description);
  const auto box_hits = SearchIndex(box_word, 3, boxes);
  EXPECT_NE(std::find(box_hits.begin(), box_hits.end(), box), box_hits.end()) << box_word;
}

// Each database's thesaurus holds the sample's synonym groups: the first word
// of a group finds the records of every other word, among them records that
// hold only the other word.
TEST_F(SampleDatabase, ASynonymSearchFindsRecordsOfTheOtherWordsOfItsGroup) {
  int only_synonym = 0;
  for (const auto& info : SampleDatabases()) {
    if (info.name == "STANDARD") continue;
    Select(info.name);
    const std::pair<short, int32_t> groups[] = {{0, IndexSize(CONF_file_index_size)},
                                                {1, IndexSize(CONF_doc_index_size)}};
    for (std::string_view line : SynonymGroups()) {
      std::vector<std::string> words;
      for (size_t at = 0; at < line.size();) {
        const size_t end = std::min(line.find(' ', at), line.size());
        words.emplace_back(line.substr(at, end - at));
        at = end + 1;
      }
      for (const auto& [group, highest] : groups) {
        const auto hits = SearchIndex(words[0], group, highest, 1);
        const std::set<int32_t> widened(hits.begin(), hits.end());
        const auto plain = SearchIndex(words[0], group, highest);
        for (int32_t record : plain) EXPECT_TRUE(widened.count(record)) << words[0] << " " << record;
        const std::set<int32_t> of_word(plain.begin(), plain.end());
        for (size_t k = 1; k < words.size(); ++k)
          for (int32_t record : SearchIndex(words[k], group, highest)) {
            EXPECT_TRUE(widened.count(record)) << info.name << ": " << words[0] << " misses " << words[k] << " in "
                                               << record;
            only_synonym += of_word.count(record) == 0;
          }
      }
    }
  }
  EXPECT_GT(only_synonym, 0) << "some record holds a synonym without the searched word";
}

// What the launcher's side services find: officers with e-mail addresses, a
// calendar of this year, and a loose public document with a sender, actions
// and two attachments whose stored files are in the image folder.
TEST_F(SampleDatabase, TheLauncherFindsAddressesACalendarAndADocumentToMail) {
  Select("GENERAL");
  db_io_open(kAo, "");
  int officers = 0;
  Scan(kAo, [&] {
    ++officers;
    EXPECT_EQ(FieldText(AO_email), FieldText(AO_no) + "@records.example");
  });
  EXPECT_GT(officers, 0);
  db_io_close(kAo);

  db_io_open(kCal, "");
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  const std::chrono::year_month_day date(today);
  const std::string key = std::to_string(static_cast<int>(date.year()) % 100 / 10) +
                          std::to_string(static_cast<int>(date.year()) % 10) + "0101";
  EXPECT_EQ(IsCalendarDay(FieldValue(key)), 'H');  // New Year's Day
  db_io_close(kCal);

  // The mailed document is the first loose public one in key 1 order.
  db_io_open(kDocs, "");
  int32_t mailed = 0;
  Scan(kDocs, [&] {
    if (mailed == 0 && FieldText(DOCS_on_file) == "N" && FieldNumber(DOCS_sec) == 0)
      mailed = FieldNumber(DOCS_internal_no);
  }, 1);
  db_io_close(kDocs);
  ASSERT_NE(mailed, 0);
  db_io_open(kComp, "");
  std::vector<std::string> stored;
  Scan(kComp, [&] {
    if (FieldNumber(COMP_docintno) == mailed) stored.push_back(FieldText(COMP_filename));
  });
  db_io_close(kComp);
  EXPECT_EQ(stored, (std::vector<std::string>{"00000001\\00010001.TXT", "00000001\\00020002.TXT",
                                              "00000001\\00030003.TXT"}));
  const fs::path images = dir_->path() / "images" / "general" / "00000001";
  EXPECT_EQ(brev::testsupport::ReadFileBytes(images / "00020002.TXT"), "Tender report as sent to the council.\r\n");
  EXPECT_TRUE(fs::exists(images / "00030003.TXT"));

  // The document has a sender and actions.
  db_io_open(kSndr, "");
  ClearRecordBuffer(kSndr);
  SetField(SNDR_no, mailed);
  db_io_read(kSndr, 0, 0);
  EXPECT_EQ(db_io_erc, 0);
  db_io_close(kSndr);
  db_io_open(kDocs, "");
  std::string file_no, part_no, doc_no;
  Scan(kDocs, [&] {
    if (FieldNumber(DOCS_internal_no) != mailed) return;
    EXPECT_EQ(FieldText(DOCS_on_file), "N");
    EXPECT_EQ(FieldNumber(DOCS_sec), 0);
    file_no = FieldText(DOCS_file_no);
    part_no = FieldText(DOCS_file_part_no);
    doc_no = FieldText(DOCS_no);
  });
  db_io_close(kDocs);
  db_io_open(kFact, "");
  int actions = 0;
  Scan(kFact, [&] {
    if (FieldText(FACT_file_no) == file_no && FieldText(FACT_part_no) == part_no && FieldText(FACT_doc_no) == doc_no)
      ++actions;
  });
  db_io_close(kFact);
  EXPECT_EQ(actions, 2);
}

// The attachments of each records database: every component a stored file
// of the image folder named by the components' rule, its name after the
// folder once only (the hit list finds components by it), a version record
// for it and an attachment record of a public document for its attachment.
// The rule is check-in's: the block folder of the file's image number, its
// slot in the block, the document's sequence and the file's own extension
// (from the original name as check-in keeps it, upper-cased; the windows
// offer to save the file as that type), each under an image number of its
// own that the counter "ids" has handed out already.
TEST_F(SampleDatabase, EachRecordsDatabaseHasAttachmentsWhoseFilesAreStored) {
  for (const char* database : {"GENERAL", "ARCHIVE"}) {
    SCOPED_TRACE(database);
    Select(database);
    std::string folder;
    for (const auto& info : SampleDatabases())
      if (info.name == database) folder = info.image_directory;
    std::replace(folder.begin(), folder.end(), '\\', '/');
    const fs::path images = dir_->path() / folder;
    struct Component {
      int32_t document, attachment, version;
      std::string stored, original;
    };
    std::vector<Component> components;
    db_io_open(kComp, "");
    Scan(kComp, [&] {
      components.push_back({FieldNumber(COMP_docintno), FieldNumber(COMP_att_no), FieldNumber(COMP_ver_no),
                            Trim(FieldText(COMP_filename)), Trim(FieldText(COMP_original_name))});
    });
    db_io_close(kComp);
    ASSERT_FALSE(components.empty());
    const std::string counter = brev::testsupport::ReadFileBytes(images / "ids");
    ASSERT_TRUE(std::regex_match(counter, std::regex("[0-9]{8}\r"))) << counter;
    const int last_drawn = std::stoi(counter);
    std::set<std::string> names;
    std::set<int> image_numbers;
    for (RecordFile file : {kAtts, kVers, kDocs}) db_io_open(file, "");
    for (const Component& c : components) {
      std::smatch parts;
      ASSERT_TRUE(std::regex_match(c.stored, parts, std::regex(R"(([0-9]{8})\\([0-9]{4})([0-9]{4})\.([A-Z]+))")))
          << c.stored;
      const int block = std::stoi(parts[1]), slot = std::stoi(parts[2]), sequence = std::stoi(parts[3]);
      EXPECT_TRUE(block >= 1 && slot >= 1 && slot <= 283 && sequence >= 1) << c.stored;  // 283 numbers a block
      const int image_number = (block - 1) * 283 + slot - 1;
      EXPECT_TRUE(image_numbers.insert(image_number).second) << c.stored;
      EXPECT_LE(image_number, last_drawn) << c.stored;
      const std::string extension = parts[4];
      EXPECT_TRUE(SameText(c.original.substr(c.original.size() - extension.size() - 1), "." + extension))
          << c.stored << " of " << c.original;
      const std::size_t slash = c.stored.find('\\');
      EXPECT_TRUE(names.insert(c.stored.substr(slash + 1)).second) << c.stored;
      ClearRecordBuffer(kDocs);
      SetField(DOCS_internal_no, c.document);
      db_io_read(kDocs, 1, 0);
      ASSERT_EQ(db_io_erc, 0) << "document of " << c.stored;
      EXPECT_EQ(FieldNumber(DOCS_sec), 0) << c.stored;
      // A dumped document's files are in its dump file only.
      const bool dumped = !Trim(FieldText(DOCS_dump_file_name)).empty();
      EXPECT_NE(fs::is_regular_file(images / c.stored.substr(0, slash) / c.stored.substr(slash + 1)), dumped)
          << c.stored;
      ClearRecordBuffer(kVers);
      SetField(VERS_docintno, c.document);
      SetField(VERS_att_no, c.attachment);
      SetField(VERS_no, c.version);
      db_io_read(kVers, 0, 0);
      EXPECT_EQ(db_io_erc, 0) << "version of " << c.stored;
      ClearRecordBuffer(kAtts);
      SetField(ATTS_docintno, c.document);
      SetField(ATTS_no, c.attachment);
      db_io_read(kAtts, 0, 0);
      EXPECT_EQ(db_io_erc, 0) << "attachment of " << c.stored;
    }
    for (RecordFile file : {kAtts, kVers, kDocs}) db_io_close(file);
  }
}

// One document of GENERAL was dumped: marked with its dump file (named from
// the program folder) and the count of its files, which the dump file holds
// under the image folder as the program folder sees it. It carries
// supplemental markings.
TEST_F(SampleDatabase, ADumpedDocumentWithSupplementalMarkings) {
  Select("GENERAL");
  db_io_open(kDocs, "");
  std::vector<std::string> marks;
  int32_t dumped = 0;
  std::vector<std::string> markings;
  Scan(kDocs, [&] {
    const std::string mark = Trim(FieldText(DOCS_dump_file_name));
    if (mark.empty()) return;
    marks.push_back(mark + "|" + std::to_string(FieldNumber(DOCS_dump_file_count)));
    dumped = FieldNumber(DOCS_internal_no);
    for (const FieldDescriptor* field : {&DOCS_supplemental1, &DOCS_supplemental2, &DOCS_supplemental3,
                                         &DOCS_supplemental4})
      markings.push_back(Trim(FieldText(*field)));
  });
  db_io_close(kDocs);
  EXPECT_EQ(marks, std::vector<std::string>{"data\\general\\DUMP0001.ZIP|2"});
  EXPECT_EQ(markings, (std::vector<std::string>{"LEGAL", "COMMERCIAL", "NO COPY", ""}));

  std::vector<std::string> stored;
  db_io_open(kComp, "");
  Scan(kComp, [&] {
    if (FieldNumber(COMP_docintno) == dumped) stored.push_back(Trim(FieldText(COMP_filename)));
  });
  db_io_close(kComp);
  ASSERT_EQ(stored.size(), 2u);
  int error = 0;
  zip_t* archive = zip_open((dir_->path() / "data" / "general" / "DUMP0001.ZIP").c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(archive, nullptr);
  std::vector<std::string> entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
    entries.push_back(zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW));
  zip_discard(archive);
  EXPECT_EQ(entries, (std::vector<std::string>{"..\\images\\general\\" + stored[0], "..\\images\\general\\" + stored[1]}));
}

TEST(SampleTexts, TheSameSeedGivesTheSameVariedTexts) {
  SampleText a(7), b(7), c(8);
  std::set<std::string> subjects;
  bool differs = false;
  for (int i = 0; i < 20; ++i) {
    const auto ta = a.Title(), tb = b.Title(), tc = c.Title();
    const std::string aa = a.Abstract(335), ab = b.Abstract(335), ac = c.Abstract(335);
    EXPECT_EQ(ta.level[0] + ta.level[1] + ta.level[2] + ta.level[3], tb.level[0] + tb.level[1] + tb.level[2] + tb.level[3]);
    EXPECT_EQ(aa, ab);
    EXPECT_LE(aa.size(), 335u);
    differs = differs || aa != ac || ta.level[0] != tc.level[0];
    subjects.insert(ta.level[0]);
  }
  EXPECT_TRUE(differs) << "another seed gives other texts";
  EXPECT_GT(subjects.size(), 5u);
}

TEST_F(SampleDatabase, PasswordsVerifyFromTheStoreOnly) {
  auto store = PasswordStore::Open(Folder("STANDARD").string(), false);
  for (const SampleUser& user : SampleUsers()) {
    EXPECT_TRUE(store.Verify(user.id, user.password)) << user.id;
    EXPECT_FALSE(store.Verify(user.id, std::string(user.password) + "x")) << user.id;
    EXPECT_EQ(store.Length(user.id), static_cast<int>(user.password.size()));
  }
  // No password appears in clear in any database file.
  for (const auto& entry : fs::recursive_directory_iterator(dir_->path())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const SampleUser& user : SampleUsers()) {
      std::string upper(user.password);
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_EQ(bytes.find(user.password), std::string::npos) << entry.path();
      EXPECT_EQ(bytes.find(upper), std::string::npos) << entry.path();
    }
  }
}

TEST(SampleDatabaseRuns, ASecondRunLeavesTheDataAloneAndRecreateReplacesItWithItsImageFolders) {
  brev::testsupport::TempDir dir;
  ASSERT_EQ(CreateSampleData({.data_root = dir.path().string()}), SampleOutcome::Created);
  const fs::path marker = dir.path() / "data" / "kept-by-the-user";
  std::ofstream(marker) << "mine";
  const auto before = fs::last_write_time(dir.path() / "data");

  EXPECT_EQ(CreateSampleData({.data_root = dir.path().string()}), SampleOutcome::LeftAlone);
  EXPECT_TRUE(fs::exists(marker));
  EXPECT_EQ(fs::last_write_time(dir.path() / "data"), before);

  // A version stored since in an image folder goes with the records it
  // belongs to: both are replaced, and kept aside under one name.
  const fs::path stored = dir.path() / "images" / "general" / "00000001" / "00000099.001";
  std::ofstream(stored) << "a version checked in since";
  std::string kept;
  EXPECT_EQ(CreateSampleData({.data_root = dir.path().string(), .recreate = true}, &kept), SampleOutcome::Created);
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_FALSE(fs::exists(stored));
  EXPECT_TRUE(fs::exists(dir.path() / "images" / "general" / "00000001"));
  EXPECT_TRUE(fs::exists(dir.path() / "data" / PasswordStore::kFileName));
  ASSERT_TRUE(fs::path(kept).filename().string().starts_with("sample-replaced-")) << kept;
  EXPECT_EQ(fs::path(kept).parent_path(), dir.path());
  EXPECT_EQ(brev::testsupport::ReadFileBytes(fs::path(kept) / "data" / "kept-by-the-user"), "mine");
  EXPECT_EQ(brev::testsupport::ReadFileBytes(fs::path(kept) / "images" / "general" / "00000001" / "00000099.001"),
            "a version checked in since");
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().rfind(".sample", 0), std::string::npos) << "left behind: " << entry.path();
}

}  // namespace
