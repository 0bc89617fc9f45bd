/*
 * Renders lens previews on worker threads and hands the finished picture to a label on the GUI
 * thread. Init stores the target and copies the light data, Main notes the current run number,
 * draws, and passes that number to ShowSquare. ShowSquare posts a copy of the image to the label,
 * and the posted call compares run numbers again when it arrives. End raises the shared number,
 * which turns copies posted earlier into stale ones. Init takes no lock, so it must not be called
 * while the thread is running.
 */
#include "managers/dialogs/lens_preview_threads.h"

#include <QImage>
#include <QLabel>
#include <QMetaObject>
#include <QPixmap>
#include <algorithm>
#include <atomic>

#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/draw_dib.h"
#include "platform/gui/dialog_window.h"
#include "platform/os/hook.h"
#include "render/effects/lens_previews.h"

namespace vorlan {

namespace {

// Unset, the real renderers draw.
Hook<FlarePreviewRenderer> flareRenderer;
Hook<LensPreviewRenderer> lensRenderer;

}  // namespace

void SetLensPreviewRenderers(FlarePreviewRenderer flare, LensPreviewRenderer lens) {
  flareRenderer.Set(flare);
  lensRenderer.Set(lens);
}

ItemPreviewThread::ItemPreviewThread() : ends_(std::make_shared<int32_t>(0)) {}

ItemPreviewThread::~ItemPreviewThread() { End(); }

// The number is raised before the base class ends the thread, so a picture posted while the thread
// is still finishing already counts as stale.
int32_t ItemPreviewThread::End() {
  std::atomic_ref<int32_t>(*ends_).fetch_add(1);
  return Thread::End();
}

int32_t ItemPreviewThread::RunsSoFar() const { return std::atomic_ref<int32_t>(*ends_).load(); }

void ItemPreviewThread::SetTarget(DialogWindow* page, Bitmap* picture, int32_t item) {
  page_ = page;
  picture_ = picture;
  item_ = item;
}

void ItemPreviewThread::ShowSquare(int32_t run) {
  if (TestBreak() || !page_ || !picture_ || !picture_->pixels) return;
  QWidget* control = page_->GetControl(item_);
  const int32_t side = std::min(picture_->width, picture_->height);
  if (!control || side <= 0) return;
  // copy() makes a deep copy, so the posted call does not depend on the bitmap's pixels, which may
  // be redrawn or freed before it runs. A 200 x 100 picture gives its left 100 x 100 part.
  const QImage square = DibToImage(picture_->pixels, picture_->dib, picture_->palette).copy(0, 0, side, side);
  if (square.isNull()) return;
  // The control is the call's receiver: a page closed meanwhile drops the call.
  QMetaObject::invokeMethod(
      control,
      [control, square, run, ends = ends_] {
        // Runs on the GUI thread, possibly long after posting. If run was 0 and End has since
        // raised the count to 1, the picture is dropped.
        auto* label = qobject_cast<QLabel*>(control);
        if (!label || std::atomic_ref<int32_t>(*ends).load() != run) return;
        label->setAlignment(Qt::AlignCenter);
        label->setPixmap(QPixmap::fromImage(square));
      },
      Qt::QueuedConnection);
}

// Ends the thread here and not just in the base destructor, because Main uses data_ and the
// override itself, which are gone by the time the base destructor runs.
VisibleLightPreviewThread::~VisibleLightPreviewThread() { End(); }

void VisibleLightPreviewThread::Init(DialogWindow* page, Bitmap* picture, int32_t flag, const LightData& data) {
  SetTarget(page, picture, kFlarePreviewItem);
  data_ = data;
  flag_ = flag;
}

int32_t VisibleLightPreviewThread::Main() {
  // Read before drawing: a number read afterwards would already include an End that came during
  // the drawing, and the stale picture would pass as current.
  const int32_t run = RunsSoFar();
  if (!picture_) return 0;
  const FlarePreviewRenderer flare = flareRenderer.Get();
  const int32_t result = (flare ? flare : &RenderFlarePreview)(this, picture_, flag_, &data_);
  ShowSquare(run);
  return result;
}

LensPreviewThread::~LensPreviewThread() { End(); }

void LensPreviewThread::Init(DialogWindow* page, Bitmap* picture, const LightData& data, const LensReflex* reflex,
                             const LensBeam* beam) {
  SetTarget(page, picture, kLensPreviewItem);
  data_ = data;
  hasReflex_ = reflex != nullptr;
  hasBeam_ = beam != nullptr;
  // Without a reflex or beam the old copy stays in place, but its flag is false, so Main passes
  // null for it.
  if (reflex) reflex_ = *reflex;
  if (beam) beam_ = *beam;
}

int32_t LensPreviewThread::Main() {
  const int32_t run = RunsSoFar();
  if (!picture_) return 0;
  const LensPreviewRenderer lens = lensRenderer.Get();
  const int32_t result = (lens ? lens : &RenderLensPreview)(
      this, picture_, hasReflex_ ? &reflex_ : nullptr, hasBeam_ ? &beam_ : nullptr);
  ShowSquare(run);
  return result;
}

}  // namespace vorlan
