// The IndexedFaceSet conversion: faces of three and four corners are kept,
// larger ones triangulated, and only the points some face uses are built,
// in the file's order.
#include <cstdint>
#include <vector>

#include "geometry/mesh/mesh_append.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/triangulation/triangulator.h"
#include "platform/gui/dialog_window.h"
#include "platform/math/vector.h"
#include "platform/os/memory.h"
#include "platform/os/res_string.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/uv_tag.h"
#include "vrml/vrml2/vrml2_nodes.h"
#include "vrml/vrml2/vrml2_parser.h"

namespace vorlan {

namespace {

constexpr int32_t kSplineObjectName = 4348;

// Does nothing without a progress display; every must not be zero.
void StepBusy(Vrml2Parser* parser, int64_t i, int32_t every) {
  if (parser->GetProgress() && i % every == 0) parser->GetProgress()->StepBusy();
}

// Swaps x and z, which mirrors the shape and so reverses the sense in which its faces turn.
Vector ScenePoint(const float* p) { return Vector(p[2], p[1], p[0]); }

}  // namespace

// Works in two passes over the corner list: the first checks indices, triangulates and counts, the
// second fills an object created with exactly those counts. Both must therefore treat each face
// alike. Returns null when nothing can be built.
SceneObject* Vrml2IndexedFaceSet::BuildGeometry(Vrml2Parser* parser) {
  // Cleared first and set at the very end, so a failed build leaves no earlier object behind.
  converted = nullptr;
  Vrml2MFVec3f* points = coord.node ? coord.node->GetCoordinates(parser) : nullptr;
  Vrml2MFVec2f* uvs = texCoord.node ? texCoord.node->GetTexCoordinates(parser) : nullptr;
  const int32_t pointCount = points ? points->Count() : 0;
  if (pointCount <= 0) return nullptr;

  // A working copy of the corner list; triangulated large faces are appended.
  const auto* given = static_cast<const Vrml2MFInt32*>(ResolveField(&coordIndex, parser));
  std::vector<int32_t> corners(size_t(given->Count()));
  for (int32_t i = 0; i < given->Count(); ++i) corners[size_t(i)] = *static_cast<const int32_t*>(given->elements.Get(i));

  // Zero marks a point no face uses; other entries are the new point number plus one.
  std::vector<int32_t> map(size_t(pointCount), 0);
  int32_t used = 0, triangles = 0, quadrangles = 0;
  // Fixed before triangles are appended, or this loop would go on to count them a second time.
  const size_t firstPassEnd = corners.size();
  size_t start = 0;
  int32_t n = 0;
  std::vector<Vector> outline;
  for (size_t i = 0; i <= firstPassEnd; ++i) {
    StepBusy(parser, int64_t(i), 200);
    // The extra round past the end acts as a separator and closes a last face written without one.
    const int32_t index = i < firstPassEnd ? corners[i] : -1;
    if (index != -1) {
      if (index < 0 || index >= pointCount) return nullptr;
      if (map[size_t(index)] == 0) map[size_t(index)] = ++used;
      ++n;
      continue;
    }
    if (n == 3) {
      ++triangles;
    } else if (n == 4) {
      ++quadrangles;
    } else if (n > 4) {
      outline.resize(size_t(n));
      for (int32_t k = 0; k < n; ++k) {
        outline[size_t(k)] = ScenePoint(static_cast<const float*>(points->elements.Get(corners[start + size_t(k)])));
      }
      int32_t* result = nullptr;
      int32_t count = 0;
      // The result numbers corners within this outline, so each is looked up from start to get the
      // file's point number.
      if (TriangulateOutline(n, outline.data(), &count, &result)) {
        for (int32_t t = 0; t < count; ++t) {
          // The separator goes in front because the given list may end without one. A lone 0 1 2 3
          // 4 ends up as five -1 entries followed by three groups of -1 and three corners.
          corners.push_back(-1);
          for (int32_t c = 0; c < 3; ++c) {
            const int32_t corner = corners[start + size_t(result[3 * t + c])];
            corners.push_back(corner);
          }
          ++triangles;
        }
        MemFree(result);
      }
      // Blanks the large face so that the second pass meets just its triangles.
      for (int32_t k = 0; k < n; ++k) corners[start + size_t(k)] = -1;
    }
    start = i + 1;
    n = 0;
  }
  if (used == 0 || triangles + quadrangles == 0) return nullptr;
  // The used points keep the file's order, so a mesh we wrote comes back with
  // its points where they were and is written again as it was.
  used = 0;
  // Numbers so far follow first use: faces naming point 5 before point 2 gave them 1 and 2, and
  // this turns them into 2 and 1.
  for (int32_t& entry : map) {
    if (entry != 0) entry = ++used;
  }

  char fallback[kResStringSize] = {};
  if (!defName) LoadResString(kSplineObjectName, fallback);
  PolygonObject* object = CreatePolygonObject(defName ? defName : fallback, used, 0, triangles, quadrangles);
  if (!object) return nullptr;
  const float f = parser->GetSettings()->vrml2.factor;
  Vector* out = object->GetPoints();
  for (int32_t i = 0; i < pointCount; ++i) {
    StepBusy(parser, i, 100);
    if (map[size_t(i)] == 0) continue;
    VectorMulReal(out[map[size_t(i)] - 1], ScenePoint(static_cast<const float*>(points->elements.Get(i))), f);
  }

  const auto* uvIndex = static_cast<const Vrml2MFInt32*>(ResolveField(&texCoordIndex, parser));
  if (uvs && uvIndex->Count() > 0 && object->MakeTag(TAG_UV, used, nullptr)) {
    auto* uv = static_cast<UVCoord*>(object->GetTagData(TAG_UV, 0));
    // The lists are matched entry by entry, separators included. Triangulation lengthens the
    // corner list, and the tag then stays unfilled.
    if (uv && size_t(uvIndex->Count()) == corners.size()) {
      for (size_t k = 0; k < corners.size(); ++k) {
        const int32_t point = corners[k];
        const int32_t t = *static_cast<const int32_t*>(uvIndex->elements.Get(int32_t(k)));
        if (point < 0 || point >= pointCount || t < 0 || t >= uvs->Count()) continue;
        const auto* p = static_cast<const float*>(uvs->elements.Get(t));
        // There is one coordinate per point, so where faces share a point the last one read wins.
        uv[map[size_t(point)] - 1] = UVCoord{p[0], 1.0f - p[1]};
      }
    }
  }

  const int32_t ccwOrder = static_cast<const Vrml2SFBool*>(ResolveField(&ccw, parser))->value;
  Triangle* triangle = object->GetTriangles();
  Quadrangle* quadrangle = object->GetQuadrangles();
  int32_t face[4] = {};
  n = 0;
  for (size_t i = 0; i <= corners.size(); ++i) {
    StepBusy(parser, int64_t(i), 100);
    const int32_t index = i < corners.size() ? corners[i] : -1;
    if (index != -1) {
      if (index < 0 || index >= pointCount) {
        object->Delete(1);
        return nullptr;
      }
      // Corners beyond the fourth are counted but not stored, which keeps the write inside face.
      if (n < 4) face[n] = map[size_t(index)] - 1;
      ++n;
      continue;
    }
    if (n == 3) {
      // The mirrored axes turn a counter-clockwise face round, so its corners are taken backwards.
      if (ccwOrder) AppendTriangle(triangle, face[2], face[1], face[0]);
      else AppendTriangle(triangle, face[0], face[1], face[2]);
    } else if (n == 4) {
      if (ccwOrder) AppendQuadrangle(quadrangle, face[3], face[2], face[1], face[0]);
      else AppendQuadrangle(quadrangle, face[0], face[1], face[2], face[3]);
    }
    n = 0;
  }
  // Our own meshes are read as written: aligned, merged or cleaned again a
  // mesh would change on every trip.
  if (!parser->ownFile) {
    AlignPolygonNormals(object, 0);
    OptimisePoints(object);
    CleanPolygons(object);
  }
  // After the cleaning, which turns degenerate quadrangles into triangles
  // whose new sides need edges too.
  BuildEdges(object);
  const float crease = ResolveFloat(creaseAngle, parser);
  // An angle of 0.001 or less leaves the object without smoothing.
  if (crease > 0.001f) object->SetSmoothing(1, crease);
  object->Update();
  converted = object;
  return object;
}

}  // namespace vorlan
