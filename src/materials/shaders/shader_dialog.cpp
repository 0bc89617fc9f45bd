/*
 * Runs a shader's parameter dialog from a table of fields, moving values between the dialog items
 * and the shader's block of floats while a worker thread renders a preview. An accepted edit stops
 * the worker, writes the block and starts a new picture. The worker draws into one bitmap and
 * posts its run number to the GUI thread, which copies the picture to a second bitmap for display
 * if that run is still current. The run counter and the shown bitmap are touched on the GUI thread
 * only.
 */
#include "materials/shaders/shader_dialog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <cstdint>

#include "materials/material_channel.h"
#include "platform/math/vector.h"

namespace vorlan {

namespace {

constexpr int32_t kPreviewDepth = 24;
constexpr float kTimeStep = 0.1f;
// Window timer periods are tens of milliseconds: 200 ms.
constexpr int32_t kAnimationPeriod = 20;

int32_t Byte(float component) {
  // The factor 255.99 lets 1.0 reach 255 without overflowing to 256; 0.5 gives 127.995, cut to
  // 127.
  return int32_t(ClampChannelValue(component, 0.0f, 1.0f) * 255.99f);
}

bool IsTyped(int32_t kind) {
  // Relies on the enum order: kinds 0 to 4 are the text entries.
  return kind <= SHADER_FIELD_INTEGER;
}

bool IsLongKind(int32_t kind) {
  return kind == SHADER_FIELD_INTEGER || kind == SHADER_FIELD_CHECK || kind == SHADER_FIELD_COMBO;
}

// The whole number a stored real holds; a damaged block's NaN or huge value
// must not reach the integer conversion.
int32_t ReadLong(const float* slot) {
  const float value = *slot;
  // The negated test also catches NaN, which then fails the second comparison and becomes 0; minus
  // infinity becomes INT32_MIN.
  if (!(value > -2147483648.0f)) return value < 0.0f ? INT32_MIN : 0;
  if (value >= 2147483648.0f) return INT32_MAX;
  return int32_t(value);
}

void WriteLong(float* slot, int32_t value) {
  *slot = float(value);
}

}  // namespace

ShaderPreviewThread::~ShaderPreviewThread() {
  End();
}

void ShaderPreviewThread::SetParams(ShaderDialog* owner, ShaderData* values, Bitmap* target, float extraValue) {
  dialog = owner;
  data = values;
  bitmap = target;
  extra = extraValue;
}

Vector* ShaderPreviewThread::PreviewSampler(Vector* out, float, float, float) {
  out->Fill(0.0f);
  return out;
}

int32_t ShaderPreviewThread::Main() {
  if (!bitmap) return 0;
  const int32_t width = bitmap->width;
  const int32_t height = bitmap->height;
  for (int32_t y = 0; y < height; ++y) {
    // Polled once a row, so a restart waits for one row at most.
    if (TestBreak()) return 0;
    const float v = float(y) / float(height);
    for (int32_t x = 0; x < width; ++x) {
      Vector color;
      // Rows run downwards while v runs upwards: with a height of 100, row 0 samples v = 1 and row
      // 99 samples about 0.01. u starts at 0 and stays below 1.
      PreviewSampler(&color, float(x) / float(width), 1.0f - v, 0.0f);
      bitmap->SetPixel(x, y, Byte(color.x), Byte(color.y), Byte(color.z));
    }
  }
  if (dialog) dialog->PostPreview(run);
  return 1;
}

ShaderDialog::ShaderDialog(const ShaderDialogTable& table, ShaderPreviewThread* thread)
    : ValueDialog(table.templateId), table_(table), thread_(thread), mailbox_(new QObject()) {}

ShaderDialog::~ShaderDialog() {
  // The worker draws into preview_ and posts through mailbox_, so it has to end before those
  // members are destroyed.
  StopPreview();
  Close();
}

int32_t ShaderDialog::SetShaderData(ShaderData* data, const ShaderCallRecord* call) {
  data_ = data;
  return SetData(data, 12, call ? &call->fps : nullptr, call ? call->units : nullptr, false);
}

// Returns null for an unknown item. Items 1029 and 1299 share one bitmap, so a table can use only
// one of them.
Bitmap* ShaderDialog::GetSwatchBitmap(int32_t swatch) {
  for (int32_t i = 0; i < 5; ++i) {
    if (kShaderSwatchItems[i] == swatch) return &swatches_[i];
  }
  // The second colour of a two-colour module may sit in 1299.
  return swatch == 1299 ? &swatches_[1] : nullptr;
}

float* ShaderDialog::Value(const ShaderField& field) const {
  const int32_t width = field.kind == SHADER_FIELD_COLOR ? 3 : 1;
  // A colour needs all three floats inside the block: with a count of 12, index 9 fits and index
  // 10 yields null. Callers treat null as a field without a value and skip it.
  if (!data_ || !data_->values || field.index < 0 || field.index + width > data_->count) return nullptr;
  return data_->values + field.index;
}

int32_t ShaderDialog::InitValues() {
  auto fit = [this](int32_t item, Bitmap* bitmap) {
    int32_t x, y, width, height;
    // An item the template lacks is no error; its bitmap is just not initialised here, and the
    // drawing code skips bitmaps of zero width.
    if (!GetItemRect(item, &x, &y, &width, &height)) return true;
    return bitmap->Init(width, height, kPreviewDepth) >= 1;
  };
  for (int32_t i = 0; i < table_.count; ++i) {
    const ShaderField& field = table_.fields[i];
    if (field.kind == SHADER_FIELD_COLOR && !fit(field.swatch, GetSwatchBitmap(field.swatch))) return 0;
  }
  // Both pictures take their size from the same item, so a finished one can be copied across
  // whole.
  if (!fit(SHADER_ITEM_PREVIEW, &preview_) || !fit(SHADER_ITEM_PREVIEW, &shownPicture_)) return 0;
  WriteFields();
  PaintSwatches();
  if (table_.animated) {
    time_ = 0.0f;
    SetTimer(kAnimationPeriod);
  }
  RestartPreview();
  return 1;
}

void ShaderDialog::WriteFields() {
  // Setting an item may report back as an edit; while the count is above zero EditChanged ignores
  // it, so a value is not re-read from its rounded text. A count rather than a flag lets an
  // extending override nest its own fill.
  ++filling_;
  for (int32_t i = 0; i < table_.count; ++i) {
    const ShaderField& field = table_.fields[i];
    const float* value = Value(field);
    if (!value) continue;
    switch (field.kind) {
      case SHADER_FIELD_REAL: SetReal(field.item, *value); break;
      case SHADER_FIELD_METER: SetMeter(field.item, *value); break;
      case SHADER_FIELD_PERCENT: SetPercent(field.item, *value); break;
      case SHADER_FIELD_DEGREE: SetDegree(field.item, *value); break;
      case SHADER_FIELD_INTEGER: SetLongText(field.item, ReadLong(value)); break;
      case SHADER_FIELD_CHECK: SetCheck(field.item, ReadLong(value) ? 1 : 0); break;
      case SHADER_FIELD_COMBO: SetSelection(field.item, ReadLong(value)); break;
      default: break;
    }
  }
  --filling_;
}

void ShaderDialog::PaintSwatches() {
  for (int32_t i = 0; i < table_.count; ++i) {
    const ShaderField& field = table_.fields[i];
    const float* c = Value(field);
    Bitmap* swatch = field.kind == SHADER_FIELD_COLOR ? GetSwatchBitmap(field.swatch) : nullptr;
    if (!c || !swatch || !swatch->width) continue;
    swatch->Clear(Byte(c[0]), Byte(c[1]), Byte(c[2]));
    DrawItem(field.swatch);
  }
}

int32_t ShaderDialog::CanClose() {
  StopPreview();
  return 1;
}

void ShaderDialog::DrawItem(int32_t item) {
  if (item == SHADER_ITEM_PREVIEW) {
    if (shownPicture_.width) shownPicture_.Blit(this, item);
    return;
  }
  Bitmap* swatch = GetSwatchBitmap(item);
  if (swatch && swatch->width) swatch->Blit(this, item);
}

void ShaderDialog::StopPreview() {
  // A picture already posted belongs to an old run from here on.
  ++run_;
  thread_->End();
}

void ShaderDialog::RestartPreview() {
  StopPreview();
  // The worker reads these members and run without a lock, so they change only between StopPreview
  // and Start.
  thread_->SetParams(this, data_, &preview_, table_.animated ? time_ : 0.0f);
  thread_->run = run_;
  thread_->Start(true, 1);
}

void ShaderDialog::PostPreview(int32_t finishedRun) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  // The queued call runs on the thread mailbox_ was created in, and the run number is captured by
  // value because the thread's own copy changes at the next restart.
  QMetaObject::invokeMethod(
      mailbox_.get(), [this, finishedRun] { PreviewFinished(finishedRun); }, Qt::QueuedConnection);
}

int32_t ShaderDialog::PreviewFinished(int32_t finishedRun) {
  // If run 5 was posted and an edit then raised run_ to 6, the late call is dropped. A matching
  // run also means the worker has finished drawing, so preview_ can be copied.
  if (finishedRun != run_ || preview_.CopyTo(&shownPicture_) != 1) return 0;
  ++shown_;
  DrawItem(SHADER_ITEM_PREVIEW);
  return 1;
}

int32_t ShaderDialog::ReadField(const ShaderField& field) {
  float* value = Value(field);
  if (!value) return 0;
  float read = 0.0f;
  int32_t whole = 0;
  int32_t ok = 0;
  switch (field.kind) {
    case SHADER_FIELD_REAL: ok = ParseReal(field.item, &read, false); break;
    case SHADER_FIELD_METER: ok = GetReal(field.item, &read); break;
    case SHADER_FIELD_PERCENT: ok = GetPercent(field.item, &read); break;
    case SHADER_FIELD_DEGREE: ok = GetDegree(field.item, &read); break;
    case SHADER_FIELD_INTEGER: ok = ParseLong(field.item, &whole); break;
    case SHADER_FIELD_CHECK: whole = DialogWindow::GetCheck(field.item) ? 1 : 0, ok = 1; break;
    case SHADER_FIELD_COMBO: whole = DialogWindow::GetSelection(field.item), ok = whole >= 0; break;
    default: return 0;
  }
  // An entry that does not parse, such as a half-typed number, or a combo without a selection
  // leaves the stored value and the running preview alone.
  if (!ok) return 0;
  // The block is read by the preview thread: stop it before writing.
  if (field.restarts) StopPreview();
  if (IsLongKind(field.kind)) {
    if (field.kind == SHADER_FIELD_INTEGER) {
      // The limits apply to the stored value and the typed text is not rewritten: with a high of
      // 10, typing 25 stores 10 while the item still shows 25.
      whole = whole < field.low ? int32_t(field.low) : whole > field.high ? int32_t(field.high) : whole;
    }
    WriteLong(value, whole);
  } else {
    *value = read < field.low ? field.low : read > field.high ? field.high : read;
  }
  if (field.restarts) RestartPreview();
  return 1;
}

int32_t ShaderDialog::EditChanged(int32_t item) {
  if (filling_) return 1;
  for (int32_t i = 0; i < table_.count; ++i) {
    const ShaderField& field = table_.fields[i];
    // No early exit: several rows may be bound to the same item, and each is read.
    if (field.item == item && IsTyped(field.kind) && !field.onOk) ReadField(field);
  }
  return 1;
}

int32_t ShaderDialog::PickColor(const ShaderField& field) {
  float* c = Value(field);
  if (!c) return 0;
  Vector color(c[0], c[1], c[2]);
  // Cancelling the colour chooser returns before the preview is disturbed.
  if (!ChooseColor(&color)) return 0;
  StopPreview();
  c[0] = color.x;
  c[1] = color.y;
  c[2] = color.z;
  PaintSwatches();
  RestartPreview();
  return 1;
}

// Returns 0 only when a typed entry fails its range test. Rows without a value, colours, checks
// and combos count as passed, and typed fields marked onOk are first stored here.
int32_t ShaderDialog::CheckField(const ShaderField& field) {
  float* value = Value(field);
  if (!value) return 1;
  float read = *value;
  int32_t whole = ReadLong(value);
  int32_t ok = 1;
  switch (field.kind) {
    case SHADER_FIELD_REAL: ok = CheckReal(field.item, &read, field.compare, field.a, field.b); break;
    case SHADER_FIELD_METER: ok = CheckMeter(field.item, &read, field.compare, field.a, field.b); break;
    case SHADER_FIELD_PERCENT: ok = CheckPercent(field.item, &read, field.compare, field.a, field.b); break;
    case SHADER_FIELD_DEGREE: ok = CheckDegree(field.item, &read, field.compare, field.a, field.b); break;
    case SHADER_FIELD_INTEGER: ok = CheckLong(field.item, &whole, field.compare, field.a, field.b); break;
    case SHADER_FIELD_CHECK:
    // The | 1 discards ReadField's result, so a combo without a selection cannot hold up OK.
    case SHADER_FIELD_COMBO: return field.onOk ? ReadField(field) | 1 : 1;
    default: return 1;
  }
  if (!ok) return 0;
  if (field.kind == SHADER_FIELD_INTEGER) {
    WriteLong(value, whole);
  } else {
    *value = read;
  }
  return 1;
}

int32_t ShaderDialog::OnCommand(int32_t id) {
  for (int32_t i = 0; i < table_.count; ++i) {
    const ShaderField& field = table_.fields[i];
    if (field.item != id) continue;
    if (field.kind == SHADER_FIELD_COLOR) {
      PickColor(field);
    } else if ((field.kind == SHADER_FIELD_CHECK || field.kind == SHADER_FIELD_COMBO) && !field.onOk) {
      ReadField(field);
    }
    // Only the first row with this item is handled. Typed fields match too but do nothing here, as
    // EditChanged reads them.
    return 1;
  }
  if (id != kIdOk) return 1;
  // CheckField writes into the block the worker reads, so the worker stops first.
  StopPreview();
  for (int32_t i = 0; i < table_.count; ++i) {
    // Stops at the first failure; the rows before it have already been written to the block.
    if (!CheckField(table_.fields[i])) break;
  }
  // A failed check keeps the dialog open, and its preview.
  if (GetResult() == kCheckFailed) RestartPreview();
  return 1;
}

int32_t ShaderDialog::Timer(int32_t) {
  // A tick that finds the worker still drawing is skipped, so a slow picture gets to finish. Time
  // grows by 0.1 per picture started, not per tick, so slow rendering slows the animation instead
  // of making it jump.
  if (!table_.animated || thread_->IsRunning()) return 1;
  thread_->End();
  time_ += kTimeStep;
  RestartPreview();
  return 1;
}

// Edits go straight into data while the dialog is open, so a result of 0 does not by itself mean
// the block is unchanged. Without a call record the dialog opens with no parent window.
int32_t RunShaderDialog(ShaderDialog* dialog, ShaderData* data, ShaderCallRecord* call) {
  if (!dialog || !data || !dialog->SetShaderData(data, call)) return 0;
  dialog->OpenModal(call ? static_cast<DialogWindow*>(call->window) : nullptr);
  return dialog->IsOk() ? 1 : 0;
}

}  // namespace vorlan
