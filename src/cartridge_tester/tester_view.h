#pragma once

namespace krt {

enum class ButtonCaption { Idle, Begin, SpinUp, Stop, Eject, Proceed };

// What the drive logic changes on screen; the main window implements it,
// tests record it.
class TesterView {
 public:
  virtual ~TesterView() = default;
  virtual void SetButtonCaption(ButtonCaption caption) = 0;
  virtual void EnableButton(bool enabled) = 0;
  virtual bool ButtonEnabled() const = 0;
  virtual void FocusButton() = 0;
  // The results page shows the help section of this name.
  virtual void ShowResults(const char* section) = 0;
  // Results text on both tabs (covered) or panel and results on their own.
  virtual void SetCovered(bool covered) = 0;
  // Whole panel, or only the status caption.
  virtual void RepaintPanel(bool whole) = 0;
  // Handles pending window events without waiting.
  virtual void PumpMessages() = 0;
  // Lamps, bars and fields of the panel during a test; pumps messages.
  virtual void RefreshPanel() = 0;
  // Close command and Exit button (off while a test runs).
  virtual void EnableClose(bool enabled) = 0;
  virtual bool SoundEnabled() const = 0;
  virtual void Beep() = 0;
  virtual bool ShiftHeld() const = 0;
};

}  // namespace krt
