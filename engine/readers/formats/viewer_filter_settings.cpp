// The settings the outside viewer filters read: their home folder, the
// decorative fonts and which filter library renders which file kind. They
// are written under the engine's machine key before the viewer loads them.
#include <array>
#include <string>
#include <utility>

#include "engine/frame/files.h"
#include "engine/frame/registry_values.h"
#include "engine/readers/formats/outside_converters.h"

namespace brev::engine {
namespace {

// The version the settings are written with, and the version looked for:
// they differ, so the settings are written again at every load.
constexpr char kWrittenVersion[] = "61i6503";
constexpr char kCurrentVersion[] = "61i6505";

using Setting = std::pair<const char*, const char*>;

// Each name becomes a value name of its own with the data "1".
constexpr const char* kDecorativeFonts[] = {"Lucida.Bright.Math", "Fences",       "ITC.Zapf.Dingbats", "Lucida Arrows",
                                            "Lucida.Icons",       "Lucida.Stars", "MS.LineDraw",       "MT.Extra",
                                            "Wingdings",          "Symbol"};

// The first of each pair is the value name and the second its data; several names may share one
// library, as "46" and "123" do.
constexpr Setting kDocumentFilters[] = {
    {"178", "wp6sr.dll"}, {"189", "mw6sr.dll"},  {"2", "afsr.dll"},     {"35", "lasr.dll"},
    {"42", "misr.dll"},   {"45", "rtfsr.dll"},   {"46", "mwsr.dll"},    {"80", "wosr.dll"},
    {"123", "mwsr.dll"},  {"210", "htmsr.dll"},  {"269", "mw8sr.dll"},  {"268", "lwpsr.dll"}};

constexpr Setting kWorkbookFilters[] = {
    {"188", "xlssr.dll"},        {"228", "mwsr.dll"},         {"81.2.0.1.0", "wkssr.dll"}, {"81.2.0.2.0", "wkssr.dll"},
    {"81.2.0.3.0", "wkssr.dll"}, {"81.2.0.4.0", "wkssr.dll"}, {"81.2.0.5.0", "l123sr.dll"}, {"81.2.0.9.0", "l123sr.dll"},
    {"90", "xlssr.dll"}};

constexpr Setting kPictureFilters[] = {
    {"118", "kpjpgrdr.dll"}, {"128", "kpicordr.dll"}, {"133", "kpicordr.dll"}, {"182", "kpdcxrdr.dll"},
    {"195", "kpwg2rdr.dll"}, {"202", "kpg4rdr.dll"},  {"203", "kpg31rdr.dll"}, {"24", "kpg31rdr.dll"},
    {"213", "kppngrdr.dll"}, {"22", "kpepsrdr.dll"},  {"245", "kpbmprdr.dll"}, {"4", "kpbmprdr.dll"},
    {"25", "kpgifrdr.dll"},  {"39", "kpmacrdr.dll"},  {"56", "kppcxrdr.dll"},  {"59", "kppctrdr.dll"},
    {"66", "kpsdwrdr.dll"},  {"70", "kptgardr.dll"},  {"71", "kptifrdr.dll"},  {"8", "kpcgmrdr.dll"},
    {"83", "kpwmfrdr.dll"},  {"85", "kpwpgrdr.dll"}};

// Turns the pair round: one piece of data is written under many names. The list does not own its
// elements; their array lives as long as kViewGroups because the braces there initialise it in
// place. A ViewGroup assigned from a temporary list would be left dangling.
struct ViewGroup {
  const char* value;
  std::initializer_list<const char*> names;
};

// In most rows the names are file kinds and the data tells how to view them. In the last three the
// name is a library and the data a single word.
const ViewGroup kViewGroups[] = {
    {"doc 0 kvdocve.dll", {"178", "189", "35", "42", "45", "80", "268", "269"}},
    {"text 0 kvdocve.dll", {"2"}},
    {"html 0 kvdocve.dll", {"210"}},
    {"wkb 0 kvwkbve.dll", {"188", "81.2.0", "184.2.0", "188.2", "228.2.0", "90.2.0", "90.2.2", "90.2.4"}},
    {"pic 0 kvpicve.dll",
     {"245", "66.4", "8.4", "22.4", "25", "118", "59.4", "39", "56", "213", "71.4", "70", "4", "128", "133", "83.4",
      "85.4", "195.4"}},
    {"pic 125 kpifcnvt.dll 4", {"66.5", "8.5", "59.5", "83.5", "85.5", "195.5"}},
    {"pic 127 kwvector.dll 2", {"90.2.3"}},
    {"kvWKBVIEW", {"kvwkbve.dll"}},
    {"kvDOCVIEW", {"kvdocve.dll"}},
    {"kvPICVIEW", {"kvpicve.dll"}},
};

// The array is taken by reference so that its length is deduced, and tables of different sizes
// need no count or end mark.
template <std::size_t N>
void Write_All(const Setting (&settings)[N], std::string_view key) {
  for (const auto& [name, value] : settings) Set_Viewer_Setting(name, value, key);
}

std::string Registry_Text(std::string_view key, std::string_view name) {
  char buffer[256] = {};
  // A missing value reads as the empty default. A negative length is raised to 0 before the cast,
  // which would otherwise make it a huge size.
  const std::int32_t length = Get_Machine_Registry_Value(key, name, "", sizeof buffer, buffer);
  return std::string(buffer, static_cast<std::size_t>(std::max(length, 0)));
}

}  // namespace

// Names and values are cut to 80 characters, shorter ones pass whole, and the key is passed on
// uncut.
void Set_Viewer_Setting(std::string_view name, std::string_view value, std::string_view key) {
  Set_Machine_Registry_Value(key, name.substr(0, 80), value.substr(0, 80));
}

void Register_Viewer_Filters() {
  std::string home = Engine_Folder();
  // One trailing backslash is removed before both the comparison and the write, so "C:\ENGINE\" is
  // compared and stored as "C:\ENGINE".
  if (!home.empty() && home.back() == '\\') home.pop_back();
  if (Registry_Text("WYSIWYG\\General", "HOME") == home &&
      Registry_Text("WYSIWYG\\General", "KVERSION") == kCurrentVersion)
    return;
  Set_Viewer_Setting("HOME", home, "WYSIWYG\\General");
  Set_Viewer_Setting("KVERSION", kWrittenVersion, "WYSIWYG\\General");
  for (const char* font : kDecorativeFonts) Set_Viewer_Setting(font, "1", "WYSIWYG\\DecorativeFontFaces");
  Write_All(kDocumentFilters, "WYSIWYG\\KVDOCVE");
  Write_All(kWorkbookFilters, "WYSIWYG\\KVWKBVE");
  Write_All(kPictureFilters, "WYSIWYG\\KVPICVE");
  // A kind can thus have two entries: "178" gets "wp6sr.dll" under KVDOCVE and "doc 0 kvdocve.dll"
  // under VAPI.
  for (const ViewGroup& group : kViewGroups)
    for (const char* name : group.names) Set_Viewer_Setting(name, group.value, "WYSIWYG\\VAPI");
}

}  // namespace brev::engine
