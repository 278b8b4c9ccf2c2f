// The database files the text search windows read, by their record-layer
// numbers, and the component field that both the hit list and the viewer read.
#pragma once

#include "core/field_at.h"

namespace brev::fulltext {

inline constexpr int kConf = 7;
inline constexpr int kDocs = 10;
inline constexpr int kDb = 26;
inline constexpr int kComp = 59;

inline const core::FieldDescriptor kCompFileName = core::FieldAt(kComp, 20, 256);

}  // namespace brev::fulltext
