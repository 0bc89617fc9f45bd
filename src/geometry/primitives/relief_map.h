#pragma once
// The Relief Map command: a height field from a picture, its points lifted by the
// brightness of blocks of pixels. Pictures, their binding and the dialog live in
// the libraries above; they install their services here at start-up.
#include <cstdint>

#include "platform/math/vector.h"
#include "platform/os/hook.h"

namespace vorlan {

class DialogWindow;
class Document;
class PolygonObject;
struct ReliefMapDefaults;

// A bound texture. Deleting it releases the binding.
class ReliefTexture {
 public:
  virtual ~ReliefTexture() = default;
  // 1 for a picture, with its size in pixels; 0 for another kind (a shader).
  virtual int32_t GetPictureSize(int32_t* width, int32_t* height) = 0;
  // The colour (r, g, b in 0..1) at u, v in 0..1.
  virtual Vector Sample(float u, float v) = 0;
};

struct ReliefMapServices {
  // Binds the texture of path, searched from the document's file path first: 0
  // with *out set, or a negative texture error code.
  Hook<int32_t (*)(const char* documentPath, const char* path, ReliefTexture** out)> bindTexture;
  // The modal Relief Map dialog on the record; 1 for OK.
  Hook<int32_t (*)(Document* document, DialogWindow* parent, ReliefMapDefaults* record)> runDialog;
  // The message of a texture error code.
  Hook<void (*)(int32_t code, DialogWindow* parent)> showFileError;
};

// Each library sets the services it gives at start-up; tests put their own in
// and restore the ones before.
ReliefMapServices& GetReliefMapServices();

// The mesh of the record's values over a bound texture: blocks of factor x factor
// pixels (smaller for small pictures, larger while the mesh would exceed the
// element bound), width W across, heights in -H/2..H/2. Null when the picture is
// smaller than 2 x 2 or memory runs out.
PolygonObject* MakeReliefMesh(const char* name, ReliefTexture* texture, float W, float H, int32_t factor);

}  // namespace vorlan
