// Every query unit that answers the finds or the frame is named here, so a
// unit left out of the build fails to link instead of being skipped.
#include "engine/query/query_services.h"

#include "engine/query/browse/annotations.h"
#include "engine/query/browse/document_browse.h"
#include "engine/query/browse/found_document_list.h"
#include "engine/query/browse/result_restrictions.h"
#include "engine/query/find/ocr_dictionary.h"
#include "engine/query/find/synonyms.h"
#include "engine/query/indexing/indexing_multiplex.h"
#include "engine/query/stores/agents.h"
#include "engine/query/stores/database_stores.h"
#include "engine/query/stores/field_store.h"
#include "engine/query/stores/saved_criteria.h"

namespace brev::engine {

void Install_Query_Services() {
  Install_Found_Document_List();
  Install_Result_Restrictions();
  Install_Browse_Viewer_Hits();
  Install_Synonym_Store();
  Install_Field_Store_Operations();
  Install_Saved_Criteria_Operations();
  Install_Database_Stores();
  Install_Graphic_Type_Settings();
  Install_Agent_Services();
  Install_OCR_Dictionary();
  Register_Indexing_Codes();
}

}  // namespace brev::engine
