// Builds the word index of one records database: reads the texts of file
// folders, documents and boxes through the record library, writes the
// matrix and word files (and the thesaurus, when given one), and records the
// highest internal numbers in C00.
#pragma once

#include <cstdint>
#include <string>

#include "index_builder.h"
#include "synonym_list.h"

namespace brev::indexbuild {

struct DatabaseIndexResult {
  int status = 0;  // 0, or the record library's status of the failing call
  std::string failed_call;
  int32_t highest_file = 0, highest_document = 0, highest_box = 0;
  int matrix_records = 0, words = 0, thesaurus_records = 0;
};

// Works on the database selected on `connection`, holding its word matrix
// exclusively (io_open_exclusive) until it ends: status 88 while another
// re-index or title synchronisation holds it. The index is coded as C00
// asks (term coding and conflation switches, important words); `raw` stores
// every vector uncompressed. With a thesaurus, THES is replaced by its
// records; without one, THES is left as it is (it may be kept by hand).
DatabaseIndexResult BuildDatabaseIndex(short connection, bool raw, const Thesaurus* thesaurus = nullptr);

}  // namespace brev::indexbuild
