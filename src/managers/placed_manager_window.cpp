#include "managers/placed_manager_window.h"

#include "scene/files/data_stream.h"

namespace vorlan {

QWidget* PlacedManagerWindow::Open() {
  if (IsOpen()) {
    ToFront();
    return GetHwnd();
  }
  QWidget* widget = ScrollWindow::Open();
  if (!widget) return nullptr;
  placement_->valid = 1;
  Opened();
  WindowPlacement::Apply(this, *placement_, true);
  return widget;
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
