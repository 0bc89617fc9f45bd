#pragma once
// The light dialog's lens preview threads. Each draws into its own bitmap off
// the GUI thread and, unless it was stopped, has the GUI thread show the
// drawn square centred on its dialog item (a label): the whole flare in item
// 1189, a single reflex or beam glow in item 1190.
#include <cstdint>
#include <memory>

#include "platform/os/thread.h"
#include "scene/light_data.h"

namespace vorlan {

class Bitmap;
class DialogWindow;
class Thread;

inline constexpr int32_t kFlarePreviewItem = 1189;
inline constexpr int32_t kLensPreviewItem = 1190;

// The renderers the threads call; tests put counting ones in, null puts the
// real ones back.
using FlarePreviewRenderer = int32_t (*)(Thread*, Bitmap*, int32_t, const LightData*);
using LensPreviewRenderer = int32_t (*)(Thread*, Bitmap*, const LensReflex*, const LensBeam*);
void SetLensPreviewRenderers(FlarePreviewRenderer flare, LensPreviewRenderer lens);

class ItemPreviewThread : public Thread {
 public:
  ItemPreviewThread();
  ~ItemPreviewThread() override;
  // Also makes a picture still on its way to the item stale.
  int32_t End() override;

 protected:
  // The page and the picture stay alive while the thread runs.
  void SetTarget(DialogWindow* page, Bitmap* picture, int32_t item);
  // Posts the square of the picture's smaller side from its top-left corner to
  // the GUI thread, unless a stop came; run is the value RunsSoFar gave at the start.
  void ShowSquare(int32_t run);
  int32_t RunsSoFar() const;

  DialogWindow* page_ = nullptr;
  Bitmap* picture_ = nullptr;

 private:
  int32_t item_ = 0;
  // Shared with the posted copies, which may arrive after the thread is gone.
  std::shared_ptr<int32_t> ends_;
};

// The whole lens effect of a light (item 1189).
class VisibleLightPreviewThread : public ItemPreviewThread {
 public:
  ~VisibleLightPreviewThread() override;
  void Init(DialogWindow* page, Bitmap* picture, int32_t flag, const LightData& data);
  int32_t Main() override;

 private:
  LightData data_;
  int32_t flag_ = 0;
};

// One reflex or one beam glow of a light (item 1190); the other is null.
class LensPreviewThread : public ItemPreviewThread {
 public:
  ~LensPreviewThread() override;
  void Init(DialogWindow* page, Bitmap* picture, const LightData& data, const LensReflex* reflex,
            const LensBeam* beam);
  int32_t Main() override;

 private:
  LightData data_;
  LensReflex reflex_;
  LensBeam beam_;
  bool hasReflex_ = false;
  bool hasBeam_ = false;
};

}  // namespace vorlan
