// The signed-on user's picking list (PL): one entry per box, loose document
// or file folder part, written only through these three writers. Each leaves
// its status in db_io_erc (0 = the entry is stored).
#pragma once

#include <string>

namespace brev::launcher {

// Entry kinds of the picking list.
inline constexpr char kPickedBox = 'B';
inline constexpr char kPickedDocument = 'D';
inline constexpr char kPickedFile = 'F';

// Each writer replaces an earlier entry of the same item, so that a pick
// repeated for one item leaves one entry, and releases its lock.
void AddBoxToPickingList(const std::string& box_number);
void AddDocumentToPickingList(const std::string& registration_number);
void AddFileToPickingList(const std::string& file_number, const std::string& part_number,
                          const std::string& first_field);

}  // namespace brev::launcher
