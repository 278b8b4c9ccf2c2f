// OK on a matched-records list: the chosen row's record made current and
// its detail window opened (or an open one brought to the front).
#include <optional>

#include "app/detail_opener.h"
#include "app/program_state.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/form_helpers.h"
#include "core/global_listing.h"
#include "core/locations.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "forms/forms_collection.h"
#include "forms/list_controls.h"
#include "forms/ui_services.h"
#include "forms/view_controls.h"
#include "results/list_records.h"
#include "results/result_list_form.h"

namespace brev::results {

namespace {

constexpr int kNotFound = 4;

std::string ReadError(ListKind kind) {
  const char* what = kind == ListKind::Documents ? " while reading doc. rec."
                     : kind == ListKind::Folders ? " while reading file rec."
                                                 : " while reading box rec.";
  return "Error #" + std::to_string(core::db_io_erc) + what;
}

}  // namespace

int32_t ResultListForm::SelectedNumber() const {
  const int item = view_->SelectedItem();
  if (item < 1 || item > Keys().ListCount()) return 0;
  return NumberOf(Keys().List(item - 1));
}

// A maximised list becomes a normal window filling the main window; its
// refill reads other records, so the chosen record's buffer is kept.
void ResultListForm::NormaliseMaximised(RecordFile file) {
  if (WindowState() != forms::vbMaximized) return;
  core::SaveRecordBuffer(file);
  window_loaded_ = false;
  SetWindowState(forms::vbNormal);
  const forms::Form* main = forms::Forms().MdiMain();
  Move(0, 0, main ? main->ScaleWidth() : Width(), main ? main->ScaleHeight() : Height());
  window_loaded_ = true;
  Form_Resize();
  core::RestoreRecordBuffer(file);
}

void ResultListForm::OK_Click() {
  if (view_->ItemCount() == 0 && design_.kind == ListKind::Boxes) {
    forms::MsgBox("There are no records to be shown.");
    view_->SetFocus();
    return;
  }
  if (view_->ItemCount() == 0 || view_->SelectedItem() == 0) {
    forms::MsgBox("No record selected to be shown");
    view_->SetFocus();
    return;
  }
  try {
    OpenSelected();
  } catch (const std::exception& error) {
    core::ShowDefaultPointer(*this);
    core::ReportRunTimeError(design_.code, "OKCLICK", app::ErrorInfo(error));
  }
}

void ResultListForm::OpenSelected() {
  const bool global = ReadLabels().Parent() == "G";
  const app::DetailDirInfo dir_info = global ? app::DetailDirInfo{core::ListDbDir, core::ListDbPrefix}
                                             : app::DetailDirInfo{core::DatabaseDir, core::DbPrefix};
  if (design_.kind == ListKind::Documents) {
    const std::string images = core::GetCurrentDatabaseDir(list_connection_);
    if (core::RelationalBackEnd != 0)
      core::ImageDir = images;
    else
      core::ConstructFullPath(images, core::ImageDirFull);
  }
  core::ShowHourglass(*this);
  bool read = false;
  try {
    read = ReadListRecord(design_.kind, SelectedNumber());
  } catch (const core::RecordReadError&) {
    // Told below with the record layer's status, as a record gone since it was listed is.
  }
  if (!read) {
    core::ShowDefaultPointer(*this);
    forms::MsgBox(ReadError(design_.kind));
    return;
  }
  switch (design_.kind) {
    case ListKind::Documents: {
      const bool attached = core::ReadParentFile() != 0;
      if (attached) {
        const std::string folder = core::TrimRight(core::FieldText(core::DOCS_file_no));
        const std::string part = core::TrimRight(core::FieldText(core::DOCS_file_part_no));
        core::SetField(core::FILE_no, folder);
        core::SetField(core::FILE_part_no, part);
        core::db_io_read(kFile, 0, 0);
        if (core::db_io_erc == kNotFound) {
          core::ShowDefaultPointer(*this);
          forms::MsgBox("The file that this document is attached to does not exist.\r\n\r\nFile no.\t'" + folder +
                            "'\r\nPart no.\t'" + part + "'",
                        forms::vbInformation);
          return;
        }
        if (core::db_io_erc != 0) {
          core::ShowDefaultPointer(*this);
          // Told, not only traced: the window would otherwise stay as it was without a word.
          const std::string error = "Error #" + std::to_string(core::db_io_erc) + " while looking up parent file no. '" +
                                    folder + "', part no '" + part + "'.";
          core::TraceMsg(error);
          forms::MsgBox(error);
          return;
        }
      }
      NormaliseMaximised(kDocs);
      app::OpenDetailWindow("Document", attached ? "ADV0" : "DocFrm", list_connection_, dir_info);
      break;
    }
    case ListKind::Folders:
      app::OpenDetailWindow("File", "FIC0", global ? app::NextFormConnection : list_connection_, dir_info);
      break;
    case ListKind::Boxes:
      NormaliseMaximised(kBox);
      app::OpenDetailWindow("Box", "BOXVIEW", core::MainConnection);
      // The box list leaves the main connection as the one the next window takes.
      app::NextFormConnection = core::MainConnection;
      break;
  }
  core::ShowDefaultPointer(*this);
}

}  // namespace brev::results
