#include "filters/studio3ds/studio3ds_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "filters/kit/axis_angle.h"
#include "filters/kit/bounded_strings.h"
#include "filters/kit/export_meshes.h"
#include "filters/kit/export_names.h"
#include "filters/kit/frame_rules.h"
#include "filters/kit/kept_numbers.h"
#include "filters/kit/material_routines.h"
#include "filters/kit/progress_percent.h"
#include "scene/documents/tree_levels.h"
#include "filters/studio3ds/studio3ds_chunks.h"
#include "filters/studio3ds/studio3ds_reader.h"
#include "filters/studio3ds/studio3ds_settings.h"
#include "filters/scene_formats.h"
#include "materials/standard_material.h"
#include "objects/camera_object.h"
#include "platform/bitmaps/little_endian.h"
#include "platform/gui/dialog_window.h"
#include "platform/math/color.h"
#include "platform/math/matrix.h"
#include "platform/math/rotation.h"
#include "platform/os/memory.h"
#include "platform/os/file_system.h"
#include "platform/os/path.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/files/file_context.h"
#include "scene/light_data.h"
#include "scene/material.h"
#include "scene/object_type_ids.h"
#include "scene/polygon_elements.h"
#include "scene/scene_object.h"
#include "scene/settings/preferences_record.h"
#include "scene/tags/tag.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {

namespace {

constexpr int32_t kBufferTag = 54322;
constexpr int32_t kFrameTag = 564544;
constexpr int32_t kRenumberTag = 563254;
constexpr int32_t kBufferBytes = 10002;
// The buffer goes to the file before it would pass this.
constexpr int32_t kBufferFlush = 10000;
constexpr int32_t kLengthsStart = 50;
constexpr int32_t kMaterialNamesStart = 100;
constexpr int32_t kMaterialNameCut = 15;
constexpr int32_t kNumberedNameCut = 10;
constexpr int32_t kTargetNameLength = 255;
constexpr float kRadianDegrees = 57.29578f;
// A float's step at 1, and the most a reader's rounding of a mesh's points
// may move them before the writer chooses another frame, in units.
constexpr double kFloatStep = 1.0 / double(1 << 24);
constexpr double kMostRounding = 4e-3;
// Cameras and lights without a target look this far along their z axis, or
// further where they stand far out (AheadDistance).
constexpr float kTargetDistance = 100.0f, kNearAhead = 1000.0f;
// The format has no parallel light: one goes out as a spot at its place aimed
// along its direction, whose cone (in degrees, evenly lit nearly to its edge)
// lights nearly the half space in front of it, as a parallel light does.
constexpr float kParallelFalloff = 175.0f, kParallelHotspot = 174.0f;

// A cone angle in degrees to a thousandth, so that an angle read back writes
// the same number again.
float FalloffDegrees(double radians) { return float(std::round(radians * 57295.77951308232) / 1000.0); }

// A spot in the file: a spot light, or a parallel light written as one.
bool WrittenAsSpot(const LightData& data) { return data.spot || data.parallel; }

// The bank a camera chunk holds, in degrees: the roll about the line of sight
// of the world matrix.
float WrittenBank(const Matrix& global) {
  Vector hpb;
  MatrixToHpb(hpb, global);
  return (hpb.z > 3.14159265f ? hpb.z - 6.28318531f : hpb.z) * kRadianDegrees;
}

// Plans of the nodes at most, where aims wait on targets planned later.
constexpr int32_t kMostPlans = 8;

// Two plans that aim every camera and light alike.
bool SameAims(const std::unordered_map<const SceneObject*, Studio3dsNodeFrame>& a,
              const std::unordered_map<const SceneObject*, Studio3dsNodeFrame>& b) {
  if (a.size() != b.size()) return false;
  for (const auto& [object, frame] : a) {
    const auto other = b.find(object);
    if (other == b.end() || !SameVector(frame.aim, other->second.aim) ||
        !SameVector(frame.file.offset, other->second.file.offset) || frame.bank != other->second.bank)
      return false;
  }
  return true;
}

// Readers turn a camera, and a light written as a spot, to its target.
bool IsAimed(SceneObject* object) {
  if (object->GetType() == OBJECT_CAMERA) return true;
  if (object->GetType() != OBJECT_LIGHT) return false;
  const auto* data = static_cast<const LightData*>(object->GetData());
  return data && WrittenAsSpot(*data);
}

// A mesh with points, or a generator written as one.
bool WritesPoints(SceneObject* object) {
  const int32_t type = object->GetType();
  return (type == OBJECT_POLYGON && object->GetPointCount() > 0) || IsMeshSourceType(type);
}

// Objects of other types (splines, bones) write no node: their children
// hang under the node above them.
bool WritesNode(int32_t type) {
  return type == OBJECT_POLYGON || type == OBJECT_LIGHT || type == OBJECT_CAMERA || IsMeshSourceType(type);
}

// Whether a node hangs under this object's: a child's, or one under a child
// that writes none.
bool HoldsNodes(SceneObject* object) {
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) {
    if (WritesNode(child->GetType()) || HoldsNodes(child)) return true;
  }
  return false;
}

// A camera or light whose node hangs under this object's, in a frame of its
// axes: the children of an object without a node, and of a light no reader
// turns, keep the axes of the node above.
bool HasAimedChild(SceneObject* object) {
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) {
    if (IsAimed(child)) return true;
    const int32_t type = child->GetType();
    if ((!WritesNode(type) || type == OBJECT_LIGHT) && HasAimedChild(child)) return true;
  }
  return false;
}

// Types written through a polygon copy of themselves.

// Channel, colour chunk (0 for none) and map chunk of a standard material.
struct ChannelChunks {
  int32_t channel;
  uint16_t color;
  uint16_t map;
};
constexpr ChannelChunks kMapChunks[] = {
    {CHANNEL_COLOR, CHUNK_3DS_DIFFUSE, CHUNK_3DS_TEXTURE_MAP},
    {CHANNEL_LUMINANCE, CHUNK_3DS_SELF_ILLUMINATION, CHUNK_3DS_SELF_ILLUMINATION_MAP},
    {CHANNEL_TRANSPARENCY, CHUNK_3DS_TRANSPARENCY, CHUNK_3DS_OPACITY_MAP},
    {CHANNEL_ENVIRONMENT, CHUNK_3DS_AMBIENT, CHUNK_3DS_REFLECTION_MAP},
    {CHANNEL_BUMP, 0, CHUNK_3DS_BUMP_MAP},
    {CHANNEL_HIGHLIGHT, 0, CHUNK_3DS_SPECULAR_MAP},
    {CHANNEL_HIGHLIGHT_COLOR, CHUNK_3DS_SPECULAR, CHUNK_3DS_SHININESS_MAP},
};

// The whole number a percentage chunk holds: the nearest, so that a value
// read back writes the same number again.
int16_t PercentWord(float value, float scale) {
  return int16_t(std::clamp(std::lround(double(value) * scale), -32768L, 32767L));
}

// The shininess percentage whose highlight width readers take back as this
// one: their width (36.552^-s + 0.007 s^2 - 1.308 s + 63.448) / 100 falls
// from 0.64448 at 0 to its least, about 0.0234, near 93.4, and is inverted
// there; widths outside take the nearer end.
float ShininessPercent(float width) {
  auto read = [](double s) { return (std::pow(36.552, -s) + 0.007 * s * s - 1.308 * s + 63.448) * 0.01; };
  double low = 0.0, high = 93.4;
  if (!(width < read(low))) return 0.0f;
  if (!(width > read(high))) return float(high);
  for (int32_t step = 0; step < 60; ++step) {
    const double middle = 0.5 * (low + high);
    (read(middle) > width ? low : high) = middle;
  }
  return float(0.5 * (low + high));
}

// The colour chunk of a mapped channel holds the colour under the map, which
// readers mix with the map's amount: colour x (1 - amount) + texture x
// amount. What the channel shows without its texture's share, divided by the
// share the reader leaves it; without a map, what it shows.
Vector UnderMap(const MaterialChannel& c) {
  const Vector own(c.col.x * c.col_s, c.col.y * c.col_s, c.col.z * c.col_s);
  if (!c.tex[0]) return own;
  const float keep = 1.0f - float(uint16_t(PercentWord(c.tex_s, 100.0f))) * 0.01f;
  // A colour read from a file comes back as it was read.
  if (c.col_s == keep || !(keep > 0.0f)) return c.col;
  const double k = double(c.col_s) / keep;
  return Vector(float(c.col.x * k), float(c.col.y * k), float(c.col.z * k));
}

// The file part brought to 8 + 3 characters, in place.
void ShortenTextureFile(char* name) {
  char* firstDot = std::strchr(name, '.');
  if (!firstDot) return;
  if (firstDot - name > 8) {
    name[8] = '.';
    firstDot = name + 8;
  }
  if (std::strlen(firstDot) <= 4) return;
  char suffix[5] = {};
  CopyStringBounded(suffix, std::strrchr(name, '.'), int32_t(sizeof suffix));
  std::strcpy(firstDot, suffix);
}

// How far ahead a camera or light standing at these places (in its parent's
// frame and in the world) looks. A reader takes its aim from the difference
// of two floats: far out, 100 units would leave the aim a few digits (a
// child 5,000 units out moves by hundredths), so the distance doubles until
// the place's rounding is small against it.
float AheadDistance(const Vector& local, const Vector& world) {
  const float far = std::max({std::fabs(local.x), std::fabs(local.y), std::fabs(local.z), std::fabs(world.x),
                              std::fabs(world.y), std::fabs(world.z)});
  float distance = kTargetDistance;
  // Nearer in, the aim keeps about six digits of a turn's sine.
  if (far <= kNearAhead || !std::isfinite(far)) return distance;
  while (distance < 8.0f * far && distance < 1e30f) distance *= 2.0f;
  return distance;
}

// Where a camera or light looks: its target's global position, else a point
// ahead along its global z axis.
Vector TargetPoint(SceneObject* target, const Matrix& global) {
  Matrix m;
  if (target) return target->GetGlobalMatrix(m).offset;
  Vector ahead;
  VectorMulReal(ahead, global.v3, AheadDistance(global.offset, global.offset));
  VectorAdd(ahead, ahead, global.offset);
  return ahead;
}

// A track holds axis lengths and a turn, never a reflection. An object whose
// placement mirrors it (against the frame its parent is written in) is
// written with one of its axes turned round: its tracks and its mesh matrix
// take that axis, and its points, written in world space, keep the mirror.
// Fix axis -1: none; k: the axis negated (the frame times a reflection).
float& Component(Vector& v, int32_t k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; }

int32_t MirrorAxis(const SceneObject* object, const Matrix& local, int32_t parentFix) {
  // Under a turned-round parent a frame that does not mirror is one that does.
  const bool mirrored = parentFix >= 0 ? !IsFlatFrame(local) && !IsMirroredFrame(local) : IsMirroredFrame(local);
  if (!mirrored) return -1;
  // Below a turned-round parent an unmirrored object turns the same axis, so
  // its track stays a plain turn; else the axis its own scale mirrors.
  if (parentFix >= 0) return parentFix;
  Vector scale = object->GetScale();
  for (int32_t k = 0; k < 3; ++k)
    if (Component(scale, k) < 0.0f) return k;
  return 0;
}

// An axis all but lost beside the others: points come back through the
// inverse of such a frame only where it is the one they were written with.
bool ThinFrame(const Matrix& m) {
  const float a = Vector::Length(m.v1), b = Vector::Length(m.v2), c = Vector::Length(m.v3);
  return std::min({a, b, c}) < 1e-3f * std::max({a, b, c});
}

// A flat frame whose lost axis kept a trace of float noise (a turned child of
// a holder scaled to 0 on an axis) has that axis rebuilt, as where it is 0:
// the trace points anywhere, so a real axis beside it would give way to it.
Matrix RegularThinAxes(Matrix m) {
  if (IsFlatFrame(m) && ThinFrame(m)) {
    Vector* axes[3] = {&m.v1, &m.v2, &m.v3};
    int32_t shortest = 0;
    for (int32_t k = 1; k < 3; ++k)
      if (Vector::Length(*axes[k]) < Vector::Length(*axes[shortest])) shortest = k;
    *axes[shortest] = Vector();
  }
  return RegularAxes(m);
}

bool SameAxes(const Matrix& a, const Matrix& b) {
  return SameVector(a.v1, b.v1) && SameVector(a.v2, b.v2) && SameVector(a.v3, b.v3);
}

// The local matrix the file's tracks hold: the parent's reflection on the
// left, the object's own on the right.
Matrix FileLocal(const Matrix& local, int32_t parentFix, int32_t fix) {
  Matrix out = local;
  if (parentFix >= 0) {
    for (Vector* v : {&out.offset, &out.v1, &out.v2, &out.v3}) Component(*v, parentFix) = -Component(*v, parentFix);
  }
  if (fix >= 0) {
    Vector& axis = fix == 0 ? out.v1 : fix == 1 ? out.v2 : out.v3;
    axis = Vector(-axis.x, -axis.y, -axis.z);
  }
  return out;
}

// Readers take a mesh's points into its frame through the inverse of the mesh
// matrix, in floats and from the world's origin: each coordinate in the frame
// is rounded at the size of that axis's row of the inverse times the points'
// distance, then stretched by the axis. Axes that mix a nearly lost direction
// (a child turned under a holder scaled almost flat) make the product large,
// and points far out come back off by more than the format's precision. How
// many float steps of the points' distance a point may move so.
double Magnification(const Matrix& m) {
  const double a[3][3] = {{m.v1.x, m.v2.x, m.v3.x}, {m.v1.y, m.v2.y, m.v3.y}, {m.v1.z, m.v2.z, m.v3.z}};
  double c[3][3];  // row k of the inverse is column k of c over the determinant
  const double det = Cofactors(a, c);
  if (det == 0.0) return 0.0;  // a flat frame is written regular elsewhere
  double most = 0.0;
  const Vector* axes[3] = {&m.v1, &m.v2, &m.v3};
  for (int32_t k = 0; k < 3; ++k) {
    const double row = std::sqrt(c[0][k] * c[0][k] + c[1][k] * c[1][k] + c[2][k] * c[2][k]) / std::fabs(det);
    most = std::max(most, row * double(Vector::Length(*axes[k])));
  }
  return most;
}

// The axes of a frame of axes at right angles w, inverted, times those of m:
// row k of w's inverse is w's axis k over its squared length.
Matrix Between(const Matrix& w, const Matrix& m) {
  const Vector* rows[3] = {&w.v1, &w.v2, &w.v3};
  Matrix out;
  Vector* axes[3] = {&out.v1, &out.v2, &out.v3};
  const Vector* given[3] = {&m.v1, &m.v2, &m.v3};
  for (int32_t j = 0; j < 3; ++j) {
    double c[3];
    for (int32_t k = 0; k < 3; ++k) {
      const Vector& r = *rows[k];
      const double square = double(r.x) * r.x + double(r.y) * r.y + double(r.z) * r.z;
      c[k] = (double(r.x) * given[j]->x + double(r.y) * given[j]->y + double(r.z) * given[j]->z) / square;
    }
    *axes[j] = Vector(float(c[0]), float(c[1]), float(c[2]));
  }
  return out;
}

// m with the axis turned round on both sides (what the reflection of a
// turned-round frame gives its children), -1 none.
Matrix Reflected(Matrix m, int32_t fix) {
  if (fix < 0) return m;
  for (Vector* v : {&m.v1, &m.v2, &m.v3}) Component(*v, fix) = -Component(*v, fix);
  Vector& axis = fix == 0 ? m.v1 : fix == 1 ? m.v2 : m.v3;
  axis = Vector(-axis.x, -axis.y, -axis.z);
  return m;
}

// A camera's or light's target is the object of its name with ".t" appended
// (the name cut to 255 characters first).
void TargetNameOf(const SceneObject* object, char* out) {
  CopyStringBounded(out, object->GetName(), kTargetNameLength + 1);
  std::strcat(out, ".t");
}

// The name before ".t" of a name longer than 2 characters ending in it.
bool OwnerNameOf(const SceneObject* object, char* out) {
  CopyStringBounded(out, object->GetName(), kTargetNameLength + 1);
  const size_t length = std::strlen(out);
  if (length <= 2 || std::strcmp(out + length - 2, ".t") != 0) return false;
  out[length - 2] = 0;
  return true;
}

// Only a camera or light has a target.
SceneObject* AimingOwner(SceneObject* owner) {
  if (!owner || (owner->GetType() != OBJECT_CAMERA && owner->GetType() != OBJECT_LIGHT)) return nullptr;
  return owner;
}

// A place under one frame taken into another, the world place between in
// double and rounded once.
Vector PlaceInto(const Matrix& from, const Vector& p, const Matrix& into, const Vector& fallback) {
  const AxesInverse inverse(into);
  if (!inverse.Valid()) return fallback;
  const Matrix& g = from;
  const double w[3] = {
      double(g.offset.x) + double(g.v1.x) * p.x + double(g.v2.x) * p.y + double(g.v3.x) * p.z - into.offset.x,
      double(g.offset.y) + double(g.v1.y) * p.x + double(g.v2.y) * p.y + double(g.v3.y) * p.z - into.offset.y,
      double(g.offset.z) + double(g.v1.z) * p.x + double(g.v2.z) * p.y + double(g.v3.z) * p.z - into.offset.z};
  return inverse.Into(w[0], w[1], w[2]);
}

// The roll in degrees that brings a camera at position, turned to target
// with no roll, nearest the axes of global; false where they give no angle.
bool Studio3dsRollDegrees(const Vector& position, const Vector& target, const Matrix& global, float* degrees) {
  // In double, rounded once: the fewer roundings, the nearer a camera turned
  // by a file's bank gives that bank back.
  const Matrix level = Studio3dsAimedMatrix(position, target, 0.0f);
  auto dot = [](const Vector& a, const Vector& b) { return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z; };
  const double la = std::sqrt(dot(global.v1, global.v1)), lb = std::sqrt(dot(global.v2, global.v2));
  if (!(la > 0.0) || !(lb > 0.0)) return false;
  const double cosine = dot(global.v1, level.v1) / la + dot(global.v2, level.v2) / lb;
  const double sine = dot(global.v2, level.v1) / lb - dot(global.v1, level.v2) / la;
  if (cosine == 0.0 && sine == 0.0) return false;
  *degrees = float(std::atan2(sine, cosine) * 57.29577951308232);
  return true;
}

// The place a held child's position key holds: its position under its
// parent as it stands, in the holder's frame.
Vector Studio3dsHeldPlace(const Matrix& holder, const Matrix& parentGlobal, const Vector& position) {
  // The holder's frame and the parent as it stands differ by rounding
  // alone, and a place near the holder keeps its own digits.
  return PlaceInto(parentGlobal, position, holder, position);
}

// The frame a held mesh's keys hold: its mesh matrix (offset as the file
// keeps it, at this length factor) in its holder's frame.
Matrix Studio3dsHeldKeyFrame(const Matrix& holder, const Matrix& mesh, float factor) {
  // The mesh matrix is what the file holds of the child, the holder's frame
  // what a reader composes from the file's numbers: keys taken from both,
  // in double and rounded once, are the same keys wherever the two are the
  // same numbers, however the objects between round.
  const AxesInverse inverse(holder);
  if (!inverse.Valid()) return NearestTurnWithLengths(RegularAxes(mesh));
  auto into = [&inverse](double x, double y, double z) { return inverse.Into(x, y, z); };
  const auto back = [factor](float v) { return double(float(v / factor) * factor); };
  Matrix out;
  out.v1 = into(mesh.v1.x, mesh.v1.y, mesh.v1.z);
  out.v2 = into(mesh.v2.x, mesh.v2.y, mesh.v2.z);
  out.v3 = into(mesh.v3.x, mesh.v3.y, mesh.v3.z);
  out.offset = into(back(mesh.offset.x) - holder.offset.x, back(mesh.offset.y) - holder.offset.y,
                    back(mesh.offset.z) - holder.offset.z);
  return NearestTurnWithLengths(RegularAxes(out));
}

// The mesh matrix written for a mesh of the given local matrix under a parent
// of the given global one, where the nodes above write their frames as they
// stand and the mesh mirrors nothing: the global matrix, a lost axis made
// regular.
Matrix Studio3dsPlainMeshMatrix(const Matrix& parentGlobal, const Matrix& local) {
  Matrix global;
  return RegularAxes(MatrixMul(global, parentGlobal, local));
}

// The mesh matrix written for a node whose tracks hold the frame (the
// object's own, as the writer plans it; its scale gives the scale key), standing
// under above, the frame a reader composes from the file's numbers above the
// node: the node's own frame there, which pins its floats; where its turn key
// leaves no turn, the node as the keys compose it.
Matrix Studio3dsMeshMatrix(const Matrix& above, const Matrix& frame, const Vector& scale, float factor) {
  Vector axis;
  float angle = 0.0f;
  AxesToAxisAngle(frame, &axis, &angle);
  Matrix mesh;
  // No turn: the key's axis is any, so the node as its keys compose it.
  if (angle == 0.0f) {
    const Vector lengths = Studio3dsScaleKey(frame, scale);
    const Vector at(float(frame.offset.x / factor) * factor, float(frame.offset.y / factor) * factor,
                    float(frame.offset.z / factor) * factor);
    MatrixMul(mesh, above, Studio3dsNodeMatrix(at, axis, angle, &lengths));
  } else {
    MatrixMul(mesh, above, frame);
  }
  return RegularAxes(mesh);
}

// A mesh point as the file holds it (scene axes, in file units).
Vector Studio3dsFilePoint(const Matrix& global, const Vector& p, float factor) {
  Vector world;
  MatrixMulVector(world, global, p);
  return Vector(world.x / factor, world.y / factor, world.z / factor);
}

}  // namespace

Vector Studio3dsScaleKey(const Matrix& axes, const Vector& scale) {
  // Axes turned in floats are of unit length to a few units in the last place.
  constexpr double kLengthRounding = 4.8e-7;
  const auto key = [](float length, float own) {
    const double size = std::fabs(double(own));
    return std::fabs(double(length) - size) <= kLengthRounding * size ? float(size) : length;
  };
  return Vector(key(Vector::Length(axes.v1), scale.x), key(Vector::Length(axes.v2), scale.y),
                key(Vector::Length(axes.v3), scale.z));
}

Studio3dsWriter::Studio3dsWriter(FileHandle file, Document* document, ProgressTarget* progress,
                                 const FilterSettings* settings)
    : progress_(progress), document_(document), file_(file), settings_(settings) {
  if (settings && IsValidStudio3dsFactor(settings->studio3ds.factor)) factor_ = settings->studio3ds.factor;
  buffer_ = static_cast<uint8_t*>(MemAllocBlock(kBufferBytes, kBufferTag));
  lengths_.Init(sizeof(int32_t), kLengthsStart, nullptr);
  materialNames_.Init(sizeof(Studio3dsMaterialName), kMaterialNamesStart, nullptr);
  if (!buffer_ || !lengths_.GetCapacity() || !materialNames_.GetCapacity()) status_ = FILE_RESULT_MEMORY;
}

Studio3dsWriter::~Studio3dsWriter() {
  if (progress_ && total_ > 0.0f) ShowProgressPercent(progress_, total_, total_);
  MemFreeBlock(&buffer_);
  lengths_.Free();
  materialNames_.Free();
  chunks_.FreeAll();
  while (spareCount_ > 0) MemFreeBlock(&spareFrames_[--spareCount_]);
}

void Studio3dsWriter::Fail(int32_t status) {
  if (status_ == 0) status_ = status;
}

FileResult Studio3dsWriter::Write() {
  if (status_) return status_;
  pass_ = 0;
  int32_t count = 0;
  // A target goes out as its camera's or light's target node, under that
  // one's name: its own, cut short, must not push the owner's aside. Nor
  // may the name of an object that writes nothing (a spline, a bone). A
  // numbered name that fits stays, so a file read back writes its names again.
  const auto unnamed = [this](SceneObject* object) {
    const int32_t type = object->GetType();
    if (!WritesNode(type)) return true;
    return IsTarget(object);
  };
  try {
    IndexNames(document_->GetFirstObject());
  } catch (const std::bad_alloc&) {
    return FILE_RESULT_MEMORY;
  }
  // The measuring pass alone writes no names anywhere.
  const bool names = !measureOnly_;
  if (names && !MakeUniqueNames(document_, kExportNameLimit3ds, &count, unnamed, true)) {
    RemoveExportNames(document_);
    return FILE_RESULT_MEMORY;
  }
  CollectPieceLikeNames(document_->GetFirstObject());
  try {
    // A camera's target planned after it is found in the plan before; a
    // target held in the frame of a camera aimed at a later target moves
    // with that frame: again while the aims move, each plan settling one
    // more such step.
    for (int32_t plan = 0; plan < kMostPlans; ++plan) {
      const auto before = frames_;
      PlanNodes(document_->GetFirstObject(), -1, Matrix(), Matrix(), false, Matrix(), Matrix());
      if (plan > 0 && SameAims(before, frames_)) break;
    }
  } catch (const std::bad_alloc&) {
    Fail(FILE_RESULT_MEMORY);
  }
  for (Material* m = document_->GetFirstMaterial(); m && !status_; m = m->GetNext()) MakeMaterialName(m);
  for (pass_ = 0; pass_ < (measureOnly_ ? 1 : 2) && !status_; ++pass_) {
    if (pass_ == 1) total_ = float(largest_);
    if (kept_) kept_->BeginPass();
    chunkCounter_ = 0;
    fill_ = 0;
    position_ = 0;
    nodeId_ = -1;
    BeginChunk(CHUNK_3DS_MAIN);
    BeginChunk(CHUNK_3DS_VERSION);
    WriteLong(3);
    EndChunk();
    pieceCounter_ = 0;
    WriteEditorSection();
    pieceCounter_ = 0;
    WriteKeyframerSection();
    EndChunk();
    Flush();
    // Past the last id, parent ids would wrap and name other nodes.
    if (pass_ == 0 && !measureOnly_ && NodeCount() > kMostStudio3dsNodes) Fail(FILE_RESULT_TOO_MANY_OBJECTS);
  }
  if (names) RemoveExportNames(document_);
  return status_;
}

const char* Studio3dsWriter::NameOf(SceneObject* object) {
  const char* name = GetExportName(object);
  return name ? name : "";
}

uint8_t* Studio3dsWriter::Reserve(int32_t n) {
  if (capturing_) {
    // Gathered apart; EndPlace writes it, or the file's bytes in its place.
    try {
      const size_t at = capture_.size();
      capture_.resize(at + size_t(n));
      return reinterpret_cast<uint8_t*>(capture_.data() + at);
    } catch (const std::bad_alloc&) {
      capturing_ = false;
      Fail(FILE_RESULT_MEMORY);
    }
  }
  if (fill_ + n > kBufferFlush) Flush();
  uint8_t* place = buffer_ + fill_;
  fill_ += n;
  position_ += n;
  return place;
}

void Studio3dsWriter::WriteBytes(const char* bytes, size_t n) {
  while (n > 0) {
    const int32_t piece = int32_t(std::min(n, size_t(kBufferFlush)));
    std::memcpy(Reserve(piece), bytes, size_t(piece));
    bytes += piece;
    n -= size_t(piece);
  }
}

void Studio3dsWriter::BeginPlace(SceneObject* owner, uint32_t id) {
  if (!kept_ || !owner || !kept_->Captures(owner)) return;
  try {
    capture_.clear();
  } catch (const std::bad_alloc&) {
    return;
  }
  capturing_ = true;
  placeOwner_ = owner;
  placeId_ = id;
}

void Studio3dsWriter::EndPlace() {
  if (!capturing_) return;
  capturing_ = false;
  const std::string& bytes = kept_->Put(placeOwner_, placeId_, capture_);
  WriteBytes(bytes.data(), bytes.size());
}

void Studio3dsWriter::IndexNames(SceneObject* first) {
  for (SceneObject* object = first; object && object != measuredEnd_; object = object->GetNext()) {
    names_.emplace(object->GetName(), object);
    if (object->GetType() == OBJECT_POLYGON && object->GetPointCount() <= 0) targets_.emplace(object->GetName(), object);
    IndexNames(object->GetDown());
  }
}

SceneObject* Studio3dsWriter::FindNamed(const char* name) const {
  if (!name || !name[0]) return nullptr;
  const auto found = names_.find(name);
  return found != names_.end() ? found->second : nullptr;
}

SceneObject* Studio3dsWriter::FindTarget(SceneObject* object) const {
  // Only an object without points goes out as a target node; a mesh of the
  // name is a mesh, which a reader places by its own node.
  char name[kTargetNameLength + 3];
  TargetNameOf(object, name);
  const auto found = targets_.find(name);
  if (found == targets_.end() || TargetOwner(found->second) != object) return nullptr;
  return found->second;
}

bool Studio3dsWriter::IsTarget(SceneObject* object) const {
  SceneObject* owner = TargetOwner(object);
  return owner && FindTarget(owner) == object;
}

SceneObject* Studio3dsWriter::AimPartner(SceneObject* object) const {
  if (SceneObject* target = FindTarget(object)) return target;
  return IsTarget(object) ? TargetOwner(object) : nullptr;
}

SceneObject* Studio3dsWriter::TargetOwner(SceneObject* object) const {
  char name[kTargetNameLength + 1];
  return OwnerNameOf(object, name) ? AimingOwner(FindNamed(name)) : nullptr;
}

void Studio3dsWriter::Flush() {
  if (pass_ == 1 && status_ == 0 && fill_ > 0 && FileWrite(file_, buffer_, fill_) != fill_) Fail(FILE_RESULT_WRITE);
  fill_ = 0;
}

void Studio3dsWriter::BeginChunk(uint16_t id, int32_t length) {
  // Closed chunks' frames serve the next: a few are open at a time.
  Studio3dsChunkFrame* frame = spareCount_ > 0 ? spareFrames_[--spareCount_] : nullptr;
  if (!frame) frame = static_cast<Studio3dsChunkFrame*>(MemAllocBlock(sizeof(Studio3dsChunkFrame), kFrameTag));
  if (frame) *frame = {0, position_, chunkCounter_};
  if (!frame || !chunks_.Push(reinterpret_cast<intptr_t>(frame))) {
    // A header without a frame would be closed as another chunk.
    MemFreeBlock(&frame);
    Fail(FILE_RESULT_MEMORY);
    return;
  }
  frame_ = frame;
  WriteWord(id);
  if (pass_ == 1) {
    const auto* recorded = static_cast<const int32_t*>(lengths_.Get(chunkCounter_));
    length = recorded ? *recorded : 0;
  }
  WriteLong(length);
  ++chunkCounter_;
}

void Studio3dsWriter::EndChunk() {
  if (!frame_) return;
  const int32_t length = position_ - frame_->start;
  if (pass_ == 0) {
    // Chunks close out of index order; appending where possible lets the
    // array double instead of growing by ten.
    while (lengths_.GetCount() <= frame_->index && lengths_.Append(nullptr)) {
    }
    if (!lengths_.SetAt(frame_->index, &length)) Fail(FILE_RESULT_MEMORY);
    if (position_ > largest_) largest_ = position_;
  } else if (progress_) {
    ShowProgressPercent(progress_, float(position_), total_);
  }
  chunks_.Pop();
  if (spareCount_ < kSpareFrames) spareFrames_[spareCount_++] = frame_;
  else MemFreeBlock(&frame_);
  frame_ = reinterpret_cast<Studio3dsChunkFrame*>(chunks_.Top());
}

void Studio3dsWriter::WriteWord(uint32_t value) {
  PutLE16(Reserve(2), value);
}

void Studio3dsWriter::WriteLong(int32_t value) {
  PutLE32(Reserve(4), uint32_t(value));
}

void Studio3dsWriter::WriteFloat(float value) {
  PutLEFloat(Reserve(4), value);
}

void Studio3dsWriter::WriteString(const char* text) {
  const int32_t n = int32_t(std::strlen(text));
  if (n == 0) return;
  std::memcpy(Reserve(n + 1), text, size_t(n) + 1);
}

void Studio3dsWriter::WriteTriple(float a, float b, float c) {
  WriteFloat(a);
  WriteFloat(b);
  WriteFloat(c);
}

void Studio3dsWriter::WriteVector(const Vector& v) {
  WriteTriple(v.x, v.z, v.y);
}

void Studio3dsWriter::WritePosition(const Vector& v) {
  WriteVector(Vector(v.x / factor_, v.y / factor_, v.z / factor_));
}

void Studio3dsWriter::WriteColorChunk(const Vector& rgb) {
  BeginChunk(CHUNK_3DS_COLOR_FLOAT);
  WriteTriple(rgb.x, rgb.y, rgb.z);
  EndChunk();
}

void Studio3dsWriter::WritePercentChunk(float value, float scale) {
  BeginChunk(CHUNK_3DS_PERCENT_INT);
  WriteWord(uint32_t(PercentWord(value, scale)) & 0xFFFF);
  EndChunk();
}

void Studio3dsWriter::WriteBrightnessChunk(const Vector& color, float scale) {
  Vector hsv = color;
  RgbToHsv(hsv);
  WritePercentChunk(hsv.z, scale);
}

void Studio3dsWriter::MakeMaterialName(Material* material) {
  Studio3dsMaterialName entry{};
  entry.material = material;
  CopyStringBounded(entry.name, material->GetName(), kMaterialNameCut + 1);
  // Readers bind faces to no material by an empty name.
  if (!entry.name[0]) std::strcpy(entry.name, "Material");
  // Each entry in table order that has the name as it stands renames it.
  // Entries are only appended, so a name's walk retraces the last walk of the
  // same name up to the entries that came since: it goes on from there.
  const std::string start = entry.name;
  int32_t equal = 0, after = -1;
  if (const auto walked = nameWalks_.find(start); walked != nameWalks_.end()) {
    CopyStringBounded(entry.name, walked->second.name.c_str(), int32_t(sizeof entry.name));
    equal = walked->second.equal;
    after = walked->second.entries - 1;
  }
  for (;;) {
    ++materialNameWork_;
    const auto named = entriesNamed_.find(entry.name);
    if (named == entriesNamed_.end()) break;
    const auto next = std::upper_bound(named->second.begin(), named->second.end(), after);
    if (next == named->second.end()) break;
    after = *next;
    StripNumberSuffix(entry.name);
    entry.name[kNumberedNameCut] = 0;
    std::strcat(entry.name, ".");
    StrAppendNumber4(entry.name, ++equal);
  }
  nameWalks_[start] = NameWalk{entry.name, equal, materialNames_.GetCount()};
  // A changed name may equal an entry before the one that changed it
  // ("A.0001", "A", "A"): count on until no entry has it. The walk passed
  // the stem's numbers up to this one, all taken, and every count of the stem
  // ends on a number then taken: so 1 up to the stem's last count are taken,
  // and counting goes on from there.
  if (HasMaterialName(entry.name)) {
    StripNumberSuffix(entry.name);
    entry.name[kNumberedNameCut] = 0;
    const size_t stem = std::strlen(entry.name);
    int32_t& counted = stemCounts_[entry.name];
    equal = std::max(equal, counted);
    do {
      entry.name[stem] = 0;
      std::strcat(entry.name, ".");
      StrAppendNumber4(entry.name, ++equal);
      ++materialNameWork_;
    } while (HasMaterialName(entry.name));
    counted = equal;
  }
  const int32_t index = materialNames_.GetCount();
  if (!materialNames_.Append(&entry)) {
    Fail(FILE_RESULT_MEMORY);
    return;
  }
  entriesNamed_[entry.name].push_back(index);
  entryOfMaterial_.emplace(material, index);
}

bool Studio3dsWriter::HasMaterialName(const char* name) const { return entriesNamed_.count(name) != 0; }

const char* Studio3dsWriter::GetMaterialName(Material* material) const {
  const auto found = entryOfMaterial_.find(material);
  if (found == entryOfMaterial_.end()) return material->GetName();
  return static_cast<const Studio3dsMaterialName*>(materialNames_.Get(found->second))->name;
}

void Studio3dsWriter::WriteEditorSection() {
  BeginChunk(CHUNK_3DS_EDITOR);
  BeginChunk(CHUNK_3DS_MESH_VERSION);
  WriteLong(2);
  EndChunk();
  WriteMaterials();
  BeginChunk(CHUNK_3DS_MASTER_SCALE);
  WriteFloat(1.0f);
  EndChunk();
  WriteObjects(document_->GetFirstObject());
  EndChunk();
}

void Studio3dsWriter::WriteMaterials() {
  for (Material* material = document_->GetFirstMaterial(); material; material = material->GetNext()) {
    BeginChunk(CHUNK_3DS_MATERIAL);
    BeginChunk(CHUNK_3DS_MATERIAL_NAME);
    WriteString(GetMaterialName(material));
    EndChunk();
    Vector c;
    if (material->GetType() != MATERIAL_STANDARD) {
      for (const ChannelChunks& k : kMapChunks) {
        // The colour shows black with the Color channel off; readers take a
        // material without a diffuse colour as some grey or white.
        const bool active = material->HasChannel(k.channel);
        if (!k.color || (!active && k.channel != CHANNEL_COLOR)) continue;
        BeginChunk(k.color);
        c = Vector();
        if (active) material->GetChannelColor(&c, k.channel);
        if (k.channel == CHANNEL_LUMINANCE) WriteBrightnessChunk(c, 255.0f);
        else if (k.channel == CHANNEL_TRANSPARENCY) WriteBrightnessChunk(c, 100.0f);
        else WriteColorChunk(c);
        EndChunk();
      }
      EndChunk();
      continue;
    }
    auto* standard = static_cast<StandardMaterial*>(material);
    if (!standard->used[CHANNEL_COLOR]) {
      BeginChunk(CHUNK_3DS_DIFFUSE);
      WriteColorChunk(Vector());
      EndChunk();
    }
    for (const ChannelChunks& k : kMapChunks) {
      if (!standard->used[k.channel]) continue;
      standard->GetChannelColor(&c, k.channel);
      if (k.channel == CHANNEL_HIGHLIGHT) {
        BeginChunk(CHUNK_3DS_SHININESS);
        WritePercentChunk(ShininessPercent(standard->highlight.width), 1.0f);
        EndChunk();
        // Readers take half the strength's fraction as the height.
        BeginChunk(CHUNK_3DS_SHININESS_STRENGTH);
        WritePercentChunk(std::min(standard->highlight.height * 200.0f, 100.0f), 1.0f);
        EndChunk();
      } else if (k.color) {
        BeginChunk(k.color);
        const Vector under = UnderMap(*standard->channels[k.channel]);
        if (k.channel == CHANNEL_LUMINANCE) WriteBrightnessChunk(under, 255.0f);
        else if (k.channel == CHANNEL_TRANSPARENCY) WriteBrightnessChunk(under, 100.0f);
        else if (k.channel == CHANNEL_ENVIRONMENT) WriteColorChunk(c);
        else WriteColorChunk(under);
        EndChunk();
      }
      WriteMap(material, k.channel);
      if (k.channel == CHANNEL_HIGHLIGHT && !standard->used[CHANNEL_HIGHLIGHT_COLOR]) {
        BeginChunk(CHUNK_3DS_SPECULAR);
        WriteColorChunk(Vector(1.0f, 1.0f, 1.0f));
        EndChunk();
      }
    }
    EndChunk();
  }
}

void Studio3dsWriter::WriteMap(Material* material, int32_t channel) {
  const MaterialChannel* c = static_cast<StandardMaterial*>(material)->channels[channel];
  if (!c->tex[0]) return;
  uint16_t id = 0;
  for (const ChannelChunks& k : kMapChunks)
    if (k.channel == channel) id = k.map;
  char directory[kMaxPath];
  char file[kMaxPath];
  SplitPath(c->tex, directory, file);
  ShortenTextureFile(file);
  JoinPath(file, directory, file);
  BeginChunk(id);
  WritePercentChunk(c->tex_s, 100.0f);
  BeginChunk(CHUNK_3DS_MAP_FILE);
  WriteString(file);
  EndChunk();
  EndChunk();
}

void Studio3dsWriter::WriteObjects(SceneObject* first) {
  if (!first) return;
  // Asking each object for its parent walks its siblings; the walk knows it.
  const Matrix savedGlobal = parentGlobal_;
  Material* const savedMaterial = parentMaterial_;
  for (SceneObject* object = first; object && object != measuredEnd_ && !status_; object = object->GetNext()) {
    parentGlobal_ = savedGlobal;
    parentMaterial_ = savedMaterial;
    const int32_t type = object->GetType();
    if (type == OBJECT_POLYGON) WriteMesh(object, object);
    else if (type == OBJECT_LIGHT) WriteLight(object);
    else if (type == OBJECT_CAMERA) WriteCamera(object);
    else if (IsMeshSourceType(type)) WriteGenerator(object);
    Matrix global;
    GlobalOf(object, &global);
    parentGlobal_ = global;
    parentMaterial_ = MaterialOf(object);
    WriteObjects(object->GetDown());
  }
  parentGlobal_ = savedGlobal;
  parentMaterial_ = savedMaterial;
}

void Studio3dsWriter::GlobalOf(SceneObject* object, Matrix* out) const {
  Matrix local;
  MatrixMul(*out, parentGlobal_, object->GetLocalMatrix(local));
}

Material* Studio3dsWriter::MaterialOf(SceneObject* object) const {
  Material* own = object->GetTextureMaterial(0);
  return own ? own : parentMaterial_;
}

void Studio3dsWriter::WriteGenerator(SceneObject* object) {
  SceneObject* polygon = object->MakePolygonObject(object, 0, nullptr);
  if (!polygon) return;
  WriteMesh(polygon, object);
  polygon->Delete(1);
}

void Studio3dsWriter::WriteMesh(SceneObject* polygon, SceneObject* source) {
  const int32_t n = polygon->GetPointCount();
  if (n <= 0 || !polygon->GetPoints()) return;
  Tag* uvTag = nullptr;
  UVCoord* uvs = nullptr;
  int32_t temporary = 0;
  GetExportUVs(polygon, &uvTag, &uvs, &temporary, source);
  // The mark goes on the source: a generator's polygon copy has no export name.
  SetExportMark(source, 1);
  const int32_t faces = polygon->GetTriangleCount() + 2 * polygon->GetQuadrangleCount();
  if (faces <= kStudio3dsMaxMeshCount && n <= kStudio3dsMaxMeshCount) {
    WriteMeshChunk(polygon, source, NameOf(source), 0, faces, nullptr, n, uvs);
  } else if (auto* table = static_cast<int32_t*>(MemAllocBlock(n * int32_t(sizeof(int32_t)), kRenumberTag))) {
    const Triangle* t = polygon->GetTriangles();
    const Quadrangle* q = polygon->GetQuadrangles();
    const int32_t triangles = polygon->GetTriangleCount();
    int32_t pieces = 0;
    for (int32_t s = 0; s < faces && !status_; s += kStudio3dsPieceFaces, ++pieces) {
      std::memset(table, 0, size_t(n) * sizeof(int32_t));
      const int32_t e = std::min(faces, s + kStudio3dsPieceFaces);
      auto use = [&](int32_t index) {
        if (index >= 0 && index < n) table[index] = 1;
      };
      for (int32_t f = s; f < e; ++f) {
        if (f < triangles) {
          use(t[f].a), use(t[f].b), use(t[f].c);
        } else {
          const Quadrangle& quad = q[(f - triangles) / 2];
          use(quad.a), use(quad.c);
          use((f - triangles) % 2 ? quad.d : quad.b);
        }
      }
      int32_t count = 0;
      for (int32_t i = 0; i < n; ++i)
        if (table[i]) table[i] = ++count;
      char name[kExportNameBytes + 8];
      if (pieces == 0) {
        CopyStringBounded(name, NameOf(source), kExportNameBytes);
      } else {
        NextPieceName(name);
      }
      WriteMeshChunk(polygon, source, name, s, e, table, count, uvs);
    }
    SetExportMark(source, pieces);
    MemFreeBlock(&table);
  } else {
    Fail(FILE_RESULT_MEMORY);
  }
  if (temporary && uvTag) uvTag->Delete(1);
}

void Studio3dsWriter::WriteMeshChunk(SceneObject* polygon, SceneObject* source, const char* name, int32_t first,
                                     int32_t end, const int32_t* renumber, int32_t count, const void* uvData) {
  const auto* uvs = static_cast<const UVCoord*>(uvData);
  const Vector* points = polygon->GetPoints();
  const int32_t n = polygon->GetPointCount();
  Matrix global;
  GlobalOf(source, &global);
  BeginChunk(CHUNK_3DS_NAMED_OBJECT);
  WriteString(name ? name : "");
  BeginChunk(CHUNK_3DS_MESH);
  BeginChunk(CHUNK_3DS_POINTS);
  BeginPlace(source, CHUNK_3DS_POINTS);
  WriteWord(uint32_t(count));
  for (int32_t i = 0; i < n; ++i) {
    if (renumber && !renumber[i]) continue;
    WriteVector(Studio3dsFilePoint(global, points[i], factor_));
  }
  EndPlace();
  EndChunk();
  // Without faces there is nothing to map, and nothing names a material the
  // coordinates would belong to.
  if (uvs && polygon->GetTriangleCount() + polygon->GetQuadrangleCount() > 0) {
    BeginChunk(CHUNK_3DS_MAPPING_COORDINATES);
    // Readers keep 1 - v, which need not give the file's v back.
    BeginPlace(source, CHUNK_3DS_MAPPING_COORDINATES);
    WriteWord(uint32_t(count));
    for (int32_t i = 0; i < n; ++i) {
      if (renumber && !renumber[i]) continue;
      WriteFloat(uvs[i].u);
      WriteFloat(1.0f - uvs[i].v);
    }
    EndPlace();
    EndChunk();
  }
  // Readers take the points back through the matrix's inverse into the frame
  // the nodes give the object.
  const Studio3dsNodeFrame& frame = FrameOf(source);
  Matrix local, converted;
  if (frame.planned && !frame.keyedFromMesh && !ThinFrame(frame.mesh)) {
    converted = frame.mesh;
  } else if (frame.chained) {
    converted = frame.chain;
  } else {
    converted = FileLocal(Studio3dsPlainMeshMatrix(parentGlobal_, source->GetLocalMatrix(local)), -1, frame.fix);
  }
  Studio3dsConvertMatrix(&converted);
  BeginChunk(CHUNK_3DS_MESH_MATRIX);
  BeginPlace(source, CHUNK_3DS_MESH_MATRIX);
  WriteTriple(converted.v1.x, converted.v1.y, converted.v1.z);
  WriteTriple(converted.v2.x, converted.v2.y, converted.v2.z);
  WriteTriple(converted.v3.x, converted.v3.y, converted.v3.z);
  WriteTriple(converted.offset.x / factor_, converted.offset.y / factor_, converted.offset.z / factor_);
  EndPlace();
  EndChunk();
  WriteFaces(polygon, source, first, end, renumber);
  EndChunk();
  EndChunk();
}

void Studio3dsWriter::WriteFaces(SceneObject* polygon, SceneObject* source, int32_t first, int32_t end,
                                 const int32_t* renumber) {
  const int32_t triangles = polygon->GetTriangleCount();
  const int32_t faces = triangles + 2 * polygon->GetQuadrangleCount();
  if (faces <= 0) return;
  end = std::min(end, faces);
  const int32_t n = polygon->GetPointCount();
  const Triangle* t = polygon->GetTriangles();
  const Quadrangle* q = polygon->GetQuadrangles();
  // A corner naming a point the object does not have becomes the first point,
  // so that the face count stays what the header said.
  auto corner = [&](int32_t index) {
    if (index < 0 || index >= n) index = 0;
    WriteWord(uint32_t(renumber ? renumber[index] - 1 : index));
  };
  BeginChunk(CHUNK_3DS_FACES);
  WriteWord(uint32_t(end - first));
  for (int32_t f = first; f < end; ++f) {
    if (f < triangles) {
      corner(t[f].c), corner(t[f].b), corner(t[f].a);
    } else if ((f - triangles) % 2 == 0) {
      const Quadrangle& quad = q[(f - triangles) / 2];
      corner(quad.c), corner(quad.b), corner(quad.a);
    } else {
      const Quadrangle& quad = q[(f - triangles) / 2];
      corner(quad.d), corner(quad.c), corner(quad.a);
    }
    WriteWord(7);
  }
  Material* material = MaterialOf(source);
  if (material && end > first) {
    BeginChunk(CHUNK_3DS_FACE_MATERIAL);
    WriteString(GetMaterialName(material));
    WriteWord(uint32_t(end - first));
    for (int32_t i = 0; i < end - first; ++i) WriteWord(uint32_t(i));
    EndChunk();
  }
  if (source->GetTag(TAG_SMOOTHING)) {
    BeginChunk(CHUNK_3DS_SMOOTHING_GROUPS);
    for (int32_t i = first; i < end; ++i) WriteLong(1);
    EndChunk();
  }
  EndChunk();
}

void Studio3dsWriter::WriteCamera(SceneObject* camera) {
  Matrix global;
  GlobalOf(camera, &global);
  BeginChunk(CHUNK_3DS_NAMED_OBJECT);
  WriteString(NameOf(camera));
  BeginChunk(CHUNK_3DS_CAMERA);
  // Global, as the target is: a local position under a moved parent lands
  // elsewhere. Where the nodes place it, as a reader composes them, so that
  // what it reads back writes the same numbers.
  const Studio3dsNodeFrame& frame = FrameOf(camera);
  BeginPlace(camera, CHUNK_3DS_CAMERA);
  WritePosition(frame.planned ? frame.file.offset : global.offset);
  WritePosition(frame.planned ? frame.aim : TargetPoint(FindTarget(camera), global));
  // The bank a reader applies after turning the camera to its target, which
  // it does in world space.
  WriteFloat(FrameOf(camera).bank);
  const auto* info = static_cast<const CameraInfo*>(camera->GetData());
  WriteFloat(info ? info->GetFocal() : 0.0f);
  EndPlace();
  EndChunk();
  EndChunk();
}

void Studio3dsWriter::WriteLight(SceneObject* light) {
  const auto* data = static_cast<const LightData*>(light->GetData());
  if (!data) return;
  Matrix global;
  GlobalOf(light, &global);
  BeginChunk(CHUNK_3DS_NAMED_OBJECT);
  WriteString(NameOf(light));
  BeginChunk(CHUNK_3DS_LIGHT);
  const Studio3dsNodeFrame& frame = FrameOf(light);
  BeginPlace(light, CHUNK_3DS_LIGHT);
  WritePosition(frame.planned ? frame.file.offset : global.offset);
  EndPlace();
  WriteColorChunk(data->color);
  BeginChunk(CHUNK_3DS_LIGHT_MULTIPLIER);
  WriteFloat(data->strength);
  EndChunk();
  if (WrittenAsSpot(*data)) {
    // A parallel light, a parallel spot (a cylinder of the light's radius)
    // too, goes out as the wide spot: the format holds no cylinder.
    const float falloff = data->parallel ? kParallelFalloff : FalloffDegrees(data->angle);
    BeginChunk(CHUNK_3DS_SPOT_LIGHT);
    BeginPlace(light, CHUNK_3DS_SPOT_LIGHT);
    WritePosition(frame.planned ? frame.aim : TargetPoint(FindTarget(light), global));
    // A hotspot wider than the falloff would light outside the cone; the
    // wide spot is lit evenly nearly to its edge, and reads back as a cone
    // that writes it again.
    WriteFloat(falloff >= kParallelFalloff ? kParallelHotspot : std::min(kRadianDegrees, falloff));
    WriteFloat(falloff);
    EndPlace();
    EndChunk();
  }
  if (data->nolight) {
    BeginChunk(CHUNK_3DS_LIGHT_OFF);
    EndChunk();
  }
  EndChunk();
  EndChunk();
}

void Studio3dsWriter::WriteKeyframerSection() {
  BeginChunk(CHUNK_3DS_KEYFRAMER);
  BeginChunk(CHUNK_3DS_KEYFRAMER_HEADER);
  WriteWord(5);
  WriteString("ANIM");
  WriteLong(100);
  EndChunk();
  nodeId_ = -1;
  WriteNodes(document_->GetFirstObject(), -1);
  EndChunk();
}

void Studio3dsWriter::WriteNodeId() {
  BeginChunk(CHUNK_3DS_NODE_ID);
  ++nodeId_;
  WriteWord(uint32_t(nodeId_) & 0xFFFF);
  EndChunk();
}

void Studio3dsWriter::WriteNodeHeader(const char* name, int32_t parentId) {
  BeginChunk(CHUNK_3DS_NODE_HEADER);
  WriteString(name);
  WriteWord(0);
  WriteWord(0);
  WriteWord(uint32_t(parentId) & 0xFFFF);
  EndChunk();
}

void Studio3dsWriter::WriteInstanceName(const char* name) {
  BeginChunk(CHUNK_3DS_INSTANCE_NAME);
  WriteString(name);
  EndChunk();
}

void Studio3dsWriter::WritePivot() {
  BeginChunk(CHUNK_3DS_PIVOT);
  BeginPlace(nodeOwner_, CHUNK_3DS_PIVOT);
  WritePosition(Vector(0, 0, 0));
  EndPlace();
  EndChunk();
}

void Studio3dsWriter::WriteTrackHeader() {
  WriteWord(0);
  WriteLong(0);
  WriteLong(0);
  WriteLong(1);
  WriteLong(0);
  WriteWord(0);
}

void Studio3dsWriter::WritePositionTrack(const Matrix& local) {
  BeginChunk(CHUNK_3DS_POSITION_TRACK);
  BeginPlace(nodeOwner_, CHUNK_3DS_POSITION_TRACK);
  WriteTrackHeader();
  WritePosition(local.offset);
  EndPlace();
  EndChunk();
}

void Studio3dsWriter::WriteRotationTrack(const Matrix& local) {
  BeginChunk(CHUNK_3DS_ROTATION_TRACK);
  BeginPlace(nodeOwner_, CHUNK_3DS_ROTATION_TRACK);
  WriteTrackHeader();
  Vector axis;
  float angle = 0.0f;
  AxesToAxisAngle(local, &axis, &angle);
  WriteFloat(angle);
  WriteVector(axis);
  EndPlace();
  EndChunk();
}

void Studio3dsWriter::WriteScaleTrack(const Matrix& local, const Vector* scale) {
  BeginChunk(CHUNK_3DS_SCALE_TRACK);
  BeginPlace(nodeOwner_, CHUNK_3DS_SCALE_TRACK);
  WriteTrackHeader();
  WriteVector(scale ? Studio3dsScaleKey(local, *scale)
                    : Vector(Vector::Length(local.v1), Vector::Length(local.v2), Vector::Length(local.v3)));
  EndPlace();
  EndChunk();
}

void Studio3dsWriter::WriteHeldTracks(const Studio3dsNodeFrame& frame) {
  if (!frame.aimed) return;
  WriteRotationTrack(frame.held);
  WriteScaleTrack(frame.held);
}

void Studio3dsWriter::WriteColorTrack(const Vector& color) {
  BeginChunk(CHUNK_3DS_COLOR_TRACK);
  WriteTrackHeader();
  WriteTriple(color.x, color.y, color.z);
  EndChunk();
}

void Studio3dsWriter::WriteAheadTarget(const char* name, int32_t parentId, const Studio3dsNodeFrame& frame) {
  BeginChunk(CHUNK_3DS_TARGET_NODE);
  WriteNodeId();
  WriteNodeHeader(name, parentId);
  Matrix ahead = frame.local;
  Vector step;
  VectorMulReal(step, frame.local.v3, frame.ahead);
  VectorAdd(ahead.offset, frame.local.offset, step);
  WritePositionTrack(ahead);
  EndChunk();
}

// The mesh's further pieces: nodes of the identity under the mesh's node.
void Studio3dsWriter::WritePieceNodes(int32_t pieces, int32_t parentId) {
  const Matrix identity;
  // A reader gives these nodes objects of their own.
  nodeOwner_ = nullptr;
  for (int32_t i = 1; i < pieces && !status_; ++i) {
    BeginChunk(CHUNK_3DS_OBJECT_NODE);
    WriteNodeId();
    char name[16];
    NextPieceName(name);
    WriteNodeHeader(name, parentId);
    WritePivot();
    WritePositionTrack(identity);
    WriteRotationTrack(identity);
    WriteScaleTrack(identity);
    EndChunk();
  }
}

void Studio3dsWriter::NextPieceName(char* name) {
  do {
    std::strcpy(name, "TooBig");
    StrAppendNumber4(name, pieceCounter_++);
  } while (pieceLikeNames_.count(name));
}

void Studio3dsWriter::CollectPieceLikeNames(SceneObject* first) {
  for (SceneObject* object = first; object && object != measuredEnd_ && !status_; object = object->GetNext()) {
    const char* name = GetExportName(object);
    if (name && std::strncmp(name, "TooBig", 6) == 0) {
      try {
        pieceLikeNames_.emplace(name);
      } catch (const std::bad_alloc&) {
        Fail(FILE_RESULT_MEMORY);
      }
    }
    CollectPieceLikeNames(object->GetDown());
  }
}

Vector Studio3dsWriter::ReadBack(const Vector& v) const {
  return Vector(float(v.x / factor_) * factor_, float(v.y / factor_) * factor_, float(v.z / factor_) * factor_);
}

Matrix Studio3dsWriter::HolderFrameOf(SceneObject* object, Studio3dsNodeFrame* frame, const Matrix& fileChain,
                                      const Matrix& global) const {
  // From the numbers as they stand in the file, composed as a reader composes
  // them: straight up or down the level part of the aim is rounding alone,
  // and a reader takes its heading from there.
  Vector target;
  Matrix m;
  if (SceneObject* aim = FindTarget(object)) {
    const auto found = frames_.find(aim);
    target = found != frames_.end() ? found->second.file.offset : aim->GetGlobalMatrix(m).offset;
  } else {
    // The target node written ahead, under the same parent.
    frame->ahead = AheadDistance(frame->local.offset, frame->file.offset);
    Vector ahead, step;
    VectorAdd(ahead, frame->local.offset, VectorMulReal(step, frame->local.v3, frame->ahead));
    MatrixMul(m, fileChain, Studio3dsNodeMatrix(ReadBack(ahead), Vector(), 0.0f, nullptr));
    target = m.offset;
  }
  const Vector at = frame->file.offset;
  frame->aim = target;
  float bank = 0.0f;
  if (object->GetType() == OBJECT_CAMERA) {
    // The roll that brings the camera, turned to its target as a reader turns
    // it, nearest its own axes.
    if (!Studio3dsRollDegrees(at, target, global, &frame->bank)) {
      frame->bank = WrittenBank(global);
    }
    // As a reader takes it back from the camera chunk's degrees.
    bank = frame->bank * 0.017453292519943295f;
  }
  return Studio3dsHolderFrame(Studio3dsAimedMatrix(at, target, bank));
}

void Studio3dsWriter::PlanNodes(SceneObject* first, int32_t parentFix, const Matrix& carried, const Matrix& chain,
                                bool flattened, const Matrix& parentGlobal, const Matrix& fileChain,
                                const Matrix* holder) {
  for (SceneObject* object = first; object && object != measuredEnd_; object = object->GetNext()) {
    Matrix own, objectLocal, global;
    object->GetLocalMatrix(own);
    MatrixMul(global, parentGlobal, own);
    MatrixMul(objectLocal, carried, own);
    Studio3dsNodeFrame frame;
    frame.fix = MirrorAxis(object, objectLocal, parentFix);
    const Matrix fileLocal = FileLocal(objectLocal, parentFix, frame.fix);
    const int32_t type = object->GetType();
    frame.local = RegularThinAxes(fileLocal);
    // A light's or camera's node holds its position alone, its axes aim it.
    // Readers compose a node as position, turn and axis lengths, so axes that
    // do not stand at right angles (a turned object under a light, camera,
    // spline or bone of uneven or zero scale, whose placement its children
    // take into theirs) get the nearest turn, and the meshes follow the
    // nodes as written.
    if (type != OBJECT_LIGHT && type != OBJECT_CAMERA) frame.local = NearestTurnWithLengths(frame.local);
    // Under an aimed camera or light the place in its frame as readers find
    // it, worked in double from the world place: the two frames differ by
    // rounding alone.
    const bool mesh = WritesPoints(object);
    if (holder) frame.local.offset = Studio3dsHeldPlace(*holder, parentGlobal, own.offset);
    frame.chained = flattened || !SameAxes(frame.local, fileLocal);
    MatrixMul(frame.chain, chain, frame.local);
    // What the children take into theirs: the written frame's difference.
    Matrix below;
    // A camera or spot under a frame of uneven lengths: its children's frame,
    // a turn, is no turn with lengths against it, which is all its node can
    // hold for readers that compose the nodes.
    const bool holdsAimed = (type == OBJECT_POLYGON || IsMeshSourceType(type)) && !IsEvenTurn(frame.chain) &&
                            HasAimedChild(object);
    if (holdsAimed || (mesh && Magnification(frame.chain) * (double(Vector::Length(frame.chain.offset)) + 1.0) *
                                       kFloatStep > kMostRounding)) {
      // A mesh matrix that would magnify the rounding of far points, or the
      // holder of an aimed camera: the node takes the frame that makes the
      // written chain a plain turn, and the meshes, and the children's
      // placements, follow it.
      const Matrix plain = PlainUnder(chain, frame.local);
      below = Reflected(Between(plain, frame.local), frame.fix);
      frame.local = plain;
      frame.chained = true;
      MatrixMul(frame.chain, chain, frame.local);
    }
    if (holder && mesh && frame.fix < 0 && !frame.chained) {
      // A mesh under an aimed camera or light: its keys from its mesh
      // matrix in the frame a reader turns the holder to, so that a reader
      // who gives the mesh matrix back gives the keys back.
      frame.local = Studio3dsHeldKeyFrame(*holder, Studio3dsPlainMeshMatrix(parentGlobal, own), factor_);
      MatrixMul(frame.chain, chain, frame.local);
      frame.keyedFromMesh = true;
    }
    // The node as a reader composes it: a camera, light or target by its
    // position alone (an aimed one is turned apart), others with the turn
    // and axis lengths the tracks hold.
    Matrix node;
    if (type == OBJECT_LIGHT || type == OBJECT_CAMERA || IsTarget(object)) {
      node = Studio3dsNodeMatrix(ReadBack(frame.local.offset), Vector(), 0.0f, nullptr);
    } else {
      Vector axis;
      float angle = 0.0f;
      AxesToAxisAngle(frame.local, &axis, &angle);
      const Vector lengths = Studio3dsScaleKey(frame.local, object->GetScale());
      node = Studio3dsNodeMatrix(ReadBack(frame.local.offset), axis, angle, &lengths);
    }
    MatrixMul(frame.file, fileChain, node);
    frame.mesh = Studio3dsMeshMatrix(fileChain, frame.local, object->GetScale(), factor_);
    frame.planned = true;
    // Only cameras and lights aim; finding a target by name walks the tree.
    if (type == OBJECT_LIGHT || type == OBJECT_CAMERA) frame.aim = TargetPoint(FindTarget(object), global);
    frames_[object] = frame;
    // A camera's bank depends on its aim, also without children.
    const bool aimed = (type == OBJECT_LIGHT || type == OBJECT_CAMERA) && IsAimed(object);
    const Matrix held = aimed ? HolderFrameOf(object, &frames_[object], fileChain, global) : Matrix();
    if (!object->GetDown()) continue;
    if (type == OBJECT_LIGHT || type == OBJECT_CAMERA) {
      // Readers place a light's or camera's node at its position, turned to
      // its target when it has one (its children's keys are in that frame),
      // else keeping its parent's axes: its children take its placement into
      // theirs, against that frame.
      Matrix turn = objectLocal, position, at;
      turn.offset = Vector();
      MatrixTranslation(position, frame.local.offset);
      MatrixMul(at, chain, position);
      if (!aimed) {
        PlanNodes(object->GetDown(), parentFix, turn, at, frame.chained, global, frame.file);
        continue;
      }
      Matrix inverse, toChild, relative;
      MatrixMul(toChild, MatrixInvert(inverse, held), global);
      // Its own tracks carry that turn for readers that compose the nodes
      // as they stand (assimp), where the turn to the target is ours.
      MatrixMul(relative, MatrixInvert(inverse, RegularAxes(chain)), held);
      // Only where a node hangs under it: else a file read back, holding
      // nothing under it, would write it without them.
      frames_[object].aimed = HoldsNodes(object);
      frames_[object].held = NearestTurnWithLengths(RegularAxes(relative));
      frames_[object].held.offset = frame.local.offset;
      PlanNodes(object->GetDown(), -1, toChild, held, frame.chained, global, held, &held);
    } else if (type == OBJECT_POLYGON || IsMeshSourceType(type)) {
      PlanNodes(object->GetDown(), frame.fix, below, frame.chain, frame.chained, global, frame.file);
    } else {
      // An object that writes no node (a spline, a bone): its children hang
      // under its parent's node and take its placement into theirs.
      PlanNodes(object->GetDown(), parentFix, objectLocal, chain, flattened, global, fileChain);
    }
  }
}

const Studio3dsNodeFrame& Studio3dsWriter::FrameOf(const SceneObject* object) const {
  static const Studio3dsNodeFrame kNone;
  const auto found = frames_.find(object);
  return found != frames_.end() ? found->second : kNone;
}

void Studio3dsWriter::WriteNodes(SceneObject* first, int32_t parentId) {
  for (SceneObject* object = first; object && object != measuredEnd_ && !status_; object = object->GetNext()) {
    const Matrix& local = FrameOf(object).local;
    const char* name = NameOf(object);
    int32_t childParent = -1;
    bool node = true;
    // A camera or light without a target object: its made-up target node.
    bool ahead = false;
    nodeOwner_ = object;
    const int32_t type = object->GetType();
    if (type == OBJECT_POLYGON) {
      if (IsTarget(object)) {
        BeginChunk(CHUNK_3DS_TARGET_NODE);
        WriteNodeId();
        WriteNodeHeader(NameOf(TargetOwner(object)), parentId);
        WritePositionTrack(local);
        EndChunk();
      } else {
        BeginChunk(CHUNK_3DS_OBJECT_NODE);
        WriteNodeId();
        const bool group = object->GetPointCount() <= 0;
        WriteNodeHeader(group ? "$$$DUMMY" : name, parentId);
        if (group) WriteInstanceName(name);
        WritePivot();
        WritePositionTrack(local);
        WriteRotationTrack(local);
        WriteScaleTrack(local, &object->GetScale());
        EndChunk();
        if (!group) {
          childParent = nodeId_;
          WritePieceNodes(GetExportMark(object), childParent);
        }
      }
    } else if (type == OBJECT_LIGHT) {
      const auto* data = static_cast<const LightData*>(object->GetData());
      BeginChunk(CHUNK_3DS_LIGHT_NODE);
      WriteNodeId();
      WriteNodeHeader(name, parentId);
      WritePositionTrack(local);
      WriteHeldTracks(FrameOf(object));
      WriteColorTrack(data->color);
      EndChunk();
      childParent = nodeId_;
      ahead = WrittenAsSpot(*data) && !FindTarget(object);
    } else if (type == OBJECT_CAMERA) {
      BeginChunk(CHUNK_3DS_CAMERA_NODE);
      WriteNodeId();
      WriteNodeHeader(name, parentId);
      WritePivot();
      WritePositionTrack(local);
      WriteHeldTracks(FrameOf(object));
      EndChunk();
      childParent = nodeId_;
      ahead = !FindTarget(object);
    } else if (IsMeshSourceType(type)) {
      BeginChunk(CHUNK_3DS_OBJECT_NODE);
      WriteNodeId();
      WriteNodeHeader(name, parentId);
      WritePivot();
      WritePositionTrack(local);
      WriteRotationTrack(local);
      WriteScaleTrack(local, &object->GetScale());
      EndChunk();
      // Its mesh may have gone out in pieces too: they hang under its node, so
      // later piece names keep matching their meshes.
      childParent = nodeId_;
      WritePieceNodes(GetExportMark(object), childParent);
    } else {
      node = false;
    }
    nodeOwner_ = nullptr;
    // Children of a light or camera hang under its own node; of an object
    // without a node, under its parent's.
    if (object->GetDown()) {
      if (type == OBJECT_LIGHT || type == OBJECT_CAMERA) WriteNodes(object->GetDown(), childParent);
      else if (node) WriteNodes(object->GetDown(), childParent >= 0 ? childParent : nodeId_);
      else WriteNodes(object->GetDown(), parentId);
    }
    // After the holder's subtree: a reader makes the target object where the
    // node stands, and writing that object again puts its node here.
    if (ahead) WriteAheadTarget(name, parentId, FrameOf(object));
  }
}

namespace {

// A failed write leaves the file at path as it was.
FileResult WriteStudio3dsFile(const char* path, Document* document, DialogWindow* progress,
                              const FilterSettings* settings) {
  const FileHandle file = FileOpen(path, FILE_WRITE, 1);
  if (!file) return FILE_RESULT_OPEN;
  FileResult result;
  {
    // Objects read from a file and unchanged since write the file's numbers.
    KeptNumbers kept(HOOK_3D_STUDIO);
    Studio3dsWriter writer(file, document, progress, settings);
    writer.SetKeptNumbers(&kept, false);
    result = writer.Write();
  }
  if (result != FILE_RESULT_OK) {
    FileDiscard(file);
    return result;
  }
  return FileClose(file) ? FILE_RESULT_OK : FILE_RESULT_WRITE;
}

}  // namespace

FileResult SaveStudio3ds(FileContext* context) {
  if (!context || !context->document) return FILE_RESULT_OPEN;
  if (IsNestedTooDeepToWrite(context->document)) return FILE_RESULT_STRUCTURE;
  // The name chosen is the file written: the requester gave it its suffix and
  // asked before replacing it.
  return WriteStudio3dsFile(context->path, context->document, context->progress, ContextFilterSettings(context));
}

}  // namespace vorlan
