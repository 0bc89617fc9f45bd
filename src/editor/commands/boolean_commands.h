#pragma once
// The Boolean command's entry in the main window's command table.

namespace vorlan {

// "Boolean..." (kToolsBoolean): a create command that records its own undo step.
void RegisterBooleanCommands();

}  // namespace vorlan
