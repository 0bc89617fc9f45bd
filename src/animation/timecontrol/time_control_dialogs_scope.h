#pragma once
// Stand-in for the Time Control class until its window lands.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;
class Sequence;

class TimeControl {
 public:
  struct FormulaCurveSettings;
  class FormulaDialog;
  static int32_t RunFormulaDialog(Document* document, DialogWindow* window);
};

}  // namespace vorlan
