/*
 * Puts the services and multiplex codes in place in one fixed order, under a once-flag: a thread
 * that calls during the first run waits until that run is complete.
 */
#include "engine/api/engine_start.h"

#include <mutex>

#include "engine/api/api_services.h"
#include "engine/frame/multiplex.h"
#include "engine/query/query_services.h"
#include "engine/readers/reader_services.h"

namespace brev::engine {

void Start_Engine() {
  static std::once_flag started;
  std::call_once(started, [] {
    Register_Store_Multiplex_Codes();
    Install_Reader_Services();
    Install_Query_Services();
    Install_Find_Services();
    Register_Annotation_Codes();
    Register_Document_Codes();
    Register_HTML_Export_Code();
  });
}

}  // namespace brev::engine
