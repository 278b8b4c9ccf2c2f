// Memory with the engine's error, the platform questions the engine asks, and
// the stand-ins for the status and message displays of the indexing side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brev::engine {

// Allocates; on failure reports error 1000 and leaves the pointer null.
void Alloc_Mem(void*& pointer, std::size_t bytes);
// Frees a non-null pointer and sets it to null.
void Free_Mem(void*& pointer);

// Once per instance; the component system of this platform needs no start.
void Ensure_Com();
// This platform has the protections of the NT family.
inline bool Is_Windows_NT() { return true; }

inline std::string Identity(std::string_view text) { return std::string(text); }
inline void Ignore_Message(int32_t, int32_t, int32_t, int32_t, std::string_view) {}
inline int32_t Ignore_Message_Result(int32_t first, int32_t, int32_t, int32_t, std::string_view) { return first; }
inline void Ignore_Progress(int32_t, int32_t, int32_t, int32_t) {}

// The file version of a module as "a.b.c.d"; empty, since the modules of
// this platform carry no version resource.
std::string File_Version_Text(std::string_view file_name);

}  // namespace brev::engine
