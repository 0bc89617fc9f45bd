#pragma once
#include <QColor>
#include <QFont>
#include <QImage>

namespace krt {

// Colours, fonts and small pictures of the tester's window, in one place.
inline const QColor kButtonFace(0xC0, 0xC0, 0xC0);
inline const QColor kDarkGrey(0x80, 0x80, 0x80);
inline const QColor kLightGrey(0xC0, 0xC0, 0xC0);

// Selector 0-5 as the control identifiers name them; 6 is the underlined
// link font. Pixel heights are points * 96 / 72, whatever the screen.
inline constexpr int kLinkFont = 6;
QFont TesterFont(int selector);

enum class LampPicture { Green, Red, Off };
// 11 x 11 phase lamps and the 16 x 16 sound picture.
const QImage& Lamp(LampPicture kind);
const QImage& SoundPicture();

}  // namespace krt
