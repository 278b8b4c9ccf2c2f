// The open database of an engine instance: its folder, the database-level
// TARQ.CFG values, the chain of linked databases, the TARQ.NET path table and
// the open index store (block files, trees and catalogue).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/frame/block_manager.h"
#include "engine/frame/doc_catalogue.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/store_report.h"
#include "engine/frame/vocab_tree.h"

namespace brev::engine {

inline constexpr int kMaxChainLinks = 64;
inline constexpr int kMaxIncludeDepth = 10;
inline constexpr int kMaxNetPaths = 30;

// The engine's error report as the index store sees it.
class FrameErrorReport final : public ErrorReport {
 public:
  void Post(int code, std::string_view detail) override;
  bool Aborted() const override;
  void Clear() override;
};

struct Chain_Link {
  std::string folder;  // ends in "\"
  std::int32_t document_count = 0;
  std::int32_t base = 0;
  std::int32_t first = 0;
  std::int32_t last = 0;
};

struct Net_Path_Entry {
  std::string replacement;
  std::string prefix;
};

// The open files of an index. Not copied with the state: a new instance
// starts with nothing open.
struct IndexStore {
  IndexStore();
  FrameErrorReport report;
  BlockManager blocks{report};
  VocabTree trees{blocks, report};
  TVtreeCursor vocabulary;
  TVtreeCursor names;
  DocCatalogue catalogue{blocks};
};

class IndexStoreHolder {
 public:
  IndexStoreHolder() : store_(std::make_unique<IndexStore>()) {}
  IndexStoreHolder(const IndexStoreHolder&) : store_(std::make_unique<IndexStore>()) {}
  IndexStoreHolder& operator=(const IndexStoreHolder&) = delete;
  IndexStore* operator->() { return store_.get(); }
  IndexStore& operator*() { return *store_; }

 private:
  std::unique_ptr<IndexStore> store_;
};

struct DatabaseState : StatePart<DatabaseState> {
  std::string database_folder;  // ends in "\"; empty: the current folder
  std::string first_database_folder;
  bool database_open = false;
  FileAccessMode access_mode = FileAccessMode::kRead;
  FileAccessMode shared_mode = FileAccessMode::kRead;  // the mode of opens without the update flag
  std::int32_t cfg_time_stamp = 0;
  std::int32_t ixc_time_stamp = 0;

  // Database-level TARQ.CFG values.
  std::string annotation_folder;
  std::string documents_folder;  // PATHTODOCS
  std::string front_page;
  std::int16_t wide_width = 162;
  std::string external_module = "TARQEX32.DLL";
  bool images_with_docs = false;
  bool concurrent = false;
  bool fuzzy_precompensation = false;
  bool native_long_file_names = true;
  bool foreign_file_system = false;
  bool meta_titles = true;  // METATITLES given, or no TARQ.CFG at all

  std::string synonym_file;
  std::string field_file;
  bool security_visibility = false;

  std::vector<Chain_Link> links;  // link n at index n - 1
  std::int16_t current_link = 0;
  std::int16_t include_depth = 0;
  bool unchained_include = false;
  bool switching = false;
  bool skip_failing_links = false;  // multiplex code 42
  bool recount_links = false;       // multiplex code 27
  bool load_sql_rules = false;      // multiplex code 11
  bool version_check_off = false;   // multiplex code 2: accept another index version
  std::int32_t host_value = 0;      // multiplex codes 112 and 113, kept for the host

  std::optional<std::vector<Net_Path_Entry>> net_paths;
  bool keep_drive_letters = false;  // set by the indexing code for a pass that needs the names as stored

  IndexStoreHolder store;
};

DatabaseState& Database();

// What database open and close use of the rest of the engine (synonyms,
// fields, the fuzzy dictionary, the external access module ...). The units
// that own them install them at engine start-up (Start_Engine); an operation
// nobody installed is skipped.
// A found document of the current find, as the query side keeps it.
struct FoundDocument {
  std::int32_t document_number = 0;
  TDocumentRecord record{};  // its catalogue record, details loaded
  std::int32_t hit_count = 0;
  std::int32_t hit_groups = 0;
  std::int32_t relevance = 0;
};

struct StoreNeighbours {
  // Found document n of the current find with its catalogue details; nothing
  // when n lies outside the found-document list.
  std::function<std::optional<FoundDocument>(std::int32_t n)> Fetch_Found_Document;
  std::function<void(const std::string& synonym_file)> Load_Synonym_File;
  std::function<void(const std::string& field_file)> Load_Field_File;
  std::function<void()> Make_SQL_Bridge_Available;
  std::function<void()> Open_Fuzzy_Dictionary;
  std::function<void()> Close_Fuzzy_Dictionary;
  std::function<void()> Rebuild_Allowed_Formats;
  std::function<void(const std::string& module_file)> Bind_External_Access_Module;
  std::function<void()> Free_Ftp_Sources;
  std::function<void()> Clear_Synonyms_Changed;
  std::function<void()> Close_Find;
  std::function<void()> Clear_Sub_Find;
  std::function<void()> Free_Database_Stores;  // saved criteria, synonyms and field definitions
  std::function<bool()> Find_Being_Evaluated;
};

StoreNeighbours& Store_Neighbours();

}  // namespace brev::engine
