/*
 * Builds one page per material channel over a shared working copy and preview state, then runs
 * them as one property sheet. The constructor does all the setup and raises ready_ in its last
 * line, so a setup step that fails leaves a sheet whose Run answers 0 without opening.
 * RunMaterialSheet ties the two together for the runner that InstallMaterialSheet registers.
 */
#include "managers/sheets/material_sheet.h"

#include "managers/sheets/channel_page_rules.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

constexpr int32_t kSheetCaption = 6108;
// Tab titles in page (channel) order.
constexpr int32_t kPageTitles[StandardMaterial::kChannelCount] = {6110, 6119, 6111, 6112, 6113, 6114,
                                                                   6115, 6116, 6117, 6118, 6409, 6408};

}  // namespace

MaterialSheet::MaterialSheet(Material* material) : material_(material) {
  // The pages unbound still end their threads before the copy goes.
  pages_[CHANNEL_COLOR] = std::make_unique<MaterialPage>(CHANNEL_COLOR, 212, PAGE_FULL, &working, &state);
  pages_[CHANNEL_LUMINANCE] = std::make_unique<MaterialPage>(CHANNEL_LUMINANCE, 213, PAGE_FULL, &working, &state);
  pages_[CHANNEL_TRANSPARENCY] = std::make_unique<TransparencyPage>(&working, &state);
  pages_[CHANNEL_REFLECTION] = std::make_unique<MaterialPage>(CHANNEL_REFLECTION, 215, PAGE_FULL, &working, &state);
  pages_[CHANNEL_ENVIRONMENT] = std::make_unique<EnvironmentPage>(&working, &state);
  pages_[CHANNEL_FOG] = std::make_unique<FogMaterialPage>(&working, &state);
  pages_[CHANNEL_BUMP] = std::make_unique<BumpPage>(&working, &state);
  pages_[CHANNEL_GENLOCK] = std::make_unique<GenlockPage>(&working, &state);
  pages_[CHANNEL_HIGHLIGHT] = std::make_unique<HighlightPage>(&working, &state);
  pages_[CHANNEL_HIGHLIGHT_COLOR] =
      std::make_unique<MaterialPage>(CHANNEL_HIGHLIGHT_COLOR, 220, PAGE_FULL, &working, &state);
  pages_[CHANNEL_GLOW] = std::make_unique<GlowPage>(&working, &state);
  pages_[CHANNEL_DISPLACEMENT] = std::make_unique<DisplacementPage>(&working, &state);

  // The pages exist before the first early return, so Page() has objects to give even when the
  // sheet is not ready.
  if (!material || material->GetType() != MATERIAL_STANDARD) return;
  if (!material->CopyTo(&working, 1)) return;
  if (preview.Init(kPreviewSize, kPreviewSize, 24) != 1) return;
  preview.Clear(kWindowGrey, kWindowGrey, kWindowGrey);
  if (preview.CopyTo(&state.shown) != 1) return;
  state.render = &preview;
  state.Reset();

  const Document* document = ActiveDocument();
  const int32_t fps = document ? document->GetFps() : 0;
  const Application* application = GetApplication();
  const UnitSettings* units = application ? &application->preferences.units : nullptr;
  for (int32_t i = 0; i < StandardMaterial::kChannelCount; ++i) {
    // Without a document the pages get a null fps pointer, not a pointer to 0.
    if (!pages_[i]->SetData(&working, int32_t(sizeof working), document ? &fps : nullptr, units, false)) return;
    if (!sheet.AddPage(kPageTitles[i], pages_[i].get())) return;
  }
  ready_ = 1;
}

// The pages hold pointers to working and state, so they must go while both still exist.
MaterialSheet::~MaterialSheet() {
  for (auto& page : pages_) page.reset();
}

int32_t MaterialSheet::Run(DialogWindow* parent) {
  // ready_ is tested first: it is set only for a non-null standard material, which makes material_
  // usable in the copy below. A failed copy back answers 0, just as Cancel does.
  if (!ready_ || !sheet.Run(kSheetCaption, parent)) return 0;
  return working.CopyTo(material_, 1) ? 1 : 0;
}

int32_t RunMaterialSheet(Document*, void* window, Material* material) {
  MaterialSheet editor(material);
  return editor.Run(static_cast<DialogWindow*>(window));
}

void InstallMaterialSheet() {
  SetMaterialSheetRunner(&RunMaterialSheet);
}

}  // namespace vorlan
