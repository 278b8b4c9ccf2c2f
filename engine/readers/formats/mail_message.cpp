/*
 * Turns the bytes of a MIME message into a Mail_Message with the help of GMime. Load_Mail_Message
 * reads a file and passes its bytes to Parse_Mail_Message, which lets GMime build the object tree
 * and has Read_Message copy the headers. Walk_Parts then descends through the tree and sorts its
 * parts into body pieces and attachments, calling Read_Message again for an embedded message. One
 * attachment list is passed through the whole recursion and moved into the outermost message at
 * the end.
 */
#include "engine/readers/formats/mail_message.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <mutex>
#include <sstream>
#include <string_view>

#include "codepage/codepage.h"
#include "engine/frame/checked_reads.h"
#include "engine/frame/input_file.h"

namespace brev::engine {
namespace {

// Drops a GLib object reference at the end of a scope.
template <class T>
struct Owned {
  // For references this code owns, such as new streams, filters and the parsed message. Pointers
  // that GMime getters merely lend must not go in here, since the destructor would drop a
  // reference held by someone else. Copying is deleted because two copies would release the same
  // reference twice.
  T* object;
  explicit Owned(T* o) : object(o) {}
  ~Owned() {
    if (object) g_object_unref(object);
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
};

// GMime gives null for an absent header or name; that becomes an empty string.
std::string Cp1252_From_Utf8(const char* utf8) { return utf8 ? codepage::Utf8ToCp1252(utf8) : std::string(); }

void Add_Addresses(InternetAddressList* list, std::vector<Mail_Address>& out) {
  if (list == nullptr) return;
  const int count = internet_address_list_length(list);
  for (int i = 0; i < count; ++i) {
    InternetAddress* address = internet_address_list_get_address(list, i);
    // A group is flattened: its members join the list in place, at any depth, and the group's own
    // name is not kept.
    if (INTERNET_ADDRESS_IS_GROUP(address)) {
      Add_Addresses(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), out);
    } else if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
      out.push_back({Cp1252_From_Utf8(internet_address_get_name(address)),
                     Cp1252_From_Utf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)))});
    }
  }
}

std::string Stream_Bytes(GMimeStream* stream) {
  std::string out;
  // The stream may have been read before, so it is rewound first. A read error ends the loop just
  // as the end of the data does, keeping what came so far.
  g_mime_stream_reset(stream);
  char chunk[4096];
  for (ssize_t n; (n = g_mime_stream_read(stream, chunk, sizeof chunk)) > 0;) out.append(chunk, static_cast<std::size_t>(n));
  return out;
}

// The part's content with its transfer encoding undone, and in UTF-8 when a
// charset is given.
std::string Decoded_Content(GMimePart* part, const char* charset) {
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (content == nullptr) return {};
  Owned<GMimeStream> memory(g_mime_stream_mem_new());
  if (charset == nullptr) {
    g_mime_data_wrapper_write_to_stream(content, memory.object);
  } else {
    // Declared after `memory` and therefore released before it. Bytes written to the filter stream
    // are converted on their way into the memory stream.
    Owned<GMimeStream> filtered(g_mime_stream_filter_new(memory.object));
    Owned<GMimeFilter> convert(g_mime_filter_charset_new(charset, "UTF-8"));
    // GMime returns null for a charset it cannot convert; the bytes then pass through unconverted.
    if (convert.object) g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.object), convert.object);
    g_mime_data_wrapper_write_to_stream(content, filtered.object);
    // The converter can still hold the last bytes, so without the flush the end of the text could
    // be missing from the array.
    g_mime_stream_flush(filtered.object);
  }
  // The array belongs to the memory stream, so its bytes are copied into the string before that
  // stream is released.
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory.object));
  return bytes ? std::string(reinterpret_cast<const char*>(bytes->data), bytes->len) : std::string();
}

std::string Text_Of(GMimeObject* object) {
  const char* charset = g_mime_object_get_content_type_parameter(object, "charset");
  const std::string content = Decoded_Content(GMIME_PART(object), charset);
  // Without a charset parameter no conversion takes place and the decoded bytes are returned as
  // they are.
  return charset ? codepage::Utf8ToCp1252(content) : content;
}

// Needed ahead of Walk_Parts, because the two functions call each other.
Mail_Message Read_Message(GMimeMessage* m, std::vector<Mail_Attachment>& attachments);

// Any text/* type, and a type given as just "text", which the parser takes
// for its default application/octet-stream: its own header says which.
bool Is_Text_Type(GMimeObject* object, GMimeContentType* type) {
  if (g_mime_content_type_is_type(type, "text", "*")) return true;
  const char* header = g_mime_object_get_header(object, "Content-Type");
  if (header == nullptr) return false;
  std::string_view value(header);
  const std::size_t start = value.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return false;
  value.remove_prefix(start);
  // Cuts the value at the first separator: "text; charset=x" leaves "text", while "textual" fails
  // on its length. With no separator the whole value is compared.
  const std::string_view media = value.substr(0, value.find_first_of("; \t\r\n"));
  return media.size() == 4 && g_ascii_strncasecmp(media.data(), "text", 4) == 0;
}

// Looks only at the pieces themselves: plain text inside an embedded message does not count, nor
// does kOtherText.
bool Has_Plain_Text(const std::vector<Mail_Body_Part>& parts) {
  return std::any_of(parts.begin(), parts.end(), [](const Mail_Body_Part& p) { return p.kind == Mail_Body_Part::kPlain; });
}

void Add_Attachment(GMimePart* part, const char* file_name, std::vector<Mail_Attachment>& attachments) {
  Mail_Attachment item;
  // The name is null for a part marked as an attachment without one, which leaves file_name empty.
  item.file_name = Cp1252_From_Utf8(file_name);
  item.decoded = Decoded_Content(part, nullptr);
  // Says only that the part has content at all, not that its decoding went without errors.
  item.decoded_ok = g_mime_part_get_content(part) != nullptr;
  if (GMimeDataWrapper* content = g_mime_part_get_content(part))
    if (GMimeStream* raw = g_mime_data_wrapper_get_stream(content)) item.raw = Stream_Bytes(raw);
  attachments.push_back(std::move(item));
}

// The root of a multipart/related: the part its "start" names, else the first.
int Related_Root(GMimeMultipart* multipart) {
  const char* start = g_mime_object_get_content_type_parameter(GMIME_OBJECT(multipart), "start");
  if (start == nullptr) return 0;
  std::string_view id(start);
  // The "start" parameter is normally written in angle brackets, while GMime gives content ids
  // without them, so "<root@x>" is compared as "root@x".
  if (id.size() >= 2 && id.front() == '<' && id.back() == '>') id = id.substr(1, id.size() - 2);
  const int count = g_mime_multipart_get_count(multipart);
  for (int i = 0; i < count; ++i) {
    const char* content_id = g_mime_object_get_content_id(g_mime_multipart_get_part(multipart, i));
    if (content_id != nullptr && id == content_id) return i;
  }
  return 0;
}

// Collects the body pieces of `object` in message order; attachments, also
// those of embedded messages, go to the outermost message's list. A
// resource (a part of a multipart/related other than its root: a web page's
// style sheet or script) adds no text of another type.
void Walk_Parts(GMimeObject* object, std::vector<Mail_Body_Part>& body, std::vector<Mail_Attachment>& attachments,
                bool resource = false) {
  if (object == nullptr) return;
  if (GMIME_IS_MESSAGE_PART(object)) {
    // The embedded message becomes a single piece with its own headers and body. Its own
    // attachments member stays empty, since its attachments go to the shared list.
    if (GMimeMessage* embedded = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object)))
      body.push_back({Mail_Body_Part::kMessage, {},
                      std::make_shared<const Mail_Message>(Read_Message(embedded, attachments))});
    return;
  }
  if (GMIME_IS_MULTIPART(object)) {
    GMimeMultipart* multipart = GMIME_MULTIPART(object);
    const int count = g_mime_multipart_get_count(multipart);
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (type != nullptr && g_mime_content_type_is_type(type, "multipart", "alternative")) {
      // Versions of one text: the first plain one, else the first that has any text.
      std::vector<std::vector<Mail_Body_Part>> versions(static_cast<std::size_t>(count));
      // Each version is walked into a list of its own so that one can be taken whole. Attachments
      // go straight to the shared list, so those of versions not chosen are kept too.
      for (int i = 0; i < count; ++i)
        Walk_Parts(g_mime_multipart_get_part(multipart, i), versions[static_cast<std::size_t>(i)], attachments,
                   resource);
      // With a plain and an HTML version only the plain one reaches the body; with HTML alone, the
      // first version holding any piece is used.
      auto chosen = std::find_if(versions.begin(), versions.end(), Has_Plain_Text);
      if (chosen == versions.end())
        chosen = std::find_if(versions.begin(), versions.end(), [](const auto& v) { return !v.empty(); });
      if (chosen != versions.end()) body.insert(body.end(), chosen->begin(), chosen->end());
      return;
    }
    const bool related = type != nullptr && g_mime_content_type_is_type(type, "multipart", "related");
    // -1 matches no index, but `related` already keeps parts of other multiparts from being
    // marked. Once set, the resource mark passes down to everything nested below.
    const int root = related ? Related_Root(multipart) : -1;
    for (int i = 0; i < count; ++i)
      Walk_Parts(g_mime_multipart_get_part(multipart, i), body, attachments, resource || (related && i != root));
    return;
  }
  if (!GMIME_IS_PART(object)) return;
  GMimePart* part = GMIME_PART(object);
  const char* disposition = g_mime_object_get_disposition(object);
  const char* file_name = g_mime_part_get_filename(part);
  // Tested before the type, so a text/plain part with a file name becomes an attachment and not
  // body text, even when its disposition is inline.
  if ((disposition != nullptr && g_ascii_strcasecmp(disposition, "attachment") == 0) || file_name != nullptr) {
    Add_Attachment(part, file_name, attachments);
    return;
  }
  GMimeContentType* type = g_mime_object_get_content_type(object);
  if (type == nullptr) return;
  if (g_mime_content_type_is_type(type, "text", "plain")) {
    body.push_back({Mail_Body_Part::kPlain, Text_Of(object), nullptr});
  } else if (g_mime_content_type_is_type(type, "text", "html")) {
    body.push_back({Mail_Body_Part::kHtml, Text_Of(object), nullptr});
  } else if (!resource && Is_Text_Type(object, type)) {
    body.push_back({Mail_Body_Part::kOtherText, Text_Of(object), nullptr});
  }
}

Mail_Message Read_Message(GMimeMessage* m, std::vector<Mail_Attachment>& attachments) {
  Mail_Message message;
  Add_Addresses(g_mime_message_get_from(m), message.from);
  Add_Addresses(g_mime_message_get_to(m), message.to);
  Add_Addresses(g_mime_message_get_cc(m), message.cc);
  Add_Addresses(g_mime_message_get_bcc(m), message.bcc);
  message.subject = Cp1252_From_Utf8(g_mime_message_get_subject(m));
  if (const char* groups = g_mime_object_get_header(GMIME_OBJECT(m), "Newsgroups")) {
    // Read as a raw header, so encoded words must be decoded here. The result is newly allocated
    // and has to be freed with g_free.
    char* decoded = g_mime_utils_header_decode_text(nullptr, groups);
    message.newsgroups = Cp1252_From_Utf8(decoded);
    g_free(decoded);
  }
  // The date is lent by the message and is not released here. It goes through Unix time into the
  // zone of this machine, so the sender's own offset is not kept. Without a date the field stays
  // empty.
  if (GDateTime* date = g_mime_message_get_date(m)) {
    const std::time_t when = static_cast<std::time_t>(g_date_time_to_unix(date));
    std::tm local{};
    localtime_r(&when, &local);
    message.date = local;
  }
  Walk_Parts(g_mime_message_get_mime_part(m), message.body, attachments);
  return message;
}

}  // namespace

std::optional<Mail_Message> Parse_Mail_Message(const std::string& bytes) {
  static std::once_flag initialised;
  // GMime must be initialised before its first use; call_once does this a single time and makes
  // parallel first callers wait.
  std::call_once(initialised, [] { g_mime_init(); });
  Owned<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
  Owned<GMimeParser> parser(g_mime_parser_new_with_stream(stream.object));
  Owned<GMimeMessage> parsed(g_mime_parser_construct_message(parser.object, nullptr));
  if (parsed.object == nullptr) return std::nullopt;
  std::vector<Mail_Attachment> attachments;
  Mail_Message message = Read_Message(parsed.object, attachments);
  // Only the outermost message gets the list, which by now also holds what embedded messages
  // contributed.
  message.attachments = std::move(attachments);
  return message;
}

std::optional<Mail_Message> Load_Mail_Message(const std::string& file_name) {
  Input_File in(Document_Read_Path(file_name));
  // A file that cannot be opened gives the same empty result as bytes that do not parse, so
  // callers cannot tell the two apart.
  if (!in) return std::nullopt;
  std::stringstream bytes;
  bytes << in.rdbuf();
  return Parse_Mail_Message(bytes.str());
}

}  // namespace brev::engine
