/*
 * Lists the storage spaces of one box type and centre, starting from those with the most space
 * left. ScanFreeSpaces walks the selection key backwards and hands each match to a callback, which
 * reads the SPCE buffer and returns false to stop. FillFreeSpacePage uses it to build one page and
 * to note the space where the next begins.
 */
#include "lookups/free_space_pages.h"

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/texts.h"
#include "layouts/record_file.h"
#include "lookups/space_number_pages.h"
#include "lookups/visible_scan.h"

namespace brev::lookups {

namespace {

constexpr int16_t kSelectionKey = 3;
constexpr int32_t kMostSpaceLeft = 9999;
constexpr size_t kBoxTypeColumn = 10, kCentreColumn = 25;

}  // namespace

std::string BoxTypeOfEntry(const std::string& entry) { return entry.substr(0, kBoxTypeColumn); }

// An entry shorter than the column is taken whole.
std::string CentreOfEntry(const std::string& entry) { return core::TrimRight(entry.substr(0, kCentreColumn)); }

// The count returned includes the space at which `take` asked to stop.
int32_t ScanFreeSpaces(const std::string& box_type, const std::string& centre, const std::function<bool()>& take) {
  int32_t taken = 0;
  VisibleScan scan(kSpce, kSelectionKey, nullptr);
  core::SetField(core::SPCE_box_type, box_type);
  core::SetField(core::SPCE_space_left, kMostSpaceLeft);
  core::SetField(core::SPCE_rc_code, centre);
  scan.Start(kIncludeStart, kBackward);
  while (scan.Read()) {
    // The key begins with the box type: another one ends its spaces.
    if (!core::SameText(core::FieldText(core::SPCE_box_type), box_type)) break;
    // Spaces of other centres can lie between the wanted ones, so they are passed over and do not
    // end the scan.
    if (!core::SameText(core::FieldText(core::SPCE_rc_code), centre)) continue;
    ++taken;
    if (!take()) break;
  }
  scan.End();
  return taken;
}

FreeSpacePage FillFreeSpacePage(PageTable& page, const std::string& box_type, const std::string& centre,
                                const std::string& start, bool new_selection, int page_size) {
  FreeSpacePage result;
  page.Reset(kFreeSpaceLastColumn);
  bool started = false;
  ScanFreeSpaces(box_type, centre, [&] {
    const std::string space = core::FieldText(core::SPCE_no);
    // A page that begins at a given space passes over the spaces before it.
    if (!started && !new_selection && !core::SameText(space, start)) return true;
    started = true;
    if (result.taken == 0) result.first_space = space;
    // One line of the page is kept free: with a page_size of 10, nine spaces are listed and the
    // tenth only gives the key of the next page.
    if (result.taken >= page_size - 1) {
      result.next_page_key = space;
      return false;
    }
    page.AppendSliding({"", space, SpaceFigure(core::SPCE_capacity), SpaceFigure(core::SPCE_space_left)},
                       page_size);
    ++result.taken;
    return true;
  });
  return result;
}

}  // namespace brev::lookups
