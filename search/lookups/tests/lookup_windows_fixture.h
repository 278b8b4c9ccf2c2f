// The lookup windows inside the search program on a copy of the sample:
// the main window started as ADMIN, recording stand-ins registered for the
// detail windows the lists open, and a few folders and documents of the
// tests' own at the end of key order (numbers from "ZZ", "ZD"). Security
// code 999 is granted to nobody: such records are withheld.
#pragma once

#include <string>
#include <vector>

#include "app/child_forms.h"
#include "app_fixture.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/pick_values.h"
#include "core/rights.h"
#include "core/session_databases.h"
#include "lookups/lookup_forms.h"
#include "layouts/record_file.h"

namespace brev::lookups::testing {

using app::testing::AppFixture;

// A detail window stand-in: what it was opened on.
class DetailDouble : public forms::Form {
 public:
  DetailDouble(const std::string& name, std::string kind) : Form(name), kind_(std::move(kind)) {
    SetMdiChild(true);
    Move(0, 0, 4000, 3000);
  }
  int16_t connection = 0;
  std::string file_no, part_no, registration, box_no, space_no;

 protected:
  void Form_Load() override {
    connection = app::NextFormConnection;
    file_no = core::FieldText(core::FILE_no);
    part_no = core::FieldText(core::FILE_part_no);
    registration = core::FieldText(core::DOCS_registration);
    box_no = core::FieldText(core::BOX_no);
    space_no = core::FieldText(core::SPCE_no);
    std::string caption;
    if (app::DetailWindowCaption(kind_, caption)) SetCaption(caption);
  }

 private:
  std::string kind_;
};

class LookupWindows : public AppFixture {
 protected:
  static constexpr int32_t kWithheld = 999;

  LookupWindows() {
    RegisterLookupForms();
    for (const auto& [name, kind] : {std::pair{"FIC0", "File"}, {"DocFrm", "Document"}, {"ADV0", "Document"},
                                      {"BOXVIEW", "Box"}, {"SpaceForm", "Space"}})
      app::RegisterForm(name, [n = std::string(name), k = std::string(kind)]() -> forms::Form& {
        return forms::Load<DetailDouble>(n, k);
      });
    main_ = &Start();
    main_->Show();
    core::SecurityUnrestricted = false;
    for (const auto& [number, part, security] :
         {std::tuple{"ZZ/01", "0001", 0}, {"ZZ/01", "0002", 0}, {"ZZ/01", "0003", kWithheld}, {"ZZ/02", "0001", 0},
          {"ZZ/03", "0001", kWithheld}, {"ZZ/04", "0001", 0}})
      AddFolder(number, part, security);
    AddDocument("ZD001", 0, "N", "");
    AddDocument("ZD002", 0, "Y", "ZZ/01");
    AddDocument("ZD003", kWithheld, "N", "");
    AddDocument("ZD004", 0, " ", "NOPE");
    AddDocument("ZD005", 0, "Y", "NOPE");
  }
  ~LookupWindows() override {
    for (const char* name : {"FIC0", "DocFrm", "ADV0", "BOXVIEW", "SpaceForm", "FileNumberList", "DocNumberList"})
      app::UnregisterForm(name);
    core::SecurityUnrestricted = false;
  }

  void AddFolder(const std::string& number, const std::string& part, int32_t security) {
    using namespace core;
    ClearRecordBuffer(kFile);
    SetField(FILE_no, number);
    SetField(FILE_part_no, part);
    SetField(FILE_sec, security);
    SetField(FILE_internal_no, ++internal_no_);
    SetField(FILE_title1, "Title of " + number);
    SetField(FILE_barcode, "BAR" + number + part);
    db_io_add(kFile);
    ASSERT_EQ(db_io_erc, 0) << number << "/" << part;
  }
  void AddDocument(const std::string& number, int32_t security, const std::string& on_file,
                   const std::string& folder) {
    using namespace core;
    ClearRecordBuffer(kDocs);
    SetField(DOCS_registration, number);
    SetField(DOCS_internal_no, ++internal_no_);
    SetField(DOCS_sec, security);
    SetField(DOCS_on_file, on_file);
    SetField(DOCS_file_no, folder);
    SetField(DOCS_file_part_no, std::string("0001"));
    SetField(DOCS_date, Date{2024, 3, 5});
    SetField(DOCS_barcode, "BAR" + number);
    db_io_add(kDocs);
    ASSERT_EQ(db_io_erc, 0) << number;
  }

  // The forms of that name now loaded, oldest first.
  static std::vector<DetailDouble*> Opened(const std::string& name) {
    std::vector<DetailDouble*> found;
    for (forms::Form* form : forms::Forms())
      if (form->Name() == name) found.push_back(dynamic_cast<DetailDouble*>(form));
    return found;
  }
  // Activation only selects the list's connection: the search kind and the
  // files another window opened stay as they are.
  void ExpectActivationKeepsKindAndFiles(forms::Form& list) {
    const int16_t kind = core::SearchKind;
    core::SearchKind = 6;
    ASSERT_FALSE(core::DatabaseList.empty());
    core::DatabaseList[0].FilesOpen = -1;
    h_.Activate(list);
    EXPECT_EQ(core::SearchKind, 6);
    EXPECT_EQ(core::DatabaseList[0].FilesOpen, -1);
    core::DatabaseList[0].FilesOpen = 0;
    core::SearchKind = kind;
  }
  std::vector<std::string> Prompts() { return h_.Ui().Prompts(); }

  app::SearchMenu* main_ = nullptr;
  int32_t internal_no_ = 900000;
};

}  // namespace brev::lookups::testing
