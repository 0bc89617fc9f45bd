#include "vrml/vrml2/vrml2_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "filters/kit/axis_angle.h"
#include "filters/kit/bounded_strings.h"
#include "filters/kit/export_identifiers.h"
#include "filters/kit/export_meshes.h"
#include "filters/kit/export_names.h"
#include "scene/documents/tree_levels.h"
#include "filters/kit/frame_rules.h"
#include "filters/kit/material_routines.h"
#include "filters/kit/progress_percent.h"
#include "materials/standard_material.h"
#include "objects/camera_object.h"
#include "objects/sphere_object.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/gui/dialog_window.h"
#include "platform/math/dvector.h"
#include "platform/math/matrix.h"
#include "platform/math/rotation.h"
#include "platform/math/vector.h"
#include "platform/os/cp1252.h"
#include "platform/os/file_table.h"
#include "platform/os/number_text.h"
#include "scene/documents/document.h"
#include "scene/files/file_context.h"
#include "scene/light_data.h"
#include "scene/material.h"
#include "scene/object_type_ids.h"
#include "scene/tags/object_property_tags.h"
#include "scene/polygon_elements.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"
#include "scene/tags/smoothing_tag.h"
#include "scene/tags/tag.h"
#include "scene/tags/uv_tag.h"
#include "vrml/vrml_own_files.h"
#include "vrml/vrml_material_values.h"
#include "vrml/vrml_spot_cone.h"

namespace vorlan {

namespace {

constexpr int32_t kOutputFlush = 5000;
constexpr float kDefaultCreaseAngle = 1.56207f;  // 89.5 degrees
constexpr float kUnlimitedRadius = 1.0e8f;
constexpr int32_t kTexturesWithFile = 2;
constexpr int32_t kKeepColours = 256;
// Points this close count as equal when meshes are compared.
constexpr float kSamePointDistance = 0.01f;

// Spheres have a node of their own.
bool IsGenerated(int32_t type) { return type != OBJECT_SPHERE && IsMeshSourceType(type); }

// Appends the UTF-8 form of one Windows-1252 character.
int32_t EncodeUtf8(uint8_t byte, char* out) {
  const char32_t code = Cp1252ToUnicode(byte);
  if (code < 0x80) {
    out[0] = char(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = char(0xC0 | (code >> 6));
    out[1] = char(0x80 | (code & 0x3F));
    return 2;
  }
  out[0] = char(0xE0 | (code >> 12));
  out[1] = char(0x80 | ((code >> 6) & 0x3F));
  out[2] = char(0x80 | (code & 0x3F));
  return 3;
}

}  // namespace

Vrml2Writer::Vrml2Writer(FileHandle file, Document* document, DialogWindow* progress, FilterSettings* settings)
    : ExportTextOutput(file, kOutputFlush),
      progress_(progress),
      document_(document),
      settings_(settings),
      names_(kObjectNameLength - 1) {}

float Vrml2Writer::Factor() const { return settings_->vrml2.factor; }

int32_t Vrml2Writer::WriteText(const char* text) {
  if (text) Put(text);
  return Status() == 0;
}

int32_t Vrml2Writer::WriteChar(char c) {
  const char text[2] = {c, 0};
  return WriteText(text);
}

int32_t Vrml2Writer::NewLine() {
  WriteChar('\n');
  if (settings_->vrml2.format) {
    for (int32_t i = 0; i < nesting_; ++i) WriteText("  ");
  }
  return Status() == 0;
}

int32_t Vrml2Writer::WriteReal(float value) {
  // Only numbers reach the file.
  if (!std::isfinite(value)) value = 0.0f;
  FormatReal(value, number_, 0, 6, true);
  return WriteText(number_);
}

int32_t Vrml2Writer::WriteLong(int32_t value) {
  PutLong(value);
  return Status() == 0;
}

int32_t Vrml2Writer::WriteTriple(float a, float b, float c) {
  WriteReal(a);
  WriteChar(' ');
  WriteReal(b);
  WriteChar(' ');
  return WriteReal(c);
}

int32_t Vrml2Writer::WriteSwapped(const Vector& v) { return WriteTriple(v.z, v.y, v.x); }

namespace {

// The field's numbers for an axis and angle (see Vrml2TurnValues).
void TurnNumbers(Vector axis, float angle, float out[4]) {
  constexpr double kHalfTurn = 3.14159265358979;
  constexpr double kHalfTurnSlack = 1e-5;
  if (std::fabs(std::fabs(double(angle)) - kHalfTurn) < kHalfTurnSlack) {
    const float largest = std::fabs(axis.x) >= std::fabs(axis.y) && std::fabs(axis.x) >= std::fabs(axis.z) ? axis.x
                          : std::fabs(axis.y) >= std::fabs(axis.z)                                        ? axis.y
                                                                                                          : axis.z;
    if (largest < 0.0f) Vector::Negated(axis, axis);
    // A half turn within what float angles hold is one turn about either
    // sense; short of it, the other sense turns the other way, or the axis
    // alone would add twice what the angle lacks.
    constexpr double kHalfTurnRounding = 1e-6;
    if (std::fabs(std::fabs(double(angle)) - kHalfTurn) < kHalfTurnRounding) {
      angle = float(kHalfTurn);
    } else if (largest < 0.0f) {
      angle = -angle;
    }
  }
  out[0] = axis.z;
  out[1] = axis.y;
  out[2] = axis.x;
  out[3] = -angle;
}

}  // namespace

bool Vrml2TurnValues(const Matrix& axes, float out[4]) {
  Vector axis;
  float angle = 0.0f;
  Vrml2AxisAngle(axes, &axis, &angle);
  TurnNumbers(axis, angle, out);
  // Every turn the file's six decimals show: a small one still moves far children.
  return std::fabs(angle) >= 5e-7f;
}

void Vrml2KeyValues(const Vector& hpb, const Vrml2Placement& placement, float out[4]) {
  Matrix m, turned;
  HpbToMatrix(turned, hpb.x, hpb.y, hpb.z);
  if (placement.stretched) {
    MatrixMul(m, turned, placement.keyTurn);
  } else {
    m = turned;
  }
  Vrml2TurnValues(m, out);
}

bool Vrml2PrintsAlike(const float* a, const float* b, int32_t count) {
  char x[kMaxRealText], y[kMaxRealText];
  for (int32_t k = 0; k < count; ++k) {
    FormatReal(std::isfinite(a[k]) ? a[k] : 0.0f, x, 0, 6, true);
    FormatReal(std::isfinite(b[k]) ? b[k] : 0.0f, y, 0, 6, true);
    if (std::strcmp(x, y) != 0) return false;
  }
  return true;
}

int32_t Vrml2Writer::WriteTurn(const float values[4]) {
  WriteTriple(values[0], values[1], values[2]);
  WriteChar(' ');
  return WriteReal(values[3]);
}

int32_t Vrml2Writer::WriteName(const char* name, const char* prefix) { return WriteText(DefName(name, prefix)); }

int32_t Vrml2Writer::WriteQuoted(const char* text) {
  WriteChar('"');
  for (const char* p = text ? text : ""; *p; ++p) {
    char encoded[4] = {};
    if (*p == '"' || *p == '\\') WriteChar('\\');
    EncodeUtf8(uint8_t(*p), encoded);
    WriteText(encoded);
  }
  return WriteChar('"');
}

int32_t Vrml2Writer::BeginDefNode(const char* type, const char* identifier, bool newLine) {
  if (newLine) NewLine();
  if (identifier) {
    WriteText("DEF ");
    WriteText(identifier);
    WriteChar(' ');
  }
  WriteText(type);
  WriteText(" {");
  ++nesting_;
  return Status() == 0;
}

int32_t Vrml2Writer::BeginNodeInline(const char* type, const char* defName, const char* prefix) {
  return BeginDefNode(type, defName ? DefName(defName, prefix) : nullptr, false);
}

int32_t Vrml2Writer::BeginNode(const char* type, const char* defName, const char* prefix) {
  return BeginDefNode(type, defName ? DefName(defName, prefix) : nullptr, true);
}

int32_t Vrml2Writer::EndNode() {
  --nesting_;
  NewLine();
  return WriteChar('}');
}

int32_t Vrml2Writer::BeginField(const char* name, int32_t list) {
  NewLine();
  WriteText(name);
  if (!list) return WriteChar(' ');
  WriteText(" [ ");
  ++nesting_;
  return Status() == 0;
}

int32_t Vrml2Writer::EndField(int32_t list) {
  if (!list) return Status() == 0;
  --nesting_;
  NewLine();
  return WriteChar(']');
}

FileResult Vrml2Writer::Write() {
  WriteText("#VRML V2.0 utf8");
  NewLine();
  NewLine();
  WriteText(kVrmlOwnComment);
  NewLine();
  // A material read back keeps 31 characters of its name.
  if (!AddMaterialEntries(document_, kMaterialNameLength - 1)) return FILE_RESULT_MEMORY;
  // Numbered copies fit an object name (its characters, without the
  // terminator), so readers that cut names there keep them apart.
  if (!MakeUniqueNames(document_, kObjectNameLength - 1, &objectCount_)) {
    RemoveExportNames(document_);
    return FILE_RESULT_MEMORY;
  }
  progressTotal_ = float(objectCount_);
  ReserveExportDefNames(document_->GetFirstObject(), &names_);
  // Without an active camera the question walks the whole tree: asked once,
  // not once per Viewpoint.
  activeCamera_ = document_->GetActiveCamera();
  WriteTransforms(document_->GetFirstObject());
  if (activeCamera_ && activeCamera_ == document_->GetDefaultCamera()) WriteTransform(activeCamera_);
  if (settings_->vrml2.saveAnimation) {
    WriteTimeSensor();
    WriteInterpolators(document_->GetFirstObject());
  }
  NewLine();
  Flush();
  RemoveExportNames(document_);
  return error_;
}

void Vrml2Writer::WriteTransforms(SceneObject* first) {
  for (SceneObject* object = first; object && Status() == 0; object = object->GetNext()) WriteTransform(object);
}

namespace {

// An object whose matrix is its rotation times its scale, some length
// negative: the static Transform then holds exactly these two.
bool TurnAndSignedScale(const SceneObject* object) {
  const Vector& scale = object->GetScale();
  if (!(scale.x < 0.0f || scale.y < 0.0f || scale.z < 0.0f)) return false;
  return IsUnturned(object->GetAxisResidual(), kUnturnedFrame);
}

// Component k of a vector.
float& At(Vector& v, int32_t k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; }

DVector Doubled(const Vector& v) { return DVector{v.x, v.y, v.z}; }
double Length(const DVector& v) { return std::sqrt(DVectorDot(v, v)); }
DVector Times(const DVector& v, double s) { return DVector{v.x * s, v.y * s, v.z * s}; }
DVector Minus(const DVector& a, const DVector& b) { return DVector{a.x - b.x, a.y - b.y, a.z - b.z}; }
DVector Cross(const DVector& a, const DVector& b) {
  return DVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vector Floated(const DVector& v) { return Vector(float(v.x), float(v.y), float(v.z)); }

// The frame as the object's own turn times a stretch along turned axes: local
// = rotation x S x V for lengths S and a turn V, as a file's rotation x
// scaleOrientation read back leaves it. The rows of rotation^-1 x local are
// then the stretch's axes times their lengths; taken longest first, each
// comes to float precision however unequal the lengths, where axes parted
// from the product anew turn by the lengths' rounding over their difference.
// Worked in doubles: a length of 5 in floats is a unit off in its sixth
// decimal after a product or two. False when the frame has no such form.
bool StretchBesideTurn(const Matrix& local, const Matrix& rotation, Vrml2Placement* p) {
  constexpr double kStretchSlack = 2e-6;  // of the longest length: float rounding
  // The turn's axes at right angles in doubles, so that they take no length.
  DVector c[3];
  c[2] = Doubled(rotation.v3);
  c[2] = Times(c[2], 1.0 / Length(c[2]));
  c[0] = Minus(Doubled(rotation.v1), Times(c[2], DVectorDot(Doubled(rotation.v1), c[2])));
  c[0] = Times(c[0], 1.0 / Length(c[0]));
  c[1] = Cross(c[2], c[0]);
  const DVector axes[3] = {Doubled(local.v1), Doubled(local.v2), Doubled(local.v3)};
  DVector rows[3], unit[3];
  double lengths[3];
  for (int32_t k = 0; k < 3; ++k) {
    rows[k] = DVector{DVectorDot(c[k], axes[0]), DVectorDot(c[k], axes[1]), DVectorDot(c[k], axes[2])};
    lengths[k] = Length(rows[k]);
    if (!(lengths[k] > 0.0) || !std::isfinite(lengths[k])) return false;
  }
  int32_t order[3] = {0, 1, 2};
  std::stable_sort(order, order + 3, [&](int32_t a, int32_t b) { return lengths[a] > lengths[b]; });
  unit[order[0]] = Times(rows[order[0]], 1.0 / lengths[order[0]]);
  const DVector along = Minus(rows[order[1]], Times(unit[order[0]], DVectorDot(rows[order[1]], unit[order[0]])));
  const double alongLength = Length(along);
  if (!(alongLength > 0.0)) return false;
  unit[order[1]] = Times(along, 1.0 / alongLength);
  // The shortest's axis makes the frame right-handed; a mirror makes its length negative.
  const int32_t last = order[2];
  unit[last] = Cross(unit[(last + 1) % 3], unit[(last + 2) % 3]);
  if (DVectorDot(rows[last], unit[last]) < 0.0) lengths[last] = -lengths[last];
  for (int32_t k = 0; k < 3; ++k) {
    if (Length(Minus(rows[k], Times(unit[k], lengths[k]))) > kStretchSlack * lengths[order[0]]) return false;
  }
  // scaleOrientation's axes are the rows; the rotation takes them back.
  p->stretchTurn = Matrix(Vector(), Floated(unit[0]), Floated(unit[1]), Floated(unit[2]));
  Vector* turnAxes[3] = {&p->turn.v1, &p->turn.v2, &p->turn.v3};
  Vector* keyAxes[3] = {&p->keyTurn.v1, &p->keyTurn.v2, &p->keyTurn.v3};
  for (int32_t j = 0; j < 3; ++j) {
    DVector axis, back;
    for (int32_t k = 0; k < 3; ++k) {
      const double u = j == 0 ? unit[k].x : j == 1 ? unit[k].y : unit[k].z;
      axis = DVector{axis.x + c[k].x * u, axis.y + c[k].y * u, axis.z + c[k].z * u};
      (k == 0 ? back.x : k == 1 ? back.y : back.z) = u;
    }
    *turnAxes[j] = Floated(axis);
    *keyAxes[j] = Floated(back);
  }
  p->turn.offset = Vector();
  p->keyTurn.offset = Vector();
  p->scale = Vector(float(lengths[0]), float(lengths[1]), float(lengths[2]));
  return true;
}

// Lengths the six written decimals show as one.
bool SameWritten(float a, float b) { return std::round(double(a) * 1e6) == std::round(double(b) * 1e6); }

// Where lengths are equal as written, the stretch's axes among them are any:
// three equal are no stretch, and beside two equal ones the other axis is
// reached from the nearest of the frame's axes by the smallest turn.
void EqualLengthsOneWay(Vrml2Placement* p) {
  float lengths[3] = {p->scale.x, p->scale.y, p->scale.z};
  if (SameWritten(lengths[0], lengths[1]) && SameWritten(lengths[1], lengths[2])) {
    p->stretchTurn = Matrix();
    return;
  }
  int32_t apart = -1;
  for (int32_t k = 0; k < 3; ++k) {
    if (SameWritten(lengths[(k + 1) % 3], lengths[(k + 2) % 3])) apart = k;
  }
  if (apart < 0) return;
  const Vector* axes[3] = {&p->stretchTurn.v1, &p->stretchTurn.v2, &p->stretchTurn.v3};
  Vector e = *axes[apart];
  int32_t nearest = 0;
  for (int32_t k = 1; k < 3; ++k) {
    if (std::fabs(At(e, k)) > std::fabs(At(e, nearest))) nearest = k;
  }
  if (At(e, nearest) < 0.0f) Vector::Negated(e, e);
  Vector from, axis;
  At(from, nearest) = 1.0f;
  VectorCross(axis, from, e);
  const double sine = Vector::Length(axis);
  const float angle = float(std::atan2(sine, double(At(e, nearest))));
  // AxesToAxisAngle's sense: the turn about -axis.
  p->stretchTurn = sine > 0.0 ? AxisAngleToAxes(Vector(-axis.x, -axis.y, -axis.z), angle) : Matrix();
  const float equal = lengths[(apart + 1) % 3];
  const float other = lengths[apart];
  p->scale = Vector(equal, equal, equal);
  At(p->scale, nearest) = other;
}

}  // namespace

void Vrml2AxisAngle(Matrix m, Vector* axis, float* angle) {
  AxesToAxisAngle(m, axis, angle);
  if (*angle == 0.0f) return;
  const Vector* axes[3] = {&m.v1, &m.v2, &m.v3};
  DVector unit[3];
  for (int32_t k = 0; k < 3; ++k) {
    unit[k] = Doubled(*axes[k]);
    unit[k] = Times(unit[k], 1.0 / Length(unit[k]));
  }
  const double cosine = (unit[0].x + unit[1].y + unit[2].z - 1.0) * 0.5;
  const DVector differences{unit[1].z - unit[2].y, unit[2].x - unit[0].z, unit[0].y - unit[1].x};
  const double turn = std::atan2(0.5 * Length(differences), cosine);
  if (std::isfinite(turn)) *angle = float(turn);
}

Vrml2Placement Vrml2Placement::Of(const SceneObject* object) {
  Vrml2Placement p;
  Matrix local;
  object->GetLocalMatrix(local);
  p.scale = object->GetScale();
  Vector axisLengths(Vector::Length(local.v1), Vector::Length(local.v2), Vector::Length(local.v3));
  Vector u[3];
  if (UnitAxes(local, u)) {
    // A flattened object: the rotation of its remaining axes, the lengths as
    // they are (a mirror of something flat is a turn of it).
    p.scale = axisLengths;
  } else if (IsMirroredFrame(local)) {
    // A mirror: a proper rotation times a scale whose second length is negative.
    Vector::Negated(u[1], u[1]);
    p.scale = Vector(axisLengths.x, -axisLengths.y, axisLengths.z);
  } else if (p.scale.x < 0.0f || p.scale.y < 0.0f || p.scale.z < 0.0f) {
    // Two mirrors are a half turn, which the axes' turn holds already.
    p.scale = axisLengths;
  }
  p.turn = Matrix(Vector(), u[0], u[1], u[2]);
  // Axes that lean (a shear, or a flat frame whose remaining axes do): a
  // rotation has no such form, the stretch along turned axes holds it.
  p.stretched = !IsSquareFrame(p.turn);
  if (p.stretched && !StretchBesideTurn(local, object->GetRotationMatrix(), &p)) {
    TurnAndStretch(local, &p.turn, &p.stretchTurn, &p.scale);
    EqualLengthsOneWay(&p);
    Matrix inverse;
    MatrixMul(p.keyTurn, MatrixInvert(inverse, object->GetRotationMatrix()), p.turn);
  }
  if (TurnAndSignedScale(object)) {
    // Negative lengths and the turn the object holds, as the scale interpolator
    // writes its track's values: two mirrors would otherwise count as the half
    // turn they make and again as the signs.
    p.turn = object->GetRotationMatrix();
    p.scale = object->GetScale();
    p.stretched = false;
  }
  return p;
}

void Vrml2Writer::WriteTransform(SceneObject* object) {
  ShowProgressPercent(progress_, float(++progressCounter_), progressTotal_);
  BeginNode("Transform", GetExportName(object), nullptr);

  const Vrml2Placement placement = Vrml2Placement::Of(object);
  const Matrix& turn = placement.turn;
  const Matrix& stretchTurn = placement.stretchTurn;
  const Vector& scale = placement.scale;
  const bool stretched = placement.stretched;
  float values[4];
  const bool turned = Vrml2TurnValues(turn, values);

  const Vector& position = object->GetPosition();
  if (Vector::AnyDiffers(position, 0.0f)) {
    BeginField("translation", 0);
    Vector written;
    if (Factor() != 0.0f) Vector::Divided(written, position, Factor());
    WriteSwapped(written);
  }
  if (turned) {
    BeginField("rotation", 0);
    WriteTurn(values);
  }
  if (stretched && Vrml2TurnValues(stretchTurn, values)) {
    BeginField("scaleOrientation", 0);
    WriteTurn(values);
  }
  // Lengths that six decimals show as 1 (a file's turn read back leaves
  // them a unit in the last place off) write no field.
  auto shown = [](float v) { return std::round(double(v) * 1e6) * 1e-6; };
  if (shown(scale.x) != 1.0 || shown(scale.y) != 1.0 || shown(scale.z) != 1.0) {
    BeginField("scale", 0);
    WriteSwapped(scale);
  }
  BeginField("children", 1);

  auto* url = static_cast<URLTagData*>(object->GetTag(TAG_URL) ? object->GetTag(TAG_URL)->GetData() : nullptr);
  if (url) {
    BeginNode("Anchor", GetExportName(object), "ANCHOR_");
    BeginField("url", 0);
    WriteQuoted(url->url);
    BeginField("description", 0);
    WriteQuoted(url->info);
    BeginField("children", 1);
  }
  const int32_t type = object->GetType();
  if (type == OBJECT_POLYGON) {
    WriteMesh(object, object);
  } else if (type == OBJECT_LIGHT) {
    WriteLight(object);
  } else if (type == OBJECT_CAMERA) {
    WriteViewpoint(object);
  } else if (type == OBJECT_SPHERE) {
    WriteSphere(object);
  } else if (IsGenerated(type)) {
    WriteGenerated(object);
  }
  if (object->GetDown()) WriteTransforms(object->GetDown());
  if (url) {
    EndField(1);
    EndNode();
  }
  EndField(1);
  EndNode();
}

void Vrml2Writer::WriteMesh(SceneObject* polygon, SceneObject* object) {
  const int32_t points = polygon->GetPointCount();
  const int32_t triangles = polygon->GetTriangleCount();
  const int32_t quadrangles = polygon->GetQuadrangleCount();
  if (points <= 1 || (triangles == 0 && quadrangles == 0)) return;
  Tag* uvTag = nullptr;
  UVCoord* uvs = nullptr;
  int32_t temporary = 0;
  if (settings_->vrml2.textures > 0) GetExportUVs(polygon, &uvTag, &uvs, &temporary, object);

  BeginNode("Shape", nullptr, nullptr);
  WriteAppearance(object);
  BeginField("geometry", 0);
  SceneObject* same = FindWrittenMesh(polygon);
  if (same) {
    WriteText("USE ");
    WriteName(GetExportName(same), "FACESET_");
  } else {
    SetExportMark(polygon, 1);
    AddWrittenMesh(polygon);
    BeginValueNode("IndexedFaceSet", GetExportName(object), "FACESET_");
    BeginField("ccw", 0);
    WriteText("FALSE");
    if (!settings_->vrml2.backfaceCulling) {
      BeginField("solid", 0);
      WriteText("FALSE");
    }
    if (auto* smoothing = static_cast<SmoothingTag*>(object->GetTag(TAG_SMOOTHING))) {
      BeginField("creaseAngle", 0);
      WriteReal(std::fabs(smoothing->angle) < 0.001f ? kDefaultCreaseAngle : smoothing->angle);
    }
    BeginField("coord", 0);
    BeginValueNode("Coordinate", nullptr, nullptr);
    BeginField("point", 1);
    const Vector* p = polygon->GetPoints();
    const float f = Factor();
    int32_t line = 0;
    for (int32_t i = 0; i < points; ++i) {
      Vector v;
      if (f != 0.0f) Vector::Divided(v, p[i], f);
      WriteSwapped(v);
      if (i + 1 < points) WriteChar(',');
      if (++line % 5 == 0) NewLine();
    }
    EndField(1);
    EndNode();
    if (uvs) {
      BeginField("texCoord", 0);
      BeginValueNode("TextureCoordinate", nullptr, nullptr);
      BeginField("point", 1);
      for (int32_t i = 0; i < points; ++i) {
        WriteReal(uvs[i].u);
        WriteChar(' ');
        WriteReal(1.0f - uvs[i].v);
        if (i + 1 < points) WriteChar(',');
        if (++line % 5 == 0) NewLine();
      }
      EndField(1);
      EndNode();
    }
    const Triangle* t = polygon->GetTriangles();
    const Quadrangle* q = polygon->GetQuadrangles();
    for (const char* field : {"coordIndex", "texCoordIndex"}) {
      if (field[0] == 't' && !uvs) break;
      BeginField(field, 1);
      int32_t faces = 0;
      auto separate = [&](int32_t every) {
        if (++faces < triangles + quadrangles) WriteChar(',');
        if (faces % every == 0) NewLine();
      };
      for (int32_t i = 0; i < triangles; ++i) {
        for (int32_t index : {t[i].a, t[i].b, t[i].c}) {
          WriteLong(index);
          WriteChar(',');
        }
        WriteText("-1");
        separate(3);
      }
      for (int32_t i = 0; i < quadrangles; ++i) {
        for (int32_t index : {q[i].a, q[i].b, q[i].c, q[i].d}) {
          WriteLong(index);
          WriteChar(',');
        }
        WriteText("-1");
        separate(4);
      }
      EndField(1);
    }
    EndNode();
  }
  EndNode();
  if (temporary && uvTag) uvTag->Delete(1);
}

namespace {

uint64_t MeshHash(SceneObject* polygon) {
  uint64_t hash = 1469598103934665603ull;
  auto mix = [&](const void* data, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) hash = (hash ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
  };
  const int32_t counts[3] = {polygon->GetPointCount(), polygon->GetTriangleCount(), polygon->GetQuadrangleCount()};
  mix(counts, sizeof counts);
  if (counts[1]) mix(polygon->GetTriangles(), size_t(counts[1]) * sizeof(Triangle));
  if (counts[2]) mix(polygon->GetQuadrangles(), size_t(counts[2]) * sizeof(Quadrangle));
  return hash;
}

}  // namespace

SceneObject* Vrml2Writer::FindWrittenMesh(SceneObject* polygon) {
  auto found = writtenMeshes_.find(MeshHash(polygon));
  if (found == writtenMeshes_.end()) return nullptr;
  const Vector& p = polygon->GetPoints()[0];
  for (const WrittenMesh& candidate : found->second) {
    if (std::fabs(candidate.first[0] - p.x) >= kSamePointDistance ||
        std::fabs(candidate.first[1] - p.y) >= kSamePointDistance ||
        std::fabs(candidate.first[2] - p.z) >= kSamePointDistance)
      continue;
    if (candidate.object != polygon && IsSameMesh(candidate.object, polygon)) return candidate.object;
  }
  return nullptr;
}

void Vrml2Writer::AddWrittenMesh(SceneObject* polygon) {
  // Only marked meshes (those of the document) may be used again.
  if (!GetExportMark(polygon)) return;
  const Vector& p = polygon->GetPoints()[0];
  writtenMeshes_[MeshHash(polygon)].push_back({polygon, {p.x, p.y, p.z}});
}

void Vrml2Writer::WriteGenerated(SceneObject* object) {
  SceneObject* polygon = object->MakePolygonObject(object, 0, nullptr);
  if (!polygon) return;
  WriteMesh(polygon, object);
  polygon->Delete(1);
}

void Vrml2Writer::WriteSphere(SceneObject* object) {
  BeginNode("Shape", nullptr, nullptr);
  WriteAppearance(object);
  BeginField("geometry", 0);
  BeginValueNode("Sphere", nullptr, nullptr);
  BeginField("radius", 0);
  const auto* sphere = static_cast<const SphereData*>(object->GetData());
  WriteReal(sphere && Factor() != 0.0f ? sphere->radius / Factor() : 0.0f);
  EndNode();
  EndNode();
}

void Vrml2Writer::WriteAppearance(SceneObject* object) {
  BeginField("appearance", 0);
  Material* material = GetInheritedMaterial(object);
  ExportMaterialEntry* entry = FindMaterialEntry(material);
  if (!entry) {
    WriteText("Appearance {");
    ++nesting_;
    BeginField("material", 0);
    WriteText("Material {");
    WriteText("}");
    EndNode();
    return;
  }
  if (entry->written) {
    WriteText("USE ");
    WriteName(entry->name, kVrmlMaterialPrefix);
    return;
  }
  BeginValueNode("Appearance", entry->name, kVrmlMaterialPrefix);
  BeginField("material", 0);
  BeginValueNode("Material", nullptr, nullptr);
  WriteMaterialFields(material);
  EndNode();
  if (material->GetType() == MATERIAL_STANDARD && settings_->vrml2.textures > 0) WriteTexture(material);
  entry->written = 1;
  EndNode();
}

void Vrml2Writer::WriteMaterialFields(void* data) {
  const VrmlMaterialValues v =
      VrmlMaterialValuesOf(static_cast<Material*>(data), kVrml2MaterialLimits, settings_->vrml2.textures > 0);
  BeginField("ambientIntensity", 0);
  WriteReal(v.ambient);
  BeginField("diffuseColor", 0);
  WriteTriple(v.diffuse.x, v.diffuse.y, v.diffuse.z);
  BeginField("specularColor", 0);
  WriteTriple(v.specular.x, v.specular.y, v.specular.z);
  BeginField("emissiveColor", 0);
  WriteTriple(v.emissive.x, v.emissive.y, v.emissive.z);
  BeginField("shininess", 0);
  WriteReal(v.shininess);
  BeginField("transparency", 0);
  WriteReal(v.transparency);
}

void Vrml2Writer::WriteTexture(void* data) {
  auto* standard = static_cast<StandardMaterial*>(data);
  const char* name = nullptr;
  for (int32_t channel : {CHANNEL_COLOR, CHANNEL_LUMINANCE, CHANNEL_ENVIRONMENT}) {
    if (standard->used[channel] && standard->channels[channel]->tex[0]) {
      name = standard->channels[channel]->tex;
      break;
    }
  }
  if (!name) return;
  char documentPath[2 * kDocumentPathLength + 2];
  CopyStringBounded(documentPath, document_->GetDirectory(), sizeof documentPath);
  if (documentPath[0] && documentPath[std::strlen(documentPath) - 1] != '/')
    AppendStringBounded(documentPath, "/", sizeof documentPath);
  AppendStringBounded(documentPath, document_->GetName(), sizeof documentPath);
  Bitmap* picture = LoadTextureBitmap(name, documentPath);
  if (!picture) return;
  BeginField("texture", 0);
  const int32_t maximum = settings_->vrml2.maximum;
  Bitmap reduced;
  Bitmap* source = picture;
  if (settings_->vrml2.textures == kTexturesWithFile && maximum > 0 && picture->width > 0 && picture->height > 0) {
    const int32_t larger = std::max(picture->width, picture->height);
    if (larger > maximum) {
      const int32_t w = picture->width >= picture->height ? maximum : int32_t(int64_t(picture->width) * maximum / larger);
      const int32_t h = picture->width >= picture->height ? int32_t(int64_t(picture->height) * maximum / larger) : maximum;
      if (reduced.Init(std::max(w, 1), std::max(h, 1), 24) == 1) {
        // The colours stay: a strength below 1 truncated to 0 would blacken the picture.
        picture->ScaleInto(&reduced, kKeepColours, false);
        source = &reduced;
      }
    }
    BeginValueNode("PixelTexture", nullptr, nullptr);
    NewLine();
    WriteText("image ");
    WriteLong(source->width);
    WriteChar(' ');
    WriteLong(source->height);
    WriteText(" 3");
    int32_t count = 0;
    for (int32_t y = source->height - 1; y >= 0; --y) {
      for (int32_t x = 0; x < source->width; ++x) {
        int16_t r = 0, g = 0, b = 0;
        source->GetRgb(x, y, &r, &g, &b);
        WriteChar(' ');
        WriteLong(int32_t(r) * 65536 + int32_t(g) * 256 + int32_t(b));
        if (++count % 10 == 0) NewLine();
      }
    }
  } else {
    BeginValueNode("ImageTexture", nullptr, nullptr);
    NewLine();
    WriteText("url ");
    WriteQuoted(name);
  }
  BeginField("repeatS", 0);
  WriteText("TRUE");
  BeginField("repeatT", 0);
  WriteText("TRUE");
  EndNode();
  FreeTextureBitmap(&picture);
}

void Vrml2Writer::WriteLight(SceneObject* object) {
  const auto* light = static_cast<const LightData*>(object->GetData());
  if (!light) return;
  // A light both parallel and spot lights a cylinder along its direction:
  // parallel rays, which a DirectionalLight holds and a cone does not.
  const bool spot = light->spot && !light->parallel;
  const char* type = light->parallel ? "DirectionalLight" : spot ? "SpotLight" : "PointLight";
  BeginNode(type, GetExportName(object), "LIGHT_");
  if (!light->parallel) {
    BeginField("location", 0);
    WriteText("0 0 0");
  }
  if (spot || light->parallel) {
    BeginField("direction", 0);
    WriteText("1 0 0");
  }
  if (spot) {
    BeginField("cutOffAngle", 0);
    WriteReal(VrmlCutOffAngle(light->angle));
  }
  if (!light->parallel) {
    BeginField("radius", 0);
    WriteReal(light->decrease ? (Factor() != 0.0f ? light->distance / Factor() : 0.0f) : kUnlimitedRadius);
  }
  BeginField("color", 0);
  WriteTriple(light->color.x, light->color.y, light->color.z);
  BeginField("intensity", 0);
  WriteReal(light->strength);
  BeginField("on", 0);
  WriteText(light->nolight ? "FALSE" : "TRUE");
  EndNode();
}

void Vrml2Writer::WriteViewpoint(SceneObject* object) {
  const char* name = GetExportName(object);
  BeginNode("Viewpoint", name, "View_");
  BeginField("position", 0);
  WriteText("0 0 0");
  BeginField("orientation", 0);
  WriteText("0 -1 0 1.570796");
  BeginField("fieldOfView", 0);
  const float focal = static_cast<CameraInfo*>(object->GetData())->GetFocal();
  WriteReal(2.0f * std::atan2(25.0f / focal, 1.0f));
  BeginField("jump", 0);
  WriteText(object == activeCamera_ ? "TRUE" : "FALSE");
  BeginField("description", 0);
  WriteQuoted(name ? name : "EditorView");
  EndNode();
}

FileResult SaveVrml2(FileContext* context) {
  if (!context || !context->document) return FILE_RESULT_OPEN;
  FilterSettings defaults;
  FilterSettings* settings = ContextFilterSettings(context);
  if (!settings) settings = &defaults;
  if (IsNestedTooDeepToWrite(context->document)) return FILE_RESULT_STRUCTURE;
  const FileHandle file = FileOpen(context->path, FILE_WRITE, context->mode);
  if (!file) return FILE_RESULT_OPEN;
  FileResult result = FILE_RESULT_MEMORY;
  {
    Vrml2Writer writer(file, context->document, context->progress, settings);
    if (writer.AllocateOutput()) result = writer.Write();
  }
  // A failed save leaves the previous file as it was.
  if (result != FILE_RESULT_OK) {
    FileDiscard(file);
    return result;
  }
  return FileClose(file) ? FILE_RESULT_OK : FILE_RESULT_WRITE;
}

}  // namespace vorlan
