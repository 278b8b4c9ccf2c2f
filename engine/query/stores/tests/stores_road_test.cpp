// The user stores as a host reaches them: libombrel.so loaded by name, an
// index made by CREATE and UPDATE with its synonym rings; a find widened by
// the rings, a note on a found document written back, and code 103.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/api/annotation_exports.h"
#include "engine/api/browse_exports.h"
#include "engine/api/document_exports.h"
#include "engine/api/find_exports.h"
#include "engine/api/synonym_exports.h"
#include "engine/frame/database_open.h"
#include "engine/frame/multiplex.h"
#include "engine/frame/ombrel.h"
#include "ombrel_exports.h"
#include "paths/paths.h"
#include "testsupport/temp_dir.h"

namespace brev::engine {
namespace {

using Buffer = char[240];
// Stops at the first zero byte or after 240 characters, so a full buffer without a closing zero is
// not read past its end.
std::string Text(const char* buffer) { return std::string(buffer, strnlen(buffer, 240)); }

using Ombrel = testing::Ombrel_Exports;

// Binary mode keeps the \r\n of the index files as given. The folder must exist, since a failed
// open is not reported.
void Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(StoresRoadTest, RingsWidenAFindAndANoteIsWrittenBack) {
  testsupport::TempDir temp;
  const auto root = temp.path();
  std::filesystem::create_directories(root / "IDX");
  std::filesystem::create_directories(root / "DOCS");
  Write(root / "DOCS/A.TXT", "my car is red\n");
  Write(root / "DOCS/B.TXT", "an automobile\n");
  Write(root / "IDX/TARQ.CWD", "the and of\r\na\r\n");
  Write(root / "IDX/TARQ.SYN", "CAR\r\nAUTOMOBILE\r\n");
  // The index is built by a separate command before the library is loaded, and the test goes on
  // only if it ends with status 0.
  ASSERT_EQ(std::system((std::string(OMBREL_UPDATE_FOLDER) + " '" + root.string() + "'").c_str()), 0);

  Ombrel engine;
  Buffer buffer;
  TInstanceInfo info{};
  std::int16_t instance = 0;
  engine.Init_Instance(0, (root.string() + "/").c_str(), &info, &instance, buffer);
  ASSERT_EQ(Text(buffer), "");
  // Hosts name folders in the engine's Windows form.
  engine.Open_Database(paths::ToWindows((root / "IDX").string()).c_str(), 0, buffer);
  ASSERT_EQ(Text(buffer), "");
  char file[256] = {};
  EXPECT_NE(engine.SYN_Get_Head(file, buffer), 0);
  EXPECT_NE(std::string(file).find("TARQ.SYN"), std::string::npos) << file;

  QRB_Record summary{};
  // With 0 as the second argument only A.TXT holds "car". With 1 the ring from TARQ.SYN adds
  // AUTOMOBILE, so B.TXT is found as well.
  engine.Perform_Find("car", 0, 0, &summary, buffer);
  EXPECT_EQ(summary.documents, 1) << Text(buffer);
  engine.Perform_Find("car", 1, 0, &summary, buffer);
  ASSERT_EQ(summary.documents, 2) << Text(buffer);

  // The order of the found documents is not assumed: A.TXT is looked up by name, and 0 means it
  // was not found.
  std::int32_t a = 0;
  for (std::int32_t n = 1; n <= 2; ++n) {
    THostDocumentRecord record{};
    engine.Get_Document_Record(n, &record, buffer);
    if (std::string(record.name).find("A.TXT") != std::string::npos) a = n;
  }
  ASSERT_NE(a, 0);
  std::int32_t lines = 0;
  std::int16_t format = 0;
  char name[256] = {};
  const std::int16_t handle = engine.Open_Document(a, 0, &lines, &format, name, buffer);
  ASSERT_GE(handle, 2) << Text(buffer);
  Annotation_Item note{};
  note.position = {1, 4, kAnnotationNote};
  // The text goes into the note first, and the finished note is then set on the open document.
  engine.Set_Annotation_Entry_Text(&note, "first\r\nsecond", buffer);
  engine.Set_Annotation_Entry(handle, 0, &note, buffer);
  // The note is so far only in memory, which shows as -1; the file is made by the write-back that
  // follows.
  EXPECT_EQ(engine.Get_Annotations_Changed_Status(handle, file, buffer), -1);
  engine.Write_Back_Annotations(handle, buffer);
  EXPECT_EQ(Text(buffer), "");
  // The header "1 4 NOTE 2" holds the position, the kind and the number of text lines, here 2. The
  // file lies beside the document, with ANN in place of TXT.
  EXPECT_EQ(Read(root / "DOCS/A.ANN"), "TARQ Document Annotation File\r\n1 4 NOTE 2\r\nfirst\r\nsecond\r\n\r\n");
  engine.Close_Document(handle, buffer);

  char annotation_file[256] = {};
  // Code 103 takes the found document's number itself in p1 and the address of the result buffer
  // in p2, so annotation_file must outlive the call.
  intptr_t p1 = a, p2 = reinterpret_cast<intptr_t>(annotation_file);
  engine.Tarq_Multiplex(103, &p1, &p2, buffer);
  EXPECT_EQ(Text(buffer), "");
  EXPECT_NE(std::string(annotation_file).find("A.ANN"), std::string::npos) << annotation_file;

  engine.Close_Database(buffer);
  engine.Close_Instance(buffer);
  EXPECT_EQ(Text(buffer), "");
}

}  // namespace
}  // namespace brev::engine
