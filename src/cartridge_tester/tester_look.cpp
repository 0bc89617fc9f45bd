/*
 * Supplies the fonts and the small drawn pictures of the tester's window. TesterFont builds a new
 * QFont on each call from a table row, while Lamp and SoundPicture paint their images once, on
 * first use, and afterwards return references to the same static objects. The pictures are filled
 * with kButtonFace before anything is drawn, because a new QImage starts with undefined pixels.
 */
#include "cartridge_tester/tester_look.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace krt {
namespace {

// The faces; fontconfig picks a near one when a face is missing.
constexpr char kTextFace[] = "DejaVu Sans";
constexpr char kHeadlineFace[] = "DejaVu Serif";
constexpr char kFixedFace[] = "DejaVu Sans Mono";

struct FontChoice {
  int points;
  bool bold;
  bool headline, fixed, underline;
};
constexpr FontChoice kFonts[7] = {
    {8, false, false, false, false},  {8, true, false, false, false},
    {10, false, false, false, false}, {10, true, false, false, false},
    {21, true, true, false, false},   {10, false, false, true, false},
    {10, false, false, false, true},
};

bool ScreenIs96Dpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // With no screen this answers true, so TesterFont keeps the sans face. The cast cuts the
  // fraction: 96.9 still counts as 96.
  return !screen || static_cast<int>(screen->logicalDotsPerInchY()) == 96;
}

QImage MakeLamp(QColor colour) {
  QImage image(11, 11, QImage::Format_RGB32);
  image.fill(kButtonFace);
  QPainter p(&image);
  p.setPen(kDarkGrey);
  p.setBrush(colour);
  // The one-pixel outline reaches one pixel past the 10 x 10 rectangle, which fills the 11 x 11
  // image.
  p.drawEllipse(0, 0, 10, 10);
  return image;
}

}  // namespace

QFont TesterFont(int selector) {
  // A selector outside 0 to 6 falls back to row 2, the plain 10-point font.
  const FontChoice& s = kFonts[selector >= 0 && selector < 7 ? selector : 2];
  QFont font;
  font.setFamily(s.fixed ? kFixedFace
                 : (s.headline || !ScreenIs96Dpi()) ? kHeadlineFace
                                                    : kTextFace);
  if (s.fixed) font.setStyleHint(QFont::TypeWriter);
  // Integer division cuts the fraction: 8 points give 10 pixels, 10 give 13 and 21 give 28.
  font.setPixelSize(s.points * 96 / 72);
  font.setBold(s.bold);
  font.setUnderline(s.underline);
  return font;
}

const QImage& Lamp(LampPicture kind) {
  static const QImage kGreen = MakeLamp(QColor(0x00, 0xE0, 0x00));
  static const QImage kRed = MakeLamp(QColor(0xE0, 0x00, 0x00));
  static const QImage kOff = MakeLamp(QColor(0x60, 0x60, 0x60));
  return kind == LampPicture::Green ? kGreen : kind == LampPicture::Red ? kRed : kOff;
}

const QImage& SoundPicture() {
  static const QImage kSound = [] {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(kButtonFace);
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    const QPoint speaker[] = {{2, 6}, {5, 6}, {9, 2}, {9, 13}, {5, 9}, {2, 9}};
    p.drawPolygon(speaker, 6);
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree: from -60 through 120 degrees, a bow open
    // towards the speaker.
    p.drawArc(8, 4, 6, 8, -60 * 16, 120 * 16);
    return image;
  }();
  return kSound;
}

}  // namespace krt
