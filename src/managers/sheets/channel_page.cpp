/*
 * Edits one colour and optionally one texture through a ChannelBinding whose pointers lead
 * straight to the edited values, so sliders and fields take effect before OK. Handlers that change
 * a bound value first stop the preview worker, which reads the same material, then repaint the
 * swatch or texture picture where needed and start a new render. A finished render passes from the
 * worker's Main through PostPreview to PreviewFinished on the GUI thread, where its run number
 * must still match. On OK, CheckBlocks validates the fields.
 */
#include "managers/sheets/channel_page.h"

#include <QMetaObject>
#include <QObject>

#include <cstring>

#include "managers/dialogs/dialog_data.h"
#include "managers/materials/material_drops.h"
#include "managers/relief_map_dialog.h"
#include "managers/sheets/channel_dialogs.h"
#include "managers/sheets/channel_page_rules.h"
#include "materials/bitmap_resource.h"
#include "materials/material_channel.h"
#include "materials/resource_cache.h"
#include "materials/standard_material.h"
#include "materials/texture_file_search.h"
#include "platform/gui/file_requester.h"
#include "platform/os/file_system.h"
#include "platform/os/path.h"
#include "platform/os/res_string.h"
#include "platform/os/startup.h"
#include "platform/os/text.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/frame_time.h"

namespace vorlan {

namespace {

using enum RangeCheck;

// The slider, field and label arrays run in parallel: index k is the same colour component in all
// three, and also in the positions arrays used below.
constexpr int32_t kColourSliders[3] = {CHANNEL_ITEM_SLIDER_R, CHANNEL_ITEM_SLIDER_G, CHANNEL_ITEM_SLIDER_B};
constexpr int32_t kColourFields[3] = {CHANNEL_ITEM_FIELD_R, CHANNEL_ITEM_FIELD_G, CHANNEL_ITEM_FIELD_B};
constexpr int32_t kColourLabels[3] = {1080, 1078, 1082};
// First of three consecutive string ids: InitColourBlock loads 6122 to 6124 for RGB or 6125 to
// 6127 for HSV.
constexpr int32_t kRgbLabelTexts = 6122;
constexpr int32_t kHsvLabelTexts = 6125;
// Shown in the size text when a bitmap reports no depth of its own.
constexpr int32_t kPictureDepth = 24;
// The same limit as kMaxFactor, in percent for the checks on OK; kMaxFactor clamps values while
// they are being typed.
constexpr double kMaxPercent = 1000.0;
// Brightness and strength: 0..10 (0..1000 %), the slider only to 100 %.
constexpr float kMaxFactor = 10.0f;

// Gives 0 to 2, or -1 when the id is not in the list, so it also serves as a membership test.
int32_t ComponentIndex(const int32_t (&items)[3], int32_t id) {
  for (int32_t k = 0; k < 3; ++k) {
    if (items[k] == id) return k;
  }
  return -1;
}

bool Accepting(int32_t id) {
  return id == kIdOk || id == 71;
}

}  // namespace

// Ends the worker while this class's Main and fields still exist; by the time the base destructor
// runs they are gone.
ChannelPreviewThread::~ChannelPreviewThread() {
  End();
}

// Runs on the worker thread. A stop request seen before the start skips the render altogether. One
// seen afterwards marks the picture invalid and posts nothing, so that RefreshBlocks knows to
// render again.
int32_t ChannelPreviewThread::Main() {
  if (!TestBreak()) MaterialPreviewThread::Main();
  // Valid only when the render ran to its end without a stop request.
  const bool finished = TestBreak() == 0;
  if (valid) valid->store(finished ? 1 : 0);
  if (finished && page) page->PostPreview(run);
  return 0;
}

ChannelPage::ChannelPage(int32_t templateId) : ValueDialog(templateId), mailbox_(new QObject()) {
  ResetBinding();
}

// The worker holds a pointer to this page, so it has to end before the window closes and the
// members go away.
ChannelPage::~ChannelPage() {
  StopPreview();
  Close();
}

// Brightness and strength share one spare, so code may read through either pointer without a null
// test, as UpdateTexturePreview does with strength. textureName, interpolation and channel go back
// to null and need testing before use.
void ChannelPage::ResetBinding() {
  binding_ = ChannelBinding();
  binding_.colour = &spareColour_;
  binding_.brightness = &spareReal_;
  binding_.strength = &spareReal_;
}

// Starting from a reset binding also clears previewOn, so the refresh at the end fills the
// controls without starting a render.
int32_t ChannelPage::ShowColourBlock(Vector* colour, float* brightness) {
  ResetBinding();
  binding_.colour = colour;
  binding_.brightness = brightness;
  binding_.hasBrightness = 1;
  binding_.checkColour = 1;
  return RefreshBlocks(true, false);
}

Document* ChannelPage::PreviewDocument() const {
  return ActiveDocument();
}

// out must hold kMaxPath characters. Without an active document it becomes an empty string.
void ChannelPage::DocumentPath(char* out) const {
  Document* document = PreviewDocument();
  out[0] = 0;
  if (document) JoinPath(out, document->GetDirectory(), document->GetName());
}

// --- Preview ---

void ChannelPage::StopPreview() {
  // A picture posted from here on belongs to an old run.
  ++run_;
  thread_.End();
}

// Answers 0 and leaves everything as it is when the page has no preview, no material or no picture
// to render into.
int32_t ChannelPage::RestartPreview() {
  if (!binding_.previewOn || !material_ || !state_->render) return 0;
  StopPreview();
  DrawItem(CHANNEL_ITEM_PREVIEW);
  // The thread's fields are set between StopPreview and Start, while no worker is reading them.
  // StopPreview has also raised run_, so this render gets a number of its own.
  thread_.Init(0, PreviewDocument(), material_, state_->render);
  thread_.page = this;
  thread_.valid = &state_->previewValid;
  thread_.run = run_;
  // Set before Start, so that a worker cut short can still overwrite it with 0. While the render
  // goes on, the 1 keeps RefreshBlocks from starting another.
  state_->previewValid = 1;
  return thread_.Start(true, 1);
}

// Called on the worker thread. The queued call runs later in the thread that owns mailbox_, and Qt
// drops it if mailbox_ is destroyed first, so the captured page pointer is not used after the page
// is gone.
void ChannelPage::PostPreview(int32_t run) {
  QMetaObject::invokeMethod(
      mailbox_.get(), [this, run] { PreviewFinished(run); }, Qt::QueuedConnection);
}

// Drops pictures that arrive late. If run 4 posts its picture and a slider then moves, StopPreview
// raises run_ to 5 and the queued call for run 4 returns here.
void ChannelPage::PreviewFinished(int32_t run) {
  if (run != run_ || !IsOpen() || !state_->render) return;
  // The page draws from its own copy, because the next worker renders into the same render bitmap.
  if (state_->render->CopyTo(&state_->shown) != 1) return;
  ++shownPreviews_;
  DrawItem(CHANNEL_ITEM_PREVIEW);
}

int32_t ChannelPage::CanClose() {
  StopPreview();
  return 1;
}

int32_t ChannelPage::KeyDown(int32_t) {
  StopPreview();
  return 1;
}

// Pictures without pixels are skipped, so this may be called before the blocks have been set up.
void ChannelPage::DrawItem(int32_t id) {
  if (id == CHANNEL_ITEM_SWATCH && swatch_.pixels) {
    swatch_.Blit(this, id);
  } else if (id == CHANNEL_ITEM_PREVIEW && state_->shown.pixels) {
    DrawPictureCentred(this, id, &state_->shown);
  } else if (id == CHANNEL_ITEM_TEXTURE_PREVIEW && texturePicture_.pixels) {
    texturePicture_.Blit(this, id);
  }
}

void ChannelPage::MouseDown(int32_t x, int32_t y, int32_t button) {
  int32_t ix, iy, width, height;
  // GetItemRect comes first in the condition because the four rectangle values are uninitialised
  // until it succeeds. The right and bottom edges lie outside: x runs from ix to ix + width - 1.
  if (button == 1 && GetItemRect(CHANNEL_ITEM_TEXTURE_PREVIEW, &ix, &iy, &width, &height) && x >= ix &&
      y >= iy && x < ix + width && y < iy + height) {
    Command(CHANNEL_ITEM_TEXTURE_PREVIEW);
  }
}

// --- Blocks ---

int32_t ChannelPage::RefreshBlocks(bool colourBlock, bool textureBlock) {
  if (colourBlock && !InitColourBlock()) return 0;
  if (textureBlock && !InitTextureBlock()) return 0;
  // A render that has finished or is still running is kept, so showing another page of the sheet
  // does not repeat it.
  if (binding_.previewOn && !state_->previewValid) RestartPreview();
  return 1;
}

// A template without a swatch item is accepted; failure is reported only when the item exists and
// its picture cannot be fitted.
int32_t ChannelPage::InitColourBlock() {
  int32_t x, y, width, height;
  if (GetItemRect(CHANNEL_ITEM_SWATCH, &x, &y, &width, &height) &&
      !FitPictureToItem(this, CHANNEL_ITEM_SWATCH, &swatch_)) {
    return 0;
  }
  const int32_t mode = GetUnits().colorMode;
  const int32_t labels = IsHsvMode() ? kHsvLabelTexts : kRgbLabelTexts;
  const int32_t scale = ColourSliderScale(mode);
  int32_t positions[3];
  ColourToSliders(*binding_.colour, mode, positions);
  for (int32_t k = 0; k < 3; ++k) {
    char text[kResStringSize];
    LoadResString(labels + k, text);
    SetString(kColourLabels[k], text);
    SetSliderRange(kColourSliders[k], 0, scale);
    SetSliderPos(kColourSliders[k], positions[k]);
  }
  // The slider ends at 100 % although the field allows more: a brightness of 2.5 shows as 250 % in
  // the field with the slider at its right end.
  SetSliderRange(CHANNEL_ITEM_BRIGHTNESS_SLIDER, 0, 100);
  EnableItem(CHANNEL_ITEM_BRIGHTNESS_SLIDER, binding_.hasBrightness != 0);
  EnableItem(CHANNEL_ITEM_BRIGHTNESS, binding_.hasBrightness != 0);
  if (binding_.hasBrightness) {
    SetSliderPos(CHANNEL_ITEM_BRIGHTNESS_SLIDER, SliderPosition(double(*binding_.brightness) * 100.0, 0, 100));
    SetPercent(CHANNEL_ITEM_BRIGHTNESS, *binding_.brightness);
  }
  SetColor(CHANNEL_ITEM_FIELD_R, CHANNEL_ITEM_FIELD_G, CHANNEL_ITEM_FIELD_B, *binding_.colour);
  PaintSwatch();
  return 1;
}

void ChannelPage::PaintSwatch() {
  // The qualifier is needed because the member function of the same name hides the free one.
  vorlan::PaintSwatch(&swatch_, *binding_.colour, binding_.hasBrightness ? *binding_.brightness : 1.0f);
  DrawItem(CHANNEL_ITEM_SWATCH);
}

// Unlike the swatch, the texture picture is required here: if it cannot be fitted, the refresh
// fails.
int32_t ChannelPage::InitTextureBlock() {
  if (!FitPictureToItem(this, CHANNEL_ITEM_TEXTURE_PREVIEW, &texturePicture_)) return 0;
  SetSliderRange(CHANNEL_ITEM_STRENGTH_SLIDER, 0, 100);
  EnableItem(CHANNEL_ITEM_STRENGTH_SLIDER, binding_.hasStrength != 0);
  EnableItem(CHANNEL_ITEM_STRENGTH, binding_.hasStrength != 0);
  EnableItem(CHANNEL_ITEM_INTERPOLATION, binding_.hasInterpolation != 0);
  if (binding_.hasStrength) {
    SetSliderPos(CHANNEL_ITEM_STRENGTH_SLIDER, SliderPosition(double(*binding_.strength) * 100.0, 0, 100));
    SetPercent(CHANNEL_ITEM_STRENGTH, *binding_.strength);
  }
  if (binding_.hasInterpolation && binding_.interpolation) SetSelection(CHANNEL_ITEM_INTERPOLATION, *binding_.interpolation);
  if (binding_.textureName) {
    if (keepWholePath_) {
      SetString(CHANNEL_ITEM_TEXTURE, binding_.textureName);
    } else {
      SetFileName(CHANNEL_ITEM_TEXTURE, binding_.textureName);
    }
  }
  UpdateTexturePreview();
  return 1;
}

// Binds the texture just long enough to draw it, then frees it again. The result is InitTexture's
// error, which ChooseImage reports to the user. It is also 0 when there is no channel or picture
// and nothing was tried.
int32_t ChannelPage::UpdateTexturePreview() {
  MaterialChannel* channel = binding_.channel;
  if (!channel || !texturePicture_.pixels) return 0;
  Document* document = PreviewDocument();
  FrameTime time;
  if (document) {
    time.time = document->GetTime();
    time.fps = document->GetFps();
  }
  char path[kMaxPath];
  DocumentPath(path);
  const int32_t error = channel->InitTexture(path, &time);
  // Valid only until FreeTexture below, so everything taken from the resource is drawn or
  // formatted before that call.
  CachedResource* resource = error == 0 ? channel->resource : nullptr;
  const int32_t kind = resource ? resource->GetType() : 0;
  if (kind == RESOURCE_CHANNEL_SHADER) {
    FillShaderPreview(&texturePicture_, resource, channel, *binding_.strength, time.time.Get());
    SetString(CHANNEL_ITEM_SIZE_TEXT, "");
  } else if (kind == RESOURCE_BITMAP) {
    auto* picture = static_cast<BitmapResource*>(resource);
    // Strength is passed in steps of 1/256: 0.5 gives 128, 1.0 gives 256 and the maximum of 10.0
    // gives 2560.
    ScalePictureInto(picture->Picture(), &texturePicture_, SliderPosition(double(*binding_.strength) * 256.0, 0, 2560));
    char size[64];
    FormatPictureSize(size, int32_t(sizeof size), picture->width, picture->height,
                      picture->bitmap.depth > 0 ? picture->bitmap.depth : kPictureDepth);
    SetString(CHANNEL_ITEM_SIZE_TEXT, size);
  } else {
    texturePicture_.Clear(kWindowGrey, kWindowGrey, kWindowGrey);
    SetString(CHANNEL_ITEM_SIZE_TEXT, "");
  }
  DrawItem(CHANNEL_ITEM_TEXTURE_PREVIEW);
  channel->FreeTexture();
  return error;
}

void ChannelPage::ApplyEditRule() {
  EnableItem(CHANNEL_ITEM_EDIT, EditButtonEnabled(binding_.channel, movieTimingAllowed_ != 0));
}

void ChannelPage::SetUsedBoxes() {
  if (!material_) return;
  for (int32_t k = 0; k < 12; ++k) SetCheck(kUsedChannelBoxes[k], material_->used[k] ? 1 : 0);
}

// --- Handlers ---

void ChannelPage::ColourSliderMoved(int32_t id, int32_t position, bool final) {
  // Both callers have already tested the id, so k is 0 to 2 here and can index the arrays.
  const int32_t k = ComponentIndex(kColourSliders, id);
  StopPreview();
  int32_t positions[3];
  // The moved slider's position comes from the argument and the other two are read from their
  // controls.
  for (int32_t i = 0; i < 3; ++i) positions[i] = i == k ? position : GetSliderPos(kColourSliders[i]);
  const float scale = float(ColourSliderScale(GetUnits().colorMode));
  SetColorComponent(kColourFields[k], float(positions[k]) / scale);
  *binding_.colour = SlidersToColour(positions, GetUnits().colorMode);
  PaintSwatch();
  // During a drag the preview stays stopped; the render starts once OnCommand reports the final
  // position.
  if (final) RestartPreview();
}

void ChannelPage::ColourFieldEdited(int32_t id) {
  const int32_t k = ComponentIndex(kColourFields, id);
  float component = 0.0f;
  // Text that does not read as a number leaves the colour alone and the running preview
  // undisturbed.
  if (!GetColorComponent(id, &component)) return;
  StopPreview();
  Vector colour;
  GetColor(CHANNEL_ITEM_FIELD_R, CHANNEL_ITEM_FIELD_G, CHANNEL_ITEM_FIELD_B, &colour);
  *binding_.colour = colour;
  const int32_t scale = ColourSliderScale(GetUnits().colorMode);
  // Only the slider position is clamped to the range 0 to 1; the colour keeps what GetColor read.
  SetSliderPos(kColourSliders[k], SliderPosition(double(ClampReal(component, 0.0f, 1.0f)) * scale, 0, scale));
  PaintSwatch();
  RestartPreview();
}

// Follows a drag, updating value, field and picture without starting a render. OnCommand calls it
// again for the final brightness or strength position and adds the restart. Position 50 stores
// 0.5.
int32_t ChannelPage::SliderTrack(int32_t id, int32_t position) {
  if (ComponentIndex(kColourSliders, id) >= 0) {
    ColourSliderMoved(id, position, false);
  } else if (id == CHANNEL_ITEM_BRIGHTNESS_SLIDER && binding_.hasBrightness) {
    StopPreview();
    *binding_.brightness = float(position) * 0.01f;
    SetPercent(CHANNEL_ITEM_BRIGHTNESS, *binding_.brightness);
    PaintSwatch();
  } else if (id == CHANNEL_ITEM_STRENGTH_SLIDER && binding_.hasStrength) {
    StopPreview();
    *binding_.strength = float(position) * 0.01f;
    SetPercent(CHANNEL_ITEM_STRENGTH, *binding_.strength);
    UpdateTexturePreview();
  }
  return 1;
}

int32_t ChannelPage::EditChanged(int32_t id) {
  float value = 0.0f;
  if (id == CHANNEL_ITEM_BRIGHTNESS && binding_.hasBrightness) {
    if (!GetPercent(id, &value)) return 1;
    // The stored value is clamped but the typed text stays: 1500 % reads as 15.0 and is stored as
    // 10.0, and CheckBlocks tests the text itself on OK.
    StopPreview();
    *binding_.brightness = ClampReal(value, 0.0f, kMaxFactor);
    SetSliderPos(CHANNEL_ITEM_BRIGHTNESS_SLIDER, SliderPosition(double(*binding_.brightness) * 100.0, 0, 100));
    PaintSwatch();
    RestartPreview();
  } else if (ComponentIndex(kColourFields, id) >= 0) {
    ColourFieldEdited(id);
  } else if (id == CHANNEL_ITEM_STRENGTH && binding_.hasStrength) {
    if (!GetPercent(id, &value)) return 1;
    StopPreview();
    *binding_.strength = ClampReal(value, 0.0f, kMaxFactor);
    SetSliderPos(CHANNEL_ITEM_STRENGTH_SLIDER, SliderPosition(double(*binding_.strength) * 100.0, 0, 100));
    UpdateTexturePreview();
    RestartPreview();
  } else if (id == CHANNEL_ITEM_TEXTURE && binding_.hasTexture) {
    TextureNameTyped();
  }
  return 1;
}

// out must hold kFieldTextSize characters. With a stored name of maps/wood.jpg the field shows
// wood.jpg, and reading it unchanged gives back maps/wood.jpg; typing oak.jpg gives just oak.jpg.
void ChannelPage::ReadTextureField(char* out) {
  if (keepWholePath_) {
    GetString(CHANNEL_ITEM_TEXTURE, out, kFieldTextSize);
    return;
  }
  char typed[kFieldTextSize];
  GetFileName(CHANNEL_ITEM_TEXTURE, typed);
  // A name kept with its folder shows as its file name: while that stands,
  // the folder stays.
  if (binding_.textureName) {
    char folder[kMaxPath], name[kMaxPath];
    SplitPath(binding_.textureName, folder, name);
    if (std::strcmp(typed, name) == 0) StrCopyBounded(typed, binding_.textureName, kFieldTextSize);
  }
  // CheckBlocks passes binding_.textureName itself as out, so the result is put together in typed
  // before the stored name is overwritten.
  StrCopyBounded(out, typed, kFieldTextSize);
}

// Needs a non-null textureName and a stopped preview, both of which the callers see to. The purge
// must come before the copy because it looks up the old name. Shader data and mean colour belong
// to the old texture and are cleared with it.
void ChannelPage::ChangeTextureName(const char* name) {
  if (binding_.channel) binding_.channel->ClearShaderData();
  PurgeResourcesByName(binding_.textureName);
  StrCopyBounded(binding_.textureName, name, kFieldTextSize);
  if (binding_.channel) binding_.channel->meanColor = Vector(0.0f, 0.0f, 0.0f);
}

void ChannelPage::TextureNameTyped() {
  if (!binding_.textureName) return;
  char name[kFieldTextSize];
  ReadTextureField(name);
  // An unchanged name skips the purge, the reload and the new render.
  if (std::strcmp(name, binding_.textureName) != 0) {
    StopPreview();
    ChangeTextureName(name);
    UpdateTexturePreview();
    RestartPreview();
  }
  ApplyEditRule();
}

void ChannelPage::ChooseImage() {
  MaterialChannel* channel = binding_.channel;
  Document* document = PreviewDocument();
  // Whole paths need no document to be found from.
  if (!channel || !binding_.textureName || (!document && !keepWholePath_)) return;
  StopPreview();
  char path[kMaxPath] = {};
  GetString(CHANNEL_ITEM_TEXTURE, path, kSelectPathSize);
  if (SelectPictureFile(this, path, 1, nullptr)) {
    char folder[kMaxPath], name[kMaxPath];
    SplitPath(path, folder, name);
    ChangeTextureName(keepWholePath_ ? path : name);
    // Shown before NameTextureFile runs, since that call may put a folder into the stored name.
    SetString(CHANNEL_ITEM_TEXTURE, binding_.textureName);
    // Without a copy the name keeps the folder that finds the file after a
    // reload; the field still shows the file name.
    if (!keepWholePath_) NameTextureFile(this, document, path, binding_.textureName, kFieldTextSize);
    // A chosen file that gives no texture says why (which kind of shader it
    // holds, or why its shader did not start).
    ShowShaderFileError(UpdateTexturePreview(), this);
    RestartPreview();
  }
  ApplyEditRule();
}

// Loads the texture to learn its kind, which decides the editor: a channel shader opens its own,
// and a bitmap opens the time controls if this page allows movie timing. A texture that fails to
// load counts as kind 0 and opens nothing.
void ChannelPage::EditTexture() {
  MaterialChannel* channel = binding_.channel;
  if (!channel) return;
  StopPreview();
  Document* document = PreviewDocument();
  FrameTime time;
  if (document) {
    time.time = document->GetTime();
    time.fps = document->GetFps();
  }
  char path[kMaxPath];
  DocumentPath(path);
  const int32_t error = channel->InitTexture(path, &time);
  const int32_t kind = error == 0 && channel->resource ? channel->resource->GetType() : 0;
  if (kind == RESOURCE_CHANNEL_SHADER) {
    UnitSettings units = GetUnits();
    if (channel->EditShader(GetFps(), &units, this) == 1) {
      // UpdateTexturePreview binds the same channel again, so this binding is released first.
      channel->FreeTexture();
      UpdateTexturePreview();
      RestartPreview();
    }
  } else if (kind == RESOURCE_BITMAP && movieTimingAllowed_) {
    RunMovieTimeControlsDialog(document, this, &channel->animation, path, channel->tex);
  }
  channel->FreeTexture();
  ApplyEditRule();
}

// Tests the bound items before the general commands, and the used-channel boxes last. A branch
// whose block is switched off falls through to the later tests, and an id that matches nothing
// still answers 1.
int32_t ChannelPage::OnCommand(int32_t id) {
  if (ComponentIndex(kColourSliders, id) >= 0) {
    ColourSliderMoved(id, GetSliderPos(id), true);
  } else if (id == CHANNEL_ITEM_BRIGHTNESS_SLIDER && binding_.hasBrightness) {
    SliderTrack(id, GetSliderPos(id));
    RestartPreview();
  } else if (id == CHANNEL_ITEM_STRENGTH_SLIDER && binding_.hasStrength) {
    SliderTrack(id, GetSliderPos(id));
    RestartPreview();
  } else if (id == CHANNEL_ITEM_COLOUR_BUTTON) {
    StopPreview();
    if (ChooseColor(binding_.colour)) {
      int32_t positions[3];
      ColourToSliders(*binding_.colour, GetUnits().colorMode, positions);
      for (int32_t k = 0; k < 3; ++k) SetSliderPos(kColourSliders[k], positions[k]);
      SetColor(CHANNEL_ITEM_FIELD_R, CHANNEL_ITEM_FIELD_G, CHANNEL_ITEM_FIELD_B, *binding_.colour);
      PaintSwatch();
    }
    // Runs whether or not a colour was chosen, because the preview was stopped before the chooser
    // opened.
    RestartPreview();
  } else if (id == CHANNEL_ITEM_IMAGE_BUTTON && binding_.hasTexture) {
    ChooseImage();
  } else if (id == CHANNEL_ITEM_EDIT) {
    EditTexture();
  } else if (id == CHANNEL_ITEM_TEXTURE_PREVIEW && binding_.channel) {
    StopPreview();
    if (RunChannelScaleDialog(this, binding_.channel, GetFps())) RestartPreview();
  } else if (id == CHANNEL_ITEM_INTERPOLATION && binding_.hasInterpolation && binding_.interpolation) {
    const int32_t index = DialogWindow::GetSelection(id);
    StopPreview();
    // A negative index means no selection and keeps the stored interpolation.
    if (index >= 0) *binding_.interpolation = index;
    RestartPreview();
  } else if (Accepting(id)) {
    StopPreview();
    CheckBlocks();
    // A refused check keeps the page, and its preview goes on.
    if (GetResult() == kCheckFailed) RestartPreview();
  } else if (id == kIdCancel) {
    StopPreview();
  } else if (binding_.previewOn && material_) {
    // The position of the box in kUsedChannelBoxes is the index into the material's used flags, so
    // the order of that table matters.
    for (int32_t k = 0; k < 12; ++k) {
      if (kUsedChannelBoxes[k] != id) continue;
      StopPreview();
      material_->used[k] = DialogWindow::GetCheck(id) ? 1 : 0;
      RestartPreview();
    }
  }
  return 1;
}

// Returns nothing: a refused check shows in GetResult, which OnCommand reads afterwards. The first
// refusal ends the checks, so later fields keep their bound values. Brightness comes first, then
// colour, then the texture block with strength last.
void ChannelPage::CheckBlocks() {
  if (binding_.checkColour) {
    if (binding_.hasBrightness &&
        !CheckPercent(CHANNEL_ITEM_BRIGHTNESS, binding_.brightness, kWithin, 0.0, kMaxPercent)) {
      return;
    }
    if (!CheckColor(CHANNEL_ITEM_FIELD_R, CHANNEL_ITEM_FIELD_G, CHANNEL_ITEM_FIELD_B, binding_.colour)) return;
  }
  // A page without a texture is done here, and its strength and interpolation are not read.
  if (!binding_.hasTexture) return;
  if (binding_.hasInterpolation && binding_.interpolation) {
    const int32_t index = DialogWindow::GetSelection(CHANNEL_ITEM_INTERPOLATION);
    if (index >= 0) *binding_.interpolation = index;
  }
  if (binding_.textureName) ReadTextureField(binding_.textureName);
  if (binding_.hasStrength) CheckPercent(CHANNEL_ITEM_STRENGTH, binding_.strength, kWithin, 0.0, kMaxPercent);
}

}  // namespace vorlan
