// Steps the global search form, its results window and their printing share.
#pragma once

#include <string>

#include "core/record_layer.h"
#include "core/session.h"
#include "core/show_message.h"
#include "forms/ui_services.h"

namespace brev::results {

// A message box with the information icon and no title.
inline void Inform(const std::string& text) { core::ShowMessage(text, forms::vbInformation, ""); }

// Points the record layer back at the signed-on database after a search of others.
inline void SelectOwnDatabase() { core::db_io_setDirectory(core::MainConnection, core::DatabaseDir, core::DbPrefix); }

}  // namespace brev::results
