#pragma once
// The light sheet's pages with lens previews: the Glow page (five glow
// elements, five beams and the ring, template 374), the Reflexes page (up to
// forty reflexes, template 370) and the Beam Editor dialog (one beam, 371).
// Every edit switches its side's lens preset to Manual.
#include <cstdint>

#include "managers/dialogs/lens_preview_threads.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/gui/value_dialog.h"
#include "scene/light_data.h"

namespace vorlan {

struct LightSheetData;

// index within 0..count-1: what a combo or slider shows for a value beyond its list.
int32_t ClampIndex(int32_t index, int32_t count);

// A page whose previews render on worker threads. Every handler ends them
// before it writes the record; they read a copy of the light taken at start.
class LightPreviewPage : public ValueDialog {
 public:
  LightPreviewPage(int32_t templateId, LightSheetData* data);
  int32_t CanClose() override;
  int32_t KeyDown(int32_t key) override;
  // Ends the page's preview threads (stop request, then wait).
  virtual void StopPreview();

 protected:
  // The whole lens effect into item 1189.
  void StartFlare(int32_t flag);
  // The swatch picture filled with the colour, then drawn.
  void PaintColour(Bitmap* swatch, int32_t item, const Vector& colour);

  LightSheetData* data_;
  Bitmap flarePicture_;
  VisibleLightPreviewThread flare_;
};

// Five glow elements, five beams and the ring.
class GlowEditorPage : public LightPreviewPage {
 public:
  explicit GlowEditorPage(LightSheetData* data);
  ~GlowEditorPage() override;
  int32_t InitValues() override;
  void DrawItem(int32_t id) override;
  int32_t EditChanged(int32_t id) override;
  int32_t OnCommand(int32_t id) override;

 private:
  void FillGlow();
  void FillBeam();
  void FillRing();
  // The fields of the shown glow element and beam; false when one is refused.
  bool CheckElements();
  void Edited();

  Bitmap glowSwatch_, beamSwatch_, ringSwatch_;
};

// Up to forty reflexes, one shown at a time, with its own preview.
class ReflexEditorPage : public LightPreviewPage {
 public:
  explicit ReflexEditorPage(LightSheetData* data);
  ~ReflexEditorPage() override;
  int32_t InitValues() override;
  void DrawItem(int32_t id) override;
  int32_t EditChanged(int32_t id) override;
  int32_t SliderTrack(int32_t id, int32_t position) override;
  int32_t OnCommand(int32_t id) override;
  void StopPreview() override;

 private:
  // Sliders, texts, fields and swatch of the selected element, then the previews.
  void Refresh();
  // The element alone, and the whole effect unless a slider is being dragged.
  void RestartPreviews();
  void SliderMoved(int32_t id, int32_t position);
  void AddElement();
  void RemoveElement();
  int32_t Count() const;
  LensReflex& Selected();

  Bitmap elementPicture_, swatch_;
  LensPreviewThread element_;
};

// One beam of a light: thickness, beams, breaks, width and three switches.
class BeamEditorDialog : public ValueDialog {
 public:
  BeamEditorDialog(const LightData& light, LensBeam* beam);
  ~BeamEditorDialog() override;
  int32_t InitValues() override;
  int32_t CanClose() override;
  int32_t SliderTrack(int32_t id, int32_t position) override;
  int32_t OnCommand(int32_t id) override;
  void StopPreview();

 private:
  void ShowLabels();
  void StartPreview();

  const LightData& light_;
  LensBeam* beam_;
  Bitmap picture_;
  LensPreviewThread preview_;
};

// The Beam Editor on the beam with backup; 1 on OK.
int32_t RunBeamEditorDialog(DialogWindow* parent, const LightData& light, LensBeam* beam);

}  // namespace vorlan
