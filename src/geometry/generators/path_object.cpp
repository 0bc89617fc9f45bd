/*
 * Sweeps profile contours along a path spline, with one ring of points per path point. PathSweep
 * gathers profile groups, path points and frames, and calls SweepGroup for each group; several
 * bodies are gathered under a container. SweepGroup first lays out the blended contours in profile
 * position, then moves each ring by its frame along the path or rail. CmdPathObject sweeps the
 * active object along a named path, while CmdPipeObject builds a temporary polygon as profile and
 * runs PathSweep for every spline in the active tree. Results of PathSweep are not inserted; its
 * callers do that.
 */
#include "geometry/generators/path_object.h"

#include <cmath>

#include "geometry/generators/caps_rounding.h"
#include "geometry/generators/contour_groups.h"
#include "geometry/generators/generator_sheet.h"
#include "geometry/generators/sweep_mesh.h"
#include "geometry/object_centering.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/path_frames.h"
#include "geometry/spline/spline_data.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "platform/gui/value_dialog.h"
#include "platform/os/mouse_cursor.h"
#include "scene/documents/document.h"
#include "scene/object_matrices.h"

namespace vorlan {

namespace {

constexpr float kSmoothingAngle = 1.0471976f;

// Temporaries of one PathSweep call. The path contour and frames serve all profile groups, whereas
// FreeGroup clears what a single group made so the next one starts with null copies.
struct PathWork {
  ContourGroup* groups = nullptr;
  ContourGroup* pathGroup = nullptr;
  ContourGroup* ends = nullptr;
  ContourGroup* startCopy = nullptr;
  ContourGroup* endCopy = nullptr;
  PathFrames* frames = nullptr;
  SceneObject* body = nullptr;
  SceneObject* container = nullptr;
  Matrix startFrame, endFrame;

  void FreeGroup() {
    FreeContourGroups(&ends);
    FreeContourGroups(&startCopy);
    FreeContourGroups(&endCopy);
  }
  void Free() {
    FreeGroup();
    FreeContourGroups(&groups);
    FreeContourGroups(&pathGroup);
    FreePathFrames(&frames);
  }
  SceneObject* Fail() {
    Free();
    if (body) body->Delete(1);
    if (container) container->Delete(1);
    body = container = nullptr;
    return nullptr;
  }
};

void TransformEntry(ContourGroup* group, int32_t j, const Matrix& m) {
  // The copies are null when no caps are wanted, so a null group is a normal case here.
  if (!group || j >= group->count) return;
  ContourEntry& e = group->entries[j];
  for (int32_t l = 0; l < e.count; ++l) {
    Vector p;
    e.points[l] = MatrixMulVector(p, m, e.points[l]);
  }
}

// The profile frame: at the spline's position, z its z axis, y perpendicular
// to z and its x axis.
Matrix ProfileFrame(SceneObject* spline) {
  Matrix g;
  spline->GetGlobalMatrix(g);
  Matrix p;
  p.offset = g.offset;
  Vector::Normalized(p.v3, g.v3);
  Vector y;
  VectorCross(y, p.v3, g.v1);
  Vector::Normalized(p.v2, y);
  // Both factors are perpendicular unit vectors, so x has length 1 as well and the spline's own
  // scale does not enter the frame. SweepGroup relies on that when it measures scaling by the
  // length of v1.
  VectorCross(p.v1, p.v2, p.v3);
  return p;
}

// Borrowed inputs shared by all groups of a sweep. pathEntry points into PathWork's pathGroup,
// which must stay allocated until the last group is done; railMatrix is only filled when there is
// a rail.
struct SweepInput {
  SceneObject* path;
  SceneObject* rail;
  const ContourEntry* pathEntry;
  int32_t pathClosed;
  Matrix pathMatrix, railMatrix;
};

SceneObject* SweepGroup(Document* document, PathWork* w, ContourGroup* group, const char* name,
                        const SweepInput& in, const PathSettings& r) {
  SceneObject* spline = group->entries[0].spline;
  const int32_t rings = in.pathEntry->count;
  // A closed path also joins its last ring to the first: 10 path points make 10 segments when
  // closed, 9 when open.
  const int32_t segments = in.pathClosed ? rings : rings - 1;
  const int32_t profileClosed = IsSplineClosed(spline);
  CapsSettings caps = r.caps;
  w->ends = CopyContourGroups(group, 1);
  if (!w->ends) return nullptr;
  const bool withCaps =
      !in.pathClosed && profileClosed && (caps.closeStart || caps.closeEnd || caps.roundStart || caps.roundEnd);
  if (withCaps) {
    // Taken before InsetForRounding gets group and ends, so BuildCaps can work from the contours
    // as they were before and after it.
    w->startCopy = CopyContourGroups(group, 1);
    w->endCopy = CopyContourGroups(w->ends, 1);
    if (!w->startCopy || !w->endCopy) return nullptr;
    InsetForRounding(group, w->ends, caps, 0);
  }
  PolygonObject* body = BuildSweepMesh(name, group, profileClosed, rings, segments, 0, w->pathGroup);
  if (!body) return nullptr;
  w->body = body;
  const Matrix p = ProfileFrame(spline);
  Matrix inverse;
  MatrixInvert(inverse, p);
  // The x extent of the group's first contour in the profile frame, needed for the rail. It is
  // measured once and used for the holes too, so they follow the same frames as the outline.
  // Points at x = -2, 1 and 3 give x0 = -2 and x1 = 3.
  float x0 = 0.0f, x1 = 0.0f;
  if (in.rail) {
    const ContourEntry& e = group->entries[0];
    for (int32_t l = 0; l < e.count; ++l) {
      Vector q;
      MatrixMulVector(q, inverse, e.points[l]);
      if (l == 0 || q.x < x0) x0 = q.x;
      if (l == 0 || q.x > x1) x1 = q.x;
    }
  }
  Vector* out = body->GetPoints();
  int64_t base = 0;
  for (int32_t j = 0; j < group->count; ++j) {
    const ContourEntry& s = group->entries[j];
    const ContourEntry& e = w->ends->entries[j];
    // First pass: each ring gets the blend of start and end contour, still in profile position.
    // The blend goes by ring number, so ring 1 of 5 takes a quarter of the way, while the frames
    // below go by the path parameter.
    for (int32_t k = 0; k < rings; ++k) {
      // A single ring (a one-point path with a rail) takes the start contour.
      const float u = rings > 1 ? float(k) / float(rings - 1) : 0.0f;
      for (int32_t l = 0; l < s.count; ++l) {
        Vector q;
        VectorSub(q, e.points[l], s.points[l]);
        q.Scale(u);
        q.Add(s.points[l]);
        out[base + int64_t(k) * s.count + l] = q;
      }
    }
    Matrix start, end;
    for (int32_t k = 0; k < rings; ++k) {
      const float t = in.pathEntry->parameters ? in.pathEntry->parameters[k] : 0.0f;
      Matrix f;
      if (in.rail) {
        GetRailFrame(f, in.path, in.rail, t, x0, x1, in.pathMatrix, in.railMatrix);
      } else {
        // Parallel movement keeps the profile's orientation and only moves its origin to the path
        // point; otherwise the path's frame turns it.
        if (r.parallelMovement) {
          f = p;
          f.offset = in.pathEntry->points[k];
        } else {
          Matrix frame;
          GetPathFrame(frame, w->frames, t);
          MatrixMul(f, in.pathMatrix, frame);
        }
        // Scale and twist grow with the path parameter: scaling 3 at t = 0.5 gives a factor of 2.
        // They are multiplied on the right, so they act around the profile's origin before the
        // frame places it. With a rail neither is applied.
        const float scale = (r.scaling - 1.0f) * t + 1.0f;
        Matrix sm, rz;
        MatrixScaling(sm, Vector(scale, scale, scale));
        MatrixRotZ(rz, t * r.rotation);
        MatrixMul(f, f, sm);
        MatrixMul(f, f, rz);
      }
      // With a single ring both conditions hold, and start and end are the same frame.
      if (k == 0) start = f;
      if (k == rings - 1) end = f;
      Matrix fw;
      // The inverse brings a point into profile coordinates and f carries it out to the path. The
      // ring is overwritten in place, so this may run only once per ring.
      MatrixMul(fw, f, inverse);
      for (int32_t l = 0; l < s.count; ++l) {
        Vector& q = out[base + int64_t(k) * s.count + l];
        Vector moved;
        q = MatrixMulVector(moved, fw, q);
      }
    }
    // The radii follow the scaling at each end. This is done for the first contour alone, since
    // repeating it for each hole would multiply the factor in again.
    if (j == 0) {
      caps.radiusStart *= Vector::Length(start.v1);
      caps.radiusEnd *= Vector::Length(end.v1);
    }
    Matrix sw, ew;
    MatrixMul(sw, start, inverse);
    MatrixMul(ew, end, inverse);
    // The caps need contours that match the first and last rings. Moving them has to wait until
    // the blend above has read their original points.
    TransformEntry(group, j, sw);
    TransformEntry(w->startCopy, j, sw);
    TransformEntry(w->ends, j, ew);
    TransformEntry(w->endCopy, j, ew);
    base += int64_t(rings) * s.count;
    if (j == 0 && withCaps) {
      w->startFrame = start;
      w->endFrame = end;
    }
  }
  if (withCaps) {
    // The frames' z axis runs along the sweep, so the start cap faces against it and the end cap
    // with it.
    Vector startDirection;
    Vector::Negated(startDirection, w->startFrame.v3);
    int32_t ok = 1;
    BuildCaps(document, w->startCopy, w->endCopy, group, w->ends, caps, startDirection, w->endFrame.v3,
              w->startFrame, w->endFrame, body, &ok);
    if (!ok) return nullptr;
  }
  if (!body->SetSmoothing(1, kSmoothingAngle)) return nullptr;
  body->SetMg(in.pathMatrix);
  CenterObjectAxis(body);
  // The caller takes the body over, so a later Fail must not delete it through this pointer.
  w->body = nullptr;
  return body;
}

// Finding, counting and piping share this test, so a spline without points is passed over by all
// three but its children are still searched.
bool IsSplineWithPoints(SceneObject* object) {
  return object && object->GetType() == OBJECT_SPLINE && object->GetPointCount() > 0;
}

}  // namespace

SceneObject* FindSplineInTree(SceneObject* object) {
  if (!object) return nullptr;
  if (IsSplineWithPoints(object)) return object;
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext())
    if (SceneObject* found = FindSplineInTree(child)) return found;
  return nullptr;
}

// Visits the same splines as PipeSplinesInTree, which lets CmdPipeObject decide beforehand whether
// a container is needed.
int32_t CountSplinesInTree(SceneObject* object) {
  if (!object) return 0;
  int32_t count = IsSplineWithPoints(object) ? 1 : 0;
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) count += CountSplinesInTree(child);
  return count;
}

SceneObject* PathSweep(Document* document, DialogWindow* window, SceneObject* profile, SceneObject* pathObject,
                       SceneObject* railObject, PathSettings settings) {
  SweepInput in;
  in.path = FindSplineInTree(pathObject);
  if (!in.path) {
    ShowMessage(window, 4476);
    return nullptr;
  }
  // Without a spline in the rail object this is null, and the sweep runs as if no rail had been
  // given.
  in.rail = FindSplineInTree(railObject);
  PathWork w;
  w.groups = BuildContourGroups(profile, 0, 0, 1);
  w.pathGroup = BuildContourGroups(in.path, 0, 1, 1);
  if (!w.groups || !w.pathGroup) return w.Fail();
  in.pathEntry = &w.pathGroup->entries[0];
  // Coincident path points leave one ring: nothing to sweep along without a rail.
  if (!in.rail && in.pathEntry->count < 2) return w.Fail();
  in.pathClosed = IsSplineClosed(in.path);
  in.path->GetGlobalMatrix(in.pathMatrix);
  if (in.rail) in.rail->GetGlobalMatrix(in.railMatrix);
  if (w.groups->next) {
    w.container = CreatePolygonObject(settings.name, 0, 0, 0, 0);
    if (!w.container) return w.Fail();
  }
  if (!in.rail) {
    // Built once for all groups; with a rail GetRailFrame supplies the orientation instead.
    w.frames = BuildPathFrames(in.path);
    if (!w.frames) return w.Fail();
  }
  SceneObject* previous = nullptr;
  SceneObject* result = nullptr;
  for (ContourGroup* g = w.groups; g; g = g->next) {
    const char* name = w.container ? g->entries[0].spline->GetName() : settings.name;
    SceneObject* body = SweepGroup(document, &w, g, name, in, settings);
    if (!body) return w.Fail();
    w.FreeGroup();
    if (w.container) {
      // Passing the previous body keeps the children in the order of the profile groups.
      document->InsertObject(body, w.container, previous, 1);
      previous = body;
    } else {
      result = body;
    }
  }
  if (w.container) {
    result = w.container;
    CenterObjectAxis(result);
    w.container = nullptr;
  }
  w.Free();
  return result;
}

int32_t PipeSplinesInTree(Document* document, SceneObject* container, SceneObject** last, DialogWindow* window,
                          SceneObject* circle, SceneObject* object, PathSettings* settings) {
  if (IsSplineWithPoints(object)) {
    // The settings are passed by value, so no sweep can change them for the next.
    SceneObject* pipe = PathSweep(document, window, circle, object, nullptr, *settings);
    if (!pipe) return 0;
    if (container) {
      pipe->SetName(object->GetName());
      document->InsertObject(pipe, container, *last, 1);
    } else {
      document->InsertObject(pipe, nullptr, nullptr, 1);
    }
    *last = pipe;
  }
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext())
    if (!PipeSplinesInTree(document, container, last, window, circle, child, settings)) return 0;
  return 1;
}

int32_t CmdPathObject(Document* document, DialogWindow* parent) {
  if (!document) return 0;
  SceneObject* active = document->GetActiveObject();
  if (!active || !RunGeneratorSheet(GENERATOR_PATH, document, parent)) return 0;
  SetMouseCursor(MOUSE_BUSY);
  const PathSettings& r = pathSettings;
  // An empty name counts as no object: a missing path ends in PathSweep's message, a missing rail
  // is allowed.
  SceneObject* path = r.pathName[0] ? document->FindObject(r.pathName) : nullptr;
  SceneObject* rail = r.scalingPathName[0] ? document->FindObject(r.scalingPathName) : nullptr;
  SceneObject* result = PathSweep(document, parent, active, path, rail, r);
  SetMouseCursor(MOUSE_ARROW);
  if (!result) return 0;
  TransformObjectTree(result, Matrix(), 0);
  return InsertCreatedObject(document, result, 0);
}

int32_t CmdPipeObject(Document* document, DialogWindow* parent) {
  if (!document) return 0;
  SceneObject* active = document->GetActiveObject();
  if (!active || !RunGeneratorSheet(GENERATOR_PIPE, document, parent)) return 0;
  const PipeSettings& pipe = pipeSettings;
  // Fewer than three points do not enclose an area.
  if (pipe.subdivisions < 3) return 0;
  // Starts from a copy of the path settings, then replaces the common part and the sweep options,
  // so that twist, parallel movement or names set for Path Object do not carry over to a pipe.
  PathSettings settings = pathSettings;
  static_cast<CommandDefaults&>(settings) = pipe;
  settings.caps = pipe.caps;
  settings.scaling = pipe.endScaling;
  settings.rotation = 0.0f;
  settings.parallelMovement = 0;
  settings.pathName[0] = settings.scalingPathName[0] = '\0';

  SplineObject* circle = CreateSplineObject(pipe.name, pipe.subdivisions);
  if (!circle) return 0;
  Vector* points = circle->GetPoints();
  // The polygon lies in the xy plane and starts on the y axis. Radius 10 with 4 subdivisions gives
  // (0, 10), (10, 0), (0, -10) and (-10, 0).
  for (int32_t i = 0; i < pipe.subdivisions; ++i) {
    const double a = double(i) * 6.28318530718 / double(pipe.subdivisions);
    points[i] = Vector(float(std::sin(a) * pipe.radius), float(std::cos(a) * pipe.radius), 0.0f);
  }
  // Without this the profile would count as open and SweepGroup would make no caps.
  circle->data.closed = 1;
  circle->Update();

  SetMouseCursor(MOUSE_BUSY);
  const int32_t count = CountSplinesInTree(active);
  SceneObject* result = nullptr;
  int32_t ok = 0;
  if (count == 0) {
    SetMouseCursor(MOUSE_ARROW);
    ShowMessage(parent, 4476);
  } else if (count == 1) {
    // A single pipe needs no container and is put into the document directly by PipeSplinesInTree.
    ok = PipeSplinesInTree(document, nullptr, &result, parent, circle, active, &settings);
  } else {
    SceneObject* container = CreatePolygonObject(pipe.name, 0, 0, 0, 0);
    SceneObject* last = nullptr;
    ok = container && PipeSplinesInTree(document, container, &last, parent, circle, active, &settings);
    if (ok) {
      CenterObjectAxis(container);
      result = container;
    } else if (container) {
      container->Delete(1);
    }
  }
  // The polygon was only the profile and never joins the document, so it goes on success and
  // failure alike.
  circle->Delete(1);
  SetMouseCursor(MOUSE_ARROW);
  if (!ok || !result) return 0;
  TransformObjectTree(result, Matrix(), 0);
  // The last argument is 1 for the single pipe, which is already in the document, and 0 for a
  // container, which still has to be inserted.
  return InsertCreatedObject(document, result, count == 1 ? 1 : 0);
}

}  // namespace vorlan
