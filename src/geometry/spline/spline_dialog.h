#pragma once
// The Spline dialog (template 122) on a SplineData record: name, curve type,
// closing and the intermediate points. The parameter dialog of a spline object
// and of the Empty Spline command.
#include <cstdint>

#include "platform/gui/value_dialog.h"

namespace vorlan {

class Document;
struct SplineData;

class SplineDialog : public ValueDialog {
 public:
  explicit SplineDialog(SplineData* record);
  ~SplineDialog() override;
  int32_t GetTemplate() override;
  int32_t InitValues() override;
  // Type, mode and closing are read back at every notification, so Number and
  // Angle are enabled for the mode chosen; OK tests name, number and angle.
  int32_t OnCommand(int32_t id) override;

 private:
  void EnableByMode();

  SplineData* record_;
};

// 1 when confirmed, 0 when cancelled (the record restored). Shows nothing and
// answers 1 while option dialogs are off.
int32_t RunSplineDialog(Document* document, DialogWindow* window, SplineData* record);

}  // namespace vorlan
