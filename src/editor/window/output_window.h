#pragma once
// The Output window: the picture a picture render draws into, shown fitted or
// zoomed and filtered by colour channel; opened from and saved to picture
// files. Menu 102.
#include <cstdint>
#include <mutex>

#include "platform/bitmaps/bitmap.h"
#include "platform/gui/scroll_window.h"
#include "scene/documents/application.h"
#include "scene/settings/window_layouts.h"

namespace vorlan {

class DataStream;

inline constexpr int32_t kOutputWindowTemplate = 183;

class OutputWindow : public ScrollWindow, public LayoutWindow {
 public:
  // The layout lives in the application's layouts when there is one.
  OutputWindow(int32_t slot, DialogWindow* mainWindow);
  ~OutputWindow() override;

  // Opens the window with a new black 24-bit picture of that size; 0 when the
  // picture cannot be had or the window cannot open (the old picture is gone
  // then too). GUI thread only: a running render may draw into the old one.
  int32_t NewPicture(int32_t width, int32_t height);
  Bitmap* GetPicture() { return &picture_; }
  virtual void StopRender();

  QWidget* Open() override;
  int32_t CanClose() override;
  int32_t HasStatus() override;
  int32_t Command(int32_t id) override;
  int32_t MenuLoop() override;
  int32_t KeyDown(int32_t key) override;
  void Redraw() override;
  // Any thread: the band of picture lines y - 4 to y is drawn on the GUI thread.
  void RedrawLine(int32_t y) override;
  // Any thread. A render sets 0 as each frame begins and -1 when it ends: the
  // whole picture, the frame just finished, is drawn then, the caller waiting.
  void SetProgress(int32_t percent, int32_t redraw) override;
  int32_t DropQuery(int32_t x, int32_t y, int32_t type, void* data) override;
  int32_t Drop(int32_t x, int32_t y, int32_t type, void* data) override;
  int32_t PaletteChanged() override;
  void GetScrollLayout() override;

  // Draws source part of the picture into the destination, channel-filtered.
  void DrawPart(int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX, int32_t sourceY,
                int32_t sourceWidth, int32_t sourceHeight);
  // Loads a still picture file into the picture; 0 leaves everything as it was.
  int32_t LoadPicture(const char* path);
  // A copy of the picture becomes the shown one (after the 6301 question while a
  // render runs); the window opens and takes the title when given.
  int32_t ShowPicture(Bitmap* picture, const char* title);
  int32_t GetZoom() const { return layout_->zoom; }
  const OutputLayout& GetLayout() const { return *layout_; }

  void WriteLayout(DataStream* stream) const;
  void ReadLayout(DataStream* stream);
  void ApplyLayout() override;
  void StoreLayout() override;

 private:
  // Fit (zoom 0) or the zoomed rectangle, in content coordinates.
  struct Placed {
    int32_t x, y, width, height;
  };
  Placed PicturePlace();
  void DrawBand(int32_t top, int32_t bottom);
  void SetZoom(int32_t zoom);
  void ToggleChannel(int32_t channel);
  int32_t SavePicture(int32_t format);
  // Draws the band waiting (bandTop_ to bandBottom_, -1 for none).
  void FlushBands();

  DialogWindow* mainWindow_;
  OutputLayout own_;
  OutputLayout* layout_;
  Bitmap picture_;
  // Render threads add lines, the GUI thread takes them: one lock for both ends.
  std::mutex bandLock_;
  int32_t bandTop_ = -1;
  int32_t bandBottom_ = -1;
};

// Pictures opened by kind go to this window (null: to none).
void InstallOutputWindow(OutputWindow* window);

}  // namespace vorlan
