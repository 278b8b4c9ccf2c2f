#include "forms/program_icon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMdiSubWindow>

#include "forms/form.h"
#include "forms/testing/harness.h"

namespace brev::forms {
namespace {

// The programs' icon is their own mark, and the windows inside the main
// window show it in their title bars rather than the toolkit's logo.
TEST(ProgramIcon, ChildWindowsShowTheProgramsMark) {
  testing::Harness h;
  const QIcon icon = ProgramIcon();
  ASSERT_FALSE(icon.isNull());
  const QImage mark = icon.pixmap(32, 32).toImage();
  EXPECT_EQ(mark.pixelColor(16, 2), QColor(0x1A, 0x3A, 0x5C)) << "the mark's ground";
  QApplication::setWindowIcon(icon);
  struct Main : MdiForm {
    Main() : MdiForm("SearchMenu") {}
  };
  struct Child : Form {
    Child() : Form("frmChild") { SetMdiChild(true); }
  };
  h.Load<Main>().Show();
  auto& child = h.Load<Child>();
  child.Show();
  auto* frame = qobject_cast<QMdiSubWindow*>(child.Window());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->windowIcon().pixmap(32, 32).toImage(), mark);
  QApplication::setWindowIcon(QIcon());
}

}  // namespace
}  // namespace brev::forms
