// The stores that belong to the open database (saved criteria, synonyms and
// field definitions), freed together when it closes.
#pragma once

namespace brev::engine {

// Called once at engine start-up. Lets database close free them.
void Install_Database_Stores();

}  // namespace brev::engine
