#pragma once
// The dialogs of Arrange, Centre, Randomise and Duplicate. Each edits its
// command's run-wide record in place; the openers answer 1 when the command may run.
#include <cstdint>

#include "platform/bitmaps/bitmap.h"
#include "platform/gui/value_dialog.h"

namespace vorlan {

class Document;
struct ArrangeSettings;
struct CentreSettings;
struct DuplicateSettings;
struct RandomiseSettings;

// Template 162: Parallel Extrusion (1052), tangential axis (1066); the path
// name typed in 1146 and its best match in 1006, which OK requires to name a
// spline object.
class ArrangeDialog : public ValueDialog {
 public:
  explicit ArrangeDialog(ArrangeSettings* record);
  ~ArrangeDialog() override;
  int32_t InitValues() override;
  int32_t EditChanged(int32_t id) override;
  int32_t OnCommand(int32_t id) override;

 private:
  ArrangeSettings* record_;
};

// Template 115: the modes of x (1048), y (1051) and z (1049); the preview 1056,
// redrawn whenever a mode changes.
class CentreDialog : public ValueDialog {
 public:
  explicit CentreDialog(CentreSettings* record);
  ~CentreDialog() override;
  int32_t InitValues() override;
  void DrawItem(int32_t item) override;
  int32_t OnCommand(int32_t id) override;
  Bitmap& Preview() { return preview_; }

 private:
  CentreSettings* record_;
  Bitmap preview_;
};

// Template 116: move (27, 28, 1020), scale (1005, 1017, 1004), rotation
// (1013, 1015, 1011).
class RandomiseDialog : public ValueDialog {
 public:
  explicit RandomiseDialog(RandomiseSettings* record);
  ~RandomiseDialog() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  RandomiseSettings* record_;
};

// Template 388: copies (1021), move (1029, 106, 1134), scale (1030, 107, 1135),
// rotation (1032, 108, 1136).
class DuplicateDialog : public ValueDialog {
 public:
  explicit DuplicateDialog(DuplicateSettings* record);
  ~DuplicateDialog() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  DuplicateSettings* record_;
};

// Opens whatever the option-dialog switch says: the path has to be chosen.
int32_t RunArrangeDialog(Document* document, DialogWindow* parent);
int32_t RunCentreDialog(Document* document, DialogWindow* parent);
int32_t RunRandomiseDialog(Document* document, DialogWindow* parent);
int32_t RunDuplicateDialog(Document* document, DialogWindow* parent);

}  // namespace vorlan
