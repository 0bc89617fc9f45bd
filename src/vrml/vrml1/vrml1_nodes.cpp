// The VRML 1 node readers: transformations, primitive shapes, coordinates and
// IndexedFaceSet, materials, lights and the camera. Each reads its "{", its
// fields until "}", and then makes what the node stands for.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "filters/kit/bounded_strings.h"
#include "filters/kit/material_routines.h"
#include "filters/kit/primitive_meshes.h"
#include "geometry/mesh/mesh_append.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/primitives/primitive_meshes.h"
#include "geometry/triangulation/triangulator.h"
#include "materials/standard_material.h"
#include "objects/camera_object.h"
#include "platform/os/memory.h"
#include "platform/os/res_string.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/light_data.h"
#include "scene/material.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/uv_tag.h"
#include "vrml/vrml1/vrml1_reader.h"
#include "vrml/vrml_material_values.h"
#include "vrml/vrml_own_files.h"
#include "vrml/vrml_spot_cone.h"

namespace vorlan {

namespace {

// String resource ids for the default object names. InsertShape runs later and replaces such a
// name when a DEF entry is pending.
enum : int32_t {
  kCuboidName = 6356,
  kConeName = 4240,
  kCylinderName = 4245,
  kSphereName = 4246,
  kLightName = 4238,
  kCameraName = 6027,
  kSplineObjectName = 4348,
};

// Parts bits in the order of their names.
constexpr int32_t kPartAll = 1, kPartSides = 2, kConeBottom = 4, kCylinderTop = 4,
                  kCylinderBottom = 8;
// The third name in kOrderings has bit 4, after 1 and 2, so this constant must move with that
// table.
constexpr int32_t kCounterClockwise = 4;
// VRML's own default of the cone's half angle.
constexpr float kDefaultCutOff = 0.785398f;
enum : int32_t { kPointLight, kSpotLight, kDirectionalLight };
constexpr int32_t kTextureNameBytes = 256;

// A name's position in these tables decides its bit, and a nullptr ends the list. BOTTOM is third
// here and fourth for the cylinder, which is why kConeBottom is 4 and kCylinderBottom is 8.
// Inserting or reordering names means changing the constants too.
const char* const kConeParts[] = {"ALL", "SIDES", "BOTTOM", nullptr};
const char* const kCylinderParts[] = {"ALL", "SIDES", "TOP", "BOTTOM", nullptr};
const char* const kOrderings[] = {"UNKNOWN_ORDERING", "CLOCKWISE", "COUNTERCLOCKWISE", nullptr};
const char* const kShapeTypes[] = {"UNKNOWN_SHAPE_TYPE", "SOLID", nullptr};
const char* const kFaceTypes[] = {"UNKNOWN_FACE_TYPE", "CONVEX", nullptr};
const char* const kWraps[] = {"REPEAT", "CLAMP", nullptr};

// Loads a resource string into its own buffer. The callers use it as a temporary, whose text lives
// until the end of the full expression: long enough for the call it is passed to, but a pointer to
// it must not be kept.
struct ResName {
  explicit ResName(int32_t id) { LoadResString(id, text); }
  char text[kResStringSize] = {};
};

bool Is(const char* token, const char* name) {
  return std::strcmp(token, name) == 0;
}

// Takes the first value of a list, or the fallback when Get(0) gives null. The cast is unchecked,
// so T must be the type the list was filled with: Vector for colours, float for shininess and
// transparency.
template <typename T>
T First(const GrowArray& list, T fallback) {
  const void* first = list.Get(0);
  return first ? *static_cast<const T*>(first) : fallback;
}

}  // namespace

// The field callback here is the pattern for the other nodes. It returns true once it has dealt
// with the field named in token_, and false for a name that is not one of its own. The "|| true"
// makes a field whose value could not be read count as dealt with, leaving the variable with
// whatever the read call left in it.
void* Vrml1Reader::ReadCubeNode() {
  if (!OpenNode()) return nullptr;
  float width = 2.0f, height = 2.0f, depth = 2.0f;
  ReadFields([&] {
    if (Is(token_, "width")) return ReadSFFloat(&width) || true;
    if (Is(token_, "height")) return ReadSFFloat(&height) || true;
    if (Is(token_, "depth")) return ReadSFFloat(&depth) || true;
    return false;
  });
  // The defaults go through ScaleReal as well, so a cube without fields keeps its proportion to
  // translations and points, which take the same factor. With a factor of 10 the default width of
  // 2 becomes 20.
  SceneObject* box =
      MakeBoxMesh(ResName(kCuboidName).text, ScaleReal(width), ScaleReal(height), ScaleReal(depth));
  if (box) InsertShape(box, 1);
  return box;
}

void* Vrml1Reader::ReadConeNode() {
  if (!OpenNode()) return nullptr;
  float radius = 1.0f, height = 2.0f;
  int32_t parts = kPartAll;
  ReadFields([&] {
    if (Is(token_, "bottomRadius")) return ReadSFFloat(&radius) || true;
    if (Is(token_, "height")) return ReadSFFloat(&height) || true;
    if (Is(token_, "parts")) return ReadSFBitMask(&parts, kConeParts) || true;
    return false;
  });
  // Each part is made when either its own bit or the ALL bit is set. For SIDES alone the mask is
  // 2: 2 & 3 is nonzero, so the sides are made, and 2 & 5 is zero, so the bottom stays open.
  SceneObject* cone =
      MakeConeMesh(ResName(kConeName).text, ScaleReal(radius), ScaleReal(height),
                   (parts & (kPartAll | kPartSides)) != 0, (parts & (kPartAll | kConeBottom)) != 0,
                   settings_->vrml1.conesCylinders);
  if (cone) InsertShape(cone, 1);
  return cone;
}

void* Vrml1Reader::ReadCylinderNode() {
  if (!OpenNode()) return nullptr;
  float radius = 1.0f, height = 2.0f;
  int32_t parts = kPartAll;
  ReadFields([&] {
    if (Is(token_, "radius")) return ReadSFFloat(&radius) || true;
    if (Is(token_, "height")) return ReadSFFloat(&height) || true;
    if (Is(token_, "parts")) return ReadSFBitMask(&parts, kCylinderParts) || true;
    return false;
  });
  // The same test with three parts. SIDES and BOTTOM give 2 + 8 = 10: 10 & 3 and 10 & 9 are
  // nonzero, 10 & 5 is zero, so only the top is left out.
  SceneObject* cylinder = MakeCylinderMesh(
      ResName(kCylinderName).text, ScaleReal(radius), ScaleReal(height),
      (parts & (kPartAll | kPartSides)) != 0, (parts & (kPartAll | kCylinderTop)) != 0,
      (parts & (kPartAll | kCylinderBottom)) != 0, settings_->vrml1.conesCylinders);
  if (cylinder) InsertShape(cylinder, 1);
  return cylinder;
}

void* Vrml1Reader::ReadSphereNode() {
  if (!OpenNode()) return nullptr;
  float radius = 1.0f;
  ReadFields([&] { return Is(token_, "radius") && (ReadSFFloat(&radius) || true); });
  // The 1 asks for a sphere object rather than a polygon mesh; BakeTransform passes 0 in the same
  // place when it needs points it can shear.
  SceneObject* sphere =
      MakeSphereObject(ResName(kSphereName).text, ScaleReal(radius), 1, settings_->vrml1.spheres);
  if (sphere) InsertShape(sphere, 1);
  return sphere;
}

// Makes no object: the points stay in the reader for the face sets that follow. Clearing first
// means a node without a "point" field leaves an empty list, on which ReadIndexedFaceSetNode gives
// up. The import factor is applied there and not here, so the list holds unscaled values.
void* Vrml1Reader::ReadCoordinate3Node() {
  if (!OpenNode()) return nullptr;
  points_.Clear();
  ReadFields([&] { return Is(token_, "point") && (ReadMFVec3f(&points_) || true); });
  return nullptr;
}

void* Vrml1Reader::ReadTextureCoordinate2Node() {
  if (!OpenNode()) return nullptr;
  texturePoints_.Clear();
  ReadFields([&] { return Is(token_, "point") && (ReadMFVec2f(&texturePoints_) || true); });
  return nullptr;
}

// All four hints are reset before reading, so a node that names one field also drops what an
// earlier node set for the others. The face set reader takes its winding and its crease angle from
// here, so hints must come before the faces they apply to.
void* Vrml1Reader::ReadShapeHintsNode() {
  if (!OpenNode()) return nullptr;
  vertexOrdering_ = 0;
  shapeType_ = 0;
  faceType_ = 1;
  creaseAngle_ = 0.5f;
  ReadFields([&] {
    if (Is(token_, "vertexOrdering")) return ReadSFBitMask(&vertexOrdering_, kOrderings) || true;
    if (Is(token_, "shapeType")) return ReadSFBitMask(&shapeType_, kShapeTypes) || true;
    if (Is(token_, "faceType")) return ReadSFBitMask(&faceType_, kFaceTypes) || true;
    if (Is(token_, "creaseAngle")) return ReadSFFloat(&creaseAngle_) || true;
    return false;
  });
  return nullptr;
}

// Works in two passes over the index list. The first checks the indices, splits larger faces and
// counts triangles and quadrangles; the object is then created with exactly those counts, and the
// second pass fills it. Both passes must therefore agree on which faces count, or the arrays would
// be overrun or left partly unset. The points come from the last Coordinate3 node.
void* Vrml1Reader::ReadIndexedFaceSetNode() {
  if (!OpenNode()) return nullptr;
  for (GrowArray* list : {&coordIndex_, &materialIndex_, &normalIndex_, &textureIndex_})
    list->Clear();
  ReadFields([&] {
    if (Is(token_, "coordIndex")) return ReadMFLong(&coordIndex_) || true;
    if (Is(token_, "materialIndex")) return ReadMFLong(&materialIndex_) || true;
    if (Is(token_, "normalIndex")) return ReadMFLong(&normalIndex_) || true;
    if (Is(token_, "textureCoordIndex")) return ReadMFLong(&textureIndex_) || true;
    return false;
  });
  const int32_t pointCount = points_.GetCount();
  if (pointCount == 0) return nullptr;
  const auto* point = static_cast<const Vector*>(points_.Get(0));

  // A working copy of the index list; triangles of larger faces are appended.
  std::vector<int32_t> corners(size_t(coordIndex_.GetCount()));
  for (int32_t i = 0; i < coordIndex_.GetCount(); ++i)
    corners[size_t(i)] = *static_cast<int32_t*>(coordIndex_.Get(i));
  // Fixes the length before triangles are appended, so the first pass does not visit and count
  // them a second time.
  const size_t read = corners.size();
  int32_t triangles = 0, quadrangles = 0;
  std::vector<Vector> outline;
  size_t start = 0;
  for (size_t i = 0; i < read; ++i) {
    const int32_t index = corners[i];
    if (index != -1) {
      // One index out of range abandons the whole node, before an object exists that would need
      // freeing. Since values below -1 end here too, -2 is free to serve as the mark for dropped
      // slots.
      if (index < 0 || index >= pointCount) return nullptr;
      continue;
    }
    const int32_t n = int32_t(i - start);
    if (n == 3) {
      ++triangles;
    } else if (n == 4) {
      ++quadrangles;
    } else if (n > 4) {
      outline.resize(size_t(n));
      for (int32_t k = 0; k < n; ++k) outline[size_t(k)] = point[corners[start + size_t(k)]];
      int32_t* result = nullptr;
      int32_t count = 0;
      // The triangulator numbers corners within the outline, so start is added to get back to the
      // point indices. A face of five corners, 0 1 2 3 4 -1, that splits into three triangles
      // appends twelve entries, three corners and a -1 for each. If triangulation fails nothing is
      // appended, and the face is lost because its slots are marked below either way.
      if (TriangulateOutline(n, outline.data(), &count, &result)) {
        for (int32_t t = 0; t < count; ++t) {
          for (int32_t c = 0; c < 3; ++c)
            corners.push_back(corners[start + size_t(result[3 * t + c])]);
          corners.push_back(-1);
          ++triangles;
        }
      }
      MemFree(result);
    }
    // Faces not kept as they stand are left out of the second pass.
    if (n < 3 || n > 4) {
      // The slots are marked rather than erased, so the positions of later faces stay valid. The
      // face's closing -1 remains; the second pass meets it with n at 0 and adds nothing.
      for (size_t k = start; k < i; ++k) corners[k] = -2;
    }
    start = i + 1;
  }
  // Indices behind the last -1 form no face.
  for (size_t k = start; k < read; ++k) corners[k] = -2;
  if (triangles + quadrangles == 0) return nullptr;

  // Room is made for the whole point list, including points no face uses, so the file's indices
  // can be used unchanged.
  PolygonObject* object =
      CreatePolygonObject(ResName(kSplineObjectName).text, pointCount, 0, triangles, quadrangles);
  if (!object) return nullptr;
  Vector* out = object->GetPoints();
  for (int32_t i = 0; i < pointCount; ++i) {
    out[i] = point[i];
    ScaleVector(out[i]);
  }

  if (textureIndex_.GetCount() > 0 && object->MakeTag(TAG_UV, pointCount, nullptr)) {
    auto* uv = static_cast<UVCoord*>(object->GetTagData(TAG_UV, 0));
    if (uv && size_t(textureIndex_.GetCount()) == corners.size()) {
      for (size_t k = 0; k < read; ++k) {
        const int32_t c = *static_cast<int32_t*>(coordIndex_.Get(int32_t(k)));
        const int32_t t = *static_cast<int32_t*>(textureIndex_.Get(int32_t(k)));
        // A texture index outside the list leaves the corner's coordinates alone.
        if (c < 0 || c >= pointCount || t < 0 || t >= texturePoints_.GetCount()) continue;
        const auto* st = static_cast<const Vector*>(texturePoints_.Get(t));
        // The vertical texture axis is turned over: 0.25 becomes 0.75. Coordinates are stored per
        // point, so where corners sharing a point name different texture points, the last one in
        // the list wins.
        uv[c] = UVCoord{st->x, 1.0f - st->y};
      }
    }
  }

  // z is mirrored on the way in, which turns every face's corner normal
  // (b - a) x (c - a) round. In the document that normal points to the face's
  // front (as in Wavefront files, read unmirrored); in the file it does for
  // COUNTERCLOCKWISE faces. So those are turned round and CLOCKWISE ones (our
  // writer's) kept; faces of unknown order stay as read.
  const bool reverse = vertexOrdering_ == kCounterClockwise;
  Triangle* triangle = object->GetTriangles();
  Quadrangle* quadrangle = object->GetQuadrangles();
  int32_t face[4] = {};
  int32_t n = 0;
  // Meets the kept faces in file order first, then the triangles split from larger faces. A -2 is
  // skipped without touching n, while a -1 closes the face collected so far.
  for (int32_t index : corners) {
    if (index == -2) continue;
    if (index != -1) {
      // The bound keeps face[] from being overrun; n still counts on, so an overlong run would
      // match neither size below.
      if (n < 4) face[n] = index;
      ++n;
      continue;
    }
    if (n == 3) {
      if (reverse)
        AppendTriangle(triangle, face[2], face[1], face[0]);
      else
        AppendTriangle(triangle, face[0], face[1], face[2]);
    } else if (n == 4) {
      // Turning round means reading the corners backwards: 0 1 2 3 is stored as 3 2 1 0, the same
      // outline with the opposite normal.
      if (reverse)
        AppendQuadrangle(quadrangle, face[3], face[2], face[1], face[0]);
      else
        AppendQuadrangle(quadrangle, face[0], face[1], face[2], face[3]);
    }
    n = 0;
  }
  AlignPolygonNormals(object, 0);
  // Our own files hold the meshes as the document held them: merging the
  // points a flattened object's baking made coincide would change it on
  // every further round trip.
  if (!ownFile_) {
    OptimisePoints(object);
    CleanPolygons(object);
  }
  // After the cleaning, which turns degenerate quadrangles into triangles
  // whose new sides need edges too.
  BuildEdges(object);
  object->SetSmoothing(1, creaseAngle_);
  object->Update();
  InsertShape(object, 1);
  return object;
}

// Like the other transformation nodes it makes no object but multiplies into current_, which
// InsertShape reads for the shapes that follow. z changes sign because the document's z axis is
// mirrored, and ApplyTranslation adds the import factor: with a factor of 10, (1, 2, 3) moves by
// (10, 20, -30).
void* Vrml1Reader::ReadTranslationNode() {
  if (!OpenNode()) return nullptr;
  Vector t;
  ReadFields([&] { return Is(token_, "translation") && (ReadSFVec3f(&t) || true); });
  ApplyTranslation(t.x, t.y, -t.z);
  return nullptr;
}

// The axis is passed as the file has it, since AxisAngleMatrix negates its z; doing it here too
// would cancel the mirroring. The default angle of 0 gives the identity.
void* Vrml1Reader::ReadRotationNode() {
  if (!OpenNode()) return nullptr;
  float r[4] = {0.0f, 0.0f, 1.0f, 0.0f};
  ReadFields([&] { return Is(token_, "rotation") && (ReadSFRotation(r) || true); });
  ApplyRotation(r[0], r[1], r[2], r[3]);
  return nullptr;
}

void* Vrml1Reader::ReadScaleNode() {
  if (!OpenNode()) return nullptr;
  Vector s(1.0f, 1.0f, 1.0f);
  ReadFields([&] { return Is(token_, "scaleFactor") && (ReadSFVec3f(&s) || true); });
  // No sign change here: a scale along z is the same after mirroring z. The import factor is left
  // out too, as these are ratios and not lengths.
  ApplyScale(s.x, s.y, s.z);
  return nullptr;
}

void* Vrml1Reader::ReadTransformNode() {
  if (!OpenNode()) return nullptr;
  Vector translation, scale(1.0f, 1.0f, 1.0f), center;
  float rotation[4] = {0.0f, 0.0f, 1.0f, 0.0f}, orientation[4] = {0.0f, 0.0f, 1.0f, 0.0f};
  ReadFields([&] {
    if (Is(token_, "translation")) return ReadSFVec3f(&translation) || true;
    if (Is(token_, "rotation")) return ReadSFRotation(rotation) || true;
    if (Is(token_, "scaleFactor")) return ReadSFVec3f(&scale) || true;
    if (Is(token_, "scaleOrientation")) return ReadSFRotation(orientation) || true;
    if (Is(token_, "center")) return ReadSFVec3f(&center) || true;
    return false;
  });
  // Each call multiplies on the right of current_, so points meet the steps from last to first:
  // the centre goes to the origin, the scale acts along the turned axes, then come the rotation,
  // the move back from the centre and the translation. Reordering the calls changes the result
  // whenever more than one field is set.
  ApplyTranslation(translation.x, translation.y, -translation.z);
  ApplyTranslation(center.x, center.y, -center.z);
  ApplyRotation(rotation[0], rotation[1], rotation[2], rotation[3]);
  ApplyRotation(orientation[0], orientation[1], orientation[2], orientation[3]);
  ApplyScale(scale.x, scale.y, scale.z);
  // The negated angle undoes the scaleOrientation turn, so it sets only the directions of the
  // scaling and leaves no rotation of its own.
  ApplyRotation(orientation[0], orientation[1], orientation[2], -orientation[3]);
  ApplyTranslation(-center.x, -center.y, center.z);
  return nullptr;
}

void* Vrml1Reader::ReadMatrixTransformNode() {
  if (!OpenNode()) return nullptr;
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  ReadFields([&] { return Is(token_, "matrix") && (ReadSFMatrix(m) || true); });
  // Mirrors z on both sides of the matrix: the z parts of the first two axes and the x and y parts
  // of the third change sign, while m[10] would change twice and so stays. Only the offset takes
  // the import factor. The fourth column, m[3], m[7], m[11] and m[15], is not used.
  Matrix a(Vector(ScaleReal(m[12]), ScaleReal(m[13]), -ScaleReal(m[14])), Vector(m[0], m[1], -m[2]),
           Vector(m[4], m[5], -m[6]), Vector(-m[8], -m[9], m[10]));
  MatrixMul(current_, current_, a);
  return nullptr;
}

// Names the material after a pending DEF, adds it to the document and makes it the one in force,
// which InsertShape attaches to later shapes. The callers return material_, set after
// AddImportedMaterial has run, rather than their own pointer.
void Vrml1Reader::AddMaterial(Material* material) {
  if (const char* name = PendingName()) material->SetName(ownFile_ ? StripOwnMaterialPrefix(name) : name);
  AddImportedMaterial(document_, &material, 1, nullptr, path_);
  material_ = material;
}

void* Vrml1Reader::ReadMaterialNode() {
  if (!OpenNode()) return nullptr;
  // Without clearing, a field left out of this node would take its value from the previous
  // material. Each list may hold several values, but the first is the one used below.
  for (GrowArray* list :
       {&ambient_, &diffuse_, &highlightColors_, &emissive_, &shininess_, &transparency_})
    list->Clear();
  ReadFields([&] {
    if (Is(token_, "ambientColor")) return ReadMFColor(&ambient_) || true;
    if (Is(token_, "diffuseColor")) return ReadMFColor(&diffuse_) || true;
    if (Is(token_, "specularColor")) return ReadMFColor(&highlightColors_) || true;
    if (Is(token_, "emissiveColor")) return ReadMFColor(&emissive_) || true;
    if (Is(token_, "shininess")) return ReadMFFloat(&shininess_) || true;
    if (Is(token_, "transparency")) return ReadMFFloat(&transparency_) || true;
    return false;
  });
  // Our writer gives every material all its fields; an empty one stands for
  // an object without a material.
  if (ownFile_ && ambient_.GetCount() + diffuse_.GetCount() + highlightColors_.GetCount() +
                          emissive_.GetCount() + shininess_.GetCount() + transparency_.GetCount() ==
                      0) {
    // With no material in force InsertShape adds no texture tag, so the following shapes do not
    // inherit the previous object's material.
    material_ = nullptr;
    return nullptr;
  }
  auto* m = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  if (!m) return nullptr;
  m->used[CHANNEL_COLOR] = 1;
  m->color.col = First(diffuse_, Vector());
  m->color.col_s = 1.0f;
  m->used[CHANNEL_ENVIRONMENT] = 1;
  m->environment.col = First(ambient_, Vector());
  m->environment.col_s = 1.0f;
  const float clear = First(transparency_, 0.0f);
  if (clear > kVrml1MaterialLimits.leastTransparency) {
    m->used[CHANNEL_TRANSPARENCY] = 1;
    m->transparency.col = Vector(1.0f, 1.0f, 1.0f);
    m->transparency.col_s = clear;
  }
  float shine = First(shininess_, 0.0f);
  if (shine > kVrml1MaterialLimits.leastShininess) {
    // Width and height are complements, so the clamp also keeps the width from shrinking below 1 -
    // highestShininess. Within the limits a shininess of 0.2 gives a width of 0.8 and a height of
    // 0.2: shinier means narrower and stronger.
    shine = std::min(shine, kVrml1MaterialLimits.highestShininess);
    m->used[CHANNEL_HIGHLIGHT] = 1;
    m->highlight.col = First(highlightColors_, Vector());
    m->highlight.col_s = 1.0f;
    m->highlight.width = 1.0f - shine;
    m->highlight.height = shine;
    m->highlight.shader = 0;
    SetVrmlHighlightColor(m, m->highlight.col, shine);
  }
  // The writers write the Luminance channel here.
  const Vector glow = First(emissive_, Vector());
  if (Vector::Length(glow) > kVrml1MaterialLimits.leastGlow) {
    m->used[CHANNEL_LUMINANCE] = 1;
    m->luminance.col = glow;
    m->luminance.col_s = 1.0f;
  }
  AddMaterial(m);
  return material_;
}

void* Vrml1Reader::ReadTexture2Node() {
  if (!OpenNode()) return nullptr;
  char name[kTextureNameBytes] = {};
  // Both "filename" and "image" leave a file name in the same buffer, so the later field decides.
  // The wrap modes are read past with no place to store them.
  ReadFields([&] {
    if (Is(token_, "filename")) return ReadSFString(name, kTextureNameBytes - 1) || true;
    if (Is(token_, "image")) return ReadSFImage(name, kTextureNameBytes) || true;
    if (Is(token_, "wrapS") || Is(token_, "wrapT")) return ReadSFEnum(nullptr, kWraps) || true;
    return false;
  });
  // Without a name the node changes nothing, and the material already in force stays.
  if (!name[0]) return nullptr;
  auto* m = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  if (!m) return nullptr;
  m->used[CHANNEL_COLOR] = 1;
  m->color.col = Vector(1.0f, 1.0f, 1.0f);
  m->color.col_s = 0.0f;
  CopyStringBounded(m->color.tex, name, kTextureNameLength);
  // The new material replaces the one in force; colours from an earlier Material node are not
  // carried over to it.
  AddMaterial(m);
  return material_;
}

// The light's third axis turned onto the direction; the default -z (mirrored:
// +z) leaves the orientation as it is.
void Vrml1Reader::ApplyDirection(const Vector& direction) {
  const float length = Vector::Length(direction);
  // A zero vector has no direction and would divide by zero below, so the orientation is kept.
  if (length <= 0.0f) return;
  const Vector d(direction.x / length, direction.y / length, direction.z / length);
  const float c = d.z;
  // Within about 0.8 degrees of the third axis no turn is made. Close to either end of that axis s
  // approaches zero and k could not be computed reliably, hence this test and the next.
  if (c > 0.9999f) return;
  Matrix r;
  if (c < -0.9999f) {
    // Pointing straight back, the axis z x d vanishes, so a half turn about y is used instead.
    MatrixRotY(r, 3.14159265f);
  } else {
    // Rodrigues about k = z x d, which turns z onto d.
    const float s = std::sqrt(d.x * d.x + d.y * d.y);
    // s is the sine of the angle between z and d, and c its cosine. For d = (1, 0, 0), c is 0, s
    // is 1 and k is (0, 1, 0), and turn(0, 0, 1) gives (1, 0, 0), which is d.
    const Vector k(-d.y / s, d.x / s, 0.0f);
    auto turn = [&](const Vector& v) {
      const Vector kv(k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x);
      const float dot = k.x * v.x + k.y * v.y + k.z * v.z;
      return Vector(v.x * c + kv.x * s + k.x * dot * (1 - c),
                    v.y * c + kv.y * s + k.y * dot * (1 - c),
                    v.z * c + kv.z * s + k.z * dot * (1 - c));
    };
    // The turned unit axes are the axes of the matrix. Its zero offset means the light turns where
    // it stands.
    r = Matrix(Vector(), turn(Vector(1, 0, 0)), turn(Vector(0, 1, 0)), turn(Vector(0, 0, 1)));
  }
  MatrixMul(current_, current_, r);
}

// Reads the three kinds of light with one field list. The kind decides which names are accepted: a
// "direction" in a point light or a "location" in a directional one returns false, like an unknown
// field.
void* Vrml1Reader::ReadLight(int32_t kind) {
  if (!OpenNode()) return nullptr;
  const bool spot = kind == kSpotLight, parallel = kind == kDirectionalLight;
  int32_t on = 1;
  float intensity = 1.0f, cutOff = kDefaultCutOff, dropOff = 0.0f;
  Vector color(1.0f, 1.0f, 1.0f), location(0.0f, 0.0f, 1.0f), direction(0.0f, 0.0f, -1.0f);
  ReadFields([&] {
    if (Is(token_, "on")) return ReadSFBool(&on) || true;
    if (Is(token_, "intensity")) return ReadSFFloat(&intensity) || true;
    if (Is(token_, "color")) return ReadSFColor(&color) || true;
    if (!parallel && Is(token_, "location")) return ReadSFVec3f(&location) || true;
    if ((spot || parallel) && Is(token_, "direction")) return ReadSFVec3f(&direction) || true;
    if (spot && Is(token_, "dropOffRate")) return ReadSFFloat(&dropOff) || true;
    if (spot && Is(token_, "cutOffAngle")) return ReadSFFloat(&cutOff) || true;
    return false;
  });
  SceneObject* light = AllocObject(OBJECT_LIGHT);
  if (!light) return nullptr;
  light->SetName(ResName(kLightName).text);
  // Location and direction belong to this light alone. InsertShape takes its placement from
  // current_, so they are applied before it, and the saved matrix is put back after it so that
  // later nodes are not moved along.
  const Matrix saved = current_;
  // A directional light has no location: it stands where the transformation puts it.
  if (!parallel) ApplyTranslation(location.x, location.y, -location.z);
  if (spot || parallel) ApplyDirection(Vector(direction.x, direction.y, -direction.z));
  InsertShape(light, 1);
  current_ = saved;
  auto* data = static_cast<LightData*>(light->GetData());
  if (data) {
    data->color = color;
    // Switched off, it keeps its intensity for when it is switched on again.
    data->strength = intensity;
    data->nolight = on ? 0 : 1;
    data->parallel = parallel ? 1 : 0;
    data->shadowmap = SHD_HARD;
    if (spot) {
      data->spot = 1;
      data->angle = VrmlConeAngle(cutOff);
    }
  }
  return light;
}

void* Vrml1Reader::ReadPointLightNode() {
  return ReadLight(kPointLight);
}

void* Vrml1Reader::ReadSpotLightNode() {
  return ReadLight(kSpotLight);
}

void* Vrml1Reader::ReadDirectionalLightNode() {
  return ReadLight(kDirectionalLight);
}

void* Vrml1Reader::ReadCameraNode() {
  if (!OpenNode()) return nullptr;
  Vector position(0.0f, 0.0f, 1.0f);
  float orientation[4] = {0.0f, 0.0f, 1.0f, 0.0f};
  float focalDistance = 5.0f, heightAngle = 0.785398f, nearDistance = 0.0f, farDistance = 0.0f;
  ReadFields([&] {
    if (Is(token_, "position")) return ReadSFVec3f(&position) || true;
    if (Is(token_, "orientation")) return ReadSFRotation(orientation) || true;
    if (Is(token_, "focalDistance")) return ReadSFFloat(&focalDistance) || true;
    if (Is(token_, "heightAngle")) return ReadSFFloat(&heightAngle) || true;
    if (Is(token_, "nearDistance")) return ReadSFFloat(&nearDistance) || true;
    if (Is(token_, "farDistance")) return ReadSFFloat(&farDistance) || true;
    return false;
  });
  SceneObject* camera = AllocObject(OBJECT_CAMERA);
  if (!camera) return nullptr;
  camera->SetName(ResName(kCameraName).text);
  const Matrix saved = current_;
  // The position comes before the rotation, so the camera turns where it stands; the other way
  // round, the turn would swing its position about the origin. As with lights, current_ is
  // restored after InsertShape.
  ApplyTranslation(position.x, position.y, -position.z);
  ApplyRotation(orientation[0], orientation[1], orientation[2], orientation[3]);
  InsertShape(camera, 1);
  current_ = saved;
  // The focal length follows from half the height angle: the default 0.785398 gives 25 /
  // tan(0.3927), about 60.4. A wider angle gives a shorter one.
  if (auto* info = static_cast<CameraInfo*>(camera->GetData()))
    info->SetFocal(25.0f / std::tan(heightAngle * 0.5f));
  // The first camera in the file becomes the active one; later ones are only counted.
  if (cameras_++ == 0) document_->SetActiveCamera(camera);
  return camera;
}

// Reads past the text with no buffer to hold it, so nothing of the node is kept.
void* Vrml1Reader::ReadInfoNode() {
  if (!OpenNode()) return nullptr;
  ReadFields([&] { return Is(token_, "string") && (ReadSFString(nullptr, 0) || true); });
  return nullptr;
}

}  // namespace vorlan
