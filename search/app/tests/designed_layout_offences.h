// Layout offences that the search program's windows' own designs make, each
// with its reason: the layout checks of the forms and of the installed
// programs pass them over.
#pragma once

#include <map>
#include <string>

namespace brev::app::testing {

inline const std::map<std::string, std::string>& DesignedLayoutOffences() {
  static const char* const kDescriptionOverCode =
      "a blank code leaves its empty description box over the right part of the code box";
  static const std::map<std::string, std::string> designed = {
      {"DocFrm.lblDelegator: covers DocFrm.del_ao", kDescriptionOverCode},
      {"ADV0.lblDelegator: covers ADV0.del_ao", kDescriptionOverCode},
      {"FileNumberList.lsvTable: heading \"Part No\" needs 41 px, column 2 has 36",
       "the part column is 7/85 of the list, narrower than its configured caption"},
      {"frmViewer.Mhview1: covers frmViewer.fraNavigation",
       "a document lifts the viewing area into the emptied page navigation frame"},
  };
  return designed;
}

}  // namespace brev::app::testing
