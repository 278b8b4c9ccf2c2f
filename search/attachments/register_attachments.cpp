#include "attachments/register_attachments.h"

#include "app/available_forms.h"
#include "attachments/addressee_windows.h"
#include "attachments/attachment_list.h"
#include "attachments/attachment_profile.h"
#include "attachments/directory_dialog.h"
#include "attachments/dump_file_dialog.h"
#include "attachments/internal_viewer.h"
#include "attachments/supplemental_form.h"
#include "attachments/version_list.h"
#include "attachments/version_maintenance.h"
#include "forms/forms_collection.h"

namespace brev::attachments {

void RegisterAttachmentForms() {
  app::RegisterForm("frmViewer", []() -> forms::Form& { return forms::Load<InternalViewer>(); });
  app::RegisterForm("frmConvert", []() -> forms::Form& { return forms::Load<frmConvert>(); });
  app::RegisterForm("frmAttachment", []() -> forms::Form& { return forms::Load<frmAttachment>(); });
  app::RegisterForm("frmAddressee", []() -> forms::Form& { return forms::Load<frmAddressee>(); });
  app::RegisterForm("frmAddresseeView", []() -> forms::Form& { return forms::Load<frmAddresseeView>(); });
  app::RegisterForm("SupplementalForm", []() -> forms::Form& { return forms::Load<SupplementalForm>(); });
  app::RegisterForm("frmDirectory", []() -> forms::Form& { return forms::Load<frmDirectory>(); });
  app::RegisterForm("frmAttMaint", []() -> forms::Form& { return forms::Load<frmAttMaint>(); });
  // The Version List window with its maintenance use (the viewing use is the
  // base class's own).
  app::RegisterForm("frmVer", []() -> forms::Form& { return forms::Load<VersionMaintenance>(); });
}

}  // namespace brev::attachments
