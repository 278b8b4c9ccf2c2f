// brevwordindex: builds the word index (MATR, WORD, and THES from a synonym
// list) of a records database.
//
//   brevwordindex DATABASE-FOLDER PREFIX [--raw] [--synonyms FILE]
//
// FILE holds one group of synonymous words per line, separated by blanks.
// Without --synonyms the thesaurus is left as it is. The re-index holds the
// database's word matrix exclusively while it runs (new sign-ons to the
// database are refused meanwhile); it fails with status 88 while another
// re-index holds it.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>

#include "recordio/recordio.h"
#include "synonym_list.h"
#include "word_index_db.h"

namespace {

int Usage(const char* program) {
  std::fprintf(stderr, "usage: %s DATABASE-FOLDER PREFIX [--raw] [--synonyms FILE]\n", program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage(argv[0]);
  bool raw = false;
  const char* synonyms_file = nullptr;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--raw") == 0) raw = true;
    else if (std::strcmp(argv[i], "--synonyms") == 0 && i + 1 < argc && !synonyms_file) synonyms_file = argv[++i];
    else return Usage(argv[0]);
  }

  // The list is read and checked before the database is touched.
  std::optional<brev::indexbuild::Thesaurus> thesaurus;
  if (synonyms_file) {
    std::ifstream in(synonyms_file);
    if (!in) {
      std::fprintf(stderr, "%s: cannot open the synonym list %s\n", argv[0], synonyms_file);
      return 1;
    }
    try {
      thesaurus = brev::indexbuild::ThesaurusOf(brev::indexbuild::ReadSynonymGroups(in));
    } catch (const brev::indexbuild::SynonymListError& error) {
      std::fprintf(stderr, "%s: %s: %s\n", argv[0], synonyms_file, error.what());
      return 1;
    }
  }

  short handle = 0;
  if (io_connect(1, &handle) != IO_OK || io_setDirectory(handle, argv[1], argv[2]) != IO_OK) {
    std::fprintf(stderr, "%s: cannot select the database %s\n", argv[0], argv[1]);
    return 1;
  }
  const auto result = brev::indexbuild::BuildDatabaseIndex(handle, raw, thesaurus ? &*thesaurus : nullptr);
  io_disconnect(1, handle);
  io_appTerminate();
  if (result.status != 0) {
    std::fprintf(stderr, "%s: %s failed with status %d\n", argv[0], result.failed_call.c_str(), result.status);
    return 1;
  }
  std::printf("%d words, %d matrix records, %d thesaurus records; highest file folder %d, document %d, box %d\n",
              result.words, result.matrix_records, result.thesaurus_records, result.highest_file,
              result.highest_document, result.highest_box);
  return 0;
}
