/*
 * Opens the DirectX options dialog over the given parent; the document is ignored.
 */
#include "filters/directx/directx_commands.h"

#include "filters/directx/directx_options_dialog.h"

namespace vorlan {

int32_t CmdDirectXPreferences(Document*, DialogWindow* parent) {
  return DirectXOptionsDialog::Run(parent);
}

}  // namespace vorlan
