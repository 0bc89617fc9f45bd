#pragma once
// The one QApplication of a benchmark program whose windows draw, on the
// offscreen platform unless QT_QPA_PLATFORM names another; made at the first
// call.
#include <QApplication>
#include <cstdlib>

namespace vorlan::bench {

inline QApplication* EnsureQtApplication() {
  static int argc = 1;
  static char name[] = "vorlan_bench";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication* app = new QApplication(argc, argv);
  return app;
}

}  // namespace vorlan::bench
