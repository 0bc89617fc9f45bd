/*
 * Paints the test panel straight from the shared tester state, keeping no copy of its own. A
 * repaint clears the background, draws the sunken frames and the status caption, then fills the
 * frames with bars, value boxes, labels and lamps. Bars and boxes are composed in off-screen
 * images sized to fit just inside their frames, so frame and content coordinates must change
 * together. When the drive state makes the panel inactive, bars and boxes stay blank.
 */
#include "cartridge_tester/test_panel.h"

#include <QImage>
#include <QPainter>

#include "cartridge_tester/panel_values.h"
#include "cartridge_tester/tester_look.h"
#include "cartridge_tester/tester_state.h"
#include "cartridge_tester/tester_texts.h"

namespace krt {
namespace {

// Clockwise from the top left; the index is the one LitLamp returns.
constexpr QPoint kLampPlaces[4] = {{320, 5}, {336, 5}, {336, 21}, {320, 21}};
constexpr int kBoxRows[4] = {155, 172, 189, 206};
const QColor kProgressBlue(0x00, 0x00, 0xFF);
const QColor kSpareRed(0xFF, 0x00, 0x00);

// A box drawn off-screen and copied in one operation.
QImage BoxImage(int width, int height) {
  // A new QImage holds undefined pixels, so the fill must come before any drawing or an inactive
  // box would show garbage.
  QImage box(width, height, QImage::Format_RGB32);
  box.fill(kButtonFace);
  return box;
}

void DrawCentred(QPainter& p, const QRect& box, const QString& text) {
  p.drawText(box, Qt::AlignCenter, text);
}

}  // namespace

// The white lines come last and take over the shared corners at top right and bottom left. With
// 12, 56, 409, 72 the edge covers x 12 to 408 and y 56 to 71, leaving 395 by 14 pixels inside, the
// size of the progress bar at 13, 57.
void DrawSunkenEdge(QPainter& p, int left, int top, int right, int bottom) {
  p.setPen(kDarkGrey);
  p.drawLine(left, bottom - 1, left, top);
  p.drawLine(left, top, right - 1, top);
  p.setPen(Qt::white);
  p.drawLine(right - 1, top, right - 1, bottom - 1);
  p.drawLine(right - 1, bottom - 1, left, bottom - 1);
}

TestPanel::TestPanel(TesterState& state, QWidget* parent) : QWidget(parent), state_(state) {
  // paintEvent fills the whole background itself.
  setAutoFillBackground(false);
}

void TestPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kButtonFace);
  const bool active = PanelActive(state_.driveState);
  p.setFont(TesterFont(2));
  p.setPen(Qt::black);
  p.drawText(QRect(12, 9, 100, 16), Qt::AlignLeft | Qt::AlignTop, kPanelTitle);
  DrawSunkenEdge(p, 114, 8, 242, 28);
  DrawStatusCaption(p);
  DrawSunkenEdge(p, 12, 56, 409, 72);
  // A Jaz cartridge has one pool bar 30 pixels high, others two of 14; DrawBars makes the same
  // choice and must agree.
  if (state_.cartridge.jaz) {
    DrawSunkenEdge(p, 12, 94, 409, 126);
  } else {
    DrawSunkenEdge(p, 12, 94, 409, 110);
    DrawSunkenEdge(p, 12, 110, 409, 126);
  }
  // Row 1 has its frame at y 171 to 186, so its box starts at 172, the second entry of kBoxRows.
  for (int row = 0; row < 4; ++row) {
    DrawSunkenEdge(p, 75, 154 + 17 * row, 203, 170 + 17 * row);
    DrawSunkenEdge(p, 346, 154 + 17 * row, 409, 170 + 17 * row);
  }
  DrawSunkenEdge(p, 222, 154, 255, 221);
  DrawBars(p, active);
  DrawFields(p, active);
  DrawLabels(p, active);
  DrawLamps(p);
  p.drawImage(232, 191, SoundPicture());
}

void TestPanel::DrawLabels(QPainter& p, bool active) {
  p.setFont(TesterFont(2));
  for (const auto* list : {kActiveLabels, kGreyLabels}) {
    p.setPen(list == kActiveLabels && active ? QColor(Qt::black) : kDarkGrey);
    // An entry with x 0 ends each list, so no label can sit at x 0.
    for (const PanelLabel* l = list; l->x != 0; ++l)
      p.drawText(QRect(l->x, l->y, 200, 16), Qt::AlignLeft | Qt::AlignTop, l->text);
  }
}

void TestPanel::DrawStatusCaption(QPainter& p) {
  // Built from two corner points, the rectangle includes both: 126 by 18 pixels, the inside of the
  // frame.
  p.fillRect(QRect(QPoint(115, 9), QPoint(240, 26)), kButtonFace);
  const bool drives = state_.driveTable.count > 0;
  QString caption = QString::fromLatin1(StatusCaption(state_));
  // The caption names the volume under test.
  if (drives && state_.test.testState >= 2 && state_.testedVolume[0])
    caption += QString(" %1").arg(QString::fromLatin1(state_.testedVolume.data()));
  p.setFont(TesterFont(2));
  p.setPen(Qt::black);
  p.drawText(QRect(115, 9, 126, 18), Qt::AlignHCenter | Qt::AlignTop, caption);
}

// Paints the caption first and the fill over it, so a growing bar gradually hides its caption. An
// inactive bar is still copied out blank, which wipes what stood there.
void TestPanel::DrawBar(QPainter& p, int x, int y, int width, int height, QColor colour,
                        uint32_t fraction, const char* caption, bool active) {
  QImage box = BoxImage(width, height);
  if (active) {
    QPainter b(&box);
    const QRect whole(0, 0, width, height);
    if (caption) {
      b.setFont(TesterFont(2));
      b.setPen(kDarkGrey);
      DrawCentred(b, whole, caption);
    }
    const int fill = BarFillWidth(width, fraction);
    b.fillRect(QRect(0, 0, fill, height), colour);
    const QString percent = QString("%1%").arg(FractionPercent(fraction));
    QFont bold = TesterFont(3);
    const int textWidth = QFontMetrics(bold).horizontalAdvance(percent);
    b.setPen(Qt::white);
    // The width is measured in bold. A text 20 pixels wide is centred in a fill of 20 or more;
    // with a fill of 8 it starts at x 8 instead.
    if (textWidth <= fill) {
      b.setFont(bold);
      DrawCentred(b, QRect(0, 0, fill, height), percent);
    } else {
      // Wider than the fill: regular type from the fill's right edge.
      b.setFont(TesterFont(2));
      b.drawText(QRect(fill, 0, width - fill, height), Qt::AlignLeft | Qt::AlignVCenter, percent);
    }
  }
  p.drawImage(x, y, box);
}

void TestPanel::DrawBars(QPainter& p, bool active) {
  DrawBar(p, 13, 57, 395, 14, kProgressBlue, state_.test.progress, nullptr, active);
  const CartridgeData& c = state_.cartridge;
  // Pools not read yet (a stopped cartridge) show no use rather than none left.
  const bool spares = active && c.sparesKnown;
  if (c.jaz) {
    DrawBar(p, 13, 95, 395, 30, kSpareRed, UsedFraction(kJazPoolTotal, c.pool1), nullptr,
            spares);
    return;
  }
  DrawBar(p, 13, 95, 395, 14, kSpareRed, UsedFraction(kZipPoolTotal, c.pool1), kPoolCaptions[0],
          spares);
  DrawBar(p, 13, 111, 395, 14, kSpareRed, UsedFraction(kZipPoolTotal, c.pool2),
          kPoolCaptions[1], spares);
}

void TestPanel::DrawFields(QPainter& p, bool active) {
  const PanelFields f = ComposeFields(state_);
  // These point into f, which must outlive the loop.
  const std::string* values[4] = {&f.position, &f.error, &f.elapsed, &f.remaining};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 2; ++column) {
      const int width = column == 0 ? 126 : 61;
      QImage box = BoxImage(width, 14);
      if (active) {
        QPainter b(&box);
        b.setFont(TesterFont(2));
        b.setPen(Qt::black);
        const std::string& text = column == 0 ? *values[row] : f.counts[row];
        DrawCentred(b, QRect(0, 0, width, 14), QString::fromStdString(text));
      }
      p.drawImage(column == 0 ? 76 : 347, kBoxRows[row], box);
    }
  }
}

void TestPanel::DrawLamps(QPainter& p) {
  bool green = false;
  // LitLamp also sets green through its reference parameter; an index outside 0 to 3 leaves all
  // four lamps off.
  const int lit = LitLamp(state_.test.testState, green);
  for (int i = 0; i < 4; ++i) {
    const LampPicture kind =
        i != lit ? LampPicture::Off : (green ? LampPicture::Green : LampPicture::Red);
    p.drawImage(kLampPlaces[i], Lamp(kind));
  }
}

void TestPanel::Refresh() {
  // Unlike update(), repaint() calls paintEvent before returning, so a visible panel changes even
  // while a test keeps the event loop waiting.
  repaint(QRect(0, 0, width(), height()));
}

}  // namespace krt
