// Morph: the owner's subtree takes the shape blended from the objects that the
// previous, current and next morph keys name, point by point, children with
// children. The sources' own points take part, never their caches.
#include <algorithm>

#include "animation/effects/effect_deformers.h"
#include "animation/effects/effect_support.h"
#include "platform/math/interpolation.h"
#include "scene/documents/document.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/tangent_tag.h"

namespace vorlan {

namespace {

// One object of the morph with its three sources and the matrices that take
// each into a common frame.
struct MorphSet {
  SceneObject* x;
  SceneObject* p;
  SceneObject* k;
  SceneObject* n;
  Matrix a, b, c, d;
};

// d^-1 C(f; u, v, w) with u, v, w each through its matrix, as a point or as a
// direction.
struct Blend {
  const MorphSet& set;
  Matrix dInverse;
  float f;
  bool direction;

  Vector operator()(const Vector& u, const Vector& v, const Vector& w) const {
    Vector pu, pv, pw, out;
    Map(pu, u, set.a);
    Map(pv, v, set.b);
    Map(pw, w, set.c);
    InterpolateCubicVector(out, f, pu.x, pu.y, pu.z, pv.x, pv.y, pv.z, pw.x, pw.y, pw.z);
    Map(out, out, dInverse);
    return out;
  }
  void Map(Vector& out, const Vector& v, const Matrix& m) const {
    if (direction) {
      Vector::MulMatrixDirection(out, v, m);
    } else {
      Vector::MulMatrixTo(out, v, m);
    }
  }
};

// The tangent elements of the object's tangent tag, with their count.
Tangent* Tangents(SceneObject* object, int32_t* count) {
  Tag* tag = object->GetTag(TAG_TANGENT);
  *count = tag ? tag->GetCount() : 0;
  return tag ? static_cast<Tangent*>(tag->GetData()) : nullptr;
}

void BlendTangents(const MorphSet& set, SceneObject* copy, int32_t n, const Blend& blend) {
  SceneObject* objects[4] = {set.p, set.k, set.n, copy};
  Tangent* tangents[4];
  for (int32_t i = 0; i < 4; ++i) {
    int32_t count = 0;
    tangents[i] = Tangents(objects[i], &count);
    if (!tangents[i]) return;
    // A tangent tag may hold fewer elements than its object has points.
    n = std::min(n, count);
  }
  for (int32_t i = 0; i < n; ++i) {
    StoreFinite(tangents[3][i].left, blend(tangents[0][i].left, tangents[1][i].left, tangents[2][i].left));
    StoreFinite(tangents[3][i].right, blend(tangents[0][i].right, tangents[1][i].right, tangents[2][i].right));
  }
}

void MorphObject(const MorphSet& set, float f) {
  SceneObject* copy = MakeCacheCopy(set.x);
  if (!copy) return;
  Vector* target = copy->GetPoints();
  const Vector* p = set.p->GetPoints();
  const Vector* k = set.k->GetPoints();
  const Vector* n = set.n->GetPoints();
  if (target && p && k && n) {
    const int32_t count = std::min({copy->GetPointCount(), set.p->GetPointCount(), set.k->GetPointCount(),
                                    set.n->GetPointCount()});
    Matrix dInverse;
    MatrixInvert(dInverse, set.d);
    for (int32_t i = 0; i < count; ++i) StoreFinite(target[i], Blend{set, dInverse, f, false}(p[i], k[i], n[i]));
    BlendTangents(set, copy, count, Blend{set, dInverse, f, true});
    copy->Update();
  }
  SceneObject* pc = set.p->GetDown();
  SceneObject* xc = set.x->GetDown();
  SceneObject* kc = set.k->GetDown();
  SceneObject* nc = set.n->GetDown();
  for (; pc && xc && kc && nc; pc = pc->GetNext(), xc = xc->GetNext(), kc = kc->GetNext(), nc = nc->GetNext()) {
    MorphSet child{xc, pc, kc, nc, {}, {}, {}, {}};
    Matrix local;
    MatrixMul(child.a, set.a, pc->GetLocalMatrix(local));
    MatrixMul(child.b, set.b, kc->GetLocalMatrix(local));
    MatrixMul(child.c, set.c, nc->GetLocalMatrix(local));
    MatrixMul(child.d, set.d, xc->GetLocalMatrix(local));
    MorphObject(child, f);
  }
}

}  // namespace

int32_t ApplyMorph(Document* document, SceneObject* owner, float f, const char* previousName, const char* currentName,
                   const char* nextName) {
  if (!document || !owner) return 0;
  SceneObject* k = document->FindObject(currentName);
  if (!k) return 0;
  SceneObject* p = document->FindObject(previousName);
  SceneObject* n = document->FindObject(nextName);
  MorphObject(MorphSet{owner, p ? p : k, k, n ? n : k, {}, {}, {}, {}}, f);
  return 1;
}

}  // namespace vorlan
