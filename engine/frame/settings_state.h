// The engine's settings of an instance, as TARQ.SET and option lines set them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/frame/control_files.h"
#include "engine/frame/engine_state.h"

namespace brev::engine {

// A document constraint of a find, a saved criterion or the settings.
struct DocumentFilterSettings {
  bool active = false;
  std::string path_contains, path_omits, name_like, name_unlike;  // at most 100 characters each
  int32_t dated_after = 0;   // DOS date-times, 0 = none
  int32_t dated_before = 0;
};

struct AuditSettings {
  bool on = false;
  std::string user_id = "{UID}";  // at most 80 characters
  std::string file;
  // Where the file lies when a settings file others may write named it: one
  // name in that file's folder, opened there by descriptor, never by a path
  // (no folder held: the file is opened by its name as written).
  Name_In_Folder place;
  bool errors = false, queries = false, results = false, browses = false, activates = false,
       annotates = false, starts = false, loads = false, databases = false;
  // Set when the file could not be opened for a reason other than another
  // writer holding it; cleared by new audit settings.
  bool unavailable = false;
};

struct Permissions {
  bool synonym_edit = true, concept_edit = true, saved_edit = true, copy = true, graphic_popup = true,
       paste = true, dda = true, annotate = true, folder_select = true, category_edit = true, print = true;
};

struct SettingsState : StatePart<SettingsState> {
  // printing and display
  uint8_t printer_kind = 1;  // 0 PostScript, 1 ASCII
  std::string printer_port = "PRN";
  bool double_spacing = false;
  bool paginate = true;
  int32_t left_margin = 0;
  int32_t lines_per_page = 57;
  bool form_feed_before = false;
  bool form_feed_after = true;
  std::string hit_prefix, hit_suffix;  // at most 35 characters
  int32_t context_lines = 1;           // -1 = paragraph
  int16_t sort_code = 1;
  bool list_by_titles = false;
  bool zoom = false;
  int32_t print_limit = 0;
  bool auto_synonyms = true;
  bool auto_conflate = false;
  bool clip_confirm = true;
  bool database_select = true;
  bool sound = true;
  uint8_t graphic_type = 0;  // 0 PCX, 1 GIF, 2 external
  std::string graphic_extension = "PCX";
  bool mono = false;
  uint8_t display_mode = 2;
  bool load = false, unload = false, stop_key = false, no_preempt = false;
  uint8_t start_mode = 0;
  bool tsr = true;
  uint8_t memory_mode = 2;
  bool dda_swap = true, tsr_swap = true;
  int16_t popup_key = 0x0817;
  int16_t paste_key = 0x0819;
  bool customisation = true;

  Permissions permissions;
  std::string folder_constraint;  // full path
  AuditSettings audit;
  bool security_visibility = false;

  std::string swap_folder;  // work-file folder, ends with "\"
  bool swap_given = false;
  int32_t index_batch_limit = 0;

  std::string settings_file, synonym_file, category_file, saved_criteria_file, annotation_folder,
      database_folder;

  DocumentFilterSettings filter;
  char query_kind = ' ';
};

inline SettingsState& Settings() { return State().Part<SettingsState>(); }

}  // namespace brev::engine
