#pragma once
// Base of every window and dialog. An open window is one Qt widget built from
// a dialog template and bound to its object; the object turns the widget's
// events into window messages (Translate) and those into its hooks, which
// subclasses override. Every open window but a property page is registered in
// the TypeRegistry (kind 1), so that queued messages and broadcast events find
// it by number.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/os/progress_target.h"
#include "platform/os/window_event_target.h"

class QImage;
class QWidget;

namespace vorlan {

class Bitmap;
class DialogWidget;
struct Vector;

// Command ids of the OK and Cancel buttons (Return and Escape give them too).
inline constexpr int32_t kIdOk = 1;
inline constexpr int32_t kIdCancel = 2;
// The commands a property-sheet page gets when it comes to the front and when
// it is left; the sheet's OK leaves the page in front, so pages take the
// second as OK.
inline constexpr int32_t kIdEnterPage = 70;
inline constexpr int32_t kIdLeavePage = 71;

class DialogWindow : public WindowEventTarget, public ProgressTarget {
 public:
  // Template 265 is the palette window, which opens without activation.
  static constexpr int32_t kPaletteTemplate = 265;
  // Template 271 is the bubble help: frameless, never activated.
  static constexpr int32_t kBubbleTemplate = 271;

  DialogWindow();
  // The base GetTemplate answers this id.
  explicit DialogWindow(int32_t templateId);
  virtual ~DialogWindow();
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  // Message translation: 1 when handled. Messages for a busy window are
  // queued in the MessageRing (dropped by a dialog).
  int32_t Translate(int32_t message, int32_t first, int32_t second) override;

  // --- Life cycle ---
  virtual QWidget* OpenWithParent(DialogWindow* parent);
  // Opens modeless; an open window comes to the front. Null while quitting or
  // when the template does not exist ("Unable to open window!").
  virtual QWidget* Open();
  // Runs the window as a modal dialog until it closes: 1 when it ran (also
  // when InitValues refused at once), 0 while quitting, for a missing
  // template, or when modal runs already nest 10 deep.
  virtual int32_t OpenModal(DialogWindow* parent);
  // Asks the window to close (CanClose may refuse unless the program quits).
  virtual void Close();
  // Main-loop steps until the window is closed or the program quits; the QuitFlag.
  virtual int32_t RunUntilClosed();
  virtual void Show(bool show);
  virtual void SetTitle(const char* title);
  virtual void ToFront();

  // --- Services the window layer itself needs ---
  // Client area: top left in screen coordinates and size without the status line.
  virtual void GetClientRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height);
  virtual int32_t Width();
  virtual int32_t Height();
  virtual void Invalidate();
  virtual void InvalidateRect(int32_t x, int32_t y, int32_t width, int32_t height);
  virtual void RedrawLine(int32_t y);
  virtual void SendCommand(int32_t id);
  virtual void SendKey(int32_t key);
  // Non-null while open.
  virtual QWidget* GetHwnd();
  // Period in hundredths of a second; 0 stops the timer.
  virtual void SetTimer(int32_t period);
  // The pointer position in client coordinates; false while closed.
  virtual bool GetMousePos(int32_t* x, int32_t* y);
  // Popup index of menu 111, or -1-index of menu 323; 0 when there is none.
  virtual int32_t PopupMenu(int32_t x, int32_t y, int32_t index);
  // Status line: 0 everything, 1 progress, 2 progress with frame, 3 text.
  virtual void DrawStatus(int32_t code);

  // --- Geometry and scroll bars (screen coordinates) ---
  virtual void Move(int32_t x, int32_t y, int32_t width, int32_t height);
  virtual void GetRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height);
  // Ranges beyond 16384 steps are scaled down; positions follow the scale.
  virtual void SetVScrollRange(int32_t min, int32_t max);
  virtual void SetHScrollRange(int32_t min, int32_t max);
  virtual void SetVScrollPos(int32_t position);
  virtual void SetHScrollPos(int32_t position);
  virtual void SetVScrollPage(int32_t page);
  virtual void SetHScrollPage(int32_t page);

  // --- Keyboard and mouse ---
  // Paints what is pending first; Escape counts only while this window is active.
  virtual bool IsKeyDown(int32_t key);
  // The window the user works in now, the one whose Escape counts.
  bool IsForeground() const;
  virtual void BeginMouseDrag(int32_t key);
  // dx, dy: the pointer's way left and up since the last step; 0 when it ended.
  virtual bool MouseDragStep(int32_t* dx, int32_t* dy);
  // 27 when Escape or a quit ended the drag, else 0.
  virtual int32_t EndMouseDrag();
  // Rubber band; 1 when a rectangle was drawn. button: 1 left, 2 right, 0 Escape.
  virtual bool DragRectangle(int32_t* x, int32_t* y, int32_t* width, int32_t* height,
                             int32_t* button, int32_t modifierKey, int32_t cursor,
                             int32_t modifierCursor);
  virtual void Capture();
  virtual void Release();

  // --- Asking the user ---
  virtual int32_t MessageBoxId(int32_t stringId, int32_t flags);
  virtual int32_t MessageBoxText(const char* text, int32_t flags);
  // path: 256 bytes in and out.
  virtual bool FileRequester(char* path, int32_t filterId, int32_t* filterIndex);
  virtual bool ChooseColor(Vector* color);
  // The movie writer's compressor chooser on a CompressorSettings record: 1 chosen, 0 cancelled.
  virtual int32_t ChooseCompressor(void* options);

  // --- Drawing (client coordinates, relative to the origin) ---
  virtual void BeginOffscreen();
  virtual void EndOffscreen();
  virtual void BlitOffscreen();
  virtual void SetOrigin(int32_t x, int32_t y);
  virtual void GetOrigin(int32_t* x, int32_t* y);
  // All four 0 removes the clip; width or height 0 means up to the client edge.
  virtual void SetClip(int32_t x, int32_t y, int32_t width, int32_t height);
  virtual void GetClip(int32_t* x, int32_t* y, int32_t* width, int32_t* height);
  virtual void SetPenIndex(int32_t index);
  virtual void SetPenRgb(int32_t red, int32_t green, int32_t blue);
  virtual void SetTextColorIndex(int32_t index);
  virtual void SetTextColorRgb(int32_t red, int32_t green, int32_t blue);
  virtual void SetBackColorIndex(int32_t index);
  virtual void SetBackColorRgb(int32_t red, int32_t green, int32_t blue);
  virtual void DrawText(int32_t x, int32_t y, const char* text);
  // Shortened with a closing "." until it fits between left and right.
  virtual void DrawTextFitted(int32_t x, int32_t y, const char* text, int32_t left, int32_t top,
                              int32_t right, int32_t bottom, bool opaque);
  virtual void DrawTextOpaque(const char* text, int32_t x, int32_t y, int32_t right);
  virtual void TextExtent(const char* text, int32_t* width, int32_t* height);
  // The end point itself is left out.
  virtual void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  virtual void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
  virtual void DrawBitmap(Bitmap* bitmap, int32_t x, int32_t y, int32_t sourceX, int32_t sourceY,
                          int32_t width, int32_t height);
  // Where drawing lands now: the offscreen picture while one is active, else
  // the backing image. Null while closed.
  QImage* GetDrawingImage();

  // --- Status line (any thread; updates are posted, never waited for) ---
  void ClearStatus() override;
  void StepBusy() override;
  // Below 0 is -1 (no bar), above 100 is 100.
  void SetProgress(int32_t percent, int32_t redraw) override;
  // At most 511 characters; null empties it.
  virtual void SetStatusText(const char* text, int32_t redraw);
  int32_t GetProgress();
  void GetStatusText(char* text, int32_t size);

  // --- Controls, menus, sliders (missing ids do nothing) ---
  virtual void SetCheck(int32_t id, int32_t state);
  virtual int32_t GetCheck(int32_t id);
  // No EditChanged follows.
  virtual void SetText(int32_t id, const char* text);
  // At most size - 1 and never more than 255 characters; the length.
  virtual int32_t GetText(int32_t id, char* buffer, int32_t size);
  virtual void SetSelection(int32_t id, int32_t index);
  virtual int32_t GetSelection(int32_t id);
  virtual void EnableItem(int32_t id, bool enable);
  virtual bool IsItemEnabled(int32_t id);
  virtual void FocusItem(int32_t id);
  virtual void RedrawItem(int32_t id);
  virtual bool GetItemRect(int32_t id, int32_t* x, int32_t* y, int32_t* width, int32_t* height);
  // Appends a text item to a popup (or its sub-popup); a null text deletes item id.
  virtual bool SetMenuItem(const char* text, int32_t popup, int32_t subPopup, int32_t id);
  virtual void EnableMenuItem(int32_t id, bool enable);
  // 1 when the item exists.
  virtual int32_t CheckMenuItem(int32_t id, bool check);
  virtual void SetSliderRange(int32_t id, int32_t min, int32_t max);
  virtual void SetSliderPos(int32_t id, int32_t position);
  virtual int32_t GetSliderPos(int32_t id);

  // --- Hooks (base behaviour in the comments) ---
  // The stored template id; 0 is reported to the developer sink.
  virtual int32_t GetTemplate();
  virtual int32_t HasStatus();  // 0; 1 gives a status line 16 pixels high
  virtual int32_t InitValues();  // 1; 0 closes the window at once
  virtual int32_t CanClose();    // 1; 0 keeps the window open
  virtual int32_t Command(int32_t id);  // 1 unless id is 2; 0 closes the window
  virtual int32_t BeginEvent();  // 1
  virtual int32_t EndEvent();    // 1
  virtual int32_t Timer(int32_t period);  // 1
  virtual int32_t MenuLoop();    // 1
  // 1 scroll up, 2 down, 3 left, 4 right, 0 none (during a drag over the window).
  virtual int32_t AutoScrollZone(int32_t x, int32_t y);
  virtual void MouseDown(int32_t x, int32_t y, int32_t button);  // 1 left, 2 right
  virtual void DoubleClick(int32_t x, int32_t y);
  virtual int32_t KeyDown(int32_t key);  // virtual key; 0
  virtual void HScroll(int32_t code, int32_t position);
  virtual void VScroll(int32_t code, int32_t position);
  virtual void DrawItem(int32_t id);  // paint owner-drawn control id
  virtual int32_t EditChanged(int32_t id);  // 1
  virtual int32_t SliderTrack(int32_t id, int32_t position);  // 1
  virtual void Redraw();  // paint the client area
  int32_t EventHook(int32_t level, int32_t value1, int32_t value2) override;  // 0
  virtual int32_t Resized();  // 1
  virtual int32_t Moved();    // 1
  // Nonzero when it changed the largest client size.
  virtual int32_t MinMax(int32_t* maxWidth, int32_t* maxHeight);
  virtual int32_t MinSize(int32_t* width, int32_t* height);  // 64 x 64, 1
  // Nonzero when text (512 bytes) holds a bubble-help text for the point.
  virtual int32_t BubbleText(int32_t x, int32_t y, char* text);
  // Nonzero when a right click opens popup *index.
  virtual int32_t RightClickQuery(int32_t x, int32_t y, int32_t unused, int32_t* index);
  // Nonzero when a drag may start there; sets its type and data.
  virtual int32_t DragStart(int32_t x, int32_t y, int32_t* type, void** data);
  // 0 refuses, 1 accepts, above 1 accepts and names the cursor to show.
  virtual int32_t DropQuery(int32_t x, int32_t y, int32_t type, void* data);
  virtual int32_t Drop(int32_t x, int32_t y, int32_t type, void* data);  // 0
  // Told to the source when a drag ends: the target, or null.
  virtual void DragDone(DialogWindow* target);
  virtual int32_t PaletteChanged();  // 0

  // --- Window layer ---
  bool IsOpen() const { return handle_ != nullptr; }
  int32_t IsDialog() const { return dialogFlag_; }
  int32_t GetWindowId() const { return windowId_; }
  // A control of the open window by id, or null.
  QWidget* GetControl(int32_t id);
  // What the window shows: drawing goes here and painting copies it to the
  // screen. Null while closed.
  QImage* GetBackingImage();

  // The object of a window handle (or of a widget inside it), or null.
  static DialogWindow* GetWindowObject(QWidget* handle);
  // The object whose window lies under a screen point, or null.
  static DialogWindow* GetWindowObjectAt(int32_t screenX, int32_t screenY);

 protected:
  int32_t dialogFlag_ = 0;
  int32_t pageFlag_ = 0;
  int16_t windowId_ = 0;
  int32_t templateId_ = 0;
  QWidget* parentHandle_ = nullptr;
  int32_t timerId_ = 0;
  int32_t timerPeriod_ = 0;
  int32_t busy_ = 0;
  int32_t nesting_ = 0;
  int32_t originX_ = 0, originY_ = 0;
  int32_t clipX_ = 0, clipY_ = 0, clipWidth_ = 0, clipHeight_ = 0;
  float vScale_ = 0, hScale_ = 0;
  char statusText_[512] = {};
  int32_t progress_ = -1;
  int32_t spinnerTime_ = 0;
  int32_t result_ = 0;

  // Drawing state of the services (colours 0xRRGGBB).
  uint32_t penRgb_ = 0, brushRgb_ = 0xC0C0C0, textRgb_ = 0, backRgb_ = 0xC0C0C0;
  QImage* offscreen_ = nullptr;
  // Scroll bars: range, position and page, vertical then horizontal.
  int32_t scrollMin_[2] = {}, scrollMax_[2] = {}, scrollPos_[2] = {}, scrollPage_[2] = {};
  // Relative mouse dragging.
  int32_t dragKey_ = 0, dragEscape_ = 0, dragRelative_ = 0;
  int32_t dragStartX_ = 0, dragStartY_ = 0, dragRefX_ = 0, dragRefY_ = 0;

 private:
  friend class DialogWidget;
  friend void PostWindowUpdate(DialogWindow* window, int32_t code, int32_t value);
  friend void HandleWindowUpdate(DialogWindow* window, int32_t code);

  // created: set when the template existed and the widget was made.
  QWidget* CreateFromTemplate(bool* created = nullptr);
  void Start(DialogWidget* widget);
  // The largest client size goes to MinMax, which may lower it.
  void OfferLargestSize(DialogWidget* widget);
  // The close message: CanClose (unless quitting), then the window goes.
  void CloseRequested();
  // Unregisters and unbinds; ends the widget unless it is already going.
  void Finish(bool endWidget);
  void HandleCommand(int32_t first, int32_t second);
  void HandleScroll(int32_t message, int32_t first, int32_t second);
  void HandleKey(int32_t message, int32_t key);
  void HandleButton(int32_t message, int32_t second);

  DialogWidget* handle_ = nullptr;
  // Coalesces updates posted from any thread until the GUI thread takes them.
  std::atomic<int32_t> pendingUpdates_{0};
  std::mutex lineMutex_;
  int32_t lineMin_ = 0, lineMax_ = -1;
};

// Redraw requests from any thread: posted to the GUI thread, never waited for;
// repeats before it runs them count once. Nothing for a null window.
void SendRedraw(DialogWindow* window);
// Repaints pixel row value.
void SendRedrawPart(DialogWindow* window, int32_t value);
// Any thread: update code (0-3 status line, 4 row value, 5 everything), coalesced.
void PostWindowUpdate(DialogWindow* window, int32_t code, int32_t value);

// Opens pdf/Manual.pdf below the program folder with OpenWithShell
// (os/programs.h, whose stand-in tests install), or says that it is missing.
void OpenManual();

// Hides a shown bubble help; filled in by the bubble help.
using HideBubbleHook = void (*)();
HideBubbleHook SetHideBubbleHook(HideBubbleHook hook);

// The last activated window and, when it is a dialog, the navigation window.
QWidget* GetActiveWindowHandle();
QWidget* GetNavigationWindowHandle();

}  // namespace vorlan
