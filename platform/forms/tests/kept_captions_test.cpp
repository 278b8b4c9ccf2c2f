// Labels and command buttons draw their captions from kept layouts; held
// pixel for pixel against Qt's own label and button with the same settings.
// Labels: plain, clipped and spaced
// captions, 1252 and combining characters, fonts, colours, a caption or font
// changed after it was drawn, left, right and centred, under both styles whose
// text drawing the label does itself, and the labels that QLabel paints
// (vertical centring, justified, wrapping, right-to-left text, several lines,
// rich text, underlined, disabled, a frame, a style sheet). Buttons: plain,
// pressed, default, flat, with the focus, access key marks, 1252 text, fonts,
// colours, too small for the caption, and the buttons QPushButton paints
// (disabled, a menu, right to left, a style sheet). A button with a picture
// draws it above its caption, unlike QPushButton: the layout check's picture
// cases hold it.
#include <gtest/gtest.h>

#include <QStyle>
#include <QApplication>
#include <QMenu>
#include <QStyleFactory>
#include <functional>
#include <memory>

#include "../src/caption_button.h"
#include "../src/caption_label.h"
#include "../src/common_style_text.h"
#include "different_pixels.h"
#include "forms/testing/harness.h"

namespace brev::forms {
namespace {

using testing::Harness;

// A widget set up one way; `kept`: its caption drawn from its own layout.
template <typename Widget>
struct DrawCase {
  const char* what;
  std::function<void(Widget&)> set_up;
  bool kept;
};
using Case = DrawCase<QLabel>;
using ButtonCase = DrawCase<QPushButton>;

// The widget drawn over an image of one colour, without a background of its
// own unless it fills it itself.
QImage DrawnOverTint(QWidget& widget, const QColor& tint) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(tint);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// Each case set up alike on ours and on Qt's own widget (`prepare` first),
// under both styles whose text drawing ours does itself. Ours drew `earlier`
// before: what it keeps must not show. Equal pixels, drawn from a layout made
// for it, copied from the render kept when drawn again over the same pixels,
// and over other pixels drawn again, when the case takes that way.
template <typename Ours, typename Theirs, typename CaseList>
void ExpectDrawnAsQt(const CaseList& cases, const std::function<void(Theirs&)>& prepare, const QString& earlier) {
  for (const char* style_name : {"Fusion", "Windows"}) {
    std::unique_ptr<QStyle> style(QStyleFactory::create(style_name));
    ASSERT_NE(style, nullptr) << style_name;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(style_name) + ": " + c.what);
      Ours ours;
      Theirs theirs;
      for (Theirs* widget : {static_cast<Theirs*>(&ours), &theirs}) {
        widget->setStyle(style.get());
        prepare(*widget);
      }
      ours.setText(earlier);
      (void)ours.grab();
      const long long made_before = ours.Layouts().Made();
      c.set_up(ours);
      c.set_up(theirs);
      const QImage expected = theirs.grab().toImage();
      EXPECT_EQ(DifferentPixels(ours.grab().toImage(), expected), 0);
      EXPECT_EQ(ours.Layouts().Made() - made_before, c.kept ? 1 : 0);
      const long long renders_before = ours.RendersKept();
      EXPECT_EQ(DifferentPixels(ours.grab().toImage(), expected), 0);
      EXPECT_EQ(ours.RendersKept() - renders_before, c.kept ? 1 : 0);
      // A widget that fills its own background draws over the same pixels
      // again: either kept way may serve.
      const long long kept_before = ours.Layouts().Kept() + ours.RendersKept();
      const QColor tint(40, 160, 90);
      EXPECT_EQ(DifferentPixels(DrawnOverTint(ours, tint), DrawnOverTint(theirs, tint)), 0);
      EXPECT_EQ(ours.Layouts().Kept() + ours.RendersKept() - kept_before, c.kept ? 1 : 0);
    }
  }
}

const QString kScanning = "Scanning for matching records. Press Cancel to quit.";

const std::vector<Case> kCases = {
    {"plain caption", [](QLabel& l) { l.setText(kScanning); }, true},
    {"longer than the label",
     [](QLabel& l) { l.setText(kScanning + kScanning + kScanning); }, true},
    {"taller than the label",
     [](QLabel& l) {
       l.setText(kScanning);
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
       l.resize(301, 24);
       l.setText("  Search result - Page 7 of 7     (3 records were eliminated from this page)   ");
     },
     true},
    {"right aligned, spaces after", [](QLabel& l) {
       l.setAlignment(Qt::AlignRight | Qt::AlignTop);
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
       l.setLayoutDirection(Qt::RightToLeft);
       l.setAlignment(Qt::AlignRight | Qt::AlignTop);
       l.setText(kScanning);
     },
     true},
    {"centred vertically", [](QLabel& l) {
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
  ExpectDrawnAsQt<CaptionLabel, QLabel>(
      kCases,
      [](QLabel& label) {
        label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label.resize(300, 24);
      },
      "Search result - Page 1");
}

TEST(CaptionLabels, KeepTheLastFewCaptionsAndLayOutAgainAfterAFontChange) {
  Harness h;
  std::unique_ptr<QStyle> style(QStyleFactory::create("Fusion"));
  CaptionLabel label;
  label.setStyle(style.get());
  label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label.resize(300, 24);
  const QStringList captions = {kScanning, "Page 1", kScanning, "Page 2", kScanning, "Page 3"};
  for (const QString& caption : captions) {
    label.setText(caption);
    (void)label.grab();
  }
  EXPECT_EQ(label.Layouts().Made(), 4);  // the scanning caption once
  EXPECT_EQ(label.RendersKept(), 2);     // then copied as it was drawn
  QFont bigger = label.font();
  bigger.setPointSize(bigger.pointSize() + 4);
  label.setFont(bigger);
  QLabel reference;
  reference.setStyle(style.get());
  reference.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  reference.resize(300, 24);
  reference.setFont(bigger);
  reference.setText("Page 3");
  EXPECT_EQ(DifferentPixels(label.grab().toImage(), reference.grab().toImage()), 0);
  EXPECT_EQ(label.Layouts().Made(), 5);
}

TEST(CaptionLabels, DrawAnewOverOtherPixelsAndWhenOnlyPartIsPainted) {
  Harness h;
  std::unique_ptr<QStyle> style(QStyleFactory::create("Fusion"));
  CaptionLabel ours;
  QLabel theirs;
  for (QLabel* label : {static_cast<QLabel*>(&ours), &theirs}) {
    label->setStyle(style.get());
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->resize(300, 24);
    label->setText(kScanning);
  }
  const QColor first(250, 250, 250), second(30, 60, 200);
  (void)DrawnOverTint(ours, first);
  EXPECT_EQ(DifferentPixels(DrawnOverTint(ours, first), DrawnOverTint(theirs, first)), 0);
  EXPECT_EQ(ours.RendersKept(), 1);
  EXPECT_EQ(DifferentPixels(DrawnOverTint(ours, second), DrawnOverTint(theirs, second)), 0);
  EXPECT_EQ(ours.RendersKept(), 1);
  // A paint of part of the label leaves the rest as it was.
  const auto part_drawn = [&](QLabel& label) {
    QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(second);
    label.render(&image, QPoint(40, 0), QRegion(40, 0, 60, 12), QWidget::DrawChildren);
    return image;
  };
  EXPECT_EQ(DifferentPixels(part_drawn(ours), part_drawn(theirs)), 0);
  EXPECT_EQ(ours.RendersKept(), 1);
}

const std::vector<ButtonCase> kButtonCases = {
    {"plain", [](QPushButton& b) { b.setText("&Next Page"); }, true},
    {"pressed", [](QPushButton& b) {
       b.setText("&Next Page");
       b.setDown(true);
     },
     true},
    {"checked", [](QPushButton& b) {
       b.setText("Sort");
       b.setCheckable(true);
       b.setChecked(true);
     },
     true},
    {"default", [](QPushButton& b) {
       b.setText("OK");
       b.setDefault(true);
     },
     true},
    {"flat", [](QPushButton& b) {
       b.setText("&Prev Page");
       b.setFlat(true);
     },
     true},
    {"marks: && and a last &, two marks, none",
     [](QPushButton& b) { b.setText("Fish && &Chips &and &"); }, true},
    {"no mark", [](QPushButton& b) { b.setText("Cancel"); }, true},
    {"1252 text", [](QPushButton& b) { b.setText(QString::fromUtf8("&Caf\xC3\xA9 \xE2\x82\xAC")); }, true},
    {"bold 12 pt", [](QPushButton& b) {
       QFont f = b.font();
       f.setBold(true);
       f.setPointSize(12);
       b.setFont(f);
       b.setText("&Print");
     },
     true},
    {"colours of its own",
     [](QPushButton& b) {
       QPalette p = b.palette();
       p.setColor(QPalette::ButtonText, QColor(20, 120, 40));
       p.setColor(QPalette::Button, QColor(230, 200, 250));
       b.setPalette(p);
       b.setText("&Next Page");
     },
     true},
    {"too small for the caption", [](QPushButton& b) {
       b.resize(40, 12);
       b.setText("Scanning for matching records");
     },
     true},
    {"odd sizes", [](QPushButton& b) {
       b.resize(97, 31);
       b.setText("&Open");
     },
     true},
    {"disabled", [](QPushButton& b) {
       b.setText("&Next Page");
       b.setEnabled(false);
     },
     false},
    {"right to left", [](QPushButton& b) {
       b.setLayoutDirection(Qt::RightToLeft);
       b.setText("&Next Page");
     },
     false},
    {"two lines", [](QPushButton& b) { b.setText("Next\nPage"); }, false},
    {"a style sheet", [](QPushButton& b) {
       b.setStyleSheet("color: blue");
       b.setText("&Next Page");
     },
     false},
    {"a menu", [](QPushButton& b) {
       b.setMenu(new QMenu(&b));
       b.setText("&More");
     },
     false},
};

TEST(CaptionButtons, DrawnAsQtsButtonDrawsThem) {
  Harness h;
  ExpectDrawnAsQt<CaptionButton, QPushButton>(
      kButtonCases, [](QPushButton& button) { button.resize(120, 30); }, "&Other");
}

TEST(CaptionButtons, WithTheFocusAsQtDrawsThem) {
  // Under Fusion the focus is part of the bevel; under Windows the style draws
  // its focus frame over the caption, and the button leaves it all to Qt.
  Harness h;
  for (const char* style_name : {"Fusion", "Windows"}) {
    SCOPED_TRACE(style_name);
    std::unique_ptr<QStyle> style(QStyleFactory::create(style_name));
    // The button alone in a window of its own, given the focus, then drawn;
    // `layouts` counts the captions drawn from kept layouts in that drawing.
    long long from_layouts = 0;
    const auto focused = [&](QPushButton* button, const KeptTextLayouts* layouts) {
      QWidget window;
      window.resize(200, 60);
      button->setParent(&window);
      button->setStyle(style.get());
      button->resize(120, 30);
      button->setText("&Next Page");
      window.show();
      QApplication::setActiveWindow(&window);
      button->setFocus();
      QApplication::processEvents();
      EXPECT_TRUE(button->hasFocus());
      const auto drawn = [&] { return layouts == nullptr ? 0 : layouts->Made() + layouts->Kept(); };
      const long long before = drawn();
      QImage image = button->grab().toImage();
      from_layouts += drawn() - before;
      return image;
    };
    auto* ours = new CaptionButton;
    const QImage ours_focused = focused(ours, &ours->Layouts());
    EXPECT_EQ(DifferentPixels(ours_focused, focused(new QPushButton, nullptr)), 0);
    EXPECT_EQ(from_layouts, qstrcmp(style_name, "Fusion") == 0 ? 1 : 0);
  }
}

TEST(AccessKeyMarks, DroppedAndUnderlinedAsQtShowsThem) {
  const struct {
    const char* text;
    const char* shown;
    std::vector<int> underlined;
  } cases[] = {
      {"&Next Page", "Next Page", {0}},
      {"Fish && Chips", "Fish & Chips", {}},
      {"a&b&c", "abc", {1, 2}},
      {"end&", "end", {}},
      {"&&&x", "&x", {1}},
      {"", "", {}},
  };
  for (const auto& c : cases) {
    const MarkedText shown = WithoutAccessKeyMarks(QString::fromUtf8(c.text), false);
    EXPECT_EQ(shown.shown, QString::fromUtf8(c.shown)) << c.text;
    EXPECT_EQ(shown.underlined, c.underlined) << c.text;
    EXPECT_TRUE(WithoutAccessKeyMarks(QString::fromUtf8(c.text), true).underlined.empty());
  }
}

}  // namespace
}  // namespace brev::forms
