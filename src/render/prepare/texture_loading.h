#pragma once
// Loading the textures of the materials a picture uses, and what a render does
// about textures that could not be found.
#include <cstdint>
#include <functional>

namespace vorlan {

class DialogWindow;
class MissingTextureList;
class RenderMaterial;
class RenderProgress;
struct FrameTime;
struct MissingTextureEntry;
struct RenderParams;

// The answer of a material whose textures ran out of memory.
inline constexpr int32_t kTexturesOutOfMemory = -100;

// After loading: 2 when the new missing textures stop the render, else 0.
// They are weighed only when "Cancel If Texture Error" is set, or when the user
// may be asked, a window exists and this job had listed none before; the
// texture error dialog then decides (Cancel stops), and without it the render
// stops.
int32_t WeighMissingTextures(int32_t newCount, int32_t earlierCount, const RenderParams& params,
                             DialogWindow* window, MissingTextureEntry* first);

// InitTextures of every material of the list with the used mark, until a stop
// or a failure, with the progress timing paused meanwhile. 0 ok (also after a
// stop, which the caller tests), 1 a material ran out of memory, 2 missing
// textures stop the render.
int32_t LoadUsedTextures(RenderMaterial* first, const char* documentPath, FrameTime* time,
                         MissingTextureList* missing, const RenderParams& params, DialogWindow* window,
                         RenderProgress* progress, const std::function<int32_t()>& testBreak);

}  // namespace vorlan
