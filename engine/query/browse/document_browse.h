// A document opened for browsing in the current document slot: its record,
// its own hit list taken from the result of the find, and its display lines,
// read through checkpoints saved every 18 lines and a cache of the 36 lines
// read last. Hit words are marked in the lines (code 6 before, code 2 after).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/frame/doc_catalogue.h"

namespace brev::engine {

inline constexpr std::int32_t kLinesPerCheckpoint = 18;
inline constexpr int kCachedLines = 36;
inline constexpr std::size_t kDisplayLineMax = 226;
// The codes around a hit word in a display line.
inline constexpr char kHitStart = 6;
inline constexpr char kHitEnd = 2;

// Result 0, the negated reader status (1 cannot open, 2 wrong type, 3 in use,
// 4 not indexable), -2 for a changed document without allow_changed.
std::int16_t Open_Found_Document(std::int32_t n, bool allow_changed);
// Opens catalogue document |n| with the hit range first..last of the result.
std::int16_t Open_Indexed_Document(std::int32_t n, bool allow_changed, std::int32_t first, std::int32_t last);
// Result 0, -1 when the format cannot be detected, or the negated reader status.
std::int16_t Open_Unindexed_Document(const std::string& name);
void Release_Document();

// One-shot settings of the host for the next document opened outside the
// index: its format (0: detect) and the flags stored with it.
void Set_Next_Unindexed_Format(std::uint8_t format);
void Set_Next_Unindexed_Flags(std::int16_t flags);

// Dates are packed DOS date-times; a shift of whole half hours below 12
// hours (time zones, summer time) is no change.
bool Document_Changed_Since_Indexed(std::int32_t indexed_date, std::int32_t current_date, std::uint8_t format);

std::int32_t Document_Line_Count();
std::int32_t Document_Hit_Count();
// True when the open document changed since it was indexed.
bool Open_Document_Changed();
std::uint8_t Document_Format();
// The catalogue record of the open document (the name only for an unindexed one).
const TDocumentRecord& Document_Record();
const std::string& Document_Path();
bool Document_Is_Open();
// The line the host read last (0: none yet), and whether the reader gave pages.
std::int32_t Last_Line_Read();
bool Document_Has_Pages();
// Display line n; empty for a line outside 1..count.
std::string Read_Document_Line(std::int32_t n);
std::int32_t Next_Hit_Line(std::int32_t n);
std::int32_t Previous_Hit_Line(std::int32_t n);
std::uint16_t Get_Line_Paragraph(std::int32_t n);
void Find_Paragraph_Lines(std::uint16_t paragraph, std::int32_t& first, std::int32_t& last);
std::int16_t Get_Line_Page_Number(std::int32_t n);
// The reader's position record at the start of line n (limited to the line
// count), found by reading from its checkpoint without touching the cached
// lines; zeros when no lines are known.
std::array<std::int32_t, 3> Locate_Document_Line(std::int32_t n);
// True when the open document is shown in a document viewer window.
bool Document_Shown_In_Viewer();

// The reader's position record at hit n of the open document (hit 1 the
// earliest), for an external access module; zeros outside 1..hits. With
// adjust, a hit read as a token above kind 1 counts one more in the middle value.
std::array<std::int32_t, 3> Hit_Reader_Context(std::int32_t n, bool adjust);

// Deletes the later hit's code 6 and the codes between two adjacent hit
// words so that they form one marked run; the look-ahead token's length
// tells where the later word starts.
void Merge_Adjacent_Hit_Marks(std::string& text, std::size_t token_length);

// Called once at engine start-up. Gives the document viewer the current hit of the browse.
void Install_Browse_Viewer_Hits();

}  // namespace brev::engine
