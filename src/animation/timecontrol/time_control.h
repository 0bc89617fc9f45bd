#pragma once
// The Time Control: the curve view that edits the time curves of the sequences
// selected in the Time Line. Each curve maps the elapsed fraction t of its
// sequence to the fraction s of the animation shown; its keys and tangent
// handles are selected, dragged and inserted with the mouse.
#include <cstdint>

#include "animation/timecontrol/active_sequence_iterator.h"
#include "animation/timecontrol/curve_view_window.h"
#include "animation/timecontrol/time_control_edits.h"
#include "platform/math/vector.h"

namespace vorlan {

class DataStream;
class Key;
class SceneObject;
class Sequence;

inline constexpr int32_t kTimeControlTemplate = 356;
inline constexpr int32_t kTimeControlMenu = 113;

// The selection of a time-curve key, in its node flags: a selected handle
// always comes with the key's own flag.
enum : int32_t {
  TIME_KEY_SELECTED = 2,
  TIME_KEY_LEFT_HANDLE = 4,
  TIME_KEY_RIGHT_HANDLE = 8,
  TIME_KEY_HANDLES = TIME_KEY_LEFT_HANDLE | TIME_KEY_RIGHT_HANDLE,
  TIME_KEY_ALL = TIME_KEY_SELECTED | TIME_KEY_HANDLES,
};

int32_t TimeKeyFlags(const Key* key);
bool IsTimeKeySelected(const Key* key);
void SetTimeKeyFlags(Key* key, int32_t bits);
void ToggleTimeKeyFlags(Key* key, int32_t bits);

// Clears the bits on every time key of every sequence of the object, of its
// later siblings and of all their descendants.
void ClearTimeKeyFlags(SceneObject* first, int32_t bits);

// Curve space (x seconds of document time) to a sequence's space (x = t, 0 at
// its start and 1 at its end) and back. A zero-length sequence keeps x.
Vector CurveToSequenceSpace(float x, float y, float z, Sequence* sequence);
Vector SequenceToCurveSpace(float t, float y, float z, Sequence* sequence);

// A step of 1, 2, 4, 5, 10, 20, 50 or 100 from how often b fits into a.
int32_t NiceStep(int32_t a, int32_t b);

class TimeControl : public CurveViewWindow {
 public:
  explicit TimeControl(CurveViewHost* host, WindowPlacement* record = nullptr);

  int32_t GetTemplate() override { return kTimeControlTemplate; }
  void DoubleClick(int32_t x, int32_t y) override;
  int32_t OnKey(int32_t key) override;
  int32_t EventHook(int32_t level, int32_t p1, int32_t p2) override { return OnEvent(level, p1, p2); }
  int32_t OnEvent(int32_t event, int32_t p1, int32_t p2);

  void UpdateMargins() override;
  void DrawValueAxis() override;
  void DrawLegend(int32_t x, int32_t y) override;
  void DrawDragStatus(int32_t x, int32_t y, int32_t mouseX, int32_t mouseY, int32_t dx, int32_t dy) override;
  void DrawCurves() override;
  int32_t SelectAt(int32_t x, int32_t y, int32_t secondPass) override;
  int32_t BeginDrag() override;
  void CancelDrag() override;
  void GetDragLimits(float* minDx, float* maxDx, float* minDy, float* maxDy) override;
  void DragSelection(int32_t dx, int32_t dy, float minDx, float maxDx, float minDy, float maxDy) override;
  int32_t InsertAt(int32_t x, int32_t y) override;

  // The placement record of the preferences' window layouts.
  void WriteLayout(DataStream* stream) const;
  void ReadLayout(DataStream* stream);

  // Window point to a sequence's space and a sequence's point to the window.
  Vector ScreenToSequence(float x, float y, Sequence* sequence) const;
  Vector SequenceToScreen(const Vector& p, Sequence* sequence) const;

  // --- Commands and menu (the Time Control's commands add their declarations here) ---
  struct FormulaCurveSettings;
  class FormulaDialog;
  // The formula dialog over the window on the run's settings; 1 on OK, and 1 at
  // once while the option dialogs are off.
  static int32_t RunFormulaDialog(Document* document, DialogWindow* window);
  // 0 only without an active document, which closes the window.
  int32_t Command(int32_t id) override;
  int32_t MenuLoop() override;
  // Exactly one time key selected over all active sequences.
  static bool HasSingleSelectedTimeKey();
  // 1 for a sequence; without one message 6427 over the window and 0.
  static int32_t RequireActiveSequence(Sequence* sequence, DialogWindow* window);

  // --- End of commands and menu ---

 private:
  void DrawCurve(Sequence* sequence);
  void DrawKey(Key* key, Sequence* sequence);
  // The active sequence whose curve passes within reach of the point; an
  // active sequence without keys when it is the last.
  Sequence* InsertTarget(int32_t x, int32_t y);

  // The running drag's curves as they were and the entries of its step.
  HeldTimeCurves dragHeld_;
  int32_t dragRecorded_ = 0;
};

}  // namespace vorlan
