#pragma once

namespace vorlan {

// The Text command's entry in the main command table.
void RegisterTextCommands();

}  // namespace vorlan
