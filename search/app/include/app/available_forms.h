// The forms of the program that can be opened, by design name. Each
// subsystem registers its forms when the program starts; a menu command
// whose form is not registered stays disabled.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/form.h"

namespace brev::app {

// Loads a new instance of the form (running its Form_Load) and returns it.
using FormLoader = std::function<forms::Form&()>;

// A pick list that keeps the form that opened it (the main window hands
// itself over before the list loads).
class AcceptsMdiParent {
 public:
  virtual ~AcceptsMdiParent() = default;
  virtual void setMDIParent(forms::Form& parent) = 0;
};

// A detail window that can be given the connection, database folder and
// table prefix of its record's database before it is shown.
class AcceptsDirInfo {
 public:
  virtual ~AcceptsDirInfo() = default;
  virtual void setDirInfo(int16_t handle, const std::string& folder, const std::string& prefix) = 0;
};

void RegisterForm(const std::string& name, FormLoader loader);
void UnregisterForm(const std::string& name);
bool FormAvailable(std::string_view name);
// The design names of every registered form, in the order of their names.
std::vector<std::string> AvailableFormNames();
// The loaded form of that name, else a newly loaded one. Throws
// forms::RunTimeError when the form is not registered.
forms::Form& LoadForm(std::string_view name);
// Always a newly loaded instance of the form, even when one is loaded
// already (detail windows: one window per record). Throws
// forms::RunTimeError when the form is not registered.
forms::Form& NewForm(std::string_view name);
// The loaded form of that name, or nullptr.
forms::Form* LoadedForm(std::string_view name);

}  // namespace brev::app
