#pragma once
// The bones' derived matrices and the deformation of an object's points by the
// activated bones gathered below it.
#include <cstdint>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace vorlan {

class DeformerList;
class Document;
class SceneObject;
class Thread;

// Brings the derived state of every activated bone of the sibling chain and
// below it up to date. a is the chain parent's current world matrix, b its rest
// world matrix; parentBone the nearest activated bone above, or null. A render
// runs it over the whole tree before converting a frame.
void ComputeBoneMatrices(SceneObject* first, SceneObject* parentBone, const Matrix& a, const Matrix& b);
// The whole tree of a document, from the identity; the views run it before every
// redraw.
void UpdateDocumentBones(Document* document);

// Deforms the points (in the object's own space; gi the inverse of its global
// matrix) by the list's gathered bones. Works on copies of the bones' records, so
// the scene is only read. A break reported by the thread leaves the current and
// later points unchanged.
void DeformPointsByBones(DeformerList* list, Vector* points, int32_t count, Matrix gi, Thread* breaker);

// Installs the deformation as the scene's bone step.
void InstallBoneHooks();

}  // namespace vorlan
