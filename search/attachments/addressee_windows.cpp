/*
 * Builds two windows that show an attachment's addressees and other addressees as text boxes on
 * two tabs. The shared base form creates the tabs, labels and boxes. The dialog built on it fills
 * them through SetTexts, can be switched to read-only, and reports OK or Cancel through
 * core::DialogOkFlag before hiding. The MDI child built on it is locked from the start and unloads
 * itself on Close.
 */
#include "attachments/addressee_windows.h"

#include "app/focus_hooks.h"
#include "core/configuration.h"
#include "core/form_helpers.h"
#include "core/help_contexts.h"
#include "core/pick_values.h"
#include "forms/button_controls.h"
#include "forms/container_controls.h"
#include "forms/text_controls.h"

namespace brev::attachments {

namespace {

constexpr int kTextLimit = 255;

}  // namespace

AddresseeTabsForm::AddresseeTabsForm(const char* name) : Form(name) {
  SetHelpContextID(core::help::kExtendedMetadata);
  SetCaption("Addressee");
  Move(0, 0, 6500, 3300);
  box.tabs = Add<forms::SSActiveTabs>("tabAddress");
  box.tabs->Move(120, 120, 4800, 2700);
  const char* captions[2] = {"&To:", "&CC:"};
  const char* label_texts[2] = {"Addressee(s)", "Other Addressee(s)"};
  // Index 0 is the To page and 1 the CC page; captions, SetTexts and tabs_Click depend on this
  // order.
  for (int i = 0; i < 2; ++i) {
    forms::Container& page = box.tabs->Page(box.tabs->AddTab(captions[i]));
    box.labels[i] = Add<forms::Label>(i == 0 ? "lblAddress" : "lblOtherAddress", forms::In(page));
    box.labels[i]->SetCaption(label_texts[i]);
    // Placed on the tab control, below its tab strip.
    box.labels[i]->Move(120, 480, 4400, 255);
    // Both boxes share one name and are told apart by the member index.
    box.txtAddress[i] = Add<forms::MultiLineTextBox>("txtAddress", forms::Member(i, &page));
    box.txtAddress[i]->Move(120, 780, 4440, 1800);
    box.txtAddress[i]->SetMaxLength(kTextLimit);
  }
}

frmAddressee::frmAddressee() : AddresseeTabsForm("frmAddressee") {
  SetBorderStyle(3);
  cmdOK = Add<forms::CommandButton>("cmdOK");
  cmdOK->SetCaption("&OK");
  cmdOK->Move(5100, 840, 1215, 375);
  cmdOK->SetDefault(true);
  cmdCancel = Add<forms::CommandButton>("cmdCancel");
  cmdCancel->SetCaption("Cance&l");
  cmdCancel->Move(5100, 1280, 1215, 375);
  cmdCancel->SetCancel(true);
  cmdOK->Click.Connect([this] { cmdOK_Click(); });
  cmdCancel->Click.Connect([this] { cmdCancel_Click(); });
  box.tabs->Click.Connect([this] { tabs_Click(); });
  for (forms::MultiLineTextBox* text : box.txtAddress) {
    // Enter starts a new line inside a box: OK is not the default there.
    text->GotFocus.Connect([this] { cmdOK->SetDefault(false); });
    text->LostFocus.Connect([this] { cmdOK->SetDefault(true); });
  }
}

void frmAddressee::Form_Load() {
  app::FocusHooks().HookForm(*this);
  // Falls back when the caption table is too short or the entry is empty: with 40 entries, entry
  // 39 is read but entry 40 gets its fallback.
  const auto caption = [](size_t entry, const char* fallback) {
    const auto& captions = core::DocumentCaptions;
    return entry < captions.size() && !captions[entry].empty() ? captions[entry] : std::string(fallback);
  };
  core::SizeControlToCaption(caption(39, "Addressees"), *box.labels[0], *this);
  core::SizeControlToCaption(caption(40, "Other Addressees"), *box.labels[1], *this);
}

void frmAddressee::Form_Unload(int&) { app::FocusHooks().UnHookForm(*this); }

void frmAddressee::Form_Activate() {
  box.tabs->SetSelectedTab(0);
  // A locked box passes the focus to Cancel, which stays visible in read-only mode while OK is
  // hidden.
  if (box.txtAddress[0]->Locked()) cmdCancel->SetFocus();
  else box.txtAddress[0]->SetFocus();
}

// Mode -1 hides OK and moves the other button up from 1280 to 840 as Close; 0 restores the
// editable layout. Other values lock the boxes but leave both buttons in place.
void frmAddressee::setFormReadOnly(int16_t mode) {
  const bool read_only = mode == -1;
  cmdOK->SetVisible(!read_only);
  cmdCancel->SetTop(read_only ? 840 : 1280);
  cmdCancel->SetCaption(read_only ? "C&lose" : "Cance&l");
  for (forms::MultiLineTextBox* text : box.txtAddress) text->SetLocked(mode != 0);
}

void frmAddressee::SetTexts(const std::string& addressees, const std::string& others) {
  box.txtAddress[0]->SetText(addressees);
  box.txtAddress[1]->SetText(others);
}

void frmAddressee::tabs_Click() {
  forms::MultiLineTextBox* text = box.txtAddress[box.tabs->SelectedTab() == 1 ? 1 : 0];
  if (!text->Locked()) text->SetFocus();
}

void frmAddressee::cmdOK_Click() {
  // The flag carries the answer; hiding instead of unloading keeps the form and its texts there
  // for the opener.
  core::DialogOkFlag = 1;
  Hide();
}

void frmAddressee::cmdCancel_Click() {
  core::DialogOkFlag = 0;
  Hide();
}

frmAddresseeView::frmAddresseeView() : AddresseeTabsForm("frmAddresseeView") {
  SetMdiChild(true);
  for (forms::MultiLineTextBox* text : box.txtAddress) text->SetLocked(true);
  cmdClose = Add<forms::CommandButton>("cmdClose");
  cmdClose->SetCaption("C&lose");
  cmdClose->Move(5100, 840, 1215, 375);
  cmdClose->SetDefault(true);
  cmdClose->SetCancel(true);
  // Nothing is handed back from here, so the window unloads itself and sets no DialogOkFlag.
  cmdClose->Click.Connect([this] { Unload(); });
}

void frmAddresseeView::Form_Load() { app::FocusHooks().HookForm(*this); }

void frmAddresseeView::Form_Activate() {
  box.tabs->SetSelectedTab(0);
  cmdClose->SetFocus();
}

void frmAddresseeView::Form_Unload(int&) { app::FocusHooks().UnHookForm(*this); }

}  // namespace brev::attachments
