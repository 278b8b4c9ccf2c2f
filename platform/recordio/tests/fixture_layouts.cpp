/*
 * Holds a fixed table of record layouts for the tests and looks one up by file code. Each layout
 * ties a file number, code and table name to its columns and key segments, given as byte offsets
 * and lengths within the record. The lookup is a plain function, so the fixture and the peer
 * process can both install it as their layout source.
 */
#include "fixture_layouts.h"

#include <array>

namespace brev::recordio::testing {

namespace {

using layouts::ColumnLayout;
using layouts::FieldType;
using layouts::FileLayout;
using layouts::KeyLayout;
using layouts::KeySegment;

constexpr std::array kFoldKey0{KeySegment{0, 10}, KeySegment{10, 4}};
constexpr std::array kFoldKey1{KeySegment{14, 30}};
constexpr std::array kFoldKeys{KeyLayout{0, true, kFoldKey0}, KeyLayout{1, false, kFoldKey1}};
constexpr std::array kFoldColumns{
    ColumnLayout{"fold_number", 0, 10, FieldType::Text},
    ColumnLayout{"fold_part", 10, 4, FieldType::Number},
    ColumnLayout{"fold_title", 14, 30, FieldType::Text},
    ColumnLayout{"fold_created", 44, 4, FieldType::Date},
    ColumnLayout{"fold_count", 48, 6, FieldType::Number},
    ColumnLayout{"fold_part_text", 10, 4, FieldType::Text},  // the part again, as text
};

// The third value, true on date and time, makes these segments run newest first within a folder.
constexpr std::array kMovsKey0{KeySegment{0, 10}, KeySegment{10, 4, true}, KeySegment{14, 4, true}};
constexpr std::array kMovsKeys{KeyLayout{0, true, kMovsKey0}};
constexpr std::array kMovsColumns{
    ColumnLayout{"movs_folder", 0, 10, FieldType::Text},
    ColumnLayout{"movs_date", 10, 4, FieldType::Date},
    ColumnLayout{"movs_time", 14, 4, FieldType::Text},
};

constexpr std::array kCfgKey0{KeySegment{0, 3}};
constexpr std::array kCfgKeys{KeyLayout{0, true, kCfgKey0}};
// Both columns after the key start at byte 3 and overlap; the text at offset 0 decides which
// applies.
constexpr std::array kCfgColumns{
    ColumnLayout{"cfg_key", 0, 3, FieldType::Text},
    ColumnLayout{"cfg_release", 3, 4, FieldType::Text, 1, {0, "C00"}},
    ColumnLayout{"cfg_count", 3, 6, FieldType::Number, 1, {0, "C10"}},
};

constexpr std::array kLongKey0{KeySegment{0, 150}};
constexpr std::array kLongKeys{KeyLayout{0, false, kLongKey0}};

constexpr std::array kLayouts{
    FileLayout{1, "FOLD", "fold", kFoldColumns, kFoldKeys},
    FileLayout{2, "MOVS", "movs", kMovsColumns, kMovsKeys},
    FileLayout{3, "CFG", "cfg", kCfgColumns, kCfgKeys},
    FileLayout{4, "LONG", "long", {}, kLongKeys},
};

}  // namespace

// File codes arrive blank-padded to four bytes, so "CFG " is cut to "CFG" before comparing. An
// all-blank or unknown code yields null. The result points into static storage and stays valid for
// the whole run.
const FileLayout* FixtureLayout(std::string_view code) {
  while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
  for (const auto& layout : kLayouts)
    if (layout.code == code) return &layout;
  return nullptr;
}

}  // namespace brev::recordio::testing
