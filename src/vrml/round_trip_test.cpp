// Every scene writer against hostile scenes: each file is read back (by our
// reader, and by assimp or tovrmlx3d where installed) and compared with the
// scene in world space: points, face areas per material, objects, names as far
// as the format keeps them, and the placement at several frames where the
// format keeps animation. This library links both filter libraries, so the
// table lives here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "animation/animation_types.h"
#include "filters/directx/directx_writer.h"
#include "filters/dxf/dxf_reader.h"
#include "filters/kit/export_meshes.h"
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
#include "vrml/vrml2/vrml2_writer_test_support.h"
#include "vrml/vrml2/vrml2_writer.h"

namespace vorlan::testing {
namespace {
namespace round_trip_test {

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
};

// The writer's factor: assimp reads the file's units.
float WriterFactor(const Format& format, const FilterSettings& settings) {
  if (std::strcmp(format.name, "DirectX") == 0) return settings.directX.factor;
  if (std::strcmp(format.name, "Studio3ds") == 0) return settings.studio3ds.factor;
  return settings.wavefront.factor;
}

FileResult SaveDocument(FileContext* context) {
  context->loadObjects = context->loadMaterials = context->loadEnvironment = 1;
  return DocumentWriter(context);
}
FileResult LoadDocument(FileContext* context) {
  context->loadEnvironment = 1;
  context->mode = 0;
  return DocumentReader(context);
}

const Format kFormats[] = {
    {"Document", "vlx", SaveDocument, LoadDocument, true, Kept::kColours, true, false, Names::kSame,
     false, false, 0.02f, true},
    {"Wavefront", "obj", SaveWavefront, LoadWavefront, false, Kept::kNames, true, false,
     Names::kGroups, true, false, 0.02f, true},
    {"Studio3ds", "3ds", SaveStudio3ds, LoadStudio3ds, false, Kept::kColours, true, true,
     Names::kCut10, true, false},
    // No reader of ours: assimp reads it, and its Wavefront export comes back.
    {"DirectX", "x", SaveDirectX, nullptr, false, Kept::kColours, true, false, Names::kNone, true,
     false},
    // assimp reads the POLYLINE faces the writer makes by default as lines.
    {"Dxf", "dxf", SaveDxf, LoadDxf, false, Kept::kNothing, true, false, Names::kLayer, false,
     false},
    // Objects come back as "Part n", one per Mesh: a big one in Meshes of at
    // most the Maximum points, so faces are compared per colour only.
    {"QuickDraw3D", "3dmf", SaveQuickDraw3D, LoadQuickDraw3D, false, Kept::kColours, false, true,
     Names::kNone, false, false, 0.02f, true},
    // Matrices with three decimals, each relative to the sibling before.
    {"Vrml1", "wrl", SaveVrml1, LoadVrml1, false, Kept::kColours, true, false, Names::kIdentifier,
     false, true, 1.0f},
    {"Vrml2", "wrl", SaveVrml2, LoadVrml2, true, Kept::kColours, true, false, Names::kIdentifier,
     false, true},
};

// ---------------------------------------------------------------- what a scene holds

Time Seconds(double s) {
  Time t;
  return t.SetSeconds(s);
}

Vector ColourOf(Material* material);

// A mesh in world space: its points, the area and count of its faces and its material.
struct MeshShot {
  SceneObject* object = nullptr;
  std::string name;
  Material* material = nullptr;
  std::vector<Vector> points;
  double area = 0;
  int32_t triangles = 0;  // a quadrangle counts two
};

double TriangleArea(const Vector& a, const Vector& b, const Vector& c) {
  const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
  const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  const double x = uy * vz - uz * vy, y = uz * vx - ux * vz, z = ux * vy - uy * vx;
  return 0.5 * std::sqrt(x * x + y * y + z * z);
}

Material* MaterialOf(SceneObject* object) {
  for (SceneObject* o = object; o; o = o->GetUp()) {
    if (Material* m = o->GetTextureMaterial(0)) return m;
  }
  return nullptr;
}

void TakeMeshes(SceneObject* first, std::vector<MeshShot>* out) {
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
      for (int32_t i = 0; i < mesh->GetTriangleCount(); ++i) {
        const Triangle& t = mesh->GetTriangles()[i];
        shot.area += TriangleArea(w[t.a], w[t.b], w[t.c]);
        shot.triangles += 1;
      }
      for (int32_t i = 0; i < mesh->GetQuadrangleCount(); ++i) {
        const Quadrangle& q = mesh->GetQuadrangles()[i];
        shot.area += TriangleArea(w[q.a], w[q.b], w[q.c]) + TriangleArea(w[q.a], w[q.c], w[q.d]);
        shot.triangles += 2;
      }
      if (temporary) mesh->Delete(1);
      // Points no face uses (a reader numbers only used ones) stay out.
      if (shot.triangles > 0) out->push_back(std::move(shot));
    }
    TakeMeshes(object->GetDown(), out);
  }
}

// The tree read back, for looking at a failing row (ROUND_TRIP_DUMP=1).
void Dump(SceneObject* first, int32_t depth = 0) {
  if (!std::getenv("ROUND_TRIP_DUMP")) return;
  for (SceneObject* o = first; o; o = o->GetNext()) {
    Matrix m;
    o->GetGlobalMatrix(m);
    const Vector c = ColourOf(MaterialOf(o));
    std::printf("%*s%s [%d] at %g %g %g, %d points, colour %g %g %g\n", 2 * depth, "", o->GetName(),
                o->GetType(), m.offset.x, m.offset.y, m.offset.z, o->GetPointCount(), c.x, c.y,
                c.z);
    Dump(o->GetDown(), depth + 1);
  }
}

std::vector<MeshShot> Take(Document* document, double seconds) {
  document->SetTime(Seconds(seconds), 0, 1, 0, 0);
  std::vector<MeshShot> shots;
  TakeMeshes(document->GetFirstObject(), &shots);
  return shots;
}

// Points hashed by cells of the tolerance, for "each point of A lies near a point of B".
class PointCloud {
 public:
  PointCloud(const std::vector<Vector>& points, float tolerance) : tolerance_(tolerance) {
    for (const Vector& p : points) cells_[Key(Cell(p.x), Cell(p.y), Cell(p.z))].push_back(p);
  }
  bool Near(const Vector& p) const {
    const int64_t cx = Cell(p.x), cy = Cell(p.y), cz = Cell(p.z);
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dz = -1; dz <= 1; ++dz) {
          auto it = cells_.find(Key(cx + dx, cy + dy, cz + dz));
          if (it == cells_.end()) continue;
          for (const Vector& q : it->second) {
            if (std::fabs(q.x - p.x) <= tolerance_ && std::fabs(q.y - p.y) <= tolerance_ &&
                std::fabs(q.z - p.z) <= tolerance_)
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
  std::unordered_map<uint64_t, std::vector<Vector>> cells_;
};

// The row's precision (set per row before comparing).
float kPointTolerance = 0.02f;

bool SamePoints(const std::vector<Vector>& a, const std::vector<Vector>& b) {
  return PointCloud(b, kPointTolerance).HoldsAll(a) && PointCloud(a, kPointTolerance).HoldsAll(b);
}

bool SameArea(double a, double b) {
  return std::fabs(a - b) <= (kPointTolerance > 0.1f ? 1e-2 : 1e-3) * std::max(1.0, std::fabs(a));
}

Vector Centre(const std::vector<Vector>& points) {
  double x = 0, y = 0, z = 0;
  for (const Vector& p : points) x += p.x, y += p.y, z += p.z;
  const double n = std::max<size_t>(1, points.size());
  return Vector(float(x / n), float(y / n), float(z / n));
}

Vector ColourOf(Material* material) {
  Vector c(-1, -1, -1);
  if (material) material->GetChannelColor(&c, CHANNEL_COLOR);
  return c;
}

// ---------------------------------------------------------------- the scenes

struct Scene {
  const char* name;
  void (*build)(Document*);
  bool animated;  // compared at several frames where the format keeps tracks
};

Material* AddMaterial(Document* document, const char* name, float r, float g, float b) {
  auto* m = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  m->SetName(name);
  m->color.col = Vector(r, g, b);
  Material* last = nullptr;
  for (Material* x = document->GetFirstMaterial(); x; x = x->GetNext()) last = x;
  document->InsertMaterial(m, last, 0);  // names kept as given, repeats too
  return m;
}

// A box whose size tells it from the others, so its points find it again.
SceneObject* AddBox(Document* document, const char* name, float size, const Vector& at,
                    SceneObject* parent = nullptr, Material* material = nullptr) {
  SceneObject* box = MakeBoxMesh(name, size, size * 0.75f, size * 0.5f);
  box->Update();
  Place(document, box, parent);
  box->SetPosition(at.x, at.y, at.z);
  if (material) box->SetTextureMaterial(material);
  return box;
}

// A triangle leaning in every plane, so that no flattening makes it a line.
SceneObject* AddLeaning(Document* document, const char* name, float size, const Vector& at,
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

SceneObject* AddOfType(Document* document, int32_t type, const char* name, const Vector& at,
                       SceneObject* parent = nullptr) {
  SceneObject* object = AllocObject(type);
  object->SetName(name);
  Place(document, object, parent);
  object->SetPosition(at.x, at.y, at.z);
  return object;
}

// Names that meet after the writers' mappings or equal the names they make up,
// and materials of one name.
void BuildNames(Document* d) {
  Material* red = AddMaterial(d, "A.0001", 1, 0, 0);
  Material* green = AddMaterial(d, "A", 0, 1, 0);
  Material* blue = AddMaterial(d, "A", 0, 0, 1);
  Material* grey = AddMaterial(d, "MAT_Grey", 0.5f, 0.5f, 0.5f);
  Material* yellow = AddMaterial(d, "Grey", 1, 1, 0);
  const struct {
    const char* name;
    Material* material;
  } boxes[] = {
      {"A.0001", red},
      {"A_0001", green},
      {"A", blue},
      {"A", grey},
      {"Box", yellow},
      {"box", red},
      {"BOX", green},
      {"B", blue},
      {"FACESET_B", grey},
      {"MAT_Grey", yellow},
      {"Grey", red},
      {"TooBig0000", green},
      {"Transform", blue},
      {"", grey},
      {"Teil", yellow},
      {"2nd box", red},
      {"LongNameOfTheFirstObjectHere_1", green},
      {"LongNameOfTheFirstObjectHere_2", blue},
      {"LongNameOfTheFirstObjectHere_1 copy", grey},
  };
  float x = 0;
  int32_t i = 0;
  for (const auto& b : boxes) {
    AddBox(d, b.name, 2 + 0.25f * float(i++), Vector(x, 0, 0), nullptr, b.material);
    x += 10;
  }
}

// Placements the writers cannot put into position, rotation and scale as they are.
void BuildPlacements(Document* d) {
  Material* red = AddMaterial(d, "Red", 1, 0, 0);
  SceneObject* mirrored = AddBox(d, "Mirrored", 2, Vector(10, 0, 0), nullptr, red);
  mirrored->SetScale(-1, 1, 1);
  SceneObject* turnedMirror = AddBox(d, "TurnedMirror", 3, Vector(20, 5, 0));
  turnedMirror->SetScale(1, 1, -1);
  turnedMirror->SetRotation(0.5f, 0.3f, 0.2f);
  SceneObject* turned = AddBox(d, "Turned", 4, Vector(30, 0, 0));
  turned->SetRotation(0.7f, -0.4f, 0.1f);
  SceneObject* mirroredChild = AddBox(d, "MirroredChild", 1.5f, Vector(3, 4, 5), turned);
  mirroredChild->SetScale(1, -1, 1);
  AddLeaning(d, "UnderMirror", 1.2f, Vector(1, 2, 3), mirroredChild);

  // Flattened (scale 0 on one axis), then a sibling after it and a child under it.
  SceneObject* flat = AddLeaning(d, "Flat", 5, Vector(100, 0, 0));
  flat->SetScale(1, 0, 1);
  AddLeaning(d, "FlatChild", 2, Vector(1, 1, 1), flat);
  AddBox(d, "AfterFlat", 2.5f, Vector(0, 20, 0));
  SceneObject* turnedFlat = AddLeaning(d, "TurnedFlat", 4, Vector(120, 0, 0));
  turnedFlat->SetScale(0, 1, 1);
  turnedFlat->SetRotation(0.3f, 0.2f, 0.1f);
  AddBox(d, "AfterTurnedFlat", 3.5f, Vector(0, 30, 0));

  // Exact half turns about each axis and a diagonal one.
  const Vector halfTurns[] = {
      {3.14159265f, 0, 0}, {0, 3.14159265f, 0}, {0, 0, 3.14159265f}, {3.14159265f, 3.14159265f, 0}};
  float x = 200;
  for (const Vector& r : halfTurns) {
    SceneObject* half = AddBox(d, "HalfTurn", 1 + x / 100, Vector(x, 0, 0));
    half->SetRotation(r.x, r.y, r.z);
    AddLeaning(d, "HalfChild", 1 + x / 200, Vector(2, 3, 4), half);
    x += 20;
  }

  // Twelve levels, each turned, moved and scaled.
  SceneObject* parent = nullptr;
  for (int32_t level = 0; level < 12; ++level) {
    const std::string name = "Level" + std::to_string(level);
    SceneObject* box = AddBox(d, name.c_str(), 1 + 0.1f * float(level),
                              level ? Vector(5, 1, 0) : Vector(0, 0, -50), parent);
    box->SetRotation(0.2f * float(level % 3), 0.15f, -0.1f * float(level % 2));
    box->SetScale(1.05f, 0.95f, level % 4 == 3 ? -1.0f : 1.0f);
    parent = box;
  }
}

// Meshes under objects without faces of their own, and generators.
void BuildHolders(Document* d) {
  Material* red = AddMaterial(d, "Red", 1, 0, 0);
  SceneObject* light = AddOfType(d, OBJECT_LIGHT, "Lamp", Vector(100, 0, 0));
  light->SetRotation(0.5f, 0, 0);
  AddLeaning(d, "UnderLight", 2, Vector(10, 0, 0), light);
  SceneObject* camera = AddOfType(d, OBJECT_CAMERA, "Eye", Vector(0, 100, 0));
  camera->SetRotation(0, 0.4f, 0);
  AddBox(d, "UnderCamera", 2, Vector(0, 10, 0), camera, red);
  SplineObject* spline = CreateSplineObject("Path", 3);
  spline->GetPoints()[0] = Vector(0, 0, 0);
  spline->GetPoints()[1] = Vector(10, 0, 0);
  spline->GetPoints()[2] = Vector(10, 10, 0);
  spline->Update();
  Place(d, spline, nullptr);
  spline->SetPosition(0, 0, 100);
  spline->SetRotation(0, 0, 0.3f);
  AddBox(d, "UnderSpline", 3, Vector(0, 0, 10), spline);
  SceneObject* bone = AddOfType(d, OBJECT_BONE, "Bone", Vector(-100, 0, 0));
  bone->SetRotation(0.2f, 0.2f, 0.2f);
  AddBox(d, "UnderBone", 4, Vector(5, 5, 5), bone);
  auto* bezier =
      static_cast<BezierObject*>(AddOfType(d, OBJECT_BEZIER_NURBS, "Patch", Vector(0, -100, 0)));
  bezier->data.n = bezier->data.m = 3;
  ASSERT_EQ(bezier->BuildGrid(), 1);
  bezier->SetRotation(0.4f, 0, 0);
  bezier->SetTextureMaterial(red);
  AddLeaning(d, "UnderPatch", 5, Vector(0, 10, 0), bezier);
  auto* lone = static_cast<BezierObject*>(
      AddOfType(d, OBJECT_BEZIER_NURBS, "LonePatch", Vector(300, 50, 0)));
  lone->data.n = lone->data.m = 4;
  ASSERT_EQ(lone->BuildGrid(), 1);
  lone->SetScale(2, 1, 1);
}

// A mesh above 3D Studio's 65,534 faces, and objects named like its parts.
void BuildPieces(Document* d) {
  Material* red = AddMaterial(d, "Red", 1, 0, 0);
  Material* green = AddMaterial(d, "Green", 0, 1, 0);
  SceneObject* big = MakePlaneMesh("TooBig", 300, 220, 150, 220);  // 33,000 quadrangles
  big->Update();
  Place(d, big, nullptr);
  big->SetPosition(0, -10, 0);
  big->SetRotation(0.1f, 0, 0);
  big->SetTextureMaterial(red);
  AddBox(d, "TooBig0000", 2, Vector(500, 0, 0), nullptr, green);
  AddBox(d, "TooBig0001", 3, Vector(510, 0, 0), big);
}

// Tracks on mirrored, flattening, nested and light-held objects.
void BuildAnimated(Document* d) {
  Material* red = AddMaterial(d, "Red", 1, 0, 0);
  SceneObject* parent = AddBox(d, "Spinner", 3, Vector(0, 0, 0), nullptr, red);
  AddLinearPsrKeys(parent, TRACK_DIRECTION, Vector(0, 0, 0), Vector(2.5f, 0.5f, 0.3f));
  AddLinearPsrKeys(parent, TRACK_POSITION, Vector(0, 0, 0), Vector(100, 20, -30));
  SceneObject* mirrored = AddBox(d, "MirrorKid", 2, Vector(10, 0, 0), parent);
  mirrored->SetScale(-1, 1, 1);
  AddLinearPsrKeys(mirrored, TRACK_POSITION, Vector(10, 0, 0), Vector(10, 20, 0));
  SceneObject* squash = AddLeaning(d, "Squash", 4, Vector(0, 50, 0));
  AddLinearPsrKeys(squash, TRACK_SCALE, Vector(1, 1, 1), Vector(1, 0.25f, 2));
  AddLeaning(d, "SquashKid", 2, Vector(3, 3, 3), squash);
  SceneObject* light = AddOfType(d, OBJECT_LIGHT, "MovingLamp", Vector(0, 0, 80));
  AddLinearPsrKeys(light, TRACK_POSITION, Vector(0, 0, 80), Vector(40, 0, 80));
  AddBox(d, "LampKid", 2.5f, Vector(0, 5, 0), light);
  SceneObject* level = nullptr;
  for (int32_t i = 0; i < 6; ++i) {
    const std::string name = "Deep" + std::to_string(i);
    level = AddBox(d, name.c_str(), 1 + 0.2f * float(i), Vector(4, 0, 0), level);
    AddLinearPsrKeys(level, TRACK_DIRECTION, Vector(0, 0, 0), Vector(0.3f, 0.2f * float(i), 0));
  }
}

const Scene kScenes[] = {
    {"Names", BuildNames, false},      {"Placements", BuildPlacements, false},
    {"Holders", BuildHolders, false},  {"Pieces", BuildPieces, false},
    {"Animated", BuildAnimated, true},
};

// ---------------------------------------------------------------- rows the fixes have not reached
// yet

struct Pending {
  const char* format;
  const char* scene;
  const char* reason;  // the item
};
const std::vector<Pending> kPending = {};

// Second trips through our own writer and reader.
const std::vector<Pending> kPendingSecond = {};

template <typename List>
const char* PendingReason(const char* format, const char* scene, const List& list) {
  // ROUND_TRIP_PENDING=1 runs them, to see which a fix has reached.
  if (std::getenv("ROUND_TRIP_PENDING")) return nullptr;
  for (const Pending& p : list) {
    if (std::strcmp(p.format, format) == 0 && std::strcmp(p.scene, scene) == 0) return p.reason;
  }
  return nullptr;
}

// ---------------------------------------------------------------- names

std::string Identifier(const std::string& name) {
  // What a VRML identifier keeps: no control or space characters, none of
  // " ' # + , . [ \ ] { }, no digit first.
  std::string out;
  for (char c : name) {
    const bool bad = uint8_t(c) <= 0x20 || std::strchr("\"'#+,.[\\]{}", c) != nullptr;
    out += bad ? '_' : c;
  }
  if (out.empty()) out = "_";
  if (out[0] >= '0' && out[0] <= '9') out[0] = '_';
  return out;
}

std::string Layer(const std::string& name) {
  std::string out;
  for (char c : name) {
    const char u = char(std::toupper(uint8_t(c)));
    out += (std::isalnum(uint8_t(u)) || u == '$' || u == '-' || u == '_') ? u : '_';
  }
  return out.substr(0, 31);
}

std::string ExpectedName(Names rule, const std::string& name) {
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
std::string ReadName(const Format&, SceneObject* mesh) { return mesh->GetName(); }

// ---------------------------------------------------------------- the comparison

struct Compared {
  std::vector<std::pair<const MeshShot*, const MeshShot*>> pairs;
};

// Each written mesh must come back as one mesh of the same points and area (or,
// where the format writes parts, as parts whose points are its own and whose
// areas add up to its area).
Compared Match(const std::vector<MeshShot>& written, const std::vector<MeshShot>& read,
               const Format& format, bool perObject, const std::string& where) {
  Compared result;
  std::vector<bool> taken(read.size(), false);
  std::vector<const MeshShot*> unmatched;
  for (const MeshShot& w : written) {
    bool found = false;
    for (size_t j = 0; j < read.size() && !found; ++j) {
      if (taken[j] || read[j].triangles != w.triangles || !SameArea(read[j].area, w.area)) continue;
      if (!SamePoints(w.points, read[j].points)) continue;
      taken[j] = found = true;
      result.pairs.push_back({&w, &read[j]});
    }
    if (!found) unmatched.push_back(&w);
  }
  if (!perObject) return result;
  for (const MeshShot* w : unmatched) {
    double area = 0;
    int32_t triangles = 0, parts = 0;
    if (format.pieces && w->triangles > 65534) {
      PointCloud cloud(w->points, kPointTolerance);
      for (size_t j = 0; j < read.size(); ++j) {
        if (taken[j] || !cloud.HoldsAll(read[j].points)) continue;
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
      if (r.triangles != w->triangles) continue;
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
  for (size_t j = 0; j < read.size(); ++j) extra += taken[j] ? 0 : 1;
  EXPECT_EQ(extra, 0) << where << ": meshes read back that match none written";
  return result;
}

// The faces of all meshes together, per material: the same points, areas and
// counts. What a format that merges or splits objects must still keep.
void CompareByMaterial(const std::vector<MeshShot>& written, const std::vector<MeshShot>& read,
                       Kept kept, const std::string& where) {
  struct Sum {
    std::vector<Vector> points;
    double area = 0;
    int32_t triangles = 0;
  };
  auto sum = [&](const std::vector<MeshShot>& shots, bool byColour) {
    std::map<std::tuple<int, int, int>, Sum> sums;
    for (const MeshShot& s : shots) {
      const Vector c = byColour ? ColourOf(s.material) : Vector(0, 0, 0);
      Sum& to = sums[{int(std::lround(c.x * 50)), int(std::lround(c.y * 50)),
                      int(std::lround(c.z * 50))}];
      to.points.insert(to.points.end(), s.points.begin(), s.points.end());
      to.area += s.area;
      to.triangles += s.triangles;
    }
    return sums;
  };
  const auto a = sum(written, kept == Kept::kColours);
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
      Sum& to = b[none];
      to.points.insert(to.points.end(), it->second.points.begin(), it->second.points.end());
      to.area += it->second.area;
      to.triangles += it->second.triangles;
      it = b.erase(it);
    }
  }
  EXPECT_EQ(a.size(), b.size()) << where << ": colours of faces";
  for (const auto& [colour, s] : a) {
    auto it = b.find(colour);
    if (it == b.end()) {
      ADD_FAILURE() << where << ": no faces of colour " << std::get<0>(colour) << ","
                    << std::get<1>(colour) << "," << std::get<2>(colour) << " read back ("
                    << s.triangles << " written)";
      continue;
    }
    EXPECT_EQ(it->second.triangles, s.triangles) << where << ": triangles of a colour";
    EXPECT_TRUE(SameArea(it->second.area, s.area))
        << where << ": area " << it->second.area << " for " << s.area;
    EXPECT_TRUE(SamePoints(s.points, it->second.points)) << where << ": points of a colour";
  }
}

// A name without its copy number (".0001"), as the writers number copies anew.
std::string Stem(const std::string& name) {
  size_t end = name.size();
  while (end > 0 && std::isdigit(uint8_t(name[end - 1]))) --end;
  return end > 0 && end < name.size() && name[end - 1] == '.' ? name.substr(0, end - 1) : name;
}

// Distinct objects keep distinct names; a name no other meets after the
// format's mapping, and without a copy number, comes back as mapped.
void CompareNames(const Format& format, const Compared& compared, const std::string& where) {
  if (format.names == Names::kNone) return;
  std::map<std::string, int32_t> mapped;
  for (const auto& [w, r] : compared.pairs) ++mapped[ExpectedName(format.names, Stem(w->name))];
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
    if (mapped[expected] == 1 && Stem(w->name) == w->name && !w->name.empty()) {
      if (format.names == Names::kGroups) {
        // Names of nested groups, joined, are cut at the object name's 31 characters.
        const std::string end = expected + "_";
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
void CompareOrder(const Compared& compared, const std::string& where) {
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
void CompareMaterials(const Format& format, const Compared& compared, const std::string& where) {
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

// ---------------------------------------------------------------- the test

using Row = std::tuple<int32_t, int32_t>;

class RoundTripTest : public ::testing::TestWithParam<Row> {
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
               const std::vector<MeshShot>& read, bool perObject, const std::string& where) {
    CompareByMaterial(written, read, format.materials, where);
    const Compared compared = Match(written, read, format, perObject, where);
    if (!perObject) return;
    CompareNames(format, compared, where);
    CompareMaterials(format, compared, where);
    if (format.order) CompareOrder(compared, where);
  }

  TempFolder folder;
  FilterSettings settings;
};

TEST_P(RoundTripTest, WorldPointsObjectsNamesAndMaterialsComeBack) {
  const Format& format = kFormats[std::get<0>(GetParam())];
  const Scene& scene = kScenes[std::get<1>(GetParam())];
  if (const char* reason = PendingReason(format.name, scene.name, kPending)) GTEST_SKIP() << reason;
  kPointTolerance = format.precision;

  Document document;
  scene.build(&document);
  // Formats without tracks write the scene as it stands: at a time in the middle.
  const bool frames = scene.animated && format.animation;
  const std::vector<double> times =
      frames ? std::vector<double>{0, 0.75, 2} : std::vector<double>{0.75};
  std::vector<std::vector<MeshShot>> written;
  for (double t : times) written.push_back(Take(&document, t));
  document.SetTime(Seconds(times.back()), 0, 1, 0, 0);

  const std::string path = folder.Path((std::string("scene.") + format.suffix).c_str());
  ASSERT_EQ(Save(format, &document, path), 0);
  if (const char* keep = std::getenv("ROUND_TRIP_KEEP")) {
    RunTool("cp '" + path + "' '" + keep + "/" + format.name + "_" + scene.name + "." +
            format.suffix + "'");
  }

  if (format.load) {
    Document back;
    ASSERT_EQ(Load(format.load, &back, path), 0);
    Dump(back.GetFirstObject());
    for (size_t i = 0; i < times.size(); ++i) {
      const std::string where =
          std::string(format.name) + " " + scene.name + " at " + std::to_string(times[i]) + " s";
      Compare(format, written[i], Take(&back, frames ? times[i] : 0), format.objects, where);
    }
  }
  if (format.assimp && HaveTool("assimp")) {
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
                      std::string(format.name) + " " + scene.name + " through assimp");
  }
  if (format.tovrml && HaveTool("tovrmlx3d")) {
    const std::string err = path + ".err";
    ASSERT_EQ(RunTool("tovrmlx3d '" + path + "' > /dev/null 2> '" + err + "'"), 0) << path;
    EXPECT_EQ(ReadFileText(err), "") << format.name << " " << scene.name;
  }
}

// The tree as names, types and depths (siblings in name order where the format
// does not keep their order), and the materials' names: what a second round
// trip must give back unchanged.
std::string Outline(SceneObject* first, bool ordered) {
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
std::string Outline(Document* document, bool ordered) {
  std::vector<std::string> names;
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext())
    names.push_back(m->GetName());
  std::sort(names.begin(), names.end());
  std::string out = Outline(document->GetFirstObject(), ordered) + "materials:";
  for (const std::string& n : names) out += " " + n;
  return out;
}

// Export, import, export, import gives what the first export and import gave.
TEST_P(RoundTripTest, SecondTripKeepsWhatTheFirstGave) {
  const Format& format = kFormats[std::get<0>(GetParam())];
  const Scene& scene = kScenes[std::get<1>(GetParam())];
  if (!format.load) GTEST_SKIP() << "no reader of ours";
  if (const char* reason = PendingReason(format.name, scene.name, kPendingSecond)) {
    GTEST_SKIP() << reason;
  }
  kPointTolerance = format.precision;
  Document document;
  scene.build(&document);
  // One file name for both, as readers name a root after the file.
  const std::string path = folder.Path((std::string("scene.") + format.suffix).c_str());
  ASSERT_EQ(Save(format, &document, path), 0);
  Document once, twice;
  ASSERT_EQ(Load(format.load, &once, path), 0);
  ASSERT_EQ(Save(format, &once, path), 0);
  ASSERT_EQ(Load(format.load, &twice, path), 0);
  const std::string where = std::string(format.name) + " " + scene.name + ", second trip";
  EXPECT_EQ(Outline(&twice, format.order), Outline(&once, format.order)) << where;
  Format same = format;
  same.names = Names::kSame;
  Compare(same, Take(&once, 0), Take(&twice, 0), format.objects, where);
}

std::string RowName(const ::testing::TestParamInfo<Row>& info) {
  return std::string(kFormats[std::get<0>(info.param)].name) + "_" +
         kScenes[std::get<1>(info.param)].name;
}

// Every writer with every scene; the big mesh only for writers that cut meshes
// into parts (elsewhere it is one more mesh, and slow to compare).
std::vector<Row> Rows() {
  std::vector<Row> rows;
  for (int32_t f = 0; f < int32_t(std::size(kFormats)); ++f) {
    for (int32_t s = 0; s < int32_t(std::size(kScenes)); ++s) {
      if (kScenes[s].build != BuildPieces || kFormats[f].pieces) rows.push_back({f, s});
    }
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, RoundTripTest, ::testing::ValuesIn(Rows()), RowName);

}  // namespace round_trip_test
}  // namespace
}  // namespace vorlan::testing
