// Generated XML, MP3, dBASE/FoxPro and help-file corpora read by the engine against what Python's own
// libraries read from the same files, byte-built WordPerfect documents
// against the office suite's text export, and the office suite's Word, RTF
// and Excel documents against the outside converters (also as members of
// archives of every method): the word multisets of each document overlap by
// at least 98% (shared words over the larger multiset).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/frame/code_pages.h"
#include "engine/readers/formats/mp3_reader.h"
#include "engine/readers/formats/xml_reader.h"
#include "engine/readers/frame/format_detection.h"
#include "office_fixtures.h"
#include "reader_test_support.h"
#include "testsupport/outside_needs.h"
#include "wordperfect_maker.h"
#include "zip_maker.h"

namespace brev::engine {
namespace {

using testing::ReaderFixture;
using Words = std::map<std::string, int>;

Words Words_Of(const std::string& text) {
  Words words;
  std::string word;
  for (char c : text + " ") {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    } else if (!word.empty()) {
      ++words[word];
      word.clear();
    }
  }
  return words;
}

double Overlap(const Words& a, const Words& b) {
  int shared = 0, size_a = 0, size_b = 0;
  for (const auto& [w, n] : a) {
    size_a += n;
    if (auto it = b.find(w); it != b.end()) shared += std::min(n, it->second);
  }
  for (const auto& [w, n] : b) size_b += n;
  const int larger = std::max(size_a, size_b);
  return larger == 0 ? 1.0 : static_cast<double>(shared) / larger;
}

// The outline's text without its element and attribute labels.
std::string Outline_Text(const std::string& outline) {
  std::string out;
  std::stringstream lines(outline);
  std::string line;
  while (std::getline(lines, line, '\x0E')) {
    const std::size_t label = line.find(": ");
    out += (label == std::string::npos ? line : line.substr(label + 2)) + " ";
  }
  return out;
}

std::vector<std::string> Read_Lines(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

class ReadersCorpusTest : public ReaderFixture {};

TEST_F(ReadersCorpusTest, XmlRecordsAgainstElementTree) {
  Write("make.py",
        "import random, xml.etree.ElementTree as ET\n"
        "random.seed(30)\n"
        "words = ['harbour','ledger','quartz','meadow','signal','copper','vessel','orbit','lantern','granite',\n"
        "         'falcon','harvest','tunnel','cobalt','willow','summit','anchor','beacon','cipher','delta']\n"
        "def text(n): return ' '.join(random.choice(words) for _ in range(n))\n"
        "root = ET.Element('archive')\n"
        "for i in range(150):\n"
        "  r = ET.SubElement(root, 'record', id=str(i), kind=random.choice(words))\n"
        "  ET.SubElement(r, 'title').text = text(4)\n"
        "  b = ET.SubElement(r, 'body'); b.text = text(random.randint(5, 60))\n"
        "  if i % 3 == 0: ET.SubElement(b, 'note').text = text(6)\n"
        "ET.ElementTree(root).write('CORPUS.XML', encoding='utf-8', xml_declaration=True)\n"
        "with open('expected.txt', 'w') as out:\n"
        "  for r in ET.parse('CORPUS.XML').getroot():\n"
        "    out.write(' '.join([r.get('id'), r.get('kind')] + [t for t in r.itertext()]).replace('\\n', ' ') + '\\n')\n");
  ASSERT_EQ(std::system("/usr/bin/python3 make.py"), 0);
  const auto expected = Read_Lines("expected.txt");
  ReaderState r;
  r.format = 62;
  std::vector<std::int32_t> offsets;
  ASSERT_EQ(Open_Document_File(r, "CORPUS.XML"), 0);
  Seek_Document_Reader(r, 0, 0, 0);
  r.position = ReaderPosition{};
  Walk_XML_Document(r, true, "1", [&](std::int32_t at) { offsets.push_back(at); });
  Close_Document_Source(r);
  ASSERT_EQ(offsets.size(), expected.size());
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    reader_ = ReaderState();
    reader_.format = 62;
    reader_.ident_field = "1";
    ASSERT_EQ(Open_Document_Reader(reader_, "CORPUS.XML (" + std::to_string(offsets[i]) + ")"), 0);
    const std::string text = Outline_Text(Characters());
    Close_Document_Reader(reader_);
    EXPECT_GE(Overlap(Words_Of(text), Words_Of(expected[i])), 0.98) << i << ": " << text << " | " << expected[i];
  }
}

// Genres are drawn from numbers below 84: from there on the engine's table of
// genre names is its own, not the list mutagen knows.
TEST_F(ReadersCorpusTest, Mp3TagsAgainstMutagen) {
  Write("make.py",
        "import random\n"
        "from mutagen.id3 import ID3, TIT2, TPE1, TALB, TYER, TCON\n"
        "random.seed(27)\n"
        "words = ['river','stone','night','garden','silver','echo','north','paper','light','storm']\n"
        "def text(n): return ' '.join(random.choice(words) for _ in range(n))\n"
        "with open('expected.txt', 'w') as out:\n"
        "  for i in range(40):\n"
        "    name = 'SONG%02d.MP3' % i\n"
        "    open(name, 'wb').write(b'\\xff\\xfb' + bytes(400))\n"
        "    t = ID3()\n"
        "    enc = i % 2\n"
        "    t.add(TIT2(encoding=enc, text=text(3))); t.add(TPE1(encoding=enc, text=text(2)))\n"
        "    t.add(TALB(encoding=0, text=text(3))); t.add(TYER(encoding=0, text=str(1960 + i)))\n"
        "    t.add(TCON(encoding=0, text=random.choice(['Jazz', 'Folk', 'Hard Rock'])))\n"
        "    t.save(name, v2_version=3, v1=2 if i % 4 == 0 else 0)\n"
        "    back = ID3(name, translate=False)\n"
        "    fields = [str(back[k]) for k in ('TIT2', 'TPE1', 'TALB', 'TYER', 'TCON')]\n"
        "    out.write(name + ' ' + ' '.join(fields) + '\\n')\n");
  ASSERT_EQ(std::system("/usr/bin/python3 make.py"), 0);
  const auto expected = Read_Lines("expected.txt");
  ASSERT_EQ(expected.size(), 40u);
  for (const std::string& line : expected) {
    const std::string name = line.substr(0, line.find(' '));
    std::string text, title;
    Make_MP3_Text(name, text, title);
    std::string words;
    for (char c : text) words.push_back(c == '\x0E' ? ' ' : c);
    for (const char* label : {"MP3:", "Title:", "Artist:", "Album:", "Year:", "Genre:"}) {
      const std::size_t at = words.find(label);
      if (at != std::string::npos) words.erase(at, std::string(label).size());
    }
    EXPECT_GE(Overlap(Words_Of(words), Words_Of(line)), 0.98) << text << " | " << line;
  }
}

// Tables written by python3-dbf: every live record's memo, and the whole
// record, against the library's own read-back.
TEST_F(ReadersCorpusTest, DBaseTablesAgainstPythonDbf) {
  Write("make.py",
        "import dbf, random\n"
        "random.seed(26)\n"
        "words = ['ledger','harbour','quartz','meadow','signal','copper','vessel','orbit','lantern','granite']\n"
        "def text(n): return ' '.join(random.choice(words) for _ in range(n))\n"
        "with open('expected.txt', 'w') as out:\n"
        "  for kind, name in (('db3', 'STAFF3'), ('fp', 'STAFFFP')):\n"
        "    t = dbf.Table(name + '.DBF', 'name C(20); city C(15); notes M', dbf_type=kind)\n"
        "    t.open(dbf.READ_WRITE)\n"
        "    for i in range(60):\n"
        "      t.append((text(2), text(1), text(random.randint(1, 300))))\n"
        "    for i, rec in enumerate(t):\n"
        "      if i % 7 == 3: dbf.delete(rec)\n"
        "    t.close()\n"
        "    t.open(dbf.READ_ONLY)\n"
        "    for i, rec in enumerate(t):\n"
        "      if dbf.is_deleted(rec): continue\n"
        "      fields = (rec.notes.strip(), rec.name.strip(), rec.city.strip())\n"
        "      out.write('%s.DBF %06d|%s|%s %s\\n' % ((name, i + 1) + fields))\n"
        "    t.close()\n");
  ASSERT_EQ(std::system("/usr/bin/python3 make.py"), 0);
  const auto expected = Read_Lines("expected.txt");
  ASSERT_EQ(expected.size(), 2u * 51u);
  for (const std::string& line : expected) {
    const std::size_t bar = line.find('|'), second = line.find('|', bar + 1);
    const std::string record = line.substr(0, bar), memo = line.substr(bar + 1, second - bar - 1);
    const std::string fields = line.substr(second + 1);
    for (const bool whole : {false, true}) {
      reader_ = ReaderState();
      reader_.format = 23;
      reader_.flags = whole ? rule_flag::kFullRec : 0;
      ASSERT_EQ(Open_Document_Reader(reader_, whole ? record : record + " NOTES"), 0) << record;
      std::string text = Characters();
      Close_Document_Reader(reader_);
      if (whole) {
        for (const char* label : {"NAME:", "CITY:", "NOTES:"}) text.erase(text.find(label), std::string(label).size());
      }
      EXPECT_GE(Overlap(Words_Of(text), Words_Of(whole ? fields + " " + memo : memo)), 0.98) << record << ": " << text;
    }
  }
}

// Generated pages compiled into help files by chmcmd: each page read by the
// engine against the text Python's html.parser finds in its source.
TEST_F(ReadersCorpusTest, HelpPagesAgainstHtmlParser) {
  Write("make.py",
        "import os, random, subprocess\n"
        "from html.parser import HTMLParser\n"
        "random.seed(145)\n"
        "words = ['compass','lattice','harbour','quarry','ember','glacier','meadow','pylon','saffron','tundra']\n"
        "def text(n): return ' '.join(random.choice(words) for _ in range(n))\n"
        "class Text(HTMLParser):\n"
        "  def __init__(self): super().__init__(); self.parts = []\n"
        "  def handle_data(self, d): self.parts.append(d)\n"
        "with open('expected.txt', 'w') as out:\n"
        "  for h in range(3):\n"
        "    folder = 'H%d' % h\n"
        "    files = []\n"
        "    for p in range(12):\n"
        "      sub = random.choice(['html', 'html/deep', 'topics'])\n"
        "      os.makedirs(os.path.join(folder, sub), exist_ok=True)\n"
        "      name = '%s/p%02d.%s' % (sub, p, random.choice(['htm', 'html', 'HTM']))\n"
        "      body = ''.join('<p>%s <a href=\"p%02d.htm\">%s</a> <b>%s</b></p>\\n' % (text(random.randint(3, 40)),\n"
        "                     random.randint(0, 11), text(2), text(3)) for _ in range(random.randint(1, 6)))\n"
        "      page = '<html><head><title>%s</title></head><body>%s</body></html>' % (text(3), body)\n"
        "      open(os.path.join(folder, name), 'w').write(page)\n"
        "      files.append(name)\n"
        "      t = Text(); t.feed(page)\n"
        "      out.write('%s/HELP.CHM (%s)|%s\\n' % (folder, name, ' '.join(t.parts).replace('\\n', ' ')))\n"
        "    open(os.path.join(folder, 'p.hhp'), 'w').write('[OPTIONS]\\nCompiled file=HELP.CHM\\n\\n[FILES]\\n' +\n"
        "                                                   '\\n'.join(files) + '\\n')\n"
        "    subprocess.run(['chmcmd', 'p.hhp'], cwd=folder, check=True, capture_output=True)\n");
  ASSERT_EQ(std::system("/usr/bin/python3 make.py"), 0);
  const auto expected = Read_Lines("expected.txt");
  ASSERT_EQ(expected.size(), 36u);
  for (const std::string& line : expected) {
    const std::size_t bar = line.find('|');
    const std::string name = line.substr(0, bar);
    reader_ = ReaderState();
    reader_.format = 49;
    ASSERT_EQ(Open_Document_Reader(reader_, name), 0) << name;
    const std::string text = Characters();
    Close_Document_Reader(reader_);
    EXPECT_GE(Overlap(Words_Of(text), Words_Of(line.substr(bar + 1))), 0.98) << name << ": " << text;
  }
}

// WordPerfect 5 and 6 documents built byte by byte, converted to text by
// the office suite (in a profile of its own), against the engine's reading.
TEST_F(ReadersCorpusTest, WordPerfectAgainstOfficeSuite) {
  const char* words[] = {"harbour", "ledger", "quartz", "meadow", "signal", "copper", "vessel", "orbit",
                         "lantern", "granite", "falcon", "harvest", "tunnel", "cobalt", "willow", "summit"};
  std::mt19937 random(131);
  std::vector<std::string> names;
  for (int i = 0; i < 16; ++i) {
    const bool six = i % 2 == 1;
    // Paragraphs of words: WordPerfect 6 writes its blanks as 0x80 and ends
    // a paragraph with 0xCC, WordPerfect 5 with 0x0A.
    std::string body;
    for (int paragraph = 0, count = 1 + static_cast<int>(random() % 5); paragraph < count; ++paragraph) {
      for (int w = 0, length = 3 + static_cast<int>(random() % 40); w < length; ++w)
        body += std::string(w == 0 ? "" : six ? "\x80" : " ") + words[random() % std::size(words)];
      body += six ? "\xCC" : "\x0A";
    }
    const std::string name = "WP" + std::to_string(i) + (six ? ".WPD" : ".WP");
    Write(name, six ? testing::Wp6Maker().Document(body) : testing::Wp5_Document(body));
    names.push_back(name);
  }
  std::string command = "soffice --headless --norestore --nologo -env:UserInstallation=file://" +
                        std::filesystem::current_path().string() +
                        "/profile --convert-to txt:Text --outdir converted";
  for (const std::string& name : names) command += " ./" + name;
  ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0);
  for (const std::string& name : names) {
    std::ifstream in("converted/" + name.substr(0, name.find('.')) + ".txt", std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(expected.empty()) << name;
    reader_ = ReaderState();
    reader_.format = 6;
    ASSERT_EQ(Open_Document_Reader(reader_, name), 0) << name;
    const std::string text = Characters();
    Close_Document_Reader(reader_);
    EXPECT_GE(Overlap(Words_Of(text), Words_Of(expected)), 0.98) << name << ": " << text << " | " << expected;
  }
}

// What a shell command writes to its standard output.
std::string Output_Of(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    pclose(pipe);
  }
  return out;
}

struct Office_Fixture {
  const char* name;
  std::uint8_t format;
  const char* converter;  // the outside converter's command, the file name after it
};
const Office_Fixture kOfficeFixtures[] = {
    {"MEMO.DOC", 25, "antiword"}, {"MEMO.RTF", 20, "unrtf --text"}, {"LEDGER.XLS", 52, "xls2csv"}};

// The workbook's lines as the converter writes them: the engine also heads
// the workbook with sheet names and writes the page setup's header and
// footer texts (which begin with '&'), and renders no numbers, so those
// lines and digit-only words are left out on both sides.
std::string Workbook_Texts(const std::string& engine_text) {
  std::string out;
  std::stringstream lines(engine_text);
  for (std::string line; std::getline(lines, line, '\x0E');) {
    const std::string trimmed = line.substr(0, line.find_last_not_of(' ') + 1);
    if (!trimmed.empty() && trimmed[0] != '&' && trimmed != "Folders" && trimmed != "Districts") out += trimmed + "\n";
  }
  return out;
}

Words Without_Numbers(Words words) {
  std::erase_if(words, [](const auto& word) {
    return std::all_of(word.first.begin(), word.first.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  });
  return words;
}

// The office suite's documents (tests/fixtures, made by
// make_office_fixtures.sh), detected and read by the engine, against the
// outside converters' text of the same files. Named rules take out what only
// one side writes: the RTF converter's "###" comment lines, and the
// workbook's lines above.
TEST_F(ReadersCorpusTest, OfficeDocumentsAgainstTheOutsideConverters) {
  for (const Office_Fixture& f : kOfficeFixtures)
    BREV_SKIP_UNLESS_INSTALLED(std::string(f.converter).substr(0, std::string(f.converter).find(' ')));
  for (const Office_Fixture& f : kOfficeFixtures) {
    SCOPED_TRACE(f.name);
    const std::string name = f.name;
    Write(name, testing::Office_Fixture_Bytes(name));
    EXPECT_EQ(Detect_File_Format(name, name.substr(name.find('.') + 1)), f.format);
    const std::string engine_text = Read(testing::Office_Fixture_Bytes(name), f.format);
    std::string theirs;
    std::stringstream lines(Output_Of(std::string(f.converter) + " " + name + " 2>/dev/null"));
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("###", 0) != 0) theirs += line + "\n";
    const bool workbook = f.format == 52;
    const Words engine = workbook ? Without_Numbers(Words_Of(Workbook_Texts(engine_text))) : Words_Of(engine_text);
    const Words reference = workbook ? Without_Numbers(Words_Of(theirs)) : Words_Of(theirs);
    ASSERT_GT(reference.size(), 20u) << theirs;
    EXPECT_GE(Overlap(engine, reference), 0.98) << theirs << "\n---\n" << engine_text;
  }
}

// The same documents as members of archives, packed with every method the
// engine decodes and by the system's own zip: each member extracts byte-equal
// to what the system's unzip gives, and reads to the very text of the file.
TEST_F(ReadersCorpusTest, OfficeDocumentsAsArchiveMembers) {
  BREV_SKIP_UNLESS_INSTALLED("zip");
  BREV_SKIP_UNLESS_INSTALLED("unzip");
  std::vector<testing::Member> members;
  for (const Office_Fixture& f : kOfficeFixtures) {
    Write(f.name, testing::Office_Fixture_Bytes(f.name));
    for (const unsigned method : {0u, 1u, 6u, 8u})
      members.push_back({"m" + std::to_string(method) + "/" + f.name, testing::Office_Fixture_Bytes(f.name), method, method == 6 ? 6u : 0u});
  }
  Write("PACK.ZIP", testing::Make_Zip(members));
  std::vector<std::pair<std::string, std::string>> archives;  // archive, member path
  for (const testing::Member& m : members) archives.emplace_back("PACK.ZIP", m.name);
  std::string command = "zip -q SYS.ZIP";
  for (const Office_Fixture& f : kOfficeFixtures) {
    command += std::string(" ") + f.name;
    archives.emplace_back("SYS.ZIP", f.name);
  }
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const auto& [archive, path] : archives) {
    SCOPED_TRACE(archive + " " + path);
    const std::string file = path.substr(path.find('/') + 1);
    const Office_Fixture& f = *std::find_if(std::begin(kOfficeFixtures), std::end(kOfficeFixtures),
                                            [&](const Office_Fixture& o) { return file == o.name; });
    EXPECT_TRUE(Output_Of("unzip -p " + archive + " " + path) == testing::Office_Fixture_Bytes(file));
    const std::string plain = Read(testing::Office_Fixture_Bytes(file), f.format);
    std::string member = path;
    std::replace(member.begin(), member.end(), '/', '\\');
    reader_ = ReaderState();
    reader_.format = f.format;
    ASSERT_EQ(Open_Document_Reader(reader_, archive + " (" + Upper_Case_String(member) + ")"), 0);
    EXPECT_TRUE(Characters() == plain);
    Close_Document_Reader(reader_);
  }
}

// A presentation the office suite writes at test time (its presentations
// carry a preview too large to commit) from three slides of known text,
// read by the engine against that text. The suite writes its master slide's
// prompts ("Click to edit ...") into the file; the engine reads them too, so
// those lines are left out of the engine's side.
TEST_F(ReadersCorpusTest, PresentationAgainstItsSlides) {
  BREV_SKIP_UNLESS_INSTALLED("soffice");
  if (!std::filesystem::exists("/usr/lib/libreoffice/program/libsdlo.so"))
    BREV_SKIP_MISSING("the office suite's presentation module is not installed");
  const std::vector<std::vector<std::string>> slides = {
      {"Registry review", "Annual folder survey", "Permit archive moved to the northern district"},
      {"Council requests", "Harbour bridge contract signed", "Library budget revised twice"},
      {"Next steps", "Quarterly inspection notice", "Tenant register answered in June"}};
  std::string pages, expected;
  for (std::size_t i = 0; i < slides.size(); ++i) {
    pages += "<draw:page draw:name=\"p" + std::to_string(i) + "\">";
    for (std::size_t k = 0; k < slides[i].size(); ++k) {
      pages += "<draw:frame svg:x=\"2cm\" svg:y=\"" + std::to_string(1 + 4 * k) +
               "cm\" svg:width=\"20cm\" svg:height=\"3cm\"><draw:text-box><text:p>" + slides[i][k] +
               "</text:p></draw:text-box></draw:frame>";
      expected += slides[i][k] + "\n";
    }
    pages += "</draw:page>";
  }
  Write("SLIDES.fodp",
        "<?xml version=\"1.0\"?><office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.2\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.presentation\"><office:body><office:presentation>" +
            pages + "</office:presentation></office:body></office:document>");
  const std::string command = "soffice --headless --norestore --nologo -env:UserInstallation=file://" +
                              std::filesystem::current_path().string() +
                              "/profile --convert-to 'ppt:MS PowerPoint 97' SLIDES.fodp >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in("SLIDES.ppt", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  Write("SLIDES.PPT", bytes);
  EXPECT_EQ(Detect_File_Format("SLIDES.PPT", "PPT"), 47);
  const std::string engine_text = Read(bytes, 47);
  std::string slide_text;
  std::stringstream lines(engine_text);
  for (std::string line; std::getline(lines, line, '\x0E');)
    if (line.find("Click to ") == std::string::npos && line.find("Outline Level") == std::string::npos)
      slide_text += line + "\n";
  EXPECT_GE(Overlap(Words_Of(slide_text), Words_Of(expected)), 0.98) << engine_text;
}

}  // namespace
}  // namespace brev::engine
