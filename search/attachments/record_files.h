// The database files the attachment and version code reads and writes, by
// their record-layer numbers.
#pragma once

namespace brev::attachments {

inline constexpr int kDocs = 10;
inline constexpr int kAtts = 57;
inline constexpr int kVers = 58;
inline constexpr int kComp = 59;
inline constexpr int kExt = 74;

}  // namespace brev::attachments
