/*
 * Writes an object's points, or just the selected ones, to a text file in global coordinates: the
 * count on the first line, then x, y and z of one point per line.
 */
#include "managers/structure/ascii_points_export.h"

#include <charconv>
#include <string>
#include <vector>

#include "platform/math/matrix.h"
#include "platform/os/file_table.h"
#include "scene/index_selection.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

// Fixed six decimals, independent of the process locale.
void AppendReal(std::string* out, float value) {
  // The largest float needs 39 digits before the point; sign, point and six decimals bring that to
  // 47.
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  out->append(text, result.ec == std::errc() ? result.ptr : text);
}

}  // namespace

int32_t WriteAsciiPoints(const char* path, SceneObject* object, int32_t selectedOnly) {
  if (!path || !object) return 0;
  const Vector* points = object->GetPoints();
  const int32_t count = object->GetPointCount();
  ElementSelections* selections = object->GetElementSelections();
  if (selectedOnly && !selections) return 0;
  // Gathered first because the count precedes the points; an object without a point array writes a
  // count of 0.
  std::vector<int32_t> listed;
  for (int32_t i = 0; i < count && points; ++i) {
    if (!selectedOnly || selections->points.IsSelected(i)) listed.push_back(i);
  }
  Matrix global;
  object->GetGlobalMatrix(global);
  std::string text = std::to_string(listed.size()) + "\n";
  for (int32_t i : listed) {
    Vector world;
    MatrixMulVector(world, global, points[i]);
    AppendReal(&text, world.x);
    text += ' ';
    AppendReal(&text, world.y);
    text += ' ';
    AppendReal(&text, world.z);
    text += '\n';
  }
  const FileHandle file = FileOpen(path, FILE_WRITE, 0);
  if (!file) return 0;
  // A short write drops the file and reports failure; otherwise the result of closing decides.
  if (FileWrite(file, text.data(), int32_t(text.size())) != int32_t(text.size())) {
    FileDiscard(file);
    return 0;
  }
  return FileClose(file) ? 1 : 0;
}

}  // namespace vorlan
