#include "forms/qt_notices.h"

#include <gtest/gtest.h>

#include <QtGlobal>

namespace brev::forms {
namespace {

// The notice of a missing XDG_RUNTIME_DIR stays off the terminal; every
// other message of Qt reaches it as before.
TEST(QtNotices, OnlyTheRuntimeFolderNoticeIsLeftOut) {
  PassOnQtNotices();
  ::testing::internal::CaptureStderr();
  qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-someone'");
  qWarning("This plugin does not support raise()");
  const std::string shown = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(shown.find("XDG_RUNTIME_DIR"), std::string::npos) << shown;
  EXPECT_NE(shown.find("This plugin does not support raise()"), std::string::npos) << shown;
}

}  // namespace
}  // namespace brev::forms
