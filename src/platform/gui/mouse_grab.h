#pragma once
// Mouse grabs on platforms that cannot grab: Qt warns on every grab and release,
// and a drag grabs on every phase, so only the first warning is passed on.
#include <cstdint>

class QWidget;

namespace vorlan {

// QWidget::grabMouse, with the platform's warning said once per process.
void GrabMouse(QWidget* widget);
// Times Qt warned that the platform cannot grab the mouse.
int32_t MouseGrabWarnings();

}  // namespace vorlan
