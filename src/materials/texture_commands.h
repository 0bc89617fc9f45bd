#pragma once
// The Texture menu's fittings of the active texture tag (the active tag of the
// active object when it is a texture tag, else the object's first one) to the
// object, the world, a view, a picture or a dragged rectangle, and its mirrors.
// Each answers 1 when it changed the tag's data and 0 when it did nothing; the
// editor's handlers record the undo step around them and drop it on 0.
// Results that would not be finite (NaN or huge values in the object or the tag)
// change nothing and answer 0.
#include <cstdint>

#include "platform/math/matrix.h"

namespace vorlan {

class DialogWindow;
class Document;
class ViewProjection;

// Resource strings of the commands.
inline constexpr int32_t kOnlyPlanarMessage = 6173;
inline constexpr int32_t kIncludeSubObjectsQuestion = 6323;

int32_t TextureAlignToObjectAxis(Document* document);
// The texture's axes parallel to the world's, however the object is turned.
int32_t TextureAlignToWorldAxis(Document* document);
// The texture faces the view whose camera matrix is given.
int32_t TextureAlignToView(Document* document, const Matrix& camera);
// Places and sizes the projection around the object's points (and its
// sub-objects' when the user includes them) in the texture's own turn.
int32_t TextureAdaptToObject(Document* document, DialogWindow* window);
// A Flat projection takes the proportions of a picture the user picks.
int32_t TextureAdaptToImage(Document* document, DialogWindow* window);
// A Flat projection facing the pane, covering the rectangle from (ax, ay) to
// (bx, by) in its window, at the depth of the object's position.
int32_t TextureAdaptToRegion(Document* document, float ax, float ay, float bx, float by, const ViewProjection* pane);
int32_t TextureMirrorHorizontally(Document* document);
int32_t TextureMirrorVertically(Document* document);

}  // namespace vorlan
