// A records database in a temporary folder on one connection, with the data
// dictionary built and the session values of a signed-on user, for tests of
// the services that read and write records.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "core/data_dictionary.h"
#include "core/fcb_table.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "codepage/codepage.h"
#include "core/session.h"
#include "layouts/record_file.h"
#include "recordio/recordio_config.h"
#include "session_fixture.h"

namespace brev::core::testkit {

class RecordsFixture : public SessionFixture {
 protected:
  RecordsFixture() {
    for (int n = 0; n < kFcbCount; ++n) Fcb(layouts::RecordFileNumbered(n)) = FileControlBlock{};
    // The standard database ("data" as the programs name it) and the
    // databases of the session share one folder here, told apart by prefix.
    recordio::SetPathMapper([folder = Folder()](std::string_view path, std::string_view) {
      std::string name = codepage::ToLower1252(path);
      if (name.starts_with("..\\")) name = name.substr(3);
      if (name == "data" || name == "data\\") return folder;
      std::string out(path);
      for (char& c : out)
        if (c == '\\') c = '/';
      return out;
    });
    std::filesystem::create_directories(Folder());
    InitFileCodes();
    InitDataDictionary();
    db_io_connect(1, MainConnection);
    EXPECT_EQ(db_io_erc, 0);
    DatabaseDir = Folder();
    DbPrefix = "TST";
    SelectDatabase(Folder(), "TST");
    SetValue("USER_ID", "jsmith");
    SetValue("USER_AONO", "AO7");
  }
  ~RecordsFixture() override {
    db_io_appTerminate();
    MainConnection = -1;
    recordio::SetPathMapper(nullptr);
  }

  std::string Folder() const { return (dir_ / "data").string(); }
  void SelectDatabase(const std::string& folder, const std::string& prefix) {
    std::filesystem::create_directories(folder);
    db_io_setDirectory(MainConnection, folder, prefix);
    ASSERT_EQ(db_io_erc, 0);
  }
  // Creates (when missing) and opens the files.
  static void OpenFiles(std::initializer_list<RecordFile> files) {
    for (RecordFile file : files) {
      db_io_open(file, "");
      if (db_io_erc == IO_NO_FILE) db_io_create(file, "");
      ASSERT_EQ(db_io_erc, 0) << "file " << file;
    }
  }
  // Adds a record made of blanks and the given fields.
  static void AddRecord(RecordFile file, std::initializer_list<std::pair<const FieldDescriptor*, FieldValue>> fields) {
    ClearRecordBuffer(file);
    for (const auto& [field, value] : fields) SetField(*field, value);
    db_io_add(file);
    ASSERT_EQ(db_io_erc, 0) << "add to file " << file;
  }
  static std::string Text(const FieldDescriptor& field) {
    std::string text;
    GetField(field, text);
    return text;
  }
};

}  // namespace brev::core::testkit
