/*
 * Lets points read from a file be written again as the same numbers. Remember records what each
 * point is written as and the largest coordinate per axis; AlignCentres rounds positions by those
 * largest values, and Settle compares the points with the record once the frames stand. The record
 * is kept by object and point index, so neither the objects nor their point order may change
 * between Remember and Settle.
 */
#include "filters/kit/written_points.h"

#include <algorithm>
#include <cstdlib>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/math/matrix.h"
#include "scene/scene_object.h"

namespace vorlan {

// At most one of the loops runs, and 0 units returns the value as it is.
float StepUnits(float value, int32_t units) {
  for (; units > 0; --units) value = std::nextafter(value, HUGE_VALF);
  for (; units < 0; ++units) value = std::nextafter(value, -HUGE_VALF);
  return value;
}

std::vector<Vector> UnitStepsWithin(int32_t reach) {
  std::vector<Vector> steps;
  for (int32_t x = -reach; x <= reach; ++x)
    for (int32_t y = -reach; y <= reach; ++y)
      for (int32_t z = -reach; z <= reach; ++z) steps.emplace_back(float(x), float(y), float(z));
  // Stable, so steps of equal sum keep the loop order and SettleObject picks the same one on every
  // run.
  std::stable_sort(steps.begin(), steps.end(), [](const Vector& a, const Vector& b) {
    return std::fabs(a.x) + std::fabs(a.y) + std::fabs(a.z) < std::fabs(b.x) + std::fabs(b.y) + std::fabs(b.z);
  });
  return steps;
}

void ShortestRealText(float value, char* out) {
  if (!std::isfinite(value) || value == 0.0f) {
    std::strcpy(out, "0");
    return;
  }
  // to_chars writes no terminator, so one byte is held back for it; 1e-45 takes 47 characters.
  const auto result = std::to_chars(out, out + kShortestRealText - 1, value, std::chars_format::fixed);
  *result.ptr = 0;
}

namespace {

// Exact, as a difference of one unit in the last place could already print other digits.
bool Same(const Vector& a, const Vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

Vector WrittenPoints::Written(const Matrix& global, const Vector& point) const {
  const Vector world = MatrixPointOf(global, point);
  return Vector(world.x / factor_, world.y / factor_, world.z / factor_);
}

void WrittenPoints::Remember(SceneObject* root) {
  // With a factor of 0 nothing is recorded, which makes the later calls leave the tree as it is.
  if (!root || !(factor_ != 0.0f)) return;
  const Vector* points = root->GetPoints();
  if (points && root->GetPointCount() > 0) {
    std::vector<Vector>& written = written_[root];
    written.reserve(size_t(root->GetPointCount()));
    const Matrix identity;
    for (int32_t i = 0; i < root->GetPointCount(); ++i) {
      written.push_back(Written(identity, points[i]));
      largest_ = Vector(std::max(largest_.x, std::fabs(points[i].x)), std::max(largest_.y, std::fabs(points[i].y)),
                        std::max(largest_.z, std::fabs(points[i].z)));
    }
  }
  for (SceneObject* child = root->GetDown(); child; child = child->GetNext()) Remember(child);
}

void WrittenPoints::AlignCentres(SceneObject* root) const {
  if (!root) return;
  auto aligned = [](float value, float largest) {
    if (!(largest > 0.0f) || !std::isfinite(largest)) return value;
    // For a largest value of 1048576 the next float is 0.125 higher, so the step is 0.5 and 3.3
    // becomes 3.5.
    const double step = 4.0 * (double(std::nextafter(largest, HUGE_VALF)) - largest);
    return float(std::nearbyint(double(value) / step) * step);
  };
  const Vector at = root->GetPosition();
  root->SetPosition(aligned(at.x, largest_.x), aligned(at.y, largest_.y), aligned(at.z, largest_.z));
  for (SceneObject* child = root->GetDown(); child; child = child->GetNext()) AlignCentres(child);
}

void WrittenPoints::Settle(SceneObject* root) const {
  if (!root) return;
  SettleObject(root);
  for (SceneObject* child = root->GetDown(); child; child = child->GetNext()) Settle(child);
}

void WrittenPoints::SettleObject(SceneObject* object) const {
  const auto found = written_.find(object);
  Vector* points = object->GetPoints();
  if (found == written_.end() || !points || size_t(object->GetPointCount()) != found->second.size()) return;
  static const std::vector<Vector> kSteps = UnitStepsWithin(2);
  Matrix global;
  object->GetGlobalMatrix(global);
  for (size_t i = 0; i < found->second.size(); ++i) {
    const Vector& want = found->second[i];
    if (Same(Written(global, points[i]), want)) continue;
    const Vector start = points[i];
    // Starts at 1, as step 0 is no move and has just failed; the first hit is the smallest move in
    // sum.
    for (size_t k = 1; k < kSteps.size(); ++k) {
      const Vector& s = kSteps[k];
      const Vector candidate(StepUnits(start.x, int32_t(s.x)), StepUnits(start.y, int32_t(s.y)),
                             StepUnits(start.z, int32_t(s.z)));
      if (Same(Written(global, candidate), want)) {
        points[i] = candidate;
        break;
      }
    }
  }
}

}  // namespace vorlan
