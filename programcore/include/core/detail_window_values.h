// Program-wide values that the record detail windows set for the windows
// they open (extended metadata, attachments, supplemental markings,
// recovery, workflow) and that those windows read when they load.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace brev::core {

// The extended metadata window: 2 shows one record's values read-only; the
// CONF key of the definitions ("C10", "C11", "C12"); the record's internal
// number in decimal.
extern int16_t ExtendedFormMode;
extern std::string ExtendedFormKey;
extern std::string ExtendedFormIntNo;

// The attachment, version and component windows: the registration number of
// the document they show and how they were opened (4: from a document window).
extern std::string AttachmentRegistrationNo;
extern int16_t AttachmentAccessMode;

// The dumped components of the document whose window was activated last.
extern std::string RecoveryDumpFile;
extern int32_t RecoveryDumpCount;
extern int16_t RecoveryViewOnly;  // -1: restore the files, keep the dump fields
extern int16_t RecoveryFailed;    // -1 after a failed recovery

// The registration number of the document whose window loaded last.
extern std::string CurrentDocRegNo;
// The ten codes the supplemental markings window shows.
extern std::array<std::string, 10> SupplementalMarkings;
// The image folder of the session, as traced by the attached document window.
extern std::string GlobImageDir;

}  // namespace brev::core
