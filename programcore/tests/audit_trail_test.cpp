/*
 * Tests AuditTrail against real record files: which subject each code records, how numbers are
 * issued from the C00 record, and what happens when auditing is off, full or failing. The fixture
 * starts C00 at last number 41, so the first record written is number 42. The tests then compare
 * the AUD records with the last number in C00, because the two must advance together. The last
 * test runs several writer processes at once to show that no number is given out twice.
 */
#include "core/audit_trail.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <set>

#include "core/dictionary_fields.h"
#include "core/texts.h"
#include "keyed_audit.h"
#include "message_recorder.h"
#include "records_fixture.h"

// POSIX leaves this declaration to the program; posix_spawn needs it to hand the environment on to
// the writers.
extern char** environ;

namespace brev::core {
namespace {

class Audit : public testkit::RecordsFixture {
 protected:
  // The keyed layout is installed before the files are opened. C00 gets a blank switch, which
  // still audits, and a warning threshold too high for the ordinary tests to reach.
  Audit() {
    testkit::InstallKeyedAuditLayout();
    OpenFiles({kAud, kConf, kFile, kDocs, kBox, kCode, kBoxt});
    AddC00("", 41, 999999);
    AddRecord(kFile, {{&FILE_no, std::string("F/2001/17")}, {&FILE_part_no, std::string("B")}});
    AddRecord(kDocs, {{&DOCS_file_no, std::string("F/2001/17")}, {&DOCS_no, std::string("0003")},
                   {&DOCS_registration, std::string("R99")}});
    AddRecord(kBox, {{&BOX_no, std::string("BOX-12")}});
    AddRecord(kBoxt, {{&BOXT_code, std::string("ARCH")}});
  }
  // The layout source is set outside the fixture object, so it is cleared here rather than left
  // for the next test.
  ~Audit() override { recordio::SetLayoutSource(nullptr); }
  void AddC00(const std::string& audit_switch, int32_t last, int32_t threshold) {
    AddRecord(kConf, {{&CONF_key, std::string("C00")}, {&CONF_audit, audit_switch}, {&CONF_last_audit_no, last},
                  {&CONF_audit_warning_no, threshold}});
  }
  // Changes C00 in place. The read takes the record lock (last argument 1) before the rewrite. A
  // failed ASSERT leaves only this helper, and the calling test runs on.
  void RewriteC00(const std::string& audit_switch, int32_t last, int32_t threshold) {
    SetField(CONF_key, std::string("C00"));
    db_io_read(kConf, 0, 1);
    ASSERT_EQ(db_io_erc, 0);
    SetField(CONF_audit, audit_switch);
    SetField(CONF_last_audit_no, last);
    SetField(CONF_audit_warning_no, threshold);
    db_io_rewrite(kConf);
    ASSERT_EQ(db_io_erc, 0);
  }
  int32_t LastNumber() {
    SetField(CONF_key, std::string("C00"));
    db_io_read(kConf, 0, 0);
    int32_t last = -1;
    GetField(CONF_last_audit_no, last);
    return last;
  }
  // Every AUD record: number -> (subject, category, action, part, doc no, user, ao).
  std::map<int32_t, std::vector<std::string>> AuditRecords() {
    // Walks AUD upwards from number 0 until a read reports an error. Subject, part and document
    // number are cut from the raw record so that their padding blanks can be checked; the Text
    // fields come without trailing blanks. Records sharing a number would collapse into one map
    // entry.
    std::map<int32_t, std::vector<std::string>> records;
    ClearRecordBuffer(kAud);
    SetField(AUD_no, int32_t{0});
    db_io_start(kAud, 0, 0, 1025);
    for (db_io_next(kAud, 0); db_io_erc == 0; db_io_next(kAud, 0)) {
      int32_t number = 0;
      GetField(AUD_no, number);
      records[number] = {std::string(Fcb(kAud).record, 20), Text(AUD_category), Text(AUD_action),
                         std::string(Fcb(kAud).record + 89, 4), std::string(Fcb(kAud).record + 64, 4),
                         Text(AUD_user_id), Text(AUD_ao_no)};
    }
    return records;
  }
  // Makes the current records of the subject files current again.
  void Current(RecordFile file, std::initializer_list<std::pair<const FieldDescriptor*, FieldValue>> key) {
    // Clearing first keeps key fields of an earlier record out of the lookup.
    ClearRecordBuffer(file);
    for (const auto& [field, value] : key) SetField(*field, value);
    db_io_read(file, 0, 0);
    ASSERT_EQ(db_io_erc, 0);
  }
};

// The first character of a code becomes the category and the second the action; anything further
// is ignored, as "4FXYZ" shows. Case matters: "4f" is recorded but gets no subject. The subject
// comes from whichever record is current in the file the code belongs to, so those records are set
// up before the loop.
TEST_F(Audit, SubjectsByCode) {
  Current(kFile, {{&FILE_no, std::string("F/2001/17")}, {&FILE_part_no, std::string("B")}});
  Current(kBox, {{&BOX_no, std::string("BOX-12")}});
  ClearRecordBuffer(kBoxt);
  // Only the key is put in the buffer and nothing is read; "1G" takes its subject from there.
  SetField(BOXT_code, std::string("ARCH"));
  struct Case {
    const char* code;
    std::string subject, category, action, part, doc_no;
  } cases[] = {
      {"4F", "F/2001/17", "4", "F", "B   ", "    "},
      {"4G", "L.D. Reg# R99", "4", "G", "B   ", "0003"},
      {"4H", "BOX-12", "4", "H", "    ", "    "},
      {"U", "F/2001/17", "U", " ", "B   ", "    "},
      {"A", "", "A", " ", "    ", "    "},
      {"1N", "", "1", "N", "    ", "    "},
      {"6A", "", "6", "A", "    ", "    "},
      {"4f", "", "4", "f", "    ", "    "},
      {"1G", "ARCH", "1", "G", "    ", "    "},
      {"35", "", "3", "5", "    ", "    "},
      {"4FXYZ", "F/2001/17", "4", "F", "B   ", "    "},
  };
  Current(kDocs, {{&DOCS_file_no, std::string("F/2001/17")}, {&DOCS_no, std::string("0003")}});
  // Follows the last number in C00: eleven cases take 42 to 52, and the extra "4G" after the loop
  // takes 53.
  int32_t number = 41;
  testkit::MessageRecorder recorder;
  for (const auto& c : cases) {
    ASSERT_EQ(AuditTrail(c.code), -1) << c.code;
    // Reads AUD only, so the current file, document and box records survive from one case to the
    // next.
    const auto records = AuditRecords();
    ASSERT_TRUE(records.count(++number)) << c.code;
    const auto& r = records.at(number);
    EXPECT_EQ(r[0], PadToLength(c.subject, 20)) << c.code;
    EXPECT_EQ(r[1], c.category) << c.code;
    EXPECT_EQ(r[2], TrimRight(c.action)) << c.code;
    EXPECT_EQ(r[3], c.part) << c.code;
    EXPECT_EQ(r[4], c.doc_no) << c.code;
    EXPECT_EQ(r[5], "JSMITH");
    EXPECT_EQ(r[6], "AO7");
  }
  EXPECT_EQ(LastNumber(), number);
  EXPECT_TRUE(recorder.shown.empty());

  // A document without a registration number is named by its file folder.
  SetField(DOCS_registration, std::string(""));
  ASSERT_EQ(AuditTrail("4G"), -1);
  EXPECT_EQ(AuditRecords().at(++number)[0], PadToLength("F/2001/17", 20));
}

// Auditing switched off still counts as success: the result is -1 although no record is written.
TEST_F(Audit, SwitchOffAndWarnings) {
  testkit::MessageRecorder recorder;
  for (const char* off : {"N", "n"}) {
    RewriteC00(off, 41, 999999);
    EXPECT_EQ(AuditTrail("4F"), -1) << off;
    EXPECT_TRUE(AuditRecords().empty()) << off;
  }
  // The lock was released: a locked read succeeds at once.
  SetField(CONF_key, std::string("C00"));
  db_io_read(kConf, 0, 1);
  EXPECT_EQ(db_io_erc, 0);
  db_io_unlock(kConf);

  // With a threshold of 0, numbers 42 and 43 both lie past it, so each call warns and still writes
  // its record.
  RewriteC00("Y", 41, 0);
  EXPECT_EQ(AuditTrail("4F"), -1);
  EXPECT_EQ(AuditTrail("4F"), -1);
  EXPECT_EQ(recorder.Prompts(), (std::vector<std::string>{"Audit trail nearly full!", "Audit trail nearly full!"}));
  EXPECT_EQ(LastNumber(), 43);
}

// Without C00, or once 999999 has been issued, AuditTrail returns 0 and writes nothing.
TEST_F(Audit, MissingC00AndFullRange) {
  testkit::MessageRecorder recorder;
  SetField(CONF_key, std::string("C00"));
  db_io_read(kConf, 0, 1);
  db_io_delete(kConf);
  ASSERT_EQ(db_io_erc, 0);
  EXPECT_EQ(AuditTrail("4F"), 0);
  EXPECT_TRUE(AuditRecords().empty());

  AddC00("", 999999, 999999);
  EXPECT_EQ(AuditTrail("4F"), 0);
  EXPECT_TRUE(AuditRecords().empty());
  EXPECT_EQ(LastNumber(), 999999);
  // The first prompt of the whole test is the one about the full trail, so the run without C00
  // must have shown none before it.
  EXPECT_EQ(recorder.Prompts().front(), "The audit trail is full: no further audit numbers can be issued.");
}

// C00 may move on only after the AUD record is stored; here the add fails, so the last number
// stays at 41.
TEST_F(Audit, FailedAddIsNoSuccess) {
  Fcb(kAud) = FileControlBlock{};  // AUD was never opened
  InitFileCodes();
  EXPECT_EQ(AuditTrail("4F"), 0);
  EXPECT_EQ(LastNumber(), 41);  // the number is offered again next time
  SetField(CONF_key, std::string("C00"));
  db_io_read(kConf, 0, 1);
  EXPECT_EQ(db_io_erc, 0);  // and C00 was unlocked
  db_io_unlock(kConf);
}

// The cycle is looked up under code type "V", and an unknown code gives 0 rather than an error.
TEST_F(Audit, VitalRecordCycle) {
  AddRecord(kCode, {{&CODE_type, std::string("V")}, {&CODE_code, std::string("TAX")}, {&CODE_cycle, int32_t{365}}});
  EXPECT_EQ(GetVitalRecordCycle("TAX"), 365);
  EXPECT_EQ(GetVitalRecordCycle("NONE"), 0);
}

// C00 says 41 while 42 and 43 already exist, so the call moves on to 44 and stores that as the
// last number.
TEST_F(Audit, StepsOverNumbersAlreadyTaken) {
  AddRecord(kAud, {{&AUD_no, int32_t{42}}});
  AddRecord(kAud, {{&AUD_no, int32_t{43}}});
  EXPECT_EQ(AuditTrail("4F"), -1);
  EXPECT_EQ(LastNumber(), 44);
  EXPECT_EQ(AuditRecords().at(44)[1], "4");
}

// Four processes write 15 records each, 60 in all, so the numbers must run from 42 to 101.
TEST_F(Audit, ConcurrentWorkstationsGetDistinctNumbers) {
  constexpr int kWriters = 4, kEach = 15;
  db_io_close(kAud);
  db_io_close(kConf);
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    // argv points into these strings, so they must live until posix_spawn returns.
    std::string folder = Folder(), count = std::to_string(kEach);
    char* argv[] = {const_cast<char*>(AUDIT_WRITER), folder.data(), count.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, AUDIT_WRITER, nullptr, nullptr, argv, environ), 0);
    writers.push_back(pid);
  }
  // Every writer is waited for before the files are reopened and counted; a non-zero exit means
  // that a writer failed to open its files or to add a record.
  for (pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer " << pid;
  }
  OpenFiles({kAud, kConf});
  const auto records = AuditRecords();
  std::set<int32_t> numbers;
  for (const auto& [number, fields] : records) numbers.insert(number);
  // Duplicates would make the map smaller than 60. Together with the first and last numbers below,
  // this also rules out gaps.
  EXPECT_EQ(records.size(), static_cast<size_t>(kWriters * kEach));
  EXPECT_EQ(*numbers.begin(), 42);
  EXPECT_EQ(*numbers.rbegin(), 41 + kWriters * kEach);
  EXPECT_EQ(LastNumber(), 41 + kWriters * kEach);
}

}  // namespace
}  // namespace brev::core
