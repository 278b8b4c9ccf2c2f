/*
 * Builds ID3v1 and ID3v2 tags byte by byte, writes them to files around filler sound, and checks
 * the text and title read back. An ID3v2 tag is made of frames wrapped in a header and stands
 * before the sound; an ID3v1 tag stands after it. Some tests take the finished text from
 * Make_MP3_Text, others load the ID3v2 tag and ask for single frames, and one opens the file
 * through the document reader. The last runs a Python script, so that tags written by mutagen are
 * read as well.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/readers/formats/id3v2_tag.h"
#include "engine/readers/formats/mp3_reader.h"
#include "reader_test_support.h"
#include "test_bytes.h"

namespace brev::engine {
namespace {

using testing::ReaderFixture;

// The mark that ends each line of the text, kept as a std::string so that it joins with literals
// by +.
const std::string kPara(1, '\x0E');
const std::string kAudio(400, '\x55');  // stands for the frames of the sound

// The parts add up to the tag's fixed 128 bytes: 3 + 30 + 30 + 30 + 4 + 30 + 1. Album and year are
// the same in every tag made here, so their lines turn up in each expected text.
std::string V1_Tag(const std::string& title, const std::string& artist, std::uint8_t genre,
                   const std::string& comment = "") {
  std::string tag = "TAG";
  // Cuts or zero-fills to the exact length; a field of any other size would shift those behind it.
  auto field = [&](const std::string& text, std::size_t length) {
    std::string f = text.substr(0, length);
    f.resize(length, '\0');
    tag += f;
  };
  field(title, 30);
  field(artist, 30);
  // The trailing blanks are there to be dropped by the reader.
  field("Album  ", 30);
  field("1999", 4);
  field(comment, 30);
  tag.push_back(static_cast<char>(genre));
  return tag;
}

// The size is a plain big-endian 32-bit number and counts the data only, not the ten header bytes
// before it.
std::string Frame(const std::string& id, const std::string& data, std::uint8_t status = 0, std::uint8_t format = 0) {
  return id + testing::Be32(static_cast<std::uint32_t>(data.size())) + static_cast<char>(status) + static_cast<char>(format) +
         data;
}
// The leading zero byte is the encoding mark for ISO-8859-1. It is made by count because the
// literal "\0" would convert to an empty string.
std::string Latin_Text(const std::string& text) { return std::string(1, '\0') + text; }

// Without a stated size the header carries the body's true length; passing one lets a test claim a
// tag longer than its file.
std::string V2_Tag(const std::string& body, std::uint8_t flags = 0, std::uint8_t version = 3,
                   std::size_t stated_size = std::string::npos) {
  const auto size = static_cast<std::uint32_t>(stated_size == std::string::npos ? body.size() : stated_size);
  std::string tag = "ID3";
  tag += static_cast<char>(version);
  tag += '\0';
  tag += static_cast<char>(flags);
  // The tag size is stored seven bits to a byte, high bits clear, unlike a frame's size. A body of
  // 400 bytes gives 00 00 03 10, since 3 * 128 + 16 = 400.
  for (int shift = 21; shift >= 0; shift -= 7) tag += static_cast<char>((size >> shift) & 0x7F);
  return tag + body;
}

class Mp3Test : public ReaderFixture {
 protected:
  std::string Text(const std::string& name, const std::string& bytes, std::string* title = nullptr) {
    Write(name, bytes);
    return Text_Of(name, title);
  }
  // Reads a file that is already there, which the mutagen test needs; Text writes the file first.
  static std::string Text_Of(const std::string& name, std::string* title = nullptr) {
    std::string text, meta;
    Make_MP3_Text(name, text, meta);
    if (title != nullptr) *title = meta;
    return text;
  }
};

TEST_F(Mp3Test, NameAndVersionOneTag) {
  std::string title;
  // The name is split before inner capitals, and without a tag it serves as the title too.
  EXPECT_EQ(Text("MyFavouriteSong.mp3", kAudio, &title), "MP3: My Favourite Song.mp3" + kPara);
  EXPECT_EQ(title, "My Favourite Song.mp3");
  // Genre 84 by name, trailing blanks dropped, the comment line; the title replaces the name.
  EXPECT_EQ(Text("A.MP3", kAudio + V1_Tag("Night Train  ", "Band", 84, "live"), &title),
            "MP3: A.MP3" + kPara + "Title: Night Train" + kPara + "Artist: Band" + kPara + "Album: Album" + kPara +
                "Year: 1999" + kPara + "Comment: live" + kPara + "Genre: Bebob" + kPara);
  EXPECT_EQ(title, "Night Train");
  // 255 names no genre; the ID3v1 tag wins over an ID3v2 tag in the same file.
  const std::string both = V2_Tag(Frame("TIT2", Latin_Text("Other"))) + kAudio + V1_Tag("First", "", 255);
  // The empty artist gives no line at all, and "Other" from the ID3v2 tag does not appear.
  EXPECT_EQ(Text("B.MP3", both), "MP3: B.MP3" + kPara + "Title: First" + kPara + "Album: Album" + kPara +
                                     "Year: 1999" + kPara);
  // A file of 128 bytes or less and a missing file give the name line only.
  EXPECT_EQ(Text("C.MP3", V1_Tag("Short", "", 1)), "MP3: C.MP3" + kPara);
  std::string text;
  Make_MP3_Text("NOFILE.MP3", text, title);
  EXPECT_EQ(text, "MP3: NOFILE.MP3" + kPara);
  // The named genres end at 114; a number beyond them gives an empty name, which leaves out the
  // Genre line.
  EXPECT_EQ(MP3_Genre_Name(0), "Blues");
  EXPECT_EQ(MP3_Genre_Name(79), "Hard Rock");
  EXPECT_EQ(MP3_Genre_Name(114), "Folklore");
  EXPECT_EQ(MP3_Genre_Name(115), "");
}

TEST_F(Mp3Test, VersionTwoTextFrames) {
  // UTF-16 with either byte order; a unit above 0xFF is left out.
  const std::string utf16_le = std::string("\x01\xFF\xFE", 3) + std::string("C\0a\0f\0\x01\x01\xE9\0", 10);
  // Lengths are passed because the zero bytes would otherwise end the literals early.
  const std::string utf16_be = std::string("\x01\xFE\xFF", 3) + std::string("\0B\0e\0e", 6);
  // "20041" checks that the year is cut to four characters, TXXX that a user frame adds no line,
  // and the 20 zero bytes that padding ends the list of frames.
  const std::string body = Frame("TIT2", utf16_le) + Frame("TPE1", utf16_be) + Frame("TALB", Latin_Text("LP")) +
                           Frame("TYER", Latin_Text("20041")) + Frame("TCON", Latin_Text("(17)Rock")) +
                           Frame("TXXX", Latin_Text("user")) + std::string(20, '\0');
  std::string title;
  EXPECT_EQ(Text("D.MP3", V2_Tag(body) + kAudio, &title),
            "MP3: D.MP3" + kPara + "Title: Caf\xE9" + kPara + "Artist: Bee" + kPara + "Album: LP" + kPara +
                "Year: 2004" + kPara + "Genre: (17)Rock" + kPara);
  EXPECT_EQ(title, "Caf\xE9");

  // The text frame rules, one tag per case.
  struct Case {
    std::string data;
    std::string text;
  } cases[] = {
      {Latin_Text(std::string("ab\0cd", 5)), std::string("ab\0", 3)},  // up to the control byte, kept
      {std::string("\x01\xFF\xFE", 3) + std::string("a\0\x05\0b\0", 6), ""},  // 1..30 clears
      {std::string("\x01\xFF\xFE", 3) + std::string("a\0\0\0b\0", 6), "a"},
      {std::string("\x01\x41\x42", 3) + std::string("a\0", 2), ""},  // no byte-order mark
      {std::string("\x03", 1) + "utf8", ""},
  };
  for (const Case& c : cases) {
    Write("T.MP3", V2_Tag(Frame("TIT2", c.data)));
    Tid3v2tag tag;
    // Results below 256 still leave a tag whose frames can be read.
    ASSERT_LT(Load_ID3v2_Tag("T.MP3", tag), 256);
    std::string text;
    // The call returns true even where the text comes out empty: it reports that the frame was
    // found, not that it held usable text.
    EXPECT_TRUE(Get_ID3v2_Text_Frame(tag, "TIT2", text));
    EXPECT_EQ(text, c.text) << c.data;
  }
  Tid3v2tag tag;
  Write("T.MP3", V2_Tag(Frame("TXXX", Latin_Text("x")) + Frame("WXXX", Latin_Text("x"))));
  ASSERT_EQ(Load_ID3v2_Tag("T.MP3", tag), 0);
  std::string text;
  // Both frames are in the tag but are refused by name. The exception for index 2 below shows
  // where the list ends.
  EXPECT_FALSE(Get_ID3v2_Text_Frame(tag, "TXXX", text));
  EXPECT_FALSE(Get_ID3v2_Text_Frame(tag, "WXXX", text));
  EXPECT_THROW(tag.frames.At(2), std::out_of_range);
}

TEST_F(Mp3Test, LoadResults) {
  const std::string title = Frame("TIT2", Latin_Text("Song"));
  // Unsynchronised: every 0x00 after 0xFF is removed before the frames are read.
  std::string unsynchronised = Frame("TIT2", Latin_Text("x\xFFy"));
  // The frame was built before the zero went in, so its own size counts the data without it, while
  // the tag's size counts the byte as stored.
  unsynchronised.insert(unsynchronised.find('\xFF') + 1, 1, '\0');
  // The extended header's size leaves out its own four bytes: 2 for flags and 4 for the padding
  // size make 6, and a CRC of 4 makes 10.
  const std::string extended = testing::Be32(6) + std::string("\0\0", 2) + testing::Be32(0) + title;
  const std::string extended_crc = testing::Be32(10) + std::string("\x80\0", 2) + testing::Be32(0) + testing::Be32(0x1234) + title;
  struct Case {
    const char* what;
    std::string bytes;
    std::uint16_t result;
    std::string title;
  } cases[] = {
      {"plain", V2_Tag(title), 0x0000, "Song"},
      {"unsynchronised", V2_Tag(unsynchronised, 0x80), 0x0010, "x\xFFy"},
      {"extended header", V2_Tag(extended, 0x40), 0x0010, "Song"},
      {"extended header with CRC", V2_Tag(extended_crc, 0x40), 0x0010, "Song"},
      {"unknown flag bits", V2_Tag(title, 0x0F), 0x0090, "Song"},
      {"frame flags", V2_Tag(Frame("TIT2", std::string("\0\0\0\x09", 4) + "\x07\x08" + Latin_Text("G"), 0xC0, 0xE0)),
       0x0000, "G"},
      {"no header", "ID2" + V2_Tag(title).substr(3), 0x1000, ""},
      {"size byte with the high bit", V2_Tag(title).replace(9, 1, "\x80"), 0x1000, ""},
      {"version 4", V2_Tag(title, 0, 4), 0x1100, ""},
      {"tag beyond the file", V2_Tag(title, 0, 3, 5000), 0x2000, ""},
      {"identifier", V2_Tag(Frame("Tit2", Latin_Text("a"))), 0x2100, ""},
      {"frame beyond the tag", V2_Tag(title.substr(0, 4) + testing::Be32(1000) + title.substr(8)), 0xFE00, ""},
      {"frame data shorter than its flags", V2_Tag(Frame("TIT2", "", 0, 0x80)), 0xFE00, ""},
  };
  // In this table the results 0x0000, 0x0010 and 0x0090 come with a title, and those from 0x1000
  // up with none. In the "frame flags" case, format 0xE0 puts six extra bytes before the text:
  // four of size, then 07 and 08; they must be skipped to reach "G".
  for (const Case& c : cases) {
    Write("L.MP3", c.bytes + kAudio.substr(0, 10));
    Tid3v2tag tag;
    EXPECT_EQ(Load_ID3v2_Tag("L.MP3", tag), c.result) << c.what;
    std::string text;
    // The return value is ignored on purpose of the check below: after a failed load the text
    // simply stays empty, as the table expects.
    Get_ID3v2_Text_Frame(tag, "TIT2", text);
    EXPECT_EQ(text, c.title) << c.what;
  }
  Tid3v2tag tag;
  EXPECT_EQ(Load_ID3v2_Tag("MISSING.MP3", tag), 0x0100);
  // L.MP3 still holds the last case; offset 100000 lies beyond its end, so no header is found
  // there.
  EXPECT_EQ(Load_ID3v2_Tag("L.MP3", tag, 100000), 0x1000);
  // A damaged tag leaves the name line.
  EXPECT_EQ(Text("E.MP3", V2_Tag(Frame("Tit2", Latin_Text("a"))) + kAudio), "MP3: E.MP3" + kPara);
}

TEST_F(Mp3Test, ThroughTheFrame) {
  ASSERT_EQ(Open(kAudio + V1_Tag("Song", "Band", 17), 60, 0, "LiveSet.mp3"), 0);
  EXPECT_EQ(Characters(), "MP3: Live Set.mp3" + kPara + "Title: Song" + kPara + "Artist: Band" + kPara +
                              "Album: Album" + kPara + "Year: 1999" + kPara + "Genre: Rock" + kPara);
  EXPECT_EQ(reader_.meta_title, "Song");
}

// Tags written by mutagen read as mutagen reads them.
TEST_F(Mp3Test, TagsWrittenByMutagen) {
  Write("v2.mp3", kAudio);
  Write("v1.mp3", kAudio);
  // v2.mp3 gets an ID3v2 tag only and v1.mp3 gets both kinds. Version 3 is asked for because the
  // loader refuses version 4, as LoadResults shows.
  const std::string script =
      "from mutagen.id3 import ID3, TIT2, TPE1, TALB, TYER, TCON\n"
      "t = ID3()\n"
      "t.add(TIT2(encoding=1, text='Sp\\u00e4t \\u0142ight'))\n"
      "t.add(TPE1(encoding=0, text='The Players'))\n"
      "t.add(TALB(encoding=0, text='Second Album'))\n"
      "t.add(TYER(encoding=0, text='1987'))\n"
      "t.add(TCON(encoding=0, text='Jazz'))\n"
      "t.save('v2.mp3', v2_version=3, v1=0)\n"
      "t.save('v1.mp3', v2_version=3, v1=2)\n";
  Write("tag.py", script);
  ASSERT_EQ(std::system("/usr/bin/python3 tag.py"), 0) << "python3-mutagen is needed (scripts/install-deps.sh)";
  // mutagen ends ISO-8859-1 texts with a zero byte, which stays in the text
  // (as a code that delivers nothing); UTF-16 stops at its zero unit.
  const std::string nul(1, '\0');
  // The letter U+0142 does not fit in one byte and is left out, giving "Sp\xE4t ight". The year
  // has no closing zero because it is cut after four characters.
  EXPECT_EQ(Text_Of("v2.mp3"), "MP3: v2.mp3" + kPara + "Title: Sp\xE4t ight" + kPara + "Artist: The Players" + nul +
                                  kPara + "Album: Second Album" + nul + kPara + "Year: 1987" + kPara +
                                  "Genre: Jazz" + nul + kPara);
  // With both tags the ID3v1 one is read: its genre is a number.
  const std::string v1 = Text_Of("v1.mp3");
  // No zero bytes stand before the marks here, unlike in v2.mp3, which shows that the text came
  // from the ID3v1 fields.
  EXPECT_NE(v1.find("Artist: The Players" + kPara + "Album: Second Album" + kPara + "Year: 1987" + kPara), std::string::npos) << v1;
  EXPECT_NE(v1.find("Genre: Jazz" + kPara), std::string::npos) << v1;
}

}  // namespace
}  // namespace brev::engine
