/*
 * Makes up the sample's titles, names, sentences and descriptions by joining entries drawn from
 * fixed word lists. The draws share the generator random_, so adding or removing one shifts what
 * later calls return. The lists are written to fit the phrases around them: an entry's case,
 * article and closing punctuation matter to the method that joins it. Texts that take a width pass
 * through FitWords last.
 */
#include "sample_text.h"

#include <array>
#include <cctype>

namespace brev::sample {
namespace {

using Words = std::span<const std::string_view>;

constexpr std::string_view kSubjects[] = {
    "ROADS",       "BRIDGES",     "LIBRARIES",  "PARKS",       "WATER SUPPLY", "HOUSING",      "TRANSPORT",
    "HERITAGE",    "CEMETERIES",  "HARBOUR",    "FISHERIES",   "FORESTRY",     "DRAINAGE",     "LIGHTING",
    "MARKETS",     "SCHOOLS",     "HOSPITALS",  "TOURISM",     "LICENSING",    "PLANNING",     "PROCUREMENT",
    "PAYROLL",     "INSURANCE",   "ELECTIONS",  "ARCHIVES",    "TELEPHONY",    "VEHICLES",     "FIRE SAFETY",
};
// Also drawn for descriptions and boxes, in lower case there. The words of kSynonymGroups that are
// topics must be spelled as they are here.
constexpr std::string_view kTopics[] = {
    "MAINTENANCE",      "CONSTRUCTION",  "CONTRACTS",     "COMPLAINTS",   "INSPECTIONS",  "POLICY",
    "FUNDING",          "CONSULTATION",  "STAFFING",      "REPAIRS",      "LEASES",       "AUDIT",
    "TENDERS",          "CORRESPONDENCE", "STATISTICS",   "APPEALS",      "SURVEYS",      "REGULATIONS",
};
constexpr std::string_view kPlaces[] = {
    "NORTH DISTRICT", "SOUTH DISTRICT", "EAST WARD",    "WEST WARD",    "RIVERSIDE",   "HILLCREST",
    "OLD TOWN",       "HARBOUR QUAY",   "MILL LANE",    "STATION ROAD", "GREEN VALLEY", "KINGSBRIDGE",
    "ASHFORD",        "BROOKFIELD",     "CLAYMOOR",     "DUNHAVEN",
};
constexpr std::string_view kAspects[] = {
    "GENERAL", "PHASE 1", "PHASE 2", "ANNUAL REVIEW", "MINUTES", "REPORTS", "ESTIMATES", "PERMITS", "CLAIMS",
};
constexpr std::string_view kSurnames[] = {
    "ABERNETHY", "BLACKWOOD", "CARRINGTON", "DALRYMPLE", "ELLSWORTH", "FAIRBAIRN", "GALLOWAY", "HARGREAVES",
    "INGLEBY",   "JARDINE",   "KILPATRICK", "LOCKHART",  "MACALLISTER", "NETHERCOTT", "OGILVIE", "PENROSE",
    "QUINLAN",   "RADCLIFFE", "SINCLAIR",  "THORNTON",  "UPTON",     "VAUGHAN",   "WEATHERBY", "YARDLEY",
};
constexpr std::string_view kInitials[] = {"A", "B", "C", "D", "E", "F", "G", "H", "J", "K", "L", "M",
                                          "N", "P", "R", "S", "T", "W"};
// Each entry ends in "from" or "by", because Sentence puts an entry of kBodies straight after it.
constexpr std::string_view kOpenings[] = {
    "Letter from", "Memorandum from", "Report prepared by", "Submission received from", "Request lodged by",
    "Minutes circulated by", "Quotation supplied by", "Complaint raised by", "Invoice forwarded by",
};
constexpr std::string_view kBodies[] = {
    "the regional authority", "a local resident", "the works depot", "the finance committee",
    "an external consultant", "the community association", "the district engineer", "a neighbouring council",
    "the records manager", "the legal section", "a contractor", "the health inspector",
};
constexpr std::string_view kVerbs[] = {
    "concerning", "regarding", "seeking approval for", "objecting to", "proposing changes to",
    "reporting delays in", "confirming funding for", "asking for an update on", "recommending a review of",
};
// Each entry must begin with "the ": Description cuts off the first four characters, whatever they
// are.
constexpr std::string_view kObjects[] = {
    "the resurfacing works", "the annual budget", "the lease renewal", "the drainage scheme",
    "the inspection schedule", "the tender evaluation", "the heritage listing", "the staff roster",
    "the safety audit", "the public consultation", "the insurance claim", "the street lighting upgrade",
    "the library extension", "the vehicle replacement plan", "the water main repairs", "the parking permits",
};
// Whole sentences with their own full stop, since Abstract adds only a blank before each.
constexpr std::string_view kClosings[] = {
    "A reply is due within twenty working days.", "Copies were sent to the divisional manager.",
    "The matter was referred to the next committee meeting.", "No further action is required.",
    "Estimates are attached for consideration.", "Site photographs accompany the original.",
    "The applicant has been advised in writing.", "Funding is subject to final approval.",
};
constexpr std::string_view kBoxContents[] = {
    "closed file folders", "invoices and receipts", "committee minutes", "tender documents",
    "building plans", "personnel records", "survey reports", "legal agreements", "annual returns",
};

// Topics of folder titles and openings of document abstracts.
constexpr std::string_view kSynonymGroups[] = {
    "REPAIRS MAINTENANCE", "CONTRACTS TENDERS LEASES", "COMPLAINTS APPEALS", "LETTER MEMORANDUM",
};

// The cast matters because std::tolower is undefined for negative values, which a plain char may
// hold.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// The SplitMix64 generator: the state moves on by an odd constant, so it runs through all 2^64
// values before repeating, and the shifts and multiplications scramble a copy of it. Any starting
// state will do, zero included, and the unsigned overflow is intended.
uint64_t SampleRandom::Next() {
  uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Both ends are included: Between(0, 2) has a span of 3 and gives 0, 1 or 2. `low` must not be
// above `high`; with `high` one below it the span becomes 0 and the remainder divides by zero.
int SampleRandom::Between(int low, int high) {
  const uint64_t span = static_cast<uint64_t>(high - low) + 1;
  return low + static_cast<int>(Next() % span);
}

std::span<const std::string_view> TitleSubjects() { return kSubjects; }
// Each element is one group, its words parted by blanks.
std::span<const std::string_view> SynonymGroups() { return kSynonymGroups; }

// Shortens to at most `width` bytes, at a blank where it can. The search starts at index `width`
// itself, so a word that ends exactly there is kept: "closed file folders" gives "closed file" for
// 11 and "closed" for 10. With no blank, or only a leading one, the text is cut hard at `width`
// rather than left empty.
std::string FitWords(std::string text, size_t width) {
  if (text.size() <= width) return text;
  size_t cut = text.rfind(' ', width);
  text.resize(cut == std::string::npos || cut == 0 ? width : cut);
  return text;
}

// Goes from subject to aspect, each level drawn on its own. The lists allow 28 * 18 * 16 * 9 =
// 72576 titles, and nothing here stops one from coming up twice.
SampleText::FolderTitle SampleText::Title() {
  FolderTitle title;
  title.level[0] = std::string(random_.Pick(Words(kSubjects)));
  title.level[1] = std::string(random_.Pick(Words(kTopics)));
  title.level[2] = std::string(random_.Pick(Words(kPlaces)));
  title.level[3] = std::string(random_.Pick(Words(kAspects)));
  return title;
}

std::string SampleText::Sentence() {
  std::string s(random_.Pick(Words(kOpenings)));
  s += " " + std::string(random_.Pick(Words(kBodies))) + " " + std::string(random_.Pick(Words(kVerbs))) + " " +
       std::string(random_.Pick(Words(kObjects)));
  // Places are stored in capitals for the titles, so they are lowered here: "Letter from a local
  // resident regarding the lease renewal at mill lane."
  if (random_.Chance(40)) s += " at " + Lower(random_.Pick(Words(kPlaces)));
  return s + ".";
}

std::string SampleText::Description(size_t width) {
  // substr(4) drops the article: "the lease renewal" and "AUDIT" give "Records of lease renewal
  // and related audit." A cut by FitWords loses the full stop.
  std::string text = "Records of " + Lower(random_.Pick(Words(kObjects)).substr(4)) + " and related " +
                     Lower(random_.Pick(Words(kTopics))) + ".";
  return FitWords(text, width);
}

std::string SampleText::Abstract(size_t width) {
  std::string text = Sentence();
  const int more = random_.Between(0, 2);
  // Closings are drawn independently, so the same one can follow itself.
  for (int i = 0; i < more; ++i) text += " " + std::string(random_.Pick(Words(kClosings)));
  return FitWords(text, width);
}

// Surname, then one or two initials: "PENROSE" grows by ", J", perhaps ".K", and the last ".",
// giving "PENROSE, J." or "PENROSE, J.K."
std::string SampleText::PersonName() {
  std::string name(random_.Pick(Words(kSurnames)));
  name += ", " + std::string(random_.Pick(Words(kInitials)));
  if (random_.Chance(50)) name += "." + std::string(random_.Pick(Words(kInitials)));
  return name + ".";
}

// Gives for example "Box of survey reports: roads repairs", with no full stop. The subject and
// topic come last, so a narrow width loses them first.
std::string SampleText::BoxDescription(size_t width) {
  std::string text = "Box of " + std::string(random_.Pick(Words(kBoxContents))) + ": " +
                     Lower(random_.Pick(Words(kSubjects))) + " " + Lower(random_.Pick(Words(kTopics)));
  return FitWords(text, width);
}

}  // namespace brev::sample
