/*
 * Searches documents by the names in their addressees and other addressees, with up to two pieces
 * of text for each. Form_Load marks the default joins and keeps the connection the opener left in
 * app::NextFormConnection. cmdOK_Click checks the boxes, builds and runs the query, and asks
 * whether to show what was found. On OK it loads the result list, which gets the connection
 * through the same shared variable and the stored count through its tag. A search does not close
 * the window, so another can follow.
 */
#include "extmeta/addressee_search_form.h"

#include "app/available_forms.h"
#include "app/focus_hooks.h"
#include "app/program_state.h"
#include "core/form_helpers.h"
#include "core/help_contexts.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/texts.h"
#include "extmeta/addressee_statement.h"
#include "extmeta/search_runs.h"
#include "forms/forms_collection.h"
#include "forms/ui_services.h"

namespace brev::extmeta {
namespace {

constexpr const char* kTitle = "Document Addressees Search";

// The six buttons are two groups of three in the order Or, And, But Not, and first is the group's
// start, 0 or 3. With first 3, button 4 gives And and button 5 gives ButNot; with neither marked
// the answer is Or.
SetJoin JoinOf(const std::array<forms::OptionButton*, 6>& options, size_t first) {
  if (options[first + 1]->Value()) return SetJoin::And;
  if (options[first + 2]->Value()) return SetJoin::ButNot;
  return SetJoin::Or;
}

}  // namespace

AddresseeSearchForm::AddresseeSearchForm() : Form("frmAddresseeSearch") {
  SetHelpContextID(core::help::kExtendedMetadata);
  SetCaption("Document Search by Addressees");
  SetMdiChild(true);
  SetBorderStyle(forms::vbFixedDialog);
  SetMinButton(false);
  SetMaxButton(false);
  Move(0, 0, 6600, 4020);
  const char* const frame_captions[] = {"Name to be searched for in the Addressees",
                                        "Name to be searched for in the Other Addressees"};
  for (size_t f = 0; f < 2; ++f) {
    forms::Frame* frame = Frame1[f] = Add<forms::Frame>("Frame1", forms::Member(static_cast<int>(f)));
    frame->SetCaption(frame_captions[f]);
    frame->Move(120, 120 + static_cast<int>(f) * 1560, 5000, 1440);
    const char* const set_captions[] = {"First Set", "Second Set"};
    for (size_t s = 0; s < 2; ++s) {
      // Labels and boxes are numbered across both frames as f * 2 + s, so the first set of the
      // second frame is 2. cmdOK_Click relies on 0 and 1 being the addressee sets and 2 and 3 the
      // other addressee sets.
      forms::Label* label = Add<forms::Label>("Label1", forms::Member(static_cast<int>(f * 2 + s), frame));
      label->SetText(set_captions[s]);
      label->Move(120, 300 + static_cast<int>(s) * 720, 1200, 255);
      forms::TextBox* box = Text1[f * 2 + s] = Add<forms::TextBox>("Text1", forms::Member(static_cast<int>(f * 2 + s), frame));
      box->Move(1320, 270 + static_cast<int>(s) * 720, 3500, 315);
      box->SetMaxLength(255);
    }
    const char* const join_captions[] = {"Or", "And", "But Not"};
    for (size_t o = 0; o < 3; ++o) {
      forms::OptionButton* option = Option1[f * 3 + o] =
          Add<forms::OptionButton>("Option1", forms::Member(static_cast<int>(f * 3 + o), frame));
      option->SetCaption(join_captions[o]);
      option->Move(1320 + static_cast<int>(o) * 1100, 630, 1000, 255);
    }
  }
  cmdOK = Add<forms::CommandButton>("cmdOK");
  cmdOK->SetText("&OK");
  cmdOK->Move(5280, 240, 1095, 330);
  cmdOK->SetDefault(true);
  cmdCancel = Add<forms::CommandButton>("cmdCancel");
  cmdCancel->SetText("&Cancel");
  cmdCancel->Move(5280, 660, 1095, 330);
  cmdCancel->SetCancel(true);
  cmdOK->Click.Connect([this] { cmdOK_Click(); });
  cmdCancel->Click.Connect([this] { Unload(); });
}

void AddresseeSearchForm::Form_Load() {
  app::FocusHooks().HookForm(*this);
  // The focus is chosen before the window shows: its activation keeps it.
  Text1[0]->SetFocus();
  Show();
  // Buttons 0 and 3 are the Or buttons of the two frames, so each group starts with one mark.
  Option1[0]->SetValue(true);
  Option1[3]->SetValue(true);
  // Kept in the window because other windows use the same shared variable before OK is pressed.
  connection_ = app::NextFormConnection;
  core::db_io_set_connection(connection_);
}

void AddresseeSearchForm::Form_Unload(int& /*Cancel*/) { app::FocusHooks().UnHookForm(*this); }

void AddresseeSearchForm::cmdOK_Click() {
  std::array<std::string, 4> trimmed;
  bool any = false;
  for (size_t i = 0; i < 4; ++i) {
    // The trimmed copies serve the emptiness tests alone, so a box holding nothing but spaces
    // counts as empty.
    trimmed[i] = core::Trim(Text1[i]->Text());
    any = any || !trimmed[i].empty();
  }
  if (!any) {
    forms::MsgBox("Please enter text to search for in either Addressee or Other Address field(s).");
    return;
  }
  // The join stands between a first and a second set, so a second set on its own has nothing to be
  // joined to.
  if (trimmed[0].empty() && !trimmed[1].empty()) {
    forms::MsgBox("First set of Addressee text must not be empty.");
    return;
  }
  if (trimmed[2].empty() && !trimmed[3].empty()) {
    forms::MsgBox("First set of Other Addressee text must not be empty.");
    return;
  }
  AddresseeSets sets;
  for (size_t i = 0; i < 4; ++i) {
    sets.sets[i] = NormaliseSet(Text1[i]->Text());
    // The box shows the normalised text, so the user sees what was searched for.
    Text1[i]->SetText(sets.sets[i]);
  }
  sets.addressee_join = JoinOf(Option1, 0);
  sets.other_join = JoinOf(Option1, 3);
  core::ShowHourglass(*this);
  const SearchRun run = RunAddresseeQuery(BuildAddresseeQuery(core::GetDbEngine(), core::DbPrefix, sets));
  core::ShowDefaultPointer(*this);
  if (!run.ok) {
    forms::MsgBox(SearchFailureMessage(run), forms::vbExclamation, kTitle);
    return;
  }
  if (run.stored == 0) {
    forms::MsgBox("There are no records that matched the search criteria", forms::vbInformation, kTitle);
    return;
  }
  const std::string question =
      run.stored == 1
          ? " There was one record found. Click OK to display the record or Cancel to perform another search"
          : " There were " + std::to_string(run.stored) +
                " records found. Click OK to display the records or Cancel to perform another search";
  if (forms::MsgBox(question, forms::vbOKCancel, kTitle) != forms::vbOK) return;
  // The connection must be set before the list is loaded, as its Form_Load reads it, and the tag
  // before the list is shown, as its first activation reads the count.
  app::NextFormConnection = connection_;
  forms::Form& results = app::LoadForm("frmAddResults");
  results.SetTag(std::to_string(run.stored));
  results.Show();
  results.BringToFront();
}

void RegisterAddresseeSearch() {
  app::RegisterForm("frmAddresseeSearch", []() -> forms::Form& { return forms::Load<AddresseeSearchForm>(); });
}

}  // namespace brev::extmeta
