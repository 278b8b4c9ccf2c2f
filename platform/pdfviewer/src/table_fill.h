// Filling a function table: each entry's procedure is checked against the
// signature plugin_abi.h gives its number. Failing entries go through Fail,
// which raises to the caller's frame or answers 0.
#pragma once

#include <vector>

#include "exception_frames.h"
#include "pdfviewer/plugin_abi.h"

namespace brev::pdfviewer {

template <typename E>
void Set_Entry(std::vector<void*>& entries, typename E::Proc procedure) {
  entries.at(E::number) = reinterpret_cast<void*>(procedure);
}

template <typename R = int>
R Fail(std::int32_t code) {
  Raise_If_Framed(code);
  return R{};
}

inline void Fail_Void(std::int32_t code) { Raise_If_Framed(code); }

void Fill_Core_Table(std::vector<void*>& entries);
void Fill_PdModel_Table(std::vector<void*>& entries);
void Fill_AcroView_Table(std::vector<void*>& entries);

}  // namespace brev::pdfviewer
