/*
 * Flattens a document's object tree into plain records, runs a modelling command on it, flattens
 * it again and judges the command by comparing the two lists. A Source fills the document,
 * Harness::Prepare arranges the loaded objects for the commands, and Harness::Check runs an entry
 * of Commands() and hands its check a Run with both states. Checks do not stop at the first
 * problem: they add texts to a shared list, which CheckEveryCommand reports at the end. The
 * commands share one document, so undo has to restore it after each of them before the next may
 * start.
 */
#pragma once
// Meshes read from files through every modelling command, for the filter and
// VRML tests: after each command no index is out of range, every polygon side
// has one edge record and every edge record is a side, the counts are what the
// command promises, closed meshes stay closed where the command keeps the
// topology, an answer of success changed something, and undo gives the tree
// back as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "animation/animation_types.h"
#include "filters/kit/kit_test_support.h"
#include "geometry/functions/axis_system.h"
#include "geometry/functions/functions_test_support.h"
#include "geometry/functions/modelling_commands.h"
#include "geometry/functions/placement_commands.h"
#include "geometry/functions/structure_commands.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/spline/spline_test_support.h"
#include "objects/object_types.h"
#include "objects/tracks/camera_light_tracks.h"
#include "platform/math/random.h"
#include "platform/os/text.h"
#include "scene/settings/preferences_record.h"
#include "scene/tags/tag.h"
#include "scene/undo/undo_buffer.h"
#include "temp_folder.h"

namespace vorlan::testing::imported_meshes {

namespace fs = std::filesystem;

// AddFiles adds nothing for a folder that does not exist, so a machine without these samples runs
// fewer tests instead of failing.
inline const char* const kSamples = "/usr/share/assimp/models";

// What undo must give back and the checks compare: one record per object, depth first.
struct ObjectState {
  // Not owned, and used for identity alone: Harness::Check finds the group by it. No comparison
  // reads it, so an undo that puts back another object with equal contents passes.
  SceneObject* object = nullptr;
  std::string name;
  int32_t type = 0;
  int32_t depth = 0;
  Matrix local;
  // Follows from the local matrices up the tree, so SameObject and Difference leave it out;
  // WorldPoint needs it.
  Matrix global;
  std::vector<Vector> points;
  std::vector<Edge> edges;
  std::vector<Triangle> triangles;
  std::vector<Quadrangle> quadrangles;
  // The types in list order. What a tag holds is not captured, so a change inside a tag goes
  // unnoticed here.
  std::vector<int32_t> tags;

  int64_t Polygons() const { return int64_t(triangles.size() + quadrangles.size()); }
};
using TreeState = std::vector<ObjectState>;

// Compares bits, not values: 0 and -0 differ, while a NaN equals itself when its bits are the
// same. That is the strictness undo is held to. The test for empty keeps memcmp from getting the
// null pointer an empty vector may return.
template <typename T>
inline bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}
inline bool SameMatrix(const Matrix& a, const Matrix& b) { return std::memcmp(&a, &b, sizeof(Matrix)) == 0; }
// The order of the elements and of the corners within each counts too, so the same polygons stored
// in another order are a difference.
inline bool SameElements(const ObjectState& a, const ObjectState& b) {
  return SameBytes(a.edges, b.edges) && SameBytes(a.triangles, b.triangles) && SameBytes(a.quadrangles, b.quadrangles);
}
inline bool SameObject(const ObjectState& a, const ObjectState& b) {
  return a.name == b.name && a.type == b.type && a.depth == b.depth && SameMatrix(a.local, b.local) &&
         SameBytes(a.points, b.points) && SameElements(a, b) && a.tags == b.tags;
}

// What first differs between two trees, or "".
inline std::string Difference(const TreeState& a, const TreeState& b) {
  // The common front of the lists is compared before their lengths. When the first of several
  // objects has gone, the text therefore names the object now standing in its place rather than
  // the two counts.
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    const ObjectState &x = a[i], &y = b[i];
    if (x.name != y.name || x.type != y.type || x.depth != y.depth) return "object " + x.name + " became " + y.name;
    if (!SameMatrix(x.local, y.local)) return x.name + ": matrix";
    if (!SameBytes(x.points, y.points)) return x.name + ": points";
    if (!SameElements(x, y)) return x.name + ": polygons or edges";
    if (x.tags != y.tags) {
      std::string text = x.name + ": tags";
      for (int32_t t : x.tags) text += " " + std::to_string(t);
      text += " became";
      for (int32_t t : y.tags) text += " " + std::to_string(t);
      return text;
    }
  }
  return a.size() == b.size() ? "" : std::to_string(a.size()) + " objects became " + std::to_string(b.size());
}

// Walks the siblings in a loop and goes down by recursion. Each object is stored before its
// children, and this order with the depths is what Subtree and SameShape rest on.
inline void CaptureTree(SceneObject* object, int32_t depth, TreeState& out) {
  for (; object; object = object->GetNext()) {
    ObjectState s;
    s.object = object;
    s.name = object->GetName();
    s.type = object->GetType();
    s.depth = depth;
    object->GetLocalMatrix(s.local);
    object->GetGlobalMatrix(s.global);
    // An object without an array of some kind leaves that vector empty, so types that hold no mesh
    // need no special case.
    if (object->GetPoints()) s.points.assign(object->GetPoints(), object->GetPoints() + object->GetPointCount());
    if (object->GetEdges()) s.edges.assign(object->GetEdges(), object->GetEdges() + object->GetEdgeCount());
    if (object->GetTriangles()) {
      s.triangles.assign(object->GetTriangles(), object->GetTriangles() + object->GetTriangleCount());
    }
    if (object->GetQuadrangles()) {
      s.quadrangles.assign(object->GetQuadrangles(), object->GetQuadrangles() + object->GetQuadrangleCount());
    }
    for (Tag* tag = object->GetFirstTag(); tag; tag = static_cast<Tag*>(tag->GetNext())) s.tags.push_back(tag->GetType());
    out.push_back(std::move(s));
    // Has to come after the push, or the children would stand before their parent in the list.
    CaptureTree(object->GetDown(), depth + 1, out);
  }
}

inline TreeState Capture(Document& document) {
  TreeState state;
  CaptureTree(document.GetFirstObject(), 0, state);
  return state;
}

// The states of the object and its subtree, which follows it in depth-first order.
inline std::vector<const ObjectState*> Subtree(const TreeState& tree, size_t at) {
  // The index must lie inside the tree. The pointers go into the tree's own storage, so they stay
  // good only while it is unchanged, and subtracting tree.data() turns one back into an index.
  std::vector<const ObjectState*> out{&tree[at]};
  // Stops at the first object that is not deeper than the starting one. With depths 0 1 2 1 0,
  // starting at index 0 gives the first four objects and starting at index 1 gives two.
  for (size_t i = at + 1; i < tree.size() && tree[i].depth > tree[at].depth; ++i) out.push_back(&tree[i]);
  return out;
}

using SideKey = std::pair<int32_t, int32_t>;
// Makes a side independent of its direction: 7-3 and 3-7 both become 3-7.
inline SideKey Key(int32_t a, int32_t b) { return {std::min(a, b), std::max(a, b)}; }

// Hands over each side in the polygon's running order, which ExpectAlignedNormals reads as its
// orientation. A repeated corner gives a side from a point to itself, and the caller decides what
// to do with it.
template <typename F>
inline void ForEachSide(const ObjectState& s, F side) {
  for (const Triangle& t : s.triangles) side(t.a, t.b), side(t.b, t.c), side(t.c, t.a);
  for (const Quadrangle& q : s.quadrangles) side(q.a, q.b), side(q.b, q.c), side(q.c, q.d), side(q.d, q.a);
}

// How many polygon sides run along each pair of points.
inline std::map<SideKey, int32_t> SideUses(const ObjectState& s) {
  std::map<SideKey, int32_t> uses;
  ForEachSide(s, [&](int32_t a, int32_t b) { ++uses[Key(a, b)]; });
  return uses;
}

// Closed by the indices: every side of the mesh meets exactly one other
// (sides from a point to itself left out).
inline bool IsClosed(const ObjectState& s) {
  // Without this an object with no polygons would pass the loop below and count as closed.
  if (s.Polygons() == 0) return false;
  for (const auto& [side, count] : SideUses(s)) {
    // A cube of six quadrangles has 24 sides on 12 pairs of points, two on each, and is closed.
    // The same cube with separate points for every face has 24 pairs used once and is open, though
    // its faces touch in space.
    if (side.first != side.second && count != 2) return false;
  }
  return true;
}

// The structural faults of one object: indices out of range, points not
// finite, sides without an edge record, edge records that are no side, doubled
// edge records.
inline std::vector<std::string> StructureFaults(const ObjectState& s) {
  std::vector<std::string> faults;
  const int32_t n = int32_t(s.points.size());
  auto note = [&](const std::string& text) {
    // Keeps the first three faults of an object and drops later ones, so the order of the checks
    // below decides which are told.
    if (faults.size() < 3) faults.push_back(s.name + ": " + text);
  };
  for (size_t i = 0; i < s.points.size(); ++i) {
    const Vector& p = s.points[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) note("point " + std::to_string(i) + " not finite");
  }
  auto bad = [&](int32_t i) { return i < 0 || i >= n; };
  bool outOfRange = false;
  for (const Edge& e : s.edges) outOfRange |= bad(e.a) || bad(e.b);
  // The lambda gets both ends of every side, so all corners of all polygons are tested.
  ForEachSide(s, [&](int32_t a, int32_t b) { outOfRange |= bad(a) || bad(b); });
  if (outOfRange) {
    note("an index out of range");
    // Leaves before sides and edges are matched, so a bad index is told as itself and not also as
    // the missing or surplus edges that would follow from it.
    return faults;
  }
  std::map<SideKey, int32_t> records;
  for (const Edge& e : s.edges) ++records[Key(e.a, e.b)];
  // Sides from a point to itself are kept here, unlike in IsClosed, so such a side needs an edge
  // record as well.
  const std::map<SideKey, int32_t> sides = SideUses(s);
  int32_t missing = 0, orphans = 0, doubled = 0;
  SideKey firstMissing{}, firstOrphan{};
  for (const auto& [side, count] : sides) {
    // The increment counts every missing side, and its old value of 0 picks out the first one as
    // the example for the text.
    if (!records.count(side) && missing++ == 0) firstMissing = side;
  }
  for (const auto& [edge, count] : records) {
    if (!sides.count(edge) && orphans++ == 0) firstOrphan = edge;
    // Counts pairs of points, not surplus records: three records of one pair add 1. Records that
    // run in opposite directions fall on the same pair.
    doubled += count > 1;
  }
  if (missing) {
    note(std::to_string(missing) + " sides without an edge (first " + std::to_string(firstMissing.first) + "-" +
         std::to_string(firstMissing.second) + ")");
  }
  if (orphans) {
    note(std::to_string(orphans) + " edges that are no side (first " + std::to_string(firstOrphan.first) + "-" +
         std::to_string(firstOrphan.second) + ")");
  }
  if (doubled) note(std::to_string(doubled) + " edges recorded twice");
  return faults;
}

// A fault without its object, counts and first example, to tell a new fault
// from one the tree had before.
inline std::string FaultKind(const std::string& fault) {
  // For example "Box: 3 sides without an edge (first 0-1)" loses the bracket, then everything up
  // to the last ": ", then its digits, and leaves " sides without an edge". The same fault with
  // another count or on another object gives the same kind.
  std::string kind;
  const std::string what = fault.substr(0, fault.find(" ("));
  for (char c : what.substr(what.rfind(": ") == std::string::npos ? 0 : what.rfind(": ") + 2)) {
    if (!std::isdigit(static_cast<unsigned char>(c))) kind += c;
  }
  return kind;
}

// One set for the whole tree: a kind found on one object counts as known for all the others.
inline std::set<std::string> FaultKinds(const TreeState& tree) {
  std::set<std::string> kinds;
  for (const ObjectState& s : tree) {
    for (const std::string& fault : StructureFaults(s)) kinds.insert(FaultKind(fault));
  }
  return kinds;
}

// Polygons on the same points as an earlier one (the readers clean them away).
inline int32_t DoubledPolygons(const ObjectState& s) {
  std::set<std::vector<int32_t>> seen;
  int32_t doubled = 0;
  auto add = [&](std::vector<int32_t> corners) {
    // Sorting drops the starting corner and the direction, so 1 5 8 and 8 5 1 are the same
    // polygon. A triangle has three entries and a quadrangle four, so the two never match each
    // other.
    std::sort(corners.begin(), corners.end());
    doubled += !seen.insert(corners).second;
  };
  for (const Triangle& t : s.triangles) add({t.a, t.b, t.c});
  for (const Quadrangle& q : s.quadrangles) add({q.a, q.b, q.c, q.d});
  return doubled;
}

inline bool IsPolygonObject(const ObjectState& s) { return s.type == OBJECT_POLYGON; }

// The index must be below the point count. The captured matrix is used, so the place is the one at
// the time of capture even if the object has moved since.
inline Vector WorldPoint(const ObjectState& s, size_t i) {
  Vector out;
  return Vector::MulMatrixTo(out, s.points[i], s.global);
}

inline float Extent(const TreeState& tree) {
  // Starting at 1 gives small models a lower limit for the tolerance made from this. The result is
  // the largest world coordinate, not the size of the model, because float precision falls with
  // the distance from the origin. A NaN coordinate is never taken as the largest.
  float extent = 1.0f;
  for (const ObjectState& s : tree) {
    for (size_t i = 0; i < s.points.size(); ++i) {
      const Vector w = WorldPoint(s, i);
      extent = std::max({extent, std::abs(w.x), std::abs(w.y), std::abs(w.z)});
    }
  }
  return extent;
}

// One source of meshes: fills the document, or says why it cannot.
struct Source {
  // Serves as the googletest parameter name and, in TextSource, as the file name, so it must be
  // unique and hold only letters, digits and underscores.
  std::string label;
  std::function<std::string(Document*)> load;  // "" when loaded
  // When set, CheckEveryCommand also tests the meshes for faults and doubled polygons before the
  // first command runs.
  bool read = true;  // through a reader, which leaves the meshes clean
};
// googletest finds this overload by the argument's type and prints the label where it would
// otherwise dump the bytes of the struct.
inline void PrintTo(const Source& source, std::ostream* out) { *out << source.label; }

// Where the command's promises are broken, one text each.
using Problems = std::vector<std::string>;

struct Run {
  // Both states and the problem list are references, so a Run must not outlive the call of
  // Harness::Check that made it.
  const TreeState& before;
  const TreeState& after;
  // It also holds for the state after as long as SameShape is true; a check that uses it there has
  // to make sure of that first.
  size_t active;  // index of the active object in before
  int32_t result;
  Problems& problems;
  float extent;

  void Note(const std::string& text) const {
    // The same text is kept once, so a fault found by a command's own check and again by the
    // general ones is listed a single time. The method can be const because the list belongs to
    // the caller.
    if (std::count(problems.begin(), problems.end(), text) == 0) problems.push_back(text);
  }
  bool SameShape() const {
    // Depths in depth-first order fix the tree completely, so equal depths and types mean that
    // index i is the same place in both states. The other checks index after with positions from
    // before and have to ask this first. Names are not compared.
    if (before.size() != after.size()) return false;
    for (size_t i = 0; i < before.size(); ++i) {
      if (before[i].depth != after[i].depth || before[i].type != after[i].type) return false;
    }
    return true;
  }
  // The command keeps every object, element and point; only matrices may change.
  void ExpectOnlyPlacements() const {
    if (!SameShape()) return Note("the tree changed its shape");
    for (size_t i = 0; i < before.size(); ++i) {
      if (!SameBytes(before[i].points, after[i].points) || !SameElements(before[i], after[i])) {
        return Note(before[i].name + ": points or polygons changed");
      }
    }
  }
  // Polygon topology kept: the same elements, points may move.
  void ExpectSameElements() const {
    if (!SameShape()) return Note("the tree changed its shape");
    for (size_t i = 0; i < before.size(); ++i) {
      // Places are not compared, but the number of points has to match, since equal indices mean
      // the same corners only on an equally long list.
      if (before[i].points.size() != after[i].points.size() || !SameElements(before[i], after[i])) {
        return Note(before[i].name + ": elements changed");
      }
    }
  }
  // Every closed polygon object of the active subtree is closed after.
  void ExpectClosedStayClosed() const {
    // Silent, because the commands that use this check report a changed shape in the check they
    // run before it.
    if (!SameShape()) return;
    for (const ObjectState* s : Subtree(before, active)) {
      // The pointer leads into the storage of before, so the difference is the object's index,
      // which serves for after as well. The same step recurs in the checks below.
      const size_t i = size_t(s - before.data());
      if (IsPolygonObject(*s) && IsClosed(*s) && !IsClosed(after[i])) Note(s->name + ": closed before, open after");
    }
  }
  // The counts of one subdivision for each polygon object of the subtree that
  // has edges and polygons; the answer 1 exactly when one was subdivided.
  void ExpectSubdivided(bool answerMatters) const {
    if (!SameShape()) return Note("the tree changed its shape");
    bool any = false;
    for (const ObjectState* s : Subtree(before, active)) {
      const ObjectState& a = after[size_t(s - before.data())];
      if (!IsPolygonObject(*s)) continue;
      const int64_t P = s->points.size(), E = s->edges.size(), T = s->triangles.size(), Q = s->quadrangles.size();
      if (P == 0 || E == 0 || T + Q == 0) {
        // Such an object must come through untouched. Only the number of its points is compared,
        // not their places, since Crumple uses this check too and moves points.
        if (a.points.size() != s->points.size() || !SameElements(*s, a)) Note(s->name + ": changed though not subdividable");
        continue;
      }
      any = true;
      const int64_t got[4] = {int64_t(a.points.size()), int64_t(a.edges.size()), int64_t(a.triangles.size()),
                              int64_t(a.quadrangles.size())};
      // An edge from a point to itself has one half.
      const int64_t self = std::count_if(s->edges.begin(), s->edges.end(), [](const Edge& e) { return e.a == e.b; });
      // Each edge adds a middle point and splits in two, each quadrangle adds a centre point and
      // four inner edges, and each triangle adds three inner edges. A cube with 8 points, 12 edges
      // and 6 quadrangles must give 8+12+6 = 26 points, 24+24 = 48 edges and 24 quadrangles.
      const int64_t want[4] = {P + E + Q, 2 * E - self + 3 * T + 4 * Q, 4 * T, 4 * Q};
      if (!std::equal(got, got + 4, want)) {
        std::ostringstream text;
        text << s->name << ": counts " << got[0] << "/" << got[1] << "/" << got[2] << "/" << got[3] << " instead of "
             << want[0] << "/" << want[1] << "/" << want[2] << "/" << want[3];
        Note(text.str());
      }
    }
    // Checks run only after an answer other than 0, so what this can catch is success with nothing
    // to subdivide, or an answer other than 1.
    if (answerMatters && result != (any ? 1 : 0)) Note("answered " + std::to_string(result) + (any ? " after subdividing" : " subdividing nothing"));
  }
  // World places of every point of the tree kept (within the model's size).
  void ExpectWorldPointsKept() const {
    if (!SameShape()) return Note("the tree changed its shape");
    // Relative to the largest world coordinate before the command: 200 allows 0.02 on each axis. A
    // fixed limit would be too strict far from the origin, where single precision is coarser.
    const float tolerance = 1e-4f * extent;
    for (size_t i = 0; i < before.size(); ++i) {
      if (before[i].points.size() != after[i].points.size()) return Note(before[i].name + ": point count changed");
      for (size_t k = 0; k < before[i].points.size(); ++k) {
        // Each state uses its own matrix, so a command may change matrix and points together as
        // long as their product stays where it was.
        const Vector w0 = WorldPoint(before[i], k), w1 = WorldPoint(after[i], k);
        if (std::abs(w0.x - w1.x) > tolerance || std::abs(w0.y - w1.y) > tolerance || std::abs(w0.z - w1.z) > tolerance) {
          std::ostringstream text;
          text << before[i].name << ": point " << k << " moved in the world from (" << w0.x << ", " << w0.y << ", "
               << w0.z << ") to (" << w1.x << ", " << w1.y << ", " << w1.z << ")";
          return Note(text.str());
        }
      }
    }
  }
  // Neighbours across a side of exactly two polygons run it in opposite directions.
  void ExpectAlignedNormals() const {
    if (!SameShape()) return Note("the tree changed its shape");
    for (const ObjectState* s : Subtree(before, active)) {
      const ObjectState& a = after[size_t(s - before.data())];
      if (!IsPolygonObject(a)) continue;
      std::map<SideKey, std::vector<int32_t>> runs;  // +1 forward along the key, -1 backward
      ForEachSide(a, [&](int32_t p, int32_t q) {
        // Triangles 0 1 2 and 0 2 3 share the side 0-2: the first runs it from 2 to 0 and notes
        // -1, the second from 0 to 2 and notes +1, so they agree in orientation.
        if (p != q) runs[Key(p, q)].push_back(p < q ? 1 : -1);
      });
      int32_t against = 0;
      // Sides with one polygon, or with three and more, are passed over: an open side has no
      // neighbour to agree with, and three polygons cannot all run opposite to one another.
      for (const auto& [side, directions] : runs) against += directions.size() == 2 && directions[0] == directions[1];
      if (against) Note(a.name + ": " + std::to_string(against) + " sides whose two polygons disagree in orientation");
      // The same polygons, each on the same points.
      auto sorted = [](const ObjectState& o) {
        // Turning a polygon round reorders its corners, so a plain comparison would report every
        // corrected polygon. Sorted corners ignore the turn, and a multiset still notices when one
        // of two doubled polygons is lost.
        std::multiset<std::vector<int32_t>> out;
        for (const Triangle& t : o.triangles) {
          std::vector<int32_t> v{t.a, t.b, t.c};
          std::sort(v.begin(), v.end());
          out.insert(v);
        }
        for (const Quadrangle& q : o.quadrangles) {
          std::vector<int32_t> v{q.a, q.b, q.c, q.d};
          std::sort(v.begin(), v.end());
          out.insert(v);
        }
        return out;
      };
      if (sorted(*s) != sorted(a) || !SameBytes(s->points, a.points)) Note(a.name + ": polygons or points changed");
    }
  }
  // Some point of the active subtree moved.
  bool PointsMoved() const {
    if (!SameShape()) return true;
    for (const ObjectState* s : Subtree(before, active)) {
      if (!SameBytes(s->points, after[size_t(s - before.data())].points)) return true;
    }
    return false;
  }
};

// The polygon objects of the subtree with elements summed.
struct Sums {
  int64_t points = 0, edges = 0, triangles = 0, quadrangles = 0;
  bool operator==(const Sums&) const = default;
};
inline Sums SumOf(const std::vector<const ObjectState*>& states) {
  Sums sums;
  for (const ObjectState* s : states) {
    // Other types may hold points as well; leaving them out keeps the sums to mesh elements.
    if (!IsPolygonObject(*s)) continue;
    sums.points += s->points.size(), sums.edges += s->edges.size();
    sums.triangles += s->triangles.size(), sums.quadrangles += s->quadrangles.size();
  }
  return sums;
}
inline std::vector<const ObjectState*> All(const TreeState& tree) {
  std::vector<const ObjectState*> out;
  for (const ObjectState& s : tree) out.push_back(&s);
  return out;
}
inline std::string Text(const Sums& s) {
  // The order is points, edges, triangles, quadrangles, as in the counts of ExpectSubdivided.
  return std::to_string(s.points) + "/" + std::to_string(s.edges) + "/" + std::to_string(s.triangles) + "/" +
         std::to_string(s.quadrangles);
}

// A modelling command as the dispatch runs it: the undo kind it records
// before (0: the command records its own step), the call, and the checks.
struct Command {
  const char* name;
  int32_t undoKind;
  std::function<int32_t(Document*)> run;
  // Called only when run answered something other than 0. The structure, change and undo checks of
  // Harness::Check apply to every command and need not be repeated here.
  std::function<void(const Run&)> check;
  bool mayChangeNothing = false;  // success without a change is the command's rule
};

inline FilterSettings& Settings() {
  // One record for all loads of the process, so whatever a load writes into it is seen by the
  // next.
  static FilterSettings settings;
  return settings;
}

inline Source FileSource(const std::string& label, FileResult (*load)(FileContext*), const fs::path& path) {
  return {label, [load, path](Document* document) -> std::string {
            // Looked up when the test runs, not when the list of sources is made. Any text
            // returned here, for a missing file or one the reader refuses, becomes a skip and not
            // a failure.
            if (!fs::exists(path)) return path.string() + " missing";
            const FileResult result = LoadSceneFile(load, path.string(), document, &Settings());
            return result == FILE_RESULT_OK ? "" : "reading " + path.string() + " answered " + std::to_string(result);
          }};
}

// A small file written for the test and read with the loader.
inline Source TextSource(const std::string& label, const std::string& text, FileResult (*load)(FileContext*),
                         const char* extension) {
  return {label, [=](Document* document) -> std::string {
            // Static, so all text sources share one folder that lasts until the program ends; the
            // label keeps their files apart.
            static const test::TempFolder folder("imported_meshes");
            const std::string path = folder.Path(label + extension);
            // The stream is a temporary that closes at the end of this statement, so the text is
            // fully written before the reader opens the file.
            std::ofstream(path, std::ios::binary) << text;
            const FileResult result = LoadSceneFile(load, path, document, &Settings());
            return result == FILE_RESULT_OK ? "" : "reading answered " + std::to_string(result);
          }};
}

// A mesh put into the document as a script or an old document may hold it:
// with edges built from the polygons but nothing cleaned.
inline Source RawSource(const std::string& label, std::vector<Vector> points, std::vector<Triangle> triangles,
                 std::vector<Quadrangle> quadrangles, bool edges = true) {
  // The lambda holds copies of the arrays, so every load builds a fresh mesh and the source can be
  // copied freely.
  return {label, [=](Document* document) -> std::string {
            ObjectPtr mesh = MakeMesh(points, triangles, quadrangles);
            if (!mesh || (edges && !BuildEdges(mesh.get()))) return "mesh not built";
            mesh->SetName(label.c_str());
            // release gives the mesh up to the document; the pointer must not delete it
            // afterwards.
            document->InsertObject(mesh.release(), nullptr, nullptr, 0);
            return "";
          },
          false};
}

inline std::string Label(const fs::path& path) {
  // The folder's name is put in front so that files of the same name in different folders stay
  // apart: OBJ/box.obj becomes OBJ_box_obj. Other characters turn into underscores because
  // googletest does not accept them in a test name.
  std::string label = path.parent_path().filename().string() + "_" + path.filename().string();
  for (char& c : label) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return label;
}

// Every sample file of one folder with one of the extensions (any case).
inline void AddFiles(std::vector<Source>& sources, const fs::path& folder, std::initializer_list<const char*> extensions,
              FileResult (*load)(FileContext*)) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) return;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    std::string ext = entry.path().extension().string();
    // Only the file's extension is lowered, so the wanted ones must be given in lower case and
    // with their dot.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* wanted : extensions) {
      if (ext == wanted) files.push_back(entry.path());
    }
  }
  // A directory iterator promises no order; sorting gives the tests the same order on every run
  // and machine.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) sources.push_back(FileSource(Label(file), load, file));
}

// A command run with its record set to the value first.
template <typename Record>
Command WithRecord(const char* name, int32_t undoKind, Record& record, Record value,
                   int32_t (*command)(Document*, DialogWindow*), std::function<void(const Run&)> check) {
  // The record is held by reference and must outlive the list, as the global settings do. The
  // value is a copy set anew before each run, so nothing a command or an earlier entry left in the
  // record matters.
  return {name, undoKind,
          [&record, value, command](Document* d) {
            record = value;
            return command(d, nullptr);
          },
          std::move(check)};
}

inline std::vector<Command> Commands() {
  auto placementsOnly = [](const Run& r) { r.ExpectOnlyPlacements(); };
  auto sameElements = [](const Run& r) { r.ExpectSameElements(); };
  return {
      {"Subdivide", UNDO_OBJECT_FULL_R,
       [](Document* d) {
         subdivideSettings.subdivisions = 1;
         return CmdSubdivide(d, nullptr);
       },
       [](const Run& r) {
         r.ExpectSubdivided(true);
         r.ExpectClosedStayClosed();
       }},
      {"Crumple", UNDO_OBJECT_FULL_R,
       [](Document* d) {
         crumpleSettings = CrumpleSettings{Vector(3, 3, 3), 1, CRUMPLE_AXIAL, 1};
         return CmdCrumple(d, nullptr);
       },
       [](const Run& r) {
         // The counts are those of one subdivision, but the answer is not tied to them, since
         // moving points is a success of its own.
         r.ExpectSubdivided(false);
         r.ExpectClosedStayClosed();
       }},
      WithRecord("Deform", UNDO_OBJECT_FULL_R, deformSettings, DeformSettings{}, &CmdDeform, sameElements),
      WithRecord("Crumple radially", UNDO_OBJECT_FULL_R, crumpleSettings,
                 CrumpleSettings{Vector(3, 0, 0), 0, CRUMPLE_RADIAL, 0}, &CmdCrumple, sameElements),
      // Functions with poles where a point sits on the box's centre or axis.
      WithRecord("Deform spherically", UNDO_OBJECT_FULL_R, deformSettings,
                 DeformSettings{DEFORM_SPHERICAL, DEFORM_INVERSE, DEFORM_INVERSE_SQUARE, 20, 1, 1, 0, 0.5f}, &CmdDeform,
                 sameElements),
      WithRecord("Deform cylindrically", UNDO_OBJECT_FULL_R, deformSettings,
                 DeformSettings{DEFORM_CYLINDRICAL, DEFORM_EXP, DEFORM_SQRT, 20, 2, 1, 0.5f, 0}, &CmdDeform, sameElements),
      WithRecord("Deform radially", UNDO_OBJECT_FULL_R, deformSettings,
                 DeformSettings{DEFORM_ZY_RADIAL, DEFORM_WOBBLE, DEFORM_INVERSE, 20, 1, 3, 0, 0}, &CmdDeform, sameElements),
      WithRecord("Wrap", UNDO_OBJECT_FULL_R, wrapSettings, WrapSettings{}, &CmdWrap, sameElements),
      WithRecord("Wrap cylindrically", UNDO_OBJECT_FULL_R, wrapSettings,
                 WrapSettings{0, 1, -3.1f, 3.1f, 50, Vector(0, 20, 0), WRAP_CYLINDRICAL}, &CmdWrap, sameElements),
      WithRecord("Mirror", UNDO_OBJECT_DATA, mirrorSettings, MirrorSettings{1, 0}, &CmdMirror, placementsOnly),
      WithRecord("Mirror in the world", UNDO_OBJECT_DATA, mirrorSettings, MirrorSettings{2, 1}, &CmdMirror,
                 placementsOnly),
      {"Transfer", UNDO_OBJECT_DATA,
       [](Document* d) {
         transferSettings = TransferSettings{1, 1, 1, {}};
         // Has to be the name Prepare gives the object beside the group. The handler below is set
         // before the call, so that a value dialog opened within the command gets its answer
         // without a user.
         StrCopyBounded(transferSettings.object, "Target", kModellingNameLength);
         WhenValueDialogShown([](ValueDialog* dialog) { dialog->SendCommand(1); });
         return CmdTransfer(d, nullptr);
       },
       placementsOnly},
      {"Reset System", 0,
       [](Document* d) {
         resetSystemSettings = ResetSystemSettings{1, 1, 1, 1};
         return CmdResetSystem(d, nullptr);
       },
       [](const Run& r) { r.ExpectWorldPointsKept(); }},
      {"Convert To Polygons", 0,
       [](Document* d) {
         convertSettings.subdivisions = 0;
         return CmdConvertToPolygons(d, nullptr) ? 1 : 0;
       },
       [](const Run& r) {
         const std::vector<const ObjectState*> sources = Subtree(r.before, r.active);
         // The new tree has to be as large as the active subtree and to stand at the front of the
         // document, which is why the copies are then read from index 0. Both lists are
         // depth-first, so equal positions are a source and its copy.
         if (r.after.size() != r.before.size() + sources.size()) return r.Note("not one copy of each object");
         const std::vector<const ObjectState*> copies = Subtree(r.after, 0);
         if (copies.size() != sources.size()) return r.Note("the copy is no first-level tree of its own");
         for (size_t i = 0; i < sources.size(); ++i) {
           const ObjectState &s = *sources[i], &c = *copies[i];
           if (!IsPolygonObject(s)) continue;
           if (!SameBytes(s.points, c.points) || !SameElements(s, c)) r.Note(s.name + ": copy differs from its source");
         }
       }},
      {"Triangulate", UNDO_OBJECT_FULL_R, [](Document* d) { return CmdTriangulate(d, nullptr); },
       [](const Run& r) {
         if (!r.SameShape()) return r.Note("the tree changed its shape");
         for (const ObjectState* s : Subtree(r.before, r.active)) {
           const ObjectState& a = r.after[size_t(s - r.before.data())];
           if (!IsPolygonObject(*s)) continue;
           // A diagonal that is an edge already, or an earlier one, is not added.
           std::set<SideKey> known;
           for (const Edge& e : s->edges) known.insert(Key(e.a, e.b));
           int64_t diagonals = 0;
           // insert answers whether the pair was new, so two quadrangles with the same diagonal
           // a-c add one edge, and a diagonal that is already an edge adds none.
           for (const Quadrangle& q : s->quadrangles) diagonals += known.insert(Key(q.a, q.c)).second;
           // A plain cube with 8 points, 12 edges and 6 quadrangles must give 8 points, 18 edges
           // and 12 triangles.
           const Sums want{int64_t(s->points.size()), int64_t(s->edges.size()) + diagonals,
                           int64_t(s->triangles.size() + 2 * s->quadrangles.size()), 0};
           if (!(SumOf({&a}) == want)) r.Note(s->name + ": counts " + Text(SumOf({&a})) + " instead of " + Text(want));
         }
         r.ExpectClosedStayClosed();
       },
       true},
      {"Optimise", UNDO_OBJECT_FULL_R,
       [](Document* d) {
         optimiseSettings = OptimiseSettings{};
         return CmdOptimise(d, nullptr);
       },
       [](const Run& r) {
         if (!r.SameShape()) return r.Note("the tree changed its shape");
         // Reads the state after, unlike most checks; the index from before is valid here because
         // the shape was compared first.
         for (const ObjectState* s : Subtree(r.after, r.active)) {
           if (!IsPolygonObject(*s)) continue;
           std::set<std::tuple<float, float, float>> places;
           std::vector<char> used(s->points.size());
           // Only points with exactly equal coordinates fall together, with 0 and -0 taken as
           // equal, so points merely close to each other are no problem here.
           for (const Vector& p : s->points) places.insert({p.x, p.y, p.z});
           if (places.size() != s->points.size()) r.Note(s->name + ": points at one place left");
           ForEachSide(*s, [&](int32_t a, int32_t) {
             // Every corner begins one side of its polygon, so marking the first end covers all
             // corners. The range is tested because this check runs before the structure check has
             // looked at the indices.
             if (a >= 0 && a < int32_t(used.size())) used[size_t(a)] = 1;
           });
           if (std::count(used.begin(), used.end(), 0)) r.Note(s->name + ": unused points left");
         }
       },
       true},
      {"Arrange", UNDO_OBJECT_DATA_R,
       [](Document* d) {
         arrangeSettings = ArrangeSettings{};
         // Has to be the name Prepare gives its spline.
         StrCopyBounded(arrangeSettings.path, "Path", kModellingNameLength);
         WhenValueDialogShown([](ValueDialog* dialog) { dialog->SendCommand(1); });
         return CmdArrange(d, nullptr);
       },
       placementsOnly},
      {"Centre", UNDO_OBJECT_DATA_R,
       [](Document* d) {
         centreSettings = CentreSettings{1, 2, 3};
         return CmdCentre(d, nullptr);
       },
       placementsOnly, true},
      {"Randomise", UNDO_OBJECT_DATA_R,
       [](Document* d) {
         randomiseSettings = RandomiseSettings{Vector(5, 5, 5), Vector(1.5f, 1.5f, 1.5f), Vector(0.5f, 0.5f, 0.5f)};
         return CmdRandomise(d, nullptr);
       },
       placementsOnly},
      {"Duplicate", 0,
       [](Document* d) {
         duplicateSettings = DuplicateSettings{};
         duplicateSettings.copies = 2;
         return CmdDuplicate(d, nullptr) ? 1 : 0;
       },
       [](const Run& r) {
         const Sums one = SumOf(Subtree(r.before, r.active));
         const Sums old = SumOf(All(r.before)), all = SumOf(All(r.after));
         // Sums over the whole tree, so it does not matter where the copies were put. One cube of
         // 8/12/0/6 and two copies make 24/36/0/18.
         const Sums want{old.points + 2 * one.points, old.edges + 2 * one.edges, old.triangles + 2 * one.triangles,
                         old.quadrangles + 2 * one.quadrangles};
         if (!(all == want)) r.Note("counts " + Text(all) + " instead of " + Text(want));
       }},
      {"Align Normals", UNDO_OBJECT_FULL_R, [](Document* d) { return AlignPolygonNormals(d->GetActiveObject(), 1); },
       [](const Run& r) { r.ExpectAlignedNormals(); }, true},
      {"Connect", 0, [](Document* d) { return ConnectObjects(d); },
       [](const Run& r) {
         if (r.after.size() != r.before.size() + 1) return r.Note("not one new object");
         // The joined object is expected directly behind the active subtree. With the group at
         // index 0 and three meshes under it, the subtree has four objects and the new one is at
         // index 4. Its counts must be the plain sums, so no points may be merged.
         const ObjectState& joined = r.after[r.active + Subtree(r.before, r.active).size()];
         const Sums want = SumOf(Subtree(r.before, r.active));
         if (!(SumOf({&joined}) == want)) r.Note("counts " + Text(SumOf({&joined})) + " instead of " + Text(want));
       }},
      {"Separate", UNDO_OBJECT_FULL_R,
       [](Document* d) {
         int32_t done = 1;
         std::function<void(SceneObject*)> walk = [&](SceneObject* o) {
           for (; o; o = o->GetNext()) {
             // This form always makes the call, so the remaining objects are separated even after
             // one has answered 0.
             done &= SeparatePolygons(o);
             walk(o->GetDown());
           }
         };
         SceneObject* active = d->GetActiveObject();
         // The active object is handled alone and the walk starts at its children. Started at the
         // object itself, the walk would go on to its siblings, which are not part of the command.
         done &= SeparatePolygons(active);
         walk(active->GetDown());
         return done;
       },
       [](const Run& r) {
         if (!r.SameShape()) return r.Note("the tree changed its shape");
         for (const ObjectState* s : Subtree(r.before, r.active)) {
           const ObjectState& a = r.after[size_t(s - r.before.data())];
           if (!IsPolygonObject(*s)) continue;
           // Every polygon gets corners of its own: a cube of six quadrangles must end with 24
           // points. Points no polygon used are gone as well.
           const size_t want = 3 * s->triangles.size() + 4 * s->quadrangles.size();
           if (a.points.size() != want) {
             r.Note(s->name + ": " + std::to_string(a.points.size()) + " points instead of " + std::to_string(want));
           }
         }
       },
       true},
  };
}

class Harness {
 public:
  Harness(Document& document, Problems& problems) : document_(document), problems_(problems) {}

  // The imported objects under one placed group, which every command takes as
  // the active object; beside it a target for Transfer and a path for Arrange.
  bool Prepare() {
    SceneObject* group = CreatePolygonObject("Imported", 0, 0, 0, 0);
    if (!group) return false;
    // Turned, moved and unevenly scaled, so that local and world coordinates differ. Under an
    // identity matrix a command that confused the two would still pass.
    group->SetPosition(10, -20, 30);
    group->SetRotation(0.3f, -0.2f, 0.5f);
    group->SetScale(1.5f, 0.75f, 1.25f);
    std::vector<SceneObject*> loaded;
    // Collected before anything is moved, since unlinking and inserting change the very links this
    // loop follows. The group is not in the document yet and so cannot end up in its own list.
    for (SceneObject* o = document_.GetFirstObject(); o; o = o->GetNext()) loaded.push_back(o);
    document_.InsertObject(group, nullptr, nullptr, 0);
    SceneObject* last = nullptr;
    for (SceneObject* o : loaded) {
      o->Unlink();
      // Inserting behind the last one keeps the objects in the order of the file.
      document_.InsertObject(o, group, last, 0);
      last = o;
    }
    SceneObject* target = CreatePolygonObject("Target", 0, 0, 0, 0);
    target->SetPosition(-40, 50, 60);
    target->SetRotation(-0.4f, 0.6f, 0.1f);
    target->SetScale(2, 1, 0.5f);
    // Goes behind the group, as the path goes behind the target, because Check takes the first
    // object of the document to be the group.
    document_.InsertObject(target, nullptr, group, 0);
    SplinePtr path = MakeSpline({Vector(), Vector(100, 50, 0), Vector(200, 0, 100)}, SPL_LINEAR);
    path->SetName("Path");
    document_.InsertObject(path.release(), nullptr, target, 0);
    document_.SetActiveObject(group);
    return true;
  }

  // false when the tree is left changed, so later commands would not start from the file's.
  bool Check(const Command& command) {
    // Seeded anew for every command, so its random numbers do not depend on which commands ran
    // earlier and a failure can be repeated.
    SetRandomSeed(1812);
    const TreeState before = Capture(document_);
    UndoBuffer* undo = document_.GetUndoBuffer();
    SceneObject* group = document_.GetFirstObject();
    document_.SetActiveObject(group);
    if (command.undoKind) {
      // The step has to be recorded while the tree is still untouched, since undo gives back the
      // state found here.
      EXPECT_EQ(undo->AddUndo(command.undoKind, group), 1);
    }
    const int32_t result = command.run(&document_);
    // Otherwise the step of a command that did nothing would stay on the undo buffer.
    if (!result && command.undoKind) undo->DiscardLast();
    Settle();
    const TreeState after = Capture(document_);
    Problems found;
    const size_t active = size_t(std::find_if(before.begin(), before.end(), [&](const ObjectState& s) { return s.object == group; }) -
                                 before.begin());
    const Run run{before, after, active, result, found, Extent(before)};
    // The command's own promises hold for success only; the checks that follow apply to a refusal
    // as well.
    if (result) command.check(run);
    // Faults the command made (a mesh read without edges keeps its fault).
    const std::set<std::string> known = FaultKinds(before);
    for (const ObjectState& s : after) {
      for (const std::string& fault : StructureFaults(s)) {
        if (!known.count(FaultKind(fault))) run.Note(fault);
      }
    }
    // Success is a change (the menu would show a step that undoes nothing).
    bool changed = after.size() != before.size();
    // The test of changed also guards the index: when the lists differ in length it is already
    // true and after[i] is never read.
    for (size_t i = 0; !changed && i < before.size(); ++i) changed = !SameObject(before[i], after[i]);
    if (result && !changed && !command.mayChangeNothing) run.Note("answered success and changed nothing");
    if (!result && changed) run.Note("answered 0 and changed the tree");
    // After an answer of 0 nothing is undone, so the tree is fit for the next command only if it
    // was left unchanged.
    bool intact = result || !changed;
    if (result) {
      EXPECT_EQ(undo->Undo(), 1);
      const TreeState undone = Capture(document_);
      const std::string difference = Difference(before, undone);
      bool same = difference.empty();
      if (!same) run.Note("undo did not give the tree back (" + difference + ")");
      // Redo gives the command's result again, and a second undo the tree before.
      if (same && undo->CanRedo()) {
        // Tried only after a correct first undo. The undo that follows is needed for more than the
        // test, as it takes the redone result away again before the next command.
        EXPECT_EQ(undo->Redo(), 1);
        const std::string redone = Difference(after, Capture(document_));
        if (!redone.empty()) run.Note("redo did not give the result back (" + redone + ")");
        EXPECT_EQ(undo->Undo(), 1);
        const std::string again = Difference(before, Capture(document_));
        if (!again.empty()) run.Note("the second undo did not give the tree back (" + again + ")");
        same = again.empty();
      } else if (same) {
        run.Note("nothing to redo after the undo");
      }
      // A wrong redo is noted but does not end the run, provided the second undo restored the
      // tree.
      intact = same;
    }
    // The name in front gives texts such as "Optimise: ...", and this is the form a pending text
    // has to begin with.
    for (const std::string& text : found) problems_.push_back(std::string(command.name) + ": " + text);
    return intact;
  }

 private:

  Document& document_;
  Problems& problems_;
};

// A document that is the application's active one, with the types the readers
// make registered and the option dialogs off.
class ImportedMeshesTest : public ActiveDocumentTest {
 protected:
  void SetUp() override {
    ActiveDocumentTest::SetUp();
    RegisterKitTypes();
    RegisterObjectTypes();
    RegisterAnimationTypes();
    RegisterCameraLightTracks();
    RegisterSplineTestTypes();
    GetApplication()->optionDialogs = 0;
  }
  // Loads the source (a skip when it cannot) and runs every command in turn.
  // Problems that begin with a pending text are listed, not failed, unless
  // IMPORTED_MESHES_PENDING=1.
  void CheckEveryCommand(const Source& source, const std::vector<std::string>& pending = {}) {
    const std::string why = source.load(&document);
    // Leaves the function at once, so no command runs on a document that was only partly loaded.
    if (!why.empty()) GTEST_SKIP() << why;
    Problems problems;
    {
      int64_t polygons = 0, closed = 0, meshes = 0;
      for (const ObjectState& s : Capture(document)) {
        meshes += IsPolygonObject(s) && s.Polygons() > 0;
        polygons += s.Polygons(), closed += IsPolygonObject(s) && IsClosed(s);
      }
      std::cout << source.label << ": " << meshes << " meshes, " << polygons << " polygons, " << closed << " closed\n";
    }
    // Captured before Prepare, so only the loaded objects are judged and not the group, target and
    // path. For a source that did not come through a reader the list is empty and its known faults
    // are not reported as read.
    for (const ObjectState& s : source.read ? Capture(document) : TreeState{}) {
      for (const std::string& fault : StructureFaults(s)) problems.push_back("as read: " + fault);
      if (const int32_t doubled = DoubledPolygons(s)) {
        problems.push_back("as read: " + s.name + ": " + std::to_string(doubled) + " polygons on the points of another");
      }
    }
    Harness harness(document, problems);
    ASSERT_TRUE(harness.Prepare());
    for (const Command& command : Commands()) {
      // The problems collected so far are still reported below; the commands not reached do not
      // appear at all.
      if (!harness.Check(command)) break;
    }
    // Only the presence of the variable counts, not its value.
    const bool enforce = std::getenv("IMPORTED_MESHES_PENDING") != nullptr;
    std::ostringstream text, held;
    int32_t failing = 0;
    for (const std::string& p : problems) {
      // rfind with position 0 can match nowhere but at the start, so this asks whether the problem
      // begins with the pending text.
      const bool isPending = std::any_of(pending.begin(), pending.end(), [&](const std::string& start) { return p.rfind(start, 0) == 0; });
      ((isPending && !enforce) ? held : text) << "\n  " << p;
      // Every problem goes either to the held list or to this count, so none is dropped silently.
      failing += !(isPending && !enforce);
    }
    if (!held.str().empty()) std::cout << source.label << ", pending:" << held.str() << "\n";
    // A single expectation for the whole source, with all its problems in one message.
    EXPECT_EQ(failing, 0) << source.label << ":" << text.str();
  }
};

}  // namespace vorlan::testing::imported_meshes
