/*
 * Answers the engine's entry points from globals that a test fills. Each entry blanks 240 bytes of
 * the message first and writes text there only on failure, so an empty message means success. Hit
 * numbers count from 1, the vector from 0.
 */
#include "fake_engine.h"

#include <cstring>

namespace fake_engine {

std::vector<Fake_Hit> hits;
std::string path = "C:\\DOCS\\REPORT.PDF";
int context_calls = 0;
bool file_name_indexing = false;

namespace {
void Fail(char* message) { std::strcpy(message, "no such document"); }
}  // namespace

}  // namespace fake_engine

using namespace fake_engine;

extern "C" {

void Tarq_Multiplex(std::int16_t code, std::intptr_t* p1, std::intptr_t*, char* message);
void Get_EAM_Context_Info_For_Hit(std::int32_t document, std::int32_t n, std::int32_t* context, char* message);
void Get_Hit_Pointer(std::int32_t n, std::int32_t* reference, char* message);

void Tarq_Multiplex(std::int16_t code, std::intptr_t* p1, std::intptr_t* p2, char* message) {
  std::memset(message, 0, 240);
  if (code == 45) {
    if (*p1 != kDocument) return Fail(message);
    *p1 = static_cast<std::intptr_t>(hits.size());
    // The second parameter carries the address of the caller's buffer as an integer; the buffer
    // must have room for the path and its terminating null.
    std::strcpy(reinterpret_cast<char*>(*p2), path.c_str());
  } else if (code == 125) {
    *p1 = file_name_indexing ? -1 : 0;
  }
}

void Get_EAM_Context_Info_For_Hit(std::int32_t, std::int32_t n, std::int32_t* context, char* message) {
  std::memset(message, 0, 240);
  ++context_calls;
  if (n < 1 || n > static_cast<std::int32_t>(hits.size())) return Fail(message);
  context[0] = hits[static_cast<std::size_t>(n - 1)].page;
  context[1] = hits[static_cast<std::size_t>(n - 1)].offset;
}

void Get_Hit_Pointer(std::int32_t n, std::int32_t* reference, char* message) {
  std::memset(message, 0, 240);
  if (n < 1 || n > static_cast<std::int32_t>(hits.size())) return Fail(message);
  const Fake_Hit& hit = hits[static_cast<std::size_t>(n - 1)];
  reference[0] = kDocument;
  // Paragraph and word share the second 32-bit slot, two bytes each: paragraph 300 and word 1 lie
  // there as 2C 01 01 00 on a little-endian machine.
  std::memcpy(&reference[1], &hit.paragraph, 2);
  std::memcpy(reinterpret_cast<char*>(&reference[1]) + 2, &hit.word, 2);
}

}  // extern "C"
