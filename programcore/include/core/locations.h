// Where a file folder part, a document or a box is: with an action officer,
// in a box, in a box at a space of a records centre, or in a final state.
// The routines read the record the caller made current and leave the
// buffers of the files they consult changed. The box files belong to the
// standard database and are read on the main connection whatever connection
// the blocks carry; the blocks get their connection back afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brev::core {

void GetBoxLocationText(const std::string& database_name, std::string& text);
std::string GetFileLocationText();
// The "now at" sentence of the document in the DOCS buffer: its action
// officer by its newest "M" movement, else the box that holds it, else its
// status ("Registry" when blank), then " since " and the date.
void GetDocumentNowAtText(const std::string& database_name, std::string& text);
std::string GetDocumentLocationText();
// -1 the document's folder part is in the FILE buffer; 99 it is on file but
// the folder is missing; 0 not on file. A folder that cannot be read throws
// RecordReadError: it is never taken for a document that is not on file.
int16_t ReadParentFile();
std::string GetLatestBoxMovement();
std::string GetDocumentBoxNo(const std::string& registration_no);
std::string GetFileBoxNo(const std::string& file_no, const std::string& part_no);
void GetOtherBoxContent(int32_t box_internal_no, std::string& text);
// The first other-content line of a box (CONT line "001" of the content
// number, right-trimmed), cut to `length` when that is not 0. The content
// number may come as a plain number or in eight digits. False only after a
// run-time error (shown); db_io_erc is left as it was, so a caller's scan
// goes on.
bool GetBoxContentText(const std::string& content_number, int16_t length, std::string& text);

// The first content lines of the boxes of one list, read as
// GetBoxContentText reads them. A read that fails leaves that box's text
// empty and the list goes on; "Can't extract other box content." is told
// once, when the list is done (TellFailure), not once for each box.
class BoxContentTexts {
 public:
  std::string Of(int32_t box_internal_no, int16_t length);
  // The message, with the records' reason when they could not be reached,
  // when a read failed since the last time.
  void TellFailure();

 private:
  std::optional<int16_t> failed_status_;
};
void FindBoxOfDocument(const std::string& registration_no, std::string& box_no, const std::string& database_name);
void FindBoxOfFilePart(const std::string& file_no, const std::string& part_no, std::string& box_no,
                       const std::string& database_name);
std::string GetRecCenterSpace(const std::string& space_no);

}  // namespace brev::core
