// Fixture of the browsing tests: the indexing fixture with the document slots
// set up, and every slot, the find and the database closed after each test.
#pragma once

#include "../../indexing/tests/indexing_test_support.h"
#include "engine/api/browse_exports.h"
#include "engine/frame/database_open.h"
#include "engine/query/find/find_state.h"
#include "engine/readers/frame/document_slots.h"

namespace brev::engine::testing {

class BrowseFixture : public IndexingFixture {
 protected:
  void SetUp() override {
    IndexingFixture::SetUp();
    Init_Document_Slots();
  }
  void TearDown() override {
    for (int slot = 2; slot <= kDocumentSlots; ++slot)
      if (Is_Document_Slot_Open(slot)) Close_Document(slot, buffer_);
    Find() = FindState{};
    Close_Database_Worker();
    Free_Base_Document_Context();
    IndexingFixture::TearDown();
  }

  char buffer_[256] = {};
};

}  // namespace brev::engine::testing
