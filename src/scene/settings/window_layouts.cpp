#include "scene/settings/window_layouts.h"

#include <algorithm>
#include <initializer_list>

#include "platform/os/display.h"
#include "scene/files/data_stream.h"
#include "scene/files/file_result.h"

namespace vorlan {

WindowPlacement DefaultTimeControlPlacement() {
  WindowPlacement placement;
  placement.x = 90;
  placement.y = 50;
  placement.width = 400;
  placement.height = 200;
  return placement;
}

WindowPlacement DefaultObjectManagerPlacement() {
  WindowPlacement placement;
  placement.valid = IsScreenWide();
  placement.x = 547;
  placement.y = 0;
  placement.width = 239;
  placement.height = 437;
  return placement;
}

EditorLayout::EditorLayout() {
  for (auto& palette : commands) {
    for (int32_t& command : palette) command = -1;
  }
}

void EditorLayout::Read(DataStream* s) {
  placement.Read(s);
  int32_t paletteCount = 0;
  int32_t iconCount = 0;
  s->ReadLong(&paletteCount);
  s->ReadLong(&iconCount);
  if (s->GetError()) return;
  if (paletteCount != kPaletteCount || iconCount != kPaletteIcons) {
    s->SetError(FILE_RESULT_CHUNK_SIZE);
    return;
  }
  for (WindowPlacement& palette : palettes) palette.Read(s);
  for (auto& palette : commands) {
    for (int32_t& command : palette) s->ReadLong(&command);
  }
}

void EditorLayout::Write(DataStream* s) const {
  placement.Write(s);
  s->WriteLong(kPaletteCount);
  s->WriteLong(kPaletteIcons);
  for (const WindowPlacement& palette : palettes) palette.Write(s);
  for (const auto& palette : commands) {
    for (int32_t command : palette) s->WriteLong(command);
  }
}

void TimeManagerLayout::Read(DataStream* s) {
  TimeManagerLayout read;
  for (int32_t* v : {&read.recordPosition, &read.recordScale, &read.recordDirection, &read.recordChildren})
    s->ReadBool(v);
  s->ReadLong(&read.playMode);
  s->ReadLong(&read.fps);
  read.placement.Read(s);
  if (s->GetError() != FILE_RESULT_OK) return;
  if (read.playMode < 0 || read.playMode > 2) read.playMode = 1;
  *this = read;
}

void TimeManagerLayout::Write(DataStream* s) const {
  for (int32_t v : {recordPosition, recordScale, recordDirection, recordChildren}) s->WriteBool(v);
  s->WriteLong(playMode);
  s->WriteLong(fps);
  placement.Write(s);
}

void WindowLayouts::Read(DataStream* s) {
  editor.Read(s);
  if (s->GetError()) return;

  materialManager.Read(s);

  timeManager.Read(s);

  s->ReadLong(&coordinates.coordinateMode);
  s->ReadLong(&coordinates.sizeMode);
  coordinates.placement.Read(s);

  s->ReadBool(&structure.localCoordinates);
  s->ReadBool(&structure.onlyActive);
  structure.placement.Read(s);

  s->ReadBool(&objectManager.propertyIcons);
  s->ReadLong(&objectManager.treeColumnX);
  objectManager.placement.Read(s);

  timeLine.placement.Read(s);
  s->ReadLong(&timeLine.nameColumnWidth);
  s->ReadReal(&timeLine.zoom);
  timeLine.Clamp();

  spaceControl.placement.Read(s);
  s->ReadBool(&spaceControl.tangents);
  for (float& scale : spaceControl.scales) s->ReadReal(&scale);
  for (Vector& offset : spaceControl.offsets) s->ReadVector(&offset);

  output.placement.Read(s);
  for (int32_t& channel : output.channels) s->ReadBool(&channel);
  s->ReadLong(&output.zoom);
  output.Clamp();

  console.Read(s);
  browser.Read(s);
  timeControl.Read(s);
}

void WindowLayouts::Write(DataStream* s) const {
  editor.Write(s);

  materialManager.Write(s);

  timeManager.Write(s);

  s->WriteLong(coordinates.coordinateMode);
  s->WriteLong(coordinates.sizeMode);
  coordinates.placement.Write(s);

  s->WriteBool(structure.localCoordinates);
  s->WriteBool(structure.onlyActive);
  structure.placement.Write(s);

  s->WriteBool(objectManager.propertyIcons);
  s->WriteLong(objectManager.treeColumnX);
  objectManager.placement.Write(s);

  timeLine.placement.Write(s);
  s->WriteLong(timeLine.nameColumnWidth);
  s->WriteReal(timeLine.zoom);

  spaceControl.placement.Write(s);
  s->WriteBool(spaceControl.tangents);
  for (float scale : spaceControl.scales) s->WriteReal(scale);
  for (const Vector& offset : spaceControl.offsets) s->WriteVector(offset.x, offset.y, offset.z);

  output.placement.Write(s);
  for (int32_t channel : output.channels) s->WriteBool(channel);
  s->WriteLong(output.zoom);

  console.Write(s);
  browser.Write(s);
  timeControl.Write(s);
}

void OutputLayout::Clamp() {
  // The zoom indexes the zoom tables: anything else is fit.
  if (zoom < 0 || zoom > 7) zoom = 0;
}

void TimeLineLayout::Clamp() {
  if (!(zoom == zoom)) zoom = 1.0f;
  zoom = std::clamp(zoom, 0.05f, 20.0f);
  nameColumnWidth = std::clamp(nameColumnWidth, 50, 32767);
}

}  // namespace vorlan
