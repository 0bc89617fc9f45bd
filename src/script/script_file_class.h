#pragma once
// The file class of the built-in library, and the file requester it shows.
#include <cstdint>

namespace vorlan {

// Shows the system file requester preset with path (kMaxPath bytes, in and
// out) for the string-table filter list filterId (ids above 3000 ask for a
// save requester); 1 when a file was chosen. The window layer installs it;
// without one FileSelect answers as cancelled.
using ScriptFileRequester = int32_t (*)(char* path, int32_t filterId);
ScriptFileRequester SetScriptFileRequester(ScriptFileRequester requester);

}  // namespace vorlan
