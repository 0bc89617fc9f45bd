#pragma once
// Reading LightWave object files (IFF form "LWOB"): the points and polygons
// become one polygon object per surface under a group named after the file,
// and every surface description a standard material with a texture projection.
#include <cstdint>

#include "scene/files/file_result.h"
#include "scene/tags/tag.h"

namespace vorlan {

class DialogWindow;
class Document;
class SceneObject;
struct FileContext;
struct FilterSettings;
struct Vector;

// Tag holding the surface number of a part; it lives only while a file is read.

// 1 when the head's first long is "FORM" and its third "LWOB".
int32_t RecognizeLightwaveObject(const char* path, const uint8_t* head, int32_t headLength, int32_t user);
// Sets materialsAdded and reads the context's file into its document.
FileResult LoadLightwaveObject(FileContext* context);
// 0 or an error code: -2 not opened, -1 out of memory or a failed triangulation,
// -6 a chunk longer than the file, a record cut by its chunk or a polygon naming
// a missing point, -7 a short read. *result (may be null) receives the object
// inserted (the group, or its only part), or null. Materials made stay in the
// document on an error; the objects do not.
FileResult LightwaveObjectReader(Document* document, SceneObject** result, DialogWindow* progress,
                                 const char* path, const FilterSettings* settings, int32_t loadObjects,
                                 int32_t loadMaterials, int32_t mode);
// Points and parts the readers of this process went over to build parts and
// give them their surfaces, for the tests.
int64_t GetLightwaveObjectWork();
// Sets the object's position and moves its points, texture positions and
// children by the difference, so that nothing moves in the world.
void PlaceObjectAxis(SceneObject* object, const Vector& position);

}  // namespace vorlan
