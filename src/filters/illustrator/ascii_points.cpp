#include "filters/illustrator/ascii_points.h"

#include <algorithm>
#include <cstring>

#include "geometry/polygon/polygon_creation.h"
#include "platform/math/matrix.h"
#include "platform/os/file_system.h"
#include "platform/os/file_table.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/number_text.h"
#include "scene/documents/document.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"

namespace vorlan {

namespace {

constexpr int32_t kLineBytes = 255;
constexpr int32_t kFieldBytes = 256;
// The shortest point line, "0 0 0" and its line end, bounds the count a file
// can hold, so a huge first line cannot size the object.
constexpr int32_t kShortestPointLine = 6;

// A line end that is the line's first byte stays in it (the number readers skip
// it as white space); 0 at the end of the file with nothing read.
int32_t ReadPointLine(FileHandle file, char* line) {
  int32_t n = 0, read = 0;
  uint8_t c = 0;
  while (FileReadByte(file, &c) == 1) {
    if ((c == '\r' || c == '\n') && read > 0) break;
    ++read;
    if (n < kLineBytes) line[n++] = char(c);
  }
  line[n] = 0;
  return read > 0;
}

// Fields run from blank to blank; one that is no number leaves its coordinate.
void ReadCoordinates(const char* line, Vector* p) {
  float* coordinate[3] = {&p->x, &p->y, &p->z};
  const char* at = line;
  for (int32_t i = 0; i < 3; ++i) {
    char field[kFieldBytes + 1];
    const char* end = std::strchr(at, ' ');
    const int32_t length = std::min(int32_t(end ? end - at : std::strlen(at)), kFieldBytes);
    std::memcpy(field, at, size_t(length));
    field[length] = 0;
    float value = 0.0f;
    if (TextToReal(field, &value)) *coordinate[i] = value;
    if (!end) break;
    at = end + 1;
  }
}

}  // namespace

int32_t ImportAsciiPoints(Document* document, const char* path) {
  SceneObject* object = document ? document->GetActiveObject() : nullptr;
  if (!object || !object->GetTag(TAG_POINT) || !path || !FileExists(path)) return 0;
  const FileHandle file = FileOpen(path, FILE_READ, 0);
  if (!file) return 0;
  char line[kLineBytes + 1];
  int32_t count = 0;
  const int32_t before = object->GetPointCount();
  if (!ReadPointLine(file, line) || !TextToLong(line, &count) || count <= 0) {
    FileClose(file);
    return 0;
  }
  count = std::min(count, FileSize(file) / kShortestPointLine);
  if (count <= 0 || int64_t(before) + count > INT32_MAX ||
      !ResizePolygonObject(object, before + count, -1, -1, -1)) {
    FileClose(file);
    return 0;
  }
  SetMouseCursor(MOUSE_BUSY);
  Matrix world, inverse;
  object->GetGlobalMatrix(world);
  MatrixInvert(inverse, world);
  int32_t read = 0;
  while (read < count && ReadPointLine(file, line)) {
    Vector p;
    ReadCoordinates(line, &p);
    MatrixMulVector(object->GetPoints()[before + read], inverse, p);
    ++read;
  }
  // Points the file did not reach are not kept.
  if (read < count) ResizePolygonObject(object, before + read, -1, -1, -1);
  object->Update();
  FileClose(file);
  SetMouseCursor(MOUSE_ARROW);
  return read > 0;
}

}  // namespace vorlan
