/*
 * Drives a boolean run from two scene objects to a finished result tree. Both operands are copied,
 * triangulated and brought into one scaled world space, where meshes and grids are built from
 * them. One pass per operand then rebuilds the kept pieces in the shape of the source tree, seams
 * are closed between the two parts, and the points go back to local space. All steps share one
 * BooleanState: the first error stored there stops the later work, and whatever the run still owns
 * stays in it until FreeBooleanState.
 */
#include "geometry/boolean/boolean_engine.h"

#include <cstring>

#include "geometry/boolean/boolean_steps.h"
#include "geometry/functions/convert_object_tree.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/key_state_poller.h"
#include "platform/gui/virtual_keys.h"
#include "platform/math/matrix.h"
#include "platform/os/memory.h"
#include "platform/os/thread.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

// Added to A's world offset once per level, and never taken back, so that faces A
// and B share exactly are cut consistently rather than coplanar.
const Vector kJitter(0.0005f, -0.001f, 0.0002f);

int32_t IsInTree(SceneObject* root, SceneObject* object) {
  // The walk starts at the object itself, so an object counts as part of its own tree and a == b
  // is refused too.
  for (SceneObject* o = object; o; o = o->GetUp()) {
    if (o == root) return 1;
  }
  return 0;
}

// The global matrix of the object's parent; identity on the first level.
Matrix ParentMatrix(SceneObject* object) {
  Matrix m;
  if (SceneObject* parent = object->GetUp()) parent->GetGlobalMatrix(m);
  return m;
}

void InsertLastChild(SceneObject* object, SceneObject* parent) {
  if (SceneObject* last = static_cast<SceneObject*>(parent->GetLastChild())) {
    object->InsertAfter(last);
  } else {
    object->InsertUnder(parent);
  }
}

// Keeps a code set earlier, such as an abort, and falls back to no memory. The copies and the pool
// stay with the state for FreeBooleanState.
int32_t Fail(BooleanState* state) {
  if (!state->error) state->error = BOOLEAN_NO_MEMORY;
  if (state->result) {
    state->result->Delete(1);
    state->result = nullptr;
  }
  return state->error;
}

// Runs one operand's pass; answers the part the pass added under the group, or null.
SceneObject* RunPass(BooleanState* state, SceneObject* copy, int32_t firstRecord) {
  // A pass appends at most one object directly under the group, so a changed last child is that
  // pass's part.
  SceneObject* before = static_cast<SceneObject*>(state->result->GetLastChild());
  int32_t record = firstRecord;
  BuildResultTree(state, copy, state->result, &record);
  SceneObject* after = static_cast<SceneObject*>(state->result->GetLastChild());
  return after != before ? after : nullptr;
}

void Place(BooleanState* state, SceneObject* a, SceneObject* b, int32_t mode, SceneObject* partA,
           SceneObject* partB) {
  Matrix globalA, globalB;
  a->GetGlobalMatrix(globalA);
  b->GetGlobalMatrix(globalB);
  if (mode == BOOLEAN_WITHOUT) {
    // Unlinked first, since deleting the group would otherwise take the part with it.
    if (partA) partA->Unlink();
    state->result->Delete(1);
    state->result = partA;
    if (partA) partA->SetMg(globalA);
    return;
  }
  // The group takes A's global matrix, so A's part needs identity and B's part its matrix relative
  // to A. Without rotation, A at x = 10 and B at x = 1000 give B's part a local x of 990.
  state->result->SetMg(globalA);
  if (partA) partA->SetMl(Matrix());
  if (partB) {
    Matrix group, inverse, local;
    state->result->GetGlobalMatrix(group);
    MatrixMul(local, MatrixInvert(inverse, group), globalB);
    partB->SetMl(local);
  }
}

void FreeList(BooleanPieceList* list) {
  MemFreeBlock(&list->pieces);
  list->count = list->capacity = 0;
}

}  // namespace

int32_t TransformTreeToWorld(SceneObject* copy, const Matrix& parent, int32_t jitter) {
  if (!TriangulatePolygons(copy)) return 0;
  Matrix local, world;
  MatrixMul(world, parent, copy->GetLocalMatrix(local));
  // Children inherit this matrix, so an object on the third level is shifted by 0.0015 in x.
  if (jitter) world.offset.Add(kJitter);
  Vector* points = copy->GetPoints();
  const int32_t count = points ? copy->GetPointCount() : 0;
  for (int32_t i = 0; i < count; ++i) {
    Vector w;
    MatrixMulVector(w, world, points[i]);
    // Only the points are scaled, not the matrix handed to the children, so the factor does not
    // build up from level to level.
    points[i] = Vector(float(w.x * kBooleanScale), float(w.y * kBooleanScale), float(w.z * kBooleanScale));
  }
  for (SceneObject* child = copy->GetDown(); child; child = child->GetNext()) {
    if (!TransformTreeToWorld(child, world, jitter)) return 0;
  }
  return 1;
}

// Rebuilds the world matrix from the part's own local matrix, without the jitter, so it must run
// before Place replaces that matrix.
void TransformTreeBack(SceneObject* part, const Matrix& parent) {
  Matrix local, world, inverse;
  MatrixMul(world, parent, part->GetLocalMatrix(local));
  MatrixInvert(inverse, world);
  Vector* points = part->GetPoints();
  const int32_t count = points ? part->GetPointCount() : 0;
  for (int32_t i = 0; i < count; ++i) {
    Vector scaled(float(points[i].x / kBooleanScale), float(points[i].y / kBooleanScale),
                  float(points[i].z / kBooleanScale));
    MatrixMulVector(points[i], inverse, scaled);
  }
  part->Update();
  for (SceneObject* child = part->GetDown(); child; child = child->GetNext()) TransformTreeBack(child, world);
}

int32_t IsBooleanAborted(BooleanState* state) {
  // Without a progress window no input is polled, but an error already stored still ends the work.
  if (!state->progress || state->error) return state->error != 0;
  // Now and then the input that arrived reaches the key state; it runs no command.
  if (state->inputPoll && state->inputPoll->StopRequested(state->progress)) state->error = BOOLEAN_ABORTED;
  return state->error != 0;
}

void SetBooleanProgress(BooleanState* state, int32_t percent) {
  // The display only moves forward: after 40, a report of 30 or 40 is dropped and 41 passes.
  if (percent <= state->lastPercent) return;
  state->lastPercent = percent;
  if (state->progress) state->progress->SetProgress(percent, 1);
}

int32_t BuildResultTree(BooleanState* state, SceneObject* source, SceneObject* parent, int32_t* record) {
  if (state->error) return 0;
  SceneObject* built = nullptr;
  if (source->GetTriangleCount() > 0) {
    // The index advances even when the mesh yields nothing, so later objects still meet their own
    // records.
    built = BuildResultMesh(state, &state->meshes[(*record)++]);
    // Null alone only means that no piece was kept; the state's error tells a failure apart.
    if (state->error) return 0;
    if (built) {
      InsertLastChild(built, parent);
      if (state->keepTree) built->SetName("-");
    }
  }
  if (!built) {
    // A leaf with nothing left is dropped, but an object with children gets an empty counterpart
    // for them to hang under.
    if (!state->keepTree && !source->GetDown()) return 1;
    PolygonObject* empty = CreatePolygonObject("-", 0, 0, 0, 0);
    if (!empty || !source->CopyTo(empty, nullptr, COPY_SHOWN_TAGS_ONLY)) {
      if (empty) empty->Delete(1);
      state->error = BOOLEAN_NO_MEMORY;
      return 0;
    }
    InsertLastChild(empty, parent);
    built = empty;
  }
  for (SceneObject* child = source->GetDown(); child; child = child->GetNext()) {
    if (!BuildResultTree(state, child, built, record)) return 0;
  }
  return 1;
}

int32_t CombineObjects(BooleanState* state, Document* document, SceneObject* a, SceneObject* b, int32_t mode,
                       DialogWindow* progress, int32_t keepTree, SceneObject** result) {
  *result = nullptr;
  if (!a || !b) return BOOLEAN_NO_MEMORY;
  if (IsInTree(a, b) || IsInTree(b, a)) return BOOLEAN_NOT_INDEPENDENT;
  // A mode from a damaged key is no operation.
  if (mode < BOOLEAN_PLUS || mode > BOOLEAN_WITHOUT) return BOOLEAN_NO_MEMORY;
  state->keepTree = keepTree;
  state->progress = progress;
  state->pool = PoolCreate();
  if (!state->pool) return Fail(state);
  state->copyA = ConvertObjectTree(document, a, 0, 0);
  // Copy B stays null when copy A failed, so the one test below covers both.
  state->copyB = state->copyA ? ConvertObjectTree(document, b, 0, 0) : nullptr;
  if (!state->copyB) return Fail(state);
  const Matrix startA = ParentMatrix(a), startB = ParentMatrix(b);
  if (!TransformTreeToWorld(state->copyA, startA, 1) || !TransformTreeToWorld(state->copyB, startB, 0)) {
    return Fail(state);
  }
  if (!BuildBooleanMeshes(state, mode) || !BuildBooleanGrids(state)) return Fail(state);
  state->result = CreatePolygonObject("-", 0, 0, 0, 0);
  if (!state->result) return Fail(state);

  // Of A, every mode but BOOLEAN_CUT keeps what lies outside B.
  state->keepOutside = mode != BOOLEAN_CUT;
  state->aPass = 1;
  state->progressCounter = 0;
  SceneObject* partA = RunPass(state, state->copyA, state->firstA);
  SceneObject* partB = nullptr;
  if (mode != BOOLEAN_WITHOUT && !state->error) {
    // Of B, only the union keeps the outside. Difference and intersection keep what lies inside A,
    // which closes the opening cut into A's surface.
    state->keepOutside = mode == BOOLEAN_PLUS;
    state->aPass = 0;
    partB = RunPass(state, state->copyB, state->firstB);
  }
  // Seams are closed while both parts are still in the common scaled space; after the way back
  // their points would no longer be comparable.
  if (partA && partB && !CloseSeams(state, partA, partB)) return Fail(state);
  // RunPass returns no code, so a failure or abort within a pass shows up only here.
  if (state->error) return Fail(state);

  if (partA) TransformTreeBack(partA, startA);
  if (partB) TransformTreeBack(partB, startB);
  if (!keepTree) Place(state, a, b, mode, partA, partB);
  // Sent directly because SetBooleanProgress would drop a negative value.
  if (progress) progress->SetProgress(-1, 1);
  *result = state->result;
  // The tree now belongs to the caller; left in the state, it would be deleted by
  // FreeBooleanState.
  state->result = nullptr;
  return BOOLEAN_OK;
}

void FreeBooleanState(BooleanState* state) {
  FreeObjectPools(state);
  if (state->result) state->result->Delete(1);
  if (state->copyA) state->copyA->Delete(1);
  if (state->copyB) state->copyB->Delete(1);
  FreeList(&state->current);
  FreeList(&state->next);
  // Records, the triangle table and the cell lists all live in the pool.
  PoolDestroy(&state->pool);
  // This clears inputPoll as well, so a caller that reuses the state must set its poller again.
  std::memset(static_cast<void*>(state), 0, sizeof *state);
  MemCompactBlocks();
}

int32_t ComputeBoolean(Document* document, SceneObject* a, SceneObject* b, int32_t mode, DialogWindow* progress,
                       int32_t keepTree, SceneObject** result) {
  BooleanState state;
  std::memset(static_cast<void*>(&state), 0, sizeof state);
  KeyStatePoller poller;
  // The poller must outlive the run, as the state holds only a pointer to it. A zeroed state
  // without one cannot be ended by Escape.
  state.inputPoll = &poller;
  const int32_t code = CombineObjects(&state, document, a, b, mode, progress, keepTree, result);
  FreeBooleanState(&state);
  return code;
}

}  // namespace vorlan
