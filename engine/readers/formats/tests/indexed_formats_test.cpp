// The readers of this folder through the real lower layers: CREATE lists
// and indexes the documents, the browse exports open and read them.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>

#include "chm_maker.h"
#include "dbase_maker.h"
#include "dwg_maker.h"
#include "legacy_maker.h"
#include "word_maker.h"
#include "wordperfect_maker.h"
#include "engine/api/browse_exports.h"
#include "engine/frame/database_open.h"
#include "engine/query/find/find.h"
#include "engine/readers/frame/document_slots.h"
#include "indexing_test_support.h"

namespace brev::engine {
namespace {

using namespace std::string_literals;

// Drives the readers end to end: a test writes IDX/TARQ.CFG and its documents, runs CREATE, and
// requires an empty message area before it goes on. Most tests then open the index for reading,
// compare names and postings, close those files and open the same index again through the worker,
// to read display lines with Lines_Of. The two tests about found documents skip the look into the
// index: they reset Config(), open the worker and follow a query to its first marked line with
// First_Hit. The helpers share buffer_ for error text, and treat a handle below 2 as a failed
// open.
class IndexedFormatsTest : public testing::IndexingFixture {
 protected:
  void SetUp() override {
    IndexingFixture::SetUp();
    Init_Document_Slots();
  }
  void TearDown() override {
    // A failed ASSERT leaves the test body at once, but TearDown still runs, so documents may
    // still be open here. They are closed while the database worker is still up. The loop starts
    // at 2, the lowest handle the helpers accept, and includes kDocumentSlots itself.
    for (int slot = 2; slot <= kDocumentSlots; ++slot)
      if (Is_Document_Slot_Open(slot)) Close_Document(slot, buffer_);
    // The order undoes SetUp from the inside out: documents, then the worker, then the base
    // context, and the base fixture's own teardown last.
    Close_Database_Worker();
    Free_Base_Document_Context();
    IndexingFixture::TearDown();
  }

  // Every display line of a document opened by its name.
  std::vector<std::string> Lines_Of(const std::string& name) {
    std::int32_t lines = 0;
    std::int16_t format = 0;
    char opened[256] = {};
    const std::int16_t handle = Open_Unfound_Document(name.c_str(), &lines, &format, opened, buffer_);
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function returning
    // void. The code below therefore has to cope with a failed open itself.
    EXPECT_GE(handle, 2) << name << ": " << buffer_;
    std::vector<std::string> out;
    // Display lines count from 1 to `lines` inclusive. The handle test in the condition makes a
    // failed open return an empty list, without a call on a bad handle.
    for (std::int32_t n = 1; handle >= 2 && n <= lines; ++n) {
      char text[256];
      Get_Document_Line(handle, n, text, buffer_);
      out.emplace_back(text);
    }
    if (handle >= 2) Close_Document(handle, buffer_);
    return out;
  }

  // The document numbers are dropped, so tests need not know the order in which CREATE listed the
  // files. Two documents of the same name would count as one here.
  std::set<std::string> Names() {
    std::set<std::string> names;
    for (const auto& [number, name] : Catalogue()) names.insert(name);
    return names;
  }

  // The document of each posting of `word`.
  std::vector<std::string> Documents_With(const std::string& word) {
    // The catalogue is read once and serves all postings. A posting whose document is not listed
    // makes at() throw, which fails the test. The result has one entry per posting, not per
    // document, so comparing it with a one-element vector also requires that the word was indexed
    // exactly once.
    const auto catalogue = Catalogue();
    std::vector<std::string> documents;
    for (const auto& posting : Postings(word))
      documents.push_back(catalogue.at(static_cast<std::int32_t>(posting.document)));
    return documents;
  }

  // The first found document of a find (the name it opened at) and its
  // first hit line.
  struct Found_Hit {
    std::string document;
    std::string line;
  };
  // Runs the query, opens document 1 of its result and fetches the first line holding a hit. The
  // name comes from what the open call reports, so a test can check that the right document was
  // found.
  Found_Hit First_Hit(const std::string& query) {
    Begin_Export_Call();
    Perform_Find_Query(query);
    EXPECT_EQ(Message_Area_Text(), "") << query;
    std::int32_t lines = 0;
    std::int16_t format = 0;
    char opened[256] = {};
    const std::int16_t handle = Open_Document(1, 0, &lines, &format, opened, buffer_);
    EXPECT_GE(handle, 2) << query << ": " << buffer_;
    // An empty result makes the caller's comparisons of name and line fail as well, so a failed
    // open cannot pass as a hit.
    if (handle < 2) return {};
    Found_Hit hit{opened, {}};
    if (const std::int32_t line = Get_Line_With_Hit_After(handle, 0, buffer_); line > 0) {
      char text[256] = {};
      Get_Document_Line(handle, line, text, buffer_);
      hit.line = text;
    }
    Close_Document(handle, buffer_);
    return hit;
  }

  // The text must lie within a single display line and match in case; a phrase broken over two
  // lines is not found.
  static bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  char buffer_[256] = {};
};

// One XML file gives a document per entry element, while the MP3 file gives a single document made
// from its tag and its name.
TEST_F(IndexedFormatsTest, XmlRecordsAndMp3Files) {
  Write("IDX/TARQ.CFG",
        "VERSION 6\r\nFORMATS ASCII XML MP3\r\nUNDER D:\\\r\nXML DOCS\\*.XML IDENT 1 TITLE\r\nMP3 DOCS\\*.MP3\r\n");
  const std::string xml =
      "<?xml version=\"1.0\"?>\n<catalogue>\n <entry id=\"1\"><title>Harbour Report</title><body>tides and ships"
      "</body></entry>\n <entry id=\"2\"><title>Mountain Survey</title><body>glaciers retreat</body></entry>\n"
      "</catalogue>\n";
  Write("DOCS/CAT.XML", xml);
  std::string tag = "TAG";
  for (const auto& [text, length] : {std::pair<std::string, std::size_t>{"Evening Raga", 30}, {"Sitar Trio", 30},
                                     {"", 30}, {"1971", 4}, {"", 30}}) {
    // Each field is filled with zero bytes to its fixed width. With "TAG" and the genre byte this
    // makes 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes, the size of an ID3v1 tag, which has to be
    // the last thing in the file.
    std::string field = text;
    field.resize(length, '\0');
    tag += field;
  }
  tag.push_back('\x54');  // genre 84
  Write("DOCS/RagaNight.mp3", std::string(300, '\x55') + tag);

  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  OpenForReading();
  // A record is named by the byte offset of its start tag. Here 34 bytes and a blank come before
  // the first entry, so its name ends in "(35)"; the second entry starts 81 bytes later and ends
  // in "(116)". Computing the offsets keeps the names right when the text is edited.
  const std::size_t first = xml.find("<entry");
  const std::size_t second = xml.find("<entry", first + 1);
  const std::set<std::string> names = Names();
  const std::string record1 = "D:\\DOCS\\CAT.XML (" + std::to_string(first) + ")";
  const std::string record2 = "D:\\DOCS\\CAT.XML (" + std::to_string(second) + ")";
  EXPECT_TRUE(names.count(record1)) << *names.begin();
  EXPECT_TRUE(names.count(record2));
  EXPECT_TRUE(names.count("D:\\DOCS\\RAGANIGHT.MP3"));
  // The word stands only in the second entry, so this shows that the entries are indexed apart and
  // not as one file.
  EXPECT_EQ(Documents_With("GLACIERS"), std::vector<std::string>{record2});
  EXPECT_EQ(Documents_With("SITAR"), std::vector<std::string>{"D:\\DOCS\\RAGANIGHT.MP3"});
  EXPECT_EQ(Postings("BEBOB").size(), 1u);
  Close_Database_Files();

  Open_Database_Worker("D:\\IDX", false);
  ASSERT_EQ(Message_Area_Text(), "");
  const auto lines = Lines_Of(record1);
  EXPECT_TRUE(Contains(lines, "title: Harbour Report")) << lines.size();
  EXPECT_TRUE(Contains(lines, "body: tides and ships"));
  // An empty list would pass this too; it tells something only together with the two checks above.
  EXPECT_FALSE(Contains(lines, "glaciers"));
  // The catalogue holds the name in capitals, yet the document opens by its mixed-case spelling.
  // The heading line then shows the name with a blank before the inner capital.
  const auto song = Lines_Of("D:\\DOCS\\RagaNight.mp3");
  EXPECT_TRUE(Contains(song, "MP3: Raga Night.mp3")) << ::testing::PrintToString(song);
  EXPECT_TRUE(Contains(song, "Genre: Bebob"));
}

TEST_F(IndexedFormatsTest, DBaseMemosAndWholeRecords) {
  // STAFF.DBF by its rule: one document per memo, titled by NAME; CITY.DBF
  // under Automatic: one document per record.
  Write("IDX/TARQ.CFG",
        "VERSION 6\r\nFORMATS ASCII DBASEIII\r\nUNDER D:\\\r\nDBASEIII DOCS\\STAFF.DBF IDENT NAME\r\n"
        "AUTO DOCS\\*.*\r\n");
  // The type byte 0x83 marks a dBASE III table with a memo file, 0x03 one without. Memo() supplies
  // the value for the memo field, so the memos are added along with the records, before Table()
  // and Memo_File() are taken.
  testing::DBaseMaker staff(0x83, {{"NAME", 'C', 10}, {"NOTES", 'M', 10}});
  staff.Record({"Ada", staff.Memo("harbour pilots\r\nand tides")});
  // '*' is the dBASE mark of a deleted record. Its memo is still written to the memo file, so the
  // check on DELETED below shows that the record's mark is obeyed.
  staff.Record({"Ben", staff.Memo("deleted words")}, '*');
  staff.Record({"Cy", ""});
  Write("DOCS/STAFF.DBF", staff.Table());
  Write("DOCS/STAFF.DBT", staff.Memo_File());
  testing::DBaseMaker city(0x03, {{"CITY", 'C', 10}, {"RIVER", 'C', 10}});
  city.Record({"Lyon", "Rhone"});
  city.Record({"Cairo", "Nile"});
  Write("DOCS/CITY.DBF", city.Table());

  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  OpenForReading();
  // A memo's name is made of the path, the six-digit record number, the memo field and the IDENT
  // value in capitals. Under AUTO there is no IDENT value, and the name ends in the blank after
  // the number.
  const std::string memo = "D:\\DOCS\\STAFF.DBF 000001 NOTES ADA";
  const std::string record = "D:\\DOCS\\CITY.DBF 000002 ";
  // Comparing the whole set also shows what is absent: nothing for the deleted record or the empty
  // memo, and no second listing of STAFF.DBF or its memo file through the AUTO rule, whose pattern
  // matches both.
  EXPECT_EQ(Names(), (std::set<std::string>{memo, "D:\\DOCS\\CITY.DBF 000001 ", record}));
  EXPECT_EQ(Documents_With("PILOTS"), std::vector<std::string>{memo});
  EXPECT_EQ(Documents_With("NILE"), std::vector<std::string>{record});
  EXPECT_TRUE(Postings("DELETED").empty());
  Close_Database_Files();

  Open_Database_Worker("D:\\IDX", false);
  ASSERT_EQ(Message_Area_Text(), "");
  const auto memo_lines = Lines_Of(memo);
  EXPECT_TRUE(Contains(memo_lines, "harbour pilots")) << ::testing::PrintToString(memo_lines);
  EXPECT_TRUE(Contains(memo_lines, "and tides"));
  const auto record_lines = Lines_Of(record);
  EXPECT_TRUE(Contains(record_lines, "RIVER:       Nile")) << ::testing::PrintToString(record_lines);
}

TEST_F(IndexedFormatsTest, HelpFilePages) {
  Write("IDX/TARQ.CFG", "VERSION 6\r\nFORMATS ASCII HTML CHM\r\nUNDER D:\\\r\nAUTO DOCS\\*.*\r\n");
  // The help file is built outside DOCS, so the AUTO rule meets only the finished copy and not the
  // source pages.
  ASSERT_TRUE(testing::Compile_Help_File((root_ / "HELPSRC").string()));
  const auto guide = root_ / "DOCS" / "GUIDE.CHM";
  std::filesystem::copy_file(root_ / "HELPSRC" / "X.CHM", guide);
  // Old enough to be indexed at once.
  std::filesystem::last_write_time(guide, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(10));

  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  OpenForReading();
  const std::set<std::string> names = Names();
  const std::string page_a = "D:\\DOCS\\GUIDE.CHM (html/a.htm)";
  EXPECT_TRUE(names.count(page_a)) << ::testing::PrintToString(names);
  // Page names keep the case they have inside the help file, unlike the path before them. The help
  // file itself is not listed, only its pages.
  EXPECT_TRUE(names.count("D:\\DOCS\\GUIDE.CHM (html/b.HTML)"));
  EXPECT_TRUE(names.count("D:\\DOCS\\GUIDE.CHM (html/c.html)"));
  EXPECT_FALSE(names.count("D:\\DOCS\\GUIDE.CHM"));
  EXPECT_EQ(Documents_With("HARBOUR"), std::vector<std::string>{page_a});
  EXPECT_TRUE(Postings("HIDDEN").empty());
  Close_Database_Files();

  Open_Database_Worker("D:\\IDX", false);
  ASSERT_EQ(Message_Area_Text(), "");
  const auto lines = Lines_Of("D:\\DOCS\\GUIDE.CHM (html/c.html)");
  EXPECT_TRUE(Contains(lines, "Gamma lower case")) << ::testing::PrintToString(lines);
}

TEST_F(IndexedFormatsTest, DrawingTexts) {
  Write("IDX/TARQ.CFG", "VERSION 6\r\nFORMATS ASCII AUTOCAD\r\nUNDER D:\\\r\nAUTOCAD DOCS\\*.DWG\r\n");
  testing::DwgMaker drawing("AC1014");
  auto title = testing::Dwg_Entity(false, 1);
  drawing.Object(testing::Dwg_Text_Fields(title, false, "Boiler room").Bytes());
  auto note = testing::Dwg_Entity(false, 44);
  // The fields of a drawing object are told apart only by their order, so the number of values
  // written before the text matters: one more or fewer would shift all that follows.
  for (int i = 0; i < 11; ++i) note.BD(0);
  // "\H2;" is a format code and must vanish, and "\P" is a paragraph break. Were the break not
  // understood, the second word would be indexed as PINSPECTION and the search for INSPECTION
  // would find nothing.
  drawing.Object(note.BS(1).BS(1).BD(0).BD(0).T("\\H2;Valve\\Pinspection").Bytes());
  Write("DOCS/BOILER.DWG", drawing.File());

  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  OpenForReading();
  EXPECT_EQ(Documents_With("INSPECTION"), std::vector<std::string>{"D:\\DOCS\\BOILER.DWG"});
  EXPECT_EQ(Documents_With("VALVE"), std::vector<std::string>{"D:\\DOCS\\BOILER.DWG"});
  Close_Database_Files();

  Open_Database_Worker("D:\\IDX", false);
  ASSERT_EQ(Message_Area_Text(), "");
  const auto lines = Lines_Of("D:\\DOCS\\BOILER.DWG");
  EXPECT_TRUE(Contains(lines, "Boiler room")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(Contains(lines, "inspection"));
}

TEST_F(IndexedFormatsTest, WordPerfectDocuments) {
  // The pattern *.WP* takes in both FIVE.WP and SIX.WPD, so one rule covers both generations of
  // the format.
  Write("IDX/TARQ.CFG", "VERSION 6\r\nFORMATS ASCII WORDPERFECT\r\nUNDER D:\\\r\nWORDPERFECT DOCS\\*.WP*\r\n");
  Write("DOCS/FIVE.WP", testing::Wp5_Document("Quarterly ledger" + testing::Wp5_Note("footnote remark") + " closed"));
  testing::Wp6Maker six;
  // The packet is made first because its number goes into the code that calls the note up from the
  // text. The reader shows a note in brackets at the place of that code, and 0x80 as a blank.
  const std::uint16_t note = six.Text_Packet("endnote\x80gazette");
  Write("DOCS/SIX.WPD", six.Document("Annual\x80summit" + testing::Wp6Maker::Carrying_Code(0xD6, 1, note)));

  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  OpenForReading();
  EXPECT_EQ(Documents_With("REMARK"), std::vector<std::string>{"D:\\DOCS\\FIVE.WP"});
  EXPECT_EQ(Documents_With("GAZETTE"), std::vector<std::string>{"D:\\DOCS\\SIX.WPD"});
  Close_Database_Files();

  Open_Database_Worker("D:\\IDX", false);
  ASSERT_EQ(Message_Area_Text(), "");
  const auto five = Lines_Of("D:\\DOCS\\FIVE.WP");
  EXPECT_TRUE(Contains(five, "Quarterly ledger[footnote remark] closed")) << ::testing::PrintToString(five);
  const auto six_lines = Lines_Of("D:\\DOCS\\SIX.WPD");
  EXPECT_TRUE(Contains(six_lines, "Annual summit[endnote gazette]")) << ::testing::PrintToString(six_lines);
}

// An index made with SUMMARYINDEXING has its documents' properties read
// before their text. A found document opened where nothing of the index's
// TARQ.CFG was read before (as in the search program) is read the same way:
// its hit is marked on the word found, past the property lines.
TEST_F(IndexedFormatsTest, AFoundDocumentShowsItsHitOnTheWordFoundPastItsProperties) {
  Write("IDX/TARQ.CFG", "VERSION 6\r\nSUMMARYINDEXING\r\nFORMATS ASCII WINWORD WORDPERFECT HTMLRAW\r\nUNDER D:\\\r\n"
                        "WINWORD DOCS\\*.DOC\r\nWORDPERFECT DOCS\\*.WPD\r\nHTMLRAW DOCS\\*.HTM\r\n");
  const std::string word_text = "Tenders\x0Dquayside repairs\x0D";
  const testing::WordStreams word =
      testing::Make_Word(0xA5EC, {{word_text, false}}, static_cast<std::uint32_t>(word_text.size()), 418, 2, false);
  Write("DOCS/QUAY.DOC",
        testing::Compound(word, "0Table",
                          {testing::Compound_Node::Stream(
                              "\x05SummaryInformation",
                              testing::Property_Set({{2, "Harbour plans"}, {4, "Ada Lovelace"}, {5, "berth crane"}}))}));
  testing::Wp6Maker six;
  six.Summary({{5, "", "Ada Lovelace"}, {17, "", "Dock plans"}, {26, "", "mooring buoy"}});
  Write("DOCS/DOCK.WPD", six.Document("Tenders\xCCslipway\x80repairs"));
  Write("DOCS/PIER.HTM", "<html><head><meta name=\"keywords\" content=\"landing stage\"><title>Pier plans</title>"
                         "</head><body><p>Tenders</p><p>pontoon repairs</p></body></html>");
  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  // CREATE has left its settings in Config(). Without this reset the open below could pass by
  // using them, and the test would not show that a fresh program reads the documents in the same
  // way.
  Config() = IndexConfig();
  Open_Database_Worker("D:\\IDX", false);
  ASSERT_EQ(Message_Area_Text(), "");

  // QUAY.DOC and DOCK.WPD are each searched for a word of the text and for one of the properties:
  // "quayside" and "crane", "slipway" and "buoy". A paragraph count that leaves out the property
  // lines would put the mark on another line.
  const struct {
    const char* query;
    const char* document;
    const char* marked;
  } cases[] = {
      {"quayside", "D:\\DOCS\\QUAY.DOC", "quayside"}, {"crane", "D:\\DOCS\\QUAY.DOC", "crane"},
      {"slipway", "D:\\DOCS\\DOCK.WPD", "slipway"},   {"buoy", "D:\\DOCS\\DOCK.WPD", "buoy"},
      {"pontoon", "D:\\DOCS\\PIER.HTM", "pontoon"},
  };
  for (const auto& c : cases) {
    const Found_Hit hit = First_Hit(c.query);
    EXPECT_EQ(hit.document, c.document) << c.query;
    // A found word has the byte 0x06 right before it. The mark is joined on as a string of its own
    // because a hex escape takes in all hex digits that follow: in a single literal, the c of
    // "crane" would become part of the escape.
    EXPECT_NE(hit.line.find(std::string("\x06") + c.marked), std::string::npos)
        << c.query << ": " << ::testing::PrintToString(hit.line);
  }
}

// With FILENAMEINDEXING the name's words are paragraph 1 and the text starts
// at paragraph 2, in the index and in a document opened afresh alike.
TEST_F(IndexedFormatsTest, AFoundDocumentOfAFileNameIndexShowsItsHitOnTheWordFound) {
  Write("IDX/TARQ.CFG", "VERSION 6\r\nFILENAMEINDEXING\r\nUNDER D:\\\r\nASCII DOCS\\*.TXT\r\n");
  // "harbour" is in the second paragraph of the text, which is paragraph 3 once the name counts as
  // paragraph 1. Counted without the name, paragraph 3 would be "bridge works" and the mark would
  // miss the word.
  Write("DOCS/NOTES.TXT", "Tenders\n\nharbour repairs\n\nbridge works\n");
  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  Config() = IndexConfig();
  Open_Database_Worker("D:\\IDX", false);
  ASSERT_EQ(Message_Area_Text(), "");
  const Found_Hit hit = First_Hit("harbour");
  EXPECT_EQ(hit.document, "D:\\DOCS\\NOTES.TXT");
  EXPECT_NE(hit.line.find("\x06harbour"), std::string::npos) << ::testing::PrintToString(hit.line);
}

TEST_F(IndexedFormatsTest, OlderWordProcessors) {
  // One document per format, each listed by its own rule; every one holds
  // a word of its own.
  const struct {
    const char* keyword;
    const char* file;
    // A std::string and not a char pointer, because several of these files contain zero bytes. The
    // MANUSCRIPT literal needs its s suffix for the same reason; otherwise it would end at the
    // first zero.
    std::string bytes;
    const char* word;
  } documents[] = {
      {"WANGWP", "WANG.WNG", testing::Wang_File({"Wang text about lanterns"}), "LANTERNS"},
      {"FW3", "FRAME.FW3",
       testing::Framework_File({testing::Framework_Frame(0, "Framework text about pelicans")}), "PELICANS"},
      {"MANUSCRIPT", "MANU.MSS", "*R2\r\nTManuscript text about quarries\0\r\n"s, "QUARRIES"},
      {"OPENACCESS", "ACCESS.OA", testing::Open_Access_Document("Open Access text about vineyards"), "VINEYARDS"},
      {"UNIPLEX", "UNI.UPX", "Uniplex text about harbours\n", "HARBOURS"},
      {"Q&A", "QANDA.QA", testing::QA_Document("Q and A text about orchards"), "ORCHARDS"},
      {"MASS11", "MASS.M11", testing::Mass11_Document(testing::Mass11_Record(3, "MASS text about glaciers")),
       "GLACIERS"},
      {"AMIPRO", "AMI.SAM", "[ver]\r\n\t4\r\n\r\n[edoc]\r\n@Body@Ami Pro text about meadows\r\n", "MEADOWS"},
  };
  // The FORMATS line has to name all keywords before the rules use them, hence two passes over the
  // table. The first entry adds " WANGWP" here and later the rule "WANGWP DOCS\WANG.WNG".
  std::string config = "VERSION 6\r\nFORMATS ASCII";
  for (const auto& d : documents) config += std::string(" ") + d.keyword;
  config += "\r\nUNDER D:\\\r\n";
  for (const auto& d : documents) {
    config += std::string(d.keyword) + " DOCS\\" + d.file + "\r\n";
    Write(std::string("DOCS/") + d.file, d.bytes);
  }
  Write("IDX/TARQ.CFG", config);

  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  OpenForReading();
  for (const auto& d : documents)
    EXPECT_EQ(Documents_With(d.word), std::vector<std::string>{std::string("D:\\DOCS\\") + d.file}) << d.keyword;
  Close_Database_Files();

  Open_Database_Worker("D:\\IDX", false);
  ASSERT_EQ(Message_Area_Text(), "");
  for (const auto& d : documents) {
    // The index holds words in capitals while the documents have them in small letters, so
    // LANTERNS is looked for as "text about lanterns".
    std::string word = d.word;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char may hold.
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto lines = Lines_Of(std::string("D:\\DOCS\\") + d.file);
    EXPECT_TRUE(Contains(lines, "text about " + word)) << d.keyword << ::testing::PrintToString(lines);
  }
}

}  // namespace
}  // namespace brev::engine
