/*
 * Supplies default window placements, loads and stores the whole window arrangement, and moves
 * windows back onto the available screen areas. WindowLayouts::Read and Write walk the parts in
 * one fixed order with nothing between them to mark where a part begins, so the two must change
 * together. Modes, zooms and scales out of range are corrected during the read. Fitting to the
 * screen is a separate step: Read does not do it, and FitToAreas has to be called with the areas.
 */
#include "scene/settings/window_layouts.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/os/display.h"
#include "scene/files/data_stream.h"
#include "scene/files/file_result.h"
#include "scene/settings/editor_layout_fit.h"

namespace vorlan {

namespace {

WindowPlacement MakePlacement(int32_t valid, int32_t x, int32_t y, int32_t width, int32_t height) {
  WindowPlacement placement;
  placement.valid = valid;
  placement.x = x;
  placement.y = y;
  placement.width = width;
  placement.height = height;
  return placement;
}

}  // namespace

WindowPlacement DefaultTimeControlPlacement() { return MakePlacement(0, 90, 50, 400, 200); }

// The screen test only decides the valid flag; position and size are filled in either way.
WindowPlacement DefaultObjectManagerPlacement() { return MakePlacement(IsScreenWide(), 547, 0, 239, 437); }

WindowPlacement DefaultStructureManagerPlacement() { return MakePlacement(0, 90, 50, 200, 200); }

// Unlike the object manager, a screen that is not wide gets a default-constructed placement
// without these numbers.
WindowPlacement DefaultCoordinatesPlacement() {
  const int32_t wide = IsScreenWide();
  return wide ? MakePlacement(1, 547, 437, 150, 150) : WindowPlacement();
}

WindowPlacement DefaultMaterialManagerPlacement() { return MakePlacement(IsScreenWide(), 67, 344, 480, 148); }

WindowPlacement DefaultTimeManagerPlacement() {
  const int32_t wide = IsScreenWide();
  return wide ? MakePlacement(1, 67, 492, 150, 150) : WindowPlacement();
}

WindowPlacement DefaultConsolePlacement() { return MakePlacement(0, 80, 80, 320, 300); }

WindowPlacement DefaultOutputPlacement() { return MakePlacement(0, 80, 80, 360, 340); }

EditorLayout::EditorLayout() {
  for (auto& palette : commands) {
    for (int32_t& command : palette) command = -1;
  }
}

// The counts are stored so that a layout with other table sizes is noticed before its entries are
// read into these arrays.
void EditorLayout::Read(DataStream* s) {
  placement.Read(s);
  int32_t paletteCount = 0;
  int32_t iconCount = 0;
  s->ReadLong(&paletteCount);
  s->ReadLong(&iconCount);
  // Must come before the comparison: after a failed read the counts may still be 0, and the chunk
  // size error would then be set on top of the first one.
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

// Reads into a local copy and takes it over only if the stream has no error, so a broken record
// leaves the previous layout whole. A play mode outside 0..2 does not count as an error and
// becomes 1.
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

// Reads straight into the members, so values may change even if the stream fails. The checks at
// the end run in that case too and keep both modes in range: a coordinate mode of 5 becomes 0, a
// size mode of 5 becomes 1.
void CoordinatesLayout::Read(DataStream* s) {
  s->ReadLong(&coordinateMode);
  s->ReadLong(&sizeMode);
  placement.Read(s);
  if (coordinateMode < 0 || coordinateMode > 1) coordinateMode = 0;
  if (sizeMode < 0 || sizeMode > 2) sizeMode = 1;
}

void CoordinatesLayout::Write(DataStream* s) const {
  s->WriteLong(coordinateMode);
  s->WriteLong(sizeMode);
  placement.Write(s);
}

WindowLayouts::WindowLayouts() { timeManager.placement = DefaultTimeManagerPlacement(); }

void WindowLayouts::Read(DataStream* s) {
  editor.Read(s);
  // If the editor part failed, the place where the next part starts is unknown. The remaining
  // layouts keep the values they had.
  if (s->GetError()) return;

  materialManager.Read(s);

  timeManager.Read(s);

  coordinates.Read(s);

  s->ReadBool(&structure.localCoordinates);
  s->ReadBool(&structure.onlyActive);
  structure.placement.Read(s);

  s->ReadBool(&objectManager.propertyIcons);
  s->ReadLong(&objectManager.treeColumnX);
  objectManager.placement.Read(s);

  timeLine.placement.Read(s);
  s->ReadLong(&timeLine.nameColumnWidth);
  s->ReadReal(&timeLine.zoom);
  // Called once both numbers are in, because it corrects the column width as well as the zoom.
  timeLine.Clamp();

  spaceControl.Read(s);

  output.placement.Read(s);
  for (int32_t& channel : output.channels) s->ReadBool(&channel);
  s->ReadLong(&output.zoom);
  output.Clamp();

  console.Read(s);
  browser.Read(s);
  timeControl.Read(s);
}

// Picks the area that shares the largest surface with the window, then shrinks and moves the
// window until it lies inside. Null pointers or a count of 0 leave the placement alone.
void FitPlacementToAreas(WindowPlacement* p, const ScreenRect* areas, int32_t count) {
  if (!p || !areas || count <= 0) return;
  // Stays the choice if the window overlaps none of the areas.
  const ScreenRect* area = &areas[0];
  int64_t most = 0;
  for (int32_t i = 0; i < count; ++i) {
    const ScreenRect& a = areas[i];
    // Stored numbers can be anything: summed wide.
    const int64_t w = std::min<int64_t>(a.right, int64_t(p->x) + p->width) - std::max(a.left, p->x);
    const int64_t h = std::min<int64_t>(a.bottom, int64_t(p->y) + p->height) - std::max(a.top, p->y);
    // Both sides must be positive, as two negative ones would multiply to a positive surface. With
    // equal surfaces the earlier area wins.
    if (w > 0 && h > 0 && w * h > most) {
      most = w * h;
      area = &a;
    }
  }
  // Size comes before position, since the furthest allowed x and y depend on it. In an area from 0
  // to 800, a window at x 700 with width 400 keeps its width and moves to x 400.
  p->width = std::clamp(p->width, 1, std::max(area->right - area->left, 1));
  p->height = std::clamp(p->height, 1, std::max(area->bottom - area->top, 1));
  // The inner max keeps the upper limit from falling below the lower one, which std::clamp
  // requires. In an area of no width the window is still 1 wide, so right - width would lie left
  // of the area.
  p->x = std::clamp(p->x, area->left, std::max(area->left, area->right - p->width));
  p->y = std::clamp(p->y, area->top, std::max(area->top, area->bottom - p->height));
}

// The editor goes through a function of its own because it holds palettes besides its main window.
// A new window has to be added to this list, or it is never fitted.
void WindowLayouts::FitToAreas(const ScreenRect* areas, int32_t count) {
  FitEditorLayoutToAreas(&editor, areas, count);
  for (WindowPlacement* p : {&materialManager, &timeManager.placement, &coordinates.placement,
                             &structure.placement, &objectManager.placement, &timeLine.placement,
                             &spaceControl.placement, &output.placement, &console, &browser, &timeControl}) {
    FitPlacementToAreas(p, areas, count);
  }
}

// Values go out as they are, without clamping; the correction takes place on reading.
void WindowLayouts::Write(DataStream* s) const {
  editor.Write(s);

  materialManager.Write(s);

  timeManager.Write(s);

  coordinates.Write(s);

  s->WriteBool(structure.localCoordinates);
  s->WriteBool(structure.onlyActive);
  structure.placement.Write(s);

  s->WriteBool(objectManager.propertyIcons);
  s->WriteLong(objectManager.treeColumnX);
  objectManager.placement.Write(s);

  timeLine.placement.Write(s);
  s->WriteLong(timeLine.nameColumnWidth);
  s->WriteReal(timeLine.zoom);

  spaceControl.Write(s);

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

// Clamps even after a failed read, so the scales and offsets are finite in any case.
void SpaceControlLayout::Read(DataStream* s) {
  placement.Read(s);
  s->ReadBool(&tangents);
  for (float& scale : scales) s->ReadReal(&scale);
  for (Vector& offset : offsets) s->ReadVector(&offset);
  Clamp();
}

void SpaceControlLayout::Write(DataStream* s) const {
  placement.Write(s);
  s->WriteBool(tangents);
  for (float scale : scales) s->WriteReal(scale);
  for (const Vector& offset : offsets) s->WriteVector(offset.x, offset.y, offset.z);
}

// Infinities and NaN are replaced before the clamp, so an infinite scale becomes its default and
// not 10000. Offsets have no limits and only need to be finite.
void SpaceControlLayout::Clamp() {
  const SpaceControlLayout defaults;
  for (int32_t i = 0; i < 6; ++i) {
    const bool horizontal = i < 3;
    if (!std::isfinite(scales[i])) scales[i] = defaults.scales[i];
    // The first three scales have a higher lower limit than the last three: 0.001 becomes 0.05 at
    // index 0 but stays as it is at index 3.
    scales[i] = std::clamp(scales[i], horizontal ? 0.05f : 0.0001f, 10000.0f);
  }
  for (Vector& offset : offsets) {
    for (float* v : {&offset.x, &offset.y, &offset.z}) {
      if (!std::isfinite(*v)) *v = 0.0f;
    }
  }
}

void TimeLineLayout::Clamp() {
  // Only a NaN differs from itself. It has to go first, because std::clamp would hand it through;
  // an infinite zoom is left to the clamp and becomes 20.
  if (!(zoom == zoom)) zoom = 1.0f;
  zoom = std::clamp(zoom, 0.05f, 20.0f);
  nameColumnWidth = std::clamp(nameColumnWidth, 50, 32767);
}

}  // namespace vorlan
