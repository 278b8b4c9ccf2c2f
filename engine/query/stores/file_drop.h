// The objects of a file drag: a format enumerator, the data object that
// serves one file as a file drop (a DROPFILES block: a 20-byte header, the
// 8-bit name and two NULs) and the drop source that decides, from the keys,
// whether the drag goes on. BeginDragDrop makes them for each drag and hands
// them to the desktop's drag (host_extras.h; on the X desktop the platform's,
// platform/filedrag, through engine/api/desktop), which offers drop targets
// the formats the enumerator lists, answers each of their requests through
// Query_Get_Data and Get_Data, asks the drop source at every key and pointer
// event whether the drag goes on, drops or is cancelled, and shows its own
// cursors as Give_Feedback asks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brev::engine::drop {

using Result = std::int32_t;
inline constexpr Result kOk = 0;
inline constexpr Result kFalse = 1;
inline constexpr Result kNotImplemented = static_cast<Result>(0x80004001);
inline constexpr Result kUnexpected = static_cast<Result>(0x8000FFFF);
inline constexpr Result kInvalidArgument = static_cast<Result>(0x80070057);
inline constexpr Result kBadFormat = static_cast<Result>(0x80040064);         // DV_E_FORMATETC
inline constexpr Result kAdviseNotSupported = static_cast<Result>(0x80040003);
inline constexpr Result kDrop = 0x00040100;                                     // DRAGDROP_S_DROP
inline constexpr Result kCancel = 0x00040101;                                   // DRAGDROP_S_CANCEL
inline constexpr Result kDefaultCursors = 0x00040102;                           // DRAGDROP_S_USEDEFAULTCURSORS

inline constexpr std::uint16_t kFileDropFormat = 15;  // CF_HDROP
inline constexpr std::uint16_t kTextFormat = 1;       // CF_TEXT
inline constexpr std::uint32_t kGlobalMedium = 1;     // TYMED_HGLOBAL
inline constexpr std::uint32_t kContentAspect = 1;
// The key state the drop source is asked with (MK_ flags).
inline constexpr std::uint32_t kLeftButton = 0x01;
inline constexpr std::uint32_t kRightButton = 0x02;
inline constexpr std::uint32_t kShiftKey = 0x04;
inline constexpr std::uint32_t kControlKey = 0x08;
inline constexpr std::uint32_t kMiddleButton = 0x10;
inline constexpr std::uint32_t kAltKey = 0x20;
inline constexpr std::uint32_t kDirectionGet = 1, kDirectionSet = 2;
// The effects a drop target may take (DROPEFFECT_).
inline constexpr std::uint32_t kEffectNone = 0, kEffectCopy = 1;

struct Format {
  std::uint16_t format = kFileDropFormat;
  std::uint32_t aspect = kContentAspect;
  std::int32_t index = -1;
  std::uint32_t medium = kGlobalMedium;
};

class Format_Enumerator {
 public:
  // Copies up to n of the remaining formats; kOk when n were copied.
  Result Next(std::uint32_t n, std::vector<Format>& out, std::uint32_t* fetched);
  // On by one whatever the count, unless at the last entry.
  Result Skip(std::uint32_t n);
  Result Reset();
  // A fresh enumerator over the same two entries.
  Format_Enumerator Clone() const { return Format_Enumerator(); }

 private:
  static constexpr std::uint32_t kCount = 2;
  std::uint32_t index_ = 0;
};

class Drop_Data {
 public:
  explicit Drop_Data(const std::string& file_name);
  const std::string& File_Name() const { return file_name_; }
  // The DROPFILES block of the file.
  std::vector<std::uint8_t> Drop_Block() const;
  Result Get_Data(const Format& format, std::vector<std::uint8_t>& medium) const;
  Result Query_Get_Data(const Format& format) const;
  Result Enum_Format(std::uint32_t direction, Format_Enumerator& out) const;
  static Result Get_Canonical_Format() { return kNotImplemented; }
  static Result Set_Data() { return kNotImplemented; }
  static Result Advise() { return kAdviseNotSupported; }

 private:
  std::string file_name_;
};

class Drop_Source {
 public:
  static Result Query_Continue_Drag(bool escape_pressed, std::uint32_t key_state);
  static Result Give_Feedback() { return kDefaultCursors; }
};

}  // namespace brev::engine::drop
