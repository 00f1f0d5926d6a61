#pragma once
#include <string>

#include "app/Options.h"
#include "engine/DateTime.h"
#include "records/SqliteSaveStore.h"

namespace app {

// The cloud save's tools of the command line (--cloud-on, --cloud-link, --cloud-join CODE,
// --cloud-status) on the save in `folder`, against the service of --cloud, of the save's
// cloud.json, or of data/services.json, in that order. Each waits for the service (bounded by
// the requests' own time limits) and says what it did; a save it replaces is backed up first.
// Returns the exit code: 0 done, 1 refused or failed (nothing changed), 3 the save cannot be used.
int runCloudTool(const Options& options, const std::string& folder,
                 const records::SqliteSaveStore::ValueCheck& check, const engine::DateTime& now);

// The address the game and the tools use: `given` (--cloud), else the one the save folder's
// cloud.json remembers, else data/services.json's; empty when there is none.
std::string cloudServiceUrl(const std::string& given, const std::string& remembered);

// A name for this device on the service: its host name, printable and at most 40 bytes.
std::string cloudDeviceName();

}  // namespace app
