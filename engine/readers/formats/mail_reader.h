// E-mail files (format 64) and web archives (65) as documents: the message's
// header lines and body rendered into the document's memory image, its
// attachments extracted into work files by name, and the scanner's listing
// of a mail file with its attachments.
#pragma once

#include <string>

#include "engine/frame/files.h"
#include "engine/readers/formats/mail_message.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/reader_state.h"
#include "engine/readers/frame/scan_members.h"

namespace brev::engine {

inline constexpr std::int16_t kMailLineWidth = 92;

// Header lines and body of a message; false when nothing was rendered.
bool Render_Mail_Message(const Mail_Message& message, MemoryImage& image);
// The open step of formats 64 and 65: the open file's message rendered.
bool Open_Mail_Document(ReaderState& r);
// For "MAIL.EML (FILE)   [n]" (and a member " (M)" after it): attachment n
// written into a new work file, name then "<work file>[ (M)]". Names of other
// forms pass unchanged; false when an attachment name extracts nothing.
bool Extract_Mail_Attachment(ReaderState& r, std::string& name);
// Lists a mail file and its attachments; false when it is no message.
bool Scan_Mail_File_Attachments(const std::string& path, DosSearchRecord& entry, int& count, const std::string& name,
                                Scan_Members& members);

// The reader of formats 64 and 65, for their rows
// (engine/frame/document_formats.h).
ReaderFormat Mail_Reader_Format();
// Puts the attachment extraction into the document open.
void Install_Mail_Documents();

}  // namespace brev::engine
