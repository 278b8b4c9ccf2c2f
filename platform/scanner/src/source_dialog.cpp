/*
 * Asks the user for one of several scan sources in a modal form and answers its index, or -1 when
 * the form goes without a choice. OK and a double click store the list's selection and unload the
 * form, while Cancel only unloads it. The result goes through a reference to the caller's local,
 * so it survives the form.
 */
#include "scanner/source_dialog.h"

#include "forms/button_controls.h"
#include "forms/form.h"
#include "forms/forms_collection.h"
#include "forms/list_controls.h"

namespace brev::scanner {

namespace {

class SelectSourceDialog : public forms::Form {
 public:
  // `chosen` outlives the dialog, which is gone once it has been unloaded.
  explicit SelectSourceDialog(int& chosen) : Form("frmSelectSource"), chosen_(chosen) {
    SetCaption("Select Source");
    SetBorderStyle(3);
    Move(0, 0, 4500, 3000);
    lstSources = Add<forms::ListBox>("lstSources");
    lstSources->Move(120, 120, 2880, 2340);
    cmdOK = Add<forms::CommandButton>("cmdOK");
    cmdOK->SetCaption("OK");
    cmdOK->Move(3180, 120, 1095, 375);
    cmdOK->SetDefault(true);
    cmdCancel = Add<forms::CommandButton>("cmdCancel");
    cmdCancel->SetCaption("Cancel");
    cmdCancel->Move(3180, 600, 1095, 375);
    cmdCancel->SetCancel(true);
    cmdOK->Click.Connect([this] { Choose(); });
    lstSources->DblClick.Connect([this] { Choose(); });
    cmdCancel->Click.Connect([this] { Unload(); });
  }

  forms::ListBox* lstSources;
  forms::CommandButton* cmdOK;
  forms::CommandButton* cmdCancel;

 private:
  void Choose() {
    chosen_ = lstSources->ListIndex();
    Unload();
  }
  int& chosen_;
};

}  // namespace

int ChooseSourceInDialog(const std::vector<std::string>& sources, const std::string& current) {
  int chosen = -1;
  auto& dialog = forms::Load<SelectSourceDialog>(chosen);
  for (size_t i = 0; i < sources.size(); ++i) {
    dialog.lstSources->AddItem(sources[i]);
    // With sources "test:0" and "test:1" and current "test:1", row 1 is preselected; an empty
    // current takes row 0, and a name not in the list sets no row.
    if (sources[i] == current || (i == 0 && current.empty())) dialog.lstSources->SetListIndex(static_cast<int>(i));
  }
  dialog.Show(forms::vbModal);
  return chosen;
}

}  // namespace brev::scanner
