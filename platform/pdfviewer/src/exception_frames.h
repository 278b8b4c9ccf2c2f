// The plug-ins' exception frames: a stack per thread. A failing entry raises
// its error code to the innermost frame, whose restore procedure jumps back
// into the plug-in; with no frame on the thread the entry answers 0 instead.
//
// An entry raises only after every C++ object of its own has gone: the jump
// runs no destructors.
#pragma once

#include <cstdint>

#include "pdfviewer/plugin_abi.h"

namespace brev::pdfviewer {

// Error codes the host raises.
inline constexpr std::int32_t kErrorBadHandle = 0x40010001;
inline constexpr std::int32_t kErrorBadPage = 0x40010002;
inline constexpr std::int32_t kErrorNoSelection = 0x40010003;
inline constexpr std::int32_t kErrorOpenFailed = 0x40010004;  // a document that could not be opened

void Push_Frame(abi::ExceptionFrame* frame, abi::RestoreProc restore);
void Pop_Frame();
std::int32_t Handled_Error();

// Raises `code` when the calling thread has a frame (and then never returns).
void Raise_If_Framed(std::int32_t code);

// Tests make an entry fail on its next call: the entry then raises `code`.
enum class TableId { Core, PdModel, AcroView };
void Script_Raise(TableId table, std::uint32_t entry, std::int32_t code);
// The code scripted for this entry (taken), or 0.
std::int32_t Take_Scripted_Raise(TableId table, std::uint32_t entry);

}  // namespace brev::pdfviewer
