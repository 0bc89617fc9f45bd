#pragma once
// Combines two objects of a document, each with its whole subtree, into a new
// object tree by union, difference, intersection or subtraction. The operands are
// never changed: the engine cuts polygon copies of both trees against each other,
// keeps each piece by an inside test against the other operand and rebuilds
// polygon objects from what is kept.
#include <cstdint>

#include "geometry/boolean/boolean_state.h"

namespace vorlan {

class DialogWindow;
class Document;
class SceneObject;

// Runs on a zeroed state, which the caller frees with FreeBooleanState. On success
// (0) *result is a new object tree that belongs to the caller and is not inserted;
// otherwise null and a BOOLEAN_* code. With keepTree every object of both trees has
// a counterpart and nothing is placed. The progress window, when given, shows the
// progress and ends the run with -5 while Escape is held in it.
int32_t CombineObjects(BooleanState* state, Document* document, SceneObject* a, SceneObject* b, int32_t mode,
                       DialogWindow* progress, int32_t keepTree, SceneObject** result);
// CombineObjects on a fresh state that is freed before it returns. Shows nothing.
int32_t ComputeBoolean(Document* document, SceneObject* a, SceneObject* b, int32_t mode, DialogWindow* progress,
                       int32_t keepTree, SceneObject** result);
// Deletes the operand copies and frees everything the run allocated; the state is
// zeroed again.
void FreeBooleanState(BooleanState* state);

}  // namespace vorlan
