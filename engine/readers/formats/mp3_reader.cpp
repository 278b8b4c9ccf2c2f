/*
 * Builds a short text for an MP3 file, its readable name followed by the fields of its tag, and
 * serves that text as the document. Opening checks the file first, then makes the text and puts it
 * into the memory image. An ID3v1 tag in the last 128 bytes is preferred, and ID3v2 is consulted
 * when those bytes hold none. Both tag readers fill the same set of fields, so the code that lays
 * out the lines need not know which one was found.
 */
#include "engine/readers/formats/mp3_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>

#include "engine/frame/files.h"
#include "engine/readers/formats/file_range.h"
#include "engine/readers/formats/id3v2_tag.h"
#include "engine/readers/frame/document_open.h"

namespace brev::engine {

namespace {

// The position in the list is the genre number stored in the tag, so entries must not be moved or
// removed: 0 is Blues, 17 Rock, 80 Folk.
constexpr std::array<std::string_view, 115> kGenreNames = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal", "New Age",
    "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial", "Alternative", "Ska",
    "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion",
    "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "AlternRock",
    "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic",
    "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy",
    "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave",
    "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro",
    "Musical", "Rock & Roll", "Hard Rock",
    // The extension of the list, 80 onwards.
    "Folk", "Folk/Rock", "National Folk", "Swing", "Bebob", "Latin", "Revival", "Celtic", "Bluegrass", "Avantgarde",
    "Gothic Rock", "Progressive Rock", "Psychedelic Rock", "Symphonic Rock", "Slow Rock", "Big Band", "Chorus",
    "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony",
    "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore"};

// The fields are used only when tagged is set, which either tag reader does once it has a tag.
struct Mp3Fields {
  bool tagged = false;
  std::string title, artist, album, year, comment, genre;
};

bool In_Letter_Range(char c) { return c >= 'A' && c <= 'z'; }
// The cast is needed because toupper and tolower are undefined for negative values, which a plain
// char above 127 can have.
bool Is_Upper_Form(char c) { return c == static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool Is_Lower_Form(char c) { return c == static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The name without its folder, with a blank before each capital that
// follows a small letter.
std::string Readable_Name(const std::string& file_name) {
  // The colon counts as a separator too, so a drive prefix without a folder is dropped as well.
  const std::size_t slash = file_name.find_last_of("\\/:");
  const std::string name = slash == std::string::npos ? file_name : file_name.substr(slash + 1);
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // Both neighbours are checked, so runs of capitals stay whole: "MyBestSong.mp3" gives "My Best
    // Song.mp3", while "ABBA.mp3" is unchanged.
    if (i > 0 && In_Letter_Range(c) && Is_Upper_Form(c) && In_Letter_Range(name[i - 1]) && Is_Lower_Form(name[i - 1]))
      out.push_back(' ');
    out.push_back(c);
  }
  return out;
}

// An ID3v1 text field: up to its first zero byte, trailing blanks dropped.
std::string V1_Field(const std::vector<std::uint8_t>& tag, std::size_t from, std::size_t length) {
  std::string text;
  // The caller must supply at least from + length bytes. The furthest field used ends at 127,
  // inside the 128-byte tag.
  for (std::size_t i = from; i < from + length && tag[i] != 0; ++i) text.push_back(static_cast<char>(tag[i]));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void Read_V1_Tag(const std::vector<std::uint8_t>& tag, Mp3Fields& f) {
  f.tagged = true;
  // The fields follow the three letters "TAG" without gaps: 3 + 30 + 30 + 30 + 4 + 30 = 127, which
  // is where the genre byte stands.
  f.title = V1_Field(tag, 3, 30);
  f.artist = V1_Field(tag, 33, 30);
  f.album = V1_Field(tag, 63, 30);
  f.year = V1_Field(tag, 93, 4);
  f.comment = V1_Field(tag, 97, 30);
  f.genre = std::string(MP3_Genre_Name(tag[127]));
}

void Read_V2_Tag(const std::string& file_name, Mp3Fields& f) {
  Tid3v2tag tag;
  // A result of 256 or more leaves the fields untouched and untagged, so the text then holds the
  // name alone.
  if (Load_ID3v2_Tag(file_name, tag, 0) >= 256) return;
  f.tagged = true;
  auto field = [&](const char* id, std::size_t length) {
    std::string text;
    Get_ID3v2_Text_Frame(tag, id, text);
    // Cut to the ID3v1 field widths, so both kinds of tag give lines of the same size.
    return text.substr(0, length);
  };
  f.title = field("TIT2", 30);
  f.artist = field("TPE1", 30);
  f.album = field("TALB", 30);
  f.year = field("TYER", 4);
  f.genre = field("TCON", 30);
}

}  // namespace

std::string_view MP3_Genre_Name(std::uint8_t number) {
  // Numbers from 115 up give an empty name, and the Genre line is then left out.
  return number < kGenreNames.size() ? kGenreNames[number] : std::string_view();
}

void Make_MP3_Text(const std::string& file_name, std::string& text, std::string& title) {
  // The name as the file system keeps it: document names reach the reader
  // upper-cased, which would hide the words of a camel-case name.
  const std::string readable = Readable_Name(File_Exists(file_name) ? Long_File_Name(file_name) : file_name);
  // The file name serves as title until a tag supplies one that is not empty.
  title = readable.substr(0, 150);
  text = "MP3: " + readable + static_cast<char>(rc::kParagraph);
  Mp3Fields fields;
  FileRange file;
  // The size must exceed 128, so there is something before the tag and the read offset below stays
  // positive.
  if (file.Open(file_name) == 0 && file.Size() > 128) {
    std::vector<std::uint8_t> last;
    // The read must succeed before the three letters are looked at, as the buffer may otherwise be
    // empty.
    if (file.Read(file.Size() - 128, 128, last) && last[0] == 'T' && last[1] == 'A' && last[2] == 'G')
      Read_V1_Tag(last, fields);
    else if (!last.empty())
      Read_V2_Tag(file_name, fields);
  }
  if (fields.tagged) {
    // The table holds pointers into fields, and its order is the order of the lines in the text.
    const std::pair<const char*, const std::string*> lines[] = {
        {"Title: ", &fields.title}, {"Artist: ", &fields.artist},   {"Album: ", &fields.album},
        {"Year: ", &fields.year},   {"Comment: ", &fields.comment}, {"Genre: ", &fields.genre}};
    for (const auto& [label, value] : lines) {
      if (value->empty()) continue;
      text += label + *value + static_cast<char>(rc::kParagraph);
    }
    if (!fields.title.empty()) title = fields.title;
  }
  // The cut falls at the end, so with a long file name the last fields, Genre first, are the ones
  // lost.
  if (text.size() > 255) text.resize(255);
}

bool Render_MP3_Document(ReaderState& r) {
  std::string text;
  std::string title;
  Make_MP3_Text(r.document_name, text, title);
  if (text.empty()) return false;
  Restart_Memory_Image(r.image);
  Append_Memory_Image_String(r.image, text);
  // Kept apart from the text, so the title is not affected by the cut to 255 characters.
  r.meta_title = title;
  r.position = ReaderPosition{};
  return true;
}

std::int16_t Open_MP3_Document(ReaderState& r) {
  const std::int16_t result = Open_Document_File(r, r.document_name);
  // The caller gets the reason for a failed open unchanged; only a failed rendering is reported as
  // kCannotOpen.
  if (result != open_result::kOpened) return result;
  // This is the size of the MP3 file, not of the text made from it, held at INT32_MAX because the
  // field has 32 bits.
  r.document_size = static_cast<std::int32_t>(std::min<std::int64_t>(Record_File_Size(*r.file), INT32_MAX));
  return Render_MP3_Document(r) ? open_result::kOpened : open_result::kCannotOpen;
}

}  // namespace brev::engine
