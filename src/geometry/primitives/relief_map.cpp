/*
 * Turns a texture into a height field and puts it into the document as a new object. CmdReliefMap
 * gets the dialog and the texture through replaceable services, and MakeReliefMesh divides the
 * picture into equal blocks, one mesh point for each. The block sizes are settled before anything
 * is allocated, because the point, edge and face counts follow from them. Heights are first stored
 * as raw brightness sums and scaled to the wanted height once the lowest and highest are known.
 */
#include "geometry/primitives/relief_map.h"

#include <algorithm>

#include "geometry/mesh/mesh_append.h"
#include "geometry/polygon/command_defaults.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/primitives/primitive_commands.h"
#include "geometry/primitives/primitive_dialogs.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/path.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/tags/tag.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {

namespace {

// A texture that is no picture is sampled as this many pixels square.
constexpr int32_t kShaderSize = 80;
constexpr int64_t kMaxEdges = 999999999;
constexpr int64_t kMaxQuadrangles = 1000000000;

// Block sizes and counts along one side of the picture.
struct Blocks {
  int32_t size;
  int32_t count;
};

// Needs at least 2 pixels, or the size would become 0 and the division fail. With 100 pixels a
// factor of 30 gives 3 blocks; a factor of 60 would give only one, so the size drops to 50 for 2
// blocks. Factors below 1 count as 1.
Blocks FitBlocks(int32_t pixels, int32_t factor) {
  int32_t size = std::max(factor, 1);
  if (pixels / size < 2) size = pixels / 2;
  return {size, pixels / size};
}

// Grows a block by one pixel while two blocks still fit; 0 when it cannot.
int32_t Grow(Blocks* b, int32_t pixels) {
  if (pixels / (b->size + 1) < 2) return 0;
  ++b->size;
  b->count = pixels / b->size;
  return 1;
}

// Counted in 64 bits, since the products can exceed an int32_t before the blocks have grown.
int32_t TooLarge(const Blocks& x, const Blocks& y) {
  const int64_t nx = x.count, ny = y.count;
  return ny * (nx - 1) + nx * (ny - 1) > kMaxEdges || (ny - 1) * (nx - 1) > kMaxQuadrangles;
}

}  // namespace

ReliefMapServices& GetReliefMapServices() {
  static ReliefMapServices services;
  return services;
}

PolygonObject* MakeReliefMesh(const char* name, ReliefTexture* texture, float W, float H, int32_t factor) {
  int32_t width = kShaderSize, height = kShaderSize;
  if (texture->GetPictureSize(&width, &height) && (width < 2 || height < 2)) return nullptr;
  Blocks bx = FitBlocks(width, factor), by = FitBlocks(height, factor);
  while (TooLarge(bx, by)) {
    const int32_t grew = Grow(&bx, width);
    // Grow has to come first in this condition: behind !grew it would be skipped whenever x had
    // grown, and y would stay fine. The loop gives up only when neither side can grow.
    if (!Grow(&by, height) && !grew) return nullptr;
  }
  const int32_t nx = bx.count, ny = by.count;
  const int64_t cellCount = int64_t(nx) * ny;
  if (cellCount > kMaxQuadrangles) return nullptr;
  PolygonObject* mesh = CreatePolygonObject(name, int32_t(cellCount), ny * (nx - 1) + nx * (ny - 1), 0,
                                            (ny - 1) * (nx - 1));
  Tag* uvTag = mesh ? mesh->MakeTag(TAG_UV, int32_t(cellCount), nullptr) : nullptr;
  // The order protects a missing mesh: it leaves uvTag null, so SetSmoothing is not reached.
  if (!uvTag || !mesh->SetSmoothing(1, 0.0f)) {
    if (mesh) mesh->Delete(1);
    return nullptr;
  }
  // Cell brightness: the sum of red, green and blue over the block's pixels.
  Vector* p = mesh->GetPoints();
  auto* uv = static_cast<UVCoord*>(uvTag->GetData());
  float low = 0.0f, high = 0.0f;
  for (int32_t j = 0; j < ny; ++j) {
    for (int32_t k = 0; k < nx; ++k) {
      float v = 0.0f;
      for (int32_t b = 0; b < by.size; ++b) {
        for (int32_t a = 0; a < bx.size; ++a) {
          // Dividing by the full picture size keeps the coordinates below 1. Pixels left over
          // after the last whole block are not sampled.
          const Vector c = texture->Sample(float(k * bx.size + a) / float(width),
                                           float(j * by.size + b) / float(height));
          v += c.x + c.y + c.z;
        }
      }
      const int32_t i = j * nx + k;
      // Both axes use the step W / (nx - 1), so the cells are square and the depth follows from
      // the row count. With W = 100, nx = 5 and ny = 3, x runs from -50 to 50 and z takes 25, 0
      // and -25. FitBlocks and Grow keep at least 2 blocks, so the divisor is not 0.
      p[i] = Vector((float(k) / float(nx - 1) - 0.5f) * W, v, float(ny / 2 - j) / float(nx - 1) * W);
      uv[i] = {float(k) / float(nx - 1), float(j) / float(ny - 1)};
      low = i == 0 ? v : std::min(low, v);
      high = i == 0 ? v : std::max(high, v);
    }
  }
  // A picture of one brightness would divide by 0; with 1 instead, all points end up at -H / 2.
  // Otherwise, with low 2 and high 6, a sum of 3 becomes -0.25 * H.
  const float range = high - low != 0.0f ? high - low : 1.0f;
  for (int32_t i = 0; i < nx * ny; ++i) p[i].y = ((p[i].y - low) / range - 0.5f) * H;
  Quadrangle* q = mesh->GetQuadrangles();
  for (int32_t j = 0; j + 1 < ny; ++j) {
    for (int32_t k = 0; k + 1 < nx; ++k) {
      const int32_t i = j * nx + k;
      AppendQuadrangle(q, i, i + 1, i + nx + 1, i + nx);
    }
  }
  Edge* e = mesh->GetEdges();
  for (int32_t j = 0; j < ny; ++j) {
    for (int32_t k = 0; k + 1 < nx; ++k) AppendEdge(e, j * nx + k, j * nx + k + 1);
  }
  for (int32_t j = 0; j + 1 < ny; ++j) {
    for (int32_t k = 0; k < nx; ++k) AppendEdge(e, j * nx + k, (j + 1) * nx + k);
  }
  return mesh;
}

int32_t CmdReliefMap(Document* document, DialogWindow* parent) {
  const ReliefMapServices& services = GetReliefMapServices();
  const auto bindTexture = services.bindTexture.Get();
  if (!document || !bindTexture) return 0;
  ReliefMapDefaults& r = reliefMapDefaults;
  // With the dialogs off the stored defaults are used as they are.
  if (OptionDialogsOn() && services.runDialog.CallOr(0, document, parent, &r) == 0) return 0;
  char documentPath[kMaxPath];
  JoinPath(documentPath, document->GetDirectory(), document->GetName());
  ReliefTexture* texture = nullptr;
  const int32_t error = bindTexture(documentPath, r.picturePath, &texture);
  if (error || !texture) {
    services.showFileError.Call(error, parent);
    return 0;
  }
  // Set after the last early return, so the arrow is restored on each path that follows.
  SetMouseCursor(MOUSE_BUSY);
  const int32_t made = FinishCreate(document, MakeReliefMesh(r.name, texture, r.width, r.height, r.factor), 1);
  // The mesh keeps only sampled values, so the texture can go as soon as it is built.
  delete texture;
  SetMouseCursor(MOUSE_ARROW);
  return made;
}

}  // namespace vorlan
