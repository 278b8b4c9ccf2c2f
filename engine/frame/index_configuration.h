// The settings in force for the open index that decide how its documents are
// read: the options the index was made with (kept in its header: summary
// indexing, date and number recognition, dot handling, file-name indexing,
// the language and the word characters), METATITLES of its TARQ.CFG and
// whether it is CD-optimised. They are the index's own whenever its files
// are open, so that a document browsed is read as it was indexed (its
// property lines, its paragraph numbers, its words) whatever the instance's
// TARQ.CFG configuration (index_config.h) holds meanwhile.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace brev::engine {

struct Index_Configuration {
  bool summary_indexing = false;
  bool meta_titles = false;
  bool date_recognition = false;
  bool number_recognition = false;
  bool dot_handling = false;
  bool file_name_indexing = false;
  bool cd_optimised = false;
  std::uint8_t language = 0;
  std::array<std::uint8_t, 256> char_class{};  // 2 word character, 1 joiner, 0 neither
};

// The open index's settings; nothing while no index files are open.
std::optional<Index_Configuration> Open_Index_Configuration();

// What a reader follows: the open index's settings, else those of the
// instance's configuration (a document read with no index open).
Index_Configuration Index_Configuration_In_Force();

}  // namespace brev::engine
