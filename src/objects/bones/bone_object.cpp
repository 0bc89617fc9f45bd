/*
 * Makes the bone a scene object that can be drawn, picked, copied, stored and edited, and adds the
 * command that creates one. Shape, reach and handles are worked out in bone space, where the bone
 * runs from the origin along z for bonelen, and are then mapped by the matrix passed in. Edits and
 * new defaults go through a copy of the record that is taken over only when the sheet is accepted.
 */
#include "objects/bones/bone_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "objects/bones/bone_sheet.h"
#include "objects/object_type_kit.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "scene/documents/application.h"
#include "scene/files/data_stream.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tags/tag.h"
#include "scene/view_draw.h"

namespace vorlan {

// Shared by all documents: settings accepted in the create command are what the next new bone
// starts from.
BoneDefaults boneDefaults;

namespace {

constexpr int32_t kBoneTypeName = 6377;
constexpr float kPi = 3.14159265358979f;

// Base, end and the four ring points of the double pyramid in bone space.
void PyramidCorners(float length, Vector* out) {
  // The ring sits a tenth of the length up the bone and equally far from the axis: 20 and 20 for a
  // length of 200. out must have room for six points.
  const float c = 0.1f * length;
  out[0] = Vector(0.0f, 0.0f, 0.0f);
  out[1] = Vector(0.0f, 0.0f, length);
  out[2] = Vector(c, 0.0f, c);
  out[3] = Vector(0.0f, c, c);
  out[4] = Vector(-c, 0.0f, c);
  out[5] = Vector(0.0f, -c, c);
}

Vector ClampedColour(const Vector& k, float factor) {
  // A factor above 1 can leave the colour range, as 0.9 times 1.2 gives 1.08, so each channel is
  // held to 0 to 1.
  return Vector(std::clamp(k.x * factor, 0.0f, 1.0f), std::clamp(k.y * factor, 0.0f, 1.0f),
                std::clamp(k.z * factor, 0.0f, 1.0f));
}

// Half circle of radius r about the centre in the plane of the unit directions a
// and b (a at 0 degrees, b at 90), in 36 segments.
void DrawHalfCircle(ViewDraw* view, const Matrix& m, const Vector& centre, const Vector& a, const Vector& b,
                    float r) {
  Vector previous;
  // 37 points for 36 segments of 5 degrees; step 0 only sets the starting point.
  for (int32_t step = 0; step <= 36; ++step) {
    const float angle = float(step) * 5.0f * kPi / 180.0f;
    const float ca = r * std::cos(angle), sa = r * std::sin(angle);
    const Vector local(centre.x + ca * a.x + sa * b.x, centre.y + ca * a.y + sa * b.y,
                       centre.z + ca * a.z + sa * b.z);
    const Vector p = MapPoint(m, local);
    if (step) view->DrawLine(previous, p);
    previous = p;
  }
}

void DrawCapsule(ViewDraw* view, const Matrix& m, float length, float r) {
  const Vector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1), nx(-1, 0, 0), ny(0, -1, 0), nz(0, 0, -1);
  const Vector base, end(0.0f, 0.0f, length);
  // Two half circles with opposite directions close a full ring round each end.
  for (const Vector& centre : {base, end}) {
    DrawHalfCircle(view, m, centre, x, y, r);
    DrawHalfCircle(view, m, centre, nx, ny, r);
  }
  // End caps bulge outwards in the x-z and the y-z plane.
  DrawHalfCircle(view, m, base, x, nz, r);
  DrawHalfCircle(view, m, base, y, nz, r);
  DrawHalfCircle(view, m, end, x, z, r);
  DrawHalfCircle(view, m, end, y, z, r);
  for (const Vector& side : {x, nx, y, ny}) {
    const Vector a(r * side.x, r * side.y, 0.0f);
    view->DrawLine(MapPoint(m, a), MapPoint(m, Vector(a.x, a.y, length)));
  }
}

int32_t IsDisplayShaded(const DisplayInfo* display) {
  // Without display settings the bone counts as wireframe.
  const int32_t mode = display ? display->display : DISPLAY_WIREFRAME;
  return mode == DISPLAY_GOURAUD || mode == DISPLAY_FLAT;
}

}  // namespace

Vector& BoneObject::GetBoxCenter(Vector& out) {
  out = Vector(0.0f, 0.0f, info.bonelen * 0.5f);
  return out;
}

Vector& BoneObject::GetBoxSize(Vector& out) {
  const float c = 0.1f * info.bonelen, half = 0.5f * info.bonelen;
  // Sizes are measured from the centre to each side. With length 200 and max 50 the z size is 150
  // about the centre at 100, so the box runs from -50 to 250 and takes in both end caps.
  if (info.limit_range) {
    const float side = std::max(c, info.max);
    out = Vector(side, side, half + info.max);
  } else {
    out = Vector(c, c, half);
  }
  return out;
}

void BoneObject::GetInfo(ObjectInfo* out) {
  *out = ObjectInfo{};
  out->worksThroughHierarchy = 1;
}

int32_t BoneObject::GetType() {
  return OBJECT_BONE;
}

void BoneObject::GetTypeName(char* buffer) {
  LoadResString(kBoneTypeName, buffer);
}

void BoneObject::CopyData(SceneObject* destination, RemapTable*) {
  if (!destination || destination->GetType() != OBJECT_BONE) return;
  BoneInfo& to = static_cast<BoneObject*>(destination)->info;
  to = info;
  // The copied pointer would lead to a record above the source bone, not above the copy; the
  // matrix update sets it anew.
  to.parent = nullptr;
}

void* BoneObject::GetData() {
  // Hands out the live record, so writes through this pointer change the bone directly.
  return &info;
}

void BoneObject::WriteData(DataStream* stream, RemapTable*) {
  info.Write(stream);
}

int32_t BoneObject::ReadData(DataStream* stream, int32_t level, RemapTable*) {
  return info.Read(stream, level);
}

void BoneObject::DrawIcon(DialogWindow* window, int32_t x, int32_t y) {
  DrawIconCell(window, x, y, 736, 0);
}

int32_t BoneObject::IsFixed() const {
  // Fixed means carrying the activation tag; the record itself holds no flag for it.
  return GetTag(TAG_ACTIVATION) ? 1 : 0;
}

Vector BoneObject::GetHandlePosition(int32_t handle) const {
  const float length = info.bonelen, half = 0.5f * length;
  // Both radii use the same six places, 0 to 5 for max and 6 to 11 for min. With length 200 and
  // max 50, handle 0 is at z 250, handle 1 at z -50 and handle 2 at (0, 50, 100).
  const float r = handle < 6 ? info.max : info.min;
  switch (handle) {
    case 0: case 6: return Vector(0.0f, 0.0f, length + r);
    case 1: case 7: return Vector(0.0f, 0.0f, -r);
    case 2: case 8: return Vector(0.0f, r, half);
    case 3: case 9: return Vector(0.0f, -r, half);
    case 4: case 10: return Vector(-r, 0.0f, half);
    case 5: case 11: return Vector(r, 0.0f, half);
    case kBoneEndHandle: return Vector(0.0f, 0.0f, length);
    default: return Vector();
  }
}

int32_t BoneObject::DrawBox(ViewDraw* view, SceneObject* object, const Matrix& m, Material* material) {
  DisplayInfo display;
  display.display = DISPLAY_WIREFRAME;
  return Draw(view, object, &display, m, material, nullptr);
}

int32_t BoneObject::Draw(ViewDraw* view, SceneObject* object, const DisplayInfo* display, const Matrix& m,
                         Material* material, DeformerList*) {
  Document* document = GetDocument();
  if (!document) return 0;
  const Vector k = view->GetObjectColor(object ? object : this, material);
  view->SetColor(k);
  Vector local[6], p[6];
  PyramidCorners(info.bonelen, local);
  for (int32_t i = 0; i < 6; ++i) p[i] = MapPoint(m, local[i]);
  // The first ring corner is repeated at the end, so that i + 1 closes the ring without wrapping.
  constexpr int32_t kRing[5] = {2, 3, 4, 5, 2};
  if (IsDisplayShaded(display)) {
    for (int32_t i = 0; i < 4; ++i) {
      // End point faces wind one way, base point faces the other, so both face out.
      const Vector tri[2][3] = {{p[kRing[i]], p[kRing[i + 1]], p[1]}, {p[kRing[i + 1]], p[kRing[i]], p[0]}};
      for (const auto& t : tri) {
        Vector e1, e2, n;
        VectorSub(e1, t[1], t[0]);
        VectorSub(e2, t[2], t[0]);
        n = Vector(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
        const float length = Vector::Length(n);
        // A triangle without area has no normal; it gets 0 here and so half brightness instead of
        // a division by zero.
        const float nz = length > 0.0f ? n.z / length : 0.0f;
        // Brightness depends on the normal's z alone: -1 gives the full colour, 0 half of it and
        // +1 black.
        const float f = (1.0f - nz) * 0.5f;
        const Vector c(k.x * f, k.y * f, k.z * f);
        view->DrawShadedTriangle(t[0], t[1], t[2], c, c, c);
      }
    }
  } else {
    for (int32_t i = 0; i < 4; ++i) {
      view->DrawLine(p[kRing[i]], p[kRing[i + 1]]);
      view->DrawLine(p[0], p[kRing[i]]);
      view->DrawLine(p[1], p[kRing[i]]);
    }
  }
  // Reach and handles are shown for the active object only; the others are finished here.
  if (document->GetActiveObject() != this) return 1;
  if (info.limit_range) {
    view->SetColor(ClampedColour(k, 0.8f));
    DrawCapsule(view, m, info.bonelen, info.max);
    // An inner radius of 0 would collapse the capsule onto the bone's axis.
    if (info.min > 0.0f) {
      view->SetColor(ClampedColour(k, 1.2f));
      DrawCapsule(view, m, info.bonelen, info.min);
    }
    view->SetColor(DisplayColour(COLOR_UNSELECTED_POINTS));
    for (int32_t handle = 0; handle < kBoneEndHandle; ++handle) view->DrawPoint(MapPoint(m, GetHandlePosition(handle)));
  }
  view->SetColor(DisplayColour(COLOR_SELECTED_POINTS));
  view->DrawPoint(MapPoint(m, GetHandlePosition(kBoneEndHandle)));
  return 1;
}

// Tests against the upright screen rectangle round the six mapped corners, edges included, so a
// click beside a slanting bone but within that rectangle hits as well.
int32_t BoneObject::HitTest(int32_t x, int32_t y, const Matrix& m, ViewDraw* view) {
  Vector local[6];
  PyramidCorners(info.bonelen, local);
  float left = 0, top = 0, right = 0, bottom = 0;
  for (int32_t i = 0; i < 6; ++i) {
    const Vector w = MapPoint(m, local[i]);
    Vector s;
    view->WorldToScreen(&s, w.x, w.y, w.z);
    // The first corner sets all four bounds; starting from 0 would pull the screen origin into the
    // rectangle.
    left = i ? std::min(left, s.x) : s.x;
    right = i ? std::max(right, s.x) : s.x;
    top = i ? std::min(top, s.y) : s.y;
    bottom = i ? std::max(bottom, s.y) : s.y;
  }
  return x >= left && x <= right && y >= top && y <= bottom ? 1 : 0;
}

int32_t BoneObject::Edit(DialogWindow* window) {
  Document* document = GetDocument();
  if (!document) return 0;
  BoneSheetBlock block;
  std::memcpy(block.name, GetName(), sizeof block.name);
  block.info = info;
  // The sheet works on the block, so cancelling leaves the bone's name and record as they were.
  if (!RunBoneSheet(window, &block)) return 0;
  info = block.info;
  SetName(block.name);
  return 1;
}

void FillBoneDefaults() {
  StrCopyBounded(boneDefaults.name, GetResString(kBoneTypeName), kCommandNameLength);
  boneDefaults.info = BoneInfo();
}

int32_t CmdBoneObject(Document* document, DialogWindow* parent) {
  if (!document) return 0;
  // With option dialogs off the bone is created from the stored defaults without asking.
  if (OptionDialogsOn()) {
    BoneSheetBlock block;
    std::memcpy(block.name, boneDefaults.name, sizeof block.name);
    block.info = boneDefaults.info;
    // Returns before the defaults are written, so a cancelled sheet neither changes them nor
    // creates a bone.
    if (!RunBoneSheet(parent, &block)) return 0;
    std::memcpy(boneDefaults.name, block.name, sizeof block.name);
    boneDefaults.info = block.info;
  }
  SceneObject* object = AllocObject(OBJECT_BONE);
  if (!object) return 0;
  // The cast relies on the type number passed to AllocObject just above.
  static_cast<BoneObject*>(object)->info = boneDefaults.info;
  object->SetName(boneDefaults.name);
  object->Update();
  return InsertCreatedObject(document, object, 0) ? 1 : 0;
}

}  // namespace vorlan
