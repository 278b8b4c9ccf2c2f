// Start-up registers the fonts the program folder brings along; a missing
// font file is traced and passed over.
#include <QFontDatabase>
#include <QStringList>
#include <gtest/gtest.h>

#include <filesystem>

#include "forms/testing/harness.h"
#include "launcher/start_up.h"
#include "launcher_fixture.h"
#include "testsupport/trace_capture.h"

namespace brev::launcher {
namespace {

class FontFiles : public testkit::LauncherFixture {
 protected:
  forms::testing::Harness h_;
  testsupport::TraceCapture trace_{8};
};

TEST_F(FontFiles, TheProgramFoldersFontsAreRegisteredAndAMissingOneIsTraced) {
  // A font no system folder holds, under the name the start-up looks for.
  std::filesystem::copy_file(QT_SAMPLE_FONT, dir_ / "c" / "PROG" / "andalemo.ttf");
  const QStringList before = QFontDatabase::families();
  RegisterFontFiles();
  QStringList added;
  for (const QString& family : QFontDatabase::families())
    if (!before.contains(family)) added << family;
  EXPECT_FALSE(added.isEmpty()) << "andalemo.ttf gave the forms a family of its own";
  const std::string trace = trace_.Text();
  EXPECT_NE(trace.find(": Font file not found: 3of9.ttf\n"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("andalemo"), std::string::npos) << trace;
}

}  // namespace
}  // namespace brev::launcher
