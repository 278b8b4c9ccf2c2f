/*
 * Lets the user edit five colours, four for the tabs and one for the active field, in a modal
 * dialog and applies them to the running launcher. The dialog works on its own copies in tabs_ and
 * focus_: Take loads them from a colour set, Reset and the double-click handlers change them, and
 * Paint shows them on the controls. EditUserColours must hand over the two colour sets before it
 * shows the dialog, and copies the chosen values into the user's set after an OK.
 */
#include "launcher/colours_form.h"

#include "core/show_message.h"
#include "forms/colour.h"
#include "forms/forms_collection.h"
#include "forms/screen.h"
#include "forms/ui_services.h"
#include "launcher/launcher_files.h"
#include "launcher/main_window.h"

namespace brev::launcher {

namespace {

// Runs in parallel with kCaptions, tabColours and tabs_: one index means the same tab in all four,
// so index 3 pairs the key ADMINISTRATION with the caption Admin. A change of order here has to be
// made in the others too.
constexpr const char* kKeys[4] = {"ACTIVE", "INACTIVE", "WORKFLOW", "ADMINISTRATION"};
constexpr const char* kCaptions[4] = {"Active", "Inactive", "Workflow", "Admin"};

}  // namespace

UserColoursForm::UserColoursForm() : Form("frmUserColours") {
  SetCaption("User Color Preferences");
  SetBorderStyle(3);
  SetControlBox(false);
  Move(0, 0, 6000, 3900);
  for (int i = 0; i < 4; ++i) {
    auto* tab = Add<forms::CommandButton>("tabColours", forms::Member(i));
    tab->SetCaption(kCaptions[i]);
    tab->Move(120 + i * 1200, 120, 1200, 375);
    // The index is captured by value, so each handler keeps the number of its own tab after the
    // loop has moved on.
    tab->DblClick.Connect([this, i] { PickTab(i); });
    tabColours[i] = tab;
  }
  SSPanel1 = Add<forms::Label>("SSPanel1");
  SSPanel1->SetWordWrap(true);
  SSPanel1->Move(120, 600, 5700, 900);
  lblFocusColour = Add<forms::Label>("lblFocusColour");
  lblFocusColour->SetWordWrap(true);
  lblFocusColour->SetCaption(
      "Double click here to change the color to which fields, such as text boxes and drop downs, will change to "
      "when they are the active field.");
  lblFocusColour->Move(120, 1560, 5700, 900);
  lblFocusColour->DblClick.Connect([this] { PickFocus(); });
  auto button = [&](const char* name, const char* caption, int left) {
    auto* b = Add<forms::CommandButton>(name);
    b->SetCaption(caption);
    b->Move(left, 2760, 1215, 375);
    return b;
  };
  cmdOK = button("cmdOK", "OK", 120);
  cmdOK->SetDefault(true);
  cmdCancel = button("cmdCancel", "Cancel", 1500);
  cmdCancel->SetCancel(true);
  cmdReset = button("cmdReset", "Reset", 2880);
  cmdDefault = button("cmdDefault", "Default", 4260);
  // OK and Cancel hide the form instead of unloading it: the form has to outlive the modal Show so
  // that ShowAs can return accepted_ and EditUserColours can still read the colours.
  cmdOK->Click.Connect([this] {
    accepted_ = true;
    Hide();
  });
  cmdCancel->Click.Connect([this] {
    accepted_ = false;
    Hide();
  });
  // Changes the working copies and the display; no colour set is touched until the dialog is
  // accepted.
  cmdReset->Click.Connect([this] {
    tabs_.fill(static_cast<int32_t>(forms::kColourButtonFace));
    focus_ = static_cast<int32_t>(forms::kColourWindowBackground);
    Paint();
  });
  cmdDefault->Click.Connect([this] {
    // Without a valid default set the working colours stay as they are and the dialog remains
    // open.
    if (!cDefaultColours || !cDefaultColours->ValidColourSet()) {
      core::ShowMessage("No default color scheme has been defined for this database.", forms::vbInformation, "");
      return;
    }
    Take(*cDefaultColours);
  });
  tabs_.fill(static_cast<int32_t>(forms::kColourButtonFace));
  focus_ = static_cast<int32_t>(forms::kColourWindowBackground);
}

void UserColoursForm::Form_Load() {
  Move((forms::Screen::Width() - Width()) / 2, (forms::Screen::Height() - Height()) / 2, Width(), Height());
  Paint();
}

// Item is reached through a non-const reference, hence the cast; this method itself just reads the
// Colour values.
void UserColoursForm::Take(const core::clsColours& colours) {
  auto& set = const_cast<core::clsColours&>(colours);
  for (int i = 0; i < 4; ++i) tabs_[i] = set.Item(kKeys[i]).Colour;
  focus_ = set.Item("FOCUS").Colour;
  Paint();
}

void UserColoursForm::Paint() {
  for (int i = 0; i < 4; ++i) tabColours[i]->SetBackColor(static_cast<forms::Colour>(tabs_[i]));
  lblFocusColour->SetBackColor(static_cast<forms::Colour>(focus_));
}

void UserColoursForm::PickTab(int tab) {
  // An empty result from the colour dialog leaves the tab's colour and the display unchanged.
  if (auto colour = forms::Ui().ShowColour(static_cast<forms::Colour>(tabs_[tab]))) {
    tabs_[tab] = static_cast<int32_t>(*colour);
    Paint();
  }
}

void UserColoursForm::PickFocus() {
  if (auto colour = forms::Ui().ShowColour(static_cast<forms::Colour>(focus_))) {
    focus_ = static_cast<int32_t>(*colour);
    Paint();
  }
}

// Loads the active set before the window appears. If that set is null or not valid, the working
// colours are shown as they stand. Clearing accepted_ before Show keeps an OK from an earlier
// showing from counting again.
bool UserColoursForm::ShowAs(const char* caption, bool with_default, const char* help) {
  SetCaption(caption);
  cmdDefault->SetVisible(with_default);
  SSPanel1->SetCaption(help);
  if (cActiveColours && cActiveColours->ValidColourSet()) Take(*cActiveColours);
  accepted_ = false;
  Show(forms::vbModal);
  return accepted_;
}

bool UserColoursForm::SetUserColours() {
  return ShowAs("User Color Preferences", true,
                "Double click on a tab to display the color selection dialog for that tab. Reset will reset to the "
                "system colors and Default will apply the colors specified by the Brevant Administrator.");
}

bool UserColoursForm::SetBrevantDefaults() {
  return ShowAs("Default Color Preferences", false,
                "Double click on a tab to display the color selection dialog for that tab. Reset will reset to the "
                "system colors.");
}

void EditUserColours() {
  core::InitialiseFieldColours(core::FailedColourReads::kThrown);
  auto& dialog = forms::Load<UserColoursForm>();
  dialog.cDefaultColours = &core::DatabaseColours();
  dialog.cActiveColours = core::FieldColours;
  if (dialog.SetUserColours()) {
    core::clsColours& user = core::UserColours();
    user.Item("ACTIVE").Colour = dialog.ActiveColour();
    user.Item("INACTIVE").Colour = dialog.InactiveColour();
    user.Item("WORKFLOW").Colour = dialog.WorkflowColour();
    user.Item("ADMINISTRATION").Colour = dialog.AdministrationColour();
    user.Item("FOCUS").Colour = dialog.FocusColour();
    // The edited set becomes the active one, recolours the main window and is saved only when it
    // passes this check.
    if (user.ValidColourSet()) {
      core::FieldColours = &user;
      if (Brevwin* main = LoadedBrevwin()) main->SetColours();
      SaveUserColours();
    }
  }
  // The buttons merely hid the dialog, so it is unloaded here once its colours have been read.
  if (dialog.IsLoaded()) dialog.Unload();
}

}  // namespace brev::launcher
