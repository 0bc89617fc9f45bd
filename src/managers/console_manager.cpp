/*
 * Ties the console window to a placement record that outlives its opening and closing. Open marks
 * the record as open and applies it, CanClose stores the window's place, and ApplyLayout makes the
 * window match the record.
 */
#include "managers/console_manager.h"

#include "scene/files/data_stream.h"

namespace vorlan {

namespace {

constexpr int32_t kStartX = 80, kStartY = 80, kStartWidth = 320, kStartHeight = 300;

}  // namespace

// A record passed in is overwritten with the starting values, so a saved layout must be read after
// construction.
ConsoleManager::ConsoleManager(WindowPlacement* record) : placement_(record ? record : &own_) {
  placement_->valid = 0;
  placement_->x = kStartX;
  placement_->y = kStartY;
  placement_->width = kStartWidth;
  placement_->height = kStartHeight;
}

ConsoleManager::~ConsoleManager() {
  Close();
}

QWidget* ConsoleManager::Open() {
  if (IsOpen()) {
    ToFront();
    return GetHwnd();
  }
  QWidget* opened = ConsoleWindow::Open();
  if (opened) {
    // Must come before ApplyLayout, which closes the window when the flag is 0.
    placement_->valid = 1;
    ApplyLayout();
  }
  return opened;
}

int32_t ConsoleManager::CanClose() {
  StoreLayout();
  return ConsoleWindow::CanClose();
}

void ConsoleManager::ApplyLayout() {
  if (!placement_->valid) {
    Close();
    return;
  }
  if (IsOpen()) {
    ToFront();
  } else if (!ConsoleWindow::Open()) {
    // The base class opens it here, since this class's Open would call back into ApplyLayout.
    return;
  }
  // Without a positive width and height only the position is applied.
  const bool withSize = placement_->width > 0 && placement_->height > 0;
  WindowPlacement::Apply(this, *placement_, withSize);
  Show(true);
}

void ConsoleManager::StoreLayout() {
  WindowPlacement::Store(this, placement_, true);
}

void ConsoleManager::ReadLayout(DataStream* stream) {
  placement_->Read(stream);
}

void ConsoleManager::WriteLayout(DataStream* stream) const {
  placement_->Write(stream);
}

}  // namespace vorlan
