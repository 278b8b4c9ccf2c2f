/*
 * Converts between the forms' Colour numbers and QColor. A system colour is looked up by its low
 * byte in the application's palette, any other is split into its channels. The way back yields
 * channels alone, so a system colour sent through both functions does not return as its index.
 */
#include "forms/colour.h"

#include <QApplication>
#include <QPalette>

namespace brev::forms {

namespace {

// The palette is read at each call, so a changed palette shows in the next conversion. An index
// without a case, such as 10, gets the window colour.
QColor SystemColour(unsigned index) {
  const QPalette p = QGuiApplication::palette();
  switch (index) {
    case 1: return p.color(QPalette::Window);            // desktop
    case 2: return p.color(QPalette::Highlight);         // active caption
    case 3: return p.color(QPalette::Mid);               // inactive caption
    case 4: return p.color(QPalette::Window);            // menu bar
    case 5: return p.color(QPalette::Base);              // window background
    case 6: return p.color(QPalette::Shadow);            // window frame
    case 7: return p.color(QPalette::WindowText);        // menu text
    case 8: return p.color(QPalette::Text);              // window text
    case 9: return p.color(QPalette::HighlightedText);   // caption text
    case 12: return p.color(QPalette::Dark);             // application workspace
    case 13: return p.color(QPalette::Highlight);
    case 14: return p.color(QPalette::HighlightedText);
    case 15: return p.color(QPalette::Button);           // button face
    case 16: return p.color(QPalette::Dark);             // button shadow
    // Taken from the disabled group by name, since the other lookups use the palette's current
    // group.
    case 17: return p.color(QPalette::Disabled, QPalette::Text);
    case 18: return p.color(QPalette::ButtonText);
    case 20: return p.color(QPalette::Light);            // button highlight
    case 21: return p.color(QPalette::Shadow);
    case 22: return p.color(QPalette::Midlight);
    case 23: return p.color(QPalette::ToolTipText);
    case 24: return p.color(QPalette::ToolTipBase);
    default: return p.color(QPalette::Window);
  }
}

}  // namespace

QColor ToQColor(Colour c) {
  if (IsSystemColour(c)) return SystemColour(c & 0xFFu);
  // Red is the lowest byte: 0xFF8040 gives red 64, green 128 and blue 255.
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

// The alpha channel is dropped.
Colour FromQColor(const QColor& c) { return Rgb(c.red(), c.green(), c.blue()); }

}  // namespace brev::forms
