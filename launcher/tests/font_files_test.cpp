// Start-up registers the fonts the program folder brings along; a missing
// font file is traced and passed over.
#include <QFontDatabase>
#include <QStringList>
#include <gtest/gtest.h>

#include <filesystem>

#include "forms/testing/harness.h"
#include "launcher/start_up.h"
#include "launcher_fixture.h"
#include "testsupport/files.h"
#include "trace.h"

namespace brev::launcher {
namespace {

class FontFiles : public testkit::LauncherFixture {
 protected:
  FontFiles() {
    TRACE_Init();
    TRACE_Enable(8, -1);
  }
  ~FontFiles() override { TRACE_Stop(); }
  forms::testing::Harness h_;
  testsupport::ScopedEnv trace_file_{"BREVWIN_TRACE_FILE", (dir_ / "trace.trc").string()};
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
  const std::string trace = testsupport::ReadFileBytes(dir_ / "trace.trc");
  EXPECT_NE(trace.find(": Font file not found: 3of9.ttf\n"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("andalemo"), std::string::npos) << trace;
}

}  // namespace
}  // namespace brev::launcher
