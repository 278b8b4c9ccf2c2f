// Documents as they arrive on this platform, on the host's road: a mailing
// list's MIME digest (the attachment of one of its messages a document of
// its own), a UTF-8 web page with a navigation table, a style sheet, a
// script and comments, and a UTF-8 text file with a note on it, indexed by
// CREATE and UPDATE with their formats found by detection and the notes
// indexed beside their documents; every word a user searches
// for is found in its document, its hit line is browsed with the word
// marked, and the page's style sheet, script and comments are not found.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "testsupport/temp_dir.h"
#include "../../../api/tests/ombrel_exports.h"

namespace brev::engine {
namespace {

using Buffer = testing::Message_Buffer;
using testing::Message_Text;

using Ombrel = testing::Ombrel_Exports;

constexpr char kPage[] =
    "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n<title>Gem\xC3\xBC" "segarten</title>\n"
    "<style>\nbody { font-family: sans-serif; }\n.navbar td { padding: 4px; }\n</style>\n"
    "<script type=\"text/javascript\">\n  var tracker = \"<b>analytics</b>\";\n</script>\n"
    "</head>\n<body>\n<!-- banner > removed -->\n"
    "<table class=\"navbar\"><tr><td>Database</td><td><a href=\"p.html\">Prev</a></td>"
    "<td><a href=\"n.html\">Next</a></td></tr></table>\n"
    "<div class=\"main\"><p>J\xC3\xBCrgen sows <b>broad</b>beans in rows.</p></div>\n</body>\n</html>\n";

constexpr char kNotes[] = "Meeting notes\n\nBj\xC3\xB6rn brings the seed trays; Zo\xC3\xAB the labels \xE2\x86\x92 shed.\n";

class RealDocumentsRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto root = temp_.path();
    std::filesystem::create_directories(root / "IDX");
    std::filesystem::create_directories(root / "DOCS");
    std::filesystem::copy_file(std::string(READER_FIXTURES) + "/DIGEST.EML", root / "DOCS/DIGEST.EML");
    std::ofstream(root / "DOCS/GARDEN.HTM", std::ios::binary) << kPage;
    std::ofstream(root / "DOCS/NOTES.TXT", std::ios::binary) << kNotes;
    std::ofstream(root / "DOCS/NOTES.ANN", std::ios::binary)
        << "TARQ Document Annotation File\r\n2 4 NOTE 2\r\nOrder more vermiculite\r\nbefore planting\r\nIcon PIN\r\n\r\n";
    std::ofstream(root / "IDX/TARQ.CWD", std::ios::binary) << "the\r\nand\r\n";
    const std::string command = std::string(OMBREL_UPDATE_FOLDER) + " '" + root.string() + "' --automatic";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Buffer buffer;
    TInstanceInfo info{};
    std::int16_t instance = 0;
    engine_.Init_Instance(0, (root.string() + "/").c_str(), &info, &instance, buffer);
    ASSERT_EQ(Message_Text(buffer), "");
    engine_.Open_Database((root / "IDX").c_str(), 0, buffer);
    ASSERT_EQ(Message_Text(buffer), "");
  }
  void TearDown() override {
    Buffer buffer;
    engine_.Close_Find(buffer);
    engine_.Close_Database(buffer);
    engine_.Close_Instance(buffer);
  }

  // The one document the word is found in, and its first hit line.
  struct Hit {
    std::string document;
    std::string line;
  };
  Hit Find_One(const std::string& word) {
    Buffer buffer;
    QRB_Record summary{};
    engine_.Perform_Find(word.c_str(), 0, 0, &summary, buffer);
    EXPECT_EQ(summary.documents, 1) << word << ": " << Message_Text(buffer);
    if (summary.documents != 1) return {};
    THostDocumentRecord record{};
    engine_.Get_Document_Record(1, &record, buffer);
    // The name field is blank-filled; its file name follows the last backslash.
    std::string name_field(record.name, sizeof record.name);
    name_field = name_field.substr(0, name_field.find_last_not_of(' ') + 1);
    Hit hit{name_field.substr(name_field.rfind('\\') + 1), {}};
    std::int32_t lines = 0;
    std::int16_t format = 0;
    char opened[256] = {};
    const std::int16_t handle = engine_.Open_Document(1, 0, &lines, &format, opened, buffer);
    EXPECT_GE(handle, 2) << word << ": " << Message_Text(buffer);
    if (handle < 2) return hit;
    const std::int32_t n = engine_.Get_Line_With_Hit_After(handle, 0, buffer);
    EXPECT_GT(n, 0) << word;
    char text[256] = {};
    engine_.Get_Document_Line(handle, n, text, buffer);
    hit.line = text;
    engine_.Close_Document(handle, buffer);
    return hit;
  }

  std::int32_t Documents_With(const std::string& word) {
    Buffer buffer;
    QRB_Record summary{};
    engine_.Perform_Find(word.c_str(), 0, 0, &summary, buffer);
    return summary.documents;
  }

  testsupport::TempDir temp_;
  Ombrel engine_;
};

TEST_F(RealDocumentsRoadTest, EveryWordIsFoundInItsDocumentAndItsHitLineShowsIt) {
  struct Case {
    const char* query;
    const char* document;
    const char* marked;  // the hit as the line shows it
  };
  const Case cases[] = {
      {"topics", "DIGEST.EML", "Topics"},                // the digest's masthead
      {"earthworms", "DIGEST.EML", "earthworms"},        // a message of the digest
      {"caf\xE9", "DIGEST.EML", "Caf\xE9"},              // ... in quoted-printable UTF-8
      {"swap", "DIGEST.EML", "swap"},                    // the subject of the digest's second message
      {"allotment", "DIGEST.EML", "allotment"},          // the footer after the digest
      {"marigold", "DIGEST.EML (list.txt)", "marigold"},  // an attachment of a digest's message
      {"database", "GARDEN.HTM", "Database"},            // table cells part words
      {"prev", "GARDEN.HTM", "Prev"},
      {"broadbeans", "GARDEN.HTM", "broad"},             // an inline tag keeps a word whole
      {"j\xFCrgen", "GARDEN.HTM", "J\xFCrgen"},          // UTF-8 declared by the page
      {"bj\xF6rn", "NOTES.TXT", "Bj\xF6rn"},             // a UTF-8 text file
      {"zo\xEB", "NOTES.TXT", "Zo\xEB"},
      {"vermiculite", "NOTES.ANN", "vermiculite"},       // a note on the text, indexed beside it
  };
  for (const Case& c : cases) {
    const Hit hit = Find_One(c.query);
    EXPECT_EQ(hit.document, c.document) << c.query;
    EXPECT_NE(hit.line.find(std::string("\x06") + c.marked), std::string::npos)
        << c.query << " in " << ::testing::PrintToString(hit.line);
  }
  for (const char* hidden : {"padding", "tracker", "analytics", "banner", "databaseprevnext"})
    EXPECT_EQ(Documents_With(hidden), 0) << hidden;
}

}  // namespace
}  // namespace brev::engine
