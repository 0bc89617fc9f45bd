#pragma once
// The parameter dialog every built-in shader shares: value fields bound to the
// shader's parameter block, colour swatches beside colour buttons, and a live
// preview (item 1056) that a ShaderPreviewThread renders through the module's
// sampler. A module describes its fields by one table; the dialog runs it.
#include <atomic>
#include <cstdint>
#include <memory>

#include "materials/shaders/shader_interface.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/gui/value_dialog.h"
#include "platform/os/thread.h"

class QObject;

namespace vorlan {

class ShaderDialog;

// Items every shader template shares.
enum : int32_t {
  SHADER_ITEM_PREVIEW = 1056,
};
inline constexpr int32_t kShaderSwatchItems[5] = {1298, 1029, 1030, 1031, 1032};
inline constexpr int32_t kShaderColorButtons[5] = {1385, 1386, 1387, 1391, 1392};

enum ShaderFieldKind : int32_t {
  SHADER_FIELD_REAL = 0,     // ParseReal, CheckReal
  SHADER_FIELD_METER = 1,    // a length, CheckMeter
  SHADER_FIELD_PERCENT = 2,  // stored 0..1, shown 0..100, CheckPercent
  SHADER_FIELD_DEGREE = 3,   // stored in radians, CheckDegree
  // Whole numbers are stored as reals, as every value of a built-in block.
  SHADER_FIELD_INTEGER = 4,  // CheckLong
  SHADER_FIELD_CHECK = 5,    // 0 or 1
  SHADER_FIELD_COMBO = 6,    // the selection
  SHADER_FIELD_COLOR = 7,    // three reals; item is the colour button
};

// One row of a module's dialog table.
struct ShaderField {
  int32_t item;
  int32_t index;  // of the first value in ShaderData.values
  int32_t kind;
  // Live clamp range of the stored value (ignored for colours, checks, combos).
  float low, high;
  int32_t restarts;  // an edit restarts the preview
  // The range test on OK: a CompareValue mode and its limits, in shown units.
  RangeCheck compare;
  double a, b;
  int32_t swatch;  // a colour's swatch item
  int32_t onOk;    // read only when OK is pressed, not while typing
};

struct ShaderDialogTable {
  int32_t templateId;
  const ShaderField* fields;
  int32_t count;
  int32_t animated;  // the preview advances its time while the dialog is open
};

// Renders the preview picture row by row through PreviewSampler. It writes only
// its bitmap; a finished picture is handed to the dialog's GUI thread with the
// run number it started with.
class ShaderPreviewThread : public Thread {
 public:
  ShaderPreviewThread() = default;
  ~ShaderPreviewThread() override;

  // Stores the four members; nothing else.
  void SetParams(ShaderDialog* dialog, ShaderData* data, Bitmap* bitmap, float extra);
  int32_t Main() override;
  // The colour at u, v, w; black here. May read data and extra.
  virtual Vector* PreviewSampler(Vector* out, float u, float v, float w);

  ShaderData* data = nullptr;
  Bitmap* bitmap = nullptr;
  ShaderDialog* dialog = nullptr;
  float extra = 0.0f;  // the animation time of animated dialogs, else 0
  int32_t run = 0;     // the dialog's run the picture belongs to
};

class ShaderDialog : public ValueDialog {
 public:
  // The thread is the module's (its sampler); it must outlive the dialog.
  ShaderDialog(const ShaderDialogTable& table, ShaderPreviewThread* thread);
  ~ShaderDialog() override;

  int32_t InitValues() override;
  int32_t CanClose() override;
  void DrawItem(int32_t item) override;
  int32_t EditChanged(int32_t item) override;
  int32_t OnCommand(int32_t id) override;
  int32_t Timer(int32_t period) override;

  // Stops the preview, then starts a new picture with the current values.
  void RestartPreview();
  void StopPreview();
  // GUI thread: a picture of that run is complete; shown only when the run is
  // still the current one. 1 when shown.
  virtual int32_t PreviewFinished(int32_t finishedRun);
  // Fills each swatch with its colour and draws it.
  void PaintSwatches();
  // Worker thread: hands the finished run to the GUI thread without waiting.
  void PostPreview(int32_t finishedRun);

  // ValueDialog::SetData on the block (size 12, no backup) with the call
  // record's rate and units; 0 when it cannot be set.
  int32_t SetShaderData(ShaderData* data, const ShaderCallRecord* call);
  ShaderData* GetShaderData() const { return data_; }
  float GetTime() const { return time_; }
  Bitmap* GetPreviewBitmap() { return &preview_; }
  // The last complete picture of a current run: what item 1056 shows.
  Bitmap* GetShownBitmap() { return &shownPicture_; }
  Bitmap* GetSwatchBitmap(int32_t swatch);
  int32_t GetShownPictures() const { return shown_; }

 protected:
  // Modules with derived values or presets extend these.
  virtual void WriteFields();
  // Reads the field into its value, clamped; 1 when it understood the entry.
  int32_t ReadField(const ShaderField& field);

 private:
  float* Value(const ShaderField& field) const;
  int32_t CheckField(const ShaderField& field);
  int32_t PickColor(const ShaderField& field);

  const ShaderDialogTable& table_;
  ShaderPreviewThread* thread_;
  ShaderData* data_ = nullptr;
  float time_ = 0.0f;
  Bitmap swatches_[5];
  Bitmap preview_;
  // Repaints of the item must not show a picture being drawn.
  Bitmap shownPicture_;
  int32_t run_ = 0;
  int32_t shown_ = 0;
  int32_t filling_ = 0;
  // Receives the finished pictures on the GUI thread; its posted events die with it.
  std::unique_ptr<QObject> mailbox_;
};

// The Edit word of a module: the dialog on the block, modal to the caller's
// window; 1 after OK, 0 after Cancel, closing or a dialog that could not open.
int32_t RunShaderDialog(ShaderDialog* dialog, ShaderData* data, ShaderCallRecord* call);

// The same with a module's preview thread and dialog class made for the call.
template <class Preview, class Dialog = ShaderDialog>
int32_t RunModuleDialog(const ShaderDialogTable& table, ShaderData* data, ShaderCallRecord* call) {
  Preview preview;
  Dialog dialog(table, &preview);
  return RunShaderDialog(&dialog, data, call);
}

}  // namespace vorlan
