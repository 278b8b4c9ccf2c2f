// The focus hooks: every form of the two programs hooks itself when it loads,
// and its fields then take the focus colour and select their text on focus
// in, and give back their colour, lose trailing blanks and (where asked) go
// to upper case on focus out.
//
// A program holds one clsControls from CreateControls() for its whole run,
// sets the colours at start-up, calls HookForm(*this) in each Form_Load and
// UnHookForm(*this) in each Form_Unload, and makes per-field settings on
// Item(GenerateKey(form, control)).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "forms/colour.h"
#include "forms/control.h"
#include "forms/form.h"

namespace brev::hooks {

// Identities of the library, kept for the callers that name them. The classes
// are created through CreateControls(); nothing is registered on this platform.
inline constexpr std::string_view kTypeLibraryName = "Corvand";
inline constexpr std::string_view kTypeLibraryId = "{3B5F25E3-590D-4CC9-9E18-0BB75F9FE950}";
inline constexpr int kTypeLibraryMajor = 1;
inline constexpr int kTypeLibraryMinor = 0;
inline constexpr int kTypeLibraryLocale = 1033;
inline constexpr std::string_view kClsControlsClassId = "{45EB5954-F9C9-4FB7-BB96-9D6EB6AE5C44}";
inline constexpr std::string_view kClsControlsInterfaceId = "{3B2B9753-0089-418C-A01B-D60CCF3DFEAB}";
inline constexpr std::string_view kClsControlClassId = "{371B4770-16BE-4783-8A53-85B451E0E127}";
inline constexpr std::string_view kClsControlInterfaceId = "{32FE1E46-2EF6-4C56-850F-7677DA538F6B}";
inline constexpr std::string_view kFileVersion = "1.00";

// One hooked control.
class clsControl {
 public:
  virtual ~clsControl() = default;

  // Focus in and out; the event wrapper calls them, and a form calls them
  // itself for members of control arrays.
  virtual void GotFocus() = 0;
  virtual void LostFocus() = 0;

  // The field's caption label, bold while the field is mandatory. Anything
  // but a label fails with run-time error 13 (type mismatch); nullptr clears it.
  virtual void SetLabel(forms::Control* label) = 0;
  virtual forms::Control* Label() const = 0;
  // A second control whose back colour follows this one's.
  virtual void SetControl2(forms::Control* control) = 0;
  virtual forms::Control* Control2() const = 0;
  virtual void SetMandatory(bool mandatory) = 0;
  virtual bool Mandatory() const = 0;
  virtual void SetIgnoreFocusColourChange(bool ignore) = 0;
  virtual bool IgnoreFocusColourChange() const = 0;
  virtual void SetIgnoreFocusSelectAll(bool ignore) = 0;
  virtual bool IgnoreFocusSelectAll() const = 0;
  virtual void SetUppercase(bool uppercase) = 0;
  virtual bool Uppercase() const = 0;
};

// The registry of the hooked controls of all open forms of one program.
class clsControls {
 public:
  virtual ~clsControls() = default;

  // Gives the form the back colour (once SetBackColour was called) and makes
  // an entry for every control of its Controls list. Reports nothing.
  virtual void HookForm(forms::Form& form) = 0;
  // Removes the entries of the form's controls; keys not present are skipped.
  virtual void UnHookForm(forms::Form& form) = 0;
  // Form.Control.Index.hWnd: the index 0 outside control arrays; the
  // control's own handle when it has one and is no array member, else the form's.
  virtual std::string GenerateKey(forms::Form& form, forms::Control& control) = 0;
  // The focus colour of every entry, those made before included.
  virtual void SetFocusColour(forms::Colour colour) = 0;
  // The back colour that forms hooked from now on take.
  virtual void SetBackColour(forms::Colour colour) = 0;
  // By position from 1 (run-time error 9 when absent) or by key without
  // regard to case (run-time error 5 when absent).
  virtual clsControl& Item(int position) = 0;
  virtual clsControl& Item(std::string_view key) = 0;
  // The entries in the order of adding.
  virtual std::vector<clsControl*> NewEnum() const = 0;
};

// Creates the registry; the program keeps the one object until it shuts down.
std::unique_ptr<clsControls> CreateControls();

}  // namespace brev::hooks
