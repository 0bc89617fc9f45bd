// The Figure command: a jointed human figure of polygon parts with sphere joints,
// kinematic limits on its limbs and anchors on its torso.
#include <cmath>

#include "geometry/mesh/mesh_append.h"
#include "geometry/polygon/command_defaults.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/primitives/primitive_commands.h"
#include "geometry/primitives/primitive_dialogs.h"
#include "geometry/primitives/primitive_meshes.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/object_type_ids.h"
#include "scene/tags/kinematic_tag.h"
#include "scene/object_matrices.h"
#include "scene/tags/tag.h"

namespace vorlan {

namespace {

constexpr int32_t kSphereSegments = 10;
constexpr int32_t kSegments = 12;
// A twelfth of a full turn in radians; it must change together with kSegments or the rings would
// not close evenly.
constexpr float kSegmentAngle = 0.5235988f;
// Radians per degree, for the joint limits, which are written in degrees.
constexpr double kDegree = 0.017453292519943295;

// String resource ids that count up from 4162, so NAME_JOINT is 4171. Inserting or reordering a
// name shifts the ones after it away from their strings.
enum : int32_t {
  NAME_UPPER_BODY = 4162,
  NAME_NECK,
  NAME_UPPER_ARM,
  NAME_LOWER_ARM,
  NAME_THIGH,
  NAME_SHIN,
  NAME_HAND,
  NAME_FOOT,
  NAME_HEAD,
  NAME_JOINT,
};

// Radius and height in unscaled figure units; the part builders multiply both by q.
struct Ring {
  float radius;
  float y;
};

// Torso parts: three elliptic rings, half as deep as wide.
PolygonObject* ThreeRingPart(const char* name, float q, const Ring (&rings)[3]) {
  // Twelve columns of three points make 36 points. Each column adds five edges and two
  // quadrangles, hence 60 and 24, and the append calls below must add up to exactly these counts.
  PolygonObject* part = WithSmoothing(CreatePolygonObject(name, 36, 60, 0, 24));
  if (!part) return nullptr;
  Vector* p = part->GetPoints();
  for (int32_t i = 0; i < kSegments; ++i) {
    const double a = i * double(kSegmentAngle);
    for (int32_t k = 0; k < 3; ++k) {
      const double r = q * rings[k].radius;
      // Points are stored column by column, so ring k of column i is point 3 * i + k; the edges
      // and faces below depend on this numbering.
      p[3 * i + k] = Vector(float(r * std::cos(a)), q * rings[k].y, float(0.5 * r * std::sin(a)));
    }
  }
  Edge* e = part->GetEdges();
  Quadrangle* quads = part->GetQuadrangles();
  // Each pass joins column i - 1 to column i. The modulo closes the ring: at i = 12, s is 33 and c
  // is 0.
  for (int32_t i = 1; i <= kSegments; ++i) {
    const int32_t c = 3 * (i % kSegments), s = 3 * (i - 1);
    AppendEdge(e, s, c);
    AppendEdge(e, s + 1, c + 1);
    AppendEdge(e, s + 2, c + 2);
    AppendEdge(e, s, s + 1);
    AppendEdge(e, s + 1, s + 2);
    AppendQuadrangle(quads, s, s + 1, c + 1, c);
    AppendQuadrangle(quads, s + 1, s + 2, c + 2, c + 1);
  }
  return part;
}

// Neck and limbs: a tube between two circles, its axis o off the centre.
PolygonObject* TwoRingPart(const char* name, float q, Ring a1, Ring a2, float o) {
  // Each of the twelve columns brings two points, three edges and one quadrangle. The tube gets no
  // end caps.
  PolygonObject* part = WithSmoothing(CreatePolygonObject(name, 24, 36, 0, 12));
  if (!part) return nullptr;
  Vector* p = part->GetPoints();
  for (int32_t i = 0; i < kSegments; ++i) {
    const double a = i * double(kSegmentAngle);
    const double c = std::cos(a), s = std::sin(a);
    p[2 * i] = Vector(float(q * (a1.radius * c + o)), q * a1.y, float(q * a1.radius * s));
    p[2 * i + 1] = Vector(float(q * (a2.radius * c + o)), q * a2.y, float(q * a2.radius * s));
  }
  Edge* e = part->GetEdges();
  Quadrangle* quads = part->GetQuadrangles();
  for (int32_t i = 1; i <= kSegments; ++i) {
    const int32_t c = 2 * (i % kSegments), s = 2 * (i - 1);
    AppendEdge(e, s, c);
    AppendEdge(e, s + 1, c + 1);
    AppendEdge(e, s, s + 1);
    // The corner order is the reverse of ThreeRingPart because callers pass the upper circle first
    // here but the lowest ring first there. Both end up with the same winding, so swapping a1 and
    // a2 would turn the faces inside out.
    AppendQuadrangle(quads, c, c + 1, s + 1, s);
  }
  return part;
}

// Hands and feet.
PolygonObject* BoxPart(const char* name, float q, Vector a, Vector b) {
  PolygonObject* part = CreatePolygonObject(name, 8, 12, 0, 6);
  if (!part) return nullptr;
  a.Scale(q);
  b.Scale(q);
  Vector* p = part->GetPoints();
  // Corners 0 to 3 lie at a.z and 4 to 7 at b.z in the same order, so corner i + 4 lies straight
  // across from corner i. WriteBoxEdges is given no points, so its edges have to agree with this
  // numbering.
  p[0] = Vector(a.x, a.y, a.z);
  p[1] = Vector(a.x, b.y, a.z);
  p[2] = Vector(b.x, b.y, a.z);
  p[3] = Vector(b.x, a.y, a.z);
  p[4] = Vector(a.x, a.y, b.z);
  p[5] = Vector(a.x, b.y, b.z);
  p[6] = Vector(b.x, b.y, b.z);
  p[7] = Vector(b.x, a.y, b.z);
  Quadrangle* quads = part->GetQuadrangles();
  AppendQuadrangle(quads, 3, 2, 1, 0);
  AppendQuadrangle(quads, 5, 6, 7, 4);
  AppendQuadrangle(quads, 1, 5, 4, 0);
  AppendQuadrangle(quads, 3, 7, 6, 2);
  AppendQuadrangle(quads, 2, 6, 5, 1);
  AppendQuadrangle(quads, 4, 7, 3, 0);
  WriteBoxEdges(part->GetEdges());
  return part;
}

SceneObject* SpherePart(const char* name, float q, float x, float y, float radius) {
  SceneObject* sphere = AllocObject(OBJECT_SPHERE);
  if (!sphere) return nullptr;
  auto* data = static_cast<float*>(sphere->GetData());
  // The radius is written through a raw float pointer, so the type and the data are checked first;
  // on a mismatch the object is freed here and the caller sees just null.
  if (sphere->GetType() != OBJECT_SPHERE || !data) {
    sphere->Delete(1);
    return nullptr;
  }
  data[0] = q * radius;
  sphere->SetName(name);
  sphere->SetPosition(q * x, q * y, 0.0f);
  return sphere;
}

// The offsets are added as they are, so callers scale them by q themselves.
void MoveTo(SceneObject* object, const Vector& position, float dy = 0.0f, float dz = 0.0f) {
  object->SetPosition(position.x, position.y + dy, position.z + dz);
}

// The parts of one arm and one leg: 14 object pointers and nothing else, because Figure::All walks
// them as part of one array.
struct Side {
  SceneObject *upperArm, *lowerArm, *hand, *thigh, *shin, *foot;
  SceneObject *shoulder, *elbow, *wrist, *hip, *knee, *ankle;
  SceneObject *handEnd, *footEnd;
};

// Every one of the figure's 32 objects, in one array so a failure frees them all.
struct Figure {
  SceneObject *torso, *upperBody, *neck, *head;
  Side sides[2];

  static constexpr int32_t kCount = 32;
  SceneObject** All() { return &torso; }
};

// All() indexes from torso on through the members, so each must be an object pointer: 4 + 2 * 14 =
// 32. A new part needs a higher kCount, or this assertion stops the build.
static_assert(sizeof(Figure) == Figure::kCount * sizeof(SceneObject*));

// The factor s is 1 or -1 and mirrors x, so one set of measures serves both sides. A part that
// cannot be made is left null here; MakeFigure looks for gaps once both sides are done.
void MakeSide(Side* side, float q, float s) {
  char joint[kObjectNameLength];
  // Copied so that the joint name does not depend on the buffer behind GetResString while further
  // strings are fetched.
  StrCopyBounded(joint, GetResString(NAME_JOINT), kObjectNameLength);
  // Neighbouring limbs share a circle where they meet: the upper arm ends with radius 20 at height
  // 150, where the lower arm starts, and thigh and shin meet with radius 25 at -300.
  side->upperArm = TwoRingPart(GetResString(NAME_UPPER_ARM), q, {30, 335}, {20, 150}, 125 * s);
  side->lowerArm = TwoRingPart(GetResString(NAME_LOWER_ARM), q, {20, 150}, {10, -40}, 125 * s);
  side->thigh = TwoRingPart(GetResString(NAME_THIGH), q, {40, -55}, {25, -300}, 50 * s);
  side->shin = TwoRingPart(GetResString(NAME_SHIN), q, {25, -300}, {15, -580}, 50 * s);
  side->hand = BoxPart(GetResString(NAME_HAND), q, Vector(140 * s, -35, 10), Vector(110 * s, -90, -10));
  side->foot = BoxPart(GetResString(NAME_FOOT), q, Vector(65 * s, -570, 0), Vector(35 * s, -590, -70));
  side->shoulder = SpherePart(joint, q, 125 * s, 340, 37.5f);
  side->elbow = SpherePart(joint, q, 125 * s, 145, 30);
  side->wrist = SpherePart(joint, q, 125 * s, -40, 20);
  side->hip = SpherePart(joint, q, 50 * s, -60, 45);
  side->knee = SpherePart(joint, q, 50 * s, -300, 30);
  side->ankle = SpherePart(joint, q, 50 * s, -580, 20);
  side->handEnd = CreatePolygonObject(GetResString(NAME_HAND), 0, 0, 0, 0);
  side->footEnd = CreatePolygonObject(GetResString(NAME_FOOT), 0, 0, 0, 0);
}

// Each limb turns about its joint; the empty ends mark where a hand grips and a
// foot points.
void PlaceSide(Side* side, float q) {
  // This runs before any linking, while positions are still world positions. The hand and the foot
  // must be moved before their end markers, which take their place from them.
  MoveTo(side->upperArm, side->shoulder->GetPosition());
  MoveTo(side->lowerArm, side->elbow->GetPosition());
  MoveTo(side->hand, side->wrist->GetPosition());
  MoveTo(side->thigh, side->hip->GetPosition());
  MoveTo(side->shin, side->knee->GetPosition());
  MoveTo(side->foot, side->ankle->GetPosition());
  MoveTo(side->handEnd, side->hand->GetPosition(), -50 * q);
  MoveTo(side->footEnd, side->foot->GetPosition(), 0.0f, -70 * q);
}

void Under(SceneObject* parent, SceneObject* first, SceneObject* second) {
  first->InsertUnder(parent);
  second->InsertUnder(parent);
}

// Each segment holds the next joint sphere and the next segment as children, so turning the upper
// arm carries the elbow, lower arm, wrist and hand along. The shoulder sphere belongs to the upper
// body and stays put.
void LinkArm(Figure* f, Side* side) {
  Under(side->lowerArm, side->wrist, side->hand);
  Under(side->upperArm, side->elbow, side->lowerArm);
  Under(f->upperBody, side->shoulder, side->upperArm);
}

// Built like the arm but hung on the torso, so bending the upper body leaves the legs alone.
void LinkLeg(Figure* f, Side* side) {
  Under(side->shin, side->ankle, side->foot);
  Under(side->thigh, side->knee, side->shin);
  Under(f->torso, side->hip, side->thigh);
}

// Each sphere gives way to its polygon form in its place; a sphere whose form
// cannot be made stays.
void ReplaceSphere(SceneObject* sphere) {
  SceneObject* mesh = sphere->MakePolygonObject(sphere, kSphereSegments, nullptr);
  if (!mesh) return;
  // The sphere marks the place in the hierarchy, so the mesh goes in before the sphere is deleted.
  // The caller's pointer to the sphere is stale afterwards.
  mesh->InsertAfter(sphere);
  sphere->Delete(1);
}

// Degrees, with both minima before the maxima: {0, -180, 0, 45, 0.7f} holds h at 0 and lets p run
// from -180 to 45.
struct Limits {
  float minH, minP, maxH, maxP, damping;
};

int32_t AddKinematicTag(SceneObject* object, const Limits& l) {
  auto* tag = static_cast<KinematicTag*>(object->MakeTag(TAG_KINEMATIC, 0, nullptr));
  if (!tag) return 0;
  KinematicTagData& d = tag->data;
  // All three limits are switched on, and b is held between 0 and 0. The records in AddJointTags
  // do the same for h, so these joints bend in p alone.
  d.limit_h = d.limit_p = d.limit_b = 1;
  d.minimum = Vector(float(l.minH * kDegree), float(l.minP * kDegree), 0.0f);
  d.maximum = Vector(float(l.maxH * kDegree), float(l.maxP * kDegree), 0.0f);
  d.damping = l.damping;
  return 1;
}

// Stops with 0 at the first tag that cannot be made and leaves the earlier ones in place;
// MakeFigure then deletes the whole figure.
int32_t AddJointTags(Figure* f) {
  const Limits upperArm{0, -180, 0, 45, 0.7f}, lowerArm{0, -180, 0, 0, 0.7f}, thigh{0, -90, 0, 45, 0.9f},
      shin{0, 0, 0, 90, 0.5f}, neck{0, -20, 0, 90, 0.8f}, hand{0, -90, 0, 90, 0.9f}, foot{0, -45, 0, 90, 0.9f};
  Side& a = f->sides[0];
  Side& b = f->sides[1];
  const struct {
    SceneObject* object;
    const Limits& limits;
  } joints[] = {{a.upperArm, upperArm}, {a.lowerArm, lowerArm}, {b.upperArm, upperArm}, {b.lowerArm, lowerArm},
                {a.thigh, thigh},       {a.shin, shin},         {b.thigh, thigh},       {b.shin, shin},
                {f->neck, neck},        {a.hand, hand},         {b.hand, hand},         {a.foot, foot},
                {b.foot, foot}};
  for (const auto& j : joints) {
    if (!AddKinematicTag(j.object, j.limits)) return 0;
  }
  return f->torso->MakeTag(TAG_ANCHOR, 0, nullptr) && f->upperBody->MakeTag(TAG_ANCHOR, 0, nullptr);
}

// The whole figure under its torso, not inserted anywhere; null when memory ran out.
SceneObject* MakeFigure(const char* name, float size) {
  // The factor is 1/1200, so a size of 600 gives q = 0.5 and a head radius of 37.5.
  const float q = size * 0.00083333335f;
  Figure f{};
  f.torso = ThreeRingPart(name, q, {{50, -75}, {100, -20}, {75, 95}});
  f.upperBody = ThreeRingPart(GetResString(NAME_UPPER_BODY), q, {{75, 95}, {130, 355}, {10, 420}});
  f.neck = TwoRingPart(GetResString(NAME_NECK), q, {15, 455}, {15, 405}, 0);
  f.head = SpherePart(GetResString(NAME_HEAD), q, 0, 525, 75);
  MakeSide(&f.sides[0], q, 1);
  MakeSide(&f.sides[1], q, -1);
  SceneObject** all = f.All();
  // Checked before anything is linked: the parts still stand alone, so each can be deleted singly
  // without freeing a child twice.
  for (int32_t i = 0; i < Figure::kCount; ++i) {
    if (all[i]) continue;
    for (int32_t k = 0; k < Figure::kCount; ++k) {
      if (all[k]) all[k]->Delete(1);
    }
    return nullptr;
  }
  // Replaces the height of 525 that SpherePart gave the head.
  f.head->SetPosition(0, 520 * q, 0);
  f.neck->SetPosition(0, 420 * q, 0);
  // The torso's top ring and the upper body's lowest ring coincide at height 95, so the upper body
  // turns about that seam.
  f.upperBody->SetPosition(0, 95 * q, 0);
  for (Side& side : f.sides) PlaceSide(&side, q);

  f.head->InsertUnder(f.neck);
  f.neck->InsertUnder(f.upperBody);
  for (Side& side : f.sides) LinkArm(&f, &side);
  f.upperBody->InsertUnder(f.torso);
  for (Side& side : f.sides) LinkLeg(&f, &side);
  for (Side& side : f.sides) {
    side.handEnd->InsertUnder(side.hand);
    side.footEnd->InsertUnder(side.foot);
  }
  // The parts were made and placed in world coordinates.
  TransformObjectTree(f.torso, Matrix(), 0);
  if (!AddJointTags(&f)) {
    // The whole figure hangs below the torso by now, so a single Delete replaces the loop used
    // above.
    f.torso->Delete(1);
    return nullptr;
  }
  // Replacing comes last because placing and linking still use the sphere pointers, and because
  // InsertAfter needs the spheres in their final place in the tree.
  ReplaceSphere(f.head);
  for (Side& side : f.sides) {
    for (SceneObject* joint : {side.shoulder, side.elbow, side.wrist, side.hip, side.knee, side.ankle}) {
      ReplaceSphere(joint);
    }
  }
  return f.torso;
}

}  // namespace

int32_t CmdFigure(Document* document, DialogWindow* parent) {
  // Without a document no dialog opens. The name and size are read from figureDefaults after the
  // dialog has run, so its entries take effect.
  if (!document || !RunFigureDialog(document, parent)) return 0;
  return FinishCreate(document, MakeFigure(figureDefaults.name, figureDefaults.size), 0);
}

}  // namespace vorlan
