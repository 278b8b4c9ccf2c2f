/*
 * Loads five keyed colours from the user's UID record and from the CONF record of the standard
 * database, and points FieldColours at the set to use. InitialiseFieldColours zeroes both sets,
 * loads them, and prefers the user's set, then the database's, then built-in values. A colour of 0
 * means not set, and one nonzero colour makes a set count. Both loads change the directory of
 * MainConnection for a while and put the earlier one back.
 */
#include "core/colours.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "codepage/codepage.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/scope_exit.h"
#include "core/session.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "core/record_files.h"

namespace brev::core {

// Null until InitialiseFieldColours has run; then it points at one of two static sets, so it must
// not be deleted.
clsColours* FieldColours = nullptr;

namespace {

// The order matches the field arrays in both load functions: SetFromFields pairs them by index, so
// a change here needs the same change there.
const char* const kKeys[] = {"ACTIVE", "INACTIVE", "WORKFLOW", "ADMINISTRATION", "FOCUS"};

void SetFromFields(clsColours& set, const FieldDescriptor* const (&fields)[5]) {
  for (int i = 0; i < 5; ++i) {
    std::string text;
    GetField(*fields[i], text);
    set.Item(kKeys[i]).Colour = ColourFromText(text);
  }
}

// Runs `read` with the standard database selected, then selects again the
// database that was selected before.
template <typename Read>
void InStandardDatabase(Read read) {
  std::string directory, prefix;
  db_io_getDirectory(MainConnection, directory, prefix);
  // Declared before the read so that the earlier directory comes back even when read throws, as
  // Found can with kThrown.
  const ScopeExit back([&] { db_io_setDirectory(MainConnection, directory, prefix); });
  read();
}

// Whether the read just made found its record; a failed read throws when
// the caller asks (RecordReadError).
bool Found(RecordFile file, FailedColourReads failed) {
  if (failed == FailedColourReads::kThrown) return RecordFound(file);
  return db_io_erc == 0;
}

}  // namespace

clsColours::clsColours() {
  for (const char* key : kKeys) Add(0, key);
}

std::vector<clsColours::Member>::iterator clsColours::Find(const std::string& key) {
  // Compares without regard to case and never matches an empty key, so members added without a key
  // can be reached by index only.
  for (auto it = members_.begin(); it != members_.end(); ++it)
    if (!key.empty() && codepage::EqualsNoCase1252(it->key, key)) return it;
  return members_.end();
}

// The returned reference points into the vector and holds only until the next Add or Remove.
clsColour& clsColours::Add(int32_t colour, const std::string& key) {
  if (!key.empty() && Find(key) != members_.end()) throw std::invalid_argument("key is already associated");
  members_.push_back({key, clsColour{colour}});
  return members_.back().colour;
}

clsColour& clsColours::Item(int index) {
  if (index < 1 || index > Count()) throw std::out_of_range("colour index");
  return members_[static_cast<size_t>(index - 1)].colour;
}

clsColour& clsColours::Item(const std::string& key) {
  auto it = Find(key);
  if (it == members_.end()) throw std::out_of_range("colour key " + key);
  return it->colour;
}

void clsColours::Remove(int index) {
  // Called for its check alone: a wrong index throws here, before erase could get a bad iterator.
  Item(index);
  members_.erase(members_.begin() + (index - 1));
}

void clsColours::Remove(const std::string& key) {
  Item(key);
  members_.erase(Find(key));
}

bool clsColours::ValidColourSet() const {
  for (const auto& member : members_)
    if (member.colour.Colour != 0) return true;
  return false;
}

void clsColours::InitialiseColours() {
  for (auto& member : members_) member.colour.Colour = 0;
}

clsColours& UserColours() {
  static clsColours set;
  return set;
}

clsColours& DatabaseColours() {
  static clsColours set;
  return set;
}

// Text without a leading number gives 0, and "12abc" gives 12, as strtod stops at the first
// foreign character. In the default rounding mode halves go to the even neighbour, so 2.5 becomes
// 2.
int32_t ColourFromText(const std::string& text) {
  const std::string trimmed = Trim(text);
  char* end = nullptr;
  const double value = std::strtod(trimmed.c_str(), &end);
  if (end == trimmed.c_str()) return 0;
  const double rounded = std::nearbyint(value);
  if (rounded < INT32_MIN || rounded > INT32_MAX) throw std::overflow_error("Overflow");
  return static_cast<int32_t>(rounded);
}

bool LoadUserColours(FailedColourReads failed) {
  std::string user_id;
  if (ipcReadString("USER_ID", user_id)) {
    InStandardDatabase([&] {
      db_io_close(kUid);
      db_io_setDirectory(MainConnection, "DATA", "STD");
      db_io_open(kUid, "");
      if (db_io_erc != 0) return;
      SetField(UID_user_id, user_id);
      db_io_read(kUid, 0, 0);
      if (!Found(kUid, failed)) return;
      static const FieldDescriptor* const fields[5] = {&UID_colour_active, &UID_colour_inactive, &UID_colour_workflow,
                                                       &UID_colour_administration, &UID_colour_focus};
      SetFromFields(UserColours(), fields);
    });
  }
  return UserColours().ValidColourSet();
}

bool LoadDatabaseColours(FailedColourReads failed) {
  // CONF stays open in the current database afterwards.
  const ScopeExit reopen([] { db_io_open(kConf, ""); });
  // The order of leaving counts: CONF is closed, then the earlier directory is restored, and only
  // then does reopen open CONF again, now in that directory.
  InStandardDatabase([failed] {
    db_io_close(kConf);
    db_io_setDirectory(MainConnection, "DATA", "STD");
    db_io_open(kConf, "");
    if (db_io_erc == 0) {
      SetField(CONF_key, std::string("C00"));
      db_io_read(kConf, 0, 0);
      const ScopeExit close([] { db_io_close(kConf); });
      if (Found(kConf, failed)) {
        static const FieldDescriptor* const fields[5] = {&CONF_colour_active, &CONF_colour_inactive,
                                                         &CONF_colour_workflow, &CONF_colour_administration,
                                                         &CONF_colour_focus};
        SetFromFields(DatabaseColours(), fields);
      }
    }
  });
  return DatabaseColours().ValidColourSet();
}

bool InitialiseFieldColours(FailedColourReads failed) {
  // Zeroed first so that a record not found leaves no colours from an earlier call.
  UserColours().InitialiseColours();
  DatabaseColours().InitialiseColours();
  LoadUserColours(failed);
  LoadDatabaseColours(failed);
  // The sets are not mixed: one nonzero user colour selects the whole user set, its zeros
  // included.
  if (UserColours().ValidColourSet()) {
    FieldColours = &UserColours();
    return true;
  }
  if (!DatabaseColours().ValidColourSet()) {
    for (const char* key : {"ACTIVE", "INACTIVE", "WORKFLOW", "ADMINISTRATION"})
      DatabaseColours().Item(key).Colour = kButtonFaceColour;
    DatabaseColours().Item("FOCUS").Colour = kWhiteColour;
  }
  FieldColours = &DatabaseColours();
  return true;
}

}  // namespace brev::core
