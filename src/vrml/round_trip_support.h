#pragma once
// The round-trip tables' tools: the writers and what their formats keep, a
// scene's meshes in world space, and the comparison of a scene with what a
// reader gives back (points, face areas per material, objects, names).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "animation/animation_types.h"
#include "filters/directx/directx_writer.h"
#include "filters/dxf/dxf_reader.h"
#include "filters/kit/export_identifiers.h"
#include "filters/kit/export_meshes.h"
#include "filters/kit/frame_rules.h"
#include "filters/kit/kit_test_support.h"
#include "filters/kit/material_routines.h"
#include "filters/quickdraw3d/quickdraw3d_reader.h"
#include "filters/scene_formats.h"
#include "filters/studio3ds/studio3ds_reader.h"
#include "filters/studio3ds/studio3ds_writer.h"
#include "filters/wavefront/wavefront_reader.h"
#include "filters/wavefront/wavefront_writer.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/primitives/primitive_meshes.h"
#include "geometry/spline/spline_object.h"
#include "materials/standard_material.h"
#include "objects/light_object.h"
#include "objects/nurbs/bezier_object.h"
#include "objects/object_types.h"
#include "objects/tracks/camera_light_tracks.h"
#include "platform/math/matrix.h"
#include "platform/os/text.h"
#include "platform/pictures/outside_tool_support.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/element_factories.h"
#include "scene/light_data.h"
#include "scene/files/file_context.h"
#include "scene/material.h"
#include "scene/settings/preferences_record.h"
#include "scene/time.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "vrml/vrml1/vrml1_reader.h"
#include "vrml/vrml1/vrml1_writer.h"
#include "vrml/vrml2/vrml2_load.h"
#include "vrml/vrml2/vrml2_writer.h"
#include "vrml/vrml2/vrml2_writer_test_support.h"
#include "vrml/vrml_own_files.h"

namespace vorlan::testing::round_trip {

// ---------------------------------------------------------------- the formats

enum class Kept {
  kNothing,  // every face reads back with one material
  kNames,    // a material of the name (no colour: our writer makes no .mtl)
  kColours,  // a material of the colour
};

enum class Names {
  kNone,        // the format keeps no object names
  kSame,        // as in the document, repeats too
  kExact,       // as written, made unique
  kGroups,      // Wavefront: the group names of the object and its parents, each with "_"
  kCut10,       // 3D Studio: ten characters
  kLayer,       // DXF: a layer per object, upper case, R12's characters, 31 long
  kIdentifier,  // VRML: identifiers
};

struct Format {
  const char* name;
  const char* suffix;
  FileResult (*save)(FileContext*);
  FileResult (*load)(FileContext*);  // null: no reader of ours
  bool animation;                    // keeps tracks: compared at several frames
  Kept materials;                    // what the file keeps of each face's material
  bool objects;                      // keeps one object per object written
  bool pieces;                       // writes big meshes in parts (the Pieces scene runs only here)
  Names names;
  bool assimp;              // assimp reads the format
  bool tovrml;              // tovrmlx3d reads the format
  float precision = 0.02f;  // how near a point comes back, in units
  bool order = false;       // siblings read back in the order written
  float relative = 0.0f;    // and more, this share of its distance from the origin
  // A file read back and written again is the first file (outside what the
  // reader is made to drop); else the second and third files are compared,
  // as where names and numbers change once.
  bool firstKept = false;
};

// The writer's factor: assimp reads the file's units.
inline float WriterFactor(const Format& format, const FilterSettings& settings) {
  if (std::strcmp(format.name, "DirectX") == 0) return settings.directX.factor;
  if (std::strcmp(format.name, "Studio3ds") == 0) return settings.studio3ds.factor;
  return settings.wavefront.factor;
}

inline FileResult SaveDocument(FileContext* context) {
  context->loadObjects = context->loadMaterials = context->loadEnvironment = 1;
  return DocumentWriter(context);
}
inline FileResult LoadDocument(FileContext* context) {
  context->loadEnvironment = 1;
  context->mode = 0;
  return DocumentReader(context);
}

inline const Format kFormats[] = {
    {"Document", "vlx", SaveDocument, LoadDocument, true, Kept::kColours, true, false, Names::kSame,
     false, false, 0.02f, true, 0.0f, true},
    {"Wavefront", "obj", SaveWavefront, LoadWavefront, false, Kept::kNames, true, false,
     Names::kGroups, true, false, 0.02f, true},
    {"Studio3ds", "3ds", SaveStudio3ds, LoadStudio3ds, false, Kept::kColours, true, true,
     Names::kCut10, true, false, 0.02f, true, 0.0f, true},
    // No reader of ours: assimp reads it, and its Wavefront export comes back.
    // Matrices in six decimals, read in float: points 28,000 units out under
    // four turned and scaled frames came back 0.026 off.
    {"DirectX", "x", SaveDirectX, nullptr, false, Kept::kColours, true, false, Names::kNone, true,
     false, 0.02f, false, 2e-6f},
    // assimp reads the POLYLINE faces the writer makes by default as lines.
    {"Dxf", "dxf", SaveDxf, LoadDxf, false, Kept::kNothing, true, false, Names::kLayer, false,
     false},
    // Objects come back as "Part n", one per Mesh: a big one in Meshes of at
    // most the Maximum points, so faces are compared per colour only.
    {"QuickDraw3D", "3dmf", SaveQuickDraw3D, LoadQuickDraw3D, false, Kept::kColours, false, true,
     Names::kNone, false, false, 0.02f, true},
    // Matrices with three decimals, each object's own rounding: axes rounded
    // by 5e-4 move its points up to 800 units from its origin by 0.4 (0.13
    // seen on a patch 250 units wide); small objects lose area to the points'
    // three decimals (the 1 % area check above 0.1).
    {"Vrml1", "wrl", SaveVrml1, LoadVrml1, false, Kept::kColours, true, false, Names::kIdentifier,
     false, true, 0.45f, true},
    // Turns as axis and angle in six decimals: about 1e-6 radians off per
    // level, 0.024 units seen on points 6,800 units out under three levels.
    {"Vrml2", "wrl", SaveVrml2, LoadVrml2, true, Kept::kColours, true, false, Names::kIdentifier,
     false, true, 0.02f, true, 5e-6f},
};

// ---------------------------------------------------------------- what a scene holds

inline Time Seconds(double s) {
  Time t;
  return t.SetSeconds(s);
}

inline Vector ColourOf(Material* material) {
  Vector c(-1, -1, -1);
  if (material) material->GetChannelColor(&c, CHANNEL_COLOR);
  return c;
}

// A mesh in world space: its points, the area and count of its faces and its material.
struct MeshShot {
  SceneObject* object = nullptr;
  std::string name;
  Material* material = nullptr;
  std::vector<Vector> points;
  double area = 0;
  int32_t triangles = 0;  // a quadrangle counts two; faces without area none
  // The same, with faces on the corners of earlier ones left out.
  double uniqueArea = 0;
  int32_t unique = 0;
  // Faces near the bound of having no area (Sliver): counted or not.
  int32_t slivers = 0;
  double sliverArea = 0;  // of the slivers counted
  // Points of meshes of slivers only, and points on no face with area but
  // slivers, which a reader that drops such faces may clean away with them.
  std::vector<Vector> spare;
  // Faces, but none with area or near the bound (a mesh flattened to a line or
  // a point): not an object to find again, but the file's rounding may give
  // its faces a sliver's area, so faces read back may lie on its points.
  bool flat = false;
};

// Nothing but slivers: it may come back with fewer faces, or none.
inline bool OnlySlivers(const MeshShot& s) { return s.triangles <= s.slivers; }

inline double TriangleArea(const Vector& a, const Vector& b, const Vector& c) {
  const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
  const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  const double x = uy * vz - uz * vy, y = uz * vx - ux * vz, z = ux * vy - uy * vx;
  return 0.5 * std::sqrt(x * x + y * y + z * z);
}

// Twice the area over the square of the longest side, whichever corner comes
// first (about the sine of the smallest angle); 0 when all corners meet.
inline double Thinness(const Vector& a, const Vector& b, const Vector& c) {
  auto square = [](const Vector& p, const Vector& q) {
    const double x = q.x - p.x, y = q.y - p.y, z = q.z - p.z;
    return x * x + y * y + z * z;
  };
  const double longest = std::max({square(a, b), square(b, c), square(c, a)});
  return longest > 0 ? 2 * TriangleArea(a, b, c) / longest : 0;
}

// Two corners at one place, or all three on a line.
inline bool Degenerate(const Vector& a, const Vector& b, const Vector& c) {
  return Thinness(a, b, c) <= 1e-3;
}

// The row's precision (set per row before comparing).
inline float kPointTolerance = 0.02f;
inline float kPointRelative = 0.0f;

// A face that the rounding of its points in a file can put on either side of
// that bound: its thinness above a tenth of it and below ten times of it (a
// mesh flattened almost to a line) or, above a tenth, at any thinness while its
// height over its longest side is within a tenth of the precision (a face
// standing across a flattened plane, tilted by the rounding of the matrices
// above it); or all of it within a tenth of the precision (a mesh scaled
// almost to a point).
inline bool Sliver(const Vector& a, const Vector& b, const Vector& c) {
  const double thin = Thinness(a, b, c);
  const double tiny = kPointTolerance / 10.0;
  auto near = [tiny](const Vector& p, const Vector& q) {
    return std::fabs(p.x - q.x) < tiny && std::fabs(p.y - q.y) < tiny && std::fabs(p.z - q.z) < tiny;
  };
  const double x = double(b.x) - a.x, y = double(b.y) - a.y, z = double(b.z) - a.z;
  const double u = double(c.x) - b.x, v = double(c.y) - b.y, w = double(c.z) - b.z;
  const double r = double(a.x) - c.x, s = double(a.y) - c.y, t = double(a.z) - c.z;
  const double longest =
      std::sqrt(std::max({x * x + y * y + z * z, u * u + v * v + w * w, r * r + s * s + t * t}));
  const bool low = longest > 0 && 2 * TriangleArea(a, b, c) / longest < tiny;
  return (thin > 1e-4 && (thin < 1e-2 || low)) || (near(a, b) && near(a, c));
}

inline Material* MaterialOf(SceneObject* object) {
  for (SceneObject* o = object; o; o = o->GetUp()) {
    if (Material* m = o->GetTextureMaterial(0)) return m;
  }
  return nullptr;
}

inline void TakeMeshes(SceneObject* first, std::vector<MeshShot>* out) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    int32_t temporary = 0;
    if (SceneObject* mesh = MakeExportMesh(object, &temporary)) {
      Matrix m;
      object->GetGlobalMatrix(m);
      MeshShot shot;
      shot.object = object;
      shot.name = object->GetName();
      shot.material = MaterialOf(object);
      const Vector* p = mesh->GetPoints();
      for (int32_t i = 0; i < mesh->GetPointCount(); ++i)
        shot.points.push_back(MatrixPointOf(m, p[i]));
      const auto& w = shot.points;
      // Faces without area in world space (the sides of a flattened box) are
      // not counted: readers that merge equal points drop them. Nor, in the
      // unique count, faces on the corners of others (its top and bottom,
      // whichever way a quadrangle is split): some readers drop them too.
      // Faces met so far, by the cell of their centre: a face whose corners
      // all lie within rounding of another's is on its corners, as a reader
      // that merges points may find it once the file's rounding made them equal.
      const double tiny = kPointTolerance / 10.0;
      std::vector<std::array<Vector, 3>> met;
      std::unordered_map<uint64_t, std::vector<size_t>> cells;
      auto cell = [tiny](const std::array<Vector, 3>& t, int dx, int dy, int dz) {
        auto at = [tiny](double v, int d) { return uint64_t(int64_t(std::floor(v / 3.0 / tiny)) + d); };
        return at(double(t[0].x) + t[1].x + t[2].x, dx) * 73856093u ^
               at(double(t[0].y) + t[1].y + t[2].y, dy) * 19349663u ^
               at(double(t[0].z) + t[1].z + t[2].z, dz) * 83492791u;
      };
      auto seenFace = [&](const std::array<Vector, 3>& t) {
        auto near = [tiny](const Vector& p, const Vector& q) {
          return std::fabs(p.x - q.x) <= tiny && std::fabs(p.y - q.y) <= tiny &&
                 std::fabs(p.z - q.z) <= tiny;
        };
        for (int dx = -1; dx <= 1; ++dx)
          for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz) {
              auto found = cells.find(cell(t, dx, dy, dz));
              if (found == cells.end()) continue;
              for (size_t i : found->second) {
                const auto& m = met[i];
                auto on = [&](const Vector& p) {
                  return near(p, m[0]) || near(p, m[1]) || near(p, m[2]);
                };
                if (on(t[0]) && on(t[1]) && on(t[2])) return true;
              }
            }
        return false;
      };
      auto meet = [&](const std::array<Vector, 3>& t) {
        cells[cell(t, 0, 0, 0)].push_back(met.size());
        met.push_back(t);
      };
      // The halves of a split that have area.
      auto halves = [&](const std::vector<Vector>& v, int32_t at) {
        std::vector<std::array<Vector, 3>> out;
        const size_t n = v.size();
        const Vector& a = v[at % n];
        for (size_t i = 1; i + 1 < n; ++i) {
          const Vector &b = v[(at + i) % n], &c = v[(at + i + 1) % n];
          if (!Degenerate(a, b, c)) out.push_back({a, b, c});
        }
        return out;
      };
      auto add = [&](const std::vector<Vector>& v) {
        for (size_t i = 1; i + 1 < v.size(); ++i) shot.slivers += Sliver(v[0], v[i], v[i + 1]);
        const auto first = halves(v, 0);
        if (first.empty()) return;
        for (const auto& t : first) {
          shot.area += TriangleArea(t[0], t[1], t[2]);
          shot.triangles += 1;
          if (Sliver(t[0], t[1], t[2])) shot.sliverArea += TriangleArea(t[0], t[1], t[2]);
        }
        const auto second = v.size() == 4 ? halves(v, 1) : first;
        auto known = [&](const std::vector<std::array<Vector, 3>>& h) {
          return std::all_of(h.begin(), h.end(), [&](const auto& t) { return seenFace(t); });
        };
        if (known(first) || (!second.empty() && known(second))) return;
        for (const auto& t : first) {
          shot.uniqueArea += TriangleArea(t[0], t[1], t[2]);
          shot.unique += 1;
          meet(t);
        }
        for (const auto& t : second) meet(t);
      };
      // The corners of faces with a half that has area and is no sliver.
      std::vector<bool> needed(w.size(), false);
      auto need = [&](const std::vector<Vector>& v, std::initializer_list<int32_t> corners) {
        for (size_t i = 1; i + 1 < v.size(); ++i) {
          if (Degenerate(v[0], v[i], v[i + 1]) || Sliver(v[0], v[i], v[i + 1])) continue;
          for (int32_t k : corners) needed[size_t(k)] = true;
          return;
        }
      };
      for (int32_t i = 0; i < mesh->GetTriangleCount(); ++i) {
        const Triangle& t = mesh->GetTriangles()[i];
        add({w[t.a], w[t.b], w[t.c]});
        need({w[t.a], w[t.b], w[t.c]}, {t.a, t.b, t.c});
      }
      for (int32_t i = 0; i < mesh->GetQuadrangleCount(); ++i) {
        const Quadrangle& q = mesh->GetQuadrangles()[i];
        add({w[q.a], w[q.b], w[q.c], w[q.d]});
        need({w[q.a], w[q.b], w[q.c], w[q.d]}, {q.a, q.b, q.c, q.d});
      }
      const int32_t faces = mesh->GetTriangleCount() + mesh->GetQuadrangleCount();
      if (temporary) mesh->Delete(1);
      // Points no face uses (a reader numbers only used ones) stay out; a mesh
      // of slivers stays, as they may come back with area, and so does a flat one.
      shot.flat = shot.triangles == 0 && shot.slivers == 0;
      if (!shot.flat && !OnlySlivers(shot)) {
        std::vector<Vector> kept;
        for (size_t i = 0; i < needed.size(); ++i) (needed[i] ? kept : shot.spare).push_back(shot.points[i]);
        shot.points = std::move(kept);
      }
      if (!shot.flat || faces > 0) out->push_back(std::move(shot));
    }
    TakeMeshes(object->GetDown(), out);
  }
}

// The tree read back, for looking at a failing row (ROUND_TRIP_DUMP=1).
inline void Dump(SceneObject* first, int32_t depth = 0) {
  if (!std::getenv("ROUND_TRIP_DUMP")) return;
  for (SceneObject* o = first; o; o = o->GetNext()) {
    Matrix m;
    o->GetGlobalMatrix(m);
    const Vector c = ColourOf(MaterialOf(o));
    std::printf("%*s%s [%d] at %g %g %g, scale %g %g %g, %d points, colour %g %g %g\n", 2 * depth,
                "", o->GetName(), o->GetType(), m.offset.x, m.offset.y, m.offset.z, o->GetScale().x,
                o->GetScale().y, o->GetScale().z, o->GetPointCount(), c.x, c.y, c.z);
    const Vector &p = o->GetPosition(), &r = o->GetRotation();
    std::printf("%*s  position %.9g %.9g %.9g, rotation %.9g %.9g %.9g\n", 2 * depth, "", p.x, p.y,
                p.z, r.x, r.y, r.z);
    Dump(o->GetDown(), depth + 1);
  }
}

inline std::vector<MeshShot> Take(Document* document, double seconds) {
  document->SetTime(Seconds(seconds), 0, 1, 0, 0);
  std::vector<MeshShot> shots;
  TakeMeshes(document->GetFirstObject(), &shots);
  return shots;
}

// Points hashed by cells of the tolerance, for "each point of A lies near a point of B".
class PointCloud {
 public:
  // Near: within the tolerance, and the row's share of the distance from the
  // origin (kPointRelative) more.
  PointCloud(const std::vector<Vector>& points, float tolerance)
      : tolerance_(tolerance), relative_(kPointRelative) {
    for (const Vector& p : points) cells_[Key(Cell(p.x), Cell(p.y), Cell(p.z))].push_back(p);
  }
  bool Near(const Vector& p) const {
    const double slack =
        tolerance_ + relative_ * std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    const int64_t reach = int64_t(std::ceil(slack / tolerance_));
    const int64_t cx = Cell(p.x), cy = Cell(p.y), cz = Cell(p.z);
    for (int64_t dx = -reach; dx <= reach; ++dx)
      for (int64_t dy = -reach; dy <= reach; ++dy)
        for (int64_t dz = -reach; dz <= reach; ++dz) {
          auto it = cells_.find(Key(cx + dx, cy + dy, cz + dz));
          if (it == cells_.end()) continue;
          for (const Vector& q : it->second) {
            if (std::fabs(q.x - p.x) <= slack && std::fabs(q.y - p.y) <= slack &&
                std::fabs(q.z - p.z) <= slack)
              return true;
          }
        }
    return false;
  }
  bool HoldsAll(const std::vector<Vector>& points) const {
    return std::all_of(points.begin(), points.end(), [&](const Vector& p) { return Near(p); });
  }

 private:
  int64_t Cell(float v) const { return int64_t(std::floor(double(v) / tolerance_)); }
  static uint64_t Key(int64_t x, int64_t y, int64_t z) {
    return (uint64_t(x) * 73856093u) ^ (uint64_t(y) * 19349663u) ^ (uint64_t(z) * 83492791u);
  }
  float tolerance_;
  float relative_;
  std::unordered_map<uint64_t, std::vector<Vector>> cells_;
};

inline std::vector<Vector> AllPoints(const MeshShot& m) {
  std::vector<Vector> points = m.points;
  points.insert(points.end(), m.spare.begin(), m.spare.end());
  return points;
}

// Each mesh's points near the other's, spare ones taken as found or not.
inline bool SamePoints(const MeshShot& a, const MeshShot& b) {
  return PointCloud(AllPoints(b), kPointTolerance).HoldsAll(a.points) &&
         PointCloud(AllPoints(a), kPointTolerance).HoldsAll(b.points);
}

inline bool SameArea(double a, double b, double slack = 0) {
  return std::fabs(a - b) <= slack + (kPointTolerance > 0.1f ? 1e-2 : 1e-3) * std::max(1.0, std::fabs(a));
}

inline Vector Centre(const std::vector<Vector>& points) {
  double x = 0, y = 0, z = 0;
  for (const Vector& p : points) x += p.x, y += p.y, z += p.z;
  const double n = std::max<size_t>(1, points.size());
  return Vector(float(x / n), float(y / n), float(z / n));
}

inline Material* AddMaterial(Document* document, const char* name, float r, float g, float b) {
  auto* m = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  m->SetName(name);
  m->color.col = Vector(r, g, b);
  Material* last = nullptr;
  for (Material* x = document->GetFirstMaterial(); x; x = x->GetNext()) last = x;
  document->InsertMaterial(m, last, 0);  // names kept as given, repeats too
  return m;
}

// A box whose size tells it from the others, so its points find it again.
inline SceneObject* AddBox(Document* document, const char* name, float size, const Vector& at,
                           SceneObject* parent = nullptr, Material* material = nullptr) {
  SceneObject* box = MakeBoxMesh(name, size, size * 0.75f, size * 0.5f);
  box->Update();
  Place(document, box, parent);
  box->SetPosition(at.x, at.y, at.z);
  if (material) box->SetTextureMaterial(material);
  return box;
}

// A triangle leaning in every plane, so that no flattening makes it a line.
inline SceneObject* AddLeaning(Document* document, const char* name, float size, const Vector& at,
                               SceneObject* parent = nullptr) {
  SceneObject* mesh = CreatePolygonObject(name, 3, 0, 1, 0);
  Vector* p = mesh->GetPoints();
  p[0] = Vector(0, 0, 0);
  p[1] = Vector(size, 0.5f * size, 0.25f * size);
  p[2] = Vector(0.3f * size, 0.7f * size, size);
  *mesh->GetTriangles() = Triangle{0, 1, 2};
  mesh->Update();
  Place(document, mesh, parent);
  mesh->SetPosition(at.x, at.y, at.z);
  return mesh;
}

inline SceneObject* AddOfType(Document* document, int32_t type, const char* name, const Vector& at,
                              SceneObject* parent = nullptr) {
  SceneObject* object = AllocObject(type);
  object->SetName(name);
  Place(document, object, parent);
  object->SetPosition(at.x, at.y, at.z);
  return object;
}

// ---------------------------------------------------------------- names

inline std::string Identifier(const std::string& name) {
  // The writers' mapping: letters and digits kept (umlauts and sharp s as plain
  // letters), every other character and a leading digit '_'.
  char buffer[kExportEntryNameBytes] = {};
  StrCopyBounded(buffer, name.c_str(), int32_t(sizeof buffer));
  MakeIdentifier(buffer, int32_t(sizeof buffer));
  return buffer;
}

inline std::string Layer(const std::string& name) {
  std::string out;
  for (char c : name) {
    const char u = char(std::toupper(uint8_t(c)));
    out += (std::isalnum(uint8_t(u)) || u == '$' || u == '-' || u == '_') ? u : '_';
  }
  return out.substr(0, 31);
}

inline std::string ExpectedName(Names rule, const std::string& name) {
  switch (rule) {
    case Names::kSame:
    case Names::kExact:
      return name;
    case Names::kGroups:  // group words: no blanks, no digit first
      return Identifier(name);
    case Names::kCut10:
      return name.substr(0, 10);
    case Names::kLayer:
      return Layer(name);
    case Names::kIdentifier:
      return Identifier(name);
    case Names::kNone:
      break;
  }
  return std::string();
}

// The name the format kept for a mesh read back (our VRML 2 files fold each
// object's Transform and Shape back into one object of the Transform's name).
inline std::string ReadName(const Format&, SceneObject* mesh) {
  return mesh->GetName();
}

// ---------------------------------------------------------------- the comparison

struct Compared {
  std::vector<std::pair<const MeshShot*, const MeshShot*>> pairs;
};

// The same count and area of faces, counting faces on one set of corners once
// or not, up to the slivers; or, read against written, some of those faces
// dropped: a file's rounding decides which of them meet another exactly in a
// reader that merges equal points.
inline bool SameFaces(const MeshShot& a, const MeshShot& b) {
  const int32_t slivers = a.slivers + b.slivers;
  const double slack = a.sliverArea + b.sliverArea;
  auto between = [slack](double x, double low, double high) {
    return (x >= low || SameArea(x, low, slack)) && (x <= high || SameArea(x, high, slack));
  };
  return (a.triangles == b.triangles && SameArea(a.area, b.area)) ||
         (a.unique == b.unique && SameArea(a.uniqueArea, b.uniqueArea)) ||
         (std::abs(a.triangles - b.triangles) <= slivers && SameArea(a.area, b.area, slack)) ||
         (a.triangles >= b.unique - slivers && a.triangles <= b.triangles + slivers &&
          between(a.area, b.uniqueArea, b.area));
}

// Each written mesh must come back as one mesh of the same points and area (or,
// where the format writes parts, as parts whose points are its own and whose
// areas add up to its area).
inline Compared Match(const std::vector<MeshShot>& written, const std::vector<MeshShot>& read,
                      const Format& format, bool perObject, const std::string& where) {
  Compared result;
  std::vector<bool> taken(read.size(), false);
  std::vector<const MeshShot*> unmatched;
  for (const MeshShot& w : written) {
    if (w.flat) continue;
    bool found = false;
    for (size_t j = 0; j < read.size() && !found; ++j) {
      if (taken[j] || read[j].flat || !SameFaces(read[j], w)) continue;
      if (!SamePoints(w, read[j])) continue;
      taken[j] = found = true;
      result.pairs.push_back({&w, &read[j]});
    }
    if (!found && !OnlySlivers(w)) unmatched.push_back(&w);
  }
  if (!perObject) return result;
  for (const MeshShot* w : unmatched) {
    double area = 0;
    int32_t triangles = 0, parts = 0;
    if (format.pieces && w->triangles > 65534) {
      PointCloud cloud(w->points, kPointTolerance);
      for (size_t j = 0; j < read.size(); ++j) {
        if (taken[j] || read[j].flat || !cloud.HoldsAll(read[j].points)) continue;
        taken[j] = true;
        area += read[j].area;
        triangles += read[j].triangles;
        ++parts;
      }
    }
    // The nearest read mesh of the same face count, to say how far off it is.
    const Vector c = Centre(w->points);
    std::string nearest = "none";
    double best = 1e30;
    for (const MeshShot& r : read) {
      if (r.flat || (r.triangles != w->triangles && r.unique != w->unique)) continue;
      const Vector d = Centre(r.points);
      const double gap = std::hypot(d.x - c.x, d.y - c.y, d.z - c.z);
      if (gap >= best) continue;
      best = gap;
      nearest = "\"" + r.name + "\" centred " + std::to_string(gap) + " away, area " +
                std::to_string(r.area);
    }
    EXPECT_TRUE(parts > 0 && triangles == w->triangles && SameArea(area, w->area))
        << where << ": \"" << w->name << "\" (" << w->triangles << " triangles, area " << w->area
        << ") does not come back; nearest " << nearest;
  }
  int32_t extra = 0;
  for (size_t j = 0; j < read.size(); ++j)
    extra += taken[j] || read[j].flat || OnlySlivers(read[j]) ? 0 : 1;
  EXPECT_EQ(extra, 0) << where << ": meshes read back that match none written";
  return result;
}

// The faces of all meshes together, per material: the same points, areas and
// counts. What a format that merges or splits objects must still keep.
inline void CompareByMaterial(const std::vector<MeshShot>& written,
                              const std::vector<MeshShot>& read, Kept kept,
                              const std::string& where) {
  auto add = [](MeshShot* to, const MeshShot& s) {
    std::vector<Vector>& points = OnlySlivers(s) ? to->spare : to->points;
    points.insert(points.end(), s.points.begin(), s.points.end());
    to->spare.insert(to->spare.end(), s.spare.begin(), s.spare.end());
    to->area += s.area;
    to->triangles += s.triangles;
    to->uniqueArea += s.uniqueArea;
    to->unique += s.unique;
    to->slivers += s.slivers;
    to->sliverArea += s.sliverArea;
  };
  // Points of flat meshes written, of every colour: the file's rounding may
  // give their faces a sliver's area.
  std::vector<Vector> loose;
  for (const MeshShot& s : written) {
    if (s.flat) loose.insert(loose.end(), s.points.begin(), s.points.end());
  }
  auto sum = [&](const std::vector<MeshShot>& shots, bool byColour) {
    std::map<std::tuple<int, int, int>, MeshShot> sums;
    for (const MeshShot& s : shots) {
      if (s.flat) continue;
      const Vector c = byColour ? ColourOf(s.material) : Vector(0, 0, 0);
      add(&sums[{int(std::lround(c.x * 50)), int(std::lround(c.y * 50)),
                 int(std::lround(c.z * 50))}],
          s);
    }
    return sums;
  };
  auto a = sum(written, kept == Kept::kColours);
  auto b = sum(read, kept == Kept::kColours);
  // Faces written without a material read back with the reader's default one:
  // a colour no written material has.
  const std::tuple<int, int, int> none{-50, -50, -50};
  if (a.count(none)) {
    for (auto it = b.begin(); it != b.end();) {
      if (a.count(it->first) || it->first == none) {
        ++it;
        continue;
      }
      add(&b[none], it->second);
      it = b.erase(it);
    }
  }
  // A colour of nothing but slivers may be missing on the other side, as such
  // meshes may (Match).
  auto dropSlivers = [](auto* one, const auto& other) {
    for (auto it = one->begin(); it != one->end();)
      it = OnlySlivers(it->second) && !other.count(it->first) ? one->erase(it) : std::next(it);
  };
  dropSlivers(&a, b);
  dropSlivers(&b, a);
  EXPECT_EQ(a.size(), b.size()) << where << ": colours of faces";
  for (const auto& [colour, s] : a) {
    auto it = b.find(colour);
    if (it == b.end()) {
      ADD_FAILURE() << where << ": no faces of colour " << std::get<0>(colour) << ","
                    << std::get<1>(colour) << "," << std::get<2>(colour) << " read back ("
                    << s.triangles << " written)";
      continue;
    }
    EXPECT_TRUE(SameFaces(it->second, s))
        << where << ": " << it->second.triangles << " triangles of a colour, area "
        << it->second.area << ", for " << s.triangles << ", area " << s.area;
    // Every point read near a written one; the written ones near a point read,
    // but for spare ones, which the reader may have cleaned away.
    std::vector<Vector> writtenAll = AllPoints(s);
    writtenAll.insert(writtenAll.end(), loose.begin(), loose.end());
    const std::vector<Vector> readAll = AllPoints(it->second);
    EXPECT_TRUE(PointCloud(readAll, kPointTolerance).HoldsAll(s.points) &&
                PointCloud(writtenAll, kPointTolerance).HoldsAll(readAll))
        << where << ": points of a colour";
    if (std::getenv("ROUND_TRIP_DUMP")) {
      // The points the check above compares, spare ones included.
      PointCloud r(readAll, kPointTolerance), w(writtenAll, kPointTolerance);
      for (const Vector& p : s.points)
        if (!r.Near(p)) {
          std::printf("missing %g %g %g\n", p.x, p.y, p.z);
          break;
        }
      int32_t shown = 0;
      for (const Vector& p : readAll)
        if (!w.Near(p) && shown++ < 5) {
          double best = 1e30;
          Vector at;
          for (const Vector& q : writtenAll) {
            double d = std::hypot(p.x - q.x, p.y - q.y, p.z - q.z);
            if (d < best) best = d, at = q;
          }
          std::printf("extra %g %g %g, nearest %g %g %g at %g\n", p.x, p.y, p.z, at.x, at.y, at.z,
                      best);
        }
    }
  }
}

// A name without its copy number (".0001"), as the writers number copies anew.
inline std::string Stem(const std::string& name) {
  size_t end = name.size();
  while (end > 0 && std::isdigit(uint8_t(name[end - 1]))) --end;
  return end > 0 && name[end - 1] == '.' ? name.substr(0, end - 1) : name;
}

// The names of the VRML and DXF writers: an object name's characters.
inline constexpr size_t kVrmlNameLimit = 31;

// The name the writers start from: without its copy number, "Teil" for none.
inline std::string ExportStem(const std::string& name, size_t limit = kVrmlNameLimit) {
  const std::string stem = Stem(name);
  return stem.empty() ? "Teil" : stem.substr(0, limit);
}

// The names the writers give copies: of the objects of one name the first
// keeps it, the others are cut to leave room for a number (".0001", at least
// four digits) and numbered within the names that are then equal, skipping
// numbers that make a name already there. limit: the writer's most characters.
inline std::vector<std::string> NumberedCopies(const std::vector<std::string>& names,
                                               size_t limit = kVrmlNameLimit) {
  const size_t keep = limit - 5;
  std::map<std::string, int32_t> stems, cut;
  for (const std::string& name : names) ++stems[ExportStem(name, limit)];
  for (const auto& [stem, count] : stems) {
    ++cut[stem];
    if (count > 1) cut[stem.substr(0, keep)] += count - 1;
  }
  std::set<std::string> taken;
  for (const auto& [name, count] : cut) taken.insert(name);
  std::vector<std::string> out;
  for (const auto& [name, count] : cut) {
    int32_t number = 0;
    for (int32_t i = 1; i < count; ++i) {
      std::string numbered;
      do {
        char digits[16];
        std::snprintf(digits, sizeof digits, ".%04d", ++number);
        numbered = Stem(name).substr(0, limit - std::strlen(digits)) + digits;
      } while (!taken.insert(numbered).second);
      out.push_back(numbered);
    }
  }
  return out;
}

// Distinct objects keep distinct names; a name no other meets after the
// format's mapping (numbered copies included where modelled), and without
// a copy number, comes back as mapped. The other names are those of every
// written object where given, else of the meshes. A VRML name keeps at least
// what numbers leave of it.
inline void CompareNames(const Format& format, const Compared& compared, const std::string& where,
                         const std::vector<std::string>* everyName = nullptr) {
  if (format.names == Names::kNone) return;
  std::vector<std::string> names;
  if (everyName) {
    names = *everyName;
  } else {
    for (const auto& [w, r] : compared.pairs) names.push_back(w->name);
  }
  // VRML and DXF number copies within names of 31 characters.
  const bool vrml = format.names == Names::kIdentifier;
  std::map<std::string, int32_t> mapped;
  for (const std::string& name : names)
    ++mapped[ExpectedName(format.names, vrml ? ExportStem(name) : Stem(name))];
  if (vrml || format.names == Names::kLayer) {
    for (const std::string& copy : NumberedCopies(names)) ++mapped[ExpectedName(format.names, copy)];
  } else if (everyName) {
    // The other writers' limits: the text formats' 37 characters, 3D Studio's 10.
    const size_t limit = format.names == Names::kCut10 ? 10 : 37;
    for (const std::string& copy : NumberedCopies(names, limit)) ++mapped[ExpectedName(format.names, copy)];
  }
  std::map<std::string, std::string> seen;
  for (const auto& [w, r] : compared.pairs) {
    const std::string got = ReadName(format, r->object);
    if (format.names == Names::kSame) {
      EXPECT_EQ(got, w->name) << where;
      continue;
    }
    auto [at, fresh] = seen.emplace(got, w->name);
    EXPECT_TRUE(fresh) << where << ": \"" << w->name << "\" and \"" << at->second
                       << "\" both read back as \"" << got << "\"";
    const std::string expected = ExpectedName(format.names, w->name);
    if (format.names == Names::kIdentifier) {
      // A copy's number replaces one the stem still had ("B.0001.0002": "B.0002").
      const std::string kept = Identifier(Stem(ExportStem(w->name))).substr(0, kVrmlNameLimit - 5);
      EXPECT_EQ(got.compare(0, kept.size(), kept), 0)
          << where << ": \"" << w->name << "\" read back as \"" << got << "\"";
    }
    if (mapped[expected] == 1 && Stem(w->name) == w->name && !w->name.empty()) {
      if (format.names == Names::kGroups) {
        // Names of nested groups, joined, are cut at the object name's 31 characters.
        // A name that ends in "_" is written without it, and the reader adds it again.
        const std::string end =
            !expected.empty() && expected.back() == '_' ? expected : expected + "_";
        EXPECT_TRUE(got.size() >= 31 || got == end ||
                    (got.size() > end.size() &&
                     got.compare(got.size() - end.size() - 1, std::string::npos, "_" + end) == 0))
            << where << ": \"" << w->name << "\" read back as \"" << got << "\"";
      } else {
        EXPECT_EQ(got, expected) << where;
      }
    }
  }
}

// Meshes come back in the order written, the tree walked depth first.
inline void CompareOrder(const Compared& compared, const std::string& where) {
  for (size_t i = 1; i < compared.pairs.size(); ++i) {
    const auto& [before, earlier] = compared.pairs[i - 1];
    const auto& [w, r] = compared.pairs[i];
    if (r > earlier) continue;
    ADD_FAILURE() << where << ": \"" << w->name << "\" comes back before \"" << before->name
                  << "\"";
    return;
  }
}

// The material of each object: faces that shared a material still share one,
// faces of different materials do not, and the colour is kept.
inline void CompareMaterials(const Format& format, const Compared& compared,
                             const std::string& where) {
  std::map<Material*, Material*> forward, backward;
  std::set<Material*> read;
  for (const auto& [w, r] : compared.pairs) read.insert(r->material);
  if (format.materials == Kept::kNothing) {
    EXPECT_LE(read.size(), 1u) << where << ": a format without materials reads back one for all";
    return;
  }
  for (const auto& [w, r] : compared.pairs) {
    if (!w->material) continue;
    auto [f, freshF] = forward.emplace(w->material, r->material);
    EXPECT_EQ(f->second, r->material)
        << where << ": \"" << w->name << "\" lost its shared material";
    if (!r->material) continue;
    auto [b, freshB] = backward.emplace(r->material, w->material);
    EXPECT_EQ(b->second, w->material)
        << where << ": \"" << w->name << "\" reads back with another object's material";
    const Vector cr = ColourOf(r->material), cw = ColourOf(w->material);
    if (format.materials == Kept::kColours) {
      EXPECT_NEAR(cr.x, cw.x, 0.02) << where << ": colour of \"" << w->name << "\"";
      EXPECT_NEAR(cr.y, cw.y, 0.02) << where << ": colour of \"" << w->name << "\"";
      EXPECT_NEAR(cr.z, cw.z, 0.02) << where << ": colour of \"" << w->name << "\"";
    }
  }
}

// ---------------------------------------------------------------- lights and cameras

// Lights and cameras in world space: type, place and the direction of the z
// axis, in an order that does not depend on names or grouping.
struct Eye {
  int32_t type;
  Vector at, aim;
  bool aimed;  // a camera, spot or parallel light: a point light has no aim
  // The holders' longest axis over the world z axis's length: rounding of the
  // eye's own axes leans its aim that much more where the z axis is short or
  // a flat holder shortened it.
  double lean;
  // A parallel light: a VRML DirectionalLight has no place, so a reader of
  // other programs' files stands it behind the scene.
  bool placeless = false;
};
inline void CollectEyes(SceneObject* first, std::vector<Eye>* eyes) {
  for (SceneObject* o = first; o; o = o->GetNext()) {
    if (o->GetType() == OBJECT_LIGHT || o->GetType() == OBJECT_CAMERA) {
      Matrix g;
      o->GetGlobalMatrix(g);
      // A z axis that a flat parent or own zero scale took away looks nowhere:
      // what is left of it is rounding, pointing anywhere.
      constexpr float kLostAxis = 1e-5f;
      Vector aim;
      if (Vector::Length(g.v3) > kLostAxis) Vector::Normalized(aim, g.v3);
      const auto* light = o->GetType() == OBJECT_LIGHT ? static_cast<const LightData*>(o->GetData()) : nullptr;
      Matrix holders;
      if (o->GetUp()) o->GetUp()->GetGlobalMatrix(holders);
      const double longest =
          std::max({Vector::Length(holders.v1), Vector::Length(holders.v2), Vector::Length(holders.v3)});
      const double lean = Vector::Length(g.v3) > kLostAxis ? std::max(1.0, longest / Vector::Length(g.v3)) : 1.0;
      eyes->push_back({o->GetType(), g.offset, aim, !light || light->spot || light->parallel, lean,
                       light && light->parallel});
    }
    CollectEyes(o->GetDown(), eyes);
  }
}
inline std::vector<Eye> Eyes(Document* document, double seconds) {
  document->SetTime(Seconds(seconds), 0, 1, 0, 0);
  std::vector<Eye> eyes;
  CollectEyes(document->GetFirstObject(), &eyes);
  std::sort(eyes.begin(), eyes.end(), [](const Eye& a, const Eye& b) {
    return std::tie(a.type, a.at.x, a.at.y, a.at.z) < std::tie(b.type, b.at.x, b.at.y, b.at.z);
  });
  return eyes;
}

// ---------------------------------------------------------------- second trips

// The tree as names, types and depths (siblings in name order where the format
// does not keep their order), and the materials' names: what a second round
// trip must give back unchanged.
inline std::string Outline(SceneObject* first, bool ordered) {
  std::vector<std::string> siblings;
  for (SceneObject* o = first; o; o = o->GetNext()) {
    siblings.push_back(std::string(o->GetName()) + " [" + std::to_string(o->GetType()) + "]" +
                       (o->GetDown() ? " {" + Outline(o->GetDown(), ordered) + "}" : ""));
  }
  if (!ordered) std::sort(siblings.begin(), siblings.end());
  std::string out;
  for (const std::string& s : siblings) out += s + "; ";
  return out;
}
inline std::string Outline(Document* document, bool ordered) {
  std::vector<std::string> names;
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext())
    names.push_back(m->GetName());
  std::sort(names.begin(), names.end());
  std::string out = Outline(document->GetFirstObject(), ordered) + "materials:";
  for (const std::string& n : names) out += " " + n;
  return out;
}

// Each material's values that a file can hold, by name: the channels used,
// the colours they show, the highlight's shape and the texture.
inline std::string MaterialValues(Document* document) {
  std::vector<std::string> all;
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) {
    std::string text = m->GetName();
    char number[64];
    for (int32_t channel : {CHANNEL_COLOR, CHANNEL_LUMINANCE, CHANNEL_TRANSPARENCY, CHANNEL_ENVIRONMENT,
                            CHANNEL_HIGHLIGHT, CHANNEL_HIGHLIGHT_COLOR}) {
      Vector c;
      m->GetChannelColor(&c, channel);
      std::snprintf(number, sizeof number, " %d:%d %.3f %.3f %.3f", channel, m->HasChannel(channel), c.x, c.y, c.z);
      text += number;
    }
    if (m->GetType() == MATERIAL_STANDARD) {
      auto* standard = static_cast<StandardMaterial*>(m);
      if (standard->used[CHANNEL_HIGHLIGHT]) {
        std::snprintf(number, sizeof number, " highlight %.3f %.3f", standard->highlight.width,
                      standard->highlight.height);
        text += number;
      }
      text += std::string(" texture \"") + standard->color.tex + "\"";
    }
    all.push_back(text);
  }
  std::sort(all.begin(), all.end());
  std::string out;
  for (const std::string& text : all) out += text + "\n";
  return out;
}

// Where two files part, or nothing when they hold the same: text token by
// token, numbers within four units of their last written digit (a float's
// rounding can tip a digit; a drift moves it further on every trip);
// binary files byte by byte.
// A 3D Studio file's chunks as ids and leaf contents, without materials:
// the reader ignores their ambient colour and drops their maps' folders.
inline void Studio3dsChunksWithoutMaterials(const std::string& file, size_t at, size_t end, std::string* out) {
  auto le = [&file](size_t i, int n) {
    uint32_t v = 0;
    for (int k = n - 1; k >= 0; --k) v = v << 8 | uint8_t(file[i + size_t(k)]);
    return v;
  };
  while (at + 6 <= end) {
    const uint32_t id = le(at, 2), length = le(at + 2, 4);
    if (length < 6 || at + length > end) {
      out->append(file, at, end - at);
      return;
    }
    const size_t content = at + 6, next = at + length;
    out->append(file, at, 2);
    if (id == 0x4D4D || id == 0x3D3D || id == 0xB000 || (id >= 0xB001 && id <= 0xB007) || id == 0x4100) {
      Studio3dsChunksWithoutMaterials(file, content, next, out);
    } else if (id == 0x4000) {
      const size_t name = file.find('\0', content);
      if (name == std::string::npos || name >= next) {
        out->append(file, content, next - content);
      } else {
        out->append(file, content, name + 1 - content);
        Studio3dsChunksWithoutMaterials(file, name + 1, next, out);
      }
    } else if (id != 0xAFFF) {
      out->append(file, content, next - content);
    }
    at = next;
  }
}

// The parts of a first file that a file read back and written again keeps.
inline std::string KeptOfFirstFile(const Format& format, const std::string& file) {
  if (std::strcmp(format.name, "Studio3ds") != 0) return file;
  std::string out;
  Studio3dsChunksWithoutMaterials(file, 0, file.size(), &out);
  return out;
}

inline std::string FirstDifference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  const bool text = std::none_of(a.begin(), a.end(), [](char c) { return c == 0; });
  if (!text) {
    const size_t at = std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin()).first - a.begin();
    return "bytes differ from offset " + std::to_string(at) + " of " + std::to_string(a.size());
  }
  auto tokens = [](const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
      while (i < s.size() && (std::isspace(uint8_t(s[i])) || s[i] == ',')) ++i;
      const size_t from = i;
      while (i < s.size() && !std::isspace(uint8_t(s[i])) && s[i] != ',') ++i;
      if (i > from) out.push_back(s.substr(from, i - from));
    }
    return out;
  };
  auto number = [](const std::string& t, double* value, double* unit) {
    char* end = nullptr;
    *value = std::strtod(t.c_str(), &end);
    if (t.empty() || *end) return false;
    const size_t point = t.find('.');
    const size_t decimals = point == std::string::npos ? 0 : t.size() - point - 1;
    *unit = std::pow(10.0, -double(decimals));
    return true;
  };
  const std::vector<std::string> x = tokens(a), y = tokens(b);
  for (size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
    const std::string p = i < x.size() ? x[i] : "(end)", q = i < y.size() ? y[i] : "(end)";
    double u, v, du, dv;
    if (p == q) continue;
    if (number(p, &u, &du) && number(q, &v, &dv) && std::fabs(u - v) <= 4 * std::max({du, dv, 1e-6 * std::fabs(u)}))
      continue;
    std::string before;
    for (size_t k = i >= 6 ? i - 6 : 0; k < i; ++k) before += x[k] + " ";
    return "after \"" + before + "\": \"" + p + "\" became \"" + q + "\"";
  }
  return "";
}

// ---------------------------------------------------------------- the first trip

inline void EveryName(SceneObject* first, std::vector<std::string>* out) {
  for (SceneObject* o = first; o; o = o->GetNext()) {
    out->push_back(o->GetName());
    EveryName(o->GetDown(), out);
  }
}

class RoundTripKit : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterKitTypes();
    ASSERT_EQ(RegisterObjectTypes(), 1);
    RegisterAnimationTypes();
    RegisterCameraLightTracks();
    RegisterSplineTypes();
    RegisterDocumentFileType();
    settings.vrml2.saveAnimation = 1;
    settings.vrml2.keysPerSecond = 4;
  }

  FileResult Save(const Format& format, Document* document, const std::string& path) {
    FileContext context;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = document;
    context.settings = &settings;
    return format.save(&context);
  }
  FileResult Load(FileResult (*load)(FileContext*), Document* into, const std::string& path) {
    return LoadSceneFile(load, path, into, &settings);
  }

  void Compare(const Format& format, const std::vector<MeshShot>& written,
               const std::vector<MeshShot>& read, bool perObject, const std::string& where,
               const std::vector<std::string>* everyName = nullptr) {
    CompareByMaterial(written, read, format.materials, where);
    const Compared compared = Match(written, read, format, perObject, where);
    if (!perObject) return;
    CompareNames(format, compared, where, everyName);
    CompareMaterials(format, compared, where);
    if (format.order) CompareOrder(compared, where);
  }

  // Writes the scene that build makes in the format and reads it back with our
  // reader, assimp and tovrmlx3d: what the table's first trip checks.
  void FirstTrip(const Format& format, const std::function<void(Document*)>& build, bool animated,
                 const std::string& scene) {
    kPointTolerance = format.precision;
    kPointRelative = format.relative;

    Document document;
    build(&document);
    if (std::getenv("ROUND_TRIP_DUMP")) std::printf("written:\n");
    Dump(document.GetFirstObject());
    if (std::getenv("ROUND_TRIP_DUMP")) std::printf("read back:\n");
    // Formats without tracks write the scene as it stands: at a time in the middle.
    const bool frames = animated && format.animation;
    const std::vector<double> times =
        frames ? std::vector<double>{0, 0.75, 2} : std::vector<double>{0.75};
    std::vector<std::vector<MeshShot>> written;
    for (double t : times) written.push_back(Take(&document, t));
    document.SetTime(Seconds(times.back()), 0, 1, 0, 0);

    const std::string path = folder.Path((std::string("scene.") + format.suffix).c_str());
    ASSERT_EQ(Save(format, &document, path), 0);
    if (const char* keep = std::getenv("ROUND_TRIP_KEEP")) {
      RunTool("cp '" + path + "' '" + keep + "/" + format.name + "_" + scene + "." + format.suffix +
              "'");
    }

    std::vector<std::string> everyName;
    EveryName(document.GetFirstObject(), &everyName);
    if (format.load) {
      Document back;
      ASSERT_EQ(Load(format.load, &back, path), 0);
      Dump(back.GetFirstObject());
      for (size_t i = 0; i < times.size(); ++i) {
        const std::string where =
            std::string(format.name) + " " + scene + " at " + std::to_string(times[i]) + " s";
        Compare(format, written[i], Take(&back, frames ? times[i] : 0), format.objects, where,
                &everyName);
      }
    }
    // assimp refuses a 3D Studio file without faces ("No faces loaded").
    bool faces = false;
    for (const MeshShot& shot : written.back()) faces = faces || shot.triangles > 0;
    if (outside && format.assimp && faces && HaveTool("assimp")) {
      // assimp's Wavefront export of what it read, read by our reader: the faces
      // per colour in world space.
      const std::string obj = folder.Path("assimp.obj");
      ASSERT_EQ(RunTool("assimp export '" + path + "' '" + obj + "' > /dev/null 2>&1"), 0) << path;
      Document back;
      FilterSettings ours = settings;
      settings.wavefront.factor = WriterFactor(format, ours);
      const FileResult read = Load(LoadWavefront, &back, obj);
      settings = ours;
      ASSERT_EQ(read, 0);
      Dump(back.GetFirstObject());
      // Our reader takes no .mtl files: faces only.
      CompareByMaterial(written.back(), Take(&back, 0), Kept::kNothing,
                        std::string(format.name) + " " + scene + " through assimp");
    }
    if (outside && format.tovrml && HaveTool("tovrmlx3d")) {
      const std::string err = path + ".err";
      ASSERT_EQ(RunTool("tovrmlx3d '" + path + "' > /dev/null 2> '" + err + "'"), 0) << path;
      EXPECT_EQ(ReadFileText(err), "") << format.name << " " << scene;
    }
  }

  // Export, import, export, import: the second import gives the tree, the
  // meshes and the material values the first gave. With sameFile, the file
  // read back and written again is the file it was read from, byte for byte.
  void SecondTrip(const Format& format, const std::function<void(Document*)>& build, const std::string& scene,
                  bool sameFile = false) {
    kPointTolerance = format.precision;
    kPointRelative = format.relative;
    Document document;
    build(&document);
    const std::string path = folder.Path((std::string("again.") + format.suffix).c_str());
    ASSERT_EQ(Save(format, &document, path), 0);
    const std::string first = ReadFileText(path);
    const char* keep = std::getenv("ROUND_TRIP_KEEP");
    const std::string stem = keep ? std::string(keep) + "/" + format.name + "_" + scene : "";
    if (keep) RunTool("cp '" + path + "' '" + stem + "_first." + format.suffix + "'");
    Document once, twice;
    ASSERT_EQ(Load(format.load, &once, path), 0);
    ASSERT_EQ(Save(format, &once, path), 0);
    if (keep) RunTool("cp '" + path + "' '" + stem + "_second." + format.suffix + "'");
    const std::string second = ReadFileText(path);
    if (sameFile && format.firstKept) {
      EXPECT_EQ(FirstDifference(KeptOfFirstFile(format, first), KeptOfFirstFile(format, second)), "")
          << format.name << " " << scene << ": the first file read back and written";
    }
    ASSERT_EQ(Load(format.load, &twice, path), 0);
    const std::string where = std::string(format.name) + " " + scene + ", second trip";
    if (sameFile && !format.firstKept) {
      // Written before anything sets the document's time, as the first was;
      // where siblings come back reversed, after the trip that turns them
      // round again.
      const std::string again = folder.Path((std::string("again2.") + format.suffix).c_str());
      ASSERT_EQ(Save(format, &twice, again), 0);
      if (!format.order) {
        Document thrice;
        ASSERT_EQ(Load(format.load, &thrice, again), 0);
        ASSERT_EQ(Save(format, &thrice, again), 0);
      }
      if (keep) RunTool("cp '" + again + "' '" + stem + "_again." + format.suffix + "'");
      EXPECT_EQ(FirstDifference(second, ReadFileText(again)), "") << where << ": the file read back and written again";
    } else if (!sameFile) {
      std::printf("%s: the file is not compared\n", where.c_str());
    }
    EXPECT_EQ(Outline(&twice, format.order), Outline(&once, format.order)) << where;
    EXPECT_EQ(MaterialValues(&twice), MaterialValues(&once)) << where;
    Format same = format;
    same.names = Names::kSame;
    Compare(same, Take(&once, 0), Take(&twice, 0), format.objects, where);
  }

  // Our VRML readers read files with our marker by rules of their own (see
  // docs/vrml.md). Without it, a file must mean what it meant: world points,
  // materials per face, lights and cameras (names and grouping may differ).
  void MarkerFreeTrip(const Format& format, const std::function<void(Document*)>& build, bool animated,
                      const std::string& scene) {
    kPointTolerance = format.precision;
    kPointRelative = format.relative;
    Document document;
    build(&document);
    const bool frames = animated && format.animation;
    const std::vector<double> times = frames ? std::vector<double>{0, 0.75, 2} : std::vector<double>{0.75};
    std::vector<std::vector<MeshShot>> written;
    std::vector<std::vector<Eye>> eyes;
    for (double t : times) {
      written.push_back(Take(&document, t));
      eyes.push_back(Eyes(&document, t));
    }
    document.SetTime(Seconds(times.back()), 0, 1, 0, 0);
    const std::string path = folder.Path("marked.wrl");
    ASSERT_EQ(Save(format, &document, path), 0);
    std::string text = ReadFileText(path);
    const std::string marker = std::string(kVrmlOwnComment) + "\n";
    const size_t at = text.find(marker);
    ASSERT_NE(at, std::string::npos) << format.name;
    text.erase(at, marker.size());
    const std::string plain = folder.Path("plain.wrl");
    {
      std::ofstream out(plain, std::ios::binary);
      out << text;
    }
    ASSERT_FALSE(IsOwnVrmlFile(plain.c_str()));

    // Where lights and cameras stand and where they look is checked against
    // the scene. Unit axes in three decimals lean by up to 0.0015.
    const double aimTolerance = std::strcmp(format.name, "Vrml1") == 0 ? kThreeDecimalSquare : 1e-4;
    Document back;
    ASSERT_EQ(Load(format.load, &back, plain), 0);
    for (size_t i = 0; i < times.size(); ++i) {
      const std::string where =
          std::string(format.name) + " " + scene + " without the marker at " + std::to_string(times[i]) + " s";
      const double t = frames ? times[i] : 0;
      Compare(format, written[i], Take(&back, t), false, where);
      const std::vector<Eye> read = Eyes(&back, t);
      ASSERT_EQ(read.size(), eyes[i].size()) << where << ": lights and cameras";
      // Eyes are matched by place, not by sorted order: two at one x (-70 and
      // -69.9999 after rounding) may sort either way. Two at one place are
      // told apart by their aims.
      auto nearest = [](const std::vector<Eye>& among, const Eye& to) {
        auto gap = [&to](const Eye& e) -> double {
          return to.placeless ? 0.0 : std::hypot(e.at.x - to.at.x, e.at.y - to.at.y, e.at.z - to.at.z);
        };
        auto turn = [&to](const Eye& e) -> double {
          return std::hypot(e.aim.x - to.aim.x, e.aim.y - to.aim.y, e.aim.z - to.aim.z);
        };
        double bestGap = HUGE_VAL;
        for (const Eye& e : among) {
          if (e.type == to.type && e.placeless == to.placeless) bestGap = std::min(bestGap, gap(e));
        }
        const double near = bestGap + kPointTolerance + kPointRelative * Vector::Length(to.at);
        const Eye* best = &among.front();
        double bestTurn = HUGE_VAL;
        for (const Eye& e : among) {
          if (e.type == to.type && e.placeless == to.placeless && gap(e) <= near && turn(e) < bestTurn)
            best = &e, bestTurn = turn(e);
        }
        return *best;
      };
      for (size_t k = 0; k < read.size(); ++k) {
        const Eye &w = eyes[i][k], &r = nearest(read, w);
        EXPECT_EQ(r.type, w.type) << where;
        const double gap = std::hypot(r.at.x - w.at.x, r.at.y - w.at.y, r.at.z - w.at.z);
        if (!w.placeless) {
          EXPECT_LE(gap, kPointTolerance + kPointRelative * Vector::Length(w.at)) << where << ": eye " << k;
        }
        if (!w.aimed || Vector::Length(w.aim) == 0.0f) continue;
        EXPECT_LE(std::hypot(r.aim.x - w.aim.x, r.aim.y - w.aim.y, r.aim.z - w.aim.z), aimTolerance * w.lean)
            << where << ": aim of eye " << k;
      }
    }
  }

  TempFolder folder;
  FilterSettings settings;
  bool outside = true;  // FirstTrip also runs assimp and tovrmlx3d
};

}  // namespace vorlan::testing::round_trip
