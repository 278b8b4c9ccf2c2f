// The two password rules of the standard database's configuration record
// C00 that every sign-on applies: the password life and the minimum length.
#pragma once

#include <cstdint>
#include <functional>

#include "core/field_value.h"

namespace brev::launcher {

// Today's date; tests set their own.
void SetTodaySource(std::function<core::Date()> source);
core::Date Today();

// -1 when C00 can't be read; the stored minimum when it lies in 0-10, else 0.
// Expects CONF open in the standard database.
int16_t GetMinPasswordLength();
// The password life of C00 against the UID record in the buffer: false when
// C00 can't be read, the life is no valid setting or the password expired
// (each with its message); a warning within 15 days of the expiry.
bool CheckPasswordLife();
// The network sign-on: the operating-system user, when UID knows him and he
// holds a database grant, through the database selection.
bool LogAsNetWorkUser();
// The operating-system user's name (from the password database, never the
// environment).
std::string OperatingSystemUser();

}  // namespace brev::launcher
