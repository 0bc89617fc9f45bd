/*
 * Renders either a grid of views, each saved as a numbered frame, or one panoramic picture.
 * RenderVR opens the output, sets the document's time and picks the path by mode; the grid path
 * recopies the document into a scratch view, places its object or camera, renders and saves, once
 * per grid cell. A render or save that fails ends the loop with its result code. The output is
 * closed through EndPictureOutput in every case, even when opening it failed.
 */
#include "render/output/vr_render.h"

#include <algorithm>
#include <cmath>

#include "platform/math/matrix.h"
#include "platform/math/rotation.h"
#include "render/output/picture_output.h"
#include "render/output/sub_frames.h"
#include "render/render_frame.h"
#include "render/render_job.h"
#include "scene/documents/document.h"
#include "scene/settings/render_settings.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

constexpr int32_t kStringPreparing = 6056;

}  // namespace

int32_t VrColumns(const RenderSettings& settings) {
  // The lower limit also protects the angle calculation, which divides by this count.
  return std::clamp(settings.horizontalSteps, 1, kMaxVrSteps);
}

int32_t VrRows(const RenderSettings& settings) {
  return std::clamp(settings.verticalSteps, 1, kMaxVrSteps);
}

// The end angles are not reached, so a full turn does not show its first view twice: four columns
// from 0 to 2 pi give 0, pi/2, pi and 3 pi/2. Rows start at verticalTo and move towards
// verticalFrom.
void VrViewAngles(const RenderSettings& s, int32_t i, int32_t j, float* heading, float* pitch) {
  *heading = s.horizontalFrom + (s.horizontalTo - s.horizontalFrom) * float(i) / float(VrColumns(s));
  *pitch = s.verticalTo + (s.verticalFrom - s.verticalTo) * float(j) / float(VrRows(s));
}

void PlaceVrView(Document* view, int32_t mode, float heading, float pitch) {
  if (mode == VR_OBJECT_MOVIE) {
    if (SceneObject* object = view->GetActiveObject()) object->SetRotation(heading, pitch, 0.0f);
    return;
  }
  SceneObject* camera = view->GetActiveCamera();
  if (!camera) return;
  if (mode == VR_PANORAMIC_MOVIE) {
    camera->SetRotation(heading, pitch, 0.0f);
    return;
  }
  Matrix global;
  camera->GetGlobalMatrix(global);
  const Vector& p = global.offset;
  // Only the distance survives from the old placement. A camera at (3, 0, 4) has d = 5 and goes to
  // (0, 0, -5) for heading and pitch 0, looking along +z at the origin.
  const double d = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
  Matrix m;
  HpbToMatrix(m, heading, pitch, 0.0f);
  // Along its z axis the camera looks at the origin from distance d.
  m.offset = Vector(float(d * std::sin(heading) * std::cos(pitch)), float(-d * std::sin(pitch)),
                    float(-d * std::cos(heading) * std::cos(pitch)));
  camera->SetMg(m);
}

int32_t RenderJob::RenderVRViews(int32_t mode, Document* view, int32_t alphaChannel,
                                 int32_t depthChannel) {
  const int32_t columns = VrColumns(settings);
  const int32_t rows = VrRows(settings);
  logRecord.frameCount = columns * rows;
  if (!view->CreateDefaultCamera()) return RENDER_NO_MEMORY;
  int32_t frame = 0;
  for (int32_t j = 0; j < rows; ++j) {
    for (int32_t i = 0; i < columns; ++i, ++frame) {
      // A stop is reported as finished, not as an error; the views saved so far remain counted as
      // a normal end.
      if (StopRequested()) return RENDER_FINISHED;
      progress.SetStatus(kStringPreparing, nullptr);
      // A fresh copy for each view, so that a placement starts from the document's own state and
      // not from the previous view's.
      if (!CopyDocumentForSubFrame(&document, view)) return RENDER_NO_MEMORY;
      Time seconds;
      // The frame number is passed as whole seconds. It runs on across rows: with 10 columns,
      // column 3 of row 2 is frame 23.
      seconds.Set(frame, 1);
      progress.SetFrame(seconds);
      float heading = 0.0f;
      float pitch = 0.0f;
      VrViewAngles(settings, i, j, &heading, &pitch);
      PlaceVrView(view, mode, heading, pitch);
      RenderFrame render;
      render.threadPark = &threadPark_;
      const int32_t result = render.Render(view, nullptr, settings, outputWindow, port, alphaChannel,
                                           depthChannel, &logRecord.missingTextures, &progress, this,
                                           1, askUser, -1, -1, -1, -1, -1, -1, 0.0f, 0.0f);
      if (result != RENDER_FINISHED) return result;
      if (!SaveFrame(outputWindow, port, &progress, &settings, frame, alphaChannel, depthChannel,
                     askUser)) {
        return RENDER_SAVE_FAILED;
      }
    }
  }
  return RENDER_FINISHED;
}

int32_t RenderJob::RenderVR() {
  const int32_t mode = std::clamp(settings.panorama, int32_t(VR_OBJECT_MOVIE), int32_t(VR_PANORAMIC_PICTURE));
  // Changed in the job's own settings before the output is opened, so that each view is a single
  // whole frame without sub-frames or field passes.
  settings.fieldRendering = 0;
  settings.sceneMotionBlur = 0;
  settings.objectMotionBlur = 0;
  int32_t alphaChannel = 0;
  int32_t depthChannel = 0;
  Document view;
  // The single picture uses -1 here and again as its frame number in SaveFrame, while the movies
  // number their frames from 0.
  int32_t result = BeginPictureOutput(mode == VR_PANORAMIC_PICTURE ? -1 : 0, &alphaChannel,
                                      &depthChannel);
  if (result == RENDER_FINISHED) {
    document.SetTime(document.GetTime(), 0, 1, 0, 0);
    logRecord.frameCount = 1;
    logRecord.sceneMotionBlur = 0;
    logRecord.fields = 0;
    if (mode == VR_PANORAMIC_PICTURE) {
      RenderFrame render;
      render.threadPark = &threadPark_;
      result = render.Render(&document, nullptr, settings, outputWindow, port, alphaChannel,
                             depthChannel, &logRecord.missingTextures, &progress, this, 1, askUser,
                             -1, -1, -1, -1, -1, -1, 0.0f, 0.0f);
      if (result == RENDER_FINISHED &&
          !SaveFrame(outputWindow, port, &progress, &settings, -1, alphaChannel, depthChannel,
                     askUser)) {
        result = RENDER_SAVE_FAILED;
      }
    } else {
      result = RenderVRViews(mode, &view, alphaChannel, depthChannel);
    }
  }
  // The view is declared outside the branches because it is still handed over here, also when it
  // was never filled.
  return EndPictureOutput(result, &view, alphaChannel, depthChannel);
}

}  // namespace vorlan
