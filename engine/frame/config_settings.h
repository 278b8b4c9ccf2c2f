// TConfigSettings: the record through which a host loads and stores the
// index options of TARQ.CFG ("L" load, "S" store). Booleans are int16, -1
// true and 0 false on output, any non-zero true on input; texts are
// NUL-terminated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/frame/index_config.h"

namespace brev::engine {

struct [[gnu::packed]] TConfigSettings {
  char command;
  char index_name[101];
  std::int16_t concurrent;
  std::int16_t numbers_common;
  std::int16_t latency;
  char significant[128];
  char insignificant[128];
  char annotation_drive[100];
  std::int16_t title_after;
  char title_contains[100];
  std::int16_t date_recognition;
  std::int16_t dot_handling;
  std::int16_t file_name_indexing;
  std::int16_t annotation_indexing;
  char front_page[100];
  std::int16_t fuzzy_precompensation;
  std::int16_t number_recognition;
  std::int16_t summary_indexing;
  std::int16_t language;
  std::int16_t meta_titles;
};

static_assert(sizeof(TConfigSettings) == 684);
static_assert(offsetof(TConfigSettings, concurrent) == 102);
static_assert(offsetof(TConfigSettings, significant) == 108);
static_assert(offsetof(TConfigSettings, insignificant) == 236);
static_assert(offsetof(TConfigSettings, annotation_drive) == 364);
static_assert(offsetof(TConfigSettings, title_after) == 464);
static_assert(offsetof(TConfigSettings, title_contains) == 466);
static_assert(offsetof(TConfigSettings, date_recognition) == 566);
static_assert(offsetof(TConfigSettings, front_page) == 574);
static_assert(offsetof(TConfigSettings, fuzzy_precompensation) == 674);
static_assert(offsetof(TConfigSettings, language) == 680);
static_assert(offsetof(TConfigSettings, meta_titles) == 682);

// The folder whose TARQ.CFG the settings and rule exports use: the current
// folder, without a trailing backslash.
std::string Current_Config_Folder();

// Loads ("L") or stores ("S") the options of TARQ.CFG in `folder`.
void Config_Settings_Worker(IndexConfig& config, const std::string& folder, TConfigSettings& record);

}  // namespace brev::engine
