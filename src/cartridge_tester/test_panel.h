#pragma once
#include <QWidget>
#include <cstdint>

class QPainter;

namespace krt {

struct TesterState;

// The test panel of tab page 5: status caption, bars, value boxes, counters
// and phase lamps, all painted from the tester's state.
class TestPanel : public QWidget {
 public:
  TestPanel(TesterState& state, QWidget* parent);

  // Parts of the panel that a running test refreshes between transfers.
  void DrawStatusCaption(QPainter& p);
  void DrawBars(QPainter& p, bool active);
  void DrawFields(QPainter& p, bool active);
  void DrawLamps(QPainter& p);
  // Paints the refreshed parts at once (lamps, bars and fields).
  void Refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void DrawBar(QPainter& p, int x, int y, int width, int height, QColor colour,
               uint32_t fraction, const char* caption, bool active);
  void DrawLabels(QPainter& p, bool active);

  TesterState& state_;
};

// A sunken outer edge around (left, top)-(right, bottom), right and bottom
// exclusive.
void DrawSunkenEdge(QPainter& p, int left, int top, int right, int bottom);

}  // namespace krt
