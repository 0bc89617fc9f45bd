#pragma once
// The file-type hooks of the foreign scene formats. Each format's recogniser,
// loader and writer come with its filter; until then its hook holds none, so
// its files stay unrecognised and it cannot be written.
#include <cstdint>

#include "scene/files/file_result.h"

namespace vorlan {

struct FileContext;
struct FileTypeHook;

enum : int32_t {
  HOOK_LEGACY_DOCUMENT = 1002,
  HOOK_LIGHTWAVE_SCENE = 1003,
  HOOK_LIGHTWAVE_OBJECT = 1004,
  HOOK_DXF = 1005,
  HOOK_IMAGINE = 1006,
  HOOK_QUICKDRAW_3D = 1007,
  HOOK_ILLUSTRATOR = 1008,
  HOOK_DEM = 1009,
  HOOK_VRML1 = 1010,
  HOOK_3D_STUDIO = 1011,
  HOOK_VRML2 = 1012,
  HOOK_WAVEFRONT = 1013,
  HOOK_DIRECTX = 1014,
};

inline constexpr int32_t kExportNameTag = 5650;

// The Save entry of the DXF hook (src/filters/dxf/dxf_writer.cpp).
FileResult SaveDxf(FileContext* context);
// The Save entry of the QuickDraw 3D hook (src/filters/quickdraw3d/quickdraw3d_writer.cpp).
FileResult SaveQuickDraw3D(FileContext* context);

// The hook record of a foreign format, or null for another id.
FileTypeHook* GetSceneFilterHook(int32_t id);
// Registers the hooks 1002-1009 in that order; 1, or 0 at the first refused one.
int32_t RegisterFilterFileTypes();
// Hands the hooks 1002-1009 and RegisterSceneFormats to the built-in type table.
int32_t BindFilterTypes();
// Registers the hooks 1011, 1010, 1012, 1013, 1014, then the tag type 5650;
// 1, or 0 at the first refused registration.
int32_t RegisterSceneFormats();

}  // namespace vorlan
