/*
 * Turns a parsed mail message into readable text and its attachments into work files. Opening
 * reads the whole source, parses it, renders header lines and body into the reader's memory image,
 * then rewrites that image once to settle the line ends. Extraction and scanning load the message
 * again from its path and share the choice of attachment bytes and the date conversion. Extraction
 * leaves its work file behind for the reader to open, while scanning removes each one after use.
 * The extraction step takes effect only once it has been installed among the document source
 * steps.
 */
#include "engine/readers/formats/mail_reader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/frame/code_pages.h"
#include "engine/frame/compound_file.h"
#include "engine/frame/document_files.h"
#include "engine/frame/dos_time.h"
#include "engine/frame/file_modes.h"
#include "engine/frame/host_path.h"
#include "engine/frame/index_config.h"
#include "engine/frame/international.h"
#include "engine/frame/names.h"
#include "engine/frame/own_files.h"
#include "engine/frame/short_strings.h"
#include "engine/readers/formats/source_bytes.h"
#include "engine/readers/frame/document_names.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/scan_members.h"
#include "engine/readers/frame/text_readers.h"

namespace brev::engine {
namespace {

constexpr char kParagraph = static_cast<char>(rc::kParagraph);

// "\x0E" + label + " name <address>; name <address> ..." up to the first empty address.
std::string Recipient_Line(const char* label, const std::vector<Mail_Address>& addresses) {
  // An empty first address gives no line at all, even when later entries are filled.
  if (addresses.empty() || addresses[0].address.empty()) return {};
  std::string line = std::string(1, kParagraph) + label + " " + addresses[0].name + " <" + addresses[0].address + ">";
  // An empty address ends the list, it is not skipped: addresses a, empty, c give a alone.
  for (std::size_t i = 1; i < addresses.size() && !addresses[i].address.empty(); ++i)
    line += "; " + addresses[i].name + " <" + addresses[i].address + ">";
  return line;
}

// The body's lines joined by CR LF.
std::string Joined_Lines(const std::string& body) {
  std::string out;
  std::size_t start = 0;
  // A line feed at the very end still gets one more pass with an empty last line, so "a\nb\r\n"
  // gives "a\r\nb\r\n" and keeps its final line end.
  while (start <= body.size()) {
    std::size_t end = body.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = body.size();
    std::string line = body.substr(start, end - start);
    // Dropping the CR first lets LF and CR LF input come out alike, with no doubled CR.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += line;
    if (last) break;
    out += "\r\n";
    start = end + 1;
  }
  return out;
}

std::int32_t Dos_Date_Of(const std::optional<std::tm>& date) {
  // Returns 0 for a missing date or a year outside 1980 to 2099. The tm fields count years from
  // 1900 and months from 0, so 124 and 0 are packed as 2024 and 1.
  if (!date || date->tm_year + 1900 < 1980 || date->tm_year + 1900 > 2099) return 0;
  DateTimeRecord record{static_cast<std::uint16_t>(date->tm_year + 1900), static_cast<std::uint16_t>(date->tm_mon + 1),
                        static_cast<std::uint16_t>(date->tm_mday),        static_cast<std::uint16_t>(date->tm_hour),
                        static_cast<std::uint16_t>(date->tm_min),         static_cast<std::uint16_t>(date->tm_sec)};
  std::int32_t dos = 0;
  Pack_Time(record, dos);
  return dos;
}

void Write_File(const std::string& name, const std::string& bytes) {
  Output_File out = Open_Output_File(Host_Path(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Falls back to the undecoded bytes when decoding failed, so the attachment still yields a file.
// The reference points into the attachment, which must outlive its use.
const std::string& Content_Of(const Mail_Attachment& attachment) {
  return attachment.decoded_ok ? attachment.decoded : attachment.raw;
}

// Calls itself for a message nested in the body. Each header after From brings its own leading
// paragraph mark, so absent headers leave no gap.
std::string Rendered_Text(const Mail_Message& message) {
  std::string text;
  if (!message.from.empty() && !message.from[0].name.empty())
    text += "From: " + message.from[0].name + " <" + message.from[0].address + ">";
  text += Recipient_Line("To:", message.to);
  text += Recipient_Line("CC:", message.cc);
  text += Recipient_Line("BCC:", message.bcc);
  if (!message.subject.empty()) text += std::string(1, kParagraph) + "Subject: " + message.subject;
  if (message.date) text += std::string(1, kParagraph) + "Date: " + Format_Short_Date_Long_Time(*message.date);
  if (!message.newsgroups.empty()) text += std::string(1, kParagraph) + "Newsgroups: " + message.newsgroups;
  // Each piece of the body stands in paragraphs of its own, so that no two
  // pieces run together into one word.
  for (const Mail_Body_Part& part : message.body) {
    std::string piece;
    if (part.kind == Mail_Body_Part::kPlain || part.kind == Mail_Body_Part::kOtherText) {
      piece = Joined_Lines(part.text);
    } else if (part.kind == Mail_Body_Part::kHtml) {
      // With every CR replaced, the piece holds no CR LF pair, and the line-end pass in
      // Open_Mail_Document leaves its line feeds as they are.
      piece = Html_Text_Of(part.text);
      std::replace(piece.begin(), piece.end(), '\r', '\n');
    } else if (part.message) {
      piece = Rendered_Text(*part.message);
    }
    // An empty piece adds no paragraph marks, so unused parts leave no blank space.
    if (!piece.empty()) text += std::string(2, kParagraph) + piece;
  }
  return text;
}

}  // namespace

bool Render_Mail_Message(const Mail_Message& message, MemoryImage& image) {
  const std::string text = Rendered_Text(message);
  Restart_Memory_Image(image);
  Append_Memory_Image_String(image, text);
  return !text.empty();
}

bool Open_Mail_Document(ReaderState& r) {
  const std::vector<std::uint8_t> bytes = Read_Whole_Source(r);
  const std::optional<Mail_Message> message = Parse_Mail_Message(std::string(bytes.begin(), bytes.end()));
  if (!message) return false;
  // The result is not needed here: a message that parses but renders no text still opens, as an
  // empty document.
  Render_Mail_Message(*message, r.image);
  std::string text(r.image.buffer.begin(), r.image.buffer.begin() + r.image.length);
  // A blank line is a paragraph, any other line end a line.
  for (std::size_t at; (at = text.find("\r\n\r\n")) != std::string::npos;) text.replace(at, 4, std::string("\r") + kParagraph);
  // Must follow the replacement of double pairs; run first, it would leave no blank line to find.
  // "a\r\n\r\nb\r\nc" ends as a, CR, paragraph mark, b, CR, c.
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "\r");
  Restart_Memory_Image(r.image);
  Append_Memory_Image_String(r.image, text);
  r.position = ReaderPosition{};
  r.line_width = kMailLineWidth;
  return true;
}

// Attachments of e-mail files, and of web archives alike.
bool Extract_Mail_Attachment(ReaderState& r, std::string& name) {
  if (!Is_Mail_Attachment_Name(name)) return true;
  const std::optional<Attachment_Name_Parts> parts = Attachment_Name_Parts_Of(name);
  std::int32_t number = -1;
  if (!parts || !Str_To_Long(parts->key, number)) return false;
  const std::optional<Mail_Message> message = Load_Mail_Message(parts->message);
  // Numbers count from 0, as in the scanner's listing: with three attachments 0 to 2 pass. The
  // check must come before the cast to an unsigned index.
  if (!message || number < 0 || number >= static_cast<std::int32_t>(message->attachments.size())) return false;
  r.time_stamp_override = Dos_Date_Of(message->date);
  const std::string file = Temp_File_Name_With_Ext(Upper_Case_String(Work_File_Extension(parts->attachment)));
  if (file.empty()) return false;
  Write_File(file, Content_Of(message->attachments[static_cast<std::size_t>(number)]));
  r.work_file_name = file;
  // The work file name stays bare in work_file_name, while name and document_name also carry the
  // member, cut to the short-string limit.
  name = (parts->member.empty() ? file : file + " " + parts->member).substr(0, kShortStringMax);
  r.document_name = name;
  return true;
}

bool Scan_Mail_File_Attachments(const std::string& path, DosSearchRecord& entry, int& count, const std::string& name,
                                Scan_Members& members) {
  const std::optional<Mail_Message> message = Load_Mail_Message(path);
  if (!message) return false;
  Scan_Rule& scan = members.Rule();
  ++count;
  scan.format = Upper_Case_String(File_Extension(path)) == "MHT" ? format::kMht : format::kEml;
  members.Add(path, entry, name);
  // A mail store is listed as a file only; its attachments are not unpacked.
  if (Is_Mail_Store_Name(name)) return true;
  for (std::size_t n = 0; n < message->attachments.size(); ++n) {
    const Mail_Attachment& attachment = message->attachments[n];
    members.Log_Line("       Attachment " + std::to_string(n) + " " + attachment.file_name);
    const std::string work = Temp_File_Name_With_Ext(Upper_Case_String(Work_File_Extension(attachment.file_name)));
    // Without a work file name this attachment is passed over and the next one is tried.
    if (work.empty()) continue;
    Write_File(work, Content_Of(attachment));
    // Set again on each pass, because the shared rule still holds the mail format from above,
    // which must not be applied to the attachment.
    scan.format = format::kAuto;
    entry.time = Dos_Date_Of(message->date);
    // The listed name has the form Extract_Mail_Attachment takes apart, such as "MAIL.EML (A.TXT)
    // [0]", so number and order must agree with it.
    members.Scan_File(work, entry, count, path + " (" + attachment.file_name + ")   [" + std::to_string(n) + "]");
    std::error_code ignored;
    Remove_Own_File(Host_Path(work));
  }
  return true;
}

ReaderFormat Mail_Reader_Format() { return Reader_Format_Of(Read_Memory_Image_Character, Open_Mail_Document); }

void Install_Mail_Documents() {
  Document_Source_Steps().extract_eml_attachment = Extract_Mail_Attachment;
}

}  // namespace brev::engine
