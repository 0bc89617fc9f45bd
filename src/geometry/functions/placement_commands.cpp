/*
 * Places the children of the active object along a spline, against their common box or at random,
 * or makes a group of stepped copies of the object. Each command takes the active object, runs its
 * dialog and then applies the run-wide record that the dialog edited. The first three change only
 * the direct children, whose subtrees follow them. An answer of 0 or null tells the caller that
 * nothing was placed.
 */
#include "geometry/functions/placement_commands.h"

#include "geometry/functions/modelling_settings.h"
#include "geometry/functions/object_walk.h"
#include "geometry/functions/placement_dialogs.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_data.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_length.h"
#include "geometry/spline/spline_tags.h"
#include "platform/math/box.h"
#include "platform/math/matrix.h"
#include "platform/math/random.h"
#include "platform/math/rotation.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/res_string.h"
#include "scene/documents/document.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

constexpr int32_t kObjectGroupString = 6293;

enum CentreMode : int32_t { CENTRE_KEEP, CENTRE_POSITIVE, CENTRE_MIDDLE, CENTRE_NEGATIVE };

int32_t ChildCount(SceneObject* object) {
  int32_t n = 0;
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) ++n;
  return n;
}

// The child's rotation along the tangent f (in the active object's frame) with
// the chosen axis tangential.
Vector TangentRotation(const Vector& f, int32_t axis) {
  // Both helpers stand at right angles to the tangent, and a also to Z. For f = (1, 0, 0), a is
  // (0, 1, 0) and b is (0, 0, 1), so with X tangential the matrix is the identity and the child is
  // not turned.
  Vector a, b;
  VectorCross(a, f, Vector(0, 0, -1));
  VectorCross(b, f, a);
  Matrix m;
  if (axis == 1) {
    m = Matrix(Vector(), a, f, b);
  } else if (axis == 2) {
    m = Matrix(Vector(), b, a, f);
  } else {
    m = Matrix(Vector(), f, a, b);
  }
  Vector hpb;
  return MatrixToHpb(hpb, m);
}

void ArrangeAlong(SceneObject* active, SceneObject* spline, int32_t count) {
  Matrix activeGlobal, splineGlobal, inverse, t;
  active->GetGlobalMatrix(activeGlobal);
  spline->GetGlobalMatrix(splineGlobal);
  // Leads from the spline's frame through the world into the active object's frame, in which the
  // positions of its children are given.
  MatrixMul(t, MatrixInvert(inverse, activeGlobal), splineGlobal);
  int32_t i = 0;
  for (SceneObject* child = active->GetDown(); child; child = child->GetNext(), ++i) {
    // Equal shares of the length, ends included: five children stand at 0, 0.25, 0.5, 0.75 and 1.
    // The count must be at least 2, or this divides by zero. The conversion from length to spline
    // parameter needs the table that CmdArrange sets up.
    const float u = SplineNaturalToUniform(spline, float(i) / float(count - 1));
    Vector hpb;
    // With parallel set, hpb keeps its initial value, which then replaces whatever rotation the
    // child had.
    if (!arrangeSettings.parallel) {
      Vector f;
      // A tangent is a direction, so the offset of the matrix must not enter, unlike for the
      // position below.
      Vector::MulMatrixDirection(f, GetSplineTangent(spline, u), t);
      hpb = TangentRotation(f, arrangeSettings.tangentialAxis);
    }
    Vector p;
    MatrixMulVector(p, t, GetSplinePos(spline, u));
    child->SetPosition(p.x, p.y, p.z);
    child->SetRotation(hpb.x, hpb.y, hpb.z);
  }
}

// The box of a subtree, each object's points (or, without points, its
// position) in its own local matrix only.
void SubtreeBox(SceneObject* root, Vector& min, Vector& max) {
  WalkObjects(root, [&min, &max](SceneObject* object) {
    const Vector* points = object->GetPoints();
    // An object without a point array counts as empty, and its position alone then extends the
    // box.
    const int32_t count = points ? object->GetPointCount() : 0;
    if (count <= 0) {
      const Vector& p = object->GetPosition();
      BoxExtend(min, max, p.x, p.y, p.z);
      return 1;
    }
    Matrix local;
    object->GetLocalMatrix(local);
    for (int32_t i = 0; i < count; ++i) {
      Vector p;
      MatrixMulVector(p, local, points[i]);
      BoxExtend(min, max, p.x, p.y, p.z);
    }
    return 1;
  });
}

// The shift on one axis that brings the child's box to the chosen side of the common one. With a
// common box from -100 to 100 and a child from 10 to 30, positive gives 100 - 30 = 70, middle 0 -
// 20 = -20 and negative -100 - 10 = -110.
float CentreOffset(int32_t mode, float c, float h, float childC, float childH) {
  switch (mode) {
    case CENTRE_POSITIVE: return (c + h) - (childC + childH);
    case CENTRE_MIDDLE: return c - childC;
    case CENTRE_NEGATIVE: return (c - h) - (childC - childH);
    default: return 0.0f;
  }
}

// The factor of a scale range s for the draw r: r above the middle grows up to
// s, below it shrinks down to 1 / s.
float RandomScale(float r, float s) {
  // For s = 3, a draw of 1 gives 3, 0.75 gives 2, 0.5 gives 1, 0.25 gives 1/2 and 0 gives 1/3, so
  // growing and shrinking are equally likely.
  if (r >= 0.5f) return 1.0f + 2.0f * (r - 0.5f) * (s - 1.0f);
  return 1.0f / (1.0f + 2.0f * (0.5f - r) * (s - 1.0f));
}

float Centred(float r, float range) {
  return (2.0f * r - 1.0f) * range;
}

}  // namespace

int32_t CmdArrange(Document* document, DialogWindow* parent) {
  SceneObject* active = document ? document->GetActiveObject() : nullptr;
  if (!active || !RunArrangeDialog(document, parent)) return 0;
  SceneObject* spline = document->FindObject(arrangeSettings.path);
  // The order matters: the length table is set up only once the object is known to be a spline,
  // and the early return leaves no table behind.
  if (!spline || spline->GetType() != OBJECT_SPLINE || !InitSplineLength(spline)) return 0;
  const int32_t count = ChildCount(active);
  // A single child has no spacing, and ArrangeAlong would divide by count - 1 = 0.
  if (count >= 2) {
    SetMouseCursor(MOUSE_BUSY);
    ArrangeAlong(active, spline, count);
  }
  // The table was made for this command only.
  spline->KillTag(TAG_SPLINE_LENGTH, 0);
  SetMouseCursor(MOUSE_ARROW);
  return count >= 2 ? 1 : 0;
}

int32_t CmdCentre(Document* document, DialogWindow* parent) {
  SceneObject* active = document ? document->GetActiveObject() : nullptr;
  if (!active || !RunCentreDialog(document, parent)) return 0;
  Vector min, max;
  BoxInit(min, max);
  // The common box is complete before the first child moves. Measured during the second loop, it
  // would shift with each child, and later ones would be aligned to a different box.
  for (SceneObject* child = active->GetDown(); child; child = child->GetNext()) SubtreeBox(child, min, max);
  Vector c, h;
  BoxToCenterSize(min, max, c, h);
  for (SceneObject* child = active->GetDown(); child; child = child->GetNext()) {
    Vector childMin, childMax, cc, ch;
    BoxInit(childMin, childMax);
    SubtreeBox(child, childMin, childMax);
    BoxToCenterSize(childMin, childMax, cc, ch);
    const Vector& p = child->GetPosition();
    child->SetPosition(p.x + CentreOffset(centreSettings.xMode, c.x, h.x, cc.x, ch.x),
                       p.y + CentreOffset(centreSettings.yMode, c.y, h.y, cc.y, ch.y),
                       p.z + CentreOffset(centreSettings.zMode, c.z, h.z, cc.z, ch.z));
  }
  return 1;
}

int32_t CmdRandomise(Document* document, DialogWindow* parent) {
  SceneObject* active = document ? document->GetActiveObject() : nullptr;
  if (!active || !RunRandomiseDialog(document, parent)) return 0;
  // Without children nothing moves: no undo step for it.
  if (!active->GetDown()) return 0;
  SetMouseCursor(MOUSE_BUSY);
  const RandomiseSettings& s = randomiseSettings;
  for (SceneObject* child = active->GetDown(); child; child = child->GetNext()) {
    // Draws 0 to 2 move the child, 3 scales it and 4 to 6 turn it. All seven are drawn even when a
    // range has no effect, so each child uses up the same share of the random sequence.
    float r[7];
    for (float& value : r) value = GetRandom01();
    const Vector p = child->GetPosition(), a = child->GetRotation(), k = child->GetScale();
    child->SetPosition(p.x + Centred(r[0], s.move.x), p.y + Centred(r[1], s.move.y), p.z + Centred(r[2], s.move.z));
    child->SetRotation(a.x + Centred(r[4], s.rotation.x), a.y + Centred(r[5], s.rotation.y),
                       a.z + Centred(r[6], s.rotation.z));
    // One draw serves all three axes, so equal ranges keep the child's proportions.
    child->SetScale(k.x * RandomScale(r[3], s.scale.x), k.y * RandomScale(r[3], s.scale.y),
                    k.z * RandomScale(r[3], s.scale.z));
  }
  SetMouseCursor(MOUSE_ARROW);
  return 1;
}

SceneObject* CmdDuplicate(Document* document, DialogWindow* parent) {
  SceneObject* original = document ? document->GetActiveObject() : nullptr;
  if (!original || !RunDuplicateDialog(document, parent)) return nullptr;
  SetMouseCursor(MOUSE_BUSY);
  const DuplicateSettings& s = duplicateSettings;
  const float n = float(s.copies);
  // The record holds the total for the last copy, not the step. With the default of 8 copies and a
  // Y move of 500, a step is 62.5, and copy 8 stands 500 away.
  const Vector moveStep(s.move.x / n, s.move.y / n, s.move.z / n);
  // The scale grows by adding, not by multiplying: 4 copies up to 3 take steps of 0.5, so an
  // original of scale 1 gives 1.5, 2, 2.5 and 3.
  const Vector scaleStep((s.scale.x - 1) / n, (s.scale.y - 1) / n, (s.scale.z - 1) / n);
  const Vector turnStep(s.rotation.x / n, s.rotation.y / n, s.rotation.z / n);
  Matrix parentGlobal;
  if (original->GetUp()) original->GetUp()->GetGlobalMatrix(parentGlobal);
  SceneObject* group = CreatePolygonObject(GetResString(kObjectGroupString), 0, 0, 0, 0);
  SceneObject* last = nullptr;
  // The test of group also covers its failed creation; the loop is then skipped and the command
  // answers null.
  for (int32_t j = 1; group && j <= s.copies; ++j) {
    SceneObject* copy = original->Clone(1, nullptr, 0);
    if (!copy) {
      // The earlier copies already hang below the group and go with it, so a failure leaves no
      // partial row.
      group->Delete(1);
      group = nullptr;
      break;
    }
    // The copies of the active object are not active: else the undo step would
    // take the first copy for the object to make active again.
    if (copy->GetFlags() & NODE_ACTIVE_OBJECT) copy->ClearFlag(NODE_ACTIVE_OBJECT);
    const float f = float(j);
    const Vector& p = original->GetPosition();
    const Vector& k = original->GetScale();
    const Vector& a = original->GetRotation();
    copy->SetPosition(p.x + f * moveStep.x, p.y + f * moveStep.y, p.z + f * moveStep.z);
    copy->SetScale(k.x + f * scaleStep.x, k.y + f * scaleStep.y, k.z + f * scaleStep.z);
    copy->SetRotation(a.x + f * turnStep.x, a.y + f * turnStep.y, a.z + f * turnStep.z);
    // Inserting behind the last copy keeps the children in the order of their steps.
    document->InsertObject(copy, group, last, 1);
    last = copy;
    // Where the copy would stand beside the original in the world.
    Matrix local, global;
    // The local matrix is read only after position, scale and rotation are set, since it is made
    // from them.
    copy->SetMg(MatrixMul(global, parentGlobal, copy->GetLocalMatrix(local)));
  }
  // The group enters the document only when it is complete; if that fails, the caller gets null,
  // as for any other failure.
  if (group && !InsertCreatedObject(document, group, 0)) group = nullptr;
  SetMouseCursor(MOUSE_ARROW);
  return group;
}

}  // namespace vorlan
