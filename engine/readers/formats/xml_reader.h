// XML files (format 62) are indexed as records: every element at the record
// level of the rule area's title rule is a document named by the file and
// the element's byte offset, "C:\DATA\ORDERS.XML (1234)". Reading a record
// renders it as an indented outline of element names, attributes and text
// into the memory image, with a title taken from the element text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/reader_state.h"
#include "engine/readers/frame/scan_members.h"

namespace brev::engine {

// XML_Record_Rule: "<level> <title element>".
struct XmlRecordRule {
  int level = 1;           // 0: the whole file is one record
  std::string title_name;  // upper-cased, may be empty
};
XmlRecordRule Parse_XML_Record_Rule(const std::string& rule);

// The walk over the reader's byte source from its current position. In
// scanning mode `on_record` gets each record's offset and the image is left
// alone; in reading mode the record is rendered into r.image and
// r.meta_title. Returns the number of records found (scanning).
int Walk_XML_Document(ReaderState& r, bool scanning, const std::string& rule,
                      const std::function<void(std::int32_t offset)>& on_record);

// The scanner's branch for .XML files: one scan-list entry per record.
void Scan_XML_File(const std::string& path, const DosSearchRecord& entry, int& count, const std::string& name,
                   Scan_Members& members);

// Format 62's open step: renders the record named by the document name
// (the whole file from its first element when the name has no offset).
std::int16_t Open_XML_Record(ReaderState& r);

// The format's reader, for its row (engine/frame/document_formats.h): each
// record a document, listed by the scanner.
ReaderFormat XML_Reader_Format();

}  // namespace brev::engine
