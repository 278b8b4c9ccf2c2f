// The record files the search program's sources open and read by number,
// named for their tables (each folder's record_files.h names those it uses),
// and the fixed places in the folder (FILE) and document (DOCS) records that
// more than one of them reads.
#pragma once

#include "core/field_at.h"

namespace brev::core {

inline constexpr int kAo = 2, kAud = 3, kCode = 6, kConf = 7, kDept = 8, kDomv = 9, kDocs = 10, kFile = 13,
                     kKwth = 14, kLocn = 15, kMove = 16, kSndr = 22, kUid = 24, kWord = 25, kDb = 26, kMatr = 30,
                     kBox = 34, kSpce = 37, kCont = 38, kBxmv = 39, kBxct = 41, kSers = 42, kUcfg = 43, kKrel = 53,
                     kStop = 55, kAtts = 57, kVers = 58, kComp = 59, kUdb = 71, kAsec = 72, kSec = 73, kExt = 74,
                     kSsec = 76, kAut = 77, kNote = 78;

inline const FieldDescriptor kFileNo = FieldAt(kFile, 0, 20), kFilePart = FieldAt(kFile, 1028, 4);
inline const FieldDescriptor kDocsFile = FieldAt(kDocs, 0, 20), kDocsRegistration = FieldAt(kDocs, 588, 10),
                             kDocsOnFile = FieldAt(kDocs, 598, 1), kDocsPart = FieldAt(kDocs, 615, 4);

}  // namespace brev::core
