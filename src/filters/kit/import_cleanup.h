#pragma once
// Tidying a freshly read object tree before an importer inserts it: texture
// tags that only repeat the parent's, smoothing tags on objects without points,
// textures reset to a default projection, and file names of foreign paths.
// Nothing here reports anything.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

class SceneObject;
class TextureTagData;

// Over the sibling list and all below: a child's first texture tag that renders
// like its parent's goes, and so does the smoothing tag of an object without
// points. The top level passes null, so it keeps its texture tags.
void RemoveRedundantTags(SceneObject* list, TextureTagData* parentData);
// 1 when the two texture tags render alike: the same standard material and
// tile flag, and either no textured channel (the projection then does not
// matter) or the same projection and frame within 0.01.
int32_t TextureDataEqual(const TextureTagData* a, const TextureTagData* b);
// 1 when the three angles agree within 0.01 modulo a full turn.
int32_t TextureAnglesEqual(Vector a, Vector b);
// Every first texture tag of the tree gets the default spherical frame; seamless,
// mix and the material stay.
void ResetTextureTags(SceneObject* list);
// Degenerate and double faces removed (CleanPolygons), then the edges built from
// what is left, so every side of every face has one: a quadrangle with a corner
// on a side comes out a triangle with a new side. 0 when memory runs out.
int32_t CleanPolygonsAndBuildEdges(SceneObject* object);
// In place: the text after the last '/', else after the last ':', as a name of
// the platform that wrote it.
void ImportedPathToName(char* path);

}  // namespace vorlan
