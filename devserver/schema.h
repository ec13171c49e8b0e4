#pragma once

#include "devserver/sqlite.h"

namespace zem::devserver {

// Brings the database to the current schema; a newer database than this program knows is refused.
Status Migrate(Db& db);

}  // namespace zem::devserver
