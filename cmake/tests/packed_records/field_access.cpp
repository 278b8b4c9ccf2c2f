// Compiled by the packed_records.* tests, never linked. A field of a packed
// record is read and written by value; a reference bound to it
// (BIND_REFERENCE) or a pointer taken to it (TAKE_POINTER) is refused, since
// the record may lie at any address. Each compilation takes one record
// (RECORD_*), so that each header's refusal is proved apart.
#include <cstdint>

#if defined(RECORD_VIEWER_OPTIONS)
#include "docviewer/viewer_interface.h"
using Record = brev::docviewer::Display_Options;
#define FIELD margins[1]
#elif defined(RECORD_VERSION_INFO)
#include "versioninfo/versioninfo.h"
using Record = brev::versioninfo::VS_FIXEDFILEINFO;
#define FIELD dwFileVersionMS
#elif defined(RECORD_MESSAGE_REQUEST)
#include "wire.h"
using Record = brev::winmsg::wire::RequestHeader;
#define FIELD hwnd
#elif defined(RECORD_FIND_DATA)
#include "wininet/wininet.h"
using Record = WIN32_FIND_DATAA;
#define FIELD nFileSizeLow
#elif defined(RECORD_STORAGE_MEDIUM)
#include "urlmoniker/urlmoniker.h"
using Record = brev::urlmoniker::STGMEDIUM;
#define FIELD hGlobal
#elif defined(RECORD_FILE_CONTROL_BLOCK)
#include "recordio/recordio.h"
using Record = FileControlBlock;
#define FIELD lib_int32
#endif

void Touch(Record& record) {
  auto value = record.FIELD;
  record.FIELD = value + 1;
#if defined(BIND_REFERENCE)
  decltype(value)& reference = record.FIELD;
  reference = value;
#elif defined(TAKE_POINTER)
  decltype(value)* pointer = &record.FIELD;
  *pointer = value;
#endif
}
