#pragma once
// The material preview's scene as render records, and its render: the
// materials describe the scene, the renderer builds and renders it.
#include <cstdint>

namespace vorlan {

class Bitmap;
class RenderFrame;
class Thread;
struct PreviewSceneDescription;

// Where the preview camera stands (on the -z side, looking along +z at the
// sphere's centre) and its focal length.
inline constexpr float kPreviewCameraDistance = 350.0f;
inline constexpr float kPreviewFocalLength = 80.0f;

// Fills the frame's scene data and parameters from the description in a pool
// of the frame's own: 1, or 0 when memory is short. Release it in every case.
int32_t BuildPreviewFrame(const PreviewSceneDescription* scene, RenderFrame* frame);
// Gives back the sphere mesh and the frame's pool.
void ReleasePreviewFrame(RenderFrame* frame);
// Renders the description into the bitmap with a progress of its own and the
// thread as break thread: a render result code (6 when stopped).
int32_t RenderPreview(const PreviewSceneDescription* scene, Thread* thread, Bitmap* target);
// The materials' entry: 1 when the picture was rendered, else 0.
int32_t RenderPreviewDescription(const PreviewSceneDescription* scene, Thread* thread, Bitmap* target);

// Puts TessellateSphere and RenderPreviewDescription into the materials'
// render service table.
void InstallPreviewServices();

}  // namespace vorlan
