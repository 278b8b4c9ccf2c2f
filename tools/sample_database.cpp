#include "sample_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "attachments/image_numbers.h"
#include "codepage/codepage.h"
#include "core/data_dictionary.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/password_store.h"
#include "core/record_layer.h"
#include "core/title_keys.h"
#include "files/descriptor_writes.h"
#include "files/held_folder.h"
#include "recordio/password_table.h"
#include "recordio/recordio_config.h"
#include "own_file_modes.h"
#include "pdf_fixture.h"
#include "sample_server.h"
#include "sample_text.h"
#include "word_index_db.h"

namespace brev::sample {
namespace fs = std::filesystem;
using namespace brev::core;

namespace {

constexpr int kModuleSwitches = 28, kFunctionSwitches = 44;

// Bookmarks of the security codes: SEC records are added in this order to an
// empty file, so the record numbers are 1, 2 and 3.
constexpr std::string_view kSecurityCodes[] = {"PUBLIC", "RESTRICTED", "CONFIDENTIAL"};
constexpr int32_t kPublic = 1, kRestricted = 2, kConfidential = 3;

const SampleDatabaseInfo kDatabases[] = {
    {"STANDARD", "data", "data", "STD", "Standard database", "images\\standard"},
    {"GENERAL", "data\\general", "data/general", "GEN", "General correspondence", "images\\general"},
    {"ARCHIVE", "data\\archive", "data/archive", "ARC", "Archived records", "images\\archive"},
};

const SampleUser kUsers[] = {
    {"ADMIN", "System Administrator", "records1", "ADMIN", "AO001", {"STANDARD", "GENERAL", "ARCHIVE"}},
    {"OFFICER", "Records Officer", "officer7", "OFFICER", "AO002", {"GENERAL", "ARCHIVE"}},
    {"CLERK", "Search Clerk", "search22", "SEARCH", "AO003", {"GENERAL"}},
};

// Security levels: which of the 28 module switches they hold.
struct Level {
  std::string_view code, description;
  int modules_up_to;  // switches 0..modules_up_to are "Y"
  bool functions;     // every function switch "Y"
};
constexpr Level kLevels[] = {
    {"ADMIN", "Administrator", 27, true},
    {"OFFICER", "Records officer", 9, true},
    {"SEARCH", "Search only", 0, false},
};

// Grants of each action officer number: the security codes (bookmarks) the
// officer may see. AO001 sees everything, AO003 only public records.
const std::map<std::string_view, std::vector<int32_t>> kGrants = {
    {"AO001", {kPublic, kRestricted, kConfidential}},
    {"AO002", {kPublic, kRestricted}},
    {"AO003", {kPublic}},
    {"AO004", {kPublic}},
    {"AO005", {kPublic, kRestricted}},
};

struct Code {
  std::string_view type, code, description;
};
constexpr Code kCodes[] = {
    {"D", "PER", "Permanent retention"},     {"D", "DES", "Destroy after retention"},
    {"D", "TRF", "Transfer to archives"},    {"F", "ADM", "Administrative file"},
    {"F", "OPS", "Operational file"},        {"F", "FIN", "Financial file"},
    {"G", "LETTER", "Letter"},               {"G", "MEMO", "Internal memorandum"},
    {"G", "REPORT", "Report"},               {"G", "INVOICE", "Invoice"},
    {"G", "MINUTES", "Minutes of a meeting"}, {"S", "R7Y", "Retain seven years"},
    {"S", "R25Y", "Retain twenty-five years"}, {"S", "PERM", "Retain permanently"},
    {"M", "PAPER", "Paper"},                 {"M", "EMAIL", "Electronic mail"},
    {"M", "PHOTO", "Photograph"},            {"E", "A4", "A4 sheet"},
    {"E", "A3", "A3 sheet"},                 {"E", "PDF", "Portable document"},
    {"O", "COUNCIL", "Council"},             {"O", "MINISTRY", "Government ministry"},
    {"O", "PUBLIC", "Member of the public"}, {"V", "VITAL", "Vital record"},
    {"A", "RPY", "Reply required"},          {"A", "FYI", "For information"},
    {"A", "ACT", "Action required"},
};

struct Named {
  std::string_view code, name;
};
constexpr Named kDepartments[] = {
    {"ENG", "Engineering Services"}, {"FIN", "Finance"}, {"COM", "Community Services"}, {"ADM", "Administration"}};
constexpr Named kLocations[] = {{"REG1", "Central registry"}, {"REG2", "Branch registry"}, {"OFF", "Officer's desk"}};
constexpr Named kOfficers[] = {{"AO001", "ADMINISTRATOR, S."}, {"AO002", "OFFICER, R."}, {"AO003", "CLERK, S."},
                               {"AO004", "PENROSE, D.K."},     {"AO005", "THORNTON, M."}};
constexpr Named kSeries[] = {{"CORR", "Correspondence series"}, {"FIN", "Financial records series"},
                             {"WORKS", "Public works series"}};
constexpr Named kBoxTypes[] = {{"STD", "Standard carton"}, {"LGE", "Large carton"}, {"PLAN", "Plan drawer"}};
constexpr Named kRecordsCentres[] = {{"NORTHGATE", "12 Northgate Road, Kingsbridge"},
                                     {"QUAYSIDE", "Unit 4, Quayside Industrial Estate"}};
constexpr std::string_view kNoiseWords[] = {"A", "AN", "AND", "AT", "BY", "FOR", "IN", "OF", "ON", "THE", "TO"};
constexpr std::string_view kImportantWords[] = {"HERITAGE", "HARBOUR", "TENDERS"};

// Level 1 titles longer than their 15-character prefix, with the commas,
// semicolons, full stops and doubled blanks that normalising drops.
constexpr std::string_view kLongTitles[] = {
    "Staff, Leave;  Annual. Requests",
    "Roads, Bridges and Footpaths; Maintenance Programme",
    "Council Meetings.  Committees, Agendas; Minutes",
};

// Captions of the configuration records C04-C07: the usual texts, with the
// four title levels named after what the sample's titles hold.
constexpr std::string_view kFileCaptions[] = {
    "File Folder No", "Part No", "Old Series No", "Subject", "Topic", "Place", "Aspect", "Description", "", "", "",
    "", "Date created", "Date closed", "Arch/Des Date", "Trap reason", "Disposition", "File Type", "Department",
    "Retention", "Location", "Event Date1", "Event Date2", "Barcode No", "Active Until Date", "Series",
    "User code 1", "User code 2", "User code 3", "Security", "Record Category ID", "Related Files",
    "Permanent Record", "Vital Record Type", "Supplemental Markup", "Last Review Date", "Next Review Date",
    "User Box No."};
constexpr std::string_view kDocumentCaptions[] = {
    "File/Part No", "Reg No", "Delegator", "Senders ref", "Action Officer", "Author", "Location/Note", "Abstract",
    "", "", "", "", "Major", "Folio", "Doc Type", "Author Type", "Reply Period", "Dated", "Received", "Reply Due",
    "Reply Sent", "Inward", "Outward", "Memo/Minute", "Other", "Event Date1", "Event Date2", "Arch/Des Date",
    "Barcode No", "Active Until Date", "Retention", "On File", "User code 1:", "User code 2:", "User code 3:",
    "Supplemental Markup", "Media Type", "Format", "Publication Date", "Addressees", "Other Addressees",
    "Originating Org.", "Vital Record Type", "Permanent Record", "Record Category ID", "Record Category",
    "Related Documents", "Last Review Date", "Next Review Date", "User Box Number", "Security Code"};
constexpr std::string_view kBoxCaptions[] = {
    "User Box No", "Date Created", "Description", "Status", "Box Type", "Department", "Retention", "Key Contact",
    "Active Until", "Event Date1", "Event Date2", "Arch/Des Date", "Contents From Date", "Contents To Date",
    "Series Code", "Consignment No", "Other Content", "Records Center BoxNo", "Available", "Barcode No",
    "Security Code", "Space Number", "Permanent Record", "Record Category ID", "Record Category",
    "Last Review Date", "Next Review Date", "Related Boxes"};
constexpr std::string_view kSpaceCaptions[] = {"Space No", "Records Center", "Rec Center Space", "Barcode No",
                                               "Floor", "Room", "Row", "Bay", "Shelf", "Slot", "Capacity",
                                               "Boxes Present", "Space Left"};
static_assert(std::size(kFileCaptions) == 38 && std::size(kDocumentCaptions) == 51);
static_assert(std::size(kBoxCaptions) == 28 && std::size(kSpaceCaptions) == 13);

// Senders of documents, one SNDR record each.
struct Sender {
  std::string_view name;
  std::array<std::string_view, 4> address;
  std::string_view salutation, title, organisation, phone, email, portfolio;
};
constexpr Sender kSenders[] = {
    {"Harbour Board", {"Quay Road", "Kingsbridge", "", ""}, "Sirs", "Secretary", "Kingsbridge Harbour Board",
     "01548 555010", "office@harbour.example", "Harbours"},
    {"M. Ashworth", {"14 Fore Street", "Salcombe", "Devon", ""}, "Madam", "Chair", "Salcombe Residents",
     "01548 555211", "ashworth@residents.example", "Community"},
    {"Highways Office", {"County Hall", "Topsham Road", "Exeter", ""}, "Sirs", "Engineer",
     "County Highways", "01392 555300", "highways@county.example", "Roads"},
};

// The box that shows what the box windows can show: a holder, several
// lines of other content, loose documents of both records databases and
// related boxes (its internal number; the box number is BX00005).
constexpr int32_t kShowcaseBox = 5;
// The content line of the last box, longer than the box list shows.
constexpr std::string_view kLongContentLine =
    "Ledgers of mooring fees, harbour dues and berth rents, with the harbour master's day books and the "
    "correspondence of the board about the pier repairs";

struct HeldRecords {
  std::vector<std::pair<std::string, std::string>> parts;
  std::vector<std::string> loose_documents;
};

struct DumpEntry {
  std::string name, bytes;
};
void WriteDumpFile(const std::string& path, const std::vector<DumpEntry>& entries);

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// The folder of a stored name ("00000001\\00010001.TXT") in the image
// folder, made when missing, and the file's name in it.
files::HeldFolder StoredFileFolder(const files::HeldFolder& images, std::string_view stored, std::string& name) {
  std::string posix_name(stored);
  std::replace(posix_name.begin(), posix_name.end(), '\\', '/');
  const std::size_t slash = posix_name.rfind('/');
  name = posix_name.substr(slash + 1);
  files::HeldFolder folder = images.OpenOrMakeFolders(slash == std::string::npos ? "" : posix_name.substr(0, slash));
  if (!folder.IsOpen()) Fail("cannot make the folder of " + images.PathOf(posix_name));
  return folder;
}

void Check(const std::string& what) {
  if (db_io_erc != 0) throw std::runtime_error(what + " failed with status " + std::to_string(db_io_erc));
}
void Put(const FieldDescriptor& field, std::string_view text) { SetField(field, FieldValue(std::string(text))); }
void Put(const FieldDescriptor& field, int32_t number) { SetField(field, FieldValue(number)); }
void Put(const FieldDescriptor& field, Date date) { SetField(field, FieldValue(date)); }
void PutArray(const FieldDescriptor& field, std::span<const std::string_view> texts) {
  std::vector<FieldValue> values;
  for (int i = 0; i < field.repeat_count; ++i)
    values.emplace_back(std::string(static_cast<size_t>(i) < texts.size() ? texts[static_cast<size_t>(i)] : ""));
  SetFieldArray(field, values);
}
void Add(RecordFile file, const std::string& what) {
  db_io_add(file);
  Check("adding " + what);
}
void Open(RecordFile file) {
  db_io_open(file, "");
  Check("opening file " + std::to_string(layouts::FileNumber(file)));
}
// A term of the record category thesaurus (file KWTH must be open).
struct ThesaurusTerm {
  std::string_view kind, term, id;
  int32_t number, use, security;
  std::string_view note;
};
void AddTerm(const ThesaurusTerm& t) {
  ClearRecordBuffer(kKwth);
  Put(KWTH_kind, t.kind);
  Put(KWTH_term, t.term);
  Put(KWTH_term_no, t.number);
  Put(KWTH_use_term_no, t.use);
  Put(KWTH_category_code, t.id);
  Put(KWTH_sec, t.security);
  const std::string_view note[] = {t.note};
  PutArray(KWTH_description, note);
  Add(kKwth, "term " + std::string(t.term));
}
// A relation between two terms (file KREL must be open).
void AddTermRelation(std::string_view kind, int32_t from, int32_t to) {
  ClearRecordBuffer(kKrel);
  Put(KREL_kind, kind);
  Put(KREL_from_term_no, from);
  Put(KREL_to_term_no, to);
  Add(kKrel, "term relation");
}

std::string Digits(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

// Writes one database through the record layer: selected on `connection`
// in `folder` with `prefix`.
class DatabaseWriter {
 public:
  // `folder`, below the building folder, made when missing.
  DatabaseWriter(int16_t connection, const files::HeldFolder& building, std::string_view folder,
                 std::string_view prefix, uint64_t seed)
      : connection_(connection), text_(seed) {
    const std::string path = building.PathOf(std::string(folder));
    if (!building.OpenOrMakeFolders(std::string(folder)).IsOpen()) Fail("cannot make " + path);
    db_io_setDirectory(connection, path, std::string(prefix));
    Check("selecting " + path);
    CreateAllFiles();
    db_io_transtart(connection, 0);
    Check("starting a transaction");
  }
  void Commit() {
    db_io_tranend(connection_, 1);
    Check("committing");
  }

  // Every numbered file, empty: the programs open each of them. The first
  // create makes the database itself, so this runs before the transaction.
  void CreateAllFiles() {
    for (const layouts::RecordFileRow& row : layouts::kRecordFiles) {
      db_io_create(row.file, "");
      Check("creating file " + std::string(DatabaseFileCode(row.file)));
      db_io_close(row.file);
    }
  }

  void PickingLists(std::span<const std::string> users) {
    for (const std::string& user : users) {
      db_io_create(kPl, user);
      Check("creating the picking list of " + user);
      db_io_close(kPl);
    }
  }

  void Configuration(bool standard) {
    Open(kConf);
    ClearRecordBuffer(kConf);
    Put(CONF_key, "C00");
    Put(CONF_x438, "500A");                 // release of the database format
    Put(CONF_x1115, 0);                     // password life: no limit
    Put(CONF_x1201, 6);                     // minimum password length
    Put(CONF_sort_limit, 1000);
    Put(CONF_sound_alike, "N");
    Put(CONF_conflation, "Y");
    Put(CONF_min_word_length, 2);
    Put(CONF_synonyms, "N");
    Put(CONF_show_internal_no, "N");
    Put(CONF_title_heading, "Y");
    Put(CONF_audit, "Y");
    Put(CONF_last_audit_no, 0);
    Put(CONF_audit_warning_no, 900000);
    Put(CONF_code_security, "N");
    Put(CONF_date_entry, "N");
    Put(CONF_version_switch, "N");
    Put(CONF_pick_media_type, "N");
    Put(CONF_pick_format, "N");
    Put(CONF_pick_originating_org, "N");
    Put(CONF_doc_index_size, 0);
    Put(CONF_file_index_size, 0);
    Put(CONF_box_index_size, 0);
    Put(CONF_x946, 0);
    PutArray(CONF_important_words, kImportantWords);
    Add(kConf, "C00");
    AddCaptions("C04", CONF_file_captions, kFileCaptions);
    AddCaptions("C05", CONF_doc_captions, kDocumentCaptions);
    if (standard) {
      AddCaptions("C06", CONF_box_captions, kBoxCaptions);
      AddCaptions("C07", CONF_space_captions, kSpaceCaptions);
    }
    db_io_close(kConf);
  }

  void Levels() {
    Open(kCode);
    for (const Level& level : kLevels) {
      ClearRecordBuffer(kCode);
      Put(CODE_type, "L");
      Put(CODE_code, level.code);
      Put(CODE_description, level.description);
      std::vector<std::string_view> modules, functions;
      for (int i = 0; i < kModuleSwitches; ++i) modules.push_back(i <= level.modules_up_to ? "Y" : "N");
      for (int i = 0; i < kFunctionSwitches; ++i) functions.push_back(level.functions ? "Y" : "N");
      PutArray(CODE_switches1, modules);
      PutArray(CODE_switches2, functions);
      Add(kCode, "level " + std::string(level.code));
    }
    for (const Code& code : kCodes) {
      ClearRecordBuffer(kCode);
      Put(CODE_type, code.type);
      Put(CODE_code, code.code);
      Put(CODE_description, code.description);
      Put(CODE_sec, 0);
      Add(kCode, "code " + std::string(code.type) + std::string(code.code));
    }
    db_io_close(kCode);
  }

  void PeopleAndPlaces() {
    Open(kAo);
    for (const Named& officer : kOfficers) {
      ClearRecordBuffer(kAo);
      Put(AO_no, officer.code);
      Put(AO_name, officer.name);
      Put(AO_org_unit, "ENG");
      Put(AO_email, std::string(officer.code) + "@records.example");
      Put(AO_sec, kPublic);
      Put(AO_x186, 0);
      Put(AO_address_book, "N");
      Add(kAo, "officer " + std::string(officer.code));
    }
    db_io_close(kAo);
    Open(kAsec);
    for (const auto& [ao_no, codes] : kGrants) {
      for (int32_t code : codes) {
        ClearRecordBuffer(kAsec);
        Put(ASEC_sec, code);
        Put(ASEC_access, "A");
        Put(ASEC_ao_no, ao_no);
        Add(kAsec, "grant of " + std::string(ao_no));
      }
    }
    db_io_close(kAsec);
    Open(kDept);
    for (const Named& dept : kDepartments) {
      ClearRecordBuffer(kDept);
      Put(DEPT_no, dept.code);
      Put(DEPT_name, dept.name);
      Put(DEPT_location, "REG1");
      Put(DEPT_telephone, "");
      Put(DEPT_sec, 0);
      Add(kDept, "department " + std::string(dept.code));
    }
    db_io_close(kDept);
    Open(kLocn);
    for (const Named& location : kLocations) {
      ClearRecordBuffer(kLocn);
      Put(LOCN_code, location.code);
      Put(LOCN_description, location.name);
      Put(LOCN_sec, 0);
      Add(kLocn, "location " + std::string(location.code));
    }
    db_io_close(kLocn);
    Open(kStop);
    for (std::string_view word : kNoiseWords) {
      ClearRecordBuffer(kStop);
      Put(STOP_word, word);
      Add(kStop, "noise word " + std::string(word));
    }
    db_io_close(kStop);
  }

  // File folders with parts and movements, documents attached to the parts
  // and loose documents, with their authors, senders, retention data,
  // movements, workflow status and actions. Returns the folder parts and the
  // numbered loose documents made, for the box contents.
  HeldRecords Holdings(int folders, int loose_documents) {
    HeldRecords held;
    std::vector<std::pair<std::string, std::string>>& parts = held.parts;
    for (RecordFile file : {kFile, kMove, kDocs, kDomv, kSndr, kDwfl, kFact}) Open(file);
    SampleRandom& random = text_.random();
    std::map<std::string, bool> authors;
    int32_t file_internal = 0, document_internal = 0;
    for (int f = 1; f <= folders; ++f) {
      const int year = random.Between(2012, 2025);
      const std::string number = std::to_string(year) + "/" + Digits(f, 5);
      SampleText::FolderTitle title = text_.Title();
      // Some titles as users type them: long, punctuated, a level left blank.
      if (f % 9 == 4) title.level[0] = std::string(kLongTitles[(f / 9) % std::size(kLongTitles)]);
      if (f % 11 == 5) title.level[1].clear();
      // Old series numbers: two folders share each, every fourth has none.
      const std::string old_series = f % 4 == 0 ? "" : "OS/" + std::to_string(1990 + f % 7) + "/" + Digits(f / 2, 3);
      const std::string description = text_.Description(65);
      const int part_count = random.Between(1, 3);
      const int32_t security = random.Chance(15) ? kConfidential : random.Chance(20) ? kRestricted : 0;
      const std::string_view disposition = random.Chance(30) ? "PER" : "DES";
      const std::string_view department = kDepartments[random.Between(0, 3)].code;
      for (int p = 1; p <= part_count; ++p) {
        const std::string part = Digits(p, 4);
        // Days up to 26 leave room for the later movements of the same part.
        const Date created{year + p - 1 > 2025 ? 2025 : year + p - 1, random.Between(1, 12), random.Between(1, 26)};
        ClearRecordBuffer(kFile);
        Put(FILE_no, number);
        Put(FILE_part_no, part);
        Put(FILE_disposition, disposition);
        // The title lookups find titles only through keys made so.
        const core::TitleKeys keys[] = {core::MakeTitleKeys(title.level[0]), core::MakeTitleKeys(title.level[1]),
                                        core::MakeTitleKeys(title.level[2]), core::MakeTitleKeys(title.level[3])};
        Put(FILE_title_key_sep, " ");
        Put(FILE_title_key1, keys[0].prefix);
        Put(FILE_title_key2, keys[1].prefix);
        Put(FILE_title_key3, keys[2].prefix);
        Put(FILE_title_key4, keys[3].prefix);
        Put(FILE_internal_no, ++file_internal);
        Put(FILE_l1key_disposition, disposition);
        Put(FILE_l1key_title1, keys[0].normalised);
        Put(FILE_l12key_disposition, disposition);
        Put(FILE_l12key_title1, keys[0].normalised);
        Put(FILE_l12key_title2, keys[1].normalised.substr(0, 49));
        Put(FILE_old_series_no, old_series);
        Put(FILE_file_type, random.Chance(50) ? "OPS" : "ADM");
        Put(FILE_title1, title.level[0]);
        Put(FILE_title2, title.level[1]);
        Put(FILE_title3, title.level[2]);
        Put(FILE_title4, title.level[3]);
        Put(FILE_department, department);
        Put(FILE_location, "REG1");
        Put(FILE_date_created, created);
        Put(FILE_sec, security);
        Put(FILE_retention, disposition == "PER" ? "PERM" : "R7Y");
        Put(FILE_series, "CORR");
        Put(FILE_barcode, "F" + Digits(file_internal, 7));
        std::vector<FieldValue> lines{FieldValue(description)};
        while (static_cast<int>(lines.size()) < FILE_description.repeat_count) lines.emplace_back(std::string());
        SetFieldArray(FILE_description, lines);
        Add(kFile, "file folder " + number + " part " + part);
        parts.emplace_back(number, part);

        const int moves = random.Between(1, 3);
        for (int m = 0; m < moves; ++m) {
          ClearRecordBuffer(kMove);
          Put(MOVE_file_no, number);
          Put(MOVE_part_no, part);
          Put(MOVE_date, Date{created.year, created.month, created.day + m});
          Put(MOVE_time, Digits(900 + 100 * m, 4));
          Put(MOVE_ao_no, kOfficers[random.Between(0, 4)].code);
          Add(kMove, "movement of " + number);
        }

        const int documents = random.Between(1, 4);
        for (int d = 1; d <= documents; ++d)
          Document(++document_internal, number, part, d, security, created, authors);
      }
    }
    for (int d = 1; d <= loose_documents; ++d) {
      const Date dated{random.Between(2015, 2025), random.Between(1, 12), random.Between(1, 28)};
      const std::string registration =
          Document(++document_internal, "", "", d, random.Chance(20) ? kRestricted : 0, dated, authors);
      if (!registration.empty()) held.loose_documents.push_back(registration);
    }
    for (RecordFile file : {kFact, kDwfl, kSndr, kDomv, kDocs, kMove, kFile}) db_io_close(file);

    Open(kAut);
    for (const auto& [name, unused] : authors) {
      ClearRecordBuffer(kAut);
      Put(AUT_name, name);
      Put(AUT_type, "PERSON");
      Put(AUT_organisation, kBodyOfAuthors);
      Put(AUT_sec, 0);
      Add(kAut, "author " + name);
    }
    db_io_close(kAut);
    return held;
  }

  // ---- Extended metadata: the user-defined fields of file folders ("C10")
  // and documents ("C11") with values and notes, and the addressees of
  // documents ("A") and attachments ("T"). Rows on folders and documents of
  // every security, so that some are withheld from the search clerk.
  void ExtendedMetadata(int32_t folders, int32_t documents) {
    Open(kConf);
    ExtendedDefinitions("C10", {{0, "Project"}, {1, "Client"}, {10, "Summary"}, {11, "Notes"}, {12, "Box count"},
                                {15, "Budget"}, {18, "Review date"}});
    ExtendedDefinitions("C11", {{0, "Invoice No"}, {1, "Supplier"}, {10, "Remarks"}, {11, "Notes"},
                                {12, "Quantity"}, {13, "Pages"}, {15, "Amount"}, {18, "Due date"},
                                {19, "Paid date"}});
    db_io_close(kConf);
    constexpr std::string_view kProjects[] = {"Harbour Bridge", "Library Extension", "Road Works", "Town Hall"};
    constexpr std::string_view kSuppliers[] = {"Caf\xE9 M\xFCller", "O'Brien & Sons", "Acme Supplies",
                                               "North Works"};
    constexpr std::string_view kPeople[] = {"John Smith", "Anne O'Neil", "Bob Jones", "Mary Brown", "Li Wei"};
    Open(kExt);
    Open(kNote);
    for (int32_t f = 1; f <= folders; ++f) {
      ClearExtendedRecord();
      Put(EXT_type, "F");
      Put(EXT_internal_no, f);
      Put(EXT_text1, kProjects[static_cast<size_t>(f) % std::size(kProjects)]);
      Put(EXT_text2, "Client " + std::to_string(f % 3 + 1));
      Put(EXT_memo1, "Folder summary " + std::to_string(f));
      Put(EXT_numb1, std::to_string(f % 6 + 1));
      Put(EXT_deci1, std::to_string(f * 1250) + ".50");
      Put(EXT_date1, Date{2020 + f % 5, f % 12 + 1, f % 27 + 1});
      Add(kExt, "extended metadata of folder " + std::to_string(f));
      if (f % 3 == 0) ExtendedNote(f, "F", "Lease of storage space ends in June.");
    }
    for (int32_t d = 1; d <= documents; ++d) {
      ClearExtendedRecord();
      Put(EXT_type, "D");
      Put(EXT_internal_no, d);
      Put(EXT_text1, "INV-" + Digits(1000 + d, 4));
      Put(EXT_text2, kSuppliers[static_cast<size_t>(d) % std::size(kSuppliers)]);
      Put(EXT_memo1, d % 4 == 0 ? "Paid in full" : "Awaiting payment");
      Put(EXT_numb1, std::to_string(d % 9 + 1));
      Put(EXT_numb2, std::to_string(d * 3));
      Put(EXT_deci1, std::to_string(d * 10) + "." + Digits(d % 100, 2));
      Put(EXT_date1, Date{2023 + d % 3, d % 12 + 1, d % 28 + 1});
      if (d % 4 == 0) Put(EXT_date2, Date{2024, d % 12 + 1, 15});
      Add(kExt, "extended metadata of document " + std::to_string(d));
      if (d % 5 == 0) ExtendedNote(d, "D", "Disputed: the lease invoice was sent twice.");
      ClearExtendedRecord();
      Put(EXT_type, "A");
      Put(EXT_internal_no, d);
      Put(EXT_memo1, std::string(kPeople[static_cast<size_t>(d) % std::size(kPeople)]) + "; " +
                         std::string(kPeople[static_cast<size_t>(d + 2) % std::size(kPeople)]));
      Put(EXT_memo2, d % 2 == 0 ? "Records Office" : "Finance Department");
      Add(kExt, "addressees of document " + std::to_string(d));
    }
    for (int32_t a = 1; a <= 3; ++a) {
      ClearExtendedRecord();
      Put(EXT_type, "T");
      Put(EXT_internal_no, a);
      Put(EXT_memo1, std::string(kPeople[static_cast<size_t>(a)]));
      Put(EXT_memo2, "Attachment copy");
      Add(kExt, "addressees of attachment " + std::to_string(a));
    }
    db_io_close(kNote);
    db_io_close(kExt);
  }

  // A blank EXT record: blank texts and no dates.
  void ClearExtendedRecord() {
    ClearRecordBuffer(kExt);
    for (const FieldDescriptor* date : {&EXT_date1, &EXT_date2, &EXT_date3}) Put(*date, " ");
  }

  void ExtendedDefinitions(std::string_view key, std::initializer_list<std::pair<int, std::string_view>> fields) {
    ClearRecordBuffer(kConf);
    Put(CONF_key, key);
    std::vector<std::string_view> captions(21, "");
    for (const auto& [slot, caption] : fields) captions[static_cast<size_t>(slot)] = caption;
    PutArray(CONF_ext_captions, captions);
    // Zero positions take the designed places.
    std::vector<FieldValue> zeros(21, FieldValue(int32_t{0}));
    SetFieldArray(CONF_ext_label_left, zeros);
    SetFieldArray(CONF_ext_label_top, zeros);
    Put(CONF_ext_form_height, 6600);
    Add(kConf, "extended field definitions " + std::string(key));
  }

  void ExtendedNote(int32_t number, std::string_view kind, std::string_view text) {
    ClearRecordBuffer(kNote);
    Put(NOTE_internal_no, Digits(number, 8));
    Put(NOTE_type, kind);
    Put(NOTE_line_no, "001");
    Put(NOTE_text, text);
    Add(kNote, "note of " + std::string(kind) + std::to_string(number));
  }

  // Related boxes of the showcase box (EXT "S" by its internal number): the
  // box windows read them in the session's database.
  void RelatedBoxes() {
    Open(kExt);
    ClearRecordBuffer(kExt);
    Put(EXT_type, "S");
    Put(EXT_internal_no, kShowcaseBox);
    Put(EXT_text1, "BX" + Digits(kShowcaseBox + 1, 5));
    Put(EXT_text2, "BX" + Digits(kShowcaseBox + 2, 5));
    Add(kExt, "related boxes");
    db_io_close(kExt);
  }

 private:
  static constexpr std::string_view kBodyOfAuthors = "Kingsbridge District";

  void AddCaptions(std::string_view key, const FieldDescriptor& field, std::span<const std::string_view> captions) {
    ClearRecordBuffer(kConf);
    Put(CONF_key, key);
    PutArray(field, captions);
    Add(kConf, std::string(key));
  }

  std::string Document(int32_t internal, const std::string& file_no, const std::string& part, int number,
                       int32_t security, Date dated, std::map<std::string, bool>& authors) {
    SampleRandom& random = text_.random();
    const std::string author = text_.PersonName();
    authors[author] = true;
    // Now and then a loose document without a number, or an attached one
    // whose on-file flag was left blank.
    const std::string registration = file_no.empty() && internal % 10 == 3 ? "" : "D" + Digits(internal, 6);
    const bool on_file = !file_no.empty();
    const std::string on_file_flag = !on_file ? "N" : internal % 13 == 6 ? " " : "Y";
    ClearRecordBuffer(kDocs);
    Put(DOCS_file_no, file_no);
    Put(DOCS_file_part_no, part);
    Put(DOCS_no, Digits(number, 4));
    Put(DOCS_internal_no, internal);
    Put(DOCS_author, author);
    Put(DOCS_action_code, random.Chance(50) ? "FYI" : "RPY");
    Put(DOCS_date, dated);
    Put(DOCS_date_received, Date{dated.year, dated.month, dated.day < 27 ? dated.day + 2 : dated.day});
    Put(DOCS_abstract, text_.Abstract(335));
    Put(DOCS_on_file, on_file_flag);
    Put(DOCS_type, kDocumentTypes[random.Between(0, 4)]);
    Put(DOCS_retention, "R7Y");
    Put(DOCS_ao_no, kOfficers[random.Between(0, 4)].code);
    Put(DOCS_registration, registration);
    Put(DOCS_barcode, registration);
    Put(DOCS_sec, security);
    Put(DOCS_media_type, "PAPER");
    Put(DOCS_format, "A4");
    Put(DOCS_originating_org, random.Chance(50) ? "PUBLIC" : "COUNCIL");
    Put(DOCS_attachment_count, 0);
    // Every fifth document has been archived.
    if (internal % 5 == 0) {
      Put(DOCS_retention_status, "ARCHIVED");
      Put(DOCS_active_until, Date{dated.year + 7, dated.month, dated.day});
      Put(DOCS_date_archived, Date{dated.year + 8, dated.month, dated.day});
    }
    Add(kDocs, "document " + registration);

    ClearRecordBuffer(kDomv);
    Put(DOMV_docintno, internal);
    Put(DOMV_date, dated);
    Put(DOMV_time, "1000");
    Put(DOMV_registration, registration);
    if (on_file) {
      Put(DOMV_kind, "A");
      Put(DOMV_to, file_no);
      Put(DOMV_to_part_no, part);
    } else {
      Put(DOMV_kind, "M");
      Put(DOMV_to, kOfficers[random.Between(0, 4)].code);
    }
    Add(kDomv, "movement of " + registration);
    DocumentSatellites(internal, file_no, part, number, registration, dated);
    return registration;
  }

  // Senders, a later movement, workflow status and actions of some
  // documents, chosen by their internal numbers (the random sequence of the
  // other records stays as it was).
  void DocumentSatellites(int32_t internal, const std::string& file_no, const std::string& part, int number,
                          const std::string& registration, Date dated) {
    const Date next_day{dated.year, dated.month, dated.day + 1};
    if (internal % 4 == 1) AddSender(internal, registration);
    if (internal % 3 == 0) {
      ClearRecordBuffer(kDomv);
      Put(DOMV_docintno, internal);
      Put(DOMV_date, next_day);
      Put(DOMV_time, "1100");
      Put(DOMV_registration, registration);
      Put(DOMV_kind, "M");
      Put(DOMV_to, kOfficers[static_cast<size_t>(internal) % std::size(kOfficers)].code);
      Add(kDomv, "later movement of " + registration);
    }
    if (internal % 6 != 1) return;
    ClearRecordBuffer(kDwfl);
    Put(DWFL_docintno, internal);
    PutArray(DWFL_status, std::array<std::string_view, 2>{"Referred to the records officer", "Reply drafted"});
    Put(DWFL_old_date1, next_day);
    Put(DWFL_new_date1, Date{dated.year, dated.month, dated.day + 2});
    Put(DWFL_authorised_by1, "ADMINISTRATOR");
    Put(DWFL_reason1, "Awaiting the survey report");
    Add(kDwfl, "workflow status of " + registration);
    AddActions(internal, file_no, part, number, registration, dated);
  }

  void AddSender(int32_t internal, const std::string& registration) {
    const Sender& sender = kSenders[static_cast<size_t>(internal / 4) % std::size(kSenders)];
    ClearRecordBuffer(kSndr);
    Put(SNDR_no, internal);
    Put(SNDR_name, sender.name);
    PutArray(SNDR_address, sender.address);
    Put(SNDR_salutation, sender.salutation);
    Put(SNDR_title, sender.title);
    Put(SNDR_organisation, sender.organisation);
    Put(SNDR_phone, sender.phone);
    Put(SNDR_fax, "");
    Put(SNDR_email, sender.email);
    Put(SNDR_mobile, "");
    Put(SNDR_portfolio, sender.portfolio);
    Add(kSndr, "sender of " + registration);
  }

  void AddActions(int32_t internal, const std::string& file_no, const std::string& part, int number,
                  const std::string& registration, Date dated) {
    const struct {
      std::string_view type, required;
      int day, hours;
    } actions[] = {{"REVIEW", "Review the correspondence", 1, 2}, {"REPLY", "Draft and send the reply", 2, 3}};
    for (const auto& action : actions) {
      ClearRecordBuffer(kFact);
      Put(FACT_file_no, file_no);
      Put(FACT_part_no, part);
      Put(FACT_doc_no, Digits(number, 4));
      Put(FACT_date_due, Date{dated.year, dated.month, dated.day + action.day});
      Put(FACT_priority, action.hours - 1);
      Put(FACT_required, action.required);
      Put(FACT_delegator, "AO001");
      Put(FACT_ao_no, kOfficers[static_cast<size_t>(internal) % std::size(kOfficers)].code);
      Put(FACT_date_allocated, dated);
      Put(FACT_type, action.type);
      Put(FACT_hours_budgeted, action.hours);
      Put(FACT_hours_used, 0);
      Put(FACT_follows, 0);
      Put(FACT_days_after, 0);
      Add(kFact, "action of " + registration);
    }
  }

 public:
  // For the launcher's side services (calendar, e-mail of a document): the
  // calendar of the current and the next year (weekends, New Year's Day and
  // Christmas Day non-working), and the first loose public document given a
  // sender, actions and two attachments: files stored in the database's image
  // folder, the first in two versions, each version with its VERS record.
  // Actions of the officers the sample users are (AO001 to AO003), each on a
  // document of its own: one due, one without a due date and one completed,
  // so that every user's To Do list has rows in both records databases.
  void OfficerActions(bool general) {
    for (RecordFile file : {kDocs, kFact}) Open(file);
    struct Held {
      std::string file_no, part, number;
    };
    std::vector<Held> documents;
    ClearRecordBuffer(kDocs);
    db_io_start(kDocs, 1, 0, 1);
    // The last documents on file, which the other sample records leave alone.
    for (db_io_next(kDocs, 1); db_io_erc == 0; db_io_next(kDocs, 1))
      if (FieldText(DOCS_on_file) == "Y")
        documents.push_back({FieldText(DOCS_file_no), FieldText(DOCS_file_part_no), FieldText(DOCS_no)});
    db_io_endstart(kDocs);
    if (documents.size() > 3) documents.erase(documents.begin(), documents.end() - 3);
    const int year = general ? 2025 : 2024;
    for (size_t k = 0; k < documents.size(); ++k) {
      const int day = static_cast<int>(k) + 1;
      const struct {
        std::string_view type, required;
        std::optional<Date> due, completed;
        int budgeted, used;
      } actions[] = {{"REVIEW", "Review the papers before the meeting", Date{year, 3, 10 + day}, std::nullopt, 2, 0},
                     {"SIGN", "Sign the covering letter", std::nullopt, std::nullopt, 1, 0},
                     {"FILE", "File the signed copies", Date{year, 2, 3 + day}, Date{year, 2, day}, 1, 1}};
      for (const auto& action : actions) {
        ClearRecordBuffer(kFact);
        Put(FACT_file_no, documents[k].file_no);
        Put(FACT_part_no, documents[k].part);
        Put(FACT_doc_no, documents[k].number);
        if (action.due)
          Put(FACT_date_due, *action.due);
        else
          Put(FACT_date_due, " ");
        if (action.completed) Put(FACT_date_completed, *action.completed);
        Put(FACT_priority, 1);
        Put(FACT_required, action.required);
        Put(FACT_delegator, "AO001");
        Put(FACT_ao_no, kOfficers[k].code);
        Put(FACT_date_allocated, Date{year, 1, day});
        Put(FACT_type, action.type);
        Put(FACT_hours_budgeted, action.budgeted);
        Put(FACT_hours_used, action.used);
        Put(FACT_follows, 0);
        Put(FACT_days_after, 0);
        Add(kFact, std::string(action.type) + " action of " + std::string(kOfficers[k].code));
      }
    }
  }

  // Resubmits of file folder parts to the officers the sample users are
  // (AO001 to AO003): two outstanding, one of them brought up again later
  // than the other, and one already brought up, which the To Do list leaves
  // out.
  void OfficerResubmits(bool general) {
    for (RecordFile file : {kFile, kBup}) Open(file);
    struct Part {
      std::string file_no, part;
    };
    std::vector<Part> parts;
    ClearRecordBuffer(kFile);
    db_io_start(kFile, 0, 0, 1);
    for (db_io_next(kFile, 0); db_io_erc == 0 && parts.size() < 9; db_io_next(kFile, 0))
      parts.push_back({FieldText(FILE_no), FieldText(FILE_part_no)});
    db_io_endstart(kFile);
    const int year = general ? 2025 : 2024;
    constexpr std::string_view kReasons[] = {"Check the replies received", "Review before the committee meets",
                                             "Close the part once the tender is let"};
    for (size_t k = 0; k < parts.size(); ++k) {
      const size_t officer = k % 3, nth = k / 3;
      ClearRecordBuffer(kBup);
      Put(BUP_file_no, parts[k].file_no);
      Put(BUP_part_no, parts[k].part);
      Put(BUP_ao_no, kOfficers[officer].code);
      Put(BUP_date, Date{year, 6 - static_cast<int>(nth), 2 + static_cast<int>(officer)});
      if (nth == 2)
        Put(BUP_date2, Date{year, 4, 20});
      else
        Put(BUP_date2, " ");
      Put(BUP_x38, " ");
      Put(BUP_reason, kReasons[nth]);
      Add(kBup, "resubmit to " + std::string(kOfficers[officer].code));
    }
  }

  void LauncherServiceRecords(const files::HeldFolder& image_folder) {
    Open(kCal);
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    const int this_year = static_cast<int>(std::chrono::year_month_day(today).year());
    for (int year : {this_year, this_year + 1}) {
      std::vector<std::string> months(12, std::string(40, '\0'));
      for (unsigned month = 1; month <= 12; ++month) {
        const std::chrono::year_month_day_last last{std::chrono::year(year) / std::chrono::month(month) /
                                                    std::chrono::last};
        for (unsigned day = 1; day <= static_cast<unsigned>(last.day()); ++day) {
          const std::chrono::weekday weekday{std::chrono::sys_days(
              std::chrono::year_month_day(std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)))};
          const bool holiday = (month == 1 && day == 1) || (month == 12 && day == 25);
          if (holiday || weekday == std::chrono::Saturday || weekday == std::chrono::Sunday)
            months[month - 1][day - 1] = holiday ? 'H' : 'W';
        }
      }
      ClearRecordBuffer(kCal);
      Put(CAL_year, year % 100);
      std::vector<FieldValue> values(months.begin(), months.end());
      SetFieldArray(CAL_month, values);
      Add(kCal, "calendar of " + std::to_string(year));
    }
    db_io_close(kCal);

    Open(kDocs);
    ClearRecordBuffer(kDocs);
    db_io_start(kDocs, 1, 0, 1);
    for (db_io_next(kDocs, 1); db_io_erc == 0; db_io_next(kDocs, 1))
      if (FieldText(DOCS_on_file) == "N" && FieldNumber(DOCS_sec) == 0) break;
    Check("finding a loose public document");
    db_io_endstart(kDocs);
    const int32_t kMailedDocument = FieldNumber(DOCS_internal_no);
    const std::string registration = FieldText(DOCS_registration);
    const FieldValue dated = FieldDate(DOCS_date);
    const std::string file_no = FieldText(DOCS_file_no), part = FieldText(DOCS_file_part_no);
    const int number = std::atoi(FieldText(DOCS_no).c_str());
    db_io_close(kDocs);
    for (RecordFile file : {kSndr, kFact}) Open(file);
    if (kMailedDocument % 4 != 1) AddSender(kMailedDocument, registration);
    if (kMailedDocument % 6 != 1)
      AddActions(kMailedDocument, file_no, part, number, registration, std::get<Date>(dated));
    for (RecordFile file : {kSndr, kFact}) db_io_close(file);
    const ComponentFile kFiles[] = {
        {1, 1, "00000001\\00010001.TXT", "C:\\Documents\\Tender report.txt", "Tender report",
         "Tender report, first draft.\r\n", "093000", Date{2024, 3, 1}},
        {1, 2, "00000001\\00020002.TXT", "C:\\Documents\\Tender report.txt", "Tender report",
         "Tender report as sent to the council.\r\n", "143000", Date{2024, 3, 8}},
        {2, 1, "00000001\\00030003.TXT", "C:\\Documents\\Site plan.txt", "Site plan",
         "Site plan of the road works.\r\n", "101500", Date{2024, 3, 4}},
    };
    AttachFiles(image_folder, kMailedDocument, kFiles);
  }

  // Attachments of other documents, so that a word is found in more than
  // one of them: in GENERAL a text and a word-processor (RTF) file of the
  // last two public documents on file, in ARCHIVE a text file of its last
  // one (the first documents are left to what tests add). Their stored
  // names differ from every other one of the database in the part after the
  // folder, as the search program finds a found document's component by
  // that part alone.
  void MoreAttachments(const files::HeldFolder& image_folder, bool general) {
    std::vector<int32_t> documents = LastPublicDocumentsOnFile(3);
    documents.erase(documents.begin());
    if (general) {
      const ComponentFile kSurvey[] = {
          {1, 1, "00000001\\00040001.TXT", "C:\\Documents\\Harbour wall survey.txt", "Harbour wall survey",
           "Survey of the harbour wall\r\n\r\nThe east pier needs repair before the winter storms.\r\n"
           "Cracks were found along the harbour steps.\r\n\r\nEstimate: 42,000 for the whole wall.\r\n",
           "110000", Date{2024, 4, 2}},
      };
      const ComponentFile kFees[] = {
          {1, 1, "00000001\\00060001.RTF", "C:\\Documents\\Mooring fees.rtf", "Mooring fees",
           "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\r\n"
           "{\\pard\\b Mooring fees\\b0\\par}\r\n"
           "{\\pard The harbour board raised the mooring fees for the coming season.\\par}\r\n}\r\n",
           "154500", Date{2024, 4, 9}},
      };
      // A PDF file of a second attachment of the survey's document.
      vendral::testing::Fixture_Pdf tides;
      tides.pages.push_back({"Tide tables of the estuary", "Spring and neap tides for the coming season"});
      const std::string tides_bytes = vendral::testing::Pdf_Bytes(tides);
      const ComponentFile kTides[] = {
          {2, 1, "00000001\\00050002.PDF", "C:\\Documents\\Tide tables.pdf", "Tide tables", tides_bytes,
           "083000", Date{2024, 4, 3}},
      };
      // A text the engine reads through its document viewer.
      const ComponentFile kBerths[] = {
          {2, 1, "00000001\\00070002.TXT", "C:\\Documents\\Berth allocation.txt", "Berth allocation",
           "Berth allocation for the summer\r\n\r\nThe pontoon berths go to the ferry company.\r\n"
           "The visiting yachts keep the outer pontoon.\r\n",
           "093000", Date{2024, 4, 11}},
      };
      AttachFiles(image_folder, documents[0], kSurvey);
      AttachFiles(image_folder, documents[0], kTides);
      AttachFiles(image_folder, documents[1], kFees);
      AttachFiles(image_folder, documents[1], kBerths);
    } else {
      const ComponentFile kReport[] = {
          {1, 1, "00000001\\00010001.TXT", "C:\\Documents\\Annual report 1998.txt", "Annual report 1998",
           "Annual report of the records office, 1998.\r\nThe archive moved to the harbour store.\r\n", "120000",
           Date{1999, 1, 15}},
      };
      AttachFiles(image_folder, documents[1], kReport);
    }
  }

  // A document whose attachments were dumped: its two text attachments
  // stored in the dump file DUMP0001.ZIP of the database folder (entries
  // named by the image folder as seen from the program folder, as the dump
  // tool stores them) and removed from the image folder, and the document
  // marked with the dump file, as the program folder names it, and its count
  // of files. The document also carries supplemental markings. It is the
  // third last public document on file (the last two have attachments).
  void DumpedDocument(const files::HeldFolder& image_folder, std::string_view image_directory,
                      const std::string& folder, std::string_view directory) {
    const int32_t document = LastPublicDocumentsOnFile(3).front();
    const ComponentFile kDumped[] = {
        {1, 1, "00000001\\00080001.TXT", "C:\\Documents\\Lease agreement.txt", "Lease agreement",
         "Lease of the harbour store to the records office, 2023-2028.\r\n", "090000", Date{2023, 6, 1}},
        {2, 1, "00000001\\00090002.TXT", "C:\\Documents\\Schedule of rents.txt", "Schedule of rents",
         "Rent payable each quarter, reviewed every second year.\r\n", "091500", Date{2023, 6, 1}},
    };
    AttachFiles(image_folder, document, kDumped);
    std::vector<DumpEntry> entries;
    for (const ComponentFile& file : kDumped) {
      entries.push_back({"..\\" + std::string(image_directory) + "\\" + std::string(file.stored), std::string(file.text)});
      std::string name;
      StoredFileFolder(image_folder, file.stored, name).RemoveName(name);
    }
    const std::string dump_file = "DUMP0001.ZIP";
    WriteDumpFile(folder + "/" + dump_file, entries);

    constexpr std::string_view kMarkings[] = {"LEGAL", "COMMERCIAL", "NO COPY"};
    RewriteDocument(document, "marking the dumped", [&] {
      Put(DOCS_dump_file_name, std::string(directory) + "\\" + dump_file);
      Put(DOCS_dump_file_count, static_cast<int32_t>(std::size(kDumped)));
      const FieldDescriptor* supplemental[] = {&DOCS_supplemental1, &DOCS_supplemental2, &DOCS_supplemental3};
      for (size_t i = 0; i < std::size(kMarkings); ++i) Put(*supplemental[i], kMarkings[i]);
    });
  }

  // The record categories of the database: each subject of the folder
  // titles as a keyword (so that a folder window finds the category of its
  // title), under a descriptor that the picker's tree starts from.
  void RecordCategories() {
    Open(kKwth);
    AddTerm({"D", "COUNCIL SERVICES", "CS", 1, 0, 0, "The services the council runs for the town."});
    int32_t number = 1;
    for (std::string_view subject : TitleSubjects()) {
      ++number;
      std::string note = "Records of " + std::string(subject) + ".";
      for (size_t i = 12; i < note.size(); ++i)
        note[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(note[i])));
      const std::string id = "CS-" + Digits(number, 2);
      AddTerm({"K", subject, id, number, 0, 0, note});
    }
    db_io_close(kKwth);
    Open(kKrel);
    for (int32_t to = 2; to <= number; ++to) AddTermRelation("N", 1, to);
    db_io_close(kKrel);
  }

  // Each document's count of attachments (what its window's Attach Doc goes
  // by), from the attachment records written so far.
  void CountAttachments() {
    std::map<int32_t, int32_t> counts;
    Open(kAtts);
    ClearRecordBuffer(kAtts);
    db_io_start(kAtts, 0, 0, 1);
    for (db_io_next(kAtts, 0); db_io_erc == 0; db_io_next(kAtts, 0)) ++counts[FieldNumber(ATTS_docintno)];
    db_io_endstart(kAtts);
    db_io_close(kAtts);
    for (const auto& [document, count] : counts)
      RewriteDocument(document, "counting the attachments of", [count] { Put(DOCS_attachment_count, count); });
  }

  // The image folder's counter "ids" at the last image number the stored
  // names use, so that a check-in draws the numbers after them.
  void ImageCounter(const files::HeldFolder& image_folder) {
    if (last_image_number_ < 0) return;
    char counter[16];
    std::snprintf(counter, sizeof counter, "%08d\r", static_cast<int>(last_image_number_));
    const int fd = image_folder.CreateFile("ids", O_WRONLY);
    const bool written = fd >= 0 && files::WriteAll(fd, counter, std::strlen(counter));
    if (fd < 0 || ::close(fd) != 0 || !written) Fail("cannot write " + image_folder.PathOf("ids"));
  }

 private:
  // Reads the document by its internal number, changes it and writes it back.
  void RewriteDocument(int32_t document, const std::string& what, const std::function<void()>& change) {
    Open(kDocs);
    ClearRecordBuffer(kDocs);
    Put(DOCS_internal_no, document);
    db_io_read(kDocs, 1, 1);
    Check(what + " document " + std::to_string(document));
    change();
    int32_t bookmark = 0;
    db_io_get_bookmark(kDocs, bookmark);
    db_io_rewrec(kDocs, bookmark);
    Check(what + " document " + std::to_string(document));
    db_io_unlock(kDocs);
    db_io_close(kDocs);
  }

  // The internal numbers of the last `count` public documents on file, in
  // key 1 order.
  std::vector<int32_t> LastPublicDocumentsOnFile(size_t count) {
    std::vector<int32_t> documents;
    Open(kDocs);
    ClearRecordBuffer(kDocs);
    db_io_start(kDocs, 1, 0, 1);
    for (db_io_next(kDocs, 1); db_io_erc == 0; db_io_next(kDocs, 1))
      if (FieldText(DOCS_on_file) == "Y" && FieldNumber(DOCS_sec) == 0) documents.push_back(FieldNumber(DOCS_internal_no));
    db_io_endstart(kDocs);
    db_io_close(kDocs);
    if (documents.size() < count) throw std::runtime_error("too few public documents on file");
    documents.erase(documents.begin(), documents.end() - static_cast<std::ptrdiff_t>(count));
    return documents;
  }

  // `stored` is the name check-in gives a file: its image number's folder
  // and slot, the document's sequence of the file and the file's own
  // extension, from its original name as check-in keeps it, upper-cased
  // ("00000001\\00040001.TXT": image number 3, the document's first file);
  // each file of a database under a number of its own.
  struct ComponentFile {
    int32_t attachment, version;
    std::string_view stored, source, name, text, time;
    Date dated;
  };

  // A document's attachments: for each file (one component of a version)
  // its COMP and VERS records and the stored file in the image folder, and
  // with an attachment's first version its ATTS record.
  void AttachFiles(const files::HeldFolder& image_folder, int32_t document, std::span<const ComponentFile> files) {
    Open(kComp);
    Open(kAtts);
    Open(kVers);
    for (const ComponentFile& file : files) {
      last_image_number_ = std::max(last_image_number_, ImageNumberOf(file.stored));
      std::string name;
      const files::HeldFolder folder = StoredFileFolder(image_folder, file.stored, name);
      const int stored = folder.CreateFile(name, O_WRONLY);
      const bool written = stored >= 0 && files::WriteAll(stored, file.text.data(), file.text.size());
      if (stored < 0 || ::close(stored) != 0 || !written) Fail("cannot write " + folder.PathOf(name));
      ClearRecordBuffer(kComp);
      Put(COMP_docintno, document);
      Put(COMP_att_no, file.attachment);
      Put(COMP_ver_no, file.version);
      Put(COMP_no, 1);
      Put(COMP_filename, file.stored);
      // Stored upper-cased by code page 1252, as check-in stores it.
      Put(COMP_original_name, codepage::ToUpper1252(file.source));
      Put(COMP_number1, 0);
      Put(COMP_number2, 0);
      Add(kComp, "component " + std::string(file.stored));
      ClearRecordBuffer(kVers);
      Put(VERS_docintno, document);
      Put(VERS_att_no, file.attachment);
      Put(VERS_no, file.version);
      Put(VERS_description, "*** Version " + std::to_string(file.version));
      Put(VERS_date, file.dated);
      Put(VERS_time, file.time);
      Put(VERS_size, static_cast<int32_t>(file.text.size()));
      Put(VERS_file_count, 1);
      Put(VERS_checked_out, "N");
      Put(VERS_filename, file.source.substr(file.source.rfind('\\') + 1));
      Add(kVers, "version " + std::string(file.stored));
      if (file.version != 1) continue;
      ClearRecordBuffer(kAtts);
      Put(ATTS_docintno, document);
      Put(ATTS_no, file.attachment);
      Put(ATTS_description, file.name);
      Put(ATTS_num_versions, static_cast<int32_t>(std::count_if(
                                 files.begin(), files.end(),
                                 [&](const ComponentFile& other) { return other.attachment == file.attachment; })));
      Put(ATTS_sec, 0);
      Add(kAtts, "attachment " + std::string(file.name));
    }
    db_io_close(kVers);
    db_io_close(kAtts);
    db_io_close(kComp);
  }

  // The image number of a stored name: its folder counts blocks of
  // numbers from 1, the first four digits of its name the slot in the block
  // from 1.
  static int32_t ImageNumberOf(std::string_view stored) {
    const int32_t block = std::atoi(std::string(stored.substr(0, 8)).c_str());
    const int32_t slot = std::atoi(std::string(stored.substr(9, 4)).c_str());
    return (block - 1) * attachments::kNumbersPerFolder + slot - 1;
  }

  static constexpr std::string_view kDocumentTypes[] = {"LETTER", "MEMO", "REPORT", "INVOICE", "MINUTES"};
  int32_t last_image_number_ = -1;
  int16_t connection_;
  SampleText text_;
};

// The standard database's own records: users, databases, grants, security
// codes, series, records centres, spaces and boxes.
class StandardWriter {
 public:
  explicit StandardWriter(SampleText& text) : text_(text) {}

  void Users() {
    Open(kUid);
    Open(kUdb);
    char today[16];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(today, sizeof today, "%d/%m/%Y", &local);
    auto add_user = [&](std::string_view id, std::string_view name, std::string_view level, std::string_view ao_no,
                        std::span<const std::string_view> databases) {
      ClearRecordBuffer(kUid);
      Put(UID_user_id, id);
      Put(UID_x30, name);
      Put(UID_x60, "");  // the password lives only in the password store, hashed
      Put(UID_x165, today);
      Put(UID_x175, "N");
      Add(kUid, "user " + std::string(id));
      for (std::string_view database : databases) {
        ClearRecordBuffer(kUdb);
        Put(UDB_user_id, id);
        Put(UDB_database, database);
        Put(UDB_ao_no, ao_no);
        Put(UDB_text, level);
        Add(kUdb, "grant of " + std::string(id) + " to " + std::string(database));
      }
    };
    for (const SampleUser& user : kUsers) add_user(user.id, user.name, user.level, user.ao_no, user.databases);
    db_io_close(kUdb);
    db_io_close(kUid);

    Open(kDb);
    for (const SampleDatabaseInfo& info : kDatabases) {
      ClearRecordBuffer(kDb);
      Put(DB_name, info.name);
      Put(DB_directory, info.directory);
      Put(DB_description, info.description);
      Put(DB_image_directory, info.image_directory);
      Put(DB_prefix, info.prefix);
      Put(DB_valid, "Y");
      Add(kDb, "database " + std::string(info.name));
    }
    db_io_close(kDb);
  }

  void SecurityCodes() {
    Open(kSec);
    int32_t order = 0;
    for (std::string_view code : kSecurityCodes) {
      ClearRecordBuffer(kSec);
      Put(SEC_no, ++order * 10);
      Put(SEC_code, code);
      Add(kSec, "security code " + std::string(code));
      int32_t bookmark = 0;
      db_io_get_bookmark(kSec, bookmark);
      Check("reading the bookmark of " + std::string(code));
      if (bookmark != order) throw std::runtime_error("security code " + std::string(code) + " is not record " +
                                                      std::to_string(order) + " of an empty SEC file");
    }
    db_io_close(kSec);
  }

  // Series, box types, records centres with their spaces, and boxes holding
  // file folder parts of the records databases.
  void Storage(const std::map<std::string, HeldRecords>& held) {
    SampleRandom& random = text_.random();
    Open(kSers);
    for (const Named& series : kSeries) {
      ClearRecordBuffer(kSers);
      Put(SERS_code, series.code);
      Put(SERS_title, series.name);
      Put(SERS_start_date, Date{2000, 1, 1});
      Put(SERS_retention, "R25Y");
      Put(SERS_department, "ADM");
      Put(SERS_sec, 0);
      Add(kSers, "series " + std::string(series.code));
    }
    db_io_close(kSers);
    Open(kBoxt);
    for (const Named& type : kBoxTypes) {
      ClearRecordBuffer(kBoxt);
      Put(BOXT_code, type.code);
      Put(BOXT_description, type.name);
      Add(kBoxt, "box type " + std::string(type.code));
    }
    db_io_close(kBoxt);

    Open(kRpst);
    Open(kSpce);
    std::vector<std::string> spaces;
    for (const Named& centre : kRecordsCentres) {
      ClearRecordBuffer(kRpst);
      Put(RPST_code, centre.code);
      Put(RPST_address, centre.name);
      Add(kRpst, "records centre " + std::string(centre.code));
      for (int bay = 1; bay <= 3; ++bay) {
        for (int shelf = 1; shelf <= 2; ++shelf) {
          const std::string space = std::string(centre.code.substr(0, 1)) + "-" + Digits(bay, 2) + "-" + Digits(shelf, 2);
          ClearRecordBuffer(kSpce);
          Put(SPCE_no, space);
          Put(SPCE_rc_space_no, space);
          Put(SPCE_rc_code, centre.code);
          Put(SPCE_barcode, "S" + space);
          Put(SPCE_floor, "1");
          Put(SPCE_room, "A");
          Put(SPCE_row, "1");
          Put(SPCE_bay, Digits(bay, 2));
          Put(SPCE_shelf, Digits(shelf, 2));
          Put(SPCE_slot, "");
          Put(SPCE_capacity, 4);
          Put(SPCE_space_left, 2);
          Put(SPCE_boxes_present, 2);
          Put(SPCE_box_type, "STD");
          Add(kSpce, "space " + space);
          spaces.push_back(space);
        }
      }
    }
    db_io_close(kSpce);
    db_io_close(kRpst);

    Open(kBox);
    Open(kBxct);
    Open(kBxmv);
    Open(kCont);
    int32_t internal = 0;
    for (const std::string& space : spaces) {
      for (int slot = 0; slot < 2; ++slot) {
        const std::string number = "BX" + Digits(internal + 1, 5);
        // Drawn in the order the fields are listed.
        const BoxValues box{.description = text_.BoxDescription(200),
                            .from = Date{random.Between(2005, 2012), 1, 1},
                            .to = Date{random.Between(2013, 2020), 12, 31},
                            .created = Date{2021, random.Between(1, 12), random.Between(1, 28)},
                            .department = kDepartments[random.Between(0, 3)].code,
                            .series = kSeries[random.Between(0, 2)].code,
                            .security = random.Chance(20) ? kConfidential : 0};
        AddBox(number, space, ++internal, box);

        for (const auto& [database, records] : held) {
          const auto& folder_parts = records.parts;
          if (folder_parts.empty()) continue;
          const auto& [file_no, part] = folder_parts[static_cast<size_t>(random.Between(0, static_cast<int>(folder_parts.size()) - 1))];
          ClearRecordBuffer(kBxct);
          Put(BXCT_box_no, number);
          Put(BXCT_file_no, file_no);
          Put(BXCT_part_no, part);
          Put(BXCT_registration, "");
          Put(BXCT_database, database);
          Add(kBxct, "content of box " + number);
        }
        const bool one_line = random.Chance(30);
        if (internal == kShowcaseBox) {
          Showcase(number, held);
        } else if (one_line) {
          ClearRecordBuffer(kCont);
          Put(CONT_internal_no, internal);
          Put(CONT_line_no, 1);
          Put(CONT_text, "Loose plans and photographs, unregistered");
          Add(kCont, "other content of box " + number);
        }
      }
    }
    // Two more boxes for the box list's second column, not yet put on a
    // space: a description holding a tab, and a content line longer than the
    // 100 characters it shows.
    AddBox("BX" + Digits(internal + 1, 5), "", internal + 1,
           {.description = "Deeds\tand leases of the harbour store", .from = Date{1990, 1, 1},
            .to = Date{2000, 12, 31}, .created = Date{2021, 6, 1}, .department = kDepartments[0].code,
            .series = kSeries[0].code, .security = 0});
    ++internal;
    AddBox("BX" + Digits(internal + 1, 5), "", internal + 1,
           {.description = "Ledgers of the harbour board", .from = Date{1950, 1, 1}, .to = Date{1975, 12, 31},
            .created = Date{2021, 6, 1}, .department = kDepartments[0].code, .series = kSeries[0].code,
            .security = 0});
    ++internal;
    ClearRecordBuffer(kCont);
    Put(CONT_internal_no, internal);
    Put(CONT_line_no, 1);
    Put(CONT_text, kLongContentLine);
    Add(kCont, "other content of box BX" + Digits(internal, 5));
    db_io_close(kCont);
    db_io_close(kBxmv);
    db_io_close(kBxct);
    db_io_close(kBox);
    MoreSpaces();
    BoxesOnMoreSpaces(internal);
  }

 private:
  struct BoxValues {
    std::string description;
    Date from, to, created;
    std::string_view department, series;
    int32_t security;
    std::string_view box_type = "STD";
  };
  // A box, put on its space (when it has one) on 1 June 2021.
  void AddBox(const std::string& number, const std::string& space, int32_t internal, const BoxValues& box) {
    ClearRecordBuffer(kBox);
    Put(BOX_no, number);
    Put(BOX_space_no, space);
    Put(BOX_description, box.description);
    Put(BOX_contents_from, box.from);
    Put(BOX_contents_to, box.to);
    Put(BOX_barcode, number);
    Put(BOX_internal_no, internal);
    Put(BOX_date_created, box.created);
    Put(BOX_department, box.department);
    Put(BOX_retention, "R25Y");
    Put(BOX_available, "Y");
    Put(BOX_series, box.series);
    Put(BOX_box_type, box.box_type);
    Put(BOX_contents_count, 0);
    Put(BOX_key_contact, "AO002");
    Put(BOX_rc_box_no, "RC" + Digits(internal, 6));
    Put(BOX_sec, box.security);
    Add(kBox, "box " + number);
    if (space.empty()) return;

    ClearRecordBuffer(kBxmv);
    Put(BXMV_box_no, number);
    Put(BXMV_date, Date{2021, 6, 1});
    Put(BXMV_time, "1000");
    Put(BXMV_ao_no, "");
    Put(BXMV_kind, "S");
    Put(BXMV_to, space);
    Add(kBxmv, "movement of box " + number);
  }

 public:

  // The record category thesaurus: keywords, descriptors and forbidden terms,
  // continued scope notes, related, broader and narrower terms, a withheld
  // term, one term under two types and one that begins with an 8-bit letter.
  void Thesaurus() {
    static constexpr ThesaurusTerm kTerms[] = {
        {"D", "ADMINISTRATION", "ADM", 1, 0, 0, "Running the organisation day to day."},
        {"K", "ACCOUNTS", "ACC", 2, 0, 0, "Books of account and ledgers."},
        {"D", "FINANCE", "FIN", 3, 0, 0, "Money received, held and spent."},
        {"K", "FINANCE", "FIN-K", 4, 0, 0, "Finance as a keyword."},
        {"K", "PAYROLL", "PAY", 5, 0, 0, ""},
        {"K", "PROPERTY", "PRO", 6, 0, 0, "Land and buildings."},
        {"F", "BOOKKEEPING", "BKP", 7, 2, 0, ""},
        {"F", "MONEY", "MON", 8, 0, 0, ""},
        {"K", "PERSONNEL FILES", "PER", 9, 0, kConfidential, "Withheld from users without the code."},
        {"F", "STAFF RECORDS", "STF", 10, 9, 0, ""},
        {"K", "\xC9TAT DES LIEUX", "ETA", 11, 0, 0, "Condition reports of leased property."},
    };
    Open(kKwth);
    for (const ThesaurusTerm& t : kTerms) AddTerm(t);
    // The scope note of ADMINISTRATION goes on in two continuation records.
    const std::string_view continued[] = {" It covers policy, committees and", " the office services."};
    for (int32_t part = 1; part <= 2; ++part) {
      ClearRecordBuffer(kKwth);
      Put(KWTH_kind, "S");
      Put(KWTH_term, "\xFF" + Digits(1, 6) + Digits(part, 6) + std::string(37, ' '));
      const std::string_view text[] = {continued[part - 1]};
      PutArray(KWTH_scope_note, text);
      Add(kKwth, "scope note of term 1");
    }
    db_io_close(kKwth);

    struct Relation {
      std::string_view kind;
      int32_t from, to;
    };
    static constexpr Relation kRelations[] = {
        {"N", 1, 3}, {"B", 3, 1}, {"R", 3, 2}, {"R", 2, 5}, {"N", 2, 5}, {"R", 6, 11}, {"R", 3, 9}, {"R", 5, 99},
    };
    Open(kKrel);
    for (const Relation& r : kRelations) AddTermRelation(r.kind, r.from, r.to);
    db_io_close(kKrel);
  }

 private:
  // Spaces of every box type in both records centres and in a third one with
  // an 18-character code, with varied capacity and space left (0 included).
  struct Space {
    std::string_view number, centre, type;
    int32_t capacity, left;
  };
  static constexpr Space kSpaces[] = {
      {"N-04-01", "NORTHGATE", "LGE", 6, 6},  {"N-04-02", "NORTHGATE", "LGE", 6, 0},
      {"N-05-01", "NORTHGATE", "PLAN", 2, 1}, {"N-05-02", "NORTHGATE", "STD", 8, 8},
      {"Q-04-01", "QUAYSIDE", "LGE", 4, 3},   {"Q-05-01", "QUAYSIDE", "PLAN", 3, 0},
      {"C-01-01", "CITY RECORDS STORE", "STD", 10, 7}, {"C-01-02", "CITY RECORDS STORE", "STD", 10, 0},
      {"C-02-01", "CITY RECORDS STORE", "LGE", 5, 5},
  };
  void MoreSpaces() {
    Open(kRpst);
    ClearRecordBuffer(kRpst);
    Put(RPST_code, "CITY RECORDS STORE");
    Put(RPST_address, "Basement, 1 Civic Square");
    Add(kRpst, "records centre CITY RECORDS STORE");
    db_io_close(kRpst);
    Open(kSpce);
    for (const Space& space : kSpaces) {
      ClearRecordBuffer(kSpce);
      Put(SPCE_no, space.number);
      Put(SPCE_rc_space_no, space.number);
      Put(SPCE_rc_code, space.centre);
      Put(SPCE_barcode, "S" + std::string(space.number));
      Put(SPCE_floor, "1");
      Put(SPCE_room, "B");
      Put(SPCE_capacity, space.capacity);
      Put(SPCE_space_left, space.left);
      Put(SPCE_boxes_present, space.capacity - space.left);
      Put(SPCE_box_type, space.type);
      Add(kSpce, "space " + std::string(space.number));
    }
    db_io_close(kSpce);
  }

  // The boxes each of those spaces counts as present, of its box type, so
  // that a space window lists as many boxes as it says it holds. Numbered on
  // from `internal`, the last box made; their texts are fixed, so the random
  // texts of everything else stay as they were.
  void BoxesOnMoreSpaces(int32_t internal) {
    Open(kBox);
    Open(kBxmv);
    for (const Space& space : kSpaces) {
      for (int32_t n = 1; n <= space.capacity - space.left; ++n) {
        ++internal;
        AddBox("BX" + Digits(internal, 5), std::string(space.number), internal,
               {.description = "Correspondence boxed for " + std::string(space.centre) + ", box " + std::to_string(n),
                .from = Date{2010, 1, 1}, .to = Date{2015, 12, 31}, .created = Date{2021, 6, 1},
                .department = kDepartments[0].code, .series = kSeries[0].code, .security = 0,
                .box_type = space.type});
      }
    }
    db_io_close(kBxmv);
    db_io_close(kBox);
  }

 public:

  // The showcase box: taken out by an officer after it went to its space,
  // other content over three lines, and two loose documents of each
  // records database.
  void Showcase(const std::string& number, const std::map<std::string, HeldRecords>& held) {
    ClearRecordBuffer(kBxmv);
    Put(BXMV_box_no, number);
    Put(BXMV_date, Date{2024, 3, 14});
    Put(BXMV_time, "1400");
    Put(BXMV_ao_no, "AO002");
    Put(BXMV_kind, "M");
    Put(BXMV_to, "");
    Add(kBxmv, "loan of box " + number);
    constexpr std::string_view kLines[] = {"Survey plans of the harbour wall, 1962-1978; ",
                                           "photographs of the pier before its repair; ",
                                           "one ledger of mooring fees."};
    for (int32_t line = 1; line <= 3; ++line) {
      ClearRecordBuffer(kCont);
      Put(CONT_internal_no, kShowcaseBox);
      Put(CONT_line_no, line);
      Put(CONT_text, kLines[line - 1]);
      Add(kCont, "other content of box " + number);
    }
    for (const auto& [database, records] : held)
      for (size_t d = 0; d < records.loose_documents.size() && d < 2; ++d) {
        ClearRecordBuffer(kBxct);
        Put(BXCT_box_no, number);
        Put(BXCT_file_no, "");
        Put(BXCT_part_no, "");
        Put(BXCT_registration, records.loose_documents[d]);
        Put(BXCT_database, database);
        Add(kBxct, "document in box " + number);
      }
  }

 private:
  SampleText& text_;
};

// A dump file of profiles' components: each entry's name and bytes, stored
// as the dump tool writes them.
void WriteDumpFile(const std::string& path, const std::vector<DumpEntry>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("cannot create the dump file " + path);
  for (const DumpEntry& entry : entries) {
    zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
    if (source == nullptr || zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW) < 0) {
      zip_source_free(source);
      zip_discard(archive);
      throw std::runtime_error("cannot add " + entry.name + " to the dump file " + path);
    }
  }
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    throw std::runtime_error("cannot write the dump file " + path);
  }
}

void BuildWordIndex(int16_t connection, const std::string& folder, std::string_view prefix) {
  db_io_setDirectory(connection, folder, std::string(prefix));
  Check("selecting " + folder);
  std::vector<indexbuild::SynonymGroup> groups;
  for (std::string_view line : SynonymGroups()) groups.push_back(indexbuild::ParseSynonymGroup(line));
  const indexbuild::Thesaurus thesaurus = indexbuild::ThesaurusOf(groups);
  const auto result = indexbuild::BuildDatabaseIndex(connection, false, &thesaurus);
  if (result.status != 0)
    throw std::runtime_error("word index of " + folder + ": " + result.failed_call + " failed with status " +
                             std::to_string(result.status));
}

// The generator names its folders by POSIX paths, which need no mapping (and
// must not be read as Windows-1252 names); the default mapping comes back at
// the end of the run.
class PosixPaths {
 public:
  PosixPaths() {
    recordio::SetPathMapper([](std::string_view path, std::string_view base) {
      return path.starts_with('/') || base.empty() ? std::string(path) : (fs::path(base) / path).string();
    });
  }
  ~PosixPaths() { recordio::SetPathMapper({}); }
  PosixPaths(const PosixPaths&) = delete;
  PosixPaths& operator=(const PosixPaths&) = delete;
};

std::string PosixFolder(std::string_view windows_folder) {
  std::string folder(windows_folder);
  std::replace(folder.begin(), folder.end(), '\\', '/');
  return folder;
}

// The password file is made its owner's alone. Where the installation
// shares its data, every member's workstation signs on against it, so the
// one this run has just made in its own building folder is given the
// group's read and write, as all else it made (the folder passed its group
// on); nothing that was there before is widened.
void SharePasswordFile(const files::HeldFolder& folder) {
  const std::string name = recordio::PasswordTable::kFileName;
  const int fd = folder.OpenFile(name, O_RDONLY | O_NONBLOCK);
  if (fd < 0 && errno == ENOENT) return;  // the records server keeps the passwords
  struct stat st {};
  const bool shared = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
                      st.st_nlink == 1 && fchmod(fd, 0660) == 0;
  if (fd >= 0) ::close(fd);
  if (!shared) throw std::runtime_error(folder.PathOf(name) + " cannot be given to the group");
}

// The image folder of a database below the building folder, made when missing.
files::HeldFolder ImageFolder(const files::HeldFolder& building, const SampleDatabaseInfo& info) {
  files::HeldFolder images = building.OpenOrMakeFolders(PosixFolder(info.image_directory));
  if (!images.IsOpen()) Fail("cannot make " + building.PathOf(PosixFolder(info.image_directory)));
  return images;
}

void Build(const files::HeldFolder& building, const SampleOptions& options) {
  const PosixPaths posix_paths;
  InitFileCodes();
  InitDataDictionary();
  int16_t connection = 0;
  db_io_connect(1, connection);
  Check("connecting to the record library");

  std::vector<std::string> picking_list_users;
  for (const SampleUser& user : kUsers) picking_list_users.emplace_back(user.id);

  std::map<std::string, HeldRecords> parts;
  uint64_t seed = options.seed;
  for (const SampleDatabaseInfo& info : kDatabases) {
    if (info.name == "STANDARD") continue;
    DatabaseWriter writer(connection, building, info.folder, info.prefix, ++seed);
    writer.PickingLists(picking_list_users);
    writer.Configuration(false);
    writer.Levels();
    writer.PeopleAndPlaces();
    const bool general = info.name == "GENERAL";
    parts[std::string(info.name)] = writer.Holdings(general ? 30 : 18, general ? 12 : 6);
    if (general) writer.ExtendedMetadata(12, 30);
    writer.RelatedBoxes();
    const files::HeldFolder images = ImageFolder(building, info);
    if (general) writer.LauncherServiceRecords(images);
    writer.MoreAttachments(images, general);
    writer.OfficerActions(general);
    writer.OfficerResubmits(general);
    if (general)
      writer.DumpedDocument(images, info.image_directory, building.PathOf(std::string(info.folder)), info.directory);
    writer.ImageCounter(images);
    writer.RecordCategories();
    writer.CountAttachments();
    writer.Commit();
  }

  const SampleDatabaseInfo& standard = kDatabases[0];
  DatabaseWriter writer(connection, building, standard.folder, standard.prefix, options.seed);
  writer.PickingLists(picking_list_users);
  writer.Configuration(true);
  writer.Levels();
  writer.PeopleAndPlaces();
  SampleText text(options.seed);
  StandardWriter standard_writer(text);
  standard_writer.Users();
  standard_writer.SecurityCodes();
  standard_writer.Storage(parts);
  standard_writer.Thesaurus();
  writer.Commit();

  for (const SampleDatabaseInfo& info : kDatabases)
    BuildWordIndex(connection, building.PathOf(std::string(info.folder)), info.prefix);
  for (const SampleDatabaseInfo& info : kDatabases) ImageFolder(building, info);

  db_io_disconnect(1, connection);
  db_io_appTerminate();  // closes the stores before their folder moves

  auto store = PasswordStore::Open(building.PathOf(std::string(standard.folder)), true);
  for (const SampleUser& user : kUsers) store.Set(user.id, user.password);
  if (options.shared_with_group) SharePasswordFile(building.OpenFolder(std::string(standard.folder)));
}

}  // namespace

std::span<const SampleUser> SampleUsers() { return kUsers; }
std::span<const SampleDatabaseInfo> SampleDatabases() { return kDatabases; }
std::span<const std::string_view> SampleSecurityCodes() { return kSecurityCodes; }

namespace {

// The records are read past the programs' security levels by anyone who can
// open the files: what the sample maker made is its owner's alone, or, where
// the installation shares its data, the group's of the data folder (folders
// pass the group on). What another user made in a shared data folder, the
// folder itself included, is theirs to change. A member may swap any name
// there for a link: the changes are made as the layout makes them
// (own_file_modes.h), from the data folder named with its links resolved
// once, following none below it.
void SetModesOfOwnData(const fs::path& top, bool shared_with_group) {
  const fs::path folder = fs::canonical(top);
  std::optional<gid_t> group;
  if (shared_with_group) {
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0) throw std::runtime_error(folder.string() + " cannot be examined");
    group = status.st_gid;
  }
  const layout::OwnModesRun run = layout::SetOwnModes(folder.string(), group);
  if (!run.errors.empty()) throw std::runtime_error(run.errors.front());
}

// A new folder in the data folder for what a new sample replaces, named by
// the time of the replacement; its name in `name`.
files::HeldFolder KeptAsideFolder(const files::HeldFolder& root, std::string& name) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  for (int n = 1;; ++n) {
    name = "sample-replaced-" + std::string(stamp) + (n > 1 ? "-" + std::to_string(n) : "");
    files::HeldFolder made = root.MakeFolder(name);
    if (made.IsOpen()) return made;
    if (errno != EEXIST) Fail("cannot make " + root.PathOf(name));
  }
}

// Whether anything stands at `name` in the folder (a link is not followed).
bool AnythingAt(const files::HeldFolder& folder, const std::string& name) {
  struct stat found {};
  return fstatat(folder.fd(), name.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0;
}

// Moves `name` of one folder to the same name in another, at their
// descriptors; a link at either name stops the run, named.
void MoveByName(const files::HeldFolder& from, const std::string& name, const files::HeldFolder& into) {
  if (!from.Move(name, into, name))
    Fail(errno == ELOOP ? from.PathOf(name) + " or " + into.PathOf(name) + " is a link, which the sample maker does "
                          "not follow"
                        : "cannot move " + from.PathOf(name) + " to " + into.PathOf(name));
}

}  // namespace

SampleOutcome CreateSampleData(const SampleOptions& options, std::string* kept_aside) {
  if (kept_aside != nullptr) kept_aside->clear();
  if (options.data_root.empty()) throw std::runtime_error("no data folder given");
  // The data folder may be one the installation's group writes: every step
  // in it is taken at its descriptor, and no link is followed below it.
  const files::HeldFolder root = files::HeldFolder::OpenOrMakeNamed(options.data_root);
  if (!root.IsOpen()) Fail("cannot open or make the data folder " + options.data_root);
  // On a records server the server's tables decide: a workstation joining an
  // installation whose sample is there leaves it alone.
  std::optional<SampleServer> server = SampleServer::FromSettings();
  std::vector<std::string_view> prefixes;
  for (const SampleDatabaseInfo& info : kDatabases) prefixes.push_back(info.prefix);
  const bool present = server ? server->HoldsTables(prefixes) : AnythingAt(root, "data");
  if (present && !options.recreate) {
    // A workstation joining the server's sample gets the database folders
    // its record library addresses (the records themselves stay there).
    if (server && !AnythingAt(root, "data")) {
      for (const SampleDatabaseInfo& info : kDatabases)
        if (!root.OpenOrMakeFolders(std::string(info.folder)).IsOpen()) Fail("cannot make " + root.PathOf(std::string(info.folder)));
      SetModesOfOwnData(options.data_root, options.shared_with_group);
    }
    return SampleOutcome::LeftAlone;
  }
  if (server && present) server->DropTables(prefixes);

  // Built in a folder of its own, then moved into place: the databases hold
  // no paths, only the DB records' relative directories. The folder is made
  // new under a name no one can guess, and no other account may enter it
  // (it passes the data folder's group on, set-group-ID, so that what is made
  // in it is the group's where the installation shares its data).
  struct stat held {};
  const mode_t private_mode = fstat(root.fd(), &held) == 0 && (held.st_mode & S_ISGID) != 0 ? 02700 : 0700;
  std::string building_name;
  const files::HeldFolder building = root.MakeFreshFolder(".sample-", building_name, private_mode);
  if (!building.IsOpen()) Fail("cannot make a folder to build the sample in, in " + options.data_root);
  try {
    Build(building, options);
  } catch (...) {
    root.RemoveTree(building_name);
    // Nothing half-made stays on the server either: the record library's
    // sessions end first, so that none holds a table the drop waits for.
    if (server) {
      db_io_appTerminate();
      try {
        server->DropTables(prefixes);
      } catch (const std::exception& error) {
        std::fprintf(stderr, "brevsample: the half-made sample stays on the server: %s\n", error.what());
      }
    }
    throw;
  }
  // The records and the image folders they belong to are replaced together:
  // a version stored since in an old image folder would be indexed with the
  // new records. What was there is kept aside under one name.
  std::string kept_name;
  files::HeldFolder kept;
  const auto keep_aside = [&](const files::HeldFolder& folder, const std::string& name, const std::string& under) {
    if (!AnythingAt(folder, name)) return;
    if (!kept.IsOpen()) kept = KeptAsideFolder(root, kept_name);
    const files::HeldFolder into = kept.OpenOrMakeFolders(under);
    if (!into.IsOpen()) Fail("cannot make " + kept.PathOf(under));
    MoveByName(folder, name, into);
  };
  keep_aside(root, "data", "");
  MoveByName(building, "data", root);
  const files::HeldFolder images = root.OpenOrMakeFolder("images");
  const files::HeldFolder built_images = building.OpenFolder("images");
  if (!images.IsOpen() || !built_images.IsOpen()) Fail("cannot open the image folders in " + options.data_root);
  for (const std::string& name : built_images.Names().value_or(std::vector<std::string>{})) {
    keep_aside(images, name, "images");
    MoveByName(built_images, name, images);
  }
  root.RemoveTree(building_name);
  if (kept_aside != nullptr) *kept_aside = kept.IsOpen() ? root.PathOf(kept_name) : std::string();
  SetModesOfOwnData(options.data_root, options.shared_with_group);
  return SampleOutcome::Created;
}

}  // namespace brev::sample
