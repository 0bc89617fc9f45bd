/*
 * Opens the 3D Studio options dialog and hands its result back unchanged.
 */
#include "filters/studio3ds/studio3ds_commands.h"

#include "filters/studio3ds/studio3ds_options_dialog.h"

namespace vorlan {

int32_t CmdStudio3dsPreferences(Document*, DialogWindow* parent) {
  return Studio3dsOptionsDialog::Run(parent);
}

}  // namespace vorlan
