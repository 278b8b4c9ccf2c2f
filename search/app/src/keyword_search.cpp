// One database's keyword search leaves the record layer on the searched
// database (its files open, its index the index library's) for the caller
// to walk the hits. A search that fails part-way puts the program's own
// database back: its directory, its files and its index, so that later
// reads never land in the database that was searched.
#include "app/keyword_search.h"

#include <vector>

#include "brantel32/brantel32.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/index_query.h"
#include "core/record_files.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "forms/ui_services.h"
#include "plain_message.h"

namespace brev::app {

std::string GlobalWords1;
std::string GlobalWords2;
std::string GlobalOperator;
std::array<int16_t, 5> GlobalTargets{};

namespace {

struct SearchFailed {};

std::string DatabaseName(int16_t row) {
  if (row < 0 || row >= static_cast<int>(core::DatabaseList.size())) return {};
  return core::DatabaseList[static_cast<size_t>(row)].Name;
}

// The closing message of a failed search: the program keeps no pending
// run-time error at this point, so its description is empty.
void ClosingMessage() { core::ShowMessage("Search, Main module, SearchDatabase, Error :", forms::vbCritical, ""); }

[[noreturn]] void Fail(const std::string& message) {
  if (!message.empty()) Message(message);
  ClosingMessage();
  throw SearchFailed{};
}

// Records that cannot be reached end the search with the one message that
// names them, rather than a message for each file that follows.
void FailWhenUnreachable() {
  if (core::db_io_erc != core::kUnreachable) return;
  Message(core::UnreachableRecordsMessage());
  throw SearchFailed{};
}

int16_t YesFlag(const core::FieldDescriptor& field) { return core::SameText(core::FieldText(field), "Y") ? 1 : 0; }

// One line of words searched in a field group. `line` numbers the traces (1-8).
void SearchLine(const std::string& words, int16_t group, int line, const std::string& name) {
  // The library rewrites the text it is given; the global words stay as the user typed them.
  std::vector<char> query(words.begin(), words.end());
  query.resize(words.size() + 256, '\0');
  core::TraceMsg("Before index_search() " + std::to_string(line));
  const int16_t status = index_search(query.data(), group, 0);
  core::TraceMsg("After index_search() " + std::to_string(line));
  if (status == 0) return;
  if (status == -2) Fail("");
  if (status == -3) Fail("SearchDatabase: Indexing engine is not open");
  const std::string value = std::to_string(status);
  switch (line) {
    case 3:
      Fail("Index search failure on 1st search line.Document Author. Database = " + name + " Erc=" + value);
    case 4:
      Fail("Search failure on 2nd search line. Document Author. Database = " + name + ". Erc=" + value);
    case 1:
    case 5:
    case 7:
      Fail("Index search failure on 1st search line. Database = " + name + " Erc=" + value);
    default:
      Fail("Search failure #" + value);
  }
}

// The first set, then the second (when there is one) joined to it.
void SearchBothSets(int16_t group, int first_line, const std::string& name, int16_t& row) {
  SearchLine(GlobalWords1, group, first_line, name);
  if (core::Trim(GlobalWords2).empty()) return;
  SearchLine(GlobalWords2, group, first_line + 1, name);
  if (CombineIndexSets(GlobalOperator, row) == 0) Fail("");
}

void SelectOwnDatabase() { core::db_io_setDirectory(core::MainConnection, core::DatabaseDir, core::DbPrefix); }

// The program's own database back in the record layer and the index library.
void ReopenOwnDatabase() {
  core::GlobalCloseFiles();
  SelectOwnDatabase();
  if (core::open_files() == -1) {
    for (core::DatabaseRow& row : core::DatabaseList)
      if (core::SameText(row.Name, core::DatabaseName)) row.FilesOpen = -1;
  }
  core::db_io_index_open();
}

}  // namespace

int16_t CombineIndexSets(const std::string& op, int16_t& row) {
  int16_t status = 0;
  std::string message;
  if (op == "1") {
    status = index_or();
    message = "Index 'OR' failure. Document Author. Database = ";
  } else if (op == "2") {
    status = index_and();
    message = "Index 'AND' failure. Document Author. Database = ";
  } else if (op == "3") {
    status = index_not();
    message = "Index 'NOT' failure. Document Author. Database = ";
  } else {
    return -1;
  }
  if (status == 0) return -1;
  Message(message + DatabaseName(row) + ". Erc=" + std::to_string(status));
  return 0;
}

int16_t SearchDatabase_New(const std::string& directory, const std::string& prefix, int16_t& kind, int32_t& estimate,
                           int16_t& row) {
  const std::string name = DatabaseName(row);
  core::db_io_setDirectory(core::MainConnection, directory, prefix);
  if (core::db_io_erc != 0) {
    Message("Error: Could not set connection handle.");
    SelectOwnDatabase();
    return 0;
  }
  try {
    if (core::open_files() == 0) {
      FailWhenUnreachable();
      Message("Error opening files for database " + name + ". Data displayed may be incomplete.");
    }
    core::db_io_close(kConf);
    core::db_io_open(kConf, "");
    FailWhenUnreachable();
    if (core::db_io_erc != 0) Message("Error Opening c_file, db_io_erc = " + std::to_string(core::db_io_erc));

    if (core::db_io_index_close() != 0) Fail("db_io_index_close() error.");
    if (core::db_io_index_open() != 0) Fail("db_io_index_open() error: out of memory");

    core::SetField(core::CONF_key, std::string("C00"));
    core::db_io_read(kConf, 0, 0);
    if (const int16_t erc = core::db_io_erc; erc != 0)
      Fail(core::WithUnreachableReason("Error reading CONF. record. Erc = " + std::to_string(erc), erc));

    const int32_t highest_document = core::FieldNumber(core::CONF_doc_index_size),
                  highest_file = core::FieldNumber(core::CONF_file_index_size),
                  highest_box = core::FieldNumber(core::CONF_box_index_size);
    std::vector<std::string> important;
    for (int i = 0; i < core::CONF_important_words.repeat_count; ++i)
      important.push_back(core::TrimRight(core::FieldText(core::FieldElement(core::CONF_important_words, i))));
    const int16_t sound_alike = YesFlag(core::CONF_sound_alike), conflate = YesFlag(core::CONF_conflation),
                  synonyms = YesFlag(core::CONF_synonyms);
    const int16_t min_length = static_cast<int16_t>(core::FieldNumber(core::CONF_min_word_length));

    core::GlobalCloseFiles();
    core::db_io_setDirectory(core::MainConnection, directory, prefix);
    if (core::open_files() == -1) {
      if (row >= 0 && row < static_cast<int>(core::DatabaseList.size()))
        core::DatabaseList[static_cast<size_t>(row)].FilesOpen = -1;
      else if (row == static_cast<int>(core::DatabaseList.size()))
        core::ExtraStandardFilesOpen = -1;  // the standard database's own column
    } else {
      // The program goes on: this search fails and the own database returns.
      Fail("SearchDatabase_New, Error with Open_files : ");
    }

    core::LoadNoiseWords();
    clear_important();
    for (std::string& word : important) {
      if (word.empty()) break;
      index_important(word.data());
    }
    index_option(sound_alike, conflate, min_length, synonyms);

    switch (kind) {
      case 0:
        core::db_io_index_start(highest_file);
        SearchBothSets(0, 1, name, row);
        break;
      case 1:
        core::db_io_index_start(highest_document);
        if (GlobalTargets[2] != 0) SearchBothSets(2, 3, name, row);
        if (GlobalTargets[3] != 0) SearchBothSets(1, 5, name, row);
        if (GlobalTargets[2] != 0 && GlobalTargets[3] != 0) index_or();
        break;
      case 2:
        core::db_io_index_start(highest_box);
        SearchBothSets(3, 7, name, row);
        break;
      default:
        return 0;
    }
    index_estimate(&estimate);
    return -1;
  } catch (const SearchFailed&) {
    ReopenOwnDatabase();
    return 0;
  }
}

}  // namespace brev::app
