/*
 * Checks how dates are formatted, masked, read and validated under different short date patterns,
 * partly on plain texts and partly through a FakeDateBox. The results depend on state outside the
 * calls: the pattern chosen with SetShortDate, DateEntrySwitch and SkipDateValidation. A test
 * therefore sets the pattern before it converts anything, and the fixture puts the two switches
 * back. Where a message may appear, a MessageRecorder must exist before the call so that the
 * prompt can be compared.
 */
#include "core/dates.h"
#include "core/raw_date.h"

#include <gtest/gtest.h>

#include <thread>

#include "date_box.h"
#include "message_recorder.h"
#include "session_fixture.h"

namespace brev::core {
namespace {

using testkit::FakeDateBox;

class Dates : public testkit::SessionFixture {
 protected:
  // The tests change these globals without restoring them. A SkipDateValidation left at -1 would
  // make MaskTextToDate give no verdict in whatever test runs next.
  ~Dates() override {
    DateEntrySwitch = "N";
    SkipDateValidation = 0;
  }
};

TEST_F(Dates, OrderProbesMasksAndEmptyTexts) {
  // The separator does not matter for the order: dd.MM.yyyy gives the same order format as
  // dd/MM/yyyy. M/d/yyyy and yyyy-MM-dd give none, yet their empty text and mask still follow the
  // place of the year. An unknown pattern has no empty text but still gets a mask.
  struct Case {
    const char* pattern;
    const char* order_format;
    const char* empty_text;
    const char* input_mask;
  } cases[] = {
      {"dd/MM/yyyy", "%d/%m/%y", "__/__/____", "##/##/####"},
      {"MM/dd/yyyy", "%m/%d/%y", "__/__/____", "##/##/####"},
      {"M/d/yyyy", "", "__/__/____", "##/##/####"},
      {"dd.MM.yyyy", "%d/%m/%y", "__/__/____", "##/##/####"},
      {"yyyy-MM-dd", "", "____/__/__", "####/##/##"},
      {"yy/MM/dd", "%y/%m/%d", "____/__/__", "####/##/##"},
      {"xyz", "", "", "##/##/####"},
  };
  for (const auto& c : cases) {
    SetShortDate(c.pattern);
    EXPECT_EQ(GetShortDateFormat(), c.pattern);
    EXPECT_EQ(GetDateOrderFormat(), c.order_format) << c.pattern;
    // An empty value and a single blank both mean "no date" and must give the same empty mask
    // text.
    EXPECT_EQ(DateToMaskText(FieldValue{}), c.empty_text) << c.pattern;
    EXPECT_EQ(DateToMaskText(std::string(" ")), c.empty_text) << c.pattern;
    FakeDateBox box;
    SetDateMask(box);
    EXPECT_EQ(box.mask, c.input_mask) << c.pattern;
  }
  SetShortDate("dd.MM.yyyy");
  // Mask text is written with slashes even though the pattern uses dots. Text that is no date
  // gives an empty string, not the empty mask.
  EXPECT_EQ(DateToMaskText(Date{1999, 1, 28}), "28/01/1999");
  EXPECT_EQ(DateToMaskText(std::string("28.01.1999")), "28/01/1999");
  EXPECT_EQ(DateToMaskText(std::string("no date")), "");
  SetDateLimits();
  // The limits, unlike the mask text, keep the separator of the pattern.
  EXPECT_EQ(DateLimitLow, "28.01.1960");
  EXPECT_EQ(DateLimitHigh, "28.01.2099");
}

// Work that holds the format reads the settings once; a change is seen by the
// next hold and outside any, and a hold on one thread leaves the others alone.
TEST_F(Dates, AHeldFormatIsReadOnceAndChangesAreSeenAfterIt) {
  SetShortDate("dd/MM/yyyy");
  {
    const ShortDateFormatHeld held;
    EXPECT_EQ(ReadDateText("02/03/1999"), (Date{1999, 3, 2}));
    // The pattern changes while it is held, so the writing and reading below must both still go
    // day first.
    SetShortDate("yyyy-MM-dd");
    EXPECT_EQ(FormatShortDate(Date{1999, 1, 28}), "28/01/1999");
    EXPECT_EQ(ReadDateText("02/03/1999"), (Date{1999, 3, 2}));
    {
      // A nested hold joins the outer one: it neither picks up the new pattern nor ends the outer
      // hold when it goes.
      const ShortDateFormatHeld joined;
      EXPECT_EQ(GetShortDateFormat(), "dd/MM/yyyy");
    }
    EXPECT_EQ(GetShortDateFormat(), "dd/MM/yyyy") << "the inner hold ended; the outer one still holds";
    std::string other_thread;
    // The hold belongs to its thread, so a new thread sees the changed pattern. The join comes
    // before the comparison because the thread writes to a local string.
    std::thread([&] { other_thread = GetShortDateFormat(); }).join();
    EXPECT_EQ(other_thread, "yyyy-MM-dd");
  }
  EXPECT_EQ(FormatShortDate(Date{1999, 1, 28}), "1999-01-28");
  SetShortDate("MM/dd/yyyy");
  // A fresh hold takes the pattern just set, so the text read as 2 March above is now 3 February.
  const ShortDateFormatHeld next;
  EXPECT_EQ(ReadDateText("02/03/1999"), (Date{1999, 2, 3}));
}

TEST_F(Dates, ReadingTextsUsesOneTwoDigitYearRule) {
  SetShortDate("dd/MM/yyyy");
  // Two-digit years split at 50: 49 becomes 2049 and 50 becomes 1950. Impossible days and leftover
  // mask characters give no date, while a text with the year first is read even under a day-first
  // pattern.
  struct Case {
    const char* text;
    std::optional<Date> date;
  } cases[] = {
      {"12/05/49", Date{2049, 5, 12}}, {"12/05/50", Date{1950, 5, 12}}, {"01/01/30", Date{2030, 1, 1}},
      {"29/02/2000", Date{2000, 2, 29}}, {"29/02/1900", std::nullopt}, {"31/02/1999", std::nullopt},
      {"12/05/99__", std::nullopt},     {"1999-05-12", Date{1999, 5, 12}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadDateText(c.text), c.date) << c.text;
  // Text that cannot be read becomes a single blank, the value used for "no date", instead of an
  // error.
  EXPECT_EQ(SafeDateValue("not a date"), FieldValue(std::string(" ")));
  EXPECT_EQ(SafeDateValue("12/05/1999"), FieldValue(Date{1999, 5, 12}));
}

// A cache answers as ReadDateText does, a text read again included, and
// reads again when the user's order changes between readings.
TEST_F(Dates, CachedReadingsFollowTheDateOrder) {
  const char* texts[] = {"12/05/49", "02/03/1999", "31/02/1999", "1999-05-12", "no date", "", "02/03/1999"};
  DateTextCache cache;
  for (const char* pattern : {"dd/MM/yyyy", "MM/dd/yyyy", "yy/MM/dd", "dd/MM/yyyy"}) {
    SetShortDate(pattern);
    // The cache is held to the plain reader, also for texts that give no date, where the absence
    // of a date is the answer to compare.
    for (const char* text : texts) EXPECT_EQ(cache.Read(text), ReadDateText(text)) << pattern << " " << text;
  }
  // Fixed dates are checked as well, since the loop above would also pass if both readers ignored
  // the order.
  SetShortDate("MM/dd/yyyy");
  EXPECT_EQ(cache.Read("02/03/1999"), (Date{1999, 2, 3}));
  SetShortDate("dd/MM/yyyy");
  EXPECT_EQ(cache.Read("02/03/1999"), (Date{1999, 3, 2}));
}

TEST_F(Dates, MaskTextToDate) {
  SetShortDate("dd/MM/yyyy");
  // A verdict can be true, false or absent, and absent is not the same as refused. The lenient
  // cases complete "12/05/49__" to 2049 and "12/05/50__" to 1950, the same split as in
  // ReadDateText.
  struct Case {
    const char* entry_switch;
    const char* text;
    std::optional<bool> verdict;
    const char* text_after;
    bool message;
  } cases[] = {
      // Lenient: a two-digit year is completed, everything else passes as
      // typed; the restriction stage checks the whole date later.
      {"N", "12/05/49__", true, "12/05/2049", false},
      {"N", "12/05/50__", true, "12/05/1950", false},
      {"N", "12/05/95__", true, "12/05/1995", false},
      {"N", "12/05/20__", true, "12/05/2020", false},
      {"N", "12/05/1999", true, "12/05/1999", false},
      {"N", "__/__/____", true, "__/__/____", false},
      {"N", "12/05/4_9_", std::nullopt, "12/05/4_9_", false},
      {"N", "31/02/1999", true, "31/02/1999", false},
      {"N", "31/02/99__", true, "31/02/1999", false},
      {"N", "1_/05/1999", true, "1_/05/1999", false},
      {"N", "12/__/1999", true, "12/__/1999", false},
      {"N", "12/05/2___", true, "12/05/2___", false},
      // Year first: positions 7-10 hold the month's second digit, a slash and the day.
      {"N", "1999/05/12", true, "1999/05/12", false},
      {"N", "1999/05/1_", std::nullopt, "1999/05/1_", false},
      // Strict: the locale's reading decides, and a two-digit year stays as typed.
      {"y", "31/02/1999", false, "31/02/1999", true},
      {"Y", "12/05/99__", false, "12/05/99__", true},
      {"Y", "12/05/1999", true, "12/05/1999", false},
      {"Y", " __/__/____ ", true, " __/__/____ ", false},
      {"Y", "__/__ ____", false, "__/__ ____", false},
  };
  for (const auto& c : cases) {
    // A new recorder for each case keeps the prompts of earlier cases out of the comparison.
    testkit::MessageRecorder recorder;
    DateEntrySwitch = c.entry_switch;
    FakeDateBox box(c.text);
    EXPECT_EQ(MaskTextToDate(box), c.verdict) << c.entry_switch << " " << c.text;
    EXPECT_EQ(box.text, c.text_after) << c.entry_switch << " " << c.text;
    EXPECT_EQ(recorder.Prompts(), c.message ? std::vector<std::string>{"Please enter a valid date"}
                                            : std::vector<std::string>{})
        << c.entry_switch << " " << c.text;
  }
  // An empty entry that has lost its second slash is refused without a message; the box gets its
  // mask again instead.
  FakeDateBox prompts_only("__/__ ____");
  DateEntrySwitch = "Y";
  MaskTextToDate(prompts_only);
  EXPECT_EQ(prompts_only.mask_sets, 1);  // the mask is put back

  // With validation skipped there is no verdict at all, even for 31 February and with the strict
  // switch still on from above.
  SkipDateValidation = -1;
  FakeDateBox skipped("31/02/1999");
  EXPECT_EQ(MaskTextToDate(skipped), std::nullopt);
}

TEST_F(Dates, ValidateDateControl) {
  SetShortDate("dd/MM/yyyy");
  // The modes work like two bits: 1 accepts an empty date, 2 leaves the focus where it is, and 3
  // does both. Only slashes are accepted as separators, and the earliest valid day is 01/01/1753.
  struct Case {
    const char* text;
    int16_t mode;
    int16_t code;
    int focus_sets;
  } cases[] = {
      {"__/__/____", 1, kDateEmptyAllowed, 0}, {"__/__/____", 3, kDateEmptyAllowed, 0},
      {"__/__/____", 0, kDateInvalid, 1},      {"__/__/____", 2, kDateInvalid, 0},
      {"28.01.1999", 0, kDateInvalid, 1},      {"28-01-1999", 3, kDateInvalid, 0},
      {"01/01/1700", 0, kDateInvalid, 1},      {"01/01/1753", 0, kDateValid, 0},
      {"31/12/1752", 2, kDateInvalid, 0},      {"28011999", 0, kDateInvalid, 1},
      {"31/02/2001", 1, kDateInvalid, 1},
  };
  for (const auto& c : cases) {
    testkit::MessageRecorder recorder;
    FakeDateBox box(c.text);
    EXPECT_EQ(ValidateDateControl(box, c.mode, "Date Due"), c.code) << c.text << " mode " << c.mode;
    EXPECT_EQ(box.focus_sets, c.focus_sets) << c.text << " mode " << c.mode;
    // A refusal shows exactly one message with the caller's label in it; valid and permitted empty
    // dates show none.
    if (c.code == kDateInvalid) {
      ASSERT_EQ(recorder.shown.size(), 1u);
      EXPECT_EQ(recorder.shown[0].prompt, "Invalid Date: Date Due");
      EXPECT_EQ(recorder.shown[0].title, "Invalid Date Error");
      EXPECT_EQ(recorder.shown[0].buttons, 16);
    } else {
      EXPECT_TRUE(recorder.shown.empty()) << c.text;
    }
  }
  // Mode 0 moves the focus to a refused box, but not to one that cannot take it.
  FakeDateBox hidden("__/__/____");
  hidden.focusable = false;
  testkit::MessageRecorder recorder;
  ValidateDateControl(hidden, 0, "X");
  EXPECT_EQ(hidden.focus_sets, 0);
}

}  // namespace
}  // namespace brev::core
