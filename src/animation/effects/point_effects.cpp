// Wind, melt, taper, twist and bend: the points of the objects below an owner
// move in a frame of the owner, on cache copies.
#include <cmath>

#include "animation/effects/effect_deformers.h"
#include "animation/effects/effect_support.h"
#include "platform/math/random.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/time.h"

namespace vorlan {

namespace {

// Makes every chosen object's cache copy and moves each of its points through
// change(q) in the frame: q = toFrame p, p = toFrame^-1 change(q). Objects that
// are not chosen are not copied, but their children are visited.
template <class Choose, class Change>
void DeformSubtree(SceneObject* owner, const Matrix& frame, Choose&& choose, Change&& change) {
  Matrix frameInverse;
  MatrixInvert(frameInverse, frame);
  VisitSubtree(owner, [&](SceneObject* object) {
    // The visitor answers true so that the walk carries on below an object that was passed over,
    // which is how a child with points is reached under a parent that has none.
    if (!choose(object)) return true;
    SceneObject* copy = MakeCacheCopy(object);
    if (!copy) return false;
    Matrix toFrame, fromFrame;
    IntoFrame(toFrame, frameInverse, object);
    MatrixInvert(fromFrame, toFrame);
    Vector* points = copy->GetPoints();
    for (int32_t i = 0; points && i < copy->GetPointCount(); ++i) {
      Vector q;
      Vector::MulMatrixTo(q, points[i], toFrame);
      // A change that answers false leaves the point bit for bit as it was copied. Sending it
      // through toFrame and fromFrame regardless would cost rounding, and bending by 0 must give
      // exactly the source's points.
      if (!change(q)) continue;
      Vector::MulMatrixTo(q, q, fromFrame);
      StoreFinite(points[i], q);
    }
    copy->Update();
    return true;
  });
}

bool AnyObject(SceneObject*) {
  return true;
}

bool HasPointTag(SceneObject* object) {
  return object->GetTag(TAG_POINT) != nullptr;
}

Matrix& OwnerFrame(Matrix& out, const SceneObject* owner) {
  return owner->GetGlobalMatrix(out);
}

// The wind's wave at (a, b) and time c, in extended precision.
long double WindWave(long double a, long double b, long double c, const WindInfo& w) {
  constexpr long double kTwoFifthsPi = 1.256637061436L;
  const long double c2 = float(c * 0.5L);
  const long double A = (a - c2) * w.fx;
  const long double B = (b - c2) * w.fy;
  const long double turb = w.turb;
  long double sum = 0.0L;
  long double m = 1.0L;
  // Seven waves are summed. Since m is turb to the power k and scales both the weight and the
  // frequency, a turb of 0.5 makes each wave half as strong and twice as long as the one before,
  // and a turb of 0 leaves just the first.
  for (int32_t k = 0; k < 7; ++k) {
    const long double i = 2 * k;
    // With the flag set the sum is multiplied by a, so points at a = 0 stay put and the swing
    // grows with the distance from there, like a flag on its pole.
    if (w.flag) {
      sum += a * m * (std::cos(i * m + kTwoFifthsPi * m * A) + 0.5L * turb * std::cos(0.3L * i * m + kTwoFifthsPi * m * B + 0.5L));
    } else {
      sum += m * (std::cos(i * m + kTwoFifthsPi * m * A) + turb * std::cos(0.3L * i * m + kTwoFifthsPi * m * B + 0.5L));
    }
    m *= turb;
  }
  return w.amp * sum;
}

}  // namespace

int32_t ApplyWind(Document*, SceneObject* owner, Time elapsed, const WindInfo* info) {
  if (!owner || !info) return 1;
  const long double c = (long double)elapsed.Get() * info->freq;
  Matrix frame;
  DeformSubtree(owner, OwnerFrame(frame, owner), AnyObject, [&](Vector& q) {
    // Wave coordinates are hundredths of the owner's units, so x = 30 enters as a = 0.3. Just z
    // moves; x and y are left alone.
    q.z = float(q.z + WindWave(q.x * 0.01L, q.y * 0.01L, c, *info));
    return true;
  });
  return 1;
}

int32_t ApplyMelt(Document*, SceneObject* owner, float t, const MeltInfo* info) {
  if (!owner || !info || t == 0.0f) return 1;
  Random random;
  // The generator is local and seeded from the info on each call, so the same info gives the same
  // scatter at every t and the melting points do not jitter. That also relies on the points being
  // visited in the same order, as each takes two draws.
  random.Init(TruncatedSeed(info->random * 1000.0f));
  Matrix box;
  owner->GetBoxMatrix(1, box);
  const float R = Vector::Length(box.v1);
  const float T = t * t;
  Matrix frame;
  DeformSubtree(owner, OwnerFrame(frame, owner), AnyObject, [&](Vector& q) {
    const float dy = q.y - info->radius;
    float g = dy;
    if (dy > 0.0f) {
      const float h = std::sqrt(q.x * q.x + q.z * q.z);
      // Points far from the owner's y axis sink faster. With R = 100, h = 50, T = 0.25 and
      // thickness = 50, x is -(1 + 1) * 200 * 0.25 / 50 = -2, so a point 90 above the radius ends
      // about 12.2 above it.
      const float x = R != 0.0f ? -(1.0f + 2.0f * h / R) * 200.0f * T / info->thickness
                                : -200.0f * T / info->thickness;
      g = dy * std::exp(x);
    }
    // What sinks also widens, by up to 0.5 more as g / dy falls from 1 towards 0. Points below the
    // radius have g equal to dy and get 1 + 2T; dy = 0 is set apart because it would divide 0 by
    // 0.
    const float spread = dy != 0.0f ? 1.0f + 2.0f * T + 0.5f * (1.0f - g / dy) : 1.0f + 2.0f * T;
    const float r1 = random.Get01();
    const float r2 = random.Get01();
    const float z = (1.0f + r1 * T * info->random) * spread * q.z;
    const float x = (1.0f + r2 * T * info->random) * spread * q.x;
    q = Vector(x, info->radius + g, z);
    return true;
  });
  return 1;
}

int32_t ApplyTaper(Document*, SceneObject* owner, float strength, float curvature) {
  Matrix box;
  if (!owner || !owner->GetBoxMatrix(1, box)) return 0;
  DeformSubtree(owner, box, HasPointTag, [&](Vector& q) {
    // In the box's frame z runs from -1 at the bottom to 1 at the top, so d runs from 0 to 1. At z
    // = 0 with strength 0.5, curvature 0 gives f = 0.75 and curvature 1 gives f = 0.875.
    const float d = 1.0f - (1.0f - q.z) * 0.5f;
    const float f = 1.0f - strength * (d * d * curvature + d * (1.0f - curvature));
    q.x *= f;
    q.y *= f;
    return true;
  });
  return 1;
}

int32_t ApplyTwist(Document*, SceneObject* owner, float twist) {
  Matrix box;
  if (!owner || !owner->GetBoxMatrix(1, box)) return 0;
  const float L = Vector::Length(box.v3);
  Matrix frame;
  DeformSubtree(owner, OwnerFrame(frame, owner), HasPointTag, [&](Vector& q) {
    // Half the twist falls on each half height: the point at z = -L turns by -twist / 2 and the
    // one at z = L by twist / 2, so bottom and top differ by the whole twist.
    const float a = 0.5f * twist * (q.z / L);
    const float c = std::cos(a), s = std::sin(a);
    q = Vector(q.x * c - q.y * s, q.x * s + q.y * c, q.z);
    return true;
  });
  return 1;
}

int32_t ApplyBend(Document*, SceneObject* owner, float bend) {
  Matrix frame;
  if (!owner || !owner->GetBoxMatrix(0, frame)) return 0;
  // Lengths count in half heights of the box along its z axis, from the origin.
  const float height = Vector::Length(frame.v3);
  // The x and y axes take the length of the z axis, so that the frame has one scale and the arc
  // stays circular for a box that is not a cube.
  Vector::Normalized(frame.v1, frame.v1).Scale(height);
  Vector::Normalized(frame.v2, frame.v2).Scale(height);
  Matrix global;
  frame.offset = owner->GetGlobalMatrix(global).offset;
  const float R = bend != 0.0f ? 1.0f / bend : 0.0f;
  DeformSubtree(owner, frame, HasPointTag, [&](Vector& q) {
    if (bend == 0.0f || q.z < 0.0f) return false;
    const float y = q.y - R;
    if (q.z <= 2.0f) {
      // Points turn about the line y = R, z = 0. With bend = 0.5, R is 2 and the point (0, 0, 1)
      // turns by 0.5 to about (0, 0.245, 0.959).
      const float a = bend * q.z;
      q = Vector(q.x, std::cos(a) * y + R, -std::sin(a) * y);
    } else {
      // Past two half heights the turn stops growing and the rest runs straight along the arc's
      // end tangent. At z = 2 the excess e would be 0, so both branches meet without a step.
      const float a = 2.0f * bend;
      const float e = q.z - 2.0f;
      q = Vector(q.x, std::cos(a) * y + R + std::sin(a) * e, std::cos(a) * e - std::sin(a) * y);
    }
    return true;
  });
  return 1;
}

}  // namespace vorlan
