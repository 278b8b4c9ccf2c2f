// The code texts of the engine's numbered errors.
#include <utility>

#include "engine/frame/errors.h"
#include "engine/frame/short_strings.h"

namespace brev::engine {

namespace {

// One row pairs a code with its text. Both are constants, so the table needs no set-up before the
// first error is reported.
struct CodeText {
  int16_t code;
  // Must not be null, since Error_Code_Text builds a std::string from it. A text such as "Expected
  // closing bracket, not" is completed by Post_Error, which appends ": " and the detail.
  const char* text;
};

// Each code has one row. The number also decides the form of the message: Post_Error puts "ERROR:
// " before codes above 599 other than 2004, so renumbering a row across that limit changes what
// the host reads. The empty texts of 200 and 2000 keep those codes from getting the numbered
// fallback. Codes 605 and 645 share one text, as do 606 and 646, so a text alone does not identify
// its code.
constexpr CodeText kCodeTexts[] = {
    {100, "Processing Aborted"},
    {200, ""},
    {304, "Expected closing bracket, not"},
    {306, "Not enough closing brackets"},
    {307, "Too many closing brackets"},
    {309, "Filter has excluded ALL references"},
    {310, "Invalid Utility option"},
    {312, "Parameter Limit Exceeded - Please simplify"},
    {313, "No references satisfied your search terms"},
    {315, "Incomplete NEAR-BY (\"//\") operator"},
    {316, "Non-numeric quantity in NEAR-BY (\"//\") operator"},
    {317, "Reserved Symbol"},
    {319, "Your search expression is incomplete"},
    {320, "Word or Phrase was expected, not"},
    {321, "Please enter a search expression, or press ESC"},
    {326, "Probable corrupt document - document aborted"},
    {334, "Cannot create file"},
    {335, "Write Error ... Disk probably full"},
    {400, "Error writing output"},
    {500, "TARQ Update required"},
    {501, "Document is not of specified type"},
    {502, "UPDATE terminated early due to disk space shortage"},
    {504, "Maximum documents ... Optimize will free deletions"},
    {600, "Unrecognized Command Line Parameter"},
    {601, "command line parameter incomplete"},
    {602, "Expected \"=\" in command line parameter"},
    {603, "Extraneous parameter specified"},
    {604, "Do not specify extension in SwapFile name"},
    {605, "TARQ.CFG parameter expected following"},
    {606, "Unrecognized keyword in TARQ.CFG"},
    {608, "Index is currently being updated - try later"},
    {609, "Index is currently in use by other users"},
    {614, "Index not available for your exclusive use, or insufficient network rights to index"},
    {645, "TARQ.CFG parameter expected following"},
    {646, "Unrecognized keyword in TARQ.CFG"},
    {647, "Extraneous parameter in TARQ.CFG"},
    {648, "Invalid drive in UNDER"},
    {649, "This portion of index currently changing - try again soon"},
    {750, "Configuration Failure"},
    {751, "Installation Failure"},
    {1000, "Insufficient memory"},
    {1002, "B-Tree I/O Error"},
    {1003, "Rebuild Failure"},
    {1004, "Rebuild not performed"},
    {1005, "File will not open, possible security problem"},
    {1007, "Insufficient files can be opened"},
    {2000, ""},
    {2004, "An Internal Error has occurred. If this reoccurs, contact vendor and quote code"},
    {2005, "Common Word File TARQ.CWD not found"},
    {2007, "Too Many Entries in TARQ.CFG"},
    {2008, "Index updates incomplete - index is corrupt"},
    {2009, "I/O Error"},
    {2010, "File creation failure (check Config.Sys Files)"},
    {2011, "File cannot be opened"},
    {2012, "Disk Full, insufficient space for SwapFile"},
    {2016, "No TARQ index in directory"},
    {2017, "Error reading file TARQ.IXC"},
    {2018, "Cannot determine free disk space"},
    {2019, "Not an TARQ index"},
    {2020,
     "This index was created using a different version of TARQ. \n\r\n\r"
     "Please use the REINDEX utility to adjust the indexes for the version of TARQ you are running."},
    {2021, "No TARQ index in current directory or search path"},
    {2022, "Disk full or other Write error"},
    {2024, "Disk full or other Close error"},
    {2025, "File creation failure"},
    {2026, "File read failure"},
    {2027, "Disk full or other Flush error"},
    {2028, "Error erasing file"},
    {2029, "Corruption detected in index - use TARQ Utilities to reindex"},
    {3000, "System Date has not been set - Please set date"},
};

}  // namespace

// Returns a copy that the caller may extend, as Post_Error does when it adds the detail. Every
// code gets an answer, so callers need not check whether it is in the table.
std::string Error_Code_Text(int16_t code) {
  // A plain scan from the top; the ascending order of the rows is not relied on, but a second row
  // with the same code would never be reached.
  for (const CodeText& entry : kCodeTexts) {
    if (entry.code == code) return entry.text;
  }
  // The cast keeps the 16 bits of a negative code, so -1 is written as $FFFF.
  return "Error Code $" + Hex_Word(static_cast<uint16_t>(code));
}

}  // namespace brev::engine
