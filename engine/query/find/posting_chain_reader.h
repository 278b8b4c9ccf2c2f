// The posting reader: one term's chain of posting blocks into a reference
// list, under the find's restrictions, from the decoded-posting cache where
// the index still holds the bytes it was decoded from.
//
// The chain's layout and its block decoder are engine/query/chain's. Every
// number read from a block is checked against the block before it is used:
// a damaged chain ends the read with error 2029, never a read past a block.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/frame/block_manager.h"
#include "engine/frame/database_state.h"
#include "engine/frame/settings_state.h"
#include "engine/query/find/document_filter.h"
#include "engine/query/find/find_state.h"
#include "engine/query/find/rlist.h"
#include "engine/query/find/term_lookup.h"

namespace brev::engine {

// The open index, or null when none is open.
IndexStore* Open_Store();

// The base and size of the index being read (the current link of a chain).
struct Link_Range {
  std::int32_t base = 0;
  std::int32_t documents = 0;
  std::int32_t link_count = 0;  // documents of the link as the chain counted them
};

Link_Range Current_Link(IndexStore& store);

// What the chain reads of one term or of one expansion share. A find's
// settings do not change while it runs, so the settings' document filter is
// made once. The block files' identity is taken once, before the first block
// of the scope is read (a change during the reads then shows as another
// identity, and chains decoded meanwhile are never taken unread under it).
// While the files keep that settled identity the catalogue's and the block
// files' sizes are taken once too: unchanged index files hold no block and
// no chain naming a document added since.
class Chain_Read_Scope {
 public:
  void Take_Identity(IndexStore& store) {
    if (identity_taken_) return;
    identity_taken_ = true;
    identity_ = store.blocks.Settled_Identity();
  }
  const std::optional<Block_Files_Identity>& Identity() const { return identity_; }
  Link_Range Link(IndexStore& store) {
    if (!identity_) return Current_Link(store);
    if (!link_) link_ = Current_Link(store);
    return *link_;
  }
  std::int64_t Blocks_In_Index(IndexStore& store) {
    if (!identity_) return store.blocks.Block_Number_End();
    // Block_Number_End from the sizes the identity holds (no fstat).
    return store.blocks.Header().cd_optimised ? identity_->ixb.size : identity_->ixa.size / 6;
  }
  Document_Filter& Settings_Filter() {
    if (!settings_filter_) settings_filter_ = Filter_From_Settings(Settings().filter);
    return *settings_filter_;
  }

 private:
  bool identity_taken_ = false;
  std::optional<Block_Files_Identity> identity_;
  std::optional<Link_Range> link_;
  std::optional<Document_Filter> settings_filter_;
};

// Whether a reference of `document` passes the find's restrictions (the
// find's filter, when it does not, marks the find as filtered).
bool Passes_Restrictions(std::int32_t document, const Hit_Reference& r, FindState& find, Document_Filter& settings_filter);

// Reads a chain as Read_Term_Chain does, within a scope of reads.
void Read_Chain(std::int32_t first_block, std::int32_t frequency, Rlist& result, const std::string& term,
                Term_Narrowing* narrowing, Chain_Read_Scope& scope);

}  // namespace brev::engine
