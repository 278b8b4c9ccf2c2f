// The search program on the sample with the known-word records, the index
// library linked into the test program, and the result forms registered:
// the global search opened from the main window, run and printed.
#pragma once

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/available_forms.h"
#include "app/search_menu.h"
#include "app_fixture.h"
#include "core/session_databases.h"
#include "core/texts.h"
#include "forms/button_controls.h"
#include "forms/forms_collection.h"
#include "forms/list_controls.h"
#include "forms/text_controls.h"
#include "linked_index.h"
#include "results/global_search.h"
#include "results/result_list_form.h"
#include "sample_records.h"

namespace brev::results::testing {

class GlobalSearchFixture : public app::testing::AppFixture {
 protected:
  // `more_records` adds to the sample before the program starts (after the
  // known-word records); `user` signs on.
  explicit GlobalSearchFixture(const std::function<void()>& more_records = nullptr,
                               const std::string& user = "ADMIN") {
    core::InitFileCodes();
    core::InitDataDictionary();
    app::testing::AddZebraRecords();
    if (more_records) more_records();
    if (user == "OFFICER")
      for (const auto& [name, value] : std::initializer_list<std::pair<const char*, const char*>>{
               {"USER_ID", "OFFICER"}, {"USER_PASSWORD", "officer7"}, {"USER_SLEVEL", "OFFICER"},
               {"USER_AONO", "AO002"}})
        Set(name, value);
    BindLinkedIndexLibrary();
    RegisterResultForms();  // before the main window, as the program does
    main_ = &Start();
  }
  ~GlobalSearchFixture() override {
    forms::Forms().UnloadAll();
    UnbindLinkedIndexLibrary();
    for (const char* name : {"sal0", "sdl0", "BCL0", "GlobalSearch", "GlbSrchResults"}) app::UnregisterForm(name);
    core::SearchKind = 0;
  }

  static int Line(const std::string& name) {
    for (size_t i = 0; i < core::DatabaseList.size(); ++i)
      if (core::SameText(core::DatabaseList[i].Name, name)) return static_cast<int>(i);
    ADD_FAILURE() << "no database " << name;
    return -1;
  }

  // The form as the Global command opens it.
  GlobalSearchForm& Open() {
    h_.Click(*main_, "global");
    auto* form = dynamic_cast<GlobalSearchForm*>(forms::Forms().FindByName("GlobalSearch"));
    if (form == nullptr) throw std::runtime_error("GlobalSearch did not open");
    return *form;
  }

  // Words, databases and targets typed in, then OK.
  void Run(GlobalSearchForm& form, const std::string& words, std::initializer_list<const char*> databases,
           std::initializer_list<int> targets, const std::string& second = "") {
    form.Text1->SetText(words);
    form.Text2->SetText(second);
    for (const char* name : databases) form.DbList->SetSelected(Line(name), true);
    for (int target : targets) form.OptSearch[static_cast<size_t>(target - 1)]->SetValue(1);
    form.OK_Click();
  }

  GlbSrchResults* Results() { return dynamic_cast<GlbSrchResults*>(forms::Forms().FindByName("GlbSrchResults")); }

  std::vector<std::string> ResultLines() {
    std::vector<std::string> lines;
    if (GlbSrchResults* results = Results())
      for (int i = 0; i < results->List1->ListCount(); ++i) lines.push_back(results->List1->List(i));
    return lines;
  }

  app::SearchMenu* main_ = nullptr;
};

}  // namespace brev::results::testing
