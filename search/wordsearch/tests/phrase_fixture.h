// The phrase search forms in the search program: the sample database with a
// few records of known words and its word index built again, the main
// window started, the real pak0 and pdk0 registered, and stand-ins for the
// other search forms and for the result lists that note what they are told.
#pragma once

#include <QCoreApplication>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/index_query.h"
#include "core/record_layer.h"
#include "forms/button_controls.h"
#include "layouts/record_file.h"
#include "testsupport/event_loops.h"
#include "word_index_db.h"
#include "wordsearch/register.h"

namespace brev::wordsearch::testing {

using app::testing::AppFixture;


// Every hidden label of the result lists as the lists carry them.
inline const std::vector<std::string>& DocumentListLabels() {
  static const std::vector<std::string> labels = {
      "parent", "DoRestriction", "SortField", "Ascending", "text1", "text2", "text3", "text4", "opt1", "opt2", "opt3",
      "date_from", "date_to", "received_from", "received_to", "sent_from", "sent_to", "evdate1_from", "evdate1_to",
      "evdate2_from", "evdate2_to", "activeunt_from", "activeunt_to", "archive_from", "archive_to", "doc_type",
      "author_type", "UserCode1", "UserCode2", "UserCode3", "supplemental", "RecordCategory", "Publication_From",
      "Publication_To", "OrigOrg", "lblFormat", "MediaType", "PermanentRecord", "VitalRecordType", "CurLoc"};
  return labels;
}
inline const std::vector<std::string>& FolderListLabels() {
  static const std::vector<std::string> labels = {
      "parent", "DoRestriction", "SortField", "Ascending", "text1", "text2", "opt1", "opt2", "create_from",
      "create_to", "closed_from", "closed_to", "archive_from", "archive_to", "evdate1_from", "evdate1_to",
      "evdate2_from", "evdate2_to", "activeunt_from", "activeunt_to", "disposition", "department", "UserCode1",
      "UserCode2", "UserCode3", "RCid", "RCname", "RCdesc", "PermanentRecord", "VitalRecordType", "CurLoc"};
  return labels;
}

inline const std::vector<std::string>& BoxListLabels() {
  static const std::vector<std::string> labels = {
      "parent", "DoRestriction", "SortField", "Ascending", "text1", "text2", "opt1", "opt2", "create_from",
      "create_to", "closed_from", "closed_to", "archive_from", "archive_to", "evdate1_from", "evdate1_to",
      "evdate2_from", "evdate2_to", "activeunt_from", "activeunt_to", "cont_from_from", "cont_from_to",
      "cont_to_from", "cont_to_to", "disposition", "department", "boxtype", "CurLoc", "VitalRecordType",
      "PermanentRecord"};
  return labels;
}

// What the stand-in lists were told, in order ("name=caption").
inline std::vector<std::string>& Written() {
  static std::vector<std::string> written;
  return written;
}

class NotingLabel : public forms::Label {
 public:
  using Label::Label;
  void SetText(const std::string& text) override {
    Written().push_back(Name() + "=" + text);
    Label::SetText(text);
  }
};

// A result list: its labels, and its Cancel going back to the phrase form.
class StandInList : public forms::Form {
 public:
  explicit StandInList(const std::string& name) : Form(name) {
    SetTag(name);
    SetMdiChild(true);
    Move(0, 0, 6000, 4000);
    for (const std::string& label : name == "sal0"   ? DocumentListLabels()
                                    : name == "BCL0" ? BoxListLabels()
                                                     : FolderListLabels())
      Add<NotingLabel>(label);
    auto* goback = Add<forms::CommandButton>("goback");
    goback->Click.Connect([this] { goback_Click(); });
  }
  std::string Label(const std::string& name) const { return FindControl(name)->Text(); }

 private:
  void goback_Click() {
    const bool documents = Name() == "sal0", boxes = Name() == "BCL0", words = Label("parent") == "W";
    forms::Form& form = app::LoadForm(boxes       ? (words ? "sboc" : "PBK0")
                                      : documents ? (words ? "sak0" : "pak0")
                                                  : (words ? "sdk0" : "pdk0"));
    form.FindControl("Text1")->SetText(Label("text1"));
    if (documents || words) form.FindControl("Text2")->SetText(Label("text2"));
    if (documents && words) {
      form.FindControl("Text3")->SetText(Label("text3"));
      form.FindControl("Text4")->SetText(Label("text4"));
    }
    if (words) {
      // The options by their numbers: the operators of the pairs, then the synonym question.
      const std::vector<std::pair<const char*, int>> groups =
          documents ? std::vector<std::pair<const char*, int>>{{"opt1", 1}, {"opt2", 4}, {"opt3", 7}}
                    : std::vector<std::pair<const char*, int>>{{"opt1", 1}, {"opt2", 4}};
      for (const auto& [label, first] : groups) {
        const int number = std::atoi(Label(label).c_str());
        if (number > 0)
          static_cast<forms::OptionButton*>(form.FindControl("Option" + std::to_string(first + number - 1)))
              ->SetValue(true);
      }
    }
    form.Show();
    Unload();
  }
};

class PhraseFormsTest : public AppFixture {
 protected:
  // `before_start` adds to the sample database before the program starts.
  explicit PhraseFormsTest(const std::function<void(int16_t connection)>& before_start = {}) {
    ForgetEarlierQuit();
    core::InitFileCodes();
    core::InitDataDictionary();
    int16_t connection = -1;
    core::db_io_connect(1, connection);
    EXPECT_EQ(core::db_io_erc, 0);
    core::db_io_setDirectory(connection, "data\\general", "GEN");
    core::db_io_set_connection(connection);
    for (RecordFile file : {kFile, kDocs}) core::db_io_open(file, "");
    AddDocument("ZR1", 900001, "zebra crossing report", "Quokka Q");
    AddDocument("ZR2", 900002, "narwhal study", "Zebra Z");
    AddDocument("ZR3", 900003, "zebra crossing and narwhal", "Smith S");
    AddFolder("ZZ-1", 900001, "zebra crossing plans");
    AddFolder("ZZ-2", 900002, "quokka survey");
    for (RecordFile file : {kFile, kDocs}) core::db_io_close(file);
    const indexbuild::DatabaseIndexResult built = indexbuild::BuildDatabaseIndex(connection, false);
    EXPECT_EQ(built.status, 0) << built.failed_call;
    if (before_start) before_start(connection);
    core::db_io_disconnect(1, connection);
    core::db_io_appTerminate();
    app::testing::RegisterDoubles();
    RegisterWordSearchForms();
    for (const char* name : {"sal0", "sdl0", "BCL0"})
      app::RegisterForm(name, [n = std::string(name)]() -> forms::Form& { return forms::Load<StandInList>(n); });
    Written().clear();
    main_ = &Start();
  }
  ~PhraseFormsTest() override {
    forms::Forms().UnloadAll();
    for (const char* name : {"sal0", "sdl0", "BCL0"}) app::UnregisterForm(name);
  }

  // An earlier test's main window ended the program's event loop, which
  // leaves every later loop (a modal form's) ending at once.
  static void ForgetEarlierQuit() { testsupport::ForgetPendingQuit(); }
  static void AddDocument(const std::string& regno, int32_t internal, const std::string& abstract,
                          const std::string& author) {
    core::ClearRecordBuffer(kDocs);
    core::SetField(core::DOCS_registration, regno);
    core::SetField(core::DOCS_internal_no, internal);
    core::SetField(core::DOCS_abstract, abstract);
    core::SetField(core::DOCS_author, author);
    core::db_io_add(kDocs);
    EXPECT_EQ(core::db_io_erc, 0);
  }
  static void AddFolder(const std::string& number, int32_t internal, const std::string& title) {
    core::ClearRecordBuffer(kFile);
    core::SetField(core::FILE_no, number);
    core::SetField(core::FILE_part_no, std::string("0001"));
    core::SetField(core::FILE_internal_no, internal);
    core::SetField(core::FILE_title1, title);
    core::db_io_add(kFile);
    EXPECT_EQ(core::db_io_erc, 0);
  }

  // Opens a phrase form through its menu command, as the user does.
  forms::Form& Open(const char* command, const char* name) {
    h_.Click(*main_, command);
    forms::Form* form = app::LoadedForm(name);
    EXPECT_NE(form, nullptr) << name;
    h_.Activate(*form);
    return *form;
  }
  // A phrase form in its restriction stage after searching `phrase`.
  forms::Form& AtStageTwo(bool documents, const std::string& phrase = "zebra") {
    forms::Form& form = Open(documents ? "docphrase" : "Filephrase", documents ? "pak0" : "pdk0");
    h_.Type(form, "Text1", phrase);
    h_.Click(form, "OK");
    EXPECT_TRUE(form.FindControl(documents ? "List" : "list")->Visible());
    Written().clear();
    NewPrompts();
    return form;
  }
  std::vector<std::string> NewPrompts() {
    std::vector<std::string> prompts = h_.Ui().Prompts();
    prompts.erase(prompts.begin(), prompts.begin() + static_cast<long>(std::min(seen_, prompts.size())));
    seen_ = h_.Ui().Prompts().size();
    return prompts;
  }
  int LastButtons() { return h_.Ui().MessageBoxes().empty() ? -1 : h_.Ui().MessageBoxes().back().buttons; }

  app::SearchMenu* main_ = nullptr;
  size_t seen_ = 0;
};

// Two boxes of known words in the standard database and its index built again.
inline void AddStandardBoxes(int16_t connection) {
  core::db_io_setDirectory(connection, "data", "std");
  core::db_io_open(kBox, "");
  const std::pair<const char*, const char*> boxes[] = {{"PEL-1", "pelican harbour survey"},
                                                       {"PEL-2", "pelican island charts"}};
  int32_t internal = 900001;
  for (const auto& [number, description] : boxes) {
    core::ClearRecordBuffer(kBox);
    core::SetField(core::BOX_no, std::string(number));
    core::SetField(core::BOX_description, std::string(description));
    core::SetField(core::BOX_internal_no, internal++);
    core::db_io_add(kBox);
    EXPECT_EQ(core::db_io_erc, 0);
  }
  core::db_io_close(kBox);
  const indexbuild::DatabaseIndexResult built = indexbuild::BuildDatabaseIndex(connection, false);
  EXPECT_EQ(built.status, 0) << built.failed_call;
}

// The phrase forms' records and the standard database's boxes: every search
// form of words and phrases finds something.
class StandardBoxesTest : public PhraseFormsTest {
 protected:
  StandardBoxesTest() : PhraseFormsTest(AddStandardBoxes) { core::StandardIndexOpen = 0; }
};

}  // namespace brev::wordsearch::testing
