// Every reader unit that joins the format table or answers the frame is
// named here, so a unit left out of the build fails to link instead of
// leaving its format unread.
#include "engine/readers/reader_services.h"

#include "engine/frame/neighbours.h"
#include "engine/readers/containers/chm_pages.h"
#include "engine/readers/containers/zip_archive.h"
#include "engine/readers/formats/format_readers.h"
#include "engine/readers/formats/mail_reader.h"
#include "engine/readers/frame/document_names.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/document_slots.h"
#include "engine/readers/sources/act_source.h"
#include "engine/readers/sources/dms_source.h"
#include "engine/readers/sources/external_module.h"
#include "engine/readers/sources/ftp_source.h"
#include "engine/readers/sources/mail_store_source.h"
#include "engine/readers/sources/notes_source.h"
#include "engine/readers/sources/pdf_module.h"
#include "engine/readers/sources/sql_source.h"
#include "engine/readers/sources/web_fetch.h"
#include "engine/readers/viewer/document_viewer.h"

namespace brev::engine {

void Install_Reader_Services() {
  Register_Text_Readers();
  Register_Format_Readers();
  Install_Zip_Members();
  Install_Mail_Documents();
  Install_CHM_Pages();
  Register_Viewer_Reader();
  Install_ACT_Source();
  Install_DMS_Source();
  Install_External_Module();
  Install_FTP_Source();
  Install_Mail_Store_Source();
  Install_Notes_Source();
  Install_PDF_Module();
  Install_SQL_Source();
  Install_Web_Fetch();
  NeighbourServices& n = Neighbours();
  n.Make_Document_Path = [](const std::string& name) { return Make_Document_Path(name, Reader().format); };
  n.Current_Document_Format = [] { return Reader().format; };
}

}  // namespace brev::engine
