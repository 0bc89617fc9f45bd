#pragma once
// Skin Object: triangles stretched between consecutive layers (the spline trees
// below the active object, in tree order) without resampling them; a single
// closed layer gives a flat cap.
#include <cstdint>

#include "platform/math/vector.h"
#include "scene/polygon_elements.h"

namespace vorlan {

class DialogWindow;
class Document;

// The distances between consecutive points from first to last, plus the one
// back to the first when closed.
double ContourLength(int32_t first, int32_t last, int32_t closed, const Vector* points);
// The ring of count points from base (a chain when open); base += count.
void AddContourRingEdges(Edge*& cursor, int32_t* base, int32_t count, int32_t closed);
// 1 on success, also when a single layer made nothing; 0 on a refusal or failure.
int32_t CmdSkinObject(Document* document, DialogWindow* parent);

}  // namespace vorlan
