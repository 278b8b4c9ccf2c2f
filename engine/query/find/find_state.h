// The find state of an engine instance: the current result list and its
// messages, the options of finds, the sub-find, the filters and the lists
// hosts hold by handle.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/frame/engine_state.h"
#include "engine/query/find/document_filter.h"
#include "engine/query/find/rlist.h"
#include "engine/query/indexing/document_bit_set.h"

namespace brev::engine {

// One explanation line of a find: a term, a range or the result.
struct Find_Message {
  std::string text;          // at most 60 characters
  std::int32_t count = 0;    // -1 common
};

inline constexpr std::int32_t kCurrentResultHandle = 1;

struct FindState : StatePart<FindState> {
  Rlist current_result;
  bool find_open = false;
  std::string last_query;     // at most 255 characters
  std::string english_query;  // at most 80 characters
  bool filtered = false;      // the find's filter rejected a document
  bool result_filtered = false;
  std::vector<Find_Message> messages;
  bool messages_started = false;
  bool found_list_allocated = false;
  bool index_busy = false;

  // Options of finds.
  bool ring_synonyms = false;
  bool wordnet_synonyms = false;
  bool auto_stem = false;
  std::int32_t common_word_threshold = 0;  // Tarq_Multiplex code 1
  std::uint8_t stem_mode = 0;               // code 12
  char synonym_mark = '+';                  // code 21
  bool sub_find_from_all_references = false;  // code 121
  std::int32_t curfew = 0;                  // Set_Rlist_Curfew

  // Sub-find.
  std::int32_t sub_find_limit = -1;
  std::int32_t sub_find_documents = 0;
  Document_Bit_Set sub_find_set;

  // While a query is evaluated.
  std::uint16_t word_position_filter = 0;
  std::uint16_t paragraph_filter = 0;
  Rlist ordered_chain;
  bool suppress_messages = false;

  Document_Filter find_filter;
  Document_Filter result_filter;
  bool filter_in_force = false;
  Rlist unfiltered_result;

  // Lists that hosts hold by handle (1 is the current result).
  std::map<std::int32_t, Rlist> host_lists;
  std::int32_t next_handle = 2;
};

inline FindState& Find() { return State().Part<FindState>(); }

}  // namespace brev::engine
