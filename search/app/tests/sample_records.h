// Records of known words added to a sample database, whose word index is
// then built again, for tests that search it.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "layouts/record_file.h"
#include "word_index_db.h"

namespace brev::app::testing {


inline void AddRecord(RecordFile file, std::initializer_list<std::pair<core::FieldDescriptor, core::FieldValue>> fields) {
  core::ClearRecordBuffer(file);
  for (const auto& [field, value] : fields) core::SetField(field, value);
  core::db_io_add(file);
  ASSERT_EQ(core::db_io_erc, 0) << "add to file " << file;
}

inline void AddFolder(const std::string& number, int32_t internal, const std::string& title) {
  AddRecord(kFile, {{core::FILE_no, number},
                    {core::FILE_part_no, std::string("0001")},
                    {core::FILE_internal_no, internal},
                    {core::FILE_title1, title}});
}

// A loose document.
inline void AddDocument(const std::string& regno, int32_t internal, const std::string& abstract,
                        const std::string& author) {
  AddRecord(kDocs, {{core::DOCS_registration, regno},
                    {core::DOCS_internal_no, internal},
                    {core::DOCS_on_file, std::string("N")},
                    {core::DOCS_abstract, abstract},
                    {core::DOCS_author, author}});
}

inline void AddBox(const std::string& number, int32_t internal, const std::string& description) {
  AddRecord(kBox, {{core::BOX_no, number}, {core::BOX_internal_no, internal}, {core::BOX_description, description}});
}

// Adds `records` to the database in `directory` and `prefix` and builds its word index again.
template <class Records>
void FillDatabase(int16_t connection, const std::string& directory, const std::string& prefix, Records records) {
  core::db_io_setDirectory(connection, directory, prefix);
  ASSERT_EQ(core::db_io_erc, 0);
  core::db_io_set_connection(connection);
  for (RecordFile file : {kFile, kDocs, kBox}) core::db_io_open(file, "");
  records();
  for (RecordFile file : {kFile, kDocs, kBox}) core::db_io_close(file);
  const indexbuild::DatabaseIndexResult built = indexbuild::BuildDatabaseIndex(connection, false);
  ASSERT_EQ(built.status, 0) << built.failed_call;
}

// The known words of the search tests: "zebra" in three file folders and
// two documents of GENERAL, one file folder of ARCHIVE and two boxes of the
// standard database.
inline void AddZebraRecords() {
  int16_t connection = -1;
  core::db_io_connect(1, connection);
  EXPECT_EQ(core::db_io_erc, 0);
  FillDatabase(connection, "data\\general", "GEN", [] {
    AddFolder("ZZ-1", 900001, "zebra crossing plans");
    AddFolder("ZZ-2", 900002, "zebra quokka survey");
    AddFolder("ZZ-3", 900003, "zebra stripes");
    AddFolder("ZZ-4", 900004, "quokka island");
    AddDocument("ZR1", 900001, "zebra report", "Quokka Q");
    AddDocument("ZR2", 900002, "narwhal study", "Zebra Z");
    AddDocument("ZR3", 900003, "zebra and narwhal", "Smith S");
  });
  FillDatabase(connection, "data\\archive", "ARC", [] { AddFolder("ZZ-9", 900001, "zebra archive"); });
  FillDatabase(connection, "data", "STD", [] {
    AddBox("ZB-1", 900001, "zebra box");
    AddBox("ZB-2", 900002, "quokka zebra box");
  });
  core::db_io_disconnect(1, connection);
  core::db_io_appTerminate();
}

}  // namespace brev::app::testing
