/*
 * Keeps a registry from form names to loader functions and turns a name into a form through it.
 * LoadForm first looks for a form that is already loaded and falls back on NewForm, which goes
 * straight to the registered loader. A form must therefore be registered before it can be created
 * by name.
 */
#include "app/available_forms.h"

#include <map>

#include "codepage/codepage.h"
#include "forms/forms_collection.h"
#include "forms/run_time_error.h"

namespace brev::app {

namespace {
// Built on first use, so a registration made during static initialisation of another source file
// finds it ready.
std::map<std::string, FormLoader>& Registry() {
  static std::map<std::string, FormLoader> registry;
  return registry;
}
// Design names are compared without case, as the form runtime finds them.
std::string Key(std::string_view name) { return codepage::ToLower1252(name); }
}  // namespace

void RegisterForm(const std::string& name, FormLoader loader) { Registry()[Key(name)] = std::move(loader); }
void UnregisterForm(const std::string& name) { Registry().erase(Key(name)); }
bool FormAvailable(std::string_view name) { return Registry().count(Key(name)) != 0; }

std::vector<std::string> AvailableFormNames() {
  std::vector<std::string> names;
  for (const auto& entry : Registry()) names.push_back(entry.first);
  return names;
}

forms::Form* LoadedForm(std::string_view name) {
  forms::Form* form = forms::Forms().FindByName(name);
  return form != nullptr && form->IsLoaded() ? form : nullptr;
}

forms::Form& LoadForm(std::string_view name) {
  if (forms::Form* loaded = LoadedForm(name)) return *loaded;
  return NewForm(name);
}

// An unregistered name throws kErrInvalidCall, so the returned reference needs no null test.
forms::Form& NewForm(std::string_view name) {
  auto found = Registry().find(Key(name));
  if (found == Registry().end())
    throw forms::RunTimeError(forms::kErrInvalidCall, "Form " + std::string(name) + " is not available");
  return found->second();
}

}  // namespace brev::app
