#pragma once
// The page behind every dialog page that edits one colour (optionally with a
// brightness) and optionally one texture: colour sliders and fields with their
// swatch, the texture file with its preview, size text, strength,
// interpolation and Edit... button, and on material pages the live material
// preview that a worker renders and the twelve used-channel boxes.
#include <atomic>
#include <cstdint>
#include <memory>

#include "materials/material_preview_thread.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/gui/value_dialog.h"
#include "platform/math/vector.h"

class QObject;

namespace vorlan {

class ChannelPage;
class Document;
class MaterialChannel;
class StandardMaterial;

// Items every channel page template shares.
enum : int32_t {
  CHANNEL_ITEM_SLIDER_R = 1019,
  CHANNEL_ITEM_SLIDER_G = 1020,
  CHANNEL_ITEM_SLIDER_B = 1021,
  CHANNEL_ITEM_FIELD_R = 1044,
  CHANNEL_ITEM_FIELD_G = 1067,
  CHANNEL_ITEM_FIELD_B = 1068,
  CHANNEL_ITEM_BRIGHTNESS_SLIDER = 1029,
  CHANNEL_ITEM_BRIGHTNESS = 1016,
  CHANNEL_ITEM_SWATCH = 1028,
  CHANNEL_ITEM_COLOUR_BUTTON = 1221,
  CHANNEL_ITEM_IMAGE_BUTTON = 1065,
  CHANNEL_ITEM_TEXTURE = 1032,
  CHANNEL_ITEM_STRENGTH_SLIDER = 1030,
  CHANNEL_ITEM_STRENGTH = 1018,
  CHANNEL_ITEM_TEXTURE_PREVIEW = 1058,
  CHANNEL_ITEM_SIZE_TEXT = 1287,
  CHANNEL_ITEM_INTERPOLATION = 1066,
  CHANNEL_ITEM_EDIT = 1278,
  CHANNEL_ITEM_PREVIEW = 1056,
};

// The used-channel check boxes in the material's channel order.
inline constexpr int32_t kUsedChannelBoxes[12] = {1057, 1061, 114, 116, 1081, 117, 115, 1084, 1060, 1086, 1087, 1088};

// What all pages of one running sheet share (GUI thread, one sheet at a time):
// the page shown last (-1 when the sheet is built, so that the first page
// shown refreshes), whether the last preview render finished, the picture the
// preview threads render into and the last finished picture that item 1056
// shows.
struct ChannelSheetState {
  int32_t currentPage = -1;
  std::atomic<int32_t> previewValid{0};
  Bitmap* render = nullptr;
  Bitmap shown;

  void Reset() {
    currentPage = -1;
    previewValid = 0;
  }
};

// What a page edits; a pointer the page does not have stays at the page's
// spare colour (1, 1, 1) or spare real 1.0.
struct ChannelBinding {
  Vector* colour = nullptr;
  float* brightness = nullptr;
  float* strength = nullptr;
  char* textureName = nullptr;  // 256 characters
  int32_t* interpolation = nullptr;
  MaterialChannel* channel = nullptr;
  int32_t previewOn = 0;
  int32_t checkColour = 0;
  int32_t hasBrightness = 0;
  int32_t hasTexture = 0;
  int32_t hasStrength = 0;
  int32_t hasInterpolation = 0;
};

// Renders the material preview of a page into the sheet's picture and hands a
// finished picture to the page's GUI thread; it never touches a window.
class ChannelPreviewThread : public MaterialPreviewThread {
 public:
  ~ChannelPreviewThread() override;
  int32_t Main() override;

  ChannelPage* page = nullptr;
  std::atomic<int32_t>* valid = nullptr;
  int32_t run = 0;
};

class ChannelPage : public ValueDialog {
 public:
  explicit ChannelPage(int32_t templateId);
  ~ChannelPage() override;

  int32_t CanClose() override;
  int32_t KeyDown(int32_t key) override;
  void DrawItem(int32_t id) override;
  // The texture preview is clicked like a button.
  void MouseDown(int32_t x, int32_t y, int32_t button) override;
  int32_t EditChanged(int32_t id) override;
  int32_t SliderTrack(int32_t id, int32_t position) override;
  int32_t OnCommand(int32_t id) override;

  // Ends the page's preview render (stop request, then wait).
  virtual void StopPreview();
  // Starts a render of the material into the sheet's picture; 0 on pages
  // without preview.
  int32_t RestartPreview();

  // The running sheet's shared values; a page alone has its own.
  void ShareState(ChannelSheetState* state) { state_ = state; }
  ChannelSheetState* GetState() const { return state_; }
  // The material the preview renders and whose used flags the boxes show.
  void SetMaterial(StandardMaterial* material) { material_ = material; }
  const ChannelBinding& GetBinding() const { return binding_; }
  Bitmap* GetSwatch() { return &swatch_; }
  Bitmap* GetTexturePicture() { return &texturePicture_; }
  // Finished previews drawn into item 1056 so far.
  int32_t GetShownPreviews() const { return shownPreviews_; }

  // Worker thread: the render of that run finished.
  void PostPreview(int32_t run);

 protected:
  // Every pointer back to the spares, every switch off.
  void ResetBinding();
  // The page edits one colour with its brightness, checked on OK: binds the
  // colour block alone to them and refreshes it; what RefreshBlocks answers.
  int32_t ShowColourBlock(Vector* colour, float* brightness);
  // The common refresh once the binding is set: the colour and texture
  // blocks, then a render when the last one did not finish. 0 on failure.
  int32_t RefreshBlocks(bool colourBlock, bool textureBlock);
  int32_t InitColourBlock();
  int32_t InitTextureBlock();
  void PaintSwatch();
  // The binding's result: 0, or why the texture could not be bound.
  int32_t UpdateTexturePreview();
  void ApplyEditRule();
  // The checks of the colour and texture blocks on OK.
  void CheckBlocks();
  void SetUsedBoxes();

  ChannelBinding binding_;
  Vector spareColour_{1.0f, 1.0f, 1.0f};
  float spareReal_ = 1.0f;
  int32_t movieTimingAllowed_ = 1;
  // The texture field keeps the whole path instead of the file-name part.
  int32_t keepWholePath_ = 0;
  StandardMaterial* material_ = nullptr;

 private:
  void PreviewFinished(int32_t run);
  void ColourSliderMoved(int32_t id, int32_t position, bool final);
  void ColourFieldEdited(int32_t id);
  void TextureNameTyped();
  void ChooseImage();
  void EditTexture();
  // The texture's name as the field holds it (file-name part unless whole paths are kept).
  void ReadTextureField(char* out);
  void ChangeTextureName(const char* name);
  Document* PreviewDocument() const;
  void DocumentPath(char* out) const;

  ChannelSheetState ownState_;
  ChannelSheetState* state_ = &ownState_;
  ChannelPreviewThread thread_;
  Bitmap swatch_;
  Bitmap texturePicture_;
  int32_t run_ = 0;
  int32_t shownPreviews_ = 0;
  // Receives finished renders on the GUI thread; its posted calls die with it.
  std::unique_ptr<QObject> mailbox_;
};

}  // namespace vorlan
