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
#include "core/session.h"
#include "session_fixture.h"

namespace brev::core::testkit {

class RecordsFixture : public SessionFixture {
 protected:
  RecordsFixture() {
    for (int n = 0; n < kFcbCount; ++n) Fcb(n) = FileControlBlock{};
    InitFileCodes();
    InitDataDictionary();
    db_io_connect(1, MainConnection);
    EXPECT_EQ(db_io_erc, 0);
    SelectDatabase(Folder(), "TST");
    SetValue("USER_ID", "jsmith");
    SetValue("USER_AONO", "AO7");
  }
  ~RecordsFixture() override {
    db_io_appTerminate();
    MainConnection = -1;
  }

  std::string Folder() const { return (dir_ / "db").string(); }
  void SelectDatabase(const std::string& folder, const std::string& prefix) {
    std::filesystem::create_directories(folder);
    db_io_setDirectory(MainConnection, folder, prefix);
    ASSERT_EQ(db_io_erc, 0);
  }
  // Creates (when missing) and opens the files.
  static void OpenFiles(std::initializer_list<int> files) {
    for (int file : files) {
      db_io_open(file, "");
      if (db_io_erc == IO_NO_FILE) db_io_create(file, "");
      ASSERT_EQ(db_io_erc, 0) << "file " << file;
    }
  }
  // Adds a record made of blanks and the given fields.
  static void AddRecord(int file, std::initializer_list<std::pair<const FieldDescriptor*, FieldValue>> fields) {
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
