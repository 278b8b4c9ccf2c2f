// How a container reader or an outside source hands its members back to the
// scanner that walks it. The reader lists each member through Scan_Members,
// under the format, rule flags and parameter it sets on the scan rule, and
// writes the scan log's lines and counters through the same interface; it
// never reaches the scan list itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/frame/engine_state.h"
#include "engine/frame/files.h"

namespace brev::engine {

// The rule a document is listed under: the scanning rule's, until a reader
// sets its own for the members it lists.
struct Scan_Rule {
  bool automatic_archive_pass = false;
  std::uint8_t format = 0;
  std::uint16_t flags = 0;
  std::string parameter;
};

class Scan_Members {
 public:
  virtual ~Scan_Members() = default;
  virtual Scan_Rule& Rule() = 0;
  // Lists one member: where it is read from, its directory entry and the
  // name it is stored under.
  virtual void Add(const std::string& path, const DosSearchRecord& entry, std::string name) = 0;
  // Scans a member saved as a file of its own (an attachment) as the
  // scanner scans any file.
  virtual void Scan_File(const std::string& path, DosSearchRecord& entry, int& count, const std::string& name) = 0;
  virtual void Log_Line(std::string_view text) = 0;
  virtual void Bump_Counter(int n, std::int32_t increment) = 0;
  // The line that ends a place's scan: the place and its count of files.
  virtual void Count_Line(const std::string& place, std::int32_t count) = 0;
};

// Whether the scanner is walking the places of an index run: a source that
// fetches a document then tries no second connection.
struct Scan_Activity : StatePart<Scan_Activity> {
  bool running = false;
};
Scan_Activity& Scanning();

// The stored name of a container's member: "<container> (<MEMBER>)"; a
// container name that ends in a "[key]" keeps the key at its column.
std::string Make_Container_Member_Name(const std::string& container, const std::string& member);

}  // namespace brev::engine
