// The readers' start-up: the format table filled from the format rows, then
// the sources, containers and conversions put their steps in place. Every
// unit with a step is named here, so a unit left out of the build fails to
// link instead of leaving its step undone.
#include "engine/readers/reader_services.h"

#include "engine/frame/neighbours.h"
#include "engine/readers/containers/chm_pages.h"
#include "engine/readers/containers/zip_archive.h"
#include "engine/readers/format_registration.h"
#include "engine/readers/formats/mail_reader.h"
#include "engine/readers/formats/outside_converters.h"
#include "engine/readers/frame/document_names.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/document_slots.h"
#include "engine/readers/sources/dms_source.h"
#include "engine/readers/sources/external_module.h"
#include "engine/readers/sources/ftp_source.h"
#include "engine/readers/sources/mail_store_source.h"
#include "engine/readers/sources/pdf_module.h"
#include "engine/readers/sources/sql_source.h"
#include "engine/readers/sources/web_fetch.h"

namespace brev::engine {

void Install_Reader_Services() {
  Register_Format_Readers();
  Install_HTML_Conversion();
  Install_Zip_Members();
  Install_Mail_Documents();
  Install_CHM_Pages();
  Install_DMS_Source();
  Install_External_Module();
  Install_FTP_Source();
  Install_Mail_Store_Source();
  Install_PDF_Module();
  Install_SQL_Source();
  Install_Web_Fetch();
  NeighbourServices& n = Neighbours();
  n.Make_Document_Path = [](const std::string& name) { return Make_Document_Path(name, Reader().format); };
  n.Current_Document_Format = [] { return Reader().format; };
}

}  // namespace brev::engine
