#include "vrml/vrml1/vrml1_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "filters/kit/bounded_strings.h"
#include "filters/kit/export_identifiers.h"
#include "filters/kit/export_meshes.h"
#include "filters/kit/export_names.h"
#include "scene/documents/tree_levels.h"
#include "filters/kit/frame_rules.h"
#include "filters/kit/material_routines.h"
#include "filters/kit/progress_percent.h"
#include "geometry/polygon/polygon_object.h"
#include "materials/standard_material.h"
#include "objects/camera_object.h"
#include "objects/sphere_object.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/gui/dialog_window.h"
#include "platform/math/rotation.h"
#include "platform/os/file_table.h"
#include "platform/os/number_text.h"
#include "platform/os/path.h"
#include "scene/documents/document.h"
#include "scene/files/file_context.h"
#include "scene/light_data.h"
#include "scene/material.h"
#include "scene/tags/object_property_tags.h"
#include "scene/polygon_elements.h"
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

constexpr int32_t kOutputFlush = 1000;
constexpr const char* kMaterialPrefix = kVrmlMaterialPrefix;
constexpr int32_t kPointsPerLine = 5;
constexpr int32_t kFacesPerLine = 4;
constexpr int32_t kPixelsPerLine = 10;
// Points further from their object's origin than this, in file units, have
// its axes written with five decimals.
constexpr float kFarReach = 200.0f;

// Decimals of a written matrix's axes (see WriteTransform).
int32_t AxisDecimals(bool flat, float reach) {
  return flat ? 6 : reach > kFarReach ? 5 : 3;
}

// Axes shorter than this (three decimals round them by a percent) take no
// part in placing points.
constexpr float kShortAxis = 0.05f;
// ... unless the frame they are read with differs from the object's own by
// no more than three decimals make of long axes.
constexpr double kShortAxisRounding = 0.01;
// A change of the frame children are read in that moves none of their
// numbers by more than this (a fifth of half the last of three decimals) is
// noise.
constexpr double kNoiseShift = 1e-4;
// Picture texts keep their colours when scaled.
constexpr int32_t kKeepColours = 256;

const FilterSettings& DefaultSettings() {
  static const FilterSettings settings;
  return settings;
}

// z negated in the axes, the offset kept: document and file axes both ways.
Matrix MirroredAxes(const Matrix& l) {
  Matrix m;
  m.offset = l.offset;
  m.v1 = Vector(l.v1.x, l.v1.y, -l.v1.z);
  m.v2 = Vector(l.v2.x, l.v2.y, -l.v2.z);
  m.v3 = Vector(-l.v3.x, -l.v3.y, l.v3.z);
  return m;
}

// When exactly one axis of exact is zero and the same one of read is (near)
// zero, both take the unit normal of exact's other two axes there.
bool GiveNormal(Matrix* exact, Matrix* read) {
  int32_t lost = -1;
  Vector normal;
  if (!LostAxisNormal(*exact, &lost, &normal)) return false;
  Vector* e[] = {&exact->v1, &exact->v2, &exact->v3};
  Vector* r[] = {&read->v1, &read->v2, &read->v3};
  if (Vector::Length(*r[lost]) > 1e-6f) return false;
  *e[lost] = *r[lost] = normal;
  return true;
}

}  // namespace

Vrml1Writer::Vrml1Writer(FileHandle file, Document* document, DialogWindow* progress,
                         const FilterSettings* settings)
    : ExportTextOutput(file, kOutputFlush),
      document_(document),
      progress_(progress),
      settings_(settings ? settings : &DefaultSettings()),
      names_(kObjectNameLength - 1) {}

float Vrml1Writer::Factor() const {
  return settings_->vrml1.factor;
}

void Vrml1Writer::NewLine() {
  Put("\n");
  if (!settings_->vrml1.format) return;
  for (int32_t i = 0; i < level_; ++i) Put("  ");
}

void Vrml1Writer::WriteReal(float value) {
  char text[kMaxRealText];
  FormatReal(value, text, 0, 3, true);
  Put(text);
}

void Vrml1Writer::WriteVector(float x, float y, float z) {
  WriteReal(x);
  Put(" ");
  WriteReal(y);
  Put(" ");
  WriteReal(z);
}

void Vrml1Writer::WritePoint(float x, float y, float z) {
  WriteVector(x, y, -z);
}

void Vrml1Writer::BeginNode(const char* type, const char* defName, const char* prefix) {
  NewLine();
  if (defName) {
    Put("DEF ");
    Put(names_.Get(prefix, defName));
    Put(" ");
  }
  Put(type);
  NewLine();
  Put("{");
  ++level_;
}

void Vrml1Writer::EndNode() {
  --level_;
  NewLine();
  Put("}");
}

FileResult Vrml1Writer::Write() {
  if (!AllocateOutput()) return FILE_RESULT_MEMORY;
  Put("#VRML V1.0 ascii");
  NewLine();
  NewLine();
  Put(kVrmlOwnComment);
  NewLine();
  NewLine();
  int32_t count = 0;
  // Numbered copies fit an object's and a material's name, so readers that
  // cut names there keep them apart.
  if (!AddMaterialEntries(document_, kMaterialNameLength - 1) ||
      !MakeUniqueNames(document_, kObjectNameLength - 1, &count)) {
    RemoveExportNames(document_);
    return FILE_RESULT_MEMORY;
  }
  if (progress_) progressTotal_ = float(count);
  ReserveExportDefNames(document_->GetFirstObject(), &names_);
  WriteObjects(document_->GetFirstObject());
  SceneObject* editorCamera = document_->GetDefaultCamera();
  if (editorCamera && document_->GetActiveCamera() == editorCamera) {
    WriteTransform(editorCamera);
    WriteCamera(editorCamera);
  }
  NewLine();
  Flush();
  RemoveExportNames(document_);
  return error_;
}

void Vrml1Writer::WriteObjects(SceneObject* first) {
  for (SceneObject* object = first; object && error_ == FILE_RESULT_OK;
       object = object->GetNext()) {
    ShowProgressPercent(progress_, float(++progressCounter_), progressTotal_);
    float reach = 0.0f;
    const Vector* points = object->GetPoints();
    for (int32_t i = 0; points && i < object->GetPointCount(); ++i)
      reach = std::max(reach, Vector::Length(points[i]));
    if (Factor() != 0.0f) reach /= Factor();
    // A flattened matrix has no inverse to write the next sibling's through:
    // it stays inside the object's own Separator, and the scope keeps the
    // previous sibling's matrix. So does one whose short axis the written
    // numbers lose.
    const Matrix own = WithoutLostAxes(MirroredMatrix(object), reach);
    const bool flat = IsFlatFrame(own);
    longestBefore_ = 0.0f;
    const int32_t type = object->GetType();
    const bool placedByPoints = type != OBJECT_LIGHT && type != OBJECT_CAMERA && type != OBJECT_SPHERE;
    if (!flat) WriteTransform(own, reach, placedByPoints);
    const char* name = GetExportName(object);
    bool begun = false;
    if (Tag* tag = object->GetTag(TAG_URL)) {
      auto* url = static_cast<URLTagData*>(tag->GetData());
      BeginNode(url ? "WWWAnchor" : "Separator", name);
      begun = true;
      auto quoted = [this](const char* field, const char* text) {
        NewLine();
        Put(field);
        Put(" \"");
        // Quotes and backslashes inside would end the string early.
        for (const char* c = text; *c; ++c) {
          const char one[3] = {'\\', *c, 0};
          Put(*c == '"' || *c == '\\' ? one : one + 1);
        }
        Put("\"");
      };
      if (url) {
        char text[kURLTextBytes];
        CopyStringBounded(text, url->url, kURLTextBytes);
        quoted("name", text);
        CopyStringBounded(text, url->info, kURLTextBytes);
        quoted("description", text);
      }
    } else if (object->GetDown() || flat || (level_ == 0 && TextureName(GetInheritedMaterial(object))) ||
               !WritesNamedNode(object)) {
      // A Texture2 (or its USE) belongs in a Separator: other readers refuse
      // one at the top level of the file. An object without a shape, light or
      // camera of its own keeps its name and place in an empty one.
      BeginNode("Separator", name);
      begun = true;
    }
    // Points through the frame the reader gives them (the matrices as
    // written, a shape in its own Separator taking the same) rather than
    // the object's own: the matrices' rounding then does not move them, and
    // a file read back writes them again. Not through short axes, whose
    // inverse would magnify the rounding of the object's own matrix.
    pointFrame_ = Matrix();
    Matrix frame;
    MatrixMul(frame, read_.groupInScope, read_.current);
    Vector lengths;
    Vrml1Reader::AxisLengths(lengths, frame);
    if (!flat && !IsFlatFrame(frame)) {
      pointFrame_ = Vrml1Reader::SeenFrom(frame, own);
      // Short axes written with five decimals (an object with far points
      // under the inverse of a light's stretched frame) are rounded no more
      // than long ones: left out, their rounding would move those far points
      // on every trip.
      if (std::min({lengths.x, lengths.y, lengths.z}) < kShortAxis && !IsUnturned(pointFrame_, kShortAxisRounding))
        pointFrame_ = Matrix();
      // What the object holds of the frame it was read with differs by its
      // rounding alone: the points stay as they are. Not in a baked region,
      // where the reader moves them through that frame: far out, its rounding
      // would show in their last digit.
      const float offsetNoise = 1e-5f + 1e-6f * Vector::Length(own.offset);
      if (!read_.baking && IsUnturned(pointFrame_, 1e-5f) && Vector::Length(pointFrame_.offset) <= offsetNoise)
        pointFrame_ = Matrix();
    }
    // The children's frame as read back differs from the object's own by
    // noise alone (a file of ours read back): the object is that frame. The
    // noise of the frames above, carried down instead, grows by every
    // short-axed holder's lengths (a hundredfold under two of 0.1): deep
    // enough, it moves a child's numbers by a last decimal on every trip. A
    // difference that moves them more is made good, as the first trip's
    // rounding is.
    const bool holdsReadFrame =
        begun && !flat && !read_.baking && ShiftOfChildren(object, own, frame) <= kNoiseShift;
    const ReadState saved = read_;
    const bool savedMaterial = materialSet_;
    if (begun) EnterGroup();
    if (flat) WriteTransform(own, reach, placedByPoints);
    if (begun) {
      // The children's frame as read back, seen from the object's own: its
      // rounding is made good by the children's matrices. A flattened frame
      // has no inverse to do that with, and the reader bakes all under it.
      if (flat) {
        // With the vanished axis made the plane's normal in both, the
        // children's matrices make good the rounding within the plane.
        Matrix plus = own, read;
        MatrixMul(read, read_.groupInScope, read_.current);
        if (GiveNormal(&plus, &read))
          read_.groupInScope = Vrml1Reader::SeenFrom(plus, read);
        else
          read_.groupInScope = Matrix();
        read_.current = Matrix();
        read_.baking = true;
      } else {
        read_.groupInScope = Vrml1Reader::SeenFrom(own, read_.groupInScope);
        if (holdsReadFrame && !read_.baking) read_.groupInScope = Vrml1Reader::SeenFrom(read_.current, Matrix());
      }
    }
    WriteObject(object);
    if (begun) {
      WriteObjects(object->GetDown());
      EndNode();
      read_ = saved;
      materialSet_ = savedMaterial;
    }
  }
}

bool Vrml1Writer::WritesNamedNode(SceneObject* object) {
  const int32_t type = object->GetType();
  if (type == OBJECT_POLYGON)
    return object->GetPointCount() > 1 && object->GetTriangleCount() + object->GetQuadrangleCount() > 0;
  return type == OBJECT_LIGHT || type == OBJECT_CAMERA || type == OBJECT_SPHERE || IsMeshSourceType(type);
}

void Vrml1Writer::WriteObject(SceneObject* object) {
  const int32_t type = object->GetType();
  if (type == OBJECT_POLYGON) {
    WriteMesh(object, object);
  } else if (type == OBJECT_LIGHT) {
    WriteLight(object);
  } else if (type == OBJECT_CAMERA) {
    WriteCamera(object);
  } else if (type == OBJECT_SPHERE) {
    WriteSphere(object);
  } else if (IsMeshSourceType(type)) {
    WriteGenerated(object);
  }
}

float Vrml1Writer::ShiftOfChildren(SceneObject* object, const Matrix& own, const Matrix& frame) const {
  const Matrix seen = Vrml1Reader::SeenFrom(own, frame);
  auto shift = [&seen](const Vector& p, bool point) {
    const Vector q = point ? MatrixPointOf(seen, p) : MatrixDirectionOf(seen, p);
    return std::hypot(q.x - p.x, q.y - p.y, q.z - p.z);
  };
  float most = Vector::Length(seen.offset);
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) {
    const Matrix m = MirroredMatrix(child);
    most = std::max({most, shift(m.offset, true), shift(m.v1, false), shift(m.v2, false), shift(m.v3, false)});
  }
  return most;
}

Matrix Vrml1Writer::MirroredMatrix(SceneObject* object) const {
  Matrix l;
  object->GetLocalMatrix(l);
  const float f = Factor();
  Matrix m = MirroredAxes(l);
  m.offset = f != 0.0f ? Vector(l.offset.x / f, l.offset.y / f, -l.offset.z / f) : Vector();
  return m;
}

void Vrml1Writer::EnterGroup() {
  if (read_.baking) return;
  // As the reader does it, in the document's axes (the offset stays).
  const Matrix d = MirroredAxes(read_.current);
  if (!Vrml1Reader::KeepsOwnTurn(d)) {
    read_.baking = true;
    return;
  }
  Matrix turn;
  const Vector angles = FrameToHpb(d);
  HpbToMatrix(turn, angles.x, angles.y, angles.z);
  turn = MirroredAxes(turn);
  turn.offset = read_.current.offset;
  MatrixMul(read_.groupInScope, read_.groupInScope, turn);
  read_.current = Vrml1Reader::SeenFrom(turn, read_.current);
  // Each offset number rounded by half the last of three decimals on either
  // trip, through the axes in force before it.
  read_.groupOriginNoise = 2e-3f * longestBefore_;
}

Matrix Vrml1Writer::WithoutLostAxes(const Matrix& own, float reach) const {
  if (IsFlatFrame(own)) return own;
  // Seen from the matrix in force and rounded as WriteTransform rounds it.
  Matrix frame;
  MatrixMul(frame, read_.groupInScope, read_.current);
  const Matrix r = Vrml1Reader::SeenFrom(frame, own);
  const int32_t decimals = AxisDecimals(false, reach);
  Matrix kept = own;
  Vector* axes[] = {&kept.v1, &kept.v2, &kept.v3};
  const Vector* seen[] = {&r.v1, &r.v2, &r.v3};
  for (int32_t axis = 0; axis < 3; ++axis) {
    bool lost = true;
    for (const float value : {seen[axis]->x, seen[axis]->y, seen[axis]->z}) {
      char text[kMaxRealText];
      float written = 0.0f;
      FormatReal(value, text, 0, decimals, true);
      TextToReal(text, &written);
      lost = lost && written == 0.0f;
    }
    if (lost) *axes[axis] = Vector();
  }
  return kept;
}

void Vrml1Writer::WriteTransform(SceneObject* object) {
  WriteTransform(MirroredMatrix(object), 0.0f);
}

void Vrml1Writer::WriteTransform(const Matrix& given, float reach, bool placedByPoints) {
  Matrix r;
  Matrix m = given;
  // In a baked region the reader places an object at its group's frame and
  // bakes its matrix into the points: an object read that way, standing
  // there within rounding, is written as standing there exactly, so that its
  // matrix does not carry the rounding of the frames above it anew.
  bool atGroup = false;
  if (read_.baking) {
    r = Vrml1Reader::SeenFrom(read_.groupInScope, m);
    // The group's origin is rounded on every trip against the matrix in
    // force before it: an object read back standing there (with all it
    // holds at its own place) differs from it by that much however near
    // the object's own origin is. Judged by that origin alone, a box it
    // holds would keep the difference on one trip and lose it on the next.
    const float offsetNoise = std::max(1e-3f + 1e-5f * Vector::Length(m.offset), read_.groupOriginNoise);
    atGroup = IsUnturned(r, 1e-3f) && Vector::Length(r.offset) <= offsetNoise;
    // A mesh or group is read back standing at the group's frame wherever
    // it stood, its place kept in the points alone: one standing at a plain
    // turn of its own (as a reader leaves one, at the frame of a region
    // that began higher on an earlier trip) is written standing there
    // already, as the next trip writes it. Its points lose nothing in the
    // group's frame, a turn too; stretched axes keep their own frame, whose
    // decimals hold the points finer or coarser.
    if (placedByPoints && IsEvenTurn(r, kThreeDecimalSquare)) {
      const float longest = std::max({Vector::Length(r.v1), Vector::Length(r.v2), Vector::Length(r.v3)});
      atGroup = atGroup || std::fabs(longest - 1.0f) <= 1e-3f;
    }
  }
  if (atGroup) {
    // Standing at the group's frame, it undoes what is in force there.
    // Taken from the written numbers alone, not through the group's frame
    // (a light's or camera's stretched one, which the next trip gives in
    // other bits), its numbers round the same way on every trip.
    MatrixInvert(r, read_.current);
  } else {
    MatrixMul(r, read_.groupInScope, read_.current);
    r = Vrml1Reader::SeenFrom(r, m);
  }
  // The numbers as the file gives them back. A flattened matrix's axes in six
  // decimals: the reader bakes everything below it, so its rounding tilts the
  // plane for every point there (0.4 units at 800 with three), and no
  // child's matrix can make that good.
  // Axes of an object whose points lie far from its origin in five:
  // rounded in three, they would carry those points off by 5e-4 of their
  // distance (0.5 at 1,000 units), where its children make good their own.
  const bool flat = IsFlatFrame(r);
  const int32_t axisDecimals = AxisDecimals(flat, reach);
  char text[12][kMaxRealText];
  float* value = &r.offset.x;
  for (int32_t i = 0; i < 12; ++i) {
    FormatReal(value[i], text[i], 0, i < 3 && !flat ? 3 : axisDecimals, true);
    TextToReal(text[i], &value[i]);
  }
  {
    Vector lengths;
    Vrml1Reader::AxisLengths(lengths, read_.current);
    longestBefore_ = std::max({lengths.x, lengths.y, lengths.z});
  }
  // Numbers as written: below half the last of six decimals is none.
  if (!Vector::AnyDiffers(r.offset, 0.0f) && IsUnturned(r, 5e-7f)) return;
  MatrixMul(read_.current, read_.current, r);
  BeginNode("MatrixTransform", nullptr);
  NewLine();
  Put("matrix ");
  ++level_;
  // Matrix holds the offset first, then the three axes.
  for (int32_t axis = 1; axis <= 3; ++axis) {
    for (int32_t i = 0; i < 3; ++i) {
      Put(text[axis * 3 + i]);
      Put(" ");
    }
    Put("0");
    NewLine();
  }
  for (int32_t i = 0; i < 3; ++i) {
    Put(text[i]);
    Put(" ");
  }
  Put("1");
  --level_;
  EndNode();
}

bool Vrml1Writer::WriteTexture(ExportMaterialEntry* entry, const char* texture) {
  char documentPath[2 * kDocumentPathLength] = {};
  if (document_->GetDirectory()[0])
    JoinPath(documentPath, document_->GetDirectory(), document_->GetName());
  Bitmap* picture = LoadTextureBitmap(texture, documentPath);
  if (!picture) return false;
  BeginNode("Texture2", entry->name, kMaterialPrefix);
  const int32_t maximum = settings_->vrml1.maximum;
  if (settings_->vrml1.textures == 2 && maximum > 0 && picture->width > 0 && picture->height > 0) {
    Bitmap scaled;
    Bitmap* source = picture;
    const int32_t larger = std::max(picture->width, picture->height);
    if (larger > maximum) {
      const int32_t w = picture->width >= picture->height
                            ? maximum
                            : int32_t(int64_t(picture->width) * maximum / larger);
      const int32_t h = picture->width >= picture->height
                            ? int32_t(int64_t(picture->height) * maximum / larger)
                            : maximum;
      if (scaled.Init(std::max(w, 1), std::max(h, 1), 24) == 1) {
        picture->ScaleInto(&scaled, kKeepColours, false);
        source = &scaled;
      }
    }
    NewLine();
    Put("image ");
    PutLong(source->width);
    Put(" ");
    PutLong(source->height);
    Put(" 3");
    int32_t written = 0;
    for (int32_t y = source->height - 1; y >= 0 && error_ == FILE_RESULT_OK; --y) {
      for (int32_t x = 0; x < source->width; ++x) {
        int16_t r = 0, g = 0, b = 0;
        source->GetRgb(x, y, &r, &g, &b);
        Put(" ");
        PutLong(int32_t(r) * 65536 + int32_t(g) * 256 + int32_t(b));
        if (++written % kPixelsPerLine == 0) NewLine();
      }
    }
  } else {
    NewLine();
    Put("filename \"");
    Put(texture);
    Put("\"");
  }
  NewLine();
  Put("wrapS REPEAT");
  NewLine();
  Put("wrapT REPEAT");
  EndNode();
  FreeTextureBitmap(&picture);
  return true;
}

void Vrml1Writer::WriteMaterialNode(ExportMaterialEntry* entry) {
  // A textured material that reaches here has no Texture2: its colour shows.
  const VrmlMaterialValues v = VrmlMaterialValuesOf(entry->material, kVrml1MaterialLimits, false);
  const Vector ambient(v.ambient, v.ambient, v.ambient);
  BeginNode("Material", entry->name, kMaterialPrefix);
  const struct {
    const char* field;
    const Vector& value;
  } colours[] = {{"ambientColor ", ambient},
                 {"diffuseColor ", v.diffuse},
                 {"specularColor ", v.specular},
                 {"emissiveColor ", v.emissive}};
  for (const auto& colour : colours) {
    NewLine();
    Put(colour.field);
    WriteVector(colour.value.x, colour.value.y, colour.value.z);
  }
  NewLine();
  Put("shininess ");
  WriteReal(v.shininess);
  NewLine();
  Put("transparency ");
  WriteReal(v.transparency);
  EndNode();
}

const char* Vrml1Writer::TextureName(Material* material) const {
  if (!material || material->GetType() != MATERIAL_STANDARD || settings_->vrml1.textures <= 0) return nullptr;
  auto* m = static_cast<StandardMaterial*>(material);
  for (int32_t channel : {CHANNEL_COLOR, CHANNEL_LUMINANCE, CHANNEL_ENVIRONMENT}) {
    if (m->used[channel] && m->channels[channel]->tex[0]) return m->channels[channel]->tex;
  }
  return nullptr;
}

void Vrml1Writer::WriteMaterial(SceneObject* object) {
  ExportMaterialEntry* entry = FindMaterialEntry(GetInheritedMaterial(object));
  if (!entry) {
    // An empty Material reads back as no material: without it the object
    // would take the one a sibling before it set.
    if (materialSet_) {
      BeginNode("Material", nullptr);
      EndNode();
      materialSet_ = false;
    }
    return;
  }
  materialSet_ = true;
  if (entry->written) {
    NewLine();
    Put("USE ");
    Put(names_.Get(kMaterialPrefix, entry->name));
    return;
  }
  if (const char* texture = TextureName(entry->material)) {
    if (WriteTexture(entry, texture)) {
      entry->written = 1;
      return;
    }
  }
  WriteMaterialNode(entry);
  entry->written = 1;
}

void Vrml1Writer::WriteIndexList(const char* field, SceneObject* polygon) {
  const int32_t points = polygon->GetPointCount();
  NewLine();
  Put(field);
  Put(" [ ");
  ++level_;
  int32_t faces = 0;
  auto face = [&](std::initializer_list<int32_t> corners) {
    for (int32_t corner : corners) {
      PutLong(corner);
      Put(",");
    }
    Put("-1,");
    if (++faces % kFacesPerLine == 0) NewLine();
  };
  // Faces naming points the object does not have are left out.
  const Triangle* t = polygon->GetTriangles();
  for (int32_t i = 0; t && i < polygon->GetTriangleCount(); ++i) {
    if (ElementInRange(t[i], points)) face({t[i].a, t[i].b, t[i].c});
  }
  const Quadrangle* q = polygon->GetQuadrangles();
  for (int32_t i = 0; q && i < polygon->GetQuadrangleCount(); ++i) {
    if (ElementInRange(q[i], points)) face({q[i].a, q[i].b, q[i].c, q[i].d});
  }
  Put("]");
  --level_;
}

void Vrml1Writer::WriteMesh(SceneObject* polygon, SceneObject* object) {
  Tag* uvTag = nullptr;
  UVCoord* uvs = nullptr;
  int32_t temporary = 0;
  if (settings_->vrml1.textures > 0) GetExportUVs(polygon, &uvTag, &uvs, &temporary, object);
  const int32_t n = polygon->GetPointCount();
  const Vector* point = polygon->GetPoints();
  if (n > 1 && point) {
    WriteMaterial(object);
    const float f = Factor();
    BeginNode("Coordinate3", nullptr);
    NewLine();
    Put("point [ ");
    ++level_;
    for (int32_t i = 0; i < n; ++i) {
      Vector q;
      if (f != 0.0f) {
        q = Vector(point[i].x / f, point[i].y / f, -point[i].z / f);
        MatrixMulVector(q, pointFrame_, q);
      }
      WriteVector(q.x, q.y, q.z);
      Put(", ");
      if ((i + 1) % kPointsPerLine == 0) NewLine();
    }
    Put("]");
    --level_;
    EndNode();
    if (uvs) {
      BeginNode("TextureCoordinate2", nullptr);
      NewLine();
      Put("point [ ");
      ++level_;
      for (int32_t i = 0; i < n; ++i) {
        WriteReal(uvs[i].u);
        Put(" ");
        WriteReal(1.0f - uvs[i].v);
        Put(", ");
        if ((i + 1) % kPointsPerLine == 0) NewLine();
      }
      Put("]");
      --level_;
      EndNode();
    }
    if (polygon->GetTriangleCount() + polygon->GetQuadrangleCount() > 0) {
      BeginNode("ShapeHints", nullptr);
      NewLine();
      Put("vertexOrdering CLOCKWISE");
      NewLine();
      Put(settings_->vrml1.backfaceCulling ? "shapeType SOLID" : "shapeType UNKNOWN_SHAPE_TYPE");
      EndNode();
      BeginNode("IndexedFaceSet", GetExportName(object));
      WriteIndexList("coordIndex", polygon);
      if (uvs) WriteIndexList("textureCoordIndex", polygon);
      EndNode();
    }
  }
  if (temporary && uvTag) uvTag->Delete(1);
}

void Vrml1Writer::WriteGenerated(SceneObject* object) {
  SceneObject* polygon = object->MakePolygonObject(object, 0, nullptr);
  if (!polygon) return;
  WriteMesh(polygon, object);
  polygon->Delete(1);
}

void Vrml1Writer::WriteSphere(SceneObject* object) {
  WriteMaterial(object);
  BeginNode("Sphere", GetExportName(object));
  const auto* data = static_cast<const SphereData*>(object->GetData());
  const float f = Factor();
  NewLine();
  Put("radius ");
  WriteReal(data && f != 0.0f ? data->radius / f : 0.0f);
  EndNode();
}

void Vrml1Writer::WriteLight(SceneObject* object) {
  const auto* data = static_cast<const LightData*>(object->GetData());
  if (!data) return;
  auto line = [this](const char* text) {
    NewLine();
    Put(text);
  };
  // A light both parallel and spot lights a cylinder along its direction:
  // parallel rays, which a DirectionalLight holds and a cone does not.
  if (data->spot && !data->parallel) {
    BeginNode("SpotLight", GetExportName(object));
    line("location\t0 0 0");
    line("direction 0 0 -1");
    // A rate between 0 (even) and 1 (sharp), not a distance: the light's
    // falloff distance has no field here.
    line("dropOffRate 0");
    line("cutOffAngle ");
    WriteReal(VrmlCutOffAngle(data->angle));
  } else if (data->parallel) {
    BeginNode("DirectionalLight", GetExportName(object));
    line("direction 0 0 -1");
  } else {
    BeginNode("PointLight", GetExportName(object));
    line("location\t0 0 0");
  }
  line(data->nolight ? "on FALSE" : "on TRUE");
  line("intensity ");
  WriteReal(data->strength);
  line("color ");
  WriteVector(data->color.x, data->color.y, data->color.z);
  EndNode();
}

void Vrml1Writer::WriteCamera(SceneObject* object) {
  const char* name = GetExportName(object);
  if (name) {
    BeginNode("PerspectiveCamera", name);
  } else {
    NewLine();
    Put("DEF ");
    Put(names_.Get(nullptr, "EditorView", -1, 1));
    Put(" PerspectiveCamera");
    NewLine();
    Put("{");
    ++level_;
  }
  NewLine();
  Put("position 0 0 0");
  NewLine();
  Put("heightAngle ");
  const auto* info = static_cast<const CameraInfo*>(object->GetData());
  const float focal = info ? info->GetFocal() : 0.0f;
  WriteReal(focal > 0.0f ? 2.0f * std::atan2(25.0f / focal, 1.0f) : 0.0f);
  EndNode();
}

FileResult SaveVrml1(FileContext* context) {
  if (!context || !context->document) return FILE_RESULT_OPEN;
  if (IsNestedTooDeepToWrite(context->document)) return FILE_RESULT_STRUCTURE;
  const FileHandle file = FileOpen(context->path, FILE_WRITE, context->mode);
  if (!file) return FILE_RESULT_OPEN;
  FileResult result;
  {
    Vrml1Writer writer(file, context->document, context->progress, ContextFilterSettings(context));
    result = writer.Write();
  }
  // A failed save leaves the previous file as it was.
  if (result != FILE_RESULT_OK) {
    FileDiscard(file);
    return result;
  }
  return FileClose(file) ? FILE_RESULT_OK : FILE_RESULT_WRITE;
}

}  // namespace vorlan
