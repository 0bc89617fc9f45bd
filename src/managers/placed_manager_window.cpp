/*
 * Ties a window's life to the placement record it points at: Open marks the record valid and
 * applies it, StoreLayout fills it from the window, and StoreClosed fills it and then clears the
 * mark. WriteLayout and ReadLayout pass only the record to the stream, so a layout that was read
 * reaches an open window through ApplyLayout.
 */
#include "managers/placed_manager_window.h"

#include "platform/gui/key_state.h"
#include "platform/gui/virtual_keys.h"
#include "scene/files/data_stream.h"

namespace vorlan {

QWidget* PlacedManagerWindow::Open() {
  if (IsOpen()) {
    ToFront();
    return GetHwnd();
  }
  QWidget* widget = ScrollWindow::Open();
  if (!widget) return nullptr;
  // Set only once the window exists, so a failed open leaves the record untouched. It undoes the 0
  // of an earlier StoreClosed.
  placement_->valid = 1;
  Opened();
  WindowPlacement::Apply(this, *placement_, true);
  return widget;
}

int32_t PlacedManagerWindow::HasStatus() {
  return 1;
}

int32_t PlacedManagerWindow::BeginEvent() {
  if (managerHost_) managerHost_->StopDrawing();
  if (Application* application = GetApplication()) application->optionDialogs = 1;
  return 1;
}

void PlacedManagerWindow::ForwardCommand(int32_t id) {
  if (managerHost_) managerHost_->ForwardCommand(id);
}

void PlacedManagerWindow::CommandForKey(int32_t key) {
  if (!managerHost_) return;
  int32_t command = 0;
  const int32_t own = managerHost_->MapKey(key, KeyStateDown(VK_CONTROL) ? 1 : 0,
                                           KeyStateDown(VK_SHIFT) ? 1 : 0, &command);
  // A command still at 0 means there is nothing to run, whatever own says.
  if (command && own) {
    Command(command);
  } else if (command) {
    ForwardCommand(command);
  }
}

void PlacedManagerWindow::StoreClosed() {
  StoreLayout();
  // A window the user closed stays closed at the next start.
  placement_->valid = 0;
}

void PlacedManagerWindow::WriteLayout(DataStream* stream) const {
  placement_->Write(stream);
}

void PlacedManagerWindow::ReadLayout(DataStream* stream) {
  placement_->Read(stream);
}

void PlacedManagerWindow::ApplyLayout() {
  WindowPlacement::Restore(this, *placement_, true);
}

void PlacedManagerWindow::StoreLayout() {
  WindowPlacement::Store(this, placement_, true);
}

}  // namespace vorlan
