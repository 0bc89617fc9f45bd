#pragma once
// Imagine object files (IFF form "TDDD"): every object description becomes a
// sphere, a plane, a polygon object, a floor or an empty object with its
// children, lamp, material and brush projection; a sky colour becomes a sky.
// The file is z-up with fixed-point numbers of 16 fraction bits.
#include <cstdint>

#include "platform/math/vector.h"
#include "platform/os/file_table.h"
#include "scene/files/file_result.h"

namespace vorlan {

class Document;
class Material;
class SceneObject;
class DialogWindow;
struct FileContext;

// The state of one load.
struct ImagineReader {
  float k = 0.0f;  // factor / 65536
  FileResult result = FILE_RESULT_OK;
  int32_t size = 0;
  SceneObject* root = nullptr;
  Document* document = nullptr;
  FileHandle file = 0;
  DialogWindow* progress = nullptr;
  int32_t loadMaterials = 0;
  int32_t position = 0;  // bytes read so far
  int32_t depth = 0;     // nested object descriptions
};

// A fixed-point triple as stored.
struct FixedTriple {
  int32_t x = 0, y = 0, z = 0;
};

int32_t RecognizeImagine(const char* path, const uint8_t* head, int32_t headLength, int32_t user);
FileResult LoadImagine(FileContext* context);

// One object description from after its header, up to its "TOBJ"; null on an
// error (the reader's result says which) and for an object of no shape.
SceneObject* ReadImagineObject(ImagineReader* reader);
void ReadImagineSky(ImagineReader* reader);
// Colour, transparency and reflection bytes (red, green, blue); the refraction
// bytes are type and index. A material of the document that compares equal is
// answered instead of a new one. Null without memory.
Material* MakeImagineMaterial(ImagineReader* reader, const uint8_t* color, const uint8_t* transparency,
                              const uint8_t* reflection, const uint8_t* refraction, int32_t specularSize,
                              int32_t bright, const char* colorMap, const char* transparencyMap,
                              const char* reflectionMap, const char* bumpMap);

// 1 when three longs were read.
int32_t ReadFixedVector(FixedTriple* out, ImagineReader* reader);
// (x k, z k, y k): the file is z-up.
Vector& FixedToVector(Vector& out, const ImagineReader* reader, const FixedTriple& fixed);
// The axis times max(size / 131072, 0.001).
void ScaleAxisByHalfSize(const ImagineReader* reader, Vector* axis, int32_t size);

}  // namespace vorlan
