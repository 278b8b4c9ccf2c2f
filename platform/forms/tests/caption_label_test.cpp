// The labels' widget draws a caption from a kept layout; held pixel for pixel
// against Qt's own label with the same settings: plain, clipped and spaced
// captions, 1252 and combining characters, fonts, colours, a caption or font
// changed after it was drawn, left, right and centred, under both styles whose
// text drawing the label does itself, and the labels that QLabel paints
// (vertical centring, justified, wrapping, right-to-left text, several lines,
// rich text, underlined, disabled, a frame, a style sheet).
#include <gtest/gtest.h>

#include <QStyle>
#include <QStyleFactory>
#include <functional>
#include <memory>

#include "../src/caption_label.h"
#include "different_pixels.h"
#include "forms/testing/harness.h"

namespace brev::forms {
namespace {

using testing::Harness;

// One row of the comparison. set_up takes a QLabel& because the same function is applied first to
// a CaptionLabel and then to a plain QLabel, so it can only use what QLabel offers. Anything it
// leaves alone keeps the loop's defaults: left and top aligned, 300 by 24.
struct Case {
  const char* what;
  std::function<void(QLabel&)> set_up;
  // It sets both counter checks: true expects one layout made by the first drawing and one
  // kept-layout paint by the second, false expects neither counter to move.
  bool kept;  // drawn from the label's own layout
};

const QString kScanning = "Scanning for matching records. Press Cancel to quit.";

const std::vector<Case> kCases = {
    {"plain caption", [](QLabel& l) { l.setText(kScanning); }, true},
    {"longer than the label",
     [](QLabel& l) { l.setText(kScanning + kScanning + kScanning); }, true},
    {"taller than the label",
     [](QLabel& l) {
       l.setText(kScanning);
       // Only the height shrinks; the width stays at the loop's 300, so the text is cut at the
       // bottom.
       l.resize(l.width(), 6);
     },
     true},
    {"spaces before and after", [](QLabel& l) { l.setText("   Page 3 of 3      (1 record was eliminated)   "); }, true},
    {"1252 and combining characters",
     [](QLabel& l) { l.setText(QString::fromUtf8("Caf\xC3\xA9 \xE2\x80\x93 5 \xE2\x82\xAC e\xCC\x81 ffi & && \xC5\x93")); },
     true},
    {"bold 12 pt",
     [](QLabel& l) {
       QFont f = l.font();
       f.setBold(true);
       f.setPointSize(12);
       l.setFont(f);
       l.setText(kScanning);
     },
     true},
    {"italic, letter spacing",
     [](QLabel& l) {
       QFont f = l.font();
       f.setItalic(true);
       // Adds 1.5 pixels after each letter, so letters fall on fractional positions that both
       // labels must round alike.
       f.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
       l.setFont(f);
       l.setText("Search result - Page 12");
     },
     true},
    {"colours of its own",
     [](QLabel& l) {
       QPalette p = l.palette();
       p.setColor(QPalette::WindowText, QColor(200, 30, 40));
       p.setColor(QPalette::Window, QColor(250, 240, 120));
       l.setPalette(p);
       l.setAutoFillBackground(true);
       l.setText(kScanning);
     },
     true},
    {"another foreground role",
     [](QLabel& l) {
       // The text colour now comes from a role other than WindowText, which a label reading
       // WindowText regardless would get wrong.
       l.setForegroundRole(QPalette::Highlight);
       l.setText(kScanning);
     },
     true},
    {"empty", [](QLabel& l) { l.setText(""); }, false},
    {"right aligned",
     [](QLabel& l) {
       l.setAlignment(Qt::AlignRight | Qt::AlignTop);
       l.setText(kScanning);
     },
     true},
    {"centred",
     [](QLabel& l) {
       l.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
       l.setText(kScanning);
     },
     true},
    {"centred, spaces before and after, odd width",
     [](QLabel& l) {
       l.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
       // An odd width can leave half a pixel when centring: a text 200 wide would leave 101, or
       // 50.5 on each side, and both labels must round it the same way.
       l.resize(301, 24);
       l.setText("  Search result - Page 7 of 7     (3 records were eliminated from this page)   ");
     },
     true},
    {"right aligned, spaces after", [](QLabel& l) {
       l.setAlignment(Qt::AlignRight | Qt::AlignTop);
       // Whether the trailing spaces count towards the width decides how far the visible text
       // stands from the right edge.
       l.setText("Page 2   ");
     },
     true},
    {"centred, longer than the label",
     [](QLabel& l) {
       l.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
       l.setText(kScanning + kScanning);
     },
     true},
    {"right aligned, right-to-left layout",
     [](QLabel& l) {
       // Only the widget's direction is reversed here; the caption itself still reads left to
       // right, so a kept layout is expected, unlike the Hebrew caption further down.
       l.setLayoutDirection(Qt::RightToLeft);
       l.setAlignment(Qt::AlignRight | Qt::AlignTop);
       l.setText(kScanning);
     },
     true},
    {"centred vertically", [](QLabel& l) {
       // The rows that expect a kept layout are all top aligned; this one differs from "centred"
       // only in its vertical flag.
       l.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
       l.setText(kScanning);
     },
     false},
    {"justified",
     [](QLabel& l) {
       l.setAlignment(Qt::AlignJustify | Qt::AlignTop);
       l.setText(kScanning);
     },
     false},
    {"word wrap",
     [](QLabel& l) {
       l.setWordWrap(true);
       l.setText(kScanning + kScanning);
     },
     false},
    {"right to left", [](QLabel& l) { l.setText(QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc")); }, false},
    {"two lines and a tab", [](QLabel& l) { l.setText("first\nsecond\tthird"); }, false},
    {"rich text", [](QLabel& l) { l.setText("<b>bold</b> text"); }, false},
    {"underlined",
     [](QLabel& l) {
       QFont f = l.font();
       // Bold, italic and letter spacing are expected to use the kept layout, but an underline is
       // not.
       f.setUnderline(true);
       l.setFont(f);
       l.setText(kScanning);
     },
     false},
    {"disabled",
     [](QLabel& l) {
       l.setEnabled(false);
       l.setText(kScanning);
     },
     false},
    {"a frame",
     [](QLabel& l) {
       l.setFrameStyle(QFrame::Box | QFrame::Plain);
       l.setText(kScanning);
     },
     false},
    {"a style sheet (the style draws)",
     [](QLabel& l) {
       l.setStyleSheet("color: blue");
       l.setText(kScanning);
     },
     false},
};

TEST(CaptionLabels, DrawnAsQtsLabelDrawsThem) {
  Harness h;
  for (const char* style_name : {"Fusion", "Windows"}) {
    // setStyle does not take ownership, so this pointer owns the style for both labels and is
    // declared before them to outlive them.
    std::unique_ptr<QStyle> style(QStyleFactory::create(style_name));
    ASSERT_NE(style, nullptr) << style_name;
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(style_name) + ": " + c.what);
      CaptionLabel ours;
      QLabel theirs;
      // The cast gives both list elements the type QLabel*, without which the list's type could
      // not be deduced.
      for (QLabel* label : {static_cast<QLabel*>(&ours), &theirs}) {
        label->setStyle(style.get());
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->resize(300, 24);
      }
      // Ours drew another caption before: what it keeps must not show.
      ours.setText("Search result - Page 1");
      (void)ours.grab();
      // Read after the earlier caption was drawn, so the difference below counts only the layouts
      // this row causes.
      const long long made_before = ours.LayoutsMade();
      c.set_up(ours);
      c.set_up(theirs);
      const QImage expected = theirs.grab().toImage();
      EXPECT_EQ(DifferentPixels(ours.grab().toImage(), expected), 0);
      EXPECT_EQ(ours.LayoutsMade() - made_before, c.kept ? 1 : 0);
      // Drawn again: from the layout kept, the same pixels.
      const long long kept_before = ours.KeptLayoutPaints();
      EXPECT_EQ(DifferentPixels(ours.grab().toImage(), expected), 0);
      EXPECT_EQ(ours.KeptLayoutPaints() - kept_before, c.kept ? 1 : 0);
    }
  }
}

// grab() paints at once without showing the label, so each pass of the loop is exactly one drawing
// and the counters can be checked as exact totals.
TEST(CaptionLabels, KeepTheLastFewCaptionsAndLayOutAgainAfterAFontChange) {
  Harness h;
  std::unique_ptr<QStyle> style(QStyleFactory::create("Fusion"));
  CaptionLabel label;
  label.setStyle(style.get());
  label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label.resize(300, 24);
  // The repeated caption alternates with new ones, so a label that kept only its latest layout
  // would make six instead of four.
  const QStringList captions = {kScanning, "Page 1", kScanning, "Page 2", kScanning, "Page 3"};
  for (const QString& caption : captions) {
    label.setText(caption);
    (void)label.grab();
  }
  EXPECT_EQ(label.LayoutsMade(), 4);  // the scanning caption once
  // The second and third drawings of the scanning caption; the three page captions are each new.
  EXPECT_EQ(label.KeptLayoutPaints(), 2);
  QFont bigger = label.font();
  bigger.setPointSize(bigger.pointSize() + 4);
  label.setFont(bigger);
  // A fresh label that never drew with the old font, so it shows what the changed one must look
  // like.
  QLabel reference;
  reference.setStyle(style.get());
  reference.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  reference.resize(300, 24);
  reference.setFont(bigger);
  reference.setText("Page 3");
  EXPECT_EQ(DifferentPixels(label.grab().toImage(), reference.grab().toImage()), 0);
  // The text is still "Page 3", already laid out in the old font, so only the font change can
  // account for the fifth layout.
  EXPECT_EQ(label.LayoutsMade(), 5);
}

}  // namespace
}  // namespace brev::forms
